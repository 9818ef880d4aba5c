// SPDX-License-Identifier: MIT
#pragma once

#include "DrawingSurface.h"

// The charts' fixed numbers and colours, in one place. Lengths are twips.
namespace ChartStyle {

// The chart band starts 500 twips below the top of the window, room for a line of text above
// it, and is half the window's outer height tall, which at the starting size ends above the
// controls at y 4200.
inline constexpr double BandTop = 500;
inline constexpr double PlotLeft = 200;        // a small margin from the window's left edge
inline constexpr double PlotWidthShare = 0.95; // of the outer width; the rest is the margins
inline constexpr int GridRows = 20;            // horizontal grid lines: one every 5% of the data range

// The frame and both grids of the histogram and the curve chart; set as the chart starts,
// before the file is read.
inline constexpr Rgb GridColour{0, 100, 100};
inline constexpr Rgb ZeroLineColour{100, 100, 100}; // grey: it stands out on both backgrounds

inline constexpr Rgb HistogramBackground{0, 128, 64}; // dark green
inline constexpr Rgb BarColour{255, 255, 200};        // pale bars on the dark ground
inline constexpr Rgb CurveBackground{0, 40, 40};      // nearly black, so a thin line shows
inline constexpr Rgb CurveColour{200, 255, 255};

// The pie sits at the left of the chart band, on a grey-green box. Its centre's x comes from
// the window's height and its y from the window's width, as the drawing always did, so the
// pie keeps its place and size on a window of the starting shape.
inline constexpr Rgb PieBackground{64, 128, 128};
inline constexpr Rgb PieColour{255, 255, 128};
inline constexpr double PieBoxLeft = 100;
inline constexpr double PieBoxTop = 400;
inline constexpr double PieCentreYOffset = 2200; // subtracted from half the plot width
inline constexpr double PieMargin = 200;         // the radius keeps this far inside the box
// Radians of the whole pie: 6.283184, a little less than 2 pi (6.2831853...), the value the pie
// has always been drawn with; kept so that every slice boundary stands where it always stood.
inline constexpr double PieFullTurn = 6.283184;
// The first boundary, just above 0: the first slice's radius is drawn at this angle.
inline constexpr double PieFirstBoundary = 0.000001;

} // namespace ChartStyle
