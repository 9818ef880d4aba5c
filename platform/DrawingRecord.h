// SPDX-License-Identifier: MIT
#pragma once

#include "ImageSurface.h"

#include <QFont>
#include <QPointF>
#include <QRectF>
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
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0; // a circle or arc: centre, radius in x2; text: its ground
        double start = 0, end = 0;             // an arc's angles, signed as they were asked for
        Rgb colour;
        QString text;
    };

    void clear() { m_operations.clear(); }
    void removeText()
    {
        std::erase_if(m_operations, [](const Operation &op) { return op.kind == Kind::Text; });
    }
    void add(Operation operation) { m_operations.push_back(std::move(operation)); }
    const std::vector<Operation> &operations() const { return m_operations; }

    // The record as vector shapes in logical pixels (15 twips each), each on the pixels the
    // image surface fills at a device pixel ratio of 1, so that a rasterised copy matches the
    // surface's image. One geometry for every vector output.
    class Shapes
    {
    public:
        virtual ~Shapes() = default;
        virtual void fill(const QRectF &rect, Rgb colour) = 0;
        // One pixel wide, from centre to centre of the end pixels, ends squared off.
        virtual void line(QPointF a, QPointF b, Rgb colour) = 0;
        // One pixel wide. An arc runs counter-clockwise on the screen, angles in radians.
        virtual void circle(QPointF centre, double radius, Rgb colour) = 0;
        virtual void arc(QPointF centre, double radius, double from, double span, Rgb colour) = 0;
        // At this top left in logical pixels, as printText lays a line out.
        virtual void text(QPointF topLeft, const QString &text, Rgb colour) = 0;
    };
    void shapes(Shapes &out) const;

    // Paints the shapes on white with a painter, text in `font`.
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
    bool m_recording = true; // off where only the pixels are wanted
};
