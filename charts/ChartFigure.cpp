// SPDX-License-Identifier: MIT
#include "ChartFigure.h"

#include "ChartStyle.h"
#include "DataFile.h"
#include "ImageSurface.h"

#include <QFileInfo>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;
using namespace ChartStyle;

namespace {

// Logical pixels.
constexpr double Padding = 8;  // between the figure's edge and anything in it
constexpr double TitleGap = 6; // between the summary line and the labels above the chart
constexpr double AxisGap = 4;  // between the frame and the numbers beside and under it
constexpr double LabelGap = 2; // the least room between two labels
constexpr double ShareGap = 4; // between the pie's circle and a share

// Slices smaller than this get no share: theirs would crowd the neighbours' for a few percent.
constexpr double SmallestLabelledShare = 0.03;
// Every how many grid lines a value is written, the fewest that fit; each divides the 20 rows.
constexpr int ValueStrides[] = {1, 2, 4, 5, 10};
// Every how many values a number is written under the frame, the fewest that fit.
constexpr int IndexStrides[] = {1, 2, 5, 10, 20, 50, 100, 200, 500};
// How many times a share that overlaps another moves outwards, half a line each, before it is
// left out.
constexpr int ShareMoves = 8;

// Where a coordinate in twips stands on the chart's pixels, the chart's top left pixel's corner
// at 0: the middle of the pixel the surface draws it on is at a whole number plus a half.
double onChart(double twips, int chartEdge)
{
    return ImageSurface::devicePixel(twips, 1) - chartEdge + 0.5;
}

class Labels
{
public:
    explicit Labels(const QFontMetricsF &metrics) : m_metrics(metrics) {}

    // A label whose box's `alignment` edge stands at x, its top at `top`.
    FigureLabel make(FigureLabel::Kind kind, const QString &text, double x, Qt::Alignment alignment,
                     double top) const
    {
        const double width = m_metrics.horizontalAdvance(text);
        double left = x;
        if (alignment == Qt::AlignHCenter)
            left = x - width / 2;
        else if (alignment == Qt::AlignRight)
            left = x - width;
        return {kind, text, QRectF(left, top, width, height()), top + m_metrics.ascent(), alignment};
    }

    // A number beside a horizontal line at y: its digits' middle on the line.
    FigureLabel besideLine(const QString &text, double x, double y) const
    {
        const double baseline = y + m_metrics.capHeight() / 2;
        return make(FigureLabel::Kind::Value, text, x, Qt::AlignRight, baseline - m_metrics.ascent());
    }

    double height() const { return m_metrics.ascent() + m_metrics.descent(); }
    double width(const QString &text) const { return m_metrics.horizontalAdvance(text); }

    // Keeps the label unless it comes nearer than LabelGap to one kept before.
    bool place(const FigureLabel &label)
    {
        if (collides(label.box))
            return false;
        placed.push_back(label);
        return true;
    }

    bool collides(const QRectF &box) const
    {
        const QRectF room = box.adjusted(-LabelGap, -LabelGap, LabelGap, LabelGap);
        return std::any_of(placed.begin(), placed.end(),
                           [&room](const FigureLabel &other) { return room.intersects(other.box); });
    }

    std::vector<FigureLabel> placed;

private:
    const QFontMetricsF &m_metrics;
};

// The values at the frame's left: its top and bottom edges first, then its zero line, then every
// m-th grid line for the smallest stride m at which they do not crowd each other; whichever comes
// too near one written before is left out. False when even the edges' values do not fit.
bool placeValues(Labels &labels, const DrawnChart &chart, const QRect &pixels)
{
    const ChartFrame &frame = chart.frame;
    const ValueRange range = valueRange(chart.values);
    const double high = std::max(double(range.max), 0.0);
    const double low = std::min(double(range.min), 0.0);
    const auto row = [&](double y) { return onChart(y, pixels.top()); };
    const double x = -AxisGap;

    if (!labels.place(labels.besideLine(chartValueText(float(high)), x, row(frame.Top)))
        || !labels.place(labels.besideLine(chartValueText(float(low)), x, row(frame.Bottom))))
        return false;
    // A zero line too near an edge for its 0 keeps its place all the same: a grid line's value
    // there would pass for the zero line's.
    const int zeroRow = ImageSurface::devicePixel(frame.Baseline, 1);
    QRectF zeroPlace;
    if (zeroRow != ImageSurface::devicePixel(frame.Top, 1)
        && zeroRow != ImageSurface::devicePixel(frame.Bottom, 1)) {
        const FigureLabel zero = labels.besideLine(u"0"_s, x, row(frame.Baseline));
        if (!labels.place(zero))
            zeroPlace = zero.box.adjusted(-LabelGap, -LabelGap, LabelGap, LabelGap);
    }

    const std::vector<double> ys = horizontalGridYs(frame);
    const double rowHeight = ImageSurface::logicalPixels(frame.Bottom - frame.Top) / GridRows;
    const int *stride = std::find_if(std::begin(ValueStrides), std::end(ValueStrides),
                                     [&](int m) { return m * rowHeight >= labels.height() + LabelGap; });
    if (stride == std::end(ValueStrides))
        return true;
    const double step = (high - low) / GridRows;
    for (int k = *stride; k < GridRows; k += *stride) {
        const FigureLabel value =
            labels.besideLine(axisNumber(high - k * step, *stride * step), x, row(ys[size_t(k - 1)]));
        if (!value.box.intersects(zeroPlace))
            labels.place(value);
    }
    return true;
}

// The numbers of the values under the frame: 1 under the first bar or point, N under the last,
// and between them every s-th for the smallest stride s at which they do not crowd each other.
// A number stays within the frame's width. False when 1 and N do not fit side by side.
bool placeIndexes(Labels &labels, const DrawnChart &chart, const QRect &pixels)
{
    const int n = int(chart.values.size());
    // Bar i ends on grid line i and is half a step wide; point i stands on grid line i - 1.
    const std::vector<double> gridXs = verticalGridXs(chart.step, n);
    const auto centre = [&](int i) {
        const double x = chart.kind == DrawnChart::Kind::Histogram
            ? gridXs[size_t(i - 1)] - chart.step / 4
            : (i == 1 ? PlotLeft : gridXs[size_t(i - 2)]);
        return onChart(x, pixels.left());
    };
    const double top = pixels.height() + AxisGap;
    const auto label = [&](int i) {
        FigureLabel made =
            labels.make(FigureLabel::Kind::Index, QString::number(i), centre(i), Qt::AlignHCenter, top);
        // Kept under the frame: the first point's number would reach under the values' column.
        const double shift =
            std::max(0.0, -made.box.left()) - std::max(0.0, made.box.right() - pixels.width());
        made.box.translate(shift, 0);
        return made;
    };

    if (!labels.place(label(1)) || (n > 1 && !labels.place(label(n))))
        return false;
    const double stepWidth = ImageSurface::logicalPixels(chart.step);
    const double widest = labels.width(QString::number(n));
    const int *stride = std::find_if(std::begin(IndexStrides), std::end(IndexStrides),
                                     [&](int s) { return s * stepWidth >= widest + LabelGap; });
    if (stride == std::end(IndexStrides))
        return true;
    for (int i = *stride; i < n; i += *stride) {
        if (i > 1)
            labels.place(label(i));
    }
    return true;
}

// Each slice of at least 3 % gets its share, outside the circle in the middle of its angle: the
// box's side nearest the centre stands ShareGap beyond the circle. One that comes too near
// another moves outwards, and is left out only when it still does not fit.
void placeShares(Labels &labels, const DrawnChart &chart, const QRect &pixels)
{
    const PieLayout &pie = chart.pie;
    const double cx = onChart(pie.cx, pixels.left());
    const double cy = onChart(pie.cy, pixels.top());
    const double r = ImageSurface::devicePixel(pie.r, 1);

    // Slice i runs from boundary i to boundary i + 1; the last one is the rest of the circle.
    std::vector<double> boundaries{PieFirstBoundary};
    for (const SliceArc &arc : sliceArcs(chart.angles))
        boundaries.push_back(arc.end);
    boundaries.push_back(PieFirstBoundary + 2 * std::numbers::pi);

    for (size_t i = 0; i < chart.values.size(); ++i) {
        const double share = std::abs(double(chart.values[i])) / chart.total;
        if (share < SmallestLabelledShare)
            continue;
        const QString text = QString::number(std::lround(share * 100)) + u'%';
        const double angle = (boundaries[i] + boundaries[i + 1]) / 2;
        const double c = std::cos(angle);
        const double s = std::sin(angle); // upwards on the screen
        const double width = labels.width(text);
        double distance = r + ShareGap + width / 2 * std::abs(c) + labels.height() / 2 * std::abs(s);
        for (int move = 0; move <= ShareMoves; ++move, distance += labels.height() / 2) {
            const double x = cx + distance * c;
            const double top = cy - distance * s - labels.height() / 2;
            if (labels.place(labels.make(FigureLabel::Kind::Share, text, x, Qt::AlignHCenter, top)))
                break;
        }
    }
}

} // namespace

QRect chartPixels(const DrawnChart &chart, qreal devicePixelRatio)
{
    const auto device = [devicePixelRatio](double twips) {
        return ImageSurface::devicePixel(twips, devicePixelRatio);
    };
    if (chart.kind == DrawnChart::Kind::Pie) {
        const PieLayout &pie = chart.pie;
        const ChartBox &box = pie.background;
        const QRect ground(QPoint(device(std::min(box.x1, box.x2)), device(std::min(box.y1, box.y2))),
                           QPoint(device(std::max(box.x1, box.x2)), device(std::max(box.y1, box.y2))));
        // The circle's pixels reach its radius, rounded as the surface rounds it, either side
        // of its centre's pixel.
        const QPoint centre(device(pie.cx), device(pie.cy));
        const int r = device(pie.r);
        return ground.united(QRect(centre - QPoint(r, r), centre + QPoint(r, r)));
    }
    return {QPoint(device(PlotLeft), device(chart.frame.Top)),
            QPoint(device(plotRight(chart.frame)), device(chart.frame.Bottom))};
}

QString figureTitle(const DrawnChart &chart)
{
    return QFileInfo(chart.file).fileName() + u' ' + chartKindName(chart.kind);
}

QString axisNumber(double value, double step)
{
    // Beyond plain decimals a student would write (a data range of 1e-7 or of 1e20), three
    // significant digits say where the line stands.
    if (!(step >= 1e-6) || std::abs(value) >= 1e15)
        return QString::number(value, 'g', 3);
    return shortDecimal(value, std::clamp(1 - int(std::floor(std::log10(step))), 0, 7));
}

std::optional<FigureLayout> figureLayout(const DrawnChart &chart, QSize drawing, const QFontMetricsF &metrics)
{
    if (chart.kind == DrawnChart::Kind::None || chart.values.empty())
        return std::nullopt;
    const QRect pixels = chartPixels(chart, 1);
    if (!QRect(QPoint(0, 0), drawing).contains(pixels))
        return std::nullopt;

    // The labels around the chart, its top left pixel's corner at 0.
    Labels labels(metrics);
    if (chart.kind == DrawnChart::Kind::Pie) {
        placeShares(labels, chart, pixels);
    } else if (!placeValues(labels, chart, pixels) || !placeIndexes(labels, chart, pixels)) {
        return std::nullopt;
    }
    QRectF block(QPointF(0, 0), QSizeF(pixels.size()));
    for (const FigureLabel &label : labels.placed)
        block |= label.box;

    // The title and the summary line over it all, centred; a name too long for the figure loses
    // its middle.
    const QString summary = summaryLine(summarize(chart.values));
    const double content = std::max(block.width(), metrics.horizontalAdvance(summary));
    QString title = figureTitle(chart);
    if (metrics.horizontalAdvance(title) > content) {
        const QString kind = u' ' + chartKindName(chart.kind);
        title = metrics.elidedText(QFileInfo(chart.file).fileName(), Qt::ElideMiddle,
                                   content - metrics.horizontalAdvance(kind))
            + kind;
    }

    FigureLayout layout;
    const double width = std::ceil(content + 2 * Padding);
    // The chart on whole pixels, so that its pixels are the drawing's own.
    const QPoint chartAt(int(std::lround(Padding + (content - block.width()) / 2 - block.left())),
                         int(std::lround(Padding + 2 * metrics.lineSpacing() + TitleGap - block.top())));
    layout.size = QSize(int(width), int(std::ceil(chartAt.y() + block.bottom() + Padding)));
    layout.chart = QRect(chartAt, pixels.size());
    layout.chartOnDrawing = pixels;

    const Labels texts(metrics);
    layout.labels.push_back(
        texts.make(FigureLabel::Kind::Title, title, width / 2, Qt::AlignHCenter, Padding));
    layout.labels.push_back(texts.make(FigureLabel::Kind::Summary, summary, width / 2, Qt::AlignHCenter,
                                       Padding + metrics.lineSpacing()));
    for (FigureLabel label : labels.placed) {
        label.box.translate(chartAt);
        label.baseline += chartAt.y();
        layout.labels.push_back(label);
    }
    return layout;
}
