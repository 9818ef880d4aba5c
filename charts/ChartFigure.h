// SPDX-License-Identifier: MIT
#pragma once

#include "DrawnChart.h"

#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

class QFontMetricsF;

// A chart as a figure for a lab report: the chart cut from the drawing, with a margin that holds
// its labels; above it a title (the data file's name and the chart's kind) and a line that sums
// the data up; for the histogram and the curve the values of the frame's edges, of its zero line
// and of as many grid lines as fit at its left, and the numbers of the values under it; for the
// pie each slice's share outside the circle. The window's messages are no part of it.
//
// Laid out here as plain numbers in the figure's logical pixels; ChartExport paints and writes
// it. The chart itself is not drawn again: its pixels and shapes are the drawing's own.

struct FigureLabel
{
    enum class Kind { Title, Summary, Value, Index, Share };

    Kind kind = Kind::Title;
    QString text;
    QRectF box;          // the text's advance wide, its ascent and descent tall
    double baseline = 0; // y of the text's baseline
    // The edge of the box that stands at the place it labels: AlignLeft, AlignHCenter or
    // AlignRight. Writers that measure text their own way keep that edge where it is.
    Qt::Alignment alignment = Qt::AlignLeft;
};

struct FigureLayout
{
    QSize size;           // of the whole figure
    QRect chart;          // where the chart's pixels stand in the figure
    QRect chartOnDrawing; // the same pixels on the drawing, at a device pixel ratio of 1
    std::vector<FigureLabel> labels;
};

// The chart's pixels on its drawing at this device pixel ratio, as the surface draws them: the
// frame of the histogram and the curve, edges included, or the pie's box together with its
// circle, which a tall window's circle overhangs. ASSUMPTION: chart.kind is not None.
QRect chartPixels(const DrawnChart &chart, qreal devicePixelRatio);

// The figure of a chart drawn on a drawing `drawing` logical pixels large, its labels measured
// with `metrics`; nothing when that drawing is too small for the chart's figure. A figure needs
// the chart whole on the drawing (the frame, or the pie's box and circle, inside it), a frame at
// least as tall as the values at its top and bottom edges one above the other, and as wide as
// the numbers 1 and N side by side under it.
std::optional<FigureLayout> figureLayout(const DrawnChart &chart, QSize drawing,
                                         const QFontMetricsF &metrics);

// "A.DAT 直方图": the data file's name without its folder, and the chart's kind.
QString figureTitle(const DrawnChart &chart);

// A grid line's value as the axis writes it: as many decimals as tell lines `step` apart, never
// an exponent within the range a student's data have ("1599", "6.65", "-0.5").
QString axisNumber(double value, double step);
