// SPDX-License-Identifier: MIT
#pragma once

#include "ChartGeometry.h"
#include "DrawingSurface.h"
#include "FormState.h"

#include <optional>
#include <span>
#include <vector>

// The three charts of the data file named by fn, drawn onto the surface in the band above the
// window's controls, and the steps they are made of. Each chart clears the surface first and
// reads the file afresh; afterwards Values holds y coordinates (histogram, curve) or slice angles
// (pie), not the data. A chart that cannot be drawn prints why instead and draws nothing.

enum class ChartKind { Histogram, Curve };

// The data of a histogram or a curve chart, read and scaled into the window.
struct ScaledChart
{
    ChartKind kind = ChartKind::Histogram;
    ChartFrame frame;
    double step = 0;           // between two values, from the count as written in the file
    std::span<const float> ys; // Values[1..n], now the y coordinate of each value
    std::vector<float> values; // the file's values, for the read-out that names them
};

// Loading: clears the surface, reads the data file, finds the smallest and largest value and
// turns every value into the y coordinate it is drawn at. Empty, with the reason printed, when
// the chart cannot be drawn.
std::optional<ScaledChart> loadAndScale(FormState &state, DrawingSurface &surface, ChartKind kind);
void drawBackground(DrawingSurface &surface, const ScaledChart &chart);
// A vertical line at every value's x, then twenty horizontal ones down to the frame's bottom.
void drawGrid(DrawingSurface &surface, const ScaledChart &chart);
void drawBars(DrawingSurface &surface, const ScaledChart &chart);
void drawCurveLine(DrawingSurface &surface, const ScaledChart &chart);
void drawFrame(DrawingSurface &surface, const ScaledChart &chart);
void drawZeroLine(DrawingSurface &surface, const ScaledChart &chart);

// The data of a pie: every value's share of the whole as a slice angle, and where the pie goes.
struct PieChart
{
    PieLayout layout;
    std::span<const float> angles; // Values[1..n], now the angle of each slice
    std::vector<float> values;     // the file's values, for the read-out that names them
    double total = 0;              // the sum of their sizes
};

// Loading: clears the surface, reads the data file and turns every value's size into its
// slice's angle. Empty, with the reason printed, when the pie cannot be drawn.
std::optional<PieChart> loadPie(FormState &state, DrawingSurface &surface);
void drawPieBackground(DrawingSurface &surface, const PieChart &pie);
// The circle, then the two radii of every slice but the last, which is the rest of the circle.
void drawSlices(DrawingSurface &surface, const PieChart &pie);

// Each chart whole, step by step as above; what it drew, for a figure of it (DrawnChart.h), or a
// chart of no kind when it printed why it drew none.
struct DrawnChart;
DrawnChart drawHistogram(FormState &state, DrawingSurface &surface);
DrawnChart drawCurve(FormState &state, DrawingSurface &surface);
DrawnChart drawPie(FormState &state, DrawingSurface &surface);
