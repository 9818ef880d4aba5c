// SPDX-License-Identifier: MIT
// The charts: the geometry against hand-worked numbers, and the pictures checked by the
// pixels a person would see at the coordinates the charts must use.
//
// Most pictures are drawn at the window's starting size: a client area of 605 x 446 logical
// pixels with no window frame, so an outer size of 9075 x 6690 twips, HalfHeight 3345,
// PlotWidth 8621.25 and Baseline 2172.5.

#include "ChartGeometry.h"
#include "ChartStyle.h"
#include "Charts.h"
#include "DiskFixture.h"
#include "DrawingRecord.h"
#include "DrawnChart.h"
#include "FormState.h"
#include "ImageSurface.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <numbers>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

using namespace ChartStyle;

using ChartAction = DrawnChart (*)(FormState &, DrawingSurface &);
Q_DECLARE_METATYPE(ChartAction)
Q_DECLARE_METATYPE(Rgb)

char *toString(const Rgb &c)
{
    return qstrdup(qPrintable(QStringLiteral("(%1, %2, %3)").arg(c.red).arg(c.green).arg(c.blue)));
}

namespace {

constexpr double pi = std::numbers::pi;
const QSizeF StartingOuterPixels(605, 446);

#define COMPARE_NEAR(actual, expected, tolerance)                                                            \
    do {                                                                                                     \
        const double a_ = (actual), e_ = (expected);                                                         \
        QVERIFY2(std::abs(a_ - e_) <= (tolerance),                                                           \
                 qPrintable(QStringLiteral("%1 is %2, expected %3")                                          \
                                .arg(QLatin1StringView(#actual))                                             \
                                .arg(a_, 0, 'g', 12)                                                         \
                                .arg(e_, 0, 'g', 12)));                                                      \
    } while (false)

QColor toQColor(Rgb c)
{
    return QColor(c.red, c.green, c.blue);
}

// What a chart left in the surface's record: the drawing operations, and the message lines.
int drawingCalls(const RecordedImageSurface &surface)
{
    const auto &operations = surface.record().operations();
    return int(std::count_if(operations.begin(), operations.end(), [](const DrawingRecord::Operation &op) {
        return op.kind != DrawingRecord::Kind::Text;
    }));
}

QStringList printed(const RecordedImageSurface &surface)
{
    QStringList lines;
    for (const DrawingRecord::Operation &op : surface.record().operations())
        if (op.kind == DrawingRecord::Kind::Text)
            lines.append(op.text);
    return lines;
}

// A surface of the window's starting size, and a directory for the data files.
struct ChartBench
{
    explicit ChartBench(QSize imagePixels = StartingOuterPixels.toSize())
    {
        image.ensureSize(imagePixels, 1.0);
        image.setFont(QApplication::font());
    }

    QString writeFile(const QByteArray &bytes, const QString &name = u"CHART.DAT"_s)
    {
        const QString path = dir.filePath(name);
        ::writeFile(path, bytes);
        return path;
    }

    // Writes "count,v1,v2,..." and names it as the data file.
    void useData(double count, const QList<double> &values)
    {
        QByteArray text = QByteArray::number(count, 'g', 17);
        for (const double value : values)
            text += ',' + QByteArray::number(value, 'g', 9);
        state.fn = writeFile(text + "\r\n");
    }
    void useData(const QList<double> &values) { useData(values.size(), values); }

    QColor at(double x, double y) const { return image.colourAt(x, y); }

    // True when a device pixel within one pixel of the point has this colour: lines are one
    // pixel wide and land on the nearest pixel, which may lie either side of a coordinate.
    bool near(double x, double y, Rgb colour) const
    {
        const QPoint centre = image.devicePixelAt(x, y);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint p = centre + QPoint(dx, dy);
                if (image.image().rect().contains(p)
                    && colorsAreClose(image.image().pixelColor(p), toQColor(colour)))
                    return true;
            }
        return false;
    }

    bool is(double x, double y, Rgb colour) const { return colorsAreClose(at(x, y), toQColor(colour)); }

    QTemporaryDir dir;
    QSizeF outerPixels = StartingOuterPixels;
    RecordedImageSurface image{[this] { return outerPixels; }};
    RecordedImageSurface &surface = image; // what the charts draw on, and its record
    FormState state;
};

const Rgb White{255, 255, 255};

ChartFrame startingFrame(float min, float max)
{
    return chartFrame(StartingOuterPixels.width() * 15, StartingOuterPixels.height() * 15, {min, max});
}

// Halfway between horizontal grid lines k and k + 1 (line 0 being Top), clear of every line.
double betweenRows(const ChartFrame &frame, double k)
{
    return frame.Top + (k + 0.5) * (frame.Bottom - frame.Top) / GridRows;
}

} // namespace

class ChartsTest : public QObject
{
    Q_OBJECT

private slots:
    // ---- geometry ----

    void the_band_holds_the_values_and_the_zero_line_data()
    {
        QTest::addColumn<float>("min");
        QTest::addColumn<float>("max");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("baseline");

        // The band runs from 500 to 500 + HalfHeight = 3845 and covers min(min, 0) to max(max, 0);
        // the frame is the band whatever the data. The generator's range fills it exactly.
        QTest::newRow("generated range") << -2000.f << 1999.f << 3345.0 / 3999 << 500 + 3345.0 * 1999 / 3999;
        // Nothing below 0: the zero line is the frame's bottom edge and the data stand on it.
        QTest::newRow("all positive") << 100.f << 200.f << 16.725 << 3845.0;
        // Nothing above 0: the zero line is the frame's top edge.
        QTest::newRow("all negative") << -300.f << -100.f << 11.15 << 500.0;
        // More below 0 than above: the band ends at 3845, not 0.1 HalfHeight under the controls.
        QTest::newRow("lopsided") << -1500.f << 1000.f << 1.338 << 1838.0;
        // Equal values rise from 0 over the whole band.
        QTest::newRow("all equal") << 7.f << 7.f << 3345.0 / 7 << 3845.0;
    }
    void the_band_holds_the_values_and_the_zero_line()
    {
        QFETCH(float, min);
        QFETCH(float, max);
        QFETCH(double, scale);
        QFETCH(double, baseline);

        const ChartFrame frame = chartFrame(9075, 6690, {min, max});
        QCOMPARE(frame.HalfHeight, 3345.0);
        QCOMPARE(frame.PlotWidth, 8621.25);
        COMPARE_NEAR(frame.Scale, scale, 1e-9);
        COMPARE_NEAR(frame.Baseline, baseline, 1e-9);
        COMPARE_NEAR(frame.Top, 500.0, 1e-9);
        COMPARE_NEAR(frame.Bottom, 3845.0, 1e-9);
    }

    void values_become_single_precision_y_coordinates()
    {
        // The zero line's y, 2172.0817704..., is no float; what is stored is the nearest float.
        const ChartFrame frame = startingFrame(-2000, 1999);
        QVERIFY(yOfValue(frame, 1999) == 500.0f);
        QVERIFY(yOfValue(frame, -2000) == 3845.0f);
        QVERIFY(yOfValue(frame, 0) == 2172.081787109375f);
    }

    void histogram_step_and_bars_follow_the_count_data()
    {
        QTest::addColumn<double>("count");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("lastGridX");

        QTest::newRow("two values end on the right edge") << 2.0 << 4310.625 << 8821.25;
        QTest::newRow("800 values end on the right edge") << 800.0 << 10.7765625 << 8821.25;
        // 10 values only: the last bar and grid line stop PlotWidth / 21 short of the edge.
        QTest::newRow("10.5 stops short") << 10.5 << 821.0714285714 << 8410.7142857143;
    }
    void histogram_step_and_bars_follow_the_count()
    {
        QFETCH(double, count);
        QFETCH(double, step);
        QFETCH(double, lastGridX);

        const ChartFrame frame = startingFrame(-1, 1);
        const int n = int(count);
        const double actualStep = histogramStep(frame.PlotWidth, count);
        COMPARE_NEAR(actualStep, step, 1e-9);

        const std::vector<double> xs = verticalGridXs(actualStep, n);
        QCOMPARE(int(xs.size()), n);
        COMPARE_NEAR(xs.front(), 200 + step, 1e-9);
        COMPARE_NEAR(xs.back(), lastGridX, 1e-6);

        const std::vector<float> ys(size_t(n), 1000.f);
        const std::vector<ChartBox> bars = histogramBars(frame, actualStep, ys);
        QCOMPARE(int(bars.size()), n);
        for (size_t i = 0; i < bars.size(); ++i) {
            COMPARE_NEAR(bars[i].x2 - bars[i].x1, frame.PlotWidth / (2 * count), 1e-9);
            QCOMPARE(bars[i].x2, xs[i]); // the bar's right edge is its grid line
            QCOMPARE(bars[i].y1, frame.Baseline);
            QCOMPARE(bars[i].y2, 1000.0);
        }
    }

    void curve_step_points_and_grid_follow_the_count_data()
    {
        QTest::addColumn<double>("count");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("lastPointX");
        QTest::addColumn<double>("lastGridX");

        // N grid lines, not N - 1: the last stands one step right of the frame.
        QTest::newRow("two values edge to edge") << 2.0 << 8621.25 << 8821.25 << 17442.5;
        QTest::newRow("fifty values") << 50.0 << 175.9438775510 << 8821.25 << 8997.1938775510;
        QTest::newRow("10.5 ends short") << 10.5 << 907.5 << 8367.5 << 9275.0;
    }
    void curve_step_points_and_grid_follow_the_count()
    {
        QFETCH(double, count);
        QFETCH(double, step);
        QFETCH(double, lastPointX);
        QFETCH(double, lastGridX);

        const int n = int(count);
        const double actualStep = curveStep(8621.25, count);
        COMPARE_NEAR(actualStep, step, 1e-9);

        std::vector<float> ys(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            ys[size_t(i)] = float(1000 + i);
        const std::vector<ChartPoint> points = curvePoints(actualStep, ys);
        QCOMPARE(int(points.size()), n);
        QCOMPARE(points.front().x, 200.0);
        COMPARE_NEAR(points.back().x, lastPointX, 1e-6);
        QCOMPARE(points.back().y, double(1000 + n - 1));

        const std::vector<double> xs = verticalGridXs(actualStep, n);
        QCOMPARE(int(xs.size()), n);
        COMPARE_NEAR(xs.back(), lastGridX, 1e-6);
    }

    void grid_positions_are_reached_by_adding_the_step()
    {
        // Each line is the one before plus step, so the error of the step adds up: the 800th
        // histogram line lands 5.5e-11 right of 200 + 800 step, not on it.
        const std::vector<double> histogram = verticalGridXs(histogramStep(8621.25, 800), 800);
        QVERIFY2(histogram.back() == 8821.250000000055,
                 qPrintable(QString::number(histogram.back(), 'g', 17)));
        const std::vector<double> curve = verticalGridXs(curveStep(8621.25, 50), 50);
        QVERIFY2(curve.back() == 8997.193877551026, qPrintable(QString::number(curve.back(), 'g', 17)));
    }

    void horizontal_grid_has_twenty_lines_down_to_bottom()
    {
        const ChartFrame frame = startingFrame(-2000, 1999);
        const std::vector<double> ys = horizontalGridYs(frame);
        QCOMPARE(int(ys.size()), 20);
        COMPARE_NEAR(ys.front(), frame.Top + 167.25, 1e-9);
        COMPARE_NEAR(ys.back(), frame.Bottom, 1e-9);
    }

    void pie_layout_follows_the_outer_size_data()
    {
        QTest::addColumn<QSizeF>("outer"); // twips
        QTest::addColumn<double>("cx");
        QTest::addColumn<double>("cy");
        QTest::addColumn<int>("r");

        // cx - 200 = 1472.5 rounds to the even 1472.
        QTest::newRow("starting size") << QSizeF(9075, 6690) << 1672.5 << 2110.625 << 1472;
        QTest::newRow("half rounds up to even") << QSizeF(9075, 6694) << 1673.5 << 2110.625 << 1474;
        QTest::newRow("narrow: cy is the smaller") << QSizeF(7000, 6690) << 1672.5 << 1125.0 << 925;
        QTest::newRow("low: no room") << QSizeF(9075, 800) << 200.0 << 2110.625 << 0;
        QTest::newRow("narrow: below zero") << QSizeF(4950, 6690) << 1672.5 << 151.25 << -49;
        QTest::newRow("huge: held to 16 bits") << QSizeF(200000, 200000) << 50000.0 << 92800.0 << 32767;
    }
    void pie_layout_follows_the_outer_size()
    {
        QFETCH(QSizeF, outer);
        QFETCH(double, cx);
        QFETCH(double, cy);
        QFETCH(int, r);

        const PieLayout pie = pieLayout(outer.width(), outer.height());
        QCOMPARE(pie.cx, cx);
        QCOMPARE(pie.cy, cy);
        QCOMPARE(int(pie.r), r);
        // The box reaches right to HalfHeight and is centred on cy vertically.
        QCOMPARE(pie.background.x1, 100.0);
        QCOMPARE(pie.background.y1, 400.0);
        QCOMPARE(pie.background.x2, outer.height() / 2);
        QCOMPARE(pie.background.y2, 2 * cy - 400);
    }

    void radius_rounds_halves_to_even_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("rounded");

        QTest::newRow("2.5") << 2.5 << 2;
        QTest::newRow("3.5") << 3.5 << 4;
        QTest::newRow("0.5") << 0.5 << 0;
        QTest::newRow("-2.5") << -2.5 << -2;
        QTest::newRow("-3.5") << -3.5 << -4;
        QTest::newRow("below half") << 7.4999 << 7;
        QTest::newRow("above half") << 7.5001 << 8;
        QTest::newRow("largest") << 32767.4 << 32767;
        QTest::newRow("beyond 16 bits") << 40000.0 << 32767;
        QTest::newRow("beyond 16 bits below") << -40000.0 << -32768;
    }
    void radius_rounds_halves_to_even()
    {
        QFETCH(double, value);
        QFETCH(int, rounded);
        QCOMPARE(int(roundHalfToEven16(value)), rounded);
    }

    void pie_slices_are_proportional_to_absolute_values_data()
    {
        QTest::addColumn<QList<float>>("magnitudes");
        QTest::addColumn<QList<double>>("boundaries"); // start of the first arc, then each end

        QTest::newRow("one value: no arc") << QList<float>{7} << QList<double>{};
        QTest::newRow("four equal") << QList<float>{1, 1, 1, 1}
                                    << QList<double>{0.000001, pi / 2, pi, 3 * pi / 2};
        QTest::newRow("-5 and 5 as halves") << QList<float>{5, 5} << QList<double>{0.000001, pi};
        QTest::newRow("one to three") << QList<float>{1, 3} << QList<double>{0.000001, pi / 2};
    }
    void pie_slices_are_proportional_to_absolute_values()
    {
        QFETCH(QList<float>, magnitudes);
        QFETCH(QList<double>, boundaries);

        double total = 0;
        for (const float m : magnitudes)
            total += m;
        const double unit = pieUnit(total);
        std::vector<float> angles;
        for (const float m : magnitudes)
            angles.push_back(sliceAngle(m, unit));

        const std::vector<SliceArc> arcs = sliceArcs(angles);
        QCOMPARE(int(arcs.size()), std::max(int(magnitudes.size()) - 1, 0));
        if (arcs.empty())
            return;
        QCOMPARE(arcs.front().start, 0.000001);
        for (size_t i = 0; i < arcs.size(); ++i) {
            // 6.283184 falls 1.3e-6 short of 2 pi; single precision adds less than that again.
            COMPARE_NEAR(arcs[i].end, boundaries[qsizetype(i) + 1], 4e-6);
            QCOMPARE(arcs[i].end, double(float(arcs[i].end))); // stored in single precision
            if (i > 0)
                QCOMPARE(arcs[i].start, arcs[i - 1].end);
        }
    }

    void slice_angles_use_6_283184_in_single_precision()
    {
        // 999 of 1000: 999 x 6.283184 / 1000 stored as a float, then the end 0.000001 further
        // stored as a float again. With 2 pi the boundary would come three floats later.
        const float angle = sliceAngle(999, pieUnit(1000));
        QCOMPARE(angle, 6.27690077f);
        const std::vector<SliceArc> arcs = sliceArcs(std::vector<float>{angle, sliceAngle(1, pieUnit(1000))});
        QCOMPARE(int(arcs.size()), 1);
        QVERIFY(arcs.front().start == 0.000001);
        QVERIFY2(arcs.front().end == 6.276901721954346,
                 qPrintable(QString::number(arcs.front().end, 'g', 17)));
    }

    // ---- pictures ----

    // The few numbers a figure's subtitle and a screen reader give: the first smallest and
    // largest value with their places, and a mean written as a student would.
    void the_data_are_summed_up_in_a_line_data()
    {
        QTest::addColumn<QList<float>>("values");
        QTest::addColumn<int>("minAt");
        QTest::addColumn<int>("maxAt");
        QTest::addColumn<QString>("line");

        QTest::newRow("whole numbers")
            << QList<float>{5, -1987, 1990, 40} << 2 << 3 << u"4 个数据，最小 -1987，最大 1990，平均 12"_s;
        QTest::newRow("a mean with a decimal")
            << QList<float>{10, 20, 7} << 3 << 2 << u"3 个数据，最小 7，最大 20，平均 12.3"_s;
        QTest::newRow("ties name the first place")
            << QList<float>{3, 1, 3, 1} << 2 << 1 << u"4 个数据，最小 1，最大 3，平均 2"_s;
        QTest::newRow("small measurements keep three digits")
            << QList<float>{0.05f, 0.04f, 0.035f} << 3 << 1
            << u"3 个数据，最小 0.035，最大 0.05，平均 0.0417"_s;
        QTest::newRow("a mean of nothing but a sign")
            << QList<float>{-1, 1} << 1 << 2 << u"2 个数据，最小 -1，最大 1，平均 0"_s;
        QTest::newRow("one value") << QList<float>{7} << 1 << 1 << u"1 个数据，最小 7，最大 7，平均 7"_s;
        // Beyond what plain digits say well: the shortest exponent form, not two dozen digits of
        // which all but the first few are the float's own.
        QTest::newRow("physical constants")
            << QList<float>{299792458.0f, 6.02214076e23f} << 1 << 2
            << u"2 个数据，最小 299792448，最大 6.0221406e+23，平均 3.0110703e+23"_s;
    }
    void the_data_are_summed_up_in_a_line()
    {
        QFETCH(QList<float>, values);
        QFETCH(int, minAt);
        QFETCH(int, maxAt);
        QFETCH(QString, line);

        const DataSummary summary = summarize(values);
        QCOMPARE(summary.count, int(values.size()));
        QCOMPARE(summary.minAt, minAt);
        QCOMPARE(summary.maxAt, maxAt);
        QCOMPARE(summaryLine(summary), line);
    }

    void histogram_bars_hang_to_bottom_and_rise_to_top()
    {
        ChartBench bench;
        bench.useData({-2000, 1999});
        drawHistogram(bench.state, bench.surface);

        const ChartFrame frame = startingFrame(-2000, 1999);
        const double right = 8821.25;
        // The first bar spans x 2355 to 4511 and hangs from the zero line down to Bottom.
        QVERIFY(bench.is(3400, frame.Bottom - 40, BarColour));
        QVERIFY(bench.is(3400, frame.Bottom + 40, White));
        QVERIFY(bench.is(3400, betweenRows(frame, 9), HistogramBackground)); // nothing above 0
        // The second spans x 6666 to the frame's right edge and rises to Top.
        QVERIFY(bench.is(7700, frame.Top + 40, BarColour));
        QVERIFY(bench.is(7700, frame.Top - 40, White));
        QVERIFY(bench.is(right - 40, betweenRows(frame, 5), BarColour));
        QVERIFY(bench.is(right + 40, betweenRows(frame, 5), White));
        QVERIFY(bench.is(7700, betweenRows(frame, 11), HistogramBackground)); // nothing below 0
        // Ground left of the first bar; frame, grid line and zero line drawn over the bars.
        QVERIFY(bench.is(1200, betweenRows(frame, 3), HistogramBackground));
        QVERIFY(bench.near(1200, frame.Top, GridColour));
        QVERIFY(bench.near(right, betweenRows(frame, 5), GridColour));
        QVERIFY(bench.near(4510.625, betweenRows(frame, 5), GridColour)); // above the first bar
        QVERIFY(bench.near(7700, frame.Baseline, ZeroLineColour));

        // Values now hold the y coordinates.
        QVERIFY(bench.state.Values[1] == 3845.0f);
        QVERIFY(bench.state.Values[2] == 500.0f);
    }

    void zero_value_gives_a_bar_of_no_height()
    {
        ChartBench bench;
        bench.useData({-1000, 0, 1000});
        drawHistogram(bench.state, bench.surface);

        // Bar 2 spans x 4511 to 5948 but has no height: only the zero line shows there.
        const ChartFrame frame = startingFrame(-1000, 1000);
        QVERIFY(bench.is(5230, frame.Baseline, ZeroLineColour));
        QVERIFY(bench.is(5230, frame.Baseline - 40, HistogramBackground));
        QVERIFY(bench.is(5230, frame.Baseline + 40, HistogramBackground));
        // Its neighbours hang down and rise up.
        QVERIFY(bench.is(2355, frame.Baseline + 40, BarColour));
        QVERIFY(bench.is(8100, frame.Baseline - 40, BarColour));
    }

    void histogram_of_fractional_count_stops_short_of_the_right_edge()
    {
        ChartBench bench;
        bench.useData(10.5, {-5, -4, -3, -2, -1, 0, 1, 2, 3, 4});
        drawHistogram(bench.state, bench.surface);

        // Ten bars; the tenth ends at 8410.7 and rises to Top. From there to the frame's
        // right edge at 8821.25 there is only ground: no 11th bar, no grid line.
        const ChartFrame frame = startingFrame(-5, 4);
        const double y = betweenRows(frame, 2);
        QVERIFY(bench.is(8410.7 - 40, y, BarColour));
        for (const double x : {8410.7 + 60, 8600.0, 8821.25 - 40})
            QVERIFY2(bench.is(x, y, HistogramBackground), qPrintable(QString::number(x)));
        QVERIFY(bench.near(8821.25, y, GridColour));
    }

    void curve_of_two_values_runs_edge_to_edge()
    {
        ChartBench bench(QSize(1200, 446)); // wide enough to show the grid line beyond the frame
        bench.useData({-2000, 1999});
        drawCurve(bench.state, bench.surface);

        const ChartFrame frame = startingFrame(-2000, 1999);
        // One segment from (200, Bottom) to (8821.25, Top): a quarter and three quarters along.
        QVERIFY(bench.near(200 + 8621.25 / 4, frame.Bottom - 3345.0 / 4, CurveColour));
        QVERIFY(bench.near(200 + 8621.25 * 3 / 4, frame.Top + 3345.0 / 4, CurveColour));
        QVERIFY(bench.is(6000, betweenRows(frame, 15), CurveBackground));
        // Two grid lines: on the right edge and one PlotWidth beyond, standing on white.
        QVERIFY(bench.near(8821.25, betweenRows(frame, 15), GridColour));
        QVERIFY(bench.near(17442.5, betweenRows(frame, 15), GridColour));
        QVERIFY(bench.is(17442.5, frame.Top - 60, White));
        QVERIFY(bench.is(13000, betweenRows(frame, 15), White));

        QVERIFY(bench.state.Values[1] == 3845.0f);
    }

    void curve_of_fifty_values_has_its_last_grid_line_beyond_the_frame()
    {
        ChartBench bench(QSize(1200, 446));
        QList<double> values;
        for (int i = 1; i <= 50; ++i)
            values.append((i * 37) % 101 - 50);
        bench.useData(values);
        drawCurve(bench.state, bench.surface);

        // The 49th line is the frame's right edge; the 50th stands PlotWidth / 49 beyond it.
        const double y = 2172.5 + 800;
        QVERIFY(bench.near(8821.25, y, GridColour));
        QVERIFY(bench.is(8821.25 + 60, y, White));
        QVERIFY(bench.near(8997.19, y, GridColour));
        QVERIFY(bench.is(8997.19 + 60, y, White));
        QVERIFY(bench.is(8997.19 + 175.94, y, White)); // no 51st
    }

    void curve_of_fractional_count_ends_short_of_the_right_edge()
    {
        ChartBench bench;
        bench.useData(10.5, {4, -4, 1, 1, 1, 1, 1, 1, 1, 1});
        drawCurve(bench.state, bench.surface);

        // From the third point on, the curve runs level at the value 1 and ends at
        // x = 200 + 9 step = 8367.5, short of the frame's right edge at 8821.25.
        const double y = startingFrame(-4, 4).Baseline - 418.125;
        QVERIFY(bench.near(8367.5 - 60, y, CurveColour));
        QVERIFY(bench.is(8367.5 + 90, y, CurveBackground));
        QVERIFY(bench.is(8821.25 - 40, y, CurveBackground));
    }

    void pie_draws_its_circle_and_a_radius_at_each_boundary_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QList<double>>("radiusAt");
        QTest::addColumn<QList<double>>("noRadiusAt");

        QTest::newRow("one value: circle only")
            << QList<double>{3} << QList<double>{} << QList<double>{0, pi / 2, pi, 3 * pi / 2};
        QTest::newRow("four equal") << QList<double>{1, 1, 1, 1} << QList<double>{0, pi / 2, pi, 3 * pi / 2}
                                    << QList<double>{pi / 4, 3 * pi / 4, 5 * pi / 4, 7 * pi / 4};
        QTest::newRow("-5 and 5 as halves")
            << QList<double>{-5, 5} << QList<double>{0, pi} << QList<double>{pi / 2, 3 * pi / 2};
    }
    void pie_draws_its_circle_and_a_radius_at_each_boundary()
    {
        QFETCH(QList<double>, values);
        QFETCH(QList<double>, radiusAt);
        QFETCH(QList<double>, noRadiusAt);

        ChartBench bench;
        bench.useData(values);
        drawPie(bench.state, bench.surface);

        const double cx = 1672.5, cy = 2110.625, r = 1472;
        auto along = [&](double angle, double distance) {
            return QPointF(cx + distance * std::cos(angle), cy - distance * std::sin(angle));
        };
        for (const double angle : {0.3, 1.9, 3.5, 5.1}) {
            const QPointF p = along(angle, r);
            QVERIFY2(bench.near(p.x(), p.y(), PieColour), qPrintable(QString::number(angle)));
        }
        for (const double angle : radiusAt) {
            const QPointF p = along(angle, r / 2);
            QVERIFY2(bench.near(p.x(), p.y(), PieColour), qPrintable(QString::number(angle)));
        }
        for (const double angle : noRadiusAt) {
            const QPointF p = along(angle, r / 2);
            QVERIFY2(!bench.near(p.x(), p.y(), PieColour), qPrintable(QString::number(angle)));
            QVERIFY(bench.is(p.x(), p.y(), PieBackground));
        }
    }

    void pie_stands_on_its_box_at_the_starting_size()
    {
        ChartBench bench;
        bench.useData({1, 2, 3});
        drawPie(bench.state, bench.surface);

        // Box from (100, 400) to (HalfHeight, 2 cy - 400) = (3345, 3821.25).
        QVERIFY(bench.is(150, 450, PieBackground));
        QVERIFY(bench.is(3345 - 40, 3821.25 - 40, PieBackground));
        QVERIFY(bench.is(3345 + 40, 2000, White));
        QVERIFY(bench.is(2000, 3821.25 + 40, White));
        QVERIFY(bench.is(60, 2000, White));
        QVERIFY(bench.is(2000, 360, White));
        // Circle of radius 1472 around (1672.5, 2110.625): just inside the box at the left.
        QVERIFY(bench.near(1672.5 - 1472, 2110.625, PieColour));
        QVERIFY(bench.near(1672.5, 2110.625 - 1472, PieColour));
        QVERIFY(bench.near(1672.5, 2110.625 + 1472, PieColour));
        QVERIFY(bench.is(1672.5 - 1472 - 60, 2110.625, PieBackground));

        // Values now hold the slice angles: 1/6, 2/6 and 3/6 of 6.283184.
        QCOMPARE(bench.state.Values[1], float(1 * (6.283184 / 6)));
        QCOMPARE(bench.state.Values[3], float(3 * (6.283184 / 6)));
    }

    void the_frame_holds_every_drawn_pixel_data()
    {
        QTest::addColumn<ChartAction>("draw");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<double>("zeroLine");

        for (const auto &[name, draw] : {std::pair{"histogram", ChartAction(drawHistogram)},
                                         std::pair{"curve", ChartAction(drawCurve)}}) {
            QTest::addRow("%s: 100 to 200", name) << draw << QList<double>{100, 150, 200} << 3845.0;
            QTest::addRow("%s: -300 to -100", name) << draw << QList<double>{-300, -100, -200} << 500.0;
            QTest::addRow("%s: 7, 7, 7, 7", name) << draw << QList<double>{7, 7, 7, 7} << 3845.0;
            QTest::addRow("%s: -1500 to 1000", name) << draw << QList<double>{-1500, 1000, 0} << 1838.0;
            QTest::addRow("%s: -2000 to 1999", name)
                << draw << QList<double>{-2000, 1999, 5} << 500 + 3345.0 * 1999 / 3999;
        }
    }
    void the_frame_holds_every_drawn_pixel()
    {
        QFETCH(ChartAction, draw);
        QFETCH(QList<double>, values);
        QFETCH(double, zeroLine);

        ChartBench bench;
        bench.useData(values);
        draw(bench.state, bench.surface);

        // The frame's pixels, corners included. With four values or fewer the curve's grid line
        // beyond the frame stands outside the picture, so nothing at all is drawn outside it.
        const QRect frame(bench.image.devicePixelAt(PlotLeft, 500), bench.image.devicePixelAt(8821.25, 3845));
        const QImage &image = bench.image.image();
        int outside = 0, bare = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const bool white = image.pixel(x, y) == qRgb(255, 255, 255);
                if (frame.contains(x, y))
                    bare += white; // the ground covers the whole band
                else
                    outside += !white;
            }
        QCOMPARE(outside, 0);
        QCOMPARE(bare, 0);

        // The zero line across the frame, between its left and right edges.
        const int zeroRow = bench.image.devicePixelAt(0, zeroLine).y();
        for (int x = frame.left() + 1; x < frame.right(); ++x)
            QVERIFY2(image.pixel(x, zeroRow) == qRgb(100, 100, 100), qPrintable(QString::number(x)));
    }

    void equal_values_rise_over_the_whole_band()
    {
        ChartBench bench;
        bench.useData({7, 7, 7, 7});
        drawHistogram(bench.state, bench.surface);

        // Bar i spans x 200 + (i - 0.5) step to 200 + i step, step 2155.3: each is bar colour
        // from just under the frame's top edge to just over its bottom edge, the zero line.
        const QImage &image = bench.image.image();
        const int top = bench.image.devicePixelAt(0, 500).y();
        const int bottom = bench.image.devicePixelAt(0, 3845).y();
        for (int i = 1; i <= 4; ++i) {
            const int x = bench.image.devicePixelAt(200 + (i - 0.25) * 8621.25 / 4, 0).x();
            for (int y = top + 1; y < bottom; ++y)
                QVERIFY2(image.pixel(x, y) == qRgb(BarColour.red, BarColour.green, BarColour.blue),
                         qPrintable(u"bar %1, row %2"_s.arg(i).arg(y)));
        }

        // The curve runs along the frame's top edge, under it, and the ground fills the band.
        drawCurve(bench.state, bench.surface);
        QCOMPARE(bench.state.Values[1], 500.0f);
        QVERIFY(bench.is(4000, 2000, CurveBackground));
        QVERIFY(bench.is(4000, 3845 - 40, CurveBackground));
    }

    void bars_rise_from_a_zero_line_at_the_bands_bottom()
    {
        ChartBench bench;
        bench.useData({100, 150, 200});
        drawHistogram(bench.state, bench.surface);
        // The first bar, x 1637 to 3074, stands on the zero line at 3845 and reaches y 2172.5.
        QVERIFY(bench.is(2355, 3845 - 40, BarColour));
        QVERIFY(bench.is(2355, 2172.5 + 40, BarColour));
        QVERIFY(bench.is(2355, 2172.5 - 40, HistogramBackground));
        QVERIFY(bench.is(2355, 3845 + 40, White));
    }

    void extreme_values_draw_from_finite_coordinates_data()
    {
        QTest::addColumn<ChartAction>("draw");
        QTest::addColumn<QList<double>>("values");

        const QList<std::pair<const char *, QList<double>>> cases{
            {"float range", {-3.4e38, 3.4e38, 0}},
            {"one float apart", {1, 1.00000012}},
            {"denormals", {1e-45, 3e-45}},
            {"huge beside tiny", {3.4e38, 1e-45, -1e-45}},
        };
        for (const auto &[name, values] : cases) {
            QTest::addRow("histogram: %s", name) << ChartAction(drawHistogram) << values;
            QTest::addRow("curve: %s", name) << ChartAction(drawCurve) << values;
            QTest::addRow("pie: %s", name) << ChartAction(drawPie) << values;
        }
    }
    void extreme_values_draw_from_finite_coordinates()
    {
        QFETCH(ChartAction, draw);
        QFETCH(QList<double>, values);

        ChartBench bench;
        bench.useData(values);
        draw(bench.state, bench.surface);
        QVERIFY(printed(bench.surface).isEmpty());
        QVERIFY(drawingCalls(bench.surface) > 0);
        double angles = 0;
        for (int i = 1; i <= values.size(); ++i) {
            QVERIFY2(std::isfinite(bench.state.Values[i]), qPrintable(QString::number(i)));
            angles += bench.state.Values[i];
        }
        if (draw == ChartAction(drawPie))
            COMPARE_NEAR(angles, 6.283184, 1e-5); // the slices still make the whole pie
    }

    void chart_that_cannot_be_drawn_says_why_data()
    {
        QTest::addColumn<ChartAction>("draw");
        QTest::addColumn<QString>("kind"); // "bytes", "missing", "directory", "fifo", "unreadable", "no file"
        QTest::addColumn<QByteArray>("bytes"); // the file's content for "bytes" and "unreadable"
        QTest::addColumn<QSizeF>("outer");     // logical pixels
        QTest::addColumn<QString>("message");  // "%1" stands for fn; empty: nothing printed

        const QString missing = u"名为%1的文件没找到"_s;
        const QString cannotOpen = u"名为%1的文件无法打开"_s;
        const QString malformed = u"名为%1的文件数据有误"_s;
        const QString tooFew = u"数据个数太少，无法作图"_s;
        const QString allEqual = u"数据全部相同，无法作图"_s;
        const QString tooMany = u"数据个数太多"_s;

        struct Chart
        {
            const char *name;
            ChartAction draw;
        };
        const Chart charts[] = {{"histogram", drawHistogram}, {"curve", drawCurve}, {"pie", drawPie}};
        const QSizeF start = StartingOuterPixels;
        for (const Chart &c : charts) {
            auto row = [&](const char *what, const QString &kind, const QByteArray &bytes,
                           const QString &message, QSizeF outer = StartingOuterPixels) {
                QTest::addRow("%s: %s", c.name, what) << c.draw << kind << bytes << outer << message;
            };
            row("no file chosen", u"no file"_s, {}, u"请先指定文件名"_s);
            row("missing file", u"missing"_s, {}, missing);
            row("a directory", u"directory"_s, {}, cannotOpen);
            row("a pipe", u"fifo"_s, {}, cannotOpen);
            row("no permission", u"unreadable"_s, "3,1,2,3\r\n", cannotOpen);
            row("count not a number", u"bytes"_s, "abc\r\n1\r\n", malformed);
            row("value not a number", u"bytes"_s, "3,1,x,2\r\n", malformed);
            row("fewer values than the count", u"bytes"_s, "3,1,2\r\n", malformed);
            row("empty file", u"bytes"_s, "", malformed);
            row("count 801", u"bytes"_s, "801,1,2,3\r\n", tooMany);
            row("count 0", u"bytes"_s, "0\r\n", tooFew);
            row("count below 1", u"bytes"_s, "0.5,7\r\n", tooFew);
            row("negative count", u"bytes"_s, "-3,1,2,3\r\n", tooFew);
        }
        auto add = [](const char *name, ChartAction draw, const QByteArray &bytes, const QString &message,
                      QSizeF outer) {
            QTest::newRow(name) << draw << u"bytes"_s << bytes << outer << message;
        };
        // Equal values still span the band down or up to 0; only zeros alone have no height.
        add("histogram: all values zero", drawHistogram, "3,0,0,0\r\n", allEqual, start);
        add("histogram: one value of zero", drawHistogram, "1,0\r\n", allEqual, start);
        add("curve: all values zero", drawCurve, "4,0,0,-0,0\r\n", allEqual, start);
        add("curve: one value", drawCurve, "1,7\r\n", tooFew, start);
        add("curve: count 1.9 reads one value", drawCurve, "1.9,7,8\r\n", tooFew, start);
        add("pie: all zero", drawPie, "3,0,0,0\r\n", u"数据之和为零，无法作饼图"_s, start);
        // cx = 172.5 and cy = 151.25: both are within 200 of the box's edge.
        add("pie: window too low", drawPie, "3,1,2,3\r\n", u"窗口太小，无法作饼图"_s, QSizeF(605, 46));
        // cx - 200 = 0.5 rounds to the even 0: no radius at all.
        add("pie: radius rounds to 0", drawPie, "3,1,2,3\r\n", u"窗口太小，无法作饼图"_s,
            QSizeF(605, 802 / 15.0));
        add("pie: window too narrow", drawPie, "3,1,2,3\r\n", u"窗口太小，无法作饼图"_s, QSizeF(330, 446));
    }
    void chart_that_cannot_be_drawn_says_why()
    {
        QFETCH(ChartAction, draw);
        QFETCH(QString, kind);
        QFETCH(QByteArray, bytes);
        QFETCH(QSizeF, outer);
        QFETCH(QString, message);

        ChartBench bench;
        bench.outerPixels = outer;
        QString path = bench.dir.filePath(u"CHART.DAT"_s);
        if (kind == u"bytes")
            bench.writeFile(bytes);
        else if (kind == u"directory")
            QVERIFY(QDir().mkdir(path));
        else if (kind == u"fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == u"unreadable") {
            bench.writeFile(bytes);
            QVERIFY(QFile::setPermissions(path, {}));
            QFile probe(path);
            if (probe.open(QIODevice::ReadOnly))
                QSKIP("this user reads files without permission (root)");
        } else if (kind == u"no file")
            path.clear();
        bench.state.fn = path;

        // An earlier picture, Values of an earlier file and the colour the last action left, which
        // a message does not take.
        bench.image.filledBox(0, 0, 9075, 6690, Rgb{0, 0, 0});
        for (int i = 1; i <= MaxCount; ++i)
            bench.state.Values[i] = float(i);
        bench.surface.setForeColor(Rgb{200, 0, 0});

        QCOMPARE(draw(bench.state, bench.surface).kind, DrawnChart::Kind::None); // nothing for a figure

        QCOMPARE(drawingCalls(bench.surface), 0);
        QVERIFY(bench.is(4000, 2500, White)); // cleared, and no chart
        QVERIFY(bench.is(1672, 2110, White));

        if (message.isEmpty()) {
            QVERIFY(printed(bench.surface).isEmpty());
            QCOMPARE(bench.surface.currentY(), 0.0);
            return;
        }
        QCOMPARE(printed(bench.surface), QStringList{message.contains(u"%1") ? message.arg(path) : message});
        // At the top left, in the messages' ink; the current position is now the start of the
        // next text line.
        const DrawingRecord::Operation &line = bench.surface.record().operations().back();
        QCOMPARE(line.x1, 0.0);
        QCOMPARE(line.y1, 0.0);
        QCOMPARE(line.colour, ImageSurface::MessageInk);
        QCOMPARE(bench.surface.currentX(), 0.0);
        QVERIFY(bench.surface.currentY() > 0 && bench.surface.currentY() < 500);
        // The text's pixels, in the messages' own ink, lie within that first line.
        bool textSeen = false;
        const QImage &image = bench.image.image();
        const int lineBottom = bench.image.devicePixelAt(0, bench.surface.currentY()).y();
        for (int y = 0; y < lineBottom && !textSeen; ++y)
            for (int x = 0; x < image.width() && !textSeen; ++x)
                textSeen = colorsAreClose(image.pixelColor(x, y), toQColor(ImageSurface::MessageInk), 40);
        QVERIFY(textSeen);
        int marked = 0;
        for (int y = lineBottom + 1; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                marked += image.pixel(x, y) != qRgb(255, 255, 255);
        QCOMPARE(marked, 0);
    }
};

QTEST_MAIN(ChartsTest)
#include "test_charts.moc"
