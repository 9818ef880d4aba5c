#include "Charts.h"

#include "ChartGeometry.h"
#include "ChartStyle.h"
#include "DataFile.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

using namespace ChartStyle;

// A chart that cannot be drawn prints why, on the freshly cleared surface at the top left, and
// draws nothing: no picture from a division by zero or from the Values of an earlier file.
// Messages are printed in the ForeColor of the moment: for the histogram and the curve chart
// that is the grid colour, set before the file is read; the pie sets no colour before it
// draws, so its messages come in the colour the last action left, and a refused pie leaves
// that colour as it was.

namespace {

struct ReadValues
{
    double count = 0; // as written in the file; the steps use it
    int n = 0;        // values read into Values[1..n]: the whole part of the count, none below 1
};

std::optional<ReadValues> readForChart(FormState &state, DrawingSurface &surface)
{
    const DataFileContent content = readDataFile(state.fn);
    if (content.count)
        state.DataCount = *content.count;
    switch (content.status) {
    case ReadStatus::Missing:
        surface.printText({u"名为"_qs, state.fn, u"的文件没找到"_qs});
        return std::nullopt;
    case ReadStatus::NotAFile:
    case ReadStatus::NoPermission:
        surface.printText({u"名为"_qs, state.fn, u"的文件无法打开"_qs});
        return std::nullopt;
    case ReadStatus::TooMany:
        surface.printText(u"数据个数太多"_qs);
        return std::nullopt;
    case ReadStatus::Malformed:
        surface.printText({u"名为"_qs, state.fn, u"的文件数据有误"_qs});
        return std::nullopt;
    case ReadStatus::Ok:
        break;
    }
    const int n = int(content.values.size());
    std::copy(content.values.begin(), content.values.end(), state.Values.begin() + 1);
    return ReadValues{*content.count, n};
}

void printTooFew(DrawingSurface &surface)
{
    surface.printText(u"数据个数太少，无法作图"_qs);
}

enum class FramedChart { Histogram, Curve };

void drawFramedChart(FormState &state, DrawingSurface &surface, FramedChart chart)
{
    surface.clear();
    const double outerWidth = surface.outerWidth();
    const double outerHeight = surface.outerHeight();
    if (state.fn.isEmpty())
        return;
    surface.setForeColor(GridColour);

    const std::optional<ReadValues> read = readForChart(state, surface);
    if (!read)
        return;
    // The curve needs two points for its step; the histogram's one value would still make
    // max equal min, which the next check refuses.
    if (read->n < (chart == FramedChart::Curve ? 2 : 1)) {
        printTooFew(surface);
        return;
    }
    const std::span<float> values(state.Values.data() + 1, size_t(read->n));
    const ValueRange range = valueRange(values);
    if (!(range.max > range.min)) {
        surface.printText(u"数据全部相同，无法作图"_qs);
        return;
    }

    const ChartFrame frame = chartFrame(outerWidth, outerHeight, range);
    const double step = chart == FramedChart::Histogram ? histogramStep(frame.PlotWidth, read->count)
                                                        : curveStep(frame.PlotWidth, read->count);
    for (float &value : values)
        value = yOfValue(frame, value);

    const double right = plotRight(frame);
    surface.filledBox(PlotLeft, frame.Top, right, frame.Bottom,
                      chart == FramedChart::Histogram ? HistogramBackground : CurveBackground);
    for (const double x : verticalGridXs(step, read->n))
        surface.line(x, frame.Top, x, frame.Bottom);
    for (const double y : horizontalGridYs(frame))
        surface.line(PlotLeft, y, right, y);

    if (chart == FramedChart::Histogram) {
        surface.setForeColor(BarColour);
        for (const ChartBox &bar : histogramBars(frame, step, values))
            surface.filledBox(bar.x1, bar.y1, bar.x2, bar.y2);
    } else {
        surface.setForeColor(CurveColour);
        const std::vector<ChartPoint> points = curvePoints(step, values);
        surface.point(points.front().x, points.front().y);
        for (size_t i = 1; i < points.size(); ++i)
            surface.lineTo(points[i].x, points[i].y);
    }

    surface.box(PlotLeft, frame.Top, right, frame.Bottom, GridColour);
    surface.line(PlotLeft, frame.Baseline, right, frame.Baseline, ZeroLineColour);
}

} // namespace

void drawHistogram(FormState &state, DrawingSurface &surface)
{
    drawFramedChart(state, surface, FramedChart::Histogram);
}

void drawCurve(FormState &state, DrawingSurface &surface)
{
    drawFramedChart(state, surface, FramedChart::Curve);
}

void drawPie(FormState &state, DrawingSurface &surface)
{
    surface.clear();
    if (state.fn.isEmpty())
        return;

    const std::optional<ReadValues> read = readForChart(state, surface);
    if (!read)
        return;
    if (read->n < 1) {
        printTooFew(surface);
        return;
    }
    const std::span<float> values(state.Values.data() + 1, size_t(read->n));
    double total = 0;
    for (float &value : values) {
        value = std::abs(value);
        total += value;
    }
    if (!(total > 0)) {
        surface.printText(u"数据之和为零，无法作饼图"_qs);
        return;
    }
    const double unit = pieUnit(total);
    for (float &value : values)
        value = sliceAngle(value, unit);

    const PieLayout pie = pieLayout(surface.outerWidth(), surface.outerHeight());
    if (pie.r <= 0) {
        surface.printText(u"窗口太小，无法作饼图"_qs);
        return;
    }

    surface.filledBox(pie.background.x1, pie.background.y1, pie.background.x2, pie.background.y2,
                      PieBackground);
    surface.setForeColor(PieColour);
    surface.circle(pie.cx, pie.cy, pie.r);
    // A negative angle asks for the radius to that end as well, so each arc brings both of its
    // slice's boundaries; the inner ones are drawn twice.
    for (const SliceArc &arc : sliceArcs(values))
        surface.arc(pie.cx, pie.cy, pie.r, -arc.start, -arc.end);
}
