// The program run once from start to a saved chart, for setting its whole cost beside
// another charting program's. Not part of the program, which has no command line.
//
//   quorvane_render [--chart histogram|curve|pie] [--with-controls] [--timings] DATAFILE OUT.png
//       starts the application offscreen, creates and shows the window, points fn at DATAFILE,
//       draws the chart and saves the window's drawing surface as a 605 x 446 PNG, then exits.
//       --with-controls saves the whole window as a person sees it, the controls painted over
//       the drawing; --timings prints how long each step took.
//   quorvane_render --first-paint
//       starts the application offscreen, shows the window and exits as soon as it has been
//       painted once, printing the milliseconds from main() to that moment.
//   quorvane_render --generate N DATAFILE
//       writes a data file of N values with the program's own generator, as the first
//       generation after a start would.

#include "Charts.h"
#include "DataActions.h"
#include "Form1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

QElapsedTimer sinceMain;

using Chart = void (*)(FormState &, DrawingSurface &);

int usage()
{
    std::fputs("usage: quorvane_render [--chart histogram|curve|pie] [--with-controls] [--timings] "
               "DATAFILE OUT.png\n"
               "       quorvane_render --first-paint\n"
               "       quorvane_render --generate N DATAFILE\n",
               stderr);
    return 2;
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
            std::printf("first paint: %.2f ms after main\n", sinceMain.nsecsElapsed() / 1e6);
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

    Form1 form;
    form.formState().fn = QString::fromLocal8Bit(path);
    std::mt19937 random; // default seed, as the window's own
    const AskText ask = [count](const QString &, const QString &, const QString &) {
        return std::optional<QString>(QString::number(count));
    };
    generateDataFile(form.formState(), form.surface(), ask, random);
    if (QFile(form.formState().fn).size() == 0) {
        std::fprintf(stderr, "could not write %s\n", path);
        return 1;
    }
    return 0;
}

// A chart has a handful of colours, so it goes out as a palette PNG, as gnuplot writes its
// own: a quarter of the bytes to compress, and libpng's filter search, which costs more than
// the compression itself on a true-colour image, is skipped for palette images. An image of
// 256 colours or more (antialiased text, the controls) stays true-colour, since the palette
// conversion would quantise it: fewer than 256 colours in the table means none were merged.
bool savePng(const QImage &image, const QString &path)
{
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    return (indexed.colorCount() < 256 ? indexed : image).save(path, "PNG");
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

    if (measureFirstPaint)
        return positionals == 0 ? firstPaint() : usage();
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
