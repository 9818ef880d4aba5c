#pragma once

#include "ImageSurface.h"

#include <QFont>
#include <QString>

#include <vector>

class QPainter;

// What was drawn on a surface since it was last cleared, as the surface's own operations in
// twips with their colours resolved. Painted onto a QPainter it gives the surface's picture as
// vector shapes, for SVG, PDF and the printer.
class DrawingRecord
{
public:
    enum class Kind { Line, Box, FilledBox, Point, Circle, Arc, Text };

    struct Operation
    {
        Kind kind;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0; // a circle or arc: centre, radius in x2; text: where
        double start = 0, end = 0;             // an arc's angles, signed as they were asked for
        Rgb colour;
        QString text;
    };

    void clear() { m_operations.clear(); }
    void add(Operation operation) { m_operations.push_back(std::move(operation)); }
    const std::vector<Operation> &operations() const { return m_operations; }

    // Paints the record as vector shapes on white, in logical pixels (15 twips each), each
    // shape on the pixels the image surface fills at a device pixel ratio of 1, so that a
    // rasterised copy matches the surface's image. Text in `font`.
    void paint(QPainter &painter, QSize logicalSize, const QFont &font) const;

private:
    std::vector<Operation> m_operations;
};

// An image surface that also keeps the record of what was drawn on it since the last clear, so
// the picture can leave the window as vector shapes too.
class RecordedImageSurface : public ImageSurface
{
public:
    using ImageSurface::ImageSurface;

    const DrawingRecord &record() const { return m_record; }
    // How many times the surface was cleared: a picture named after a chart stays that chart's
    // only while this has not moved.
    int clears() const { return m_clears; }

    using ImageSurface::filledBox;
    using ImageSurface::line;
    using ImageSurface::printText;
    void clear() override;
    void line(double x1, double y1, double x2, double y2, Rgb colour) override;
    void box(double x1, double y1, double x2, double y2, Rgb colour) override;
    void filledBox(double x1, double y1, double x2, double y2, Rgb colour) override;
    void point(double x, double y) override;
    void circle(double cx, double cy, double r) override;
    void arc(double cx, double cy, double r, double start, double end) override;
    void printText(const QString &text) override;
    // lineTo is the image surface's own: it draws through line(), which records it.

protected:
    DrawingRecord m_record;

private:
    int m_clears = 0;
};
