// SPDX-License-Identifier: MIT
// Charts that leave the window: the command line against the window pixel for pixel, its
// refusals and usage errors, SVG and PDF that hold the same picture, and saving, copying and
// printing from the window's context menu, failing disks included; and quorvane FILE.

#include "ChartExport.h"
#include "DiskFixture.h"
#include "DrivenWindow.h"
#include "WindowFixture.h"

#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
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

Run runProgram(const QStringList &arguments, const QString &directory,
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(directory);
    process.start(Program, arguments);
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

// The window's drawing surface as the window shows it: its top left at the window's size.
QImage windowPicture(Form1 &form)
{
    const QImage &image = form.surface().image();
    const qreal ratio = image.devicePixelRatio();
    return rgb(image.copy(QRect(QPoint(0, 0), form.size() * ratio)));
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

} // namespace

Q_DECLARE_METATYPE(WriteFailure)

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

    void the_command_line_draws_what_the_window_draws_data()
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

    void the_command_line_draws_what_the_window_draws()
    {
        QFETCH(QString, chart);
        QFETCH(QString, button);
        QFETCH(QString, file);
        QFETCH(QSize, size);

        // The drawing never grows beyond the screens (nor below the starting size): a window
        // larger than that shows white beyond it, which the command line does not draw.
        const QSize screens = QGuiApplication::primaryScreen()->virtualSize().expandedTo(QSize(605, 446));
        if (size.width() > screens.width() || size.height() > screens.height())
            QSKIP("the test screen is smaller than this window");
        DrivenWindow window(m_dir->path());
        drawInWindow(window, file, button, size);
        const QImage shown = windowPicture(window.form);
        QVERIFY(window.form.surface().record().operations().size() > 3); // a chart, no message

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

        const QImage written(path(u"out.png"_s));
        QCOMPARE(written.size(), size * ratio);
        QVERIFY(rgb(written) == shown);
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
        for (const QString &scale : {u"0"_s, u"-1"_s, u"nan"_s, u"inf"_s, u"100"_s, u"two"_s})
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
        // A platform that does not exist and no display: any application object of Qt GUI or
        // Qt Widgets would end the program here.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"no-such-platform"_s);
        environment.remove(u"DISPLAY"_s);
        environment.remove(u"WAYLAND_DISPLAY"_s);
        for (const QString &out : {u"o.png"_s, u"o.svg"_s, u"o.pdf"_s}) {
            const Run run =
                runProgram({u"--chart"_s, u"curve"_s, u"S.DAT"_s, out}, m_dir->path(), environment);
            QCOMPARE(run.err, QString());
            QCOMPARE(run.status, 0);
            QVERIFY(QFileInfo(path(out)).size() > 0);
        }
    }

    void svg_and_pdf_are_well_formed_and_hold_the_chart_data()
    {
        QTest::addColumn<QString>("chart");
        QTest::addColumn<QString>("format");
        for (const char *chart : {"histogram", "curve", "pie"})
            for (const char *format : {"svg", "pdf"})
                QTest::addRow("%s as %s", chart, format)
                    << QString::fromLatin1(chart) << QString::fromLatin1(format);
    }

    void svg_and_pdf_are_well_formed_and_hold_the_chart()
    {
        QFETCH(QString, chart);
        QFETCH(QString, format);
        const QSize size(605, 446);

        const QString vector = u"out."_s + format;
        for (const QString &out : {u"out.png"_s, vector}) {
            const Run run = runProgram({u"--chart"_s, chart, u"S.DAT"_s, out}, m_dir->path());
            QCOMPARE(run.err, QString());
            QCOMPARE(run.status, 0);
        }
        const QImage png = rgb(QImage(path(u"out.png"_s)));
        const QByteArray bytes = fileBytes(path(vector));
        QImage raster;
        if (format == u"svg") {
            QVERIFY(isWellFormedXml(bytes));
            QVERIFY(bytes.contains("<svg"));
            // Vector shapes, not a picture of pixels.
            QVERIFY(!bytes.contains("<image"));
            raster = rgb(rasteriseSvg(bytes, size));
        } else {
            QVERIFY(bytes.startsWith("%PDF-"));
            QVERIFY(bytes.trimmed().endsWith("%%EOF"));
            raster = rasterisePdf(path(vector), size);
        }
        QCOMPARE(raster.size(), size);
        // Not a blank page: the chart's ground is there as in the PNG.
        const QRgb ground = png.pixel(20, 60);
        QVERIFY(ground != qRgb(255, 255, 255));
        QVERIFY(countColour(raster, ground) > countColour(png, ground) * 9 / 10);
        // Rasterisers differ in the pixel a slanted line takes, and where two lines meet at a
        // shallow angle that can move a pixel by more than one: a few in a thousand.
        const int unmatched = pixelsWithoutMatch(png, raster);
        QVERIFY2(unmatched <= size.width() * size.height() / 1000,
                 qPrintable(u"%1 pixels differ by more than an edge"_s.arg(unmatched)));
    }

    // A message printed over a chart leaves with it, where it stands: a vector copy shows the
    // message's dark ink on its white ground at the top left, as the window's pixels do.
    void a_message_on_the_chart_is_saved_where_it_stands()
    {
        DrivenWindow window(m_dir->path());
        drawInWindow(window, u"S.DAT"_s, u"Command3"_s, QSize(605, 446));
        window.name(u"GONE.DAT"_s);
        window.click(u"Command2"_s); // prints that the file was not found
        QVERIFY(window.form.saveChart(path(u"m.png"_s)));
        QVERIFY(window.form.saveChart(path(u"m.svg"_s)));

        const QImage png = rgb(QImage(path(u"m.png"_s)));
        const QImage svg = rgb(rasteriseSvg(fileBytes(path(u"m.svg"_s)), png.size()));
        const qreal ratio = window.form.devicePixelRatioF(); // the pictures are in device pixels
        const double lineHeight = window.form.surface().currentY() / 15 * ratio;
        const QRect messageLine(0, 0, int(200 * ratio), int(lineHeight));
        auto inkIn = [&](const QImage &image) {
            int ink = 0;
            for (int y = messageLine.top(); y <= messageLine.bottom(); ++y)
                for (int x = messageLine.left(); x <= messageLine.right(); ++x)
                    ink += qRed(image.pixel(x, y)) < 100 && qGreen(image.pixel(x, y)) < 60;
            return ink;
        };
        QVERIFY(inkIn(png) > 50 * ratio);
        QVERIFY2(std::abs(inkIn(svg) - inkIn(png)) < inkIn(png) / 3,
                 qPrintable(u"%1 ink pixels in the SVG, %2 in the PNG"_s.arg(inkIn(svg)).arg(inkIn(png))));
        // Below the message the chart is the same in both; at a ratio above 1 the vector copy's
        // lines are a logical pixel wide, the window's one device pixel, so only at 1 do they meet.
        if (ratio != 1)
            return;
        const QImage chartPng =
            png.copy(0, int(lineHeight) + 2, png.width(), png.height() - int(lineHeight) - 2);
        const QImage chartSvg =
            svg.copy(0, int(lineHeight) + 2, svg.width(), svg.height() - int(lineHeight) - 2);
        QVERIFY(pixelsWithoutMatch(chartPng, chartSvg) <= png.width() * png.height() / 1000);
    }

    // ---- the window ----

    void the_context_menu_saves_the_drawing_in_the_chosen_format_data()
    {
        QTest::addColumn<int>("filter"); // index in the dialog's list of formats
        QTest::addColumn<QString>("name");
        QTest::newRow("PNG") << 0 << u"S_直方图.png"_s;
        QTest::newRow("SVG") << 1 << u"S_直方图.svg"_s;
        QTest::newRow("PDF") << 2 << u"S_直方图.pdf"_s;
    }

    void the_context_menu_saves_the_drawing_in_the_chosen_format()
    {
        QFETCH(int, filter);
        QFETCH(QString, name);

        DrivenWindow window(m_dir->path());
        drawInWindow(window, u"S.DAT"_s, u"Command3"_s, QSize(640, 480));
        // Looked at from elsewhere, so the dialog's folder comes from fn, not from there.
        window.dir1->setPath(QDir::tempPath());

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
        const QByteArray bytes = fileBytes(path(name));
        if (filter == 0) {
            const QImage saved(path(name));
            QCOMPARE(saved.size(), QSize(640, 480) * window.form.devicePixelRatioF());
            QVERIFY(rgb(saved) == windowPicture(window.form));
        } else if (filter == 1) {
            QVERIFY(isWellFormedXml(bytes));
            const QImage raster = rasteriseSvg(bytes, QSize(640, 480));
            QVERIFY(countColour(raster, qRgb(Bars.red, Bars.green, Bars.blue)) > 100);
        } else {
            QVERIFY(bytes.startsWith("%PDF-"));
            const QImage raster = rasterisePdf(path(name), QSize(640, 480));
            QVERIFY(
                countColour(raster, qRgb(HistogramGround.red, HistogramGround.green, HistogramGround.blue))
                > 1000);
        }
        QCOMPARE(entriesOf(m_dir->path()).filter(u".png"_s, Qt::CaseInsensitive).size()
                     + entriesOf(m_dir->path()).filter(u".svg"_s).size()
                     + entriesOf(m_dir->path()).filter(u".pdf"_s).size(),
                 1);
    }

    void a_message_on_the_drawing_is_saved_as_text()
    {
        DrivenWindow window(m_dir->path());
        window.name(u"GONE.DAT"_s);
        window.click(u"Command3"_s);
        const QString message = u"名为%1的文件没找到"_s.arg(window.form.formState().fn);
        QVERIFY(window.form.saveChart(path(u"message.svg"_s)));
        const QByteArray svg = fileBytes(path(u"message.svg"_s));
        QVERIFY(isWellFormedXml(svg));
        QVERIFY(svg.contains(">" + message.toHtmlEscaped().toUtf8() + "</text>"));
        // Where the window printed it, in the messages' ink: the rasterised text lies in the
        // first line.
        const QImage raster = rasteriseSvg(svg, window.form.size());
        const Rgb ink = ImageSurface::MessageInk;
        QVERIFY(countColour(raster.copy(0, 0, 300, 20), qRgb(ink.red, ink.green, ink.blue)) > 20);
    }

    void the_menu_belongs_to_the_drawing_and_its_shortcuts_leave_the_text_boxes_alone()
    {
        DrivenWindow window(m_dir->path());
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

    void a_failed_save_keeps_the_old_file_and_says_why_data()
    {
        QTest::addColumn<WriteFailure>("failure");
        QTest::addColumn<QString>("name");
        for (const WriteFailure failure :
             {WriteFailure::ReadOnlyDirectory, WriteFailure::TargetIsDirectory, WriteFailure::TargetIsPipe,
              WriteFailure::TargetIsSymlinkLoop, WriteFailure::NameTooLong, WriteFailure::FullDisk,
              WriteFailure::FullDiskNewFile, WriteFailure::FullDiskMidway}) {
            for (const char *name : {"G.png", "G.svg", "G.pdf"})
                QTest::addRow("%s, %s", describe(failure), name) << failure << QString::fromLatin1(name);
        }
    }

    void a_failed_save_keeps_the_old_file_and_says_why()
    {
        QFETCH(WriteFailure, failure);
        QFETCH(QString, name);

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
        QVERIFY(!window.form.saveChart(target));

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

    void copy_puts_the_drawing_on_the_clipboard()
    {
        DrivenWindow window(m_dir->path());
        drawInWindow(window, u"S.DAT"_s, u"Command6"_s, QSize(700, 500));
        QGuiApplication::clipboard()->setText(u"before"_s);

        auto *menu = window.form.findChild<QMenu *>(u"chartMenu"_s);
        rightClick(&window.form, QPoint(400, 100));
        QTRY_VERIFY(menu->isVisible());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions()[1]).center());

        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data->hasImage());
        QVERIFY(rgb(qvariant_cast<QImage>(data->imageData())) == windowPicture(window.form));
        QVERIFY(isWellFormedXml(data->data(u"image/svg+xml"_s)));
    }

    void printing_to_a_pdf_file_needs_no_dialog()
    {
        DrivenWindow window(m_dir->path());
        drawInWindow(window, u"S.DAT"_s, u"Command3"_s, QSize(605, 446));
        DialogAnswerer noDialog;

        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path(u"printed.pdf"_s));
        window.form.printChart(printer, printer.outputFileName());
        QCOMPARE(noDialog.unexpected, 0);

        QVERIFY(fileBytes(path(u"printed.pdf"_s)).startsWith("%PDF-"));
        // On the page, scaled to its width: the ground and the bars are there.
        const QImage page = rasterisePdf(path(u"printed.pdf"_s), QSize());
        QVERIFY(countColour(page, qRgb(HistogramGround.red, HistogramGround.green, HistogramGround.blue))
                > 10000);
        QVERIFY(countColour(page, qRgb(Bars.red, Bars.green, Bars.blue)) > 1000);

        // A PDF that cannot be made is a failed write, said as one.
        QPrinter nowhere;
        nowhere.setOutputFormat(QPrinter::PdfFormat);
        nowhere.setOutputFileName(path(u"no/such/folder/x.pdf"_s));
        window.form.printChart(nowhere, nowhere.outputFileName());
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
