// SPDX-License-Identifier: MIT
// The program run once from start to a saved chart, for setting its whole cost beside
// another charting program's. Not part of the program, which has no command line.
//
//   quorvane_render [--chart histogram|curve|pie] [--with-controls] [--timings] DATAFILE OUT.png
//       starts the application offscreen, creates and shows the window, points fn at DATAFILE,
//       draws the chart and saves the window's drawing surface as a 605 x 446 PNG, then exits.
//       --with-controls saves the whole window as a person sees it, the controls painted over
//       the drawing; --timings prints how long each step took.
//   quorvane_render --first-paint
//       starts the application offscreen as the program does (its font, its translations),
//       shows the window and exits as soon as it has been
//       painted once, printing the milliseconds from main() to that moment, and from the
//       launch when QUORVANE_LAUNCHED_AT gives its time (see launchTime()).
//   quorvane_render --generate N DATAFILE
//       writes a data file of N values with the program's own generator, as the first
//       generation after a start would.

#include "Application.h"
#include "ChartExport.h"
#include "Charts.h"
#include "DataFile.h"
#include "DrawnChart.h"
#include "Form1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

QElapsedTimer sinceMain;

using Chart = DrawnChart (*)(FormState &, DrawingSurface &);

int usage()
{
    std::fputs("usage: quorvane_render [--chart histogram|curve|pie] [--with-controls] [--timings] "
               "DATAFILE OUT.png\n"
               "       quorvane_render --first-paint\n"
               "       quorvane_render --generate N DATAFILE\n",
               stderr);
    return 2;
}

// When the process was launched, in seconds since the epoch, if the launcher said so in
// QUORVANE_LAUNCHED_AT (bash: QUORVANE_LAUNCHED_AT=$EPOCHREALTIME quorvane_render ...): the
// time before main(), loading and linking the libraries, counts as start-up too.
std::optional<double> launchTime()
{
    const QByteArray text = qgetenv("QUORVANE_LAUNCHED_AT");
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    return ok ? std::optional<double>(seconds) : std::nullopt;
}

// The window, telling when its first paint is over: the window paints itself, then its
// controls in the same pass, so the moment the event loop is back is when all is on screen.
class FirstPaintForm : public Form1
{
protected:
    void paintEvent(QPaintEvent *event) override
    {
        Form1::paintEvent(event);
        if (m_painted)
            return;
        m_painted = true;
        QTimer::singleShot(0, this, [] {
            std::printf("first paint: %.2f ms after main", sinceMain.nsecsElapsed() / 1e6);
            if (const std::optional<double> launched = launchTime()) {
                const double now =
                    std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
                        .count();
                std::printf(", %.2f ms after launch", (now - *launched) * 1e3);
            }
            std::printf("\n");
            std::fflush(stdout);
            // Only the way to the first paint is measured: tearing the window down is not.
            std::_Exit(0);
        });
    }

private:
    bool m_painted = false;
};

int firstPaint()
{
    FirstPaintForm form;
    form.show();
    QTimer::singleShot(5000, [] {
        std::fputs("the window was not painted within 5 s\n", stderr);
        std::_Exit(1);
    });
    return QApplication::exec();
}

int generate(const char *countText, const char *path)
{
    char *end = nullptr;
    const long count = std::strtol(countText, &end, 10);
    if (*end != '\0' || count < 0 || count > MaxCount)
        return usage();

    // The generate button's steps once the count is answered, from the generator's default seed
    // as the window's own.
    std::mt19937 random;
    std::vector<int> values(static_cast<size_t>(count));
    for (int &value : values)
        value = randomValue(random);
    if (writeFileAtomically(QString::fromLocal8Bit(path), generatorFileBytes(double(count), values))
        != WriteStatus::Ok) {
        std::fprintf(stderr, "could not write %s\n", path);
        return 1;
    }
    return 0;
}

// A chart goes out as the program saves it: a palette PNG when it has few enough colours, as
// gnuplot writes its own; an image with more colours (antialiased text, the controls) as it is.
bool savePng(const QImage &image, const QString &path)
{
    return pngImage(image).save(path, "PNG");
}

class PhaseClock
{
public:
    explicit PhaseClock(bool enabled) : m_enabled(enabled) {}

    void mark(const char *phase)
    {
        if (!m_enabled)
            return;
        const qint64 now = sinceMain.nsecsElapsed();
        std::fprintf(stderr, "%-14s %8.2f ms  (at %8.2f ms)\n", phase, (now - m_last) / 1e6, now / 1e6);
        m_last = now;
    }

private:
    bool m_enabled;
    qint64 m_last = 0;
};

} // namespace

int main(int argc, char **argv)
{
    sinceMain.start();
    // Always offscreen: the tool never needs a display, and gnuplot beside it draws into a
    // file too.
    qputenv("QT_QPA_PLATFORM", "offscreen");

    Chart chart = drawHistogram;
    bool withControls = false;
    bool timings = false;
    bool measureFirstPaint = false;
    const char *generateCount = nullptr;
    const char *positional[2] = {};
    int positionals = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--chart" && i + 1 < argc) {
            const std::string_view name = argv[++i];
            if (name == "histogram")
                chart = drawHistogram;
            else if (name == "curve")
                chart = drawCurve;
            else if (name == "pie")
                chart = drawPie;
            else
                return usage();
        } else if (arg == "--with-controls") {
            withControls = true;
        } else if (arg == "--timings") {
            timings = true;
        } else if (arg == "--first-paint") {
            measureFirstPaint = true;
        } else if (arg == "--generate" && i + 1 < argc) {
            generateCount = argv[++i];
        } else if (arg.starts_with("--") || positionals == 2) {
            return usage();
        } else {
            positional[positionals++] = argv[i];
        }
    }

    PhaseClock clock(timings);
    QApplication app(argc, argv);
    clock.mark("application");

    if (measureFirstPaint) {
        if (positionals != 0)
            return usage();
        setUpApplication(app); // as the program's main() does before its window
        return firstPaint();
    }
    if (generateCount)
        return positionals == 1 ? generate(generateCount, positional[0]) : usage();
    if (positionals != 2)
        return usage();

    Form1 form;
    clock.mark("window");
    form.show();
    clock.mark("show");
    form.formState().fn = QString::fromLocal8Bit(positional[0]);
    chart(form.formState(), form.surface());
    clock.mark("chart");

    const QImage image = withControls ? form.grab().toImage() : form.surface().image();
    clock.mark("grab");
    if (image.size() != QSize(605, 446)) {
        std::fprintf(stderr, "the window's image is %dx%d, not 605x446\n", image.width(), image.height());
        return 1;
    }
    if (!savePng(image, QString::fromLocal8Bit(positional[1]))) {
        std::fprintf(stderr, "could not save %s\n", positional[1]);
        return 1;
    }
    clock.mark("save png");
    return 0;
}
