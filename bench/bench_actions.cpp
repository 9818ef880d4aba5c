// SPDX-License-Identifier: MIT
// Benchmarks of every action at N = 8, 80 and 800 values, so that the growth of the cost with N
// shows beside its size at the largest count the program accepts.
//
// Data files live in /dev/shm: every write replaces its file through a temporary file and a
// sync, and on a disk the sync alone would dwarf the action being measured.
//
// The charts draw onto an image surface of the window's starting size (605 x 446 logical
// pixels, outer size the same), so one iteration is what a click costs: clear, read the file,
// scale, draw into the backing image. Painting that image onto the screen is not included.

#include "ChartExport.h"
#include "Charts.h"
#include "DataFile.h"
#include "DrawingRecord.h"
#include "FormState.h"
#include "WindowFont.h"

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

const QSize WindowSize(605, 446);

QTemporaryDir *dataDirectory = nullptr;

QString dataPath(const QString &name)
{
    return dataDirectory->filePath(name);
}

// What the generate button does once the count is answered: the random values, then the file
// written whole, as Velstrand.cpp's Command1_Click does.
WriteStatus generate(const QString &path, int count, std::mt19937 &random)
{
    std::vector<int> values(size_t(valueCountFor(count)));
    for (int &value : values)
        value = randomValue(random);
    return writeFileAtomically(path, generatorFileBytes(count, values));
}

// What the read button puts into the text view: every field as the file spells it.
QString readForTextView(const QString &path)
{
    return readDataFileText(path).line;
}

std::unique_ptr<RecordedImageSurface> windowSizedSurface()
{
    auto surface = std::make_unique<RecordedImageSurface>([] { return QSizeF(WindowSize); });
    surface->ensureSize(WindowSize, 1.0);
    return surface;
}

// A generator file of `count` values, made once per count by the program's own generator,
// so every benchmark reads the same kind of file a user would have.
QString generatorFile(int count)
{
    static std::map<int, QString> made;
    if (auto found = made.find(count); found != made.end())
        return found->second;

    const QString path = dataPath(QStringLiteral("N%1.DAT").arg(count));
    std::mt19937 random;
    generate(path, count, random);
    made.emplace(count, path);
    return path;
}

// Pixels that are not the cleared white: zero means the chart drew nothing, which would make
// its timing meaningless.
qint64 inkedPixels(const QImage &image)
{
    qint64 inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            inked += (row[x] & 0xffffff) != 0xffffff;
    }
    return inked;
}

using Chart = DrawnChart (*)(FormState &, DrawingSurface &);

// Every timed call goes through here and nowhere else, so that bench/instructions can count
// the instructions of the timed calls alone under callgrind (--toggle-collect=*timedCall*).
template <typename Action> [[gnu::noinline]] void timedCall(Action &&action)
{
    action();
    benchmark::ClobberMemory();
}

void chartBenchmark(benchmark::State &bench, Chart chart)
{
    const int count = int(bench.range(0));
    FormState state;
    state.fn = generatorFile(count);
    auto surface = windowSizedSurface();

    for (auto _ : bench)
        timedCall([&] { chart(state, *surface); });
    bench.counters["inked_px"] = double(inkedPixels(surface->image()));
}

void BM_Histogram(benchmark::State &bench)
{
    chartBenchmark(bench, drawHistogram);
}

void BM_Curve(benchmark::State &bench)
{
    chartBenchmark(bench, drawCurve);
}

void BM_Pie(benchmark::State &bench)
{
    chartBenchmark(bench, drawPie);
}

// The file reader alone, without building the text view's line.
void BM_ReadDataFile(benchmark::State &bench)
{
    const int count = int(bench.range(0));
    const QString path = generatorFile(count);
    for (auto _ : bench) {
        DataFileContent content;
        timedCall([&] { content = readDataFile(path); });
        if (content.status != ReadStatus::Ok || int(content.values.size()) != count) {
            bench.SkipWithError("the data file did not read whole");
            break;
        }
    }
}

void BM_ReadIntoTextView(benchmark::State &bench)
{
    const QString path = generatorFile(int(bench.range(0)));
    qsizetype length = 0;
    for (auto _ : bench) {
        QString text;
        timedCall([&] { text = readForTextView(path); });
        length = text.size();
    }
    bench.counters["text_chars"] = double(length);
}

void BM_GenerateDataFile(benchmark::State &bench)
{
    const int count = int(bench.range(0));
    const QString path = dataPath(QStringLiteral("generated%1.DAT").arg(count));
    std::mt19937 random;
    for (auto _ : bench)
        timedCall([&] { generate(path, count, random); });
    bench.counters["file_bytes"] = double(QFile(path).size());
}

// Writes back the line a read of an N-value file puts into the text view.
void BM_WriteTextBack(benchmark::State &bench)
{
    const int count = int(bench.range(0));
    const QByteArray bytes = readForTextView(generatorFile(count)).toUtf8() + "\r\n";
    const QString path = dataPath(QStringLiteral("written%1.DAT").arg(count));
    for (auto _ : bench) {
        WriteStatus result;
        timedCall([&] { result = writeFileAtomically(path, bytes); });
        if (result != WriteStatus::Ok) {
            bench.SkipWithError("the write-back failed");
            break;
        }
    }
    bench.counters["file_bytes"] = double(QFile(path).size());
}

// Saving the figure of a histogram of N values, as 保存图形… does once the name is chosen: the
// figure laid out, made, encoded, written through a temporary file that takes the old one's
// place.
void saveBenchmark(benchmark::State &bench, const QString &suffix)
{
    const int count = int(bench.range(0));
    FormState state;
    state.fn = generatorFile(count);
    auto surface = windowSizedSurface();
    const DrawnChart chart = drawHistogram(state, *surface);
    const QString path = dataPath(QStringLiteral("saved%1.%2").arg(count).arg(suffix));
    for (auto _ : bench) {
        WriteStatus status = WriteStatus::Failed;
        timedCall([&] {
            const std::optional<ChartFigure> figure = figureOf(*surface, chart, WindowFont::font());
            status = figure ? saveChart(*figure, path) : WriteStatus::Failed;
        });
        if (status != WriteStatus::Ok) {
            bench.SkipWithError("the save failed");
            break;
        }
    }
    bench.counters["file_bytes"] = double(QFile(path).size());
}

void BM_SavePng(benchmark::State &bench)
{
    saveBenchmark(bench, QStringLiteral("png"));
}

void BM_SaveSvg(benchmark::State &bench)
{
    saveBenchmark(bench, QStringLiteral("svg"));
}

void BM_SavePdf(benchmark::State &bench)
{
    saveBenchmark(bench, QStringLiteral("pdf"));
}

// N = 8, 80, 800; repeated, so that the median of the repetitions stands against the targets
// on a machine that other work shares.
void atEachCount(benchmark::internal::Benchmark *b)
{
    b->Arg(8)->Arg(80)->Arg(800);
    b->Unit(benchmark::kMicrosecond);
    b->MinTime(0.2);
    b->Repetitions(9);
    b->ReportAggregatesOnly(true);
}

} // namespace

BENCHMARK(BM_Histogram)->Apply(atEachCount);
BENCHMARK(BM_Curve)->Apply(atEachCount);
BENCHMARK(BM_Pie)->Apply(atEachCount);
BENCHMARK(BM_ReadDataFile)->Apply(atEachCount);
BENCHMARK(BM_ReadIntoTextView)->Apply(atEachCount);
BENCHMARK(BM_GenerateDataFile)->Apply(atEachCount);
BENCHMARK(BM_WriteTextBack)->Apply(atEachCount);
BENCHMARK(BM_SavePng)->Apply(atEachCount);
BENCHMARK(BM_SaveSvg)->Apply(atEachCount);
BENCHMARK(BM_SavePdf)->Apply(atEachCount);

int main(int argc, char **argv)
{
    QTemporaryDir directory(QStringLiteral("/dev/shm/quorvane-bench-XXXXXX"));
    if (!directory.isValid()) {
        std::fprintf(stderr, "cannot make a directory in /dev/shm: %s\n",
                     qPrintable(directory.errorString()));
        return 1;
    }
    dataDirectory = &directory;

    // The offscreen platform: no display is needed, and text and images render as on screen.
    // Qt wants a runtime directory of the user's own; the data directory is one (mode 0700).
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(directory.path()));
    QGuiApplication app(argc, argv);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
