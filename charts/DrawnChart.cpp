// SPDX-License-Identifier: MIT
#include "DrawnChart.h"

#include "ChartStyle.h"
#include "DataFile.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

DrawnChart drawnChart(const ScaledChart &chart, const QString &file)
{
    DrawnChart drawn;
    drawn.kind = chart.kind == ChartKind::Histogram ? DrawnChart::Kind::Histogram : DrawnChart::Kind::Curve;
    drawn.file = file;
    // The signed file values are kept so the read-out and the summary name the data, not the y
    // coordinates.
    drawn.values = chart.values;
    drawn.frame = chart.frame;
    drawn.step = chart.step;
    return drawn;
}

DrawnChart drawnChart(const PieChart &pie, const QString &file)
{
    DrawnChart drawn;
    drawn.kind = DrawnChart::Kind::Pie;
    drawn.file = file;
    drawn.values = pie.values;
    drawn.pie = pie.layout;
    // The span into Values becomes a vector owned by the figure, so its angles outlast the next
    // chart's read.
    drawn.angles.assign(pie.angles.begin(), pie.angles.end());
    drawn.total = pie.total;
    return drawn;
}

QString chartKindName(DrawnChart::Kind kind)
{
    switch (kind) {
    case DrawnChart::Kind::None:
        return {};
    case DrawnChart::Kind::Histogram:
        return u"直方图"_s;
    case DrawnChart::Kind::Curve:
        return u"曲线图"_s;
    case DrawnChart::Kind::Pie:
        return u"饼图"_s;
    }
    // Reached only for a Kind value outside the four listed.
    return {};
}

int valueAt(const DrawnChart &chart, double x, double y)
{
    // n is the count of values read, not the count written in the file.
    const int n = int(chart.values.size());
    switch (chart.kind) {
    case DrawnChart::Kind::None:
        return 0;
    case DrawnChart::Kind::Histogram:
        return barAt(chart.frame, chart.step, n, x, y);
    case DrawnChart::Kind::Curve:
        return curvePointAt(chart.frame, chart.step, n, x, y);
    case DrawnChart::Kind::Pie:
        return sliceAt(chart.pie, chart.angles, x, y);
    }
    return 0;
}

QString readOutOf(const DrawnChart &chart, int i)
{
    // Index 0, negatives and anything past n give an empty text.
    if (i < 1 || i > int(chart.values.size()))
        return {};
    const float value = chart.values[size_t(i - 1)];
    QString text = u"第 %1 个数据：%2"_s.arg(i).arg(chartValueText(value));
    // The share uses the size, as the slice does: -5 in a total of 20 is 25.0%; the total > 0 test
    // keeps a non-pie chart from dividing by zero.
    if (chart.kind == DrawnChart::Kind::Pie && chart.total > 0)
        text += u"（占 %1%）"_s.arg(QString::number(std::abs(value) / chart.total * 100, 'f', 1));
    return text;
}

DataSummary summarize(std::span<const float> values)
{
    DataSummary summary;
    summary.count = int(values.size());
    summary.min = summary.max = values.front();
    summary.minAt = summary.maxAt = 1;
    // Summed in double so that many float values do not lose the small ones.
    double sum = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        const float value = values[i];
        // Strict comparisons keep the first occurrence: for 3, 1, 1 minAt is 2, not 3.
        if (value < summary.min) {
            summary.min = value;
            summary.minAt = int(i) + 1;
        }
        if (value > summary.max) {
            summary.max = value;
            summary.maxAt = int(i) + 1;
        }
        sum += value;
    }
    summary.mean = sum / double(values.size());
    return summary;
}

QString meanText(double mean)
{
    // One decimal for a mean of whole numbers of some size; more below 1, so that a mean of small
    // measurements keeps three digits that mean something.
    const double size = std::abs(mean);
    if (size >= 1e15)
        return chartValueText(float(mean));
    int decimals = 1;
    // For 0.0417, log10 is -1.38, its floor -2, so 2 - (-2) gives 4 decimals, "0.0417"; for 0.5 it
    // gives 3, trimmed to "0.5"; the cap of 12 turns a mean of 1e-20 into "0".
    if (size > 0 && size < 1)
        decimals = std::min(12, 2 - int(std::floor(std::log10(size))));
    return shortDecimal(mean, decimals);
}

QString shortDecimal(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    // Zeros are trimmed only after a point, so "100" keeps its own.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    // "-0.00" has become "-0" by now; a tiny negative value is written as plain "0".
    if (text == u"-0")
        text = u"0"_s;
    return text;
}

QString chartValueText(float value)
{
    // Values below 10^15 go to valueText; larger ones, and NaN, fall through to the exponent form.
    if (std::abs(value) < 1e15f)
        return valueText(value);
    std::array<char, 32> text{};
    const auto end =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::scientific).ptr;
    return QString::fromLatin1(text.data(), end - text.data());
}

QString summaryLine(const DataSummary &summary)
{
    return u"%1 个数据，最小 %2，最大 %3，平均 %4"_s.arg(summary.count)
        .arg(chartValueText(summary.min), chartValueText(summary.max), meanText(summary.mean));
}

ValueMark valueMark(const DrawnChart &chart, int i)
{
    ValueMark mark;
    const int n = int(chart.values.size());
    if (i < 1 || i > n)
        return mark;
    const float value = chart.values[size_t(i - 1)];
    switch (chart.kind) {
    case DrawnChart::Kind::None:
        return mark;
    case DrawnChart::Kind::Histogram: {
        // As histogramBars places bar i: its right edge on grid line i, reached by adding the step.
        const double right = verticalGridXs(chart.step, i).back();
        const double top = yOfValue(chart.frame, value);
        mark.shape = ValueMark::Shape::Bar;
        // min and max keep y1 < y2 either way: with Baseline 2000 and the value's y at 1500 the
        // box runs from 1500 to 2000, and for a negative value the other way round.
        mark.bar = {right - chart.step / 2, std::min(top, chart.frame.Baseline), right,
                    std::max(top, chart.frame.Baseline)};
        return mark;
    }
    case DrawnChart::Kind::Curve: {
        // The first point stands on the frame's left edge, point i on grid line i - 1.
        const double x = i == 1 ? ChartStyle::PlotLeft : verticalGridXs(chart.step, i - 1).back();
        mark.shape = ValueMark::Shape::Point;
        mark.centre = {x, yOfValue(chart.frame, value)};
        return mark;
    }
    case DrawnChart::Kind::Pie: {
        // A refused pie, or angles that do not match the values, yields no mark.
        if (chart.pie.r <= 0 || size_t(n) != chart.angles.size())
            return mark;
        const std::vector<SliceArc> arcs = sliceArcs(chart.angles);
        mark.shape = ValueMark::Shape::Slice;
        mark.centre = {chart.pie.cx, chart.pie.cy};
        mark.radius = chart.pie.r;
        // sliceArcs gives n - 1 arcs, so every slice but the last has its own.
        if (i <= int(arcs.size())) {
            mark.start = arcs[size_t(i - 1)].start;
            mark.end = arcs[size_t(i - 1)].end;
        } else {
            // The last slice runs from the last boundary, or from the first with a single value,
            // round to the first boundary one full turn on.
            mark.start = arcs.empty() ? ChartStyle::PieFirstBoundary : arcs.back().end;
            mark.end = ChartStyle::PieFirstBoundary + 2 * std::numbers::pi;
        }
        return mark;
    }
    }
    return mark;
}

QString describeChart(const DrawnChart &chart)
{
    // Checked here because summarize reads values.front().
    if (chart.kind == DrawnChart::Kind::None || chart.values.empty())
        return {};
    const DataSummary summary = summarize(chart.values);
    // All at once: a file named "A%1.DAT" stays as it is.
    return u"%1，%2：%3 个数据，最小 %4（第 %5 个），最大 %6（第 %7 个），平均 %8"_s.arg(
        chartKindName(chart.kind), QFileInfo(chart.file).fileName(), QString::number(summary.count),
        chartValueText(summary.min), QString::number(summary.minAt), chartValueText(summary.max),
        QString::number(summary.maxAt), meanText(summary.mean));
}
