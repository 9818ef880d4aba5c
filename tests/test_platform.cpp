// SPDX-License-Identifier: MIT
// The drawing surface in twips, and the file chooser's pattern matching.

#include "DriveList.h"
#include "FileList.h"
#include "FileNames.h"
#include "FilePattern.h"
#include "FileSystems.h"
#include "FocusFrame.h"
#include "ImageSurface.h"
#include "TextView.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr Rgb Red{255, 0, 0};
constexpr Rgb Blue{0, 0, 255};
const QColor White(255, 255, 255);

// A surface the size of the window's client area, 605 x 446 pixels (9075 x 6690 twips).
struct Canvas
{
    explicit Canvas(qreal devicePixelRatio = 1.0) { surface.ensureSize(QSize(605, 446), devicePixelRatio); }
    ImageSurface surface{[] { return QSizeF(605, 446); }};
};

// A point probed on the image and the colour expected there.
struct Probe
{
    double x, y;
    QColor colour;
};

// A directory on a tmpfs when the machine has one, so that a large folder is quick to make.
std::unique_ptr<QTemporaryDir> scratchDirectory()
{
    const QString shm = u"/dev/shm"_s;
    if (QFileInfo(shm).isDir() && QFileInfo(shm).isWritable())
        return std::make_unique<QTemporaryDir>(shm + u"/quorvane-test-XXXXXX"_s);
    return std::make_unique<QTemporaryDir>();
}

void touch(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        qFatal("cannot make %s", qPrintable(path));
    ::close(fd);
}

// Whether this build runs under a sanitizer, which reserves address space of its own and
// cannot live under an address space limit.
constexpr bool Sanitized =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

qint64 addressSpaceInUse()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    return statm.readAll().split(' ').value(0).toLongLong() * ::sysconf(_SC_PAGESIZE);
}

} // namespace

Q_DECLARE_METATYPE(std::function<void(ImageSurface &)>)
Q_DECLARE_METATYPE(QList<Probe>)

class TestPlatform : public QObject
{
    Q_OBJECT

private slots:
    void each_operation_lands_on_its_twip_coordinates_data()
    {
        using Draw = std::function<void(ImageSurface &)>;
        QTest::addColumn<Draw>("draw");
        QTest::addColumn<QList<Probe>>("probes");

        const QColor red(255, 0, 0), blue(0, 0, 255), foreColour(18, 0, 0);
        // 15 twips a pixel: 1500 twips is pixel 100, 3000 is pixel 200, and one pixel is 15 twips.
        QTest::newRow("line in a given colour")
            << Draw([](ImageSurface &s) { s.line(1500, 1500, 3000, 1500, Red); })
            << QList<Probe>{{1500, 1500, red}, {2250, 1500, red}, {3000, 1500, red}, {2250, 1530, White}};
        QTest::newRow("line without colour uses ForeColor")
            << Draw([](ImageSurface &s) { s.line(1500, 1500, 1500, 3000); })
            << QList<Probe>{{1500, 2250, foreColour}, {1530, 2250, White}};
        QTest::newRow("box is an outline only")
            << Draw([](ImageSurface &s) { s.box(1500, 1500, 3000, 3000, Blue); })
            << QList<Probe>{{1500, 2250, blue},
                            {3000, 2250, blue},
                            {2250, 1500, blue},
                            {2250, 3000, blue},
                            {2250, 2250, White}};
        QTest::newRow("filled box in either corner order")
            << Draw([](ImageSurface &s) { s.filledBox(3000, 3000, 1500, 1500, Red); })
            << QList<Probe>{{1500, 1500, red}, {2250, 2250, red}, {3000, 3000, red}, {3030, 2250, White}};
        QTest::newRow("filled box without colour uses ForeColor") << Draw([](ImageSurface &s) {
            s.setForeColor(Blue);
            s.filledBox(1500, 1500, 3000, 3000);
        }) << QList<Probe>{{2250, 2250, blue}};
        QTest::newRow("point is one pixel in ForeColor") << Draw([](ImageSurface &s) {
            s.setForeColor(Red);
            s.point(1500, 1500);
        }) << QList<Probe>{{1500, 1500, red}, {1515, 1500, White}, {1500, 1515, White}};
        QTest::newRow("circle outline, no fill") << Draw([](ImageSurface &s) {
            s.setForeColor(Red);
            s.circle(3000, 3000, 1500);
        })
                                                 << QList<Probe>{{4500, 3000, red},
                                                                 {3000, 1500, red},
                                                                 {1500, 3000, red},
                                                                 {3000, 4500, red},
                                                                 {3000, 3000, White}};
        // The arc from 0 to pi/2 runs counter-clockwise on the screen: from the right of the
        // centre up to above it, so the left and lower quarters stay white.
        QTest::newRow("arc runs counter-clockwise, no radius for positive angles")
            << Draw([](ImageSurface &s) {
                   s.setForeColor(Red);
                   s.arc(3000, 3000, 1500, 0.0001, std::numbers::pi / 2);
               })
            << QList<Probe>{{3000 + 1500 * std::cos(0.785), 3000 - 1500 * std::sin(0.785), red},
                            {1500, 3000, White},
                            {3000, 4500, White},
                            {3750, 3000, White}};
        QTest::newRow("negative angles ask for the radii") << Draw([](ImageSurface &s) {
            s.setForeColor(Red);
            s.arc(3000, 3000, 1500, -0.000001, -std::numbers::pi / 2);
        }) << QList<Probe>{{3750, 3000, red}, {3000, 2250, red}, {2250, 3000, White}, {3000, 3750, White}};
        QTest::newRow("an arc from a larger to a smaller angle goes through 0") << Draw([](ImageSurface &s) {
            s.setForeColor(Red);
            s.arc(3000, 3000, 1500, 3 * std::numbers::pi / 2, std::numbers::pi / 2);
        }) << QList<Probe>{{4500, 3000, red}, {1500, 3000, White}};
    }

    void each_operation_lands_on_its_twip_coordinates()
    {
        QFETCH(std::function<void(ImageSurface &)>, draw);
        QFETCH(QList<Probe>, probes);
        Canvas canvas;
        draw(canvas.surface);
        for (const Probe &probe : probes) {
            // Drawn pixels may land one pixel off where the rasteriser rounds a curve; a pixel
            // that must stay white must be white exactly there.
            QColor seen = canvas.surface.colourAt(probe.x, probe.y);
            for (int dx = -1; dx <= 1 && probe.colour != White; ++dx)
                for (int dy = -1; dy <= 1; ++dy) {
                    const QColor near = canvas.surface.colourAt(probe.x + 15 * dx, probe.y + 15 * dy);
                    if (colorsAreClose(near, probe.colour, 20))
                        seen = near;
                }
            QVERIFY2(colorsAreClose(seen, probe.colour, 20),
                     qPrintable(QStringLiteral("at (%1, %2) twips: saw %3, expected %4")
                                    .arg(probe.x)
                                    .arg(probe.y)
                                    .arg(seen.name(), probe.colour.name())));
        }
    }

    void current_position_follows_each_operation_data()
    {
        using Draw = std::function<void(ImageSurface &)>;
        QTest::addColumn<Draw>("draw");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");

        QTest::newRow("line ends at its second point")
            << Draw([](ImageSurface &s) { s.line(10, 20, 300, 400); }) << 300.0 << 400.0;
        QTest::newRow("box ends at its second corner")
            << Draw([](ImageSurface &s) { s.box(10, 20, 300, 400, Red); }) << 300.0 << 400.0;
        QTest::newRow("filled box ends at its second corner")
            << Draw([](ImageSurface &s) { s.filledBox(300, 400, 10, 20); }) << 10.0 << 20.0;
        QTest::newRow("point") << Draw([](ImageSurface &s) { s.point(77, 88); }) << 77.0 << 88.0;
        QTest::newRow("circle ends at its centre")
            << Draw([](ImageSurface &s) { s.circle(900, 800, 100); }) << 900.0 << 800.0;
        QTest::newRow("arc ends at its centre")
            << Draw([](ImageSurface &s) { s.arc(900, 800, 100, -1, -2); }) << 900.0 << 800.0;
        QTest::newRow("clear goes back to the top left") << Draw([](ImageSurface &s) {
            s.line(1, 2, 3, 4);
            s.clear();
        }) << 0.0 << 0.0;
    }

    void current_position_follows_each_operation()
    {
        QFETCH(std::function<void(ImageSurface &)>, draw);
        QFETCH(double, x);
        QFETCH(double, y);
        Canvas canvas;
        draw(canvas.surface);
        QCOMPARE(canvas.surface.currentX(), x);
        QCOMPARE(canvas.surface.currentY(), y);
    }

    void line_to_starts_where_the_last_operation_ended()
    {
        Canvas canvas;
        canvas.surface.setForeColor(Red);
        canvas.surface.point(1500, 1500);
        canvas.surface.lineTo(3000, 1500);
        canvas.surface.lineTo(3000, 3000);
        QVERIFY(colorsAreClose(canvas.surface.colourAt(2250, 1500), QColor(255, 0, 0)));
        QVERIFY(colorsAreClose(canvas.surface.colourAt(3000, 2250), QColor(255, 0, 0)));
        QCOMPARE(canvas.surface.currentY(), 3000.0);
    }

    // Messages read on any ground: one dark ink on a white ground of their own, line under line
    // from the top left whatever was drawn or which colour was set, wrapped at the width given.
    void messages_are_printed_legibly_line_under_line()
    {
        Canvas canvas;
        canvas.surface.filledBox(0, 0, 9000, 6000, Rgb{0, 128, 64}); // a chart ground
        canvas.surface.setForeColor(Rgb{0, 40, 40});
        canvas.surface.line(4000, 3000, 5000, 3500); // the current position is left elsewhere
        canvas.surface.printText({u"名为"_s, u"/x"_s, u"的文件没找到"_s});
        const double lineHeight = canvas.surface.currentY();
        QVERIFY(lineHeight > 150 && lineHeight < 450); // about one 12-pixel line, in twips
        QCOMPARE(canvas.surface.currentX(), 0.0);

        auto inkPixelsIn = [&](double top, double bottom) {
            int ink = 0;
            for (double y = top; y < bottom; y += 15)
                for (double x = 0; x < 3000; x += 15)
                    ink += colorsAreClose(canvas.surface.colourAt(x, y), QColor(18, 0, 0), 60);
            return ink;
        };
        QVERIFY(inkPixelsIn(0, lineHeight) > 20);
        QVERIFY(colorsAreClose(canvas.surface.colourAt(15, lineHeight - 15), Qt::white, 0)); // the ground
        QCOMPARE(inkPixelsIn(lineHeight, 2 * lineHeight), 0);
        QVERIFY(colorsAreClose(canvas.surface.colourAt(15, lineHeight + 15), QColor(0, 128, 64), 0));

        canvas.surface.printText(u"第二行"_s);
        QCOMPARE(canvas.surface.currentY(), 2 * lineHeight);
        QVERIFY(inkPixelsIn(lineHeight, 2 * lineHeight) > 10);
        QCOMPARE(canvas.surface.foreColor(), (Rgb{0, 40, 40})); // a message sets no colour
    }

    void a_long_message_wraps_and_the_oldest_line_gives_way()
    {
        Canvas canvas;
        const QColor green(0, 128, 64);
        canvas.surface.filledBox(0, 0, 9000, 6000, Rgb{0, 128, 64});
        canvas.surface.printText(u"宽宽宽宽宽宽"_s); // about 72 pixels of white ground
        const double lineHeight = canvas.surface.currentY();
        const double inWideGround = 60 * 15, y0 = lineHeight / 2;
        QVERIFY(!colorsAreClose(canvas.surface.colourAt(inWideGround, y0), green, 0));

        // Four lines fit above the bottom; the fifth line pushes the first out.
        canvas.surface.setMessageArea(1500, 4 * lineHeight + 1);
        canvas.surface.printText(QString(12, u'长')); // wider than 100 pixels: two lines
        QCOMPARE(canvas.surface.currentY(), 3 * lineHeight);
        canvas.surface.printText(u"二"_s);
        QCOMPARE(canvas.surface.currentY(), 4 * lineHeight);
        canvas.surface.printText(u"三"_s);
        QCOMPARE(canvas.surface.currentY(), 4 * lineHeight); // never below the bottom

        // The first line is gone: its place holds the wrapped line's first half, and the last
        // line "三"'s short ground has the chart back beside it.
        for (double x = 1515; x < 9000; x += 300) // nothing beyond the width
            QCOMPARE(canvas.surface.colourAt(x, y0), green);
        for (double y = 4 * lineHeight + 15; y < 6000; y += 300) // nothing below the bottom
            QCOMPARE(canvas.surface.colourAt(15, y), green);
        QCOMPARE(canvas.surface.colourAt(inWideGround, 3 * lineHeight + y0), green);

        canvas.surface.clear();
        canvas.surface.printText(u"一"_s);
        QCOMPARE(canvas.surface.currentY(), lineHeight); // at the top again after a clear
    }

    void fore_color_carries_over_until_set_again()
    {
        Canvas canvas;
        QCOMPARE(canvas.surface.foreColor(), (Rgb{18, 0, 0}));
        canvas.surface.setForeColor(Red);
        canvas.surface.clear();
        QCOMPARE(canvas.surface.foreColor(), Red);
        canvas.surface.line(1500, 1500, 3000, 1500);
        QVERIFY(colorsAreClose(canvas.surface.colourAt(2250, 1500), QColor(255, 0, 0)));
    }

    void clear_erases_everything_to_white()
    {
        Canvas canvas;
        canvas.surface.filledBox(0, 0, 9075, 6690, Red);
        canvas.surface.clear();
        QCOMPARE(canvas.surface.colourAt(4500, 3000), White);
        QCOMPARE(canvas.surface.colourAt(9060, 6675), White);
    }

    // The pixels of a new or cleared image are written only when something is drawn on it; until
    // then every reader sees white, and what is drawn first after a clear is all there is,
    // whatever draws it and however the image grew in the meantime.
    void after_a_clear_only_the_next_drawing_shows_data()
    {
        using Draw = std::function<void(ImageSurface &)>;
        QTest::addColumn<Draw>("draw");
        QTest::addColumn<int>("blueAtLeast"); // pixels of the new drawing

        QTest::newRow("a box") << Draw([](ImageSurface &s) { s.filledBox(1500, 1500, 1800, 1800, Blue); })
                               << 400;
        QTest::newRow("a line") << Draw([](ImageSurface &s) { s.line(0, 3000, 9000, 3000, Blue); }) << 600;
        QTest::newRow("an arc") << Draw([](ImageSurface &s) {
            s.setForeColor(Blue);
            s.circle(4500, 3000, 1500);
        }) << 500;
        QTest::newRow("a message") << Draw([](ImageSurface &s) {
            s.setForeColor(Blue); // messages keep their own ink, whatever the colour
            s.printText(u"数据全部相同"_s);
        }) << 0;
        QTest::newRow("grown, then a box") << Draw([](ImageSurface &s) {
            s.ensureSize(QSize(900, 700), 1.0);
            s.filledBox(12000, 9000, 12300, 9300, Blue);
        }) << 400;
    }

    void after_a_clear_only_the_next_drawing_shows()
    {
        QFETCH(std::function<void(ImageSurface &)>, draw);
        QFETCH(int, blueAtLeast);
        ImageSurface surface([] { return QSizeF(605, 446); });
        surface.setFont(QApplication::font());
        surface.ensureSize(QSize(605, 446), 1.0);
        QVERIFY(surface.isBlank(QRect(0, 0, 605, 446)));
        QCOMPARE(surface.image().pixel(300, 200), White.rgb()); // never drawn on: white too

        surface.filledBox(0, 0, 9075, 6690, Red);
        surface.clear();
        QVERIFY(surface.isAllWhite());
        QVERIFY(surface.isBlank(QRect(0, 0, 605, 446)));
        QCOMPARE(surface.colourAt(4500, 3000), White);
        QCOMPARE(surface.image().pixel(300, 200), White.rgb());
        draw(surface);
        QVERIFY(!surface.isAllWhite());

        const QImage image = surface.image();
        int red = 0, blue = 0, other = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                red += pixel == qRgb(255, 0, 0);
                blue += pixel == qRgb(0, 0, 255);
                other += pixel != qRgb(255, 0, 0) && pixel != qRgb(0, 0, 255) && pixel != White.rgb();
            }
        }
        QCOMPARE(red, 0);
        QVERIFY2(blue >= blueAtLeast, qPrintable(u"%1 pixels of the drawing"_s.arg(blue)));
        if (blueAtLeast > 0)
            QCOMPARE(other, 0);
        else
            QVERIFY(other > 20); // the message's ink
        QVERIFY(!surface.isBlank(QRect(0, 0, image.width(), image.height())));
    }

    void the_image_grows_in_steps_and_is_given_back_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QList<QSize>>("windows"); // the window's sizes one after the other
        QTest::addColumn<QSize>("image");          // in device pixels, after the last
        QTest::addColumn<int>("mostAllocations");

        QList<QSize> drag;
        for (int width = 3000; width <= 3900; width += 10)
            drag.append(QSize(width, 700));
        // The limit is 4000 x 3000 logical pixels, the smallest 605 x 446.
        QTest::newRow("the first image has the size asked")
            << 1.0 << QList<QSize>{{605, 446}} << QSize(605, 446) << 1;
        QTest::newRow("growing goes to the next step")
            << 1.0 << QList<QSize>{{605, 446}, {700, 450}} << QSize(768, 512) << 2;
        QTest::newRow("growth within the step keeps the image")
            << 1.0 << QList<QSize>{{605, 446}, {700, 450}, {760, 500}, {700, 480}} << QSize(768, 512) << 2;
        QTest::newRow("never beyond the limit")
            << 1.0 << QList<QSize>{{605, 446}, {16000, 16000}} << QSize(4000, 3000) << 2;
        QTest::newRow("given back when the window shrinks well below it")
            << 1.0 << QList<QSize>{{605, 446}, {16000, 16000}, {605, 446}} << QSize(768, 512) << 3;
        QTest::newRow("never below the smallest")
            << 1.0 << QList<QSize>{{605, 446}, {2000, 2000}, {100, 80}} << QSize(768, 512) << 3;
        QTest::newRow("dragging an edge reallocates once a step, not once a pixel")
            << 1.0 << drag << QSize(4000, 768) << 6;
        QTest::newRow("at a device pixel ratio of 2, the limit in logical pixels")
            << 2.0 << QList<QSize>{{605, 446}, {16000, 16000}, {605, 446}} << QSize(1280, 1024) << 3;
    }

    void the_image_grows_in_steps_and_is_given_back()
    {
        QFETCH(qreal, ratio);
        QFETCH(QList<QSize>, windows);
        QFETCH(QSize, image);
        QFETCH(int, mostAllocations);

        ImageSurface surface([] { return QSizeF(605, 446); });
        surface.setSizeLimit(QSize(4000, 3000), QSize(605, 446));
        int allocations = 0;
        const uchar *bits = nullptr;
        for (const QSize &window : windows) {
            surface.ensureSize(window, ratio);
            // In every window's view; drawn before the image is looked at, since an image that
            // is all white is shown to its readers as a white copy.
            if (allocations == 0)
                surface.filledBox(1500, 1500, 3000, 3000, Red);
            if (surface.image().constBits() != bits) {
                ++allocations;
                bits = surface.image().constBits();
            }
        }
        QCOMPARE(surface.image().size(), image);
        QCOMPARE(surface.image().devicePixelRatio(), ratio);
        QVERIFY2(allocations <= mostAllocations, qPrintable(QString::number(allocations)));
        QVERIFY(colorsAreClose(surface.colourAt(2250, 2250), QColor(255, 0, 0)));
        QCOMPARE(surface.colourAt(4500, 4500), White);
    }

    // Under a tight address space limit a larger image cannot be had: the old one stays with
    // its drawing, a message says why the drawing is cut short, and drawing goes on.
    void a_failed_allocation_keeps_the_drawing_and_says_so()
    {
        if (Sanitized)
            QSKIP("the sanitizer's own reservations do not fit under an address space limit");
        const qint64 inUse = addressSpaceInUse();
        if (inUse <= 0)
            QSKIP("the address space in use cannot be read here");

        ImageSurface surface([] { return QSizeF(605, 446); });
        surface.setSizeLimit(QSize(20000, 20000), QSize(605, 446));
        surface.ensureSize(QSize(605, 446), 1.0);
        surface.setFont(QApplication::font());
        surface.filledBox(1500, 1500, 3000, 3000, Red);

        rlimit saved{};
        QCOMPARE(::getrlimit(RLIMIT_AS, &saved), 0);
        rlimit tight = saved;
        tight.rlim_cur = rlim_t(inUse + (64 << 20)); // 9000 x 9000 pixels need 324 MB
        QCOMPARE(::setrlimit(RLIMIT_AS, &tight), 0);
        {
            const auto restore = qScopeGuard([&] { ::setrlimit(RLIMIT_AS, &saved); });
            surface.ensureSize(QSize(9000, 9000), 1.0);
        }

        QCOMPARE(surface.image().size(), QSize(605, 446));
        QVERIFY(colorsAreClose(surface.colourAt(2250, 2250), QColor(255, 0, 0)));
        const double lineHeight = surface.currentY();
        QVERIFY2(lineHeight > 150, "no message was printed");
        QCOMPARE(surface.messageLines().size(), size_t(1));
        QCOMPARE(surface.messageLines().front().text, u"内存不足，无法作图"_s);
        int inked = 0;
        for (double y = 0; y < lineHeight; y += 15)
            for (double x = 0; x < 3000; x += 15)
                inked += surface.colourAt(x, y) != White;
        QVERIFY(inked > 20);

        surface.clear();
        surface.filledBox(1500, 1500, 3000, 3000, Blue);
        QVERIFY(colorsAreClose(surface.colourAt(2250, 2250), QColor(0, 0, 255)));
    }

    void lines_are_one_device_pixel_wide_at_any_ratio_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("ratio 1") << 1.0;
        QTest::newRow("ratio 2") << 2.0;
        QTest::newRow("ratio 1.5") << 1.5;
        QTest::newRow("ratio 1.25") << 1.25;
    }

    void lines_are_one_device_pixel_wide_at_any_ratio()
    {
        QFETCH(qreal, ratio);
        Canvas canvas(ratio);
        canvas.surface.line(0, 3010, 9000, 3010, Red); // 200.67 logical pixels down
        const QImage &image = canvas.surface.image();
        QCOMPARE(image.size(), QSize(qCeil(605 * ratio), qCeil(446 * ratio))); // whole pixels covering it
        const int column = image.width() / 2;
        int redRows = 0;
        for (int y = 0; y < image.height(); ++y)
            redRows += colorsAreClose(image.pixelColor(column, y), QColor(255, 0, 0));
        QCOMPARE(redRows, 1);
        // On the device pixel nearest to where the twips fall, sharp, not smeared: the pixels
        // beside it are pure white.
        const int row = int(std::lround(3010 / 15.0 * ratio));
        QCOMPARE(canvas.surface.devicePixelAt(4500, 3010).y(), row);
        QCOMPARE(image.pixelColor(column, row), QColor(255, 0, 0));
        QCOMPARE(image.pixelColor(column, row - 1), White);
        QCOMPARE(image.pixelColor(column, row + 1), White);
    }

    // What leaves the window as a figure is the drawing under the messages printed over it,
    // pixel for pixel, whichever rows of device pixels the message lines share.
    void the_drawing_without_messages_is_the_drawing_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("ratio 1") << 1.0;
        QTest::newRow("ratio 1.25") << 1.25;
        QTest::newRow("ratio 2") << 2.0;
    }
    void the_drawing_without_messages_is_the_drawing()
    {
        QFETCH(qreal, ratio);
        Canvas canvas(ratio);
        for (int i = 0; i < 40; ++i) // stripes, so that a row put back in the wrong place shows
            canvas.surface.filledBox(i * 225, 0, i * 225 + 100, 6000, Rgb{0, 128, 64});
        canvas.surface.line(0, 0, 9000, 6000, Red);
        const QImage drawing = canvas.surface.image().copy();

        canvas.surface.setMessageArea(3000, 2000);
        for (int i = 0; i < 6; ++i) // wrapped, and the oldest lines give way
            canvas.surface.printText(QString(10 + i, u'长'));
        QVERIFY(canvas.surface.image() != drawing);
        QVERIFY(canvas.surface.imageWithoutMessages() == drawing);
        QCOMPARE(canvas.surface.imageWithoutMessages().devicePixelRatio(), ratio);
    }

    void changing_the_ratio_keeps_the_drawing_in_logical_place()
    {
        Canvas canvas(1.0);
        canvas.surface.filledBox(1500, 1500, 3000, 3000, Red);
        canvas.surface.ensureSize(QSize(605, 446), 2.0);
        QCOMPARE(canvas.surface.image().devicePixelRatio(), 2.0);
        QVERIFY(colorsAreClose(canvas.surface.colourAt(2250, 2250), QColor(255, 0, 0)));
        QCOMPARE(canvas.surface.colourAt(4500, 4500), White);
    }

    void outer_size_is_read_at_each_call()
    {
        QSizeF outer(605, 446);
        ImageSurface surface([&] { return outer; });
        QCOMPARE(surface.outerWidth(), 9075.0);
        outer = QSizeF(700, 500);
        QCOMPARE(surface.outerWidth(), 10500.0);
        QCOMPARE(surface.outerHeight(), 7500.0);
    }

    // ---- the file chooser's lists ----

    void picking_the_shown_drive_opens_it_only_when_no_directory_is_open_data()
    {
        QTest::addColumn<QString>("shown"); // the directory the drive list was told about
        QTest::addColumn<bool>("opens");
        QTest::newRow("a directory is open") << u"/"_s << false;
        QTest::newRow("none is: the working directory was gone") << QString() << true;
        QTest::newRow("the open one is gone") << u"/no such directory/at all"_s << true;
    }

    void picking_the_shown_drive_opens_it_only_when_no_directory_is_open()
    {
        QFETCH(QString, shown);
        QFETCH(bool, opens);
        DriveList drives(nullptr);
        drives.showDriveOf(shown);
        QCOMPARE(drives.drive(), u"/"_s);
        QSignalSpy changed(&drives, &DriveList::changed);
        emit drives.activated(drives.currentIndex());
        QCOMPARE(changed.count(), opens ? 1 : 0);
    }

    void start_directory_is_the_working_directory_while_it_exists()
    {
        const QString saved = QDir::currentPath();
        const auto restore = qScopeGuard([&] { QDir::setCurrent(saved); });
        QTemporaryDir dir;
        QVERIFY(QDir::setCurrent(dir.path()));
        QCOMPARE(startDirectory(), QDir(dir.path()).canonicalPath());
        QVERIFY(QDir().rmdir(dir.path()));
        const QString start = startDirectory();
        QVERIFY2(!start.isEmpty() && QFileInfo(start).isDir(), qPrintable(start));
        QCOMPARE(start, QFileInfo(QDir::homePath()).isDir() ? QDir::cleanPath(QDir::homePath()) : u"/"_s);
    }

    // A hundred files made in a second in a folder of twenty thousand: the list follows them
    // all with a few listings, not one per change. The worst pause of the event loop is printed
    // as a figure (bench/ measures it on a folder of 100,000); it is not asserted.
    void a_change_storm_in_a_large_folder_is_followed_with_few_listings()
    {
        const auto dir = scratchDirectory();
        QVERIFY(dir->isValid());
        constexpr int Existing = 20000, Made = 100;
        for (int i = 0; i < Existing; ++i)
            touch(dir->filePath(QString::asprintf("F%06d.DAT", i)));
        FileList list(nullptr);
        list.setPath(dir->path());
        QCOMPARE(list.count(), Existing);

        QSignalSpy listings(&list, &FileList::followedChanges);
        QElapsedTimer clock;
        qint64 last = 0, worstGap = 0;
        QTimer heartbeat;
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            worstGap = std::max(worstGap, clock.elapsed() - last);
            last = clock.elapsed();
        });
        clock.start();
        heartbeat.start(5);
        std::atomic<bool> done = false;
        std::thread storm([&] {
            for (int i = 0; i < Made; ++i) {
                touch(dir->filePath(QString::asprintf("NEW%03d.DAT", i)));
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            done = true;
        });
        const auto joinStorm = qScopeGuard([&] { storm.join(); });
        QTRY_VERIFY_WITH_TIMEOUT(done && list.count() == Existing + Made, 20000);
        QVERIFY2(listings.count() <= 12,
                 qPrintable(u"%1 listings for %2 changes"_s.arg(listings.count()).arg(Made)));
        QVERIFY(list.fileNames().contains(u"NEW099.DAT"_s));
        qInfo("%lld listings for %d new files; the event loop's worst pause was %lld ms",
              qlonglong(listings.count()), Made, worstGap);
    }

    void a_change_keeps_the_highlighted_file_and_the_rows_in_view()
    {
        QTemporaryDir dir;
        for (int i = 100; i < 300; ++i)
            touch(dir.filePath(u"F%1.DAT"_s.arg(i)));
        FileList list(nullptr);
        list.resize(120, 120);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.setPath(dir.path());
        list.setCurrentRow(150);
        list.scrollToItem(list.item(146), QAbstractItemView::PositionAtTop); // F250 in view, not on top
        const QString topName = list.itemAt(0, 0)->text();
        QCOMPARE(topName, u"F246.DAT"_s);

        touch(dir.filePath(u"A.DAT"_s)); // both sort before every row
        touch(dir.filePath(u"B.DAT"_s));
        QFile::remove(dir.filePath(u"F299.DAT"_s));
        QTRY_VERIFY(list.fileNames().contains(u"B.DAT"_s) && !list.fileNames().contains(u"F299.DAT"_s));
        QCOMPARE(list.currentItem()->text(), u"F250.DAT"_s);
        QCOMPARE(list.itemAt(0, 0)->text(), topName);
    }

    void the_file_list_follows_its_folder_when_it_comes_back_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("removed and made again") << u"removed"_s;
        QTest::newRow("moved away and made again") << u"moved"_s;
        QTest::newRow("unreadable, then made readable") << u"unreadable"_s;
    }

    void the_file_list_follows_its_folder_when_it_comes_back()
    {
        QFETCH(QString, how);
        QTemporaryDir parent;
        // Root reads any folder; for the unreadable case the test looks as another user.
        QVERIFY(QFile::setPermissions(parent.path(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                          | QFileDevice::ReadOther | QFileDevice::ExeOther));
        const QString shown = parent.filePath(u"shown"_s);
        QVERIFY(QDir().mkdir(shown));
        touch(shown + u"/OLD.DAT"_s);
        const QByteArray shownName = QFile::encodeName(shown);
        const bool asRoot = ::geteuid() == 0;
        std::optional<QScopeGuard<std::function<void()>>> becomeRootAgain;

        FileList list(nullptr);
        if (how == u"unreadable") {
            QCOMPARE(::chmod(shownName.constData(), 0), 0);
            if (asRoot) {
                QCOMPARE(::chown(shownName.constData(), 65534, 65534), 0);
                QCOMPARE(::seteuid(65534), 0);
                becomeRootAgain.emplace([] { QVERIFY(::seteuid(0) == 0); });
            }
            list.setPath(shown);
            QVERIFY(list.fileNames().isEmpty());
            QVERIFY2(::chmod(shownName.constData(), 0755) == 0, strerror(errno));
            QTRY_COMPARE_WITH_TIMEOUT(list.fileNames(), QStringList{u"OLD.DAT"_s}, 5000);
            return;
        }

        list.setPath(shown);
        QCOMPARE(list.fileNames(), QStringList{u"OLD.DAT"_s});
        if (how == u"removed")
            QVERIFY(QDir(shown).removeRecursively());
        else
            QVERIFY(QDir().rename(shown, parent.filePath(u"elsewhere"_s)));
        QTRY_VERIFY_WITH_TIMEOUT(list.fileNames().isEmpty(), 5000);
        QVERIFY(QDir().mkdir(shown));
        touch(shown + u"/NEW.DAT"_s);
        QTRY_COMPARE_WITH_TIMEOUT(list.fileNames(), QStringList{u"NEW.DAT"_s}, 5000);
        // And it goes on following the new folder.
        touch(shown + u"/LATER.DAT"_s);
        QTRY_COMPARE_WITH_TIMEOUT(list.fileNames(), (QStringList{u"LATER.DAT"_s, u"NEW.DAT"_s}), 5000);
    }

    void file_patterns_match_ignoring_case_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("matches");
        QTest::newRow("*.dat shows A.DAT") << u"A.DAT"_s << u"*.dat"_s << true;
        QTest::newRow("*.dat hides a.txt") << u"a.txt"_s << u"*.dat"_s << false;
        QTest::newRow("*.* shows a name without a dot") << u"README"_s << u"*.*"_s << true;
        QTest::newRow("patterns joined by ;") << u"b.TXT"_s << u"*.dat;*.txt"_s << true;
        QTest::newRow("spaces around joined patterns") << u"b.txt"_s << u"*.dat; *.txt"_s << true;
        QTest::newRow("? is one character") << u"A1.dat"_s << u"A?.dat"_s << true;
        QTest::newRow("? is not two") << u"A12.dat"_s << u"A?.dat"_s << false;
        QTest::newRow("the extension must end the name") << u"x.dat.bak"_s << u"*.dat"_s << false;
        QTest::newRow("Chinese names") << u"数据.DAT"_s << u"*.dat"_s << true;
        // A name that is no UTF-8 holds the bad byte as a lone surrogate, which a regular
        // expression cannot take: it is matched by what the list shows of it.
        QTest::newRow("a name with a byte of no UTF-8")
            << fileNameFromBytes("in\xFF.dat") << u"*.DAT"_s << true;
        QTest::newRow("a name with a byte of no UTF-8, hidden")
            << fileNameFromBytes("in\xFF.txt") << u"*.dat"_s << false;
    }

    void file_patterns_match_ignoring_case()
    {
        QFETCH(QString, name);
        QFETCH(QString, pattern);
        QFETCH(bool, matches);
        QCOMPARE(matchesFilePattern(name, pattern), matches);
    }

    // ---- the hand-written line drawing, against its rule ----

    // The rule: a one-pixel line from a to b, both ends included, takes one pixel for every row
    // of a steep line or every column of a flat one, the nearest to the exact line, halves
    // rounding up; only pixels inside the image are drawn. Coordinates beyond a million pixels
    // are first held at a million.
    void lines_take_the_pixels_their_rule_gives_data()
    {
        QTest::addColumn<QPoint>("a"); // device pixels of a 100 x 80 image
        QTest::addColumn<QPoint>("b");

        QTest::newRow("flat") << QPoint(3, 10) << QPoint(90, 17);
        QTest::newRow("steep") << QPoint(40, 2) << QPoint(47, 75);
        QTest::newRow("diagonal") << QPoint(5, 5) << QPoint(70, 70);
        QTest::newRow("anti-diagonal") << QPoint(70, 5) << QPoint(5, 70);
        QTest::newRow("halves") << QPoint(0, 0) << QPoint(10, 1); // at x 5, y 0.5 rounds up to 1
        QTest::newRow("drawn backwards") << QPoint(90, 17) << QPoint(3, 10);
        QTest::newRow("steep upwards to the left") << QPoint(60, 78) << QPoint(51, 1);
        QTest::newRow("partly outside, left and top") << QPoint(-30, -20) << QPoint(50, 40);
        QTest::newRow("partly outside, right and bottom") << QPoint(50, 40) << QPoint(180, 130);
        QTest::newRow("crossing the whole image") << QPoint(-200, 90) << QPoint(300, -10);
        QTest::newRow("wholly outside") << QPoint(120, -5) << QPoint(300, 60);
        QTest::newRow("wholly outside, negative") << QPoint(-90, -50) << QPoint(-3, -1);
        QTest::newRow("huge, held at a million") << QPoint(-5000000, 30) << QPoint(5000000, 50);
        QTest::newRow("huge and steep") << QPoint(20, -3000000) << QPoint(70, 3000000);
    }
    void lines_take_the_pixels_their_rule_gives()
    {
        QFETCH(QPoint, a);
        QFETCH(QPoint, b);

        ImageSurface surface([] { return QSizeF(100, 80); });
        surface.ensureSize(QSize(100, 80), 1.0);
        surface.line(a.x() * 15.0, a.y() * 15.0, b.x() * 15.0, b.y() * 15.0, Rgb{0, 0, 0});

        auto held = [](QPoint p) {
            return QPoint(std::clamp(p.x(), -1000000, 1000000), std::clamp(p.y(), -1000000, 1000000));
        };
        const QPoint from = held(a), to = held(b);
        const bool steep = std::abs(to.y() - from.y()) > std::abs(to.x() - from.x());
        const qint64 a0 = steep ? from.y() : from.x(), a1 = steep ? to.y() : to.x();
        const qint64 n0 = steep ? from.x() : from.y(), n1 = steep ? to.x() : to.y();
        QSet<std::pair<int, int>> expected;
        for (qint64 m = std::min(a0, a1); m <= std::max(a0, a1); ++m) {
            // floor(n0 + (m - a0) (n1 - n0) / (a1 - a0) + 1/2), in whole numbers.
            const qint64 num = 2 * (m - a0) * (n1 - n0) + (a1 - a0), den = 2 * (a1 - a0);
            const qint64 q = num / den - ((num % den != 0) && ((num < 0) != (den < 0)));
            const qint64 n = n0 + q;
            const qint64 x = steep ? n : m, y = steep ? m : n;
            if (x >= 0 && x < 100 && y >= 0 && y < 80)
                expected.insert({int(x), int(y)});
        }
        QSet<std::pair<int, int>> drawn;
        const QImage &image = surface.image();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    drawn.insert({x, y});
        QCOMPARE(drawn, expected);
    }

    // ---- the text view ----

    // A long data line breaks only after a comma, never inside a number, and what is read,
    // copied and written back is the text exactly.
    void a_data_line_breaks_only_after_commas()
    {
        QString line = u"800"_s;
        for (int i = 0; i < 800; ++i)
            line += i % 3 == 0 ? u",-1234567.25"_s : i % 3 == 1 ? u",1493"_s : u",20"_s; // each fits
        TextView view(nullptr);
        view.resize(177, 153);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.showData(line, true);
        QCOMPARE(view.text(), line);

        const QTextBlock block = view.document()->firstBlock();
        QTextLayout *layout = block.layout();
        QVERIFY(layout->lineCount() > 100);
        const QString shown = block.text();
        for (int i = 1; i < layout->lineCount(); ++i) {
            const int start = layout->lineAt(i).textStart();
            QString before = shown.left(start);
            before.remove(QChar(0x200B));
            QVERIFY2(before.endsWith(u','), qPrintable(u"line %1 starts inside a number"_s.arg(i)));
        }

        view.selectAll();
        view.copy();
        QCOMPARE(QApplication::clipboard()->text(), line);
    }

    // Editing by hand: a typed comma is a break point too, the cursor passes a comma with one
    // key, and Backspace after a comma takes the comma.
    void editing_a_data_line_by_hand_data()
    {
        QTest::addColumn<QString>("keys"); // < Left, > Right, ^ Backspace, | Delete
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursorInText"); // where the cursor stands, in the text as read

        // The cursor starts at the end of "3,10,20".
        QTest::newRow("type a value") << u",30"_s << u"3,10,20,30"_s << 10;
        QTest::newRow("backspace over a comma") << u"^^^"_s << u"3,10"_s << 4;
        QTest::newRow("left over a comma") << u"<<<x"_s << u"3,10x,20"_s << 5;
        QTest::newRow("left then right over a comma") << u"<<<>x"_s << u"3,10,x20"_s << 6;
        QTest::newRow("delete a comma") << u"<<<|"_s << u"3,1020"_s << 4;
        QTest::newRow("a comma typed in a number") << u"<,"_s << u"3,10,2,0"_s << 7;
    }
    void editing_a_data_line_by_hand()
    {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(int, cursorInText);

        TextView view(nullptr);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.showData(u"3,10,20"_s, true);
        view.moveCursor(QTextCursor::End);
        for (const QChar key : keys) {
            if (key == u'<')
                QTest::keyClick(&view, Qt::Key_Left);
            else if (key == u'>')
                QTest::keyClick(&view, Qt::Key_Right);
            else if (key == u'^')
                QTest::keyClick(&view, Qt::Key_Backspace);
            else if (key == u'|')
                QTest::keyClick(&view, Qt::Key_Delete);
            else
                QTest::keyClicks(&view, QString(key));
        }
        QCOMPARE(view.text(), text);
        QString before = view.toPlainText().left(view.textCursor().position());
        QCOMPARE(before.remove(QChar(0x200B)).size(), cursorInText);
        // Every comma keeps its break point and no break point is left alone.
        const QString shown = view.toPlainText();
        QCOMPARE(shown.count(u','), shown.count(QChar(0x200B)));
        QVERIFY(!shown.contains(QString(QChar(0x200B)) + QChar(0x200B)));
    }

    // What counts as new text, what Enter and a double click say, and the source's look.
    void the_text_view_tells_new_text_enter_and_double_clicks()
    {
        TextView view(nullptr);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QList<int> keys;
        bool takeEnter = true;
        QObject::connect(&view, &TextView::keyPressed, [&](int key, bool &taken) {
            keys << key;
            taken = key == TextView::EnterKey && takeEnter;
        });
        int doubleClicks = 0;
        QObject::connect(&view, &TextView::doubleClicked, [&] { ++doubleClicks; });

        view.showData(u"文件已刷新"_s, false);
        QVERIFY(!view.isNew());
        view.showData(u"1,5"_s, true);
        QVERIFY(view.isNew());
        view.showData(QString(), false);
        QTest::keyClicks(&view, u"7"_s);
        QVERIFY(view.isNew()); // typed by hand

        QTest::keyClick(&view, Qt::Key_Return); // taken: no line break
        QCOMPARE(view.text(), u"7"_s);
        takeEnter = false;
        QTest::keyClick(&view, Qt::Key_Return); // ordinary editing
        QCOMPARE(view.text(), u"7\r\n"_s);
        QCOMPARE(keys, (QList<int>{u'7', TextView::EnterKey, TextView::EnterKey}));

        QTest::mouseDClick(view.viewport(), Qt::LeftButton);
        QCOMPARE(doubleClicks, 1);

        view.showSource(u"a,b\r\n"_s);
        QVERIFY(view.showsSource() && view.isReadOnly() && !view.isNew());
        QCOMPARE(view.toPlainText(), u"a,b\n"_s); // source keeps its commas as they are
        view.showData(u"a,b"_s, true);
        QVERIFY(!view.showsSource() && !view.isReadOnly());
    }

    // The focus frame shows around the control it follows and nowhere else: not before it
    // follows one (a window that opens without the focus), nor after the focus left.
    void the_focus_frame_shows_only_around_its_control()
    {
        QWidget window;
        window.resize(300, 200);
        auto *list = new QWidget(&window);
        list->setGeometry(150, 100, 120, 80);
        auto *frame = new FocusFrame(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Counted in the device's pixels, whatever the scale.
        const QColor focus = focusColour(window.palette());
        const auto framePixels = [&](const QRectF &logical) {
            const QImage seen = window.grab().toImage();
            const QRect where =
                QRectF(logical.topLeft() * seen.devicePixelRatio(), logical.size() * seen.devicePixelRatio())
                    .toAlignedRect()
                    .intersected(seen.rect());
            int found = 0;
            for (int y = where.top(); y <= where.bottom(); ++y)
                for (int x = where.left(); x <= where.right(); ++x)
                    found += colorsAreClose(seen.pixelColor(x, y), focus, 60);
            return found;
        };
        QCOMPARE(framePixels(window.rect()), 0);

        // On each of the four edges, and all of it within the control.
        frame->follow(list);
        const QRectF edges(list->geometry());
        QVERIFY(framePixels({edges.topLeft(), QSizeF(edges.width(), 1)}) > 0);
        QVERIFY(framePixels({QPointF(edges.left(), edges.bottom() - 1), QSizeF(edges.width(), 1)}) > 0);
        QVERIFY(framePixels({edges.topLeft(), QSizeF(1, edges.height())}) > 0);
        QVERIFY(framePixels({QPointF(edges.right() - 1, edges.top()), QSizeF(1, edges.height())}) > 0);
        QVERIFY(framePixels({edges.center() - QPointF(20, 20), QSizeF(40, 40)}) == 0);
        QCOMPARE(framePixels(window.rect()), framePixels(edges));

        frame->follow(nullptr);
        QCOMPARE(framePixels(window.rect()), 0);
    }
};

QTEST_MAIN(TestPlatform)
#include "test_platform.moc"
