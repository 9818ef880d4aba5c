// SPDX-License-Identifier: MIT
// Charts that leave the window as figures: the figure's layout (labels apart, beside what they
// label, with the right values), the command line against the window pixel for pixel, its
// refusals and usage errors, SVG and PDF that hold the same figure with its texts as text, and
// saving, copying and printing from the window's context menu, failing disks included; and
// quorvane FILE.

#include "ChartExport.h"
#include "ChartFigure.h"
#include "ChartStyle.h"
#include "Charts.h"
#include "DiskFixture.h"
#include "DrivenWindow.h"
#include "WindowFixture.h"
#include "WindowFont.h"

#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <functional>
#include <memory>
#include <optional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString Program = QStringLiteral(QUORVANE_PROGRAM);

struct Run
{
    int status = -1;
    QString out;
    QString err;
};

// How a run is set up beyond its arguments: the environment, standard output sent to a file,
// a limit on the address space.
struct RunSetUp
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString standardOutputFile = {};
    rlim_t addressSpace = RLIM_INFINITY;
};

Run runProcess(const QString &program, const QStringList &arguments, const QString &directory,
               const RunSetUp &setUp)
{
    QProcess process;
    process.setProcessEnvironment(setUp.environment);
    process.setWorkingDirectory(directory);
    if (!setUp.standardOutputFile.isEmpty())
        process.setStandardOutputFile(setUp.standardOutputFile);
    if (setUp.addressSpace != RLIM_INFINITY) {
        process.setChildProcessModifier([limit = setUp.addressSpace] {
            const rlimit address{limit, limit};
            ::setrlimit(RLIMIT_AS, &address);
        });
    }
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    Run run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

Run runProgram(const QStringList &arguments, const QString &directory, const RunSetUp &setUp = {})
{
    return runProcess(Program, arguments, directory, setUp);
}

// The program run with arguments given as bytes, as a shell passes them: a name that is no
// UTF-8 reaches it as it stands, where QProcess would encode it as text first.
Run runProgramWithBytes(const QByteArrayList &arguments, const QString &directory, const RunSetUp &setUp)
{
    QString command = u"exec \"$0\""_s;
    for (const QByteArray &argument : arguments) {
        QString octal;
        for (const char c : argument)
            octal += u'\\' + QString::number(uint(uchar(c)), 8).rightJustified(3, u'0');
        command += u" \"$(printf '"_s + octal + u"')\""_s;
    }
    return runProcess(u"/bin/sh"_s, {u"-c"_s, command, Program}, directory, setUp);
}

// No display and no platform asked for: a window that were opened by mistake could not hang the
// test, and whatever needs none must run all the same.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s})
        environment.remove(name);
    return environment;
}

bool underSanitizers()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return false;
#endif
}

// 800 values from -2000 to 1999, three to a line: many bars, every pixel column busy.
QByteArray eightHundredValues()
{
    QByteArray bytes = "800\r\n";
    for (int i = 1; i <= 800; ++i)
        bytes += QByteArray::number((i * 37) % 4000 - 2000) + (i % 3 ? "," : "\r\n");
    return bytes + "\r\n";
}

// Values not balanced around 0, with a fractional count: the frame sits off centre and the
// last bar stops short.
const QByteArray SevenValues = "7.5\r\n120\r\n-40\r\n300\r\n0\r\n75\r\n-260\r\n10\r\n";

QImage rgb(const QImage &image)
{
    QImage converted = image.convertToFormat(QImage::Format_RGB32);
    converted.setDevicePixelRatio(1);
    return converted;
}

bool coloursClose(QRgb a, QRgb b, int tolerance = 24)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// How much of colour c the pixel q holds when it is a blend of c and d (an antialiased edge
// between the two), or -1 when it is no such blend.
double shareIn(QRgb q, QRgb c, QRgb d)
{
    const double dc[3] = {double(qRed(c) - qRed(d)), double(qGreen(c) - qGreen(d)),
                          double(qBlue(c) - qBlue(d))};
    const double dq[3] = {double(qRed(q) - qRed(d)), double(qGreen(q) - qGreen(d)),
                          double(qBlue(q) - qBlue(d))};
    const double length = dc[0] * dc[0] + dc[1] * dc[1] + dc[2] * dc[2];
    if (length == 0)
        return coloursClose(q, c) ? 1 : -1;
    const double t = std::clamp((dq[0] * dc[0] + dq[1] * dc[1] + dq[2] * dc[2]) / length, 0.0, 1.0);
    for (int i = 0; i < 3; ++i) {
        if (std::abs(dq[i] - t * dc[i]) > 24)
            return -1;
    }
    return t;
}

QList<QRgb> around(const QImage &image, int x, int y)
{
    QList<QRgb> colours;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.valid(x + dx, y + dy))
                colours.append(image.pixel(x + dx, y + dy));
    return colours;
}

// Pixels that differ by more than where an edge falls, between a picture and a rasterised copy
// of it that may be antialiased: a pixel of the picture must be in the copy within one pixel
// of its place, itself or blended at least a quarter into an edge; a pixel of the copy must be
// a colour of the picture within one pixel of its place, or a blend of two of them.
int pixelsWithoutMatch(const QImage &picture, const QImage &copy)
{
    if (picture.size() != copy.size())
        return picture.width() * picture.height();
    int unmatched = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QList<QRgb> near = around(picture, x, y);
            const QRgb wanted = picture.pixel(x, y);
            bool found = false;
            for (const QRgb q : around(copy, x, y)) {
                for (const QRgb other : near)
                    found = found || shareIn(q, wanted, other) >= 0.25;
            }
            const QRgb seen = copy.pixel(x, y);
            bool explained = false;
            for (const QRgb c : near)
                for (const QRgb d : near)
                    explained = explained || shareIn(seen, c, d) >= 0;
            unmatched += !found + !explained;
        }
    }
    return unmatched;
}

QImage rasteriseSvg(const QByteArray &svg, QSize size)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

// The first page of a PDF at 96 dots an inch without antialiasing, by poppler, cut to `size`.
QImage rasterisePdf(const QString &pdf, QSize size)
{
    const QString tool = QStandardPaths::findExecutable(u"pdftoppm"_s);
    if (tool.isEmpty())
        qFatal("pdftoppm is missing: install the Debian package poppler-utils (make test does)");
    QTemporaryDir elsewhere; // not beside the PDF, where the test counts the files
    QProcess process;
    process.start(tool,
                  {u"-r"_s, u"96"_s, u"-aa"_s, u"no"_s, u"-aaVector"_s, u"no"_s, u"-singlefile"_s, u"-png"_s,
                   pdf, elsewhere.filePath(u"raster"_s)});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    const QImage page(elsewhere.filePath(u"raster.png"_s));
    return rgb(size.isEmpty() ? page : page.copy(QRect(QPoint(0, 0), size)));
}

bool isWellFormedXml(const QByteArray &bytes)
{
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd())
        xml.readNext();
    return !xml.hasError();
}

int countColour(const QImage &image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += coloursClose(image.pixel(x, y), colour, 4);
    return count;
}

// Answers the one modal dialog of type T that appears while it lives, through a function that
// sees it open; a test that expected it checks `seen`.
template <typename T> class ModalAnswer
{
public:
    explicit ModalAnswer(std::function<void(T &)> answer) : m_answer(std::move(answer))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || m_busy)
                return;
            m_busy = true;
            ++seen;
            m_answer(*dialog);
            m_busy = false;
        });
        m_timer.start();
    }
    int seen = 0;

private:
    std::function<void(T &)> m_answer;
    QTimer m_timer;
    bool m_busy = false;
};

// A right click as the window system delivers it: the click, then the context menu event, which
// Qt passes on to the parent when the widget under the mouse has no menu of its own.
void rightClick(QWidget *widget, QPoint at)
{
    QTest::mouseClick(widget, Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
}

const Rgb Bars{255, 255, 200};
const Rgb HistogramGround{0, 128, 64};

using ChartAction = DrawnChart (*)(FormState &, DrawingSurface &);

ChartAction chartNamed(const QString &name)
{
    if (name == u"curve")
        return drawCurve;
    if (name == u"pie")
        return drawPie;
    return drawHistogram;
}

// The chart of `file` drawn here as the window draws it for an outer size of `size`: what the
// figure is made of, for where its chart and labels must stand.
struct Drawing
{
    DrawnChart chart;
    QImage image;
};

Drawing drawingOf(const QString &chart, const QString &file, QSize size, qreal ratio = 1)
{
    RecordedImageSurface surface([size] { return QSizeF(size); });
    surface.ensureSize(size, ratio);
    FormState state;
    state.fn = file;
    Drawing drawing;
    drawing.chart = chartNamed(chart)(state, surface);
    drawing.image = surface.image();
    return drawing;
}

std::optional<FigureLayout> layoutOf(const DrawnChart &chart, QSize size)
{
    return figureLayout(chart, size, QFontMetricsF(figureFont(WindowFont::font())));
}

// Compares the chart's part of a figure with the drawing's own pixels: those under a label
// (a pie's share may stand on the chart's ground) are left out. Returns how many differ, and
// how many were compared.
std::pair<int, int> chartPixelsDiffering(const QImage &figure, const QImage &drawing, const DrawnChart &chart,
                                         const FigureLayout &layout, qreal ratio)
{
    const QRect from = chartPixels(chart, ratio);
    const QPoint to(int(std::lround(layout.chart.left() * ratio)),
                    int(std::lround(layout.chart.top() * ratio)));
    int differing = 0, compared = 0;
    for (int y = from.top(); y <= from.bottom(); ++y) {
        for (int x = from.left(); x <= from.right(); ++x) {
            const QPoint at = to + QPoint(x, y) - from.topLeft();
            const QPointF logical = QPointF(at) / ratio;
            const bool underLabel =
                std::any_of(layout.labels.begin(), layout.labels.end(), [&](const FigureLabel &l) {
                    return l.box.adjusted(-1, -1, 1, 1).contains(logical);
                });
            if (underLabel)
                continue;
            ++compared;
            differing += (figure.pixel(at) & 0xffffff) != (drawing.pixel(x, y) & 0xffffff);
        }
    }
    return {differing, compared};
}

// The <text> elements of an SVG: their text.
QStringList svgTexts(const QByteArray &svg)
{
    QStringList texts;
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"text")
            texts.append(xml.readElementText());
    }
    return texts;
}

} // namespace

Q_DECLARE_METATYPE(WriteFailure)

// Makes what a case needs in the test's folder.
using Staging = std::function<void(const QString &directory)>;
Q_DECLARE_METATYPE(Staging)

class TestChartExport : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString &name) const { return m_dir->filePath(name); }

    // The window at `size` with the chart of `file` drawn by its button. Without a frame, as on
    // the command line, so that its outer size is its size: the charts are drawn for the outer
    // size, and a frame (the offscreen platform's is 2 pixels) would make them a little larger.
    void drawInWindow(DrivenWindow &window, const QString &file, const QString &button, QSize size)
    {
        window.form.setWindowFlag(Qt::FramelessWindowHint);
        window.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.form));
        // Placed anew, or the platform keeps the frame it gave the window before.
        window.form.resize(size + QSize(1, 1));
        window.form.resize(size);
        QTRY_COMPARE(window.form.frameGeometry().size(), size);
        window.name(file);
        window.click(button);
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        writeFile(path(u"A.DAT"_s), eightHundredValues());
        writeFile(path(u"S.DAT"_s), SevenValues);
    }

    void cleanup() { m_dir.reset(); }

    // ---- the command line ----

    // ---- the figure's layout ----

    void figure_labels_stand_apart_beside_what_they_label_data()
    {
        QTest::addColumn<QString>("chart");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QSize>("size");

        const QList<std::pair<const char *, QByteArray>> sets{
            {"800 values", eightHundredValues()},
            {"seven values, count 7.5", SevenValues},
            {"100 to 200", "3,100,150,200\r\n"},
            {"-300 to -100", "3,-300,-100,-200\r\n"},
            {"7, 7, 7, 7", "4,7,7,7,7\r\n"},
            {"-1 to 1000: 0 next to the bottom edge", "3,-1,1000,500\r\n"},
            {"two values", "2,-2000,1999\r\n"},
            {"a huge range", "3,-3.4e38,3.4e38,0\r\n"},
        };
        for (const char *chart : {"histogram", "curve"}) {
            for (const auto &[name, data] : sets) {
                for (const QSize size : {QSize(605, 446), QSize(277, 68), QSize(1500, 1100)})
                    QTest::addRow("%s of %s at %dx%d", chart, name, size.width(), size.height())
                        << QString::fromLatin1(chart) << data << size;
            }
        }
        // Shares: every slice labelled, slices of 3 % crowding each other, one slice alone,
        // slices too small to be labelled; on a window of the starting shape, a tall one (the
        // circle overhangs its box) and the smallest.
        QByteArray crowded = "34";
        for (int i = 0; i < 33; ++i)
            crowded += ",3";
        crowded += ",1\r\n";
        const QList<std::pair<const char *, QByteArray>> pies{
            {"four equal", "4,1,1,1,1\r\n"}, {"33 slices of 3 %", crowded},        {"one value", "1,5\r\n"},
            {"seven values", SevenValues},   {"800 values", eightHundredValues()},
        };
        for (const auto &[name, data] : pies) {
            for (const QSize size : {QSize(605, 446), QSize(605, 900), QSize(400, 300)})
                QTest::addRow("pie of %s at %dx%d", name, size.width(), size.height())
                    << u"pie"_s << data << size;
        }
    }
    void figure_labels_stand_apart_beside_what_they_label()
    {
        QFETCH(QString, chart);
        QFETCH(QByteArray, data);
        QFETCH(QSize, size);

        writeFile(path(u"L.DAT"_s), data);
        const Drawing drawing = drawingOf(chart, path(u"L.DAT"_s), size);
        QVERIFY(drawing.chart.kind != DrawnChart::Kind::None);
        const std::optional<FigureLayout> layout = layoutOf(drawing.chart, size);
        QVERIFY(layout);

        // Everything inside the figure; no two labels touch.
        const QRectF figure(QPointF(0, 0), QSizeF(layout->size));
        QVERIFY(figure.contains(QRectF(layout->chart)));
        const std::vector<FigureLabel> &labels = layout->labels;
        for (size_t i = 0; i < labels.size(); ++i) {
            QVERIFY2(figure.contains(labels[i].box), qPrintable(labels[i].text));
            for (size_t j = i + 1; j < labels.size(); ++j)
                QVERIFY2(!labels[i].box.intersects(labels[j].box),
                         qPrintable(labels[i].text + u" and "_s + labels[j].text));
        }

        // The title and the summary line above the chart.
        QCOMPARE(labels[0].text, u"L.DAT "_s + chartKindName(drawing.chart.kind));
        QCOMPARE(labels[1].text, summaryLine(summarize(drawing.chart.values)));
        for (const int i : {0, 1})
            QVERIFY(labels[size_t(i)].box.bottom() <= layout->chart.top());

        const QPointF chartAt = layout->chart.topLeft();
        const QFontMetricsF metrics(figureFont(WindowFont::font()));
        if (chart == u"pie") {
            // Each slice of at least 3 % has its share, outside the circle.
            const PieLayout &pie = drawing.chart.pie;
            const QPointF centre = chartAt - QPointF(layout->chartOnDrawing.topLeft())
                + QPointF(ImageSurface::devicePixel(pie.cx, 1), ImageSurface::devicePixel(pie.cy, 1))
                + QPointF(0.5, 0.5);
            const double r = ImageSurface::devicePixel(pie.r, 1);
            QStringList shares, expected;
            for (const float value : drawing.chart.values) {
                const double share = std::abs(value) / drawing.chart.total;
                if (share >= 0.03)
                    expected << QString::number(std::lround(share * 100)) + u'%';
            }
            for (size_t i = 2; i < labels.size(); ++i) {
                QCOMPARE(labels[i].kind, FigureLabel::Kind::Share);
                shares << labels[i].text;
                const QRectF &box = labels[i].box;
                const QPointF nearest(std::clamp(centre.x(), box.left(), box.right()),
                                      std::clamp(centre.y(), box.top(), box.bottom()));
                QVERIFY2(std::hypot(nearest.x() - centre.x(), nearest.y() - centre.y()) > r,
                         qPrintable(labels[i].text));
            }
            QCOMPARE(shares, expected);
            return;
        }

        // The histogram's and the curve's numbers: every value beside the line of that value,
        // left of the frame; the edges' and the zero line's always; every index under its bar or
        // point, 1 and N always.
        const ChartFrame &frame = drawing.chart.frame;
        const ValueRange range = valueRange(drawing.chart.values);
        const double high = std::max(double(range.max), 0.0), low = std::min(double(range.min), 0.0);
        QStringList values, indexes;
        for (size_t i = 2; i < labels.size(); ++i) {
            const FigureLabel &label = labels[i];
            QVERIFY2(!label.box.intersects(QRectF(layout->chart)), qPrintable(label.text));
            if (label.kind == FigureLabel::Kind::Value) {
                values << label.text;
                QVERIFY(label.box.right() < layout->chart.left());
                // The line the digits' middle stands on, and the value there.
                const double y = label.baseline - metrics.capHeight() / 2 - chartAt.y()
                    + layout->chartOnDrawing.top() - 0.5;
                const double value = high - (y * 15 - frame.Top) / frame.Scale;
                // The number is rounded to a tenth of the labelled lines' distance at most (half a
                // row between lines at the widest stride), and the line to a pixel.
                const double tolerance = (high - low) / 20 / 2 + 15 / frame.Scale;
                QVERIFY2(std::abs(label.text.toDouble() - value) <= tolerance,
                         qPrintable(u"%1 at %2"_s.arg(label.text).arg(value)));
            } else {
                QCOMPARE(label.kind, FigureLabel::Kind::Index);
                indexes << label.text;
                QVERIFY(label.box.top() > layout->chart.bottom());
                const int n = label.text.toInt();
                const double twips = chart == u"histogram"
                    ? ChartStyle::PlotLeft + (n - 0.25) * drawing.chart.step
                    : ChartStyle::PlotLeft + (n - 1) * drawing.chart.step;
                const double x =
                    chartAt.x() + ImageSurface::devicePixel(twips, 1) - layout->chartOnDrawing.left() + 0.5;
                // Under its bar or point, but never beyond the frame's ends.
                const double within = std::clamp(x, layout->chart.left() + label.box.width() / 2,
                                                 layout->chart.right() + 1 - label.box.width() / 2);
                QVERIFY2(std::abs(label.box.center().x() - within) <= 1, qPrintable(label.text));
            }
        }
        QVERIFY(values.contains(chartValueText(float(high))));
        QVERIFY(values.contains(chartValueText(float(low))));
        // No grid line's value stands where the zero line's 0 would: it would pass for it.
        const double zeroY =
            chartAt.y() + ImageSurface::devicePixel(frame.Baseline, 1) - layout->chartOnDrawing.top() + 0.5;
        for (size_t i = 2; i < labels.size(); ++i) {
            const FigureLabel &label = labels[i];
            if (label.kind == FigureLabel::Kind::Value && label.text != u"0"
                && label.text != chartValueText(float(high)) && label.text != chartValueText(float(low)))
                QVERIFY2(zeroY < label.box.top() || zeroY > label.box.bottom(), qPrintable(label.text));
        }
        if (range.min < 0 && range.max > 0 && std::abs(frame.Baseline - frame.Top) > 500
            && std::abs(frame.Baseline - frame.Bottom) > 500)
            QVERIFY(values.contains(u"0"_s));
        QVERIFY(indexes.contains(u"1"_s));
        QVERIFY(indexes.contains(QString::number(drawing.chart.values.size())));
        QCOMPARE(indexes.removeDuplicates(), 0);
    }

    // ---- the command line ----

    void the_command_line_writes_the_windows_figure_data()
    {
        QTest::addColumn<QString>("chart");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        const struct
        {
            const char *chart;
            const char *button;
        } charts[] = {{"histogram", "Command3"}, {"curve", "Command5"}, {"pie", "Command6"}};
        for (const auto &chart : charts) {
            for (const char *file : {"A.DAT", "S.DAT"}) {
                // The larger size stays within the test screen (800 x 600): the drawing never
                // grows beyond the screens.
                for (const QSize size : {QSize(605, 446), QSize(780, 560)})
                    QTest::addRow("%s of %s at %dx%d", chart.chart, file, size.width(), size.height())
                        << QString::fromLatin1(chart.chart) << QString::fromLatin1(chart.button)
                        << QString::fromLatin1(file) << size;
            }
        }
    }

    void the_command_line_writes_the_windows_figure()
    {
        QFETCH(QString, chart);
        QFETCH(QString, button);
        QFETCH(QString, file);
        QFETCH(QSize, size);

        // The drawing never grows beyond the screens (nor below the starting size).
        const QSize screens = QGuiApplication::primaryScreen()->virtualSize().expandedTo(QSize(605, 446));
        if (size.width() > screens.width() || size.height() > screens.height())
            QSKIP("the test screen is smaller than this window");
        DrivenWindow window(m_dir->path());
        drawInWindow(window, file, button, size);
        QVERIFY(window.form.saveChart(path(u"window.png"_s)));
        const QImage fromWindow = rgb(QImage(path(u"window.png"_s)));

        // The window's screen may be a HiDPI one (the suite runs this again at a ratio of 2).
        const qreal ratio = window.form.devicePixelRatioF();
        QStringList arguments{u"--chart"_s, chart, file, u"out.png"_s};
        if (size != QSize(605, 446))
            arguments << u"--size"_s << u"%1x%2"_s.arg(size.width()).arg(size.height());
        if (ratio != 1)
            arguments << u"--scale"_s << QString::number(ratio);
        const Run run = runProgram(arguments, m_dir->path());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.status, 0);
        const QImage written = rgb(QImage(path(u"out.png"_s)));
        QVERIFY(written == fromWindow);

        // As large as its layout, at the window's device pixel ratio; the chart's pixels are
        // the window's own.
        const Drawing drawing = drawingOf(chart, path(file), size, ratio);
        const std::optional<FigureLayout> layout = layoutOf(drawing.chart, size);
        QVERIFY(layout);
        QCOMPARE(written.size(),
                 QSize(qCeil(layout->size.width() * ratio), qCeil(layout->size.height() * ratio)));
        const auto [differing, compared] =
            chartPixelsDiffering(written, rgb(window.form.surface().image()), drawing.chart, *layout, ratio);
        QCOMPARE(differing, 0);
        QVERIFY(compared > layout->chart.width() * layout->chart.height() * ratio * ratio * 3 / 4);
    }

    void a_refused_chart_says_why_and_leaves_out_untouched_data()
    {
        QTest::addColumn<QString>("chart");
        QTest::addColumn<QByteArray>("data"); // empty: no data file at all
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("message"); // %1: the data file as named
        QTest::addColumn<bool>("outExists");

        const auto rows = [](const char *name, const char *chart, const QByteArray &data, const char *options,
                             const QString &message) {
            for (const bool exists : {false, true})
                QTest::addRow("%s, %s", name, exists ? "OUT exists" : "no OUT")
                    << QString::fromLatin1(chart) << data << QString::fromLatin1(options) << message
                    << exists;
        };
        rows("missing file", "histogram", QByteArray(), "", u"名为%1的文件没找到"_s);
        rows("not a number", "curve", "3\r\n1\r\nabc\r\n2\r\n", "", u"名为%1的文件数据有误"_s);
        rows("ends early", "pie", "5\r\n1\r\n2\r\n", "", u"名为%1的文件数据有误"_s);
        rows("count above 800", "histogram", "801\r\n1\r\n", "", u"数据个数太多"_s);
        rows("no values", "histogram", "0\r\n", "", u"数据个数太少，无法作图"_s);
        rows("one value for a curve", "curve", "1\r\n5\r\n", "", u"数据个数太少，无法作图"_s);
        rows("all values zero", "histogram", "3\r\n0\r\n0\r\n-0\r\n", "", u"数据全部相同，无法作图"_s);
        rows("a zero sum", "pie", "3\r\n0\r\n0\r\n0\r\n", "", u"数据之和为零，无法作饼图"_s);
        rows("a window too small", "pie", "3\r\n1\r\n2\r\n3\r\n", "--size 300x446",
             u"窗口太小，无法作饼图"_s);
        rows("a picture beyond memory", "histogram", "3\r\n1\r\n2\r\n3\r\n", "--size 16000x16000 --scale 4",
             u"内存不足，无法作图"_s);
        // The figure needs the chart whole, and a frame that holds the values at its edges.
        const QString tooSmall = u"图形尺寸太小，无法作图"_s;
        rows("10x10", "histogram", "3\r\n1\r\n2\r\n3\r\n", "--size 10x10", tooSmall);
        rows("a frame beyond the right edge", "histogram", "3\r\n1\r\n2\r\n3\r\n", "--size 276x446",
             tooSmall);
        rows("a frame too low for its values", "curve", "3\r\n1\r\n2\r\n3\r\n", "--size 605x67", tooSmall);
        rows("a pie's box beyond the bottom", "pie", "3\r\n1\r\n2\r\n3\r\n", "--size 605x255", tooSmall);
    }

    void a_refused_chart_says_why_and_leaves_out_untouched()
    {
        QFETCH(QString, chart);
        QFETCH(QByteArray, data);
        QFETCH(QString, options);
        QFETCH(QString, message);
        QFETCH(bool, outExists);

        const QString dataFile = u"R.DAT"_s;
        if (!data.isEmpty())
            writeFile(path(dataFile), data);
        if (outExists)
            writeFile(path(u"out.png"_s), "an earlier picture");
        const QStringList entriesBefore = entriesOf(m_dir->path());
        const QString before = fingerprint(path(u"out.png"_s));

        const Run run = runProgram(QStringList{u"--chart"_s, chart} + options.split(u' ', Qt::SkipEmptyParts)
                                       + QStringList{dataFile, u"out.png"_s},
                                   m_dir->path());
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, (message.contains(u"%1"_s) ? message.arg(dataFile) : message) + u'\n');
        QCOMPARE(run.out, QString());
        QCOMPARE(fingerprint(path(u"out.png"_s)), before);
        QCOMPARE(entriesOf(m_dir->path()), entriesBefore);
    }

    // The smallest sizes that hold each figure, one pixel above the refusals above.
    void a_size_that_holds_the_figure_is_drawn_data()
    {
        QTest::addColumn<QString>("chart");
        QTest::addColumn<QString>("size");
        QTest::newRow("histogram 277x446") << u"histogram"_s << u"277x446"_s;
        QTest::newRow("curve 605x68") << u"curve"_s << u"605x68"_s;
        QTest::newRow("histogram 277x68") << u"histogram"_s << u"277x68"_s;
        QTest::newRow("pie 605x256") << u"pie"_s << u"605x256"_s;
    }
    void a_size_that_holds_the_figure_is_drawn()
    {
        QFETCH(QString, chart);
        QFETCH(QString, size);
        const Run run =
            runProgram({u"--chart"_s, chart, u"--size"_s, size, u"S.DAT"_s, u"out.png"_s}, m_dir->path());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.status, 0);
        QVERIFY(!QImage(path(u"out.png"_s)).isNull());
    }

    void the_command_line_and_the_window_refuse_in_the_same_words()
    {
        // The same draw functions print the message in both places, so a reworded message
        // cannot reach one and not the other.
        writeFile(path(u"E.DAT"_s), "3\r\n0\r\n0\r\n0\r\n");
        DrivenWindow window(m_dir->path());
        for (const QString &file : {u"E.DAT"_s, u"GONE.DAT"_s}) {
            window.name(file);
            window.click(u"Command5"_s);
            const auto &operations = window.form.surface().record().operations();
            QCOMPARE(operations.size(), size_t(1));
            const Run run = runProgram({u"--chart"_s, u"curve"_s, path(file), u"out.png"_s}, m_dir->path());
            QCOMPARE(run.status, 1);
            QCOMPARE(run.err, operations.front().text + u'\n');
        }
    }

    void usage_errors_exit_with_2_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no chart named") << QStringList{u"A.DAT"_s, u"out.png"_s, u"--size"_s, u"605x446"_s};
        QTest::newRow("an unknown chart") << QStringList{u"--chart"_s, u"bars"_s, u"A.DAT"_s, u"out.png"_s};
        QTest::newRow("--chart without its value") << QStringList{u"--chart"_s};
        QTest::newRow("no OUT") << QStringList{u"--chart"_s, u"pie"_s, u"A.DAT"_s};
        QTest::newRow("three files") << QStringList{u"--chart"_s, u"pie"_s, u"A.DAT"_s, u"out.png"_s,
                                                    u"x.png"_s};
        QTest::newRow("OUT of another kind") << QStringList{u"--chart"_s, u"pie"_s, u"A.DAT"_s, u"out.jpg"_s};
        QTest::newRow("OUT without extension") << QStringList{u"--chart"_s, u"pie"_s, u"A.DAT"_s, u"out"_s};
        for (const QString &size : {u"0x446"_s, u"605"_s, u"605x"_s, u"-5x9"_s, u"99999x10"_s, u"axb"_s})
            QTest::addRow("size %s", qPrintable(size))
                << QStringList{u"--chart"_s, u"pie"_s, u"--size"_s, size, u"A.DAT"_s, u"out.png"_s};
        // A scale is plain decimals in the C locale: a comma is no decimal point, nor a group
        // separator ("0,002" is no 2), and no exponent.
        for (const QString &scale : {u"0"_s, u"-1"_s, u"nan"_s, u"inf"_s, u"100"_s, u"two"_s, u"0,5"_s,
                                     u"0,002"_s, u"1,000"_s, u"1e0"_s, u" 2"_s})
            QTest::addRow("scale %s", qPrintable(scale))
                << QStringList{u"--chart"_s, u"pie"_s, u"--scale"_s, scale, u"A.DAT"_s, u"out.png"_s};
        QTest::newRow("an unknown option")
            << QStringList{u"--chart"_s, u"pie"_s, u"--colour"_s, u"A.DAT"_s, u"out.png"_s};
    }

    void usage_errors_exit_with_2()
    {
        QFETCH(QStringList, arguments);
        const Run run = runProgram(arguments, m_dir->path());
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains(u"quorvane --help"_s), qPrintable(run.err));
        // Said in Chinese: the first line holds a CJK character.
        const QString first = run.err.section(u'\n', 0, 0);
        QVERIFY2(std::any_of(first.begin(), first.end(),
                             [](QChar c) { return c.unicode() >= 0x4e00 && c.unicode() <= 0x9fff; }),
                 qPrintable(first));
        QVERIFY(!QFile::exists(path(u"out.png"_s)));
        QVERIFY(!QFile::exists(path(u"out"_s)));
    }

    void help_and_version_need_no_window()
    {
        const Run help = runProgram({u"--help"_s}, m_dir->path());
        QCOMPARE(help.status, 0);
        for (const QString &part : {u"用法"_s, u"--chart"_s, u"--size"_s, u"--scale"_s, u"FILE"_s, u"OUT"_s,
                                    u"605x446"_s, u"窗口外部尺寸"_s})
            QVERIFY2(help.out.contains(part), qPrintable(part));
        QVERIFY(!help.out.contains(u"Usage:"_s));

        const Run version = runProgram({u"--version"_s}, m_dir->path());
        QCOMPARE(version.status, 0);
        QCOMPARE(version.out, u"quorvane 1.0\n"_s);
    }

    void the_command_line_needs_no_display_at_all()
    {
        // A platform that does not exist, no display, no runtime folder (as under cron): the
        // figure's fonts come with the offscreen platform whatever the environment asks for,
        // and Qt's own start says nothing on standard error.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"no-such-platform"_s);
        environment.remove(u"DISPLAY"_s);
        environment.remove(u"WAYLAND_DISPLAY"_s);
        environment.remove(u"XDG_RUNTIME_DIR"_s);
        for (const QString &out : {u"o.png"_s, u"o.svg"_s, u"o.pdf"_s}) {
            const Run run =
                runProgram({u"--chart"_s, u"curve"_s, u"S.DAT"_s, out}, m_dir->path(), {environment});
            QCOMPARE(run.err, QString());
            QCOMPARE(run.status, 0);
            QVERIFY(QFileInfo(path(out)).size() > 0);
        }
    }

    void svg_and_pdf_hold_the_figure_data()
    {
        QTest::addColumn<QString>("chart");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("texts"); // of the SVG, in order
        const QString summary = u"7 个数据，最小 -260，最大 300，平均 29.3"_s;
        for (const char *format : {"svg", "pdf"}) {
            // The values 120, -40, 300, 0, 75, -260, 10 of a count of 7.5: the frame spans
            // -260 to 300, its 20 rows 28 apart; every other row's value fits beside it.
            // The zero line's 0 leaves no room for 20 and -36 on either side of it.
            const QStringList frame{u"300"_s, u"-260"_s, u"0"_s,    u"244"_s,  u"188"_s, u"132"_s,
                                    u"76"_s,  u"-92"_s,  u"-148"_s, u"-204"_s, u"1"_s,   u"7"_s,
                                    u"2"_s,   u"3"_s,    u"4"_s,    u"5"_s,    u"6"_s};
            QTest::addRow("histogram as %s", format) << u"histogram"_s << QString::fromLatin1(format)
                                                     << QStringList{u"S.DAT 直方图"_s, summary} + frame;
            QTest::addRow("curve as %s", format) << u"curve"_s << QString::fromLatin1(format)
                                                 << QStringList{u"S.DAT 曲线图"_s, summary} + frame;
            // Shares of the sizes' sum 805; 0 and 10 (1 %) get none.
            QTest::addRow("pie as %s", format)
                << u"pie"_s << QString::fromLatin1(format)
                << QStringList{u"S.DAT 饼图"_s, summary, u"15%"_s, u"5%"_s, u"37%"_s, u"9%"_s, u"32%"_s};
        }
    }

    void svg_and_pdf_hold_the_figure()
    {
        QFETCH(QString, chart);
        QFETCH(QString, format);
        QFETCH(QStringList, texts);

        const QString vector = u"out."_s + format;
        for (const QString &out : {u"out.png"_s, vector}) {
            const Run run = runProgram({u"--chart"_s, chart, u"S.DAT"_s, out}, m_dir->path());
            QCOMPARE(run.err, QString());
            QCOMPARE(run.status, 0);
        }
        QImage png = rgb(QImage(path(u"out.png"_s)));
        const Drawing drawing = drawingOf(chart, path(u"S.DAT"_s), QSize(605, 446));
        const std::optional<FigureLayout> layout = layoutOf(drawing.chart, QSize(605, 446));
        QVERIFY(layout);
        QCOMPARE(png.size(), layout->size);

        const QByteArray bytes = fileBytes(path(vector));
        QImage raster;
        if (format == u"svg") {
            QVERIFY(isWellFormedXml(bytes));
            QVERIFY(!bytes.contains("<image")); // vector shapes, not a picture of pixels
            // Every label as text, with the numbers it must say.
            QCOMPARE(svgTexts(bytes), texts);
            raster = rgb(rasteriseSvg(bytes, layout->size));
        } else {
            QVERIFY(bytes.startsWith("%PDF-"));
            QVERIFY(bytes.trimmed().endsWith("%%EOF"));
            // Text, not a picture of it: the labels' font is in the file.
            QVERIFY(bytes.contains("/FontFile2"));
            QVERIFY(!bytes.contains("/Subtype /Image"));
            raster = rasterisePdf(path(vector), layout->size);
        }
        QCOMPARE(raster.size(), layout->size);

        // The chart the same as in the PNG. Rasterisers differ in the pixel a slanted line takes
        // and in their letters (Qt's SVG renderer takes another font, a little wider or
        // narrower), so the labels are blanked out in both, and an edge may move by a pixel: a
        // few pixels in a thousand.
        for (const FigureLabel &label : layout->labels) {
            const double wider = label.box.width() / 4 + 2;
            for (QImage *image : {&png, &raster}) {
                QPainter blank(image);
                blank.fillRect(label.box.adjusted(-wider, -2, wider, 2), Qt::white);
            }
        }
        const QRect chartPart = layout->chart.adjusted(-2, -2, 2, 2);
        const int unmatched = pixelsWithoutMatch(png.copy(chartPart), raster.copy(chartPart));
        QVERIFY2(unmatched <= chartPart.width() * chartPart.height() / 1000,
                 qPrintable(u"%1 pixels differ by more than an edge"_s.arg(unmatched)));
        // Around the chart and the labels the figure is white: nothing of the window.
        int marked = 0;
        for (int y = 0; y < raster.height(); ++y)
            for (int x = 0; x < raster.width(); ++x)
                if (!chartPart.contains(x, y))
                    marked += !coloursClose(raster.pixel(x, y), qRgb(255, 255, 255), 4);
        QCOMPARE(marked, 0);
    }

    // What the command line must not do, whatever it is asked: write its picture over the data
    // file it reads, or take a name that is no UTF-8 for another one. It says why, and every
    // file of the folder stays as it was, byte for byte.
    void a_refusal_leaves_every_file_as_it_was_data()
    {
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<Staging>("stage");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message"); // the first line on standard error

        const QString itself = u"输出文件不能是数据文件本身"_s;
        const Staging nothing = [](const QString &) {};
        const auto link = [](const QString &target, const QString &name) {
            return [=](const QString &directory) { QVERIFY(QFile::link(target, directory + u'/' + name)); };
        };
        const auto dataFile = [](const QString &name) {
            return [=](const QString &directory) { writeFile(directory + u'/' + name, SevenValues); };
        };
        QTest::newRow("OUT is FILE") << QByteArrayList{"--chart", "pie", "d.png", "d.png"}
                                     << Staging(dataFile(u"d.png"_s)) << 1 << itself;
        QTest::newRow("OUT is FILE by another path")
            << QByteArrayList{"--chart", "pie", "d.png", "./sub/../d.png"}
            << Staging([](const QString &directory) {
                   writeFile(directory + u"/d.png"_s, SevenValues);
                   QVERIFY(QDir(directory).mkdir(u"sub"_s));
               })
            << 1 << itself;
        QTest::newRow("OUT a link to FILE") << QByteArrayList{"--chart", "pie", "S.DAT", "out.png"}
                                            << Staging(link(u"S.DAT"_s, u"out.png"_s)) << 1 << itself;
        QTest::newRow("OUT a link to a link to FILE") << QByteArrayList{"--chart", "pie", "S.DAT", "out.png"}
                                                      << Staging([link](const QString &directory) {
                                                             link(u"S.DAT"_s, u"between.png"_s)(directory);
                                                             link(u"between.png"_s, u"out.png"_s)(directory);
                                                         })
                                                      << 1 << itself;
        QTest::newRow("OUT a hard link of FILE")
            << QByteArrayList{"--chart", "pie", "S.DAT", "out.png"} << Staging([](const QString &directory) {
                   QCOMPARE(::link(QFile::encodeName(directory + u"/S.DAT"_s).constData(),
                                   QFile::encodeName(directory + u"/out.png"_s).constData()),
                            0);
               })
            << 1 << itself;
        QTest::newRow("FILE a link to OUT") << QByteArrayList{"--chart", "pie", "L.DAT", "out.png"}
                                            << Staging([dataFile, link](const QString &directory) {
                                                   dataFile(u"out.png"_s)(directory);
                                                   link(u"out.png"_s, u"L.DAT"_s)(directory);
                                               })
                                            << 1 << itself;

        // Beside each name that is no UTF-8 stands the file Qt would decode it to: neither is
        // touched.
        const QString notUtf8 = u"文件名不是 UTF-8 编码，无法使用：%1"_s;
        const auto badName = [](const QByteArray &name, const QByteArray &bytes) {
            return [=](const QString &directory) {
                writeFileAt(QFile::encodeName(directory) + '/' + name, bytes);
                writeFile(directory + u'/' + QString::fromUtf8(name), bytes); // 0xFF decoded as U+FFFD
            };
        };
        QTest::newRow("OUT no UTF-8")
            << QByteArrayList{"--chart", "pie", "S.DAT", "out\xFF.png"}
            << Staging(badName("out\xFF.png", "an earlier picture")) << 2 << notUtf8.arg(u"out\\xFF.png"_s);
        QTest::newRow("FILE no UTF-8")
            << QByteArrayList{"--chart", "pie", "in\xFF.DAT", "out.png"}
            << Staging(badName("in\xFF.DAT", SevenValues)) << 2 << notUtf8.arg(u"in\\xFF.DAT"_s);
        QTest::newRow("the window's FILE no UTF-8")
            << QByteArrayList{"in\xFF\xFE.DAT"} << Staging(badName("in\xFF\xFE.DAT", SevenValues)) << 2
            << notUtf8.arg(u"in\\xFF\\xFE.DAT"_s);
        QTest::newRow("a name cut in the middle of a character")
            << QByteArrayList{"--chart", "pie", "S.DAT", "\xE5\x9B.png"} << nothing << 2
            << notUtf8.arg(u"\\xE5\\x9B.png"_s);
    }

    void a_refusal_leaves_every_file_as_it_was()
    {
        QFETCH(QByteArrayList, arguments);
        QFETCH(Staging, stage);
        QFETCH(int, status);
        QFETCH(QString, message);

        stage(m_dir->path());
        const QStringList before = fingerprintsOf(m_dir->path());
        const Run run = runProgramWithBytes(arguments, m_dir->path(), {withoutDisplay()});
        QCOMPARE(run.status, status);
        QCOMPARE(run.err.section(u'\n', 0, 0), message);
        QCOMPARE(run.out, QString());
        QCOMPARE(fingerprintsOf(m_dir->path()), before);
    }

    // One parser takes every argument before anything else is made: the command line's, and the
    // window's, which is not even tried without a display. Options are spelled with two dashes
    // or with one, as Qt's own programs take them.
    void every_spelling_is_decided_before_any_window_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("intoFullDevice"); // standard output goes to /dev/full
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("stream");   // "out", "err", or "" for neither
        QTest::addColumn<QStringList>("says"); // what that stream must hold
        QTest::addColumn<QString>("written");  // a file the run must write

        const QStringList noDisplay{u"没有图形显示"_s, u"xvfb-run -a quorvane"_s};
        const auto row = [](const char *name, const QStringList &arguments, int status, const QString &stream,
                            const QStringList &says, const QString &written = {}) {
            QTest::newRow(name) << arguments << false << status << stream << says << written;
        };
        row("a data file", {u"A.DAT"_s}, 1, u"err"_s, noDisplay);
        row("nothing", {}, 1, u"err"_s, noDisplay);
        row("a data file named like an option, after --", {u"--"_s, u"-help"_s}, 1, u"err"_s, noDisplay);
        const QStringList help{u"用法：quorvane"_s, u"--chart"_s};
        for (const char *spelling : {"--help", "-help", "-h"})
            row(spelling, {QString::fromLatin1(spelling)}, 0, u"out"_s, help);
        for (const char *spelling : {"--version", "-version", "-v"})
            row(spelling, {QString::fromLatin1(spelling)}, 0, u"out"_s, {u"quorvane 1.0\n"_s});
        row("-chart", {u"-chart"_s, u"pie"_s, u"S.DAT"_s, u"o.png"_s}, 0, QString(), {}, u"o.png"_s);
        row("--chart=pie", {u"--chart=pie"_s, u"S.DAT"_s, u"o.svg"_s}, 0, QString(), {}, u"o.svg"_s);
        const QString usage = u"quorvane --help"_s;
        row("--help=1", {u"--help=1"_s}, 2, u"err"_s, {u"--help"_s, u"不带取值"_s, usage});
        row("--foo", {u"--foo"_s}, 2, u"err"_s, {u"未知的选项"_s, u"foo"_s, usage});
        row("-foo and a data file", {u"-foo"_s, u"A.DAT"_s}, 2, u"err"_s, {u"未知的选项"_s, u"foo"_s, usage});
        row("two data files", {u"A.DAT"_s, u"S.DAT"_s}, 2, u"err"_s, {u"只能打开一个数据文件"_s, usage});
        row("--size without --chart", {u"--size"_s, u"605x446"_s, u"A.DAT"_s}, 2, u"err"_s,
            {u"--chart"_s, usage});
        row("--chart without its value", {u"--chart"_s}, 2, u"err"_s, {u"--chart"_s, u"缺少取值"_s, usage});
        for (const char *spelling : {"--help", "--version"})
            QTest::addRow("%s into a full device", spelling)
                << QStringList{QString::fromLatin1(spelling)} << true << 1 << u"err"_s
                << QStringList{u"无法写入标准输出"_s} << QString();
    }

    void every_spelling_is_decided_before_any_window()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, intoFullDevice);
        QFETCH(int, status);
        QFETCH(QString, stream);
        QFETCH(QStringList, says);
        QFETCH(QString, written);

        RunSetUp setUp{withoutDisplay()};
        if (intoFullDevice)
            setUp.standardOutputFile = u"/dev/full"_s;
        const Run run = runProgram(arguments, m_dir->path(), setUp);
        QCOMPARE(run.status, status);
        const QString said = stream == u"out" ? run.out : run.err;
        for (const QString &part : says)
            QVERIFY2(said.contains(part), qPrintable(u"%1 lacks %2"_s.arg(said, part)));
        QCOMPARE(stream == u"out" ? run.err : run.out, QString());
        if (stream.isEmpty())
            QCOMPARE(run.err, QString());
        if (!written.isEmpty())
            QVERIFY(QFileInfo(path(written)).size() > 0);
    }

    // A platform that needs no display still opens the window: the tests' offscreen one, asked
    // for by the environment or by Qt's own option.
    void the_window_opens_on_a_platform_that_needs_no_display_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM
        QTest::newRow("QT_QPA_PLATFORM=offscreen") << QStringList{u"A.DAT"_s} << u"offscreen"_s;
        QTest::newRow("-platform offscreen")
            << QStringList{u"-platform"_s, u"offscreen"_s, u"A.DAT"_s} << QString();
    }

    void the_window_opens_on_a_platform_that_needs_no_display()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, platform);

        QProcessEnvironment environment = withoutDisplay();
        if (!platform.isEmpty())
            environment.insert(u"QT_QPA_PLATFORM"_s, platform);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_dir->path());
        process.start(Program, arguments);
        QVERIFY(process.waitForStarted());
        // The window runs until it is closed: a program that ends on its own has refused it.
        const bool ended = process.waitForFinished(3000);
        const QByteArray said = process.readAllStandardError();
        if (!ended) {
            process.kill();
            process.waitForFinished();
        }
        QVERIFY2(!ended, said.constData());
    }

    // SVG and PDF are drawn from the drawing's shapes: no picture of pixels is made, so the
    // size a vector file can hold is drawn whatever --scale says and whatever memory is free.
    void vector_figures_need_no_pixels_data()
    {
        QTest::addColumn<QString>("out");
        QTest::newRow("SVG") << u"out.svg"_s;
        QTest::newRow("PDF") << u"out.pdf"_s;
    }

    void vector_figures_need_no_pixels()
    {
        QFETCH(QString, out);

        // The largest size, at the largest scale: pixels of 128 GiB.
        const QStringList largest{u"--chart"_s,     u"histogram"_s, u"--size"_s,
                                  u"16384x16384"_s, u"S.DAT"_s,     out};
        Run run = runProgram(largest + QStringList{u"--scale"_s, u"8"_s}, m_dir->path());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.status, 0);
        const QByteArray scaled = fileBytes(path(out));
        QVERIFY(QFile::remove(path(out)));
        // The scale is the pixels': a vector figure is the same at every one.
        run = runProgram(largest, m_dir->path());
        QCOMPARE(run.status, 0);
        const QByteArray plain = fileBytes(path(out));
        if (out.endsWith(u".svg")) {
            QVERIFY(isWellFormedXml(plain));
            QCOMPARE(scaled, plain);
            QCOMPARE(svgTexts(plain).value(0), u"S.DAT 直方图"_s);
        } else {
            QVERIFY(plain.startsWith("%PDF-"));
            QVERIFY(plain.trimmed().endsWith("%%EOF"));
            const auto mediaBox = [](const QByteArray &pdf) {
                const qsizetype at = pdf.indexOf("/MediaBox");
                return pdf.mid(at, pdf.indexOf(']', at) - at);
            };
            QVERIFY(!mediaBox(plain).isEmpty());
            QCOMPARE(mediaBox(scaled), mediaBox(plain));
        }

        // In an address space that could not hold the pixels (1 GiB at the scale of 1).
        if (underSanitizers())
            QSKIP("a sanitizer's shadow memory does not fit a limit on the address space");
        QVERIFY(QFile::remove(path(out)));
        run = runProgram(largest, m_dir->path(), {.addressSpace = rlim_t(600) << 20});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.status, 0);
        QVERIFY(QFileInfo(path(out)).size() > 0);
    }

    // Short of memory at whatever point, a PNG is either written whole or refused in the
    // window's words for it, OUT untouched: never a failed write, never a crash. The limits
    // run from one that holds only a small figure up to one that holds this one.
    void a_png_short_of_memory_says_so()
    {
        if (underSanitizers())
            QSKIP("a sanitizer's shadow memory does not fit a limit on the address space");
        const auto run = [this](QSize size, rlim_t limit) {
            return runProgram({u"--chart"_s, u"histogram"_s, u"--size"_s,
                               u"%1x%2"_s.arg(size.width()).arg(size.height()), u"S.DAT"_s, u"out.png"_s},
                              m_dir->path(), {.addressSpace = limit});
        };
        constexpr rlim_t MiB = rlim_t(1) << 20;
        rlim_t limit = 32 * MiB;
        while (run(QSize(605, 446), limit).status != 0) {
            limit += 4 * MiB;
            QVERIFY2(limit < 2048 * MiB, "the program never ran in 2 GiB");
        }
        writeFile(path(u"out.png"_s), "an earlier picture");
        const QString before = fingerprint(path(u"out.png"_s));
        int refused = 0;
        for (;; limit += 2 * MiB) {
            QVERIFY2(limit < 4096 * MiB, "the figure was never written in 4 GiB");
            const Run at = run(QSize(3000, 3000), limit);
            if (at.status == 0)
                break;
            QCOMPARE(at.status, 1);
            QCOMPARE(at.err, u"内存不足，无法作图\n"_s);
            QCOMPARE(fingerprint(path(u"out.png"_s)), before);
            ++refused;
        }
        QVERIFY(refused > 0);
        QVERIFY(QImage(path(u"out.png"_s)).width() > 2000);
    }

    // ---- the window ----

    // Messages printed over the chart stay on the window: the figure is the chart's alone.
    void messages_stay_out_of_the_figure()
    {
        DrivenWindow window(m_dir->path());
        drawInWindow(window, u"S.DAT"_s, u"Command3"_s, QSize(605, 446));
        QVERIFY(window.form.saveChart(path(u"before.png"_s)));

        // Enough lines to reach down into the chart band.
        window.name(u"GONE.DAT"_s);
        for (int i = 0; i < 5; ++i)
            window.click(u"Command2"_s);
        const QString message = u"名为%1的文件没找到"_s.arg(window.form.formState().fn);
        QVERIFY(window.form.surface().messageLines().size() >= 3);
        QVERIFY(window.form.surface().messageLines().back().ground.bottom() > 40);

        QVERIFY(window.form.saveChart(path(u"after.png"_s)));
        QVERIFY(window.form.saveChart(path(u"after.svg"_s)));
        QVERIFY(rgb(QImage(path(u"after.png"_s))) == rgb(QImage(path(u"before.png"_s))));
        const QByteArray svg = fileBytes(path(u"after.svg"_s));
        QVERIFY(!svg.contains(message.toHtmlEscaped().toUtf8()));
        QCOMPARE(svgTexts(svg).front(), u"S.DAT 直方图"_s);
        // The window itself still shows them.
        QCOMPARE(window.form.surface().messageLines().front().text.left(8), message.left(8));
    }

    void the_context_menu_saves_the_figure_in_the_chosen_format_data()
    {
        QTest::addColumn<int>("filter"); // index in the dialog's list of formats
        QTest::addColumn<QString>("name");
        QTest::newRow("PNG") << 0 << u"S_直方图.png"_s;
        QTest::newRow("SVG") << 1 << u"S_直方图.svg"_s;
        QTest::newRow("PDF") << 2 << u"S_直方图.pdf"_s;
    }

    void the_context_menu_saves_the_figure_in_the_chosen_format()
    {
        QFETCH(int, filter);
        QFETCH(QString, name);

        DrivenWindow window(m_dir->path());
        drawInWindow(window, u"S.DAT"_s, u"Command3"_s, QSize(605, 446));
        // Looked at from elsewhere, and another name typed since: the dialog's folder and name
        // come from the chart's file.
        window.dir1->setPath(QDir::tempPath());
        window.name(u"OTHER.DAT"_s);

        auto *menu = window.form.findChild<QMenu *>(u"chartMenu"_s);
        QVERIFY(menu);
        rightClick(&window.form, QPoint(300, 150));
        QTRY_VERIFY(menu->isVisible());
        QStringList items;
        for (QAction *action : menu->actions())
            items << action->text() + u'|' + action->shortcut().toString();
        QCOMPARE(items, (QStringList{u"保存图形…|Ctrl+S"_s, u"复制图形|"_s, u"打印…|Ctrl+P"_s}));

        QString folder, proposed;
        ModalAnswer<QFileDialog> answer([&](QFileDialog &dialog) {
            folder = dialog.directory().absolutePath();
            proposed = dialog.selectedFiles().value(0);
            // Picks the format as a person does, in the list of file types.
            auto *types = dialog.findChild<QComboBox *>(u"fileTypeCombo"_s);
            if (types && filter > 0) {
                types->setFocus();
                for (int i = 0; i < filter; ++i)
                    QTest::keyClick(types, Qt::Key_Down);
            }
            static_cast<QDialog &>(dialog).accept(); // as the dialog's own button does
        });
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions()[0]).center());
        QTRY_COMPARE(answer.seen, 1);
        QCOMPARE(folder, QFileInfo(m_dir->path()).absoluteFilePath());
        QCOMPARE(QFileInfo(proposed).fileName(), u"S_直方图.png"_s);

        QTRY_VERIFY(QFile::exists(path(name)));
        // The figure, the same in every format: as large as its layout, the chart's ground and
        // bars in it.
        const QByteArray bytes = fileBytes(path(name));
        const std::optional<FigureLayout> layout =
            layoutOf(drawingOf(u"histogram"_s, path(u"S.DAT"_s), QSize(605, 446)).chart, QSize(605, 446));
        QVERIFY(layout);
        QImage raster;
        if (filter == 0) {
            const QImage saved(path(name));
            const qreal ratio = window.form.devicePixelRatioF();
            QCOMPARE(saved.size(),
                     QSize(qCeil(layout->size.width() * ratio), qCeil(layout->size.height() * ratio)));
            raster = rgb(saved).scaled(layout->size);
        } else if (filter == 1) {
            QVERIFY(isWellFormedXml(bytes));
            QCOMPARE(svgTexts(bytes).front(), u"S.DAT 直方图"_s);
            raster = rasteriseSvg(bytes, layout->size);
        } else {
            QVERIFY(bytes.startsWith("%PDF-"));
            raster = rasterisePdf(path(name), layout->size);
        }
        QCOMPARE(raster.size(), layout->size);
        const QRgb ground = qRgb(HistogramGround.red, HistogramGround.green, HistogramGround.blue);
        QVERIFY(countColour(raster, ground) > layout->chart.width() * layout->chart.height() / 2);
        QVERIFY(countColour(raster, qRgb(Bars.red, Bars.green, Bars.blue)) > 1000);
        QCOMPARE(entriesOf(m_dir->path()).filter(u".png"_s, Qt::CaseInsensitive).size()
                     + entriesOf(m_dir->path()).filter(u".svg"_s).size()
                     + entriesOf(m_dir->path()).filter(u".pdf"_s).size(),
                 1);
    }

    // A window with no chart has no figure: saving, copying and printing say so, before any
    // dialog, and leave the disk and the clipboard alone.
    void without_a_chart_there_is_no_figure_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("cleared"); // after a chart, or after a refused one
        for (const char *action : {"saveChart", "copyChart", "printChart"}) {
            QTest::addRow("%s on a cleared window", action) << QString::fromLatin1(action) << true;
            QTest::addRow("%s after a refused chart", action) << QString::fromLatin1(action) << false;
        }
    }
    void without_a_chart_there_is_no_figure()
    {
        QFETCH(QString, action);
        QFETCH(bool, cleared);

        DrivenWindow window(m_dir->path());
        drawInWindow(window, u"S.DAT"_s, u"Command6"_s, QSize(605, 446));
        if (cleared) {
            QTest::mouseDClick(&window.form, Qt::LeftButton, {}, QPoint(300, 150));
        } else {
            window.name(u"GONE.DAT"_s);
            window.click(u"Command3"_s); // says the file is missing, and draws nothing
        }
        QGuiApplication::clipboard()->setText(u"before"_s);
        const QStringList entries = entriesOf(m_dir->path());
        const size_t printed = window.form.surface().messageLines().size();
        DialogAnswerer noDialog;

        window.form.findChild<QAction *>(action)->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(noDialog.unexpected, 0);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(window.form.surface().messageLines().size(), printed + 1);
        QCOMPARE(window.form.surface().messageLines().back().text, u"请先作图"_s);
        QCOMPARE(entriesOf(m_dir->path()), entries);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s);
    }

    void the_menu_belongs_to_the_drawing_and_its_shortcuts_leave_the_text_boxes_alone()
    {
        DrivenWindow window(m_dir->path());
        drawInWindow(window, u"S.DAT"_s, u"Command3"_s, QSize(605, 446));
        auto *menu = window.form.findChild<QMenu *>(u"chartMenu"_s);
        QVERIFY(menu);
        // On a control the menu does not open.
        for (const char *name : {"Command3", "Label1", "File1"}) {
            auto *control = window.form.findChild<QWidget *>(QString::fromLatin1(name));
            QVERIFY(control);
            rightClick(control, QPoint(5, 5));
            QCoreApplication::processEvents();
            QVERIFY2(!menu->isVisible(), name);
            if (QWidget *own = QApplication::activePopupWidget()) // a button's own menu
                own->close();
        }
        // A closed popup leaves no window active on the offscreen platform; a person's window
        // manager gives the focus back to the window.
        window.form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window.form));

        // Copy, paste and select-all stay with the text view.
        QClipboard *clipboard = QGuiApplication::clipboard();
        window.text2->setFocus();
        QTest::keyClicks(window.text2, u"3,10,20,30"_s);
        QTest::keyClick(window.text2, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window.text2, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), u"3,10,20,30"_s);
        QVERIFY(!clipboard->mimeData()->hasImage());
        QTest::keyClick(window.text2, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(window.text2, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(window.shown(), u"3,10,20,303,10,20,30"_s);

        // Ctrl+S from the text view asks where to save; cancelled, nothing is written.
        ModalAnswer<QFileDialog> cancel([](QFileDialog &dialog) { dialog.reject(); });
        const QStringList before = entriesOf(m_dir->path());
        QTest::keyClick(window.text2, Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(cancel.seen, 1);
        QCOMPARE(entriesOf(m_dir->path()), before);
        QCOMPARE(window.shown(), u"3,10,20,303,10,20,30"_s);
    }

    // Saved, or printed into a PDF file (打印… with 打印到文件): a write that fails keeps the
    // old file whole, leaves nothing beside it, and says why.
    void a_failed_save_keeps_the_old_file_and_says_why_data()
    {
        QTest::addColumn<WriteFailure>("failure");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("byPrinter");
        for (const WriteFailure failure :
             {WriteFailure::ReadOnlyDirectory, WriteFailure::TargetIsDirectory, WriteFailure::TargetIsPipe,
              WriteFailure::TargetIsSymlinkLoop, WriteFailure::NameTooLong, WriteFailure::FullDisk,
              WriteFailure::FullDiskNewFile, WriteFailure::FullDiskMidway}) {
            for (const char *name : {"G.png", "G.svg", "G.pdf"})
                QTest::addRow("%s, %s", describe(failure), name)
                    << failure << QString::fromLatin1(name) << false;
            QTest::addRow("%s, printed to G.pdf", describe(failure)) << failure << u"G.pdf"_s << true;
        }
    }

    void a_failed_save_keeps_the_old_file_and_says_why()
    {
        QFETCH(WriteFailure, failure);
        QFETCH(QString, name);
        QFETCH(bool, byPrinter);

        const QString directory = path(u"disk"_s);
        const std::unique_ptr<FailingWrite> write =
            stageFailingWrite(failure, directory, name, "an earlier picture");
        if (!write->skip.isEmpty())
            QSKIP(qPrintable(write->skip));
        QVERIFY2(write->problem.isEmpty(), qPrintable(write->problem));
        const QString target = write->target;
        const QString message = write->message;
        const QStringList entriesBefore = entriesOf(directory);
        QStringList printsBefore;
        for (const QString &entry : entriesBefore)
            printsBefore.append(fingerprint(directory + u'/' + entry));

        DrivenWindow window(m_dir->path());
        drawInWindow(window, u"A.DAT"_s, u"Command3"_s, QSize(605, 446));
        if (byPrinter) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(target);
            window.form.printChart(printer);
        } else {
            QVERIFY(!window.form.saveChart(target));
        }

        // The message, wrapped at the window's width when the name is long, line after line.
        QString printed;
        for (const DrawingRecord::Operation &operation : window.form.surface().record().operations())
            if (operation.kind == DrawingRecord::Kind::Text)
                printed += operation.text;
        QCOMPARE(printed, message.contains(u"%1"_s) ? message.arg(target) : message);
        QCOMPARE(entriesOf(directory), entriesBefore); // no temporary file left behind
        for (qsizetype i = 0; i < entriesBefore.size(); ++i)
            QCOMPARE(fingerprint(directory + u'/' + entriesBefore[i]), printsBefore[i]);
    }

    // A link is written through only where the kernel would follow it when the file is opened
    // (fs.protected_symlinks): in a folder that is sticky and world-writable, such as /tmp, only
    // a link of the user's own or of the folder's owner. Another user's link there is a trap
    // set for whoever writes through it, and every writer of the program refuses it.
    void a_link_is_written_through_only_where_the_kernel_would_follow_it_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<bool>("folderOfAnother");       // the folder belongs to another user
        QTest::addColumn<QList<bool>>("linksOfAnother"); // the name's link first, then the link it leads to
        QTest::addColumn<bool>("followed");

        const struct
        {
            const char *name;
            int mode;
            bool folderOfAnother;
            QList<bool> linksOfAnother;
            bool followed;
        } links[] = {
            {"another user's link in a sticky world-writable folder", 01777, false, {true}, false},
            {"an own link to another user's link there", 01777, false, {false, true}, false},
            {"an own link there", 01777, false, {false}, true},
            {"the folder owner's link there", 01777, true, {true}, true},
            {"another user's link in a world-writable folder that is not sticky", 0777, false, {true}, true},
            {"another user's link in a sticky folder only its owner writes", 01755, false, {true}, true},
        };
        for (const char *writer : {"command line", "window's save", "data file write-back"}) {
            for (const auto &link : links)
                QTest::addRow("%s, %s", writer, link.name)
                    << QString::fromLatin1(writer) << link.mode << link.folderOfAnother << link.linksOfAnother
                    << link.followed;
        }
    }

    void a_link_is_written_through_only_where_the_kernel_would_follow_it()
    {
        QFETCH(QString, writer);
        QFETCH(int, folderMode);
        QFETCH(bool, folderOfAnother);
        QFETCH(QList<bool>, linksOfAnother);
        QFETCH(bool, followed);
        constexpr uid_t Nobody = 65534;
        if ((folderOfAnother || linksOfAnother.contains(true)) && ::geteuid() != 0)
            QSKIP("a link or a folder of another user can be made by root only");

        // A file of the test's elsewhere; the folder with the link chain that leads to it.
        const QString elsewhere = path(u"elsewhere"_s);
        const QString shared = path(u"shared"_s);
        QVERIFY(QDir().mkdir(elsewhere));
        QVERIFY(QDir().mkdir(shared));
        const QString target = elsewhere + u"/settings.conf"_s;
        writeFile(target, "key=value\n");
        QStringList names{shared + u"/chart.png"_s};
        for (qsizetype i = 1; i < linksOfAnother.size(); ++i)
            names.append(shared + u"/planted%1.png"_s.arg(i));
        for (qsizetype i = 0; i < names.size(); ++i) {
            QVERIFY(QFile::link(i + 1 < names.size() ? names[i + 1] : target, names[i]));
            if (linksOfAnother[i])
                QCOMPARE(::lchown(QFile::encodeName(names[i]).constData(), Nobody, Nobody), 0);
        }
        const QByteArray folder = QFile::encodeName(shared);
        QCOMPARE(::chmod(folder.constData(), mode_t(folderMode)), 0);
        if (folderOfAnother)
            QCOMPARE(::chown(folder.constData(), Nobody, Nobody), 0);
        const QStringList sharedBefore = fingerprintsOf(shared);
        const QString targetBefore = fingerprint(target);

        const QString out = names.front();
        const QString refusal = u"名为%1的文件无法写入"_s.arg(out);
        QByteArray written; // what a followed link's target holds after the write
        if (writer == u"command line") {
            const Run run = runProgram({u"--chart"_s, u"histogram"_s, u"S.DAT"_s, out}, m_dir->path());
            QCOMPARE(run.status, followed ? 0 : 1);
            QCOMPARE(run.err, followed ? QString() : refusal + u'\n');
            written = "\x89PNG";
        } else {
            DrivenWindow window(m_dir->path());
            if (writer == u"window's save") {
                drawInWindow(window, u"S.DAT"_s, u"Command3"_s, QSize(605, 446));
                QCOMPARE(window.form.saveChart(out), followed);
                written = "\x89PNG";
            } else {
                window.name(out);
                QTest::keyClicks(window.text2, u"1,5"_s);
                window.enter();
                written = "1,5\r\n";
            }
            QString printed;
            for (const DrawingRecord::Operation &operation : window.form.surface().record().operations())
                if (operation.kind == DrawingRecord::Kind::Text)
                    printed += operation.text;
            QCOMPARE(printed, followed ? QString() : refusal);
        }

        QCOMPARE(fingerprintsOf(shared), sharedBefore); // the links as they were, nothing left beside them
        QCOMPARE(entriesOf(elsewhere), QStringList{u"settings.conf"_s});
        if (followed)
            QVERIFY2(fileBytes(target).startsWith(written), fileBytes(target).left(16).toHex().constData());
        else
            QCOMPARE(fingerprint(target), targetBefore);
    }

    // A figure's SVG is XML whatever the file's name holds: characters XML has no place for
    // (controls, U+FFFE) are shown as U+FFFD, in the title and in the labels alike.
    void an_svg_is_xml_whatever_the_names_in_it_hold_data()
    {
        QTest::addColumn<QString>("route");
        QTest::newRow("command line") << u"command line"_s;
        QTest::newRow("saved from the window") << u"save"_s;
        QTest::newRow("copied from the window") << u"copy"_s;
    }

    void an_svg_is_xml_whatever_the_names_in_it_hold()
    {
        QFETCH(QString, route);

        const QString name = u"a\u0001b\u001Bc\uFFFE.DAT"_s;
        writeFile(path(name), SevenValues);
        QByteArray svg;
        if (route == u"command line") {
            const Run run = runProgram({u"--chart"_s, u"pie"_s, name, u"out.svg"_s}, m_dir->path());
            QCOMPARE(run.err, QString());
            QCOMPARE(run.status, 0);
            svg = fileBytes(path(u"out.svg"_s));
        } else {
            DrivenWindow window(m_dir->path());
            window.text1->setText(name); // control characters cannot be typed
            window.click(u"Command6"_s);
            if (route == u"save") {
                QVERIFY(window.form.saveChart(path(u"out.svg"_s)));
                svg = fileBytes(path(u"out.svg"_s));
            } else {
                window.form.copyChart();
                svg = QGuiApplication::clipboard()->mimeData()->data(u"image/svg+xml"_s);
            }
        }
        QXmlStreamReader xml(svg);
        QString title;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"title")
                title = xml.readElementText();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        const QString shown = u"a\uFFFDb\uFFFDc\uFFFD.DAT 饼图"_s;
        QCOMPARE(title, shown);
        QCOMPARE(svgTexts(svg).value(0), shown);
    }

    void copy_puts_the_figure_on_the_clipboard()
    {
        DrivenWindow window(m_dir->path());
        drawInWindow(window, u"S.DAT"_s, u"Command6"_s, QSize(700, 500));
        QVERIFY(window.form.saveChart(path(u"saved.png"_s)));
        QGuiApplication::clipboard()->setText(u"before"_s);

        auto *menu = window.form.findChild<QMenu *>(u"chartMenu"_s);
        rightClick(&window.form, QPoint(400, 100));
        QTRY_VERIFY(menu->isVisible());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions()[1]).center());

        // The figure as an image, as saved (a PNG has at most 256 colours, the clipboard's image
        // all of them: the labels' rarest shades may differ by a level), and as SVG.
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data->hasImage());
        const QImage copied = rgb(qvariant_cast<QImage>(data->imageData()));
        const QImage saved = rgb(QImage(path(u"saved.png"_s)));
        QCOMPARE(copied.size(), saved.size());
        int apart = 0;
        for (int y = 0; y < saved.height(); ++y)
            for (int x = 0; x < saved.width(); ++x)
                apart += !coloursClose(copied.pixel(x, y), saved.pixel(x, y), 8);
        QCOMPARE(apart, 0);
        const QByteArray svg = data->data(u"image/svg+xml"_s);
        QVERIFY(isWellFormedXml(svg));
        QCOMPARE(svgTexts(svg).mid(0, 1), QStringList{u"S.DAT 饼图"_s});
    }

    // On paper the figure stands as in a report: at the top of the page, centred across, at its
    // own size (a logical pixel to 1/96 inch). Into a PDF file no dialog is needed.
    void printing_puts_the_figure_at_the_top_of_the_page()
    {
        DrivenWindow window(m_dir->path());
        drawInWindow(window, u"S.DAT"_s, u"Command3"_s, QSize(605, 446));
        DialogAnswerer noDialog;

        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path(u"printed.pdf"_s));
        window.form.printChart(printer);
        QCOMPARE(noDialog.unexpected, 0);
        QVERIFY(fileBytes(path(u"printed.pdf"_s)).startsWith("%PDF-"));

        // The chart's ground on the page at 96 dots an inch: as large as on the screen.
        const QImage page = rasterisePdf(path(u"printed.pdf"_s), QSize());
        const std::optional<FigureLayout> layout =
            layoutOf(drawingOf(u"histogram"_s, path(u"S.DAT"_s), QSize(605, 446)).chart, QSize(605, 446));
        QVERIFY(layout);
        QRect ground;
        const QRgb green = qRgb(HistogramGround.red, HistogramGround.green, HistogramGround.blue);
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (coloursClose(page.pixel(x, y), green, 4))
                    ground |= QRect(x, y, 1, 1);
        QVERIFY(std::abs(ground.width() - layout->chart.width()) <= 3);
        QVERIFY(std::abs(ground.height() - layout->chart.height()) <= 3);
        const QRect margins = printer.pageLayout().paintRectPixels(96);
        QVERIFY2(ground.top() < margins.top() + layout->chart.top() + 3,
                 qPrintable(QString::number(ground.top())));
        const int left = ground.left() - layout->chart.left();
        const int right = page.width() - (left + layout->size.width());
        QVERIFY2(std::abs(left - right) <= 3, qPrintable(u"%1 and %2"_s.arg(left).arg(right)));

        // A PDF that cannot be made is a failed write, said as one.
        QPrinter nowhere;
        nowhere.setOutputFormat(QPrinter::PdfFormat);
        nowhere.setOutputFileName(path(u"no/such/folder/x.pdf"_s));
        window.form.printChart(nowhere);
        QCOMPARE(window.form.surface().record().operations().back().text,
                 u"名为%1的文件无法写入"_s.arg(path(u"no/such/folder/x.pdf"_s)));
    }

    // 打印… asks for a printer; cancelled, nothing is printed and nothing is said.
    void printing_from_the_menu_asks_for_a_printer()
    {
        DrivenWindow window(m_dir->path());
        drawInWindow(window, u"S.DAT"_s, u"Command3"_s, QSize(605, 446));
        const size_t before = window.form.surface().record().operations().size();
        QString title;
        ModalAnswer<QPrintDialog> cancel([&](QPrintDialog &dialog) {
            title = dialog.windowTitle();
            dialog.reject();
        });
        window.form.findChild<QAction *>(u"printChart"_s)->trigger();
        QTRY_COMPARE(cancel.seen, 1);
        QCOMPARE(title, u"打印图形"_s);
        QCOMPARE(window.form.surface().record().operations().size(), before);
    }

    void opening_a_file_sets_fn_and_the_chooser_data()
    {
        QTest::addColumn<QString>("argument"); // relative to the temporary directory's parent
        QTest::addColumn<QString>("fn");       // relative to the temporary directory
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("picked");
        QTest::newRow("an existing file") << u"<dir>/A.DAT"_s << u"A.DAT"_s << u""_s << u"A.DAT"_s;
        QTest::newRow("a relative path") << u"<rel>/sub/B.DAT"_s << u"sub/B.DAT"_s << u"sub"_s << u"B.DAT"_s;
        QTest::newRow("a file to be made") << u"<dir>/NEW.DAT"_s << u"NEW.DAT"_s << u""_s << QString();
        QTest::newRow("a folder") << u"<dir>/sub"_s << QString() << u"sub"_s << QString();
    }

    void opening_a_file_sets_fn_and_the_chooser()
    {
        QFETCH(QString, argument);
        QFETCH(QString, fn);
        QFETCH(QString, folder);
        QFETCH(QString, picked);

        QVERIFY(QDir(m_dir->path()).mkdir(u"sub"_s));
        writeFile(path(u"sub/B.DAT"_s), "1,5\r\n");
        const QString cwd = QDir::currentPath();
        const auto restore = qScopeGuard([&cwd] { QDir::setCurrent(cwd); });
        QVERIFY(QDir::setCurrent(QFileInfo(m_dir->path()).absolutePath()));
        argument.replace(u"<dir>"_s, m_dir->path());
        argument.replace(u"<rel>"_s, QFileInfo(m_dir->path()).fileName());

        Form1 form;
        form.openDataFile(argument);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QString dir = QFileInfo(m_dir->path()).absoluteFilePath();
        QCOMPARE(form.formState().fn, fn.isEmpty() ? QString() : dir + u'/' + fn);
        auto *dir1 = form.findChild<DirList *>(u"Dir1"_s);
        auto *file1 = form.findChild<FileList *>(u"File1"_s);
        const QString shown = folder.isEmpty() ? dir : dir + u'/' + folder;
        QCOMPARE(dir1->path(), shown);
        QCOMPARE(file1->path(), shown);
        QCOMPARE(file1->currentItem() ? file1->currentItem()->text() : QString(), picked);
        if (!fn.isEmpty())
            QCOMPARE(form.findChild<QLineEdit *>(u"Text1"_s)->text(), QFileInfo(fn).fileName());
    }
};

QTEST_MAIN(TestChartExport)
#include "test_chart_export.moc"
