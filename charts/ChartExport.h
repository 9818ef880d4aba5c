// SPDX-License-Identifier: MIT
#pragma once

#include "DataFile.h"
#include "DrawingRecord.h"

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

class QPainter;

// A chart leaves the window: the picture of a drawing surface written as PNG, SVG or PDF, or
// painted onto any other device (a printer).

enum class ChartFileFormat { Png, Svg, Pdf };

// The format a file name asks for by its extension, whatever its case; nothing for any other.
std::optional<ChartFileFormat> chartFileFormatOf(const QString &path);

// What the window shows of a surface at its current size: the top left of the backing image
// (which may be larger than the window) at the image's device pixel ratio, and the record of
// the drawing for the vector formats.
struct ChartPicture
{
    QImage image;
    const DrawingRecord *record = nullptr;
    QSize logicalSize;
    QFont font; // of any printed text
};

ChartPicture pictureOf(const RecordedImageSurface &surface, QSize logicalSize, const QFont &font);

// The file's bytes. PNG: the image pixel for pixel, marked with its device pixel ratio so a
// viewer shows it at the window's size. SVG (written here) and PDF (Qt's writer): every line,
// box, arc and text as a vector shape, one logical pixel to a unit (1/96 inch). Empty when the
// encoder failed.
QByteArray chartFileBytes(const ChartPicture &picture, ChartFileFormat format);

// The image as it goes into a PNG: losslessly with a palette when it has at most 256 colours
// (a chart has a handful), so that libpng skips its filter search, which on a true-colour image
// costs more than the compression; marked with its device pixel ratio.
QImage pngImage(const QImage &image);
// The PNG of an image made by pngImage().
QByteArray pngBytes(const QImage &prepared);

// The picture as vector shapes, as large as fits `target` (in the painter's coordinates)
// keeping its shape, centred.
void paintChart(QPainter &painter, const ChartPicture &picture, const QRectF &target);

// Writes the picture into a file of the format its name asks for, replacing the file whole or
// leaving it untouched, as every data-file write does.
WriteStatus saveChart(const ChartPicture &picture, const QString &path);
