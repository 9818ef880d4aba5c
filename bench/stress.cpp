// SPDX-License-Identifier: MIT
// The program under stress, as the figures of bench/README.md's "Under stress" are measured:
//
//   quorvane_stress folder N              a folder of N files: how long opening it takes
//   quorvane_stress storm N SECONDS       the window showing a folder of N files while another
//                                         process creates a file and deletes the one before
//                                         every 0.2 s: the program's processor share, the worst
//                                         pause of its event loop, how soon a new file shows
//   quorvane_stress memory                the process's memory after the window grew to
//                                         16000 x 16000 and came back, and the cost of each step
//                                         of dragging an edge from 7000 to 8000 pixels
//   quorvane_stress hugefile MB           reading data files of MB megabytes: time and memory
//
// Only what the window offers every version of the program is used (its controls found by
// name, the data file reader, a chart), so the same source measures the code before a change.
// Files go to /dev/shm, so the disk's speed is not what is measured.

#include "Charts.h"
#include "DataFile.h"
#include "DirList.h"
#include "FileList.h"
#include "Form1.h"
#include "FormState.h"
#include "ImageSurface.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double processorSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A line of /proc/self/status in MiB: VmRSS (now) or VmHWM (the peak).
double statusMiB(const char *field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field) + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

void resetPeakMemory()
{
    QFile clear(u"/proc/self/clear_refs"_s);
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void touch(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0)
        ::close(fd);
}

QTemporaryDir makeFolder(int files)
{
    QTemporaryDir dir(u"/dev/shm/quorvane-stress-XXXXXX"_s);
    for (int i = 0; i < files; ++i)
        touch(dir.filePath(QString::asprintf("F%06d.DAT", i)));
    return dir;
}

template <typename T> T *control(Form1 &form, const char *name)
{
    T *found = form.findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// Runs the event loop for a while, waiting for events as the program does, not spinning.
void settle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

int folder(int files)
{
    const QTemporaryDir dir = makeFolder(files);
    Form1 form;
    form.show();
    settle(200);
    auto *dirs = control<DirList>(form, "Dir1");
    auto *list = control<FileList>(form, "File1");
    std::vector<double> times;
    for (int round = 0; round < 5; ++round) {
        dirs->setPath(QDir::rootPath());
        const auto start = Clock::now();
        dirs->setPath(dir.path());
        times.push_back(msSince(start));
    }
    std::sort(times.begin(), times.end());
    std::printf("folder of %d files: %d listed; opening it takes %.0f ms (median of 5, min %.0f, max %.0f)\n",
                files, list->count(), times[2], times.front(), times.back());
    return 0;
}

// The other process of the storm: every 0.2 s a new file, and the one before it deleted.
int churn(const QString &directory, double seconds)
{
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    QString previous;
    for (int i = 0; Clock::now() < end; ++i) {
        const QString name = directory + QString::asprintf("/CHURN%06d.DAT", i);
        touch(name);
        if (!previous.isEmpty())
            QFile::remove(previous);
        previous = name;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    QFile::remove(previous);
    return 0;
}

int storm(int files, double seconds)
{
    const QTemporaryDir dir = makeFolder(files);
    Form1 form;
    form.show();
    auto *dirs = control<DirList>(form, "Dir1");
    auto *list = control<FileList>(form, "File1");
    dirs->setPath(dir.path());
    settle(500);

    // A heartbeat every 10 ms: its gaps are the pauses a click would wait through.
    std::vector<double> gaps;
    auto last = Clock::now();
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        gaps.push_back(msSince(last));
        last = Clock::now();
    });

    // A file that stays, made every 2 s during the storm: how long until the list shows it.
    struct Marker
    {
        QString name;
        Clock::time_point made;
        double shownAfter = -1;
    };
    std::vector<Marker> markers;
    bool checkQueued = false;
    const auto check = [&] {
        checkQueued = false;
        for (Marker &marker : markers) {
            if (marker.shownAfter < 0 && !list->findItems(marker.name, Qt::MatchExactly).isEmpty())
                marker.shownAfter = msSince(marker.made);
        }
    };
    const auto listChanged = [&] {
        if (!checkQueued) {
            checkQueued = true;
            QTimer::singleShot(0, list, check);
        }
    };
    QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, list, listChanged);
    QObject::connect(list->model(), &QAbstractItemModel::modelReset, list, listChanged);
    QTimer markerMaker;
    QObject::connect(&markerMaker, &QTimer::timeout, [&] {
        markers.push_back({QString::asprintf("MARKER%02d.DAT", int(markers.size())), Clock::now()});
        touch(dir.filePath(markers.back().name));
    });

    QProcess churner;
    churner.start(QCoreApplication::applicationFilePath(),
                  {u"churn"_s, dir.path(), QString::number(seconds)});
    churner.waitForStarted();
    const double processorBefore = processorSeconds();
    const auto start = Clock::now();
    last = start;
    heartbeat.start(10);
    markerMaker.start(2000);
    settle(int(seconds * 1000));
    heartbeat.stop();
    markerMaker.stop();
    const double wall = msSince(start) / 1000.0;
    const double processor = processorSeconds() - processorBefore;
    churner.waitForFinished(5000);
    settle(1500); // the last marker's chance to show

    std::sort(gaps.begin(), gaps.end());
    const auto over = [&](double ms) {
        return std::count_if(gaps.begin(), gaps.end(), [ms](double g) { return g > ms; });
    };
    double worstShown = 0;
    int neverShown = 0;
    for (const Marker &marker : markers) {
        if (marker.shownAfter < 0)
            ++neverShown;
        worstShown = std::max(worstShown, marker.shownAfter);
    }
    std::printf(
        "storm in a folder of %d files for %.0f s: processor %.1f %% of a core; "
        "event loop pauses: worst %.0f ms, 99th percentile %.0f ms, %ld over 100 ms, %ld over 500 ms; "
        "a new file shown after at most %.0f ms (%d of %d never shown)\n",
        files, wall, 100.0 * processor / wall, gaps.empty() ? 0.0 : gaps.back(),
        gaps.empty() ? 0.0 : gaps[size_t(double(gaps.size() - 1) * 0.99)], long(over(100)), long(over(500)),
        worstShown, neverShown, int(markers.size()));
    return 0;
}

int memory()
{
    Form1 form;
    form.show();
    settle(300);
    const double start = statusMiB("VmRSS:");
    form.resize(16000, 16000);
    settle(500);
    const double large = statusMiB("VmRSS:");
    const QSize image = form.surface().image().size();
    form.resize(605, 446);
    settle(500);
    const double back = statusMiB("VmRSS:");
    std::printf("memory: %.0f MiB at 605 x 446; %.0f MiB at 16000 x 16000 (image %d x %d); "
                "%.0f MiB back at 605 x 446 (image %d x %d)\n",
                start, large, image.width(), image.height(), back, form.surface().image().width(),
                form.surface().image().height());

    // Dragging the right edge from 7000 to 8000 pixels, 10 pixels a step.
    form.resize(7000, 7000);
    settle(300);
    std::vector<double> steps;
    for (int width = 7010; width <= 8000; width += 10) {
        const auto begin = Clock::now();
        form.resize(width, 7000);
        QCoreApplication::processEvents();
        steps.push_back(msSince(begin));
    }
    std::sort(steps.begin(), steps.end());
    double total = 0;
    for (double s : steps)
        total += s;
    std::printf("dragging the window from 7000 to 8000 px wide, 7000 high, 10 px a step: %.2f ms a step on "
                "average, median %.2f ms, worst %.1f ms\n",
                total / double(steps.size()), steps[steps.size() / 2], steps.back());

    // The drawing surface's own share of it: the same drag on a surface alone, unlimited.
    ImageSurface surface([] { return QSizeF(7000, 7000); });
    surface.ensureSize(QSize(7000, 7000), 1.0);
    surface.point(15, 15); // a drawing to keep: a blank surface's image holds nothing to copy
    int allocations = 0;
    const uchar *bits = surface.image().constBits();
    const auto begin = Clock::now();
    for (int width = 7010; width <= 8000; width += 10) {
        surface.ensureSize(QSize(width, 7000), 1.0);
        allocations += surface.image().constBits() != bits;
        bits = surface.image().constBits();
    }
    std::printf("the drawing surface alone over the same drag: %.2f ms a step on average, %d new images in "
                "100 steps\n",
                msSince(begin) / 100.0, allocations);
    return 0;
}

// Two files of about `megabytes`: 800 values each padded with leading zeros, which are valid
// numbers, and 800 plain values followed by as many more as fill the size.
int hugefile(int megabytes)
{
    QTemporaryDir dir(u"/dev/shm/quorvane-stress-XXXXXX"_s);
    const qint64 size = qint64(megabytes) << 20;
    const QString padded = dir.filePath(u"PADDED.DAT"_s);
    const QString trailing = dir.filePath(u"TRAILING.DAT"_s);
    {
        QFile file(padded);
        file.open(QIODevice::WriteOnly);
        file.write("800\r\n");
        const QByteArray value = QByteArray(size / 800 - 8, '0') + "1234\r\n";
        for (int i = 0; i < 800; ++i)
            file.write(value);
        QFile other(trailing);
        other.open(QIODevice::WriteOnly);
        other.write("800\r\n");
        const QByteArray block = QByteArray("1234\r\n").repeated(1 << 16);
        for (qint64 written = 0; written < size; written += block.size())
            other.write(block);
    }

    ImageSurface surface([] { return QSizeF(605, 446); });
    surface.ensureSize(QSize(605, 446), 1.0);
    for (const QString &path : {padded, trailing}) {
        FormState state;
        state.fn = path;
        std::vector<double> reads, charts;
        resetPeakMemory();
        const double before = statusMiB("VmRSS:");
        ReadStatus status = ReadStatus::Ok;
        for (int round = 0; round < 5; ++round) {
            const auto start = Clock::now();
            status = readDataFile(path).status;
            reads.push_back(msSince(start));
        }
        const double peak = statusMiB("VmHWM:");
        for (int round = 0; round < 5; ++round) {
            const auto start = Clock::now();
            drawHistogram(state, surface);
            charts.push_back(msSince(start));
        }
        std::sort(reads.begin(), reads.end());
        std::sort(charts.begin(), charts.end());
        std::printf("%s, %lld MB: reading %.2f ms (median of 5, status %d), histogram %.2f ms; "
                    "peak memory while reading %.1f MiB above the %.0f MiB before\n",
                    qPrintable(QFileInfo(path).fileName()), QFileInfo(path).size() >> 20, reads[2],
                    int(status), charts[2], peak - before, before);
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const QStringList args = [&] {
        QStringList list;
        for (int i = 1; i < argc; ++i)
            list.append(QString::fromLocal8Bit(argv[i]));
        return list;
    }();
    if (args.value(0) == u"churn")
        return churn(args.value(1), args.value(2).toDouble());

    QApplication app(argc, argv);
    const QString what = args.value(0);
    if (what == u"folder")
        return folder(args.value(1, u"100000"_s).toInt());
    if (what == u"storm")
        return storm(args.value(1, u"100000"_s).toInt(), args.value(2, u"20"_s).toDouble());
    if (what == u"memory")
        return memory();
    if (what == u"hugefile")
        return hugefile(args.value(1, u"762"_s).toInt());
    std::fprintf(stderr, "usage: quorvane_stress folder N | storm N SECONDS | memory | hugefile MB\n");
    return 2;
}
