// SPDX-License-Identifier: MIT
#include "ChartGeometry.h"

#include "ChartStyle.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace ChartStyle;

// Half the outer height, in the same unit as the height given; chartFrame() and pieLayout() share
// it as their HalfHeight.
double halfHeightFor(double outerHeight)
{
    return outerHeight / 2;
}

double plotWidthFor(double outerWidth)
{
    return outerWidth * PlotWidthShare;
}

// `values` must hold at least one value: the range starts from the first, then widens to each
// value beyond it.
ValueRange valueRange(std::span<const float> values)
{
    ValueRange range{values.front(), values.front()};
    for (const float value : values) {
        if (value > range.max)
            range.max = value;
        if (value < range.min)
            range.min = value;
    }
    return range;
}

ChartFrame chartFrame(double outerWidth, double outerHeight, ValueRange range)
{
    ChartFrame frame;
    frame.HalfHeight = halfHeightFor(outerHeight);
    frame.PlotWidth = plotWidthFor(outerWidth);
    // The band from BandTop down HalfHeight twips holds every value and the zero line: it runs
    // from the larger of max and 0 at its top to the smaller of min and 0 at its bottom, so data
    // of 100 to 200 stand on the zero line at the band's bottom edge instead of above the window.
    const double high = std::max(double(range.max), 0.0);
    const double low = std::min(double(range.min), 0.0);
    // Twips per unit of value. When every value is 0, high - low is 0; hasHeight() tells that case
    // apart. Example: values -50 to 150 and HalfHeight 3000 give Scale 15, Baseline BandTop + 2250
    // and Bottom BandTop + 3000.
    frame.Scale = frame.HalfHeight / (high - low);
    frame.Baseline = BandTop + frame.Scale * high;
    frame.Top = frame.Baseline - frame.Scale * high;
    frame.Bottom = frame.Baseline - frame.Scale * low;
    return frame;
}

bool hasHeight(ValueRange range)
{
    return range.max > 0 || range.min < 0;
}

double plotRight(const ChartFrame &frame)
{
    return PlotLeft + frame.PlotWidth;
}

float yOfValue(const ChartFrame &frame, float value)
{
    return float(frame.Baseline - frame.Scale * value);
}

double histogramStep(double plotWidth, double count)
{
    return plotWidth / count;
}

// The first and last points stand on the plot's two edges, so n points span n - 1 steps: a width
// of 900 and 10 values give 100, where histogramStep() gives 90.
double curveStep(double plotWidth, double count)
{
    return plotWidth / (count - 1);
}

std::vector<double> verticalGridXs(double step, int n)
{
    std::vector<double> xs;
    xs.reserve(size_t(std::max(n, 0)));
    // Grid line i is reached by adding step i times, the same sums histogramBars() makes, so bar
    // i's right edge falls on grid line i exactly.
    double x = PlotLeft;
    for (int i = 1; i <= n; ++i) {
        x = x + step;
        xs.push_back(x);
    }
    return xs;
}

std::vector<double> horizontalGridYs(const ChartFrame &frame)
{
    std::vector<double> ys;
    ys.reserve(GridRows);
    const double dy = (frame.Bottom - frame.Top) / GridRows;
    double y = frame.Top;
    for (int i = 1; i <= GridRows; ++i) {
        y = y + dy;
        ys.push_back(y);
    }
    return ys;
}

std::vector<ChartBox> histogramBars(const ChartFrame &frame, double step, std::span<const float> ys)
{
    std::vector<ChartBox> bars;
    bars.reserve(ys.size());
    double x = PlotLeft;
    for (const float y : ys) {
        x = x + step;
        // Each bar is half a step wide, ending at its grid line, and runs from the zero line to
        // its value.
        bars.push_back({x - step / 2, frame.Baseline, x, y});
    }
    return bars;
}

std::vector<ChartPoint> curvePoints(double step, std::span<const float> ys)
{
    std::vector<ChartPoint> points;
    points.reserve(ys.size());
    double x = PlotLeft;
    for (size_t i = 0; i < ys.size(); ++i) {
        if (i > 0)
            x = x + step;
        points.push_back({x, ys[i]});
    }
    return points;
}

std::int16_t roundHalfToEven16(double value)
{
    // Exact halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2 (floor -3,
    // which is odd, so +1). The result is clamped to the int16 range.
    double whole = std::floor(value);
    const double fraction = value - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0))
        whole += 1;
    return std::int16_t(std::clamp(whole, double(std::numeric_limits<std::int16_t>::min()),
                                   double(std::numeric_limits<std::int16_t>::max())));
}

PieLayout pieLayout(double outerWidth, double outerHeight)
{
    PieLayout pie;
    pie.HalfHeight = halfHeightFor(outerHeight);
    pie.PlotWidth = plotWidthFor(outerWidth);
    pie.cx = pie.HalfHeight / 2;
    pie.cy = pie.PlotWidth / 2 - PieCentreYOffset;
    // Vertically the box is centred on cy; it reaches right to HalfHeight, twice cx.
    pie.background = {PieBoxLeft, PieBoxTop, pie.HalfHeight, 2 * pie.cy - PieBoxTop};
    // The radius is the smaller of cy and cx less PieMargin, rounded as roundHalfToEven16()
    // rounds.
    pie.r = roundHalfToEven16((pie.cy < pie.cx ? pie.cy : pie.cx) - PieMargin);
    return pie;
}

double pieUnit(double total)
{
    return PieFullTurn / total;
}

float sliceAngle(float magnitude, double unit)
{
    return float(magnitude * unit);
}

std::vector<SliceArc> sliceArcs(std::span<const float> angles)
{
    std::vector<SliceArc> arcs;
    // With fewer than two slices there are no arcs; sliceAt() then gives the whole circle to the
    // last slice.
    if (angles.size() < 2)
        return arcs;
    arcs.reserve(angles.size() - 1);
    double start = PieFirstBoundary;
    for (size_t i = 0; i + 1 < angles.size(); ++i) {
        // Each end is summed from the previous end and rounded through float, so arcs meet without
        // gaps.
        const double end = float(angles[i] + start);
        arcs.push_back({start, end});
        start = end;
    }
    return arcs;
}

namespace {

bool withinBand(const ChartFrame &frame, double y)
{
    return y >= frame.Top && y <= frame.Bottom;
}

} // namespace

int barAt(const ChartFrame &frame, double step, int n, double x, double y)
{
    // A 1-based bar, or 0 for none. The left edge belongs to no bar, and x on grid line i belongs
    // to bar i: with step 100, PlotLeft + 150 gives ceil(1.5) = 2.
    if (!(step > 0) || n < 1 || !withinBand(frame, y) || x <= PlotLeft)
        return 0;
    const int i = int(std::ceil((x - PlotLeft) / step));
    return i <= n ? i : 0;
}

int curvePointAt(const ChartFrame &frame, double step, int n, double x, double y)
{
    if (!(step > 0) || n < 1 || !withinBand(frame, y))
        return 0;
    // The nearest point: with step 100, PlotLeft + 149 rounds 1.49 to 1, which gives point 2.
    const double i = std::round((x - PlotLeft) / step) + 1;
    return i >= 1 && i <= n ? int(i) : 0;
}

int sliceAt(const PieLayout &pie, std::span<const float> angles, double x, double y)
{
    const double dx = x - pie.cx;
    const double dy = pie.cy - y; // angles run counter-clockwise as seen on the screen
    if (angles.empty() || pie.r <= 0 || dx * dx + dy * dy > double(pie.r) * pie.r)
        return 0;
    double angle = std::atan2(dy, dx);
    // atan2 gives -π to π; moving angles below the first boundary up one turn puts them all in one
    // turn starting at PieFirstBoundary.
    if (angle < PieFirstBoundary)
        angle += 2 * M_PI;
    const std::vector<SliceArc> arcs = sliceArcs(angles);
    for (size_t i = 0; i < arcs.size(); ++i)
        if (angle >= arcs[i].start && angle < arcs[i].end)
            return int(i) + 1;
    // An angle past the last arc's end lies in the last slice.
    return int(angles.size()); // the last slice is the rest of the circle
}
