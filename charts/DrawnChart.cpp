// SPDX-License-Identifier: MIT
#include "DrawnChart.h"

#include "DataFile.h"

#include <cmath>

using namespace Qt::StringLiterals;

DrawnChart drawnChart(const ScaledChart &chart, const QString &file)
{
    DrawnChart drawn;
    drawn.kind = chart.kind == ChartKind::Histogram ? DrawnChart::Kind::Histogram : DrawnChart::Kind::Curve;
    drawn.file = file;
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
    return {};
}

int valueAt(const DrawnChart &chart, double x, double y)
{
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
    if (i < 1 || i > int(chart.values.size()))
        return {};
    const float value = chart.values[size_t(i - 1)];
    QString text = u"第 %1 个数据：%2"_s.arg(i).arg(valueText(value));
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
    double sum = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        const float value = values[i];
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
    int decimals = 1;
    if (size > 0 && size < 1)
        decimals = std::min(12, 2 - int(std::floor(std::log10(size))));
    QString text = QString::number(mean, 'f', decimals);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    if (text == u"-0")
        text = u"0"_s;
    return text;
}

QString summaryLine(const DataSummary &summary)
{
    return u"%1 个数据，最小 %2，最大 %3，平均 %4"_s.arg(summary.count)
        .arg(valueText(summary.min), valueText(summary.max), meanText(summary.mean));
}
