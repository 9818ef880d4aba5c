// SPDX-License-Identifier: MIT
#pragma once

#include "ChartFigure.h"
#include "DataFile.h"
#include "DrawingRecord.h"

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

#include <optional>

class QPainter;

// A chart leaves the window as a figure (ChartFigure.h): written as PNG, SVG or PDF, put on the
// clipboard, or painted onto any other device (a printer).

enum class ChartFileFormat { Png, Svg, Pdf };

// The format a file name asks for by its extension, whatever its case; nothing for any other.
std::optional<ChartFileFormat> chartFileFormatOf(const QString &path);

// A figure and what it is made of: the drawing's pixels (for PNG and the clipboard) and its
// shapes (for SVG, PDF and the printer), both without the messages printed over the chart.
struct ChartFigure
{
    FigureLayout layout;
    QImage drawing;    // at the surface's device pixel ratio
    QRect chartPixels; // the chart on `drawing`, in its device pixels
    DrawingRecord shapes;
    QFont font; // of the labels
};

// The labels' font: the window's `font`, its letters' outlines as they are, not hinted to the
// screen's pixel grid. A figure is scaled, printed and pasted, where hinting buys nothing (its
// PDF and SVG are unhinted anyway), and hinting each glyph was a fifth of the command line's
// whole work.
QFont figureFont(QFont font);

// The figure of `chart`, drawn on `surface` and not cleared since; nothing when the surface is
// too small to hold it (figureLayout()).
std::optional<ChartFigure> figureOf(const RecordedImageSurface &surface, const DrawnChart &chart,
                                    const QFont &font);
// The same figure from the drawing's shapes alone, drawn for a drawing `drawing` logical pixels
// large: for SVG, PDF and the printer, which need no pixels, so that a surface that recorded
// without any makes it. It has no `drawing`, so no image: figureImage() gives none.
std::optional<ChartFigure> figureOfShapes(const DrawingRecord &record, QSize drawing, const DrawnChart &chart,
                                          const QFont &font);

// The figure as pixels at the drawing's device pixel ratio: the chart's pixels are the drawing's
// own, the labels are text drawn in the window's ink at logical sizes, so a ratio of 2 doubles
// them crisply. A null image when there are no pixels to take or no memory for them.
QImage figureImage(const ChartFigure &figure);

// The file's bytes. PNG: figureImage(), marked with its device pixel ratio so a viewer shows it
// at its logical size. SVG (written here) and PDF (Qt's writer): every line, box and arc a vector
// shape, every label text, one logical pixel to a unit (1/96 inch). Empty when there was no
// memory for them: they are made in memory, where nothing else fails.
QByteArray chartFileBytes(const ChartFigure &figure, ChartFileFormat format);

// The figure as vector shapes and text, its top left at the painter's origin, one logical pixel
// to a unit.
void paintFigure(QPainter &painter, const ChartFigure &figure);

// The figure as a figure stands on a page of a report: at the top, centred across, at its own
// size (a logical pixel is 1/96 inch, so its labels print at 9 points), smaller only when the
// page is smaller. `page` is the printable area in the painter's coordinates, `dotsPerInch`
// theirs.
void printFigure(QPainter &painter, const ChartFigure &figure, const QRectF &page, double dotsPerInch);

// The image as it goes into a PNG: losslessly with a palette when it has at most 256 colours,
// so that libpng skips its filter search, which on a true-colour image costs more than the
// compression; marked with its device pixel ratio. A null image when there is no memory for it.
QImage pngImage(const QImage &image);
// The figure as it goes into a PNG: figureImage() with a palette. The chart's colours are kept
// exactly; the labels' antialiased edges can bring a few shades more than a palette holds, and
// the rarest of them then take the nearest shade kept. A null image when there is no memory
// for it or for its palette.
QImage figurePngImage(const ChartFigure &figure);
// The PNG of an image made by pngImage(); empty for a null image.
QByteArray pngBytes(const QImage &prepared);

// Writes the figure into a file of the format its name asks for, replacing the file whole or
// leaving it untouched, as every data-file write does.
WriteStatus saveChart(const ChartFigure &figure, const QString &path);

// Whether a PDF was written to its end: its last line is %%EOF, and the cross-reference table
// that its trailer points to stands there. A writer that lost bytes on the way (a full disk
// under Qt's printer, which does not say so) leaves no such file.
bool isWholePdf(QByteArrayView pdf);
