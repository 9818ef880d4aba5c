// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Where every part of a chart goes, as plain numbers in twips computed from the values and the
// window's outer size. The drawing code only walks these results.
//
// The arithmetic is the chart's own and is kept exactly, because the pictures must come out
// the same to the pixel: reals are doubles, but a value turned into a y coordinate or a pie
// angle is stored in single precision, as Values holds it, and grid positions are reached by
// adding the step again and again, not by multiplying it.

// The frame of the histogram and the curve chart.
struct ChartFrame
{
    double HalfHeight = 0; // half the outer height: how tall the data's range is drawn
    double PlotWidth = 0;  // the frame's width
    double Scale = 0;      // twips per data unit
    double Baseline = 0;   // y of the value 0
    double Top = 0;        // y of the band's top edge: the larger of the largest value and 0
    double Bottom = 0;     // y of the band's bottom edge: the smaller of the smallest value and 0
};

struct ValueRange
{
    float min = 0;
    float max = 0;
};

struct ChartBox
{
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
};

struct ChartPoint
{
    double x = 0;
    double y = 0;
};

double halfHeightFor(double outerHeight);
double plotWidthFor(double outerWidth);

// ASSUMPTION: values is not empty.
ValueRange valueRange(std::span<const float> values);

// The band the values are drawn in runs from y = 500 to 500 + HalfHeight and covers the values
// from min(min, 0) to max(max, 0), so the zero line is always in it. Top and Bottom are the
// band's edges, so the ground, the grid and the frame cover the whole band: for data all above 0
// the zero line is the frame's bottom edge, for data all below 0 its top edge.
// ASSUMPTION: hasHeight(range); a range of zeros alone would make Scale a division by zero.
ChartFrame chartFrame(double outerWidth, double outerHeight, ValueRange range);
// Whether the values and 0 together span more than nothing: all zeros do not.
bool hasHeight(ValueRange range);

double plotRight(const ChartFrame &frame);

// The y of a value, in single precision as it is stored back into Values.
float yOfValue(const ChartFrame &frame, float value);

// The histogram's step puts the count's last grid line on the frame's right edge; the curve's
// puts its last point there. Both use the count as written, so a count of 10.5 gives a step
// that the 10 values read do not fill. ASSUMPTION for curveStep: count != 1.
double histogramStep(double plotWidth, double count);
double curveStep(double plotWidth, double count);

// x of the n vertical grid lines: PlotLeft + step, + 2 step, ... each reached by one more addition.
std::vector<double> verticalGridXs(double step, int n);
// y of the horizontal grid lines: one every twentieth of the frame's height below Top, the
// last on Bottom, none on Top.
std::vector<double> horizontalGridYs(const ChartFrame &frame);

// One bar per y coordinate, half a step wide, from the zero line to the value; the right edge
// of bar i stands on grid line i.
std::vector<ChartBox> histogramBars(const ChartFrame &frame, double step, std::span<const float> ys);
// The curve's points: the first on the frame's left edge, then one step further each.
std::vector<ChartPoint> curvePoints(double step, std::span<const float> ys);

// The pie.
struct PieLayout
{
    double HalfHeight = 0;
    double PlotWidth = 0;
    double cx = 0;
    double cy = 0;
    std::int16_t r = 0; // zero or less: the window is too small for a pie
    ChartBox background;
};

// Rounds to the nearest whole number, halves to the even neighbour (2.5 gives 2, 3.5 gives 4),
// held to the 16-bit range so that a huge window gives the largest radius, not a wrapped one.
std::int16_t roundHalfToEven16(double value);

PieLayout pieLayout(double outerWidth, double outerHeight);

// Radians per data unit for slices of these absolute values. ASSUMPTION: total > 0.
double pieUnit(double total);
// A slice's angle, in single precision as it is stored back into Values.
float sliceAngle(float magnitude, double unit);

// The boundaries of the slices drawn one by one: for every slice but the last, the arc from
// start to end. The first starts just above 0; each end is stored in single precision and is
// the next one's start. The last slice is the rest of the circle and has no arc of its own.
struct SliceArc
{
    double start = 0;
    double end = 0;
};
std::vector<SliceArc> sliceArcs(std::span<const float> angles);

// Which value lies under a point of the window, for the read-out that names it: 1 to n, or 0
// when the point is on no value. The histogram's bar i owns the grid column ending on grid line i,
// from the frame's top to its bottom (the zero line is always within); the curve's nearest point
// is found by x within the frame's height; a slice owns the angles from its first boundary to the
// next, inside the circle.
int barAt(const ChartFrame &frame, double step, int n, double x, double y);
int curvePointAt(const ChartFrame &frame, double step, int n, double x, double y);
int sliceAt(const PieLayout &pie, std::span<const float> angles, double x, double y);
