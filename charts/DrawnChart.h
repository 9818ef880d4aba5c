// SPDX-License-Identifier: MIT
#pragma once

#include "ChartGeometry.h"
#include "Charts.h"

#include <QString>

#include <span>
#include <vector>

// A chart as it stands on the surface once it is drawn: where each value went and what the values
// are. The window keeps the one it shows, to read out the value under the pointer; a figure takes
// its labels from it; a screen reader is told what it shows.
struct DrawnChart
{
    enum class Kind { None, Histogram, Curve, Pie };

    Kind kind = Kind::None;
    QString file;              // the data file it was drawn from
    std::vector<float> values; // as the file holds them, in order

    ChartFrame frame; // histogram and curve
    double step = 0;

    PieLayout pie;             // pie
    std::vector<float> angles; // of each slice; a copy, since Values changes with the next read
    double total = 0;          // the sum of the values' sizes
};

DrawnChart drawnChart(const ScaledChart &chart, const QString &file);
DrawnChart drawnChart(const PieChart &pie, const QString &file);

// The chart's name as the student knows it: 直方图, 曲线图, 饼图; empty for none.
QString chartKindName(DrawnChart::Kind kind);

// Which value lies under a point in twips: 1 to n, or 0 when the point is on none.
int valueAt(const DrawnChart &chart, double x, double y);
// "第 i 个数据：v" for value i (1 to n), and a slice's share of the pie: "（占 33.3%）".
QString readOutOf(const DrawnChart &chart, int i);

// The data in a few numbers: how many, the smallest and the largest with the position of their
// first occurrence (1 to n), and the mean.
struct DataSummary
{
    int count = 0;
    float min = 0;
    int minAt = 0;
    float max = 0;
    int maxAt = 0;
    double mean = 0;
};
// ASSUMPTION: values is not empty.
DataSummary summarize(std::span<const float> values);
// "50 个数据，最小 -1987，最大 1990，平均 12.3"
QString summaryLine(const DataSummary &summary);
// A value as the charts write it for a person: as a data file spells it, but from 10^15 on in the
// shortest exponent form ("6.0221406e+23"), where plain digits would run to two dozen places,
// all but the first few of them the float's own.
QString chartValueText(float value);
// The mean as a student writes it: a decimal or so more than the data's whole numbers need
// ("12.3", "-0.0417"); from 10^15 on as chartValueText() writes it.
QString meanText(double mean);
// A number written with `decimals` places and then as short as its value allows: trailing zeros
// and a bare point go, and "-0" is "0" ("12.50" is "12.5", "-0.00" is "0").
QString shortDecimal(double value, int decimals);

// Where value i (1 to n) stands on the chart, in twips, for marking it on top of the drawing: a
// bar's rectangle, a curve's point, or a slice: the sector of the circle from its first boundary
// counter-clockwise to the next (the last slice runs round to the first boundary). Shape None for
// an index that names no value.
struct ValueMark
{
    enum class Shape { None, Bar, Point, Slice };

    Shape shape = Shape::None;
    ChartBox bar;      // Bar: x1 < x2, y1 < y2
    ChartPoint centre; // Point: where it is drawn; Slice: the pie's centre
    double radius = 0; // Slice
    double start = 0;  // Slice: radians, counter-clockwise as seen on the screen
    double end = 0;
};
ValueMark valueMark(const DrawnChart &chart, int i);

// What the chart shows, said in one line for someone who cannot see it: its kind, the file, how
// many values, the smallest and the largest with where they first stand, and the mean:
// "直方图，A.DAT：50 个数据，最小 -1987（第 12 个），最大 1990（第 3 个），平均 12.3". Empty for none.
QString describeChart(const DrawnChart &chart);
