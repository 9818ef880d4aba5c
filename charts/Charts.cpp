// SPDX-License-Identifier: MIT
#include "Charts.h"

#include "ChartStyle.h"
#include "DataFile.h"
#include "DrawnChart.h"
#include "Messages.h"

#include <algorithm>
#include <cmath>

using namespace ChartStyle;

// A chart that cannot be drawn prints why, on the freshly cleared surface, and draws nothing: no
// picture from a division by zero or from the Values of an earlier file.

namespace {

// With no file named there is nothing to draw, and the student is told so.
bool fileIsNamed(const FormState &state, DrawingSurface &surface)
{
    // Both the message and the return value test the same emptiness of fn, so a caller that gets
    // false knows the reason is already on the surface.
    if (state.fn.isEmpty())
        surface.printText(Messages::noFileNamed());
    return !state.fn.isEmpty();
}

// Reads the data file at fn into Values[1..n]: the values read and the count as written, or
// nothing when a message was printed instead.
std::optional<std::span<float>> readValues(FormState &state, DrawingSurface &surface, double &count)
{
    // DataCount takes the count as the file writes it whenever the file gives one, even when the
    // read then fails, which is why it is set before the status is checked.
    const DataFileContent content = readDataFile(state.fn);
    if (content.count)
        state.DataCount = *content.count;
    if (content.status != ReadStatus::Ok) {
        surface.printText(Messages::forChartRead(content.status, state.fn));
        return std::nullopt;
    }
    // The count stays a double as written, so a step can come from 10.5 while only 10 values were
    // read.
    count = *content.count;
    // The values land in Values[1..n] with index 0 untouched, and the returned span points into
    // Values itself, so writing through it changes the form's state.
    std::copy(content.values.begin(), content.values.end(), state.Values.begin() + 1);
    return std::span<float>(state.Values.data() + 1, content.values.size());
}

} // namespace

std::optional<ScaledChart> loadAndScale(FormState &state, DrawingSurface &surface, ChartKind kind)
{
    // Clearing comes first so that any message printed below stands alone and nothing of an
    // earlier file's picture remains.
    surface.clear();
    if (!fileIsNamed(state, surface))
        return std::nullopt;
    surface.setForeColor(GridColour);
    double count = 0;
    const std::optional<std::span<float>> values = readValues(state, surface, count);
    if (!values)
        return std::nullopt;
    // The curve needs two points for its step.
    if (values->size() < (kind == ChartKind::Curve ? 2u : 1u)) {
        surface.printText(Messages::tooFew());
        return std::nullopt;
    }
    const ValueRange range = valueRange(*values);
    // Refused here, before any geometry: a range of zeros alone has no height and chartFrame would
    // divide by zero.
    if (!hasHeight(range)) {
        surface.printText(Messages::allEqual());
        return std::nullopt;
    }

    ScaledChart chart;
    chart.kind = kind;
    // Copied before the loop below overwrites Values with y coordinates, because the read-out
    // names the data, not where it was drawn.
    chart.values.assign(values->begin(), values->end());
    chart.frame = chartFrame(surface.outerWidth(), surface.outerHeight(), range);
    chart.step = kind == ChartKind::Histogram ? histogramStep(chart.frame.PlotWidth, count)
                                              : curveStep(chart.frame.PlotWidth, count);
    // Each value becomes its y in place, in single precision, so from here on Values holds y
    // coordinates, not data.
    for (float &value : *values)
        value = yOfValue(chart.frame, value);
    // ys points into Values, so it describes this chart only until the next read rewrites Values.
    chart.ys = *values;
    return chart;
}

void drawBackground(DrawingSurface &surface, const ScaledChart &chart)
{
    surface.filledBox(PlotLeft, chart.frame.Top, plotRight(chart.frame), chart.frame.Bottom,
                      chart.kind == ChartKind::Histogram ? HistogramBackground : CurveBackground);
}

void drawGrid(DrawingSurface &surface, const ScaledChart &chart)
{
    surface.setForeColor(GridColour);
    // One vertical line per value read, not per count written.
    for (const double x : verticalGridXs(chart.step, int(chart.ys.size())))
        surface.line(x, chart.frame.Top, x, chart.frame.Bottom);
    for (const double y : horizontalGridYs(chart.frame))
        surface.line(PlotLeft, y, plotRight(chart.frame), y);
}

void drawBars(DrawingSurface &surface, const ScaledChart &chart)
{
    surface.setForeColor(BarColour);
    for (const ChartBox &bar : histogramBars(chart.frame, chart.step, chart.ys))
        surface.filledBox(bar.x1, bar.y1, bar.x2, bar.y2);
}

void drawCurveLine(DrawingSurface &surface, const ScaledChart &chart)
{
    surface.setForeColor(CurveColour);
    const std::vector<ChartPoint> points = curvePoints(chart.step, chart.ys);
    // Plotting the first point sets where the first lineTo starts; after loadAndScale there are at
    // least two points, so front() has one to give.
    surface.point(points.front().x, points.front().y);
    for (size_t i = 1; i < points.size(); ++i)
        surface.lineTo(points[i].x, points[i].y);
}

void drawFrame(DrawingSurface &surface, const ScaledChart &chart)
{
    // Drawn after the bars or the curve, so the frame stays visible on top of them.
    surface.box(PlotLeft, chart.frame.Top, plotRight(chart.frame), chart.frame.Bottom, GridColour);
}

void drawZeroLine(DrawingSurface &surface, const ScaledChart &chart)
{
    surface.line(PlotLeft, chart.frame.Baseline, plotRight(chart.frame), chart.frame.Baseline,
                 ZeroLineColour);
}

std::optional<PieChart> loadPie(FormState &state, DrawingSurface &surface)
{
    surface.clear();
    if (!fileIsNamed(state, surface))
        return std::nullopt;
    double count = 0;
    const std::optional<std::span<float>> values = readValues(state, surface, count);
    if (!values)
        return std::nullopt;
    if (values->empty()) {
        surface.printText(Messages::tooFew());
        return std::nullopt;
    }
    PieChart pie;
    // Copied before the sizes below replace the signed values in Values.
    pie.values.assign(values->begin(), values->end());
    // Negative values count by their size.
    double total = 0;
    for (float &value : *values) {
        // A value of -3 counts as 3, so a file holding 2 and -2 gives two equal halves.
        value = std::abs(value);
        total += value;
    }
    // Written as !(total > 0) so that a NaN total is refused along with zero.
    if (!(total > 0)) {
        surface.printText(Messages::zeroSum());
        return std::nullopt;
    }
    const double unit = pieUnit(total);
    // Values now holds each slice's angle in single precision, already so if a small window then
    // refuses the pie.
    for (float &value : *values)
        value = sliceAngle(value, unit);

    pie.total = total;
    pie.layout = pieLayout(surface.outerWidth(), surface.outerHeight());
    if (pie.layout.r <= 0) {
        surface.printText(Messages::windowTooSmall());
        return std::nullopt;
    }
    pie.angles = *values;
    return pie;
}

void drawPieBackground(DrawingSurface &surface, const PieChart &pie)
{
    const ChartBox &box = pie.layout.background;
    surface.filledBox(box.x1, box.y1, box.x2, box.y2, PieBackground);
}

void drawSlices(DrawingSurface &surface, const PieChart &pie)
{
    surface.setForeColor(PieColour);
    const PieLayout &at = pie.layout;
    // The circle comes first; the arcs only add the radii between slices.
    surface.circle(at.cx, at.cy, at.r);
    // A negative angle asks for the radius to that end as well, so each arc brings both of its
    // slice's boundaries; the inner ones are drawn twice.
    for (const SliceArc &arc : sliceArcs(pie.angles))
        surface.arc(at.cx, at.cy, at.r, -arc.start, -arc.end);
}

DrawnChart drawHistogram(FormState &state, DrawingSurface &surface)
{
    const std::optional<ScaledChart> chart = loadAndScale(state, surface, ChartKind::Histogram);
    if (!chart)
        return {};
    // Each step paints over the one before: the background first, then the grid, the bars over the
    // grid, and the frame and zero line last so they stay on top.
    drawBackground(surface, *chart);
    drawGrid(surface, *chart);
    drawBars(surface, *chart);
    drawFrame(surface, *chart);
    drawZeroLine(surface, *chart);
    // The empty DrawnChart returned above has Kind::None, which valueAt and describeChart treat as
    // no chart.
    return drawnChart(*chart, state.fn);
}

DrawnChart drawCurve(FormState &state, DrawingSurface &surface)
{
    const std::optional<ScaledChart> chart = loadAndScale(state, surface, ChartKind::Curve);
    if (!chart)
        return {};
    drawBackground(surface, *chart);
    drawGrid(surface, *chart);
    drawCurveLine(surface, *chart);
    drawFrame(surface, *chart);
    drawZeroLine(surface, *chart);
    return drawnChart(*chart, state.fn);
}

DrawnChart drawPie(FormState &state, DrawingSurface &surface)
{
    const std::optional<PieChart> pie = loadPie(state, surface);
    if (!pie)
        return {};
    drawPieBackground(surface, *pie);
    drawSlices(surface, *pie);
    return drawnChart(*pie, state.fn);
}
