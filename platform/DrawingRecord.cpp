// SPDX-License-Identifier: MIT
#include "DrawingRecord.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

// The logical pixel on which the image surface puts a coordinate at a device pixel ratio of 1.
double pixel(double twips)
{
    // Twips to a whole logical pixel: 22 twips is 1.47 and gives 1, 23 is 1.53 and gives 2. The
    // clamp keeps a stray coordinate within what lround can return.
    return double(std::lround(std::clamp(twips / ImageSurface::TwipsPerPixel, -1.0e6, 1.0e6)));
}

QColor toQColor(Rgb c)
{
    return QColor(c.red, c.green, c.blue);
}

// Pixels a to b, both included, as the image surface fills them for a box or a straight line.
QRectF pixels(QPointF a, QPointF b)
{
    // Both corners count, hence the +1: a=(3,5), b=(3,9) gives x 3 to 4 and y 5 to 10, a column
    // one pixel wide and five tall. The order of a and b does not matter.
    return QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                  QPointF(std::max(a.x(), b.x()) + 1, std::max(a.y(), b.y()) + 1));
}

// Added to a pixel's corner, it gives that pixel's centre, so a one-pixel pen covers the pixel
// instead of straddling two.
const QPointF PixelCentre(0.5, 0.5);

class PainterShapes final : public DrawingRecord::Shapes
{
public:
    PainterShapes(QPainter &painter, const QFont &font) : m_painter(painter), m_font(font) {}

    void fill(const QRectF &rect, Rgb colour) override { m_painter.fillRect(rect, toQColor(colour)); }

    void line(QPointF a, QPointF b, Rgb colour) override
    {
        // The square cap reaches half a pixel past each end centre, so the end pixels are covered
        // whole.
        m_painter.setPen(QPen(toQColor(colour), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        m_painter.drawLine(a, b);
    }

    void circle(QPointF centre, double radius, Rgb colour) override
    {
        // Only an outline: paint() sets no brush before the shapes are drawn.
        m_painter.setPen(QPen(toQColor(colour), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        m_painter.drawEllipse(centre, radius, radius);
    }

    void arc(QPointF centre, double radius, double from, double span, Rgb colour) override
    {
        m_painter.setPen(QPen(toQColor(colour), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        const QRectF bounds(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
        // The path must start where the arc begins, or arcTo would first draw a line from the
        // origin. The sine is negated because y runs downwards while the angles turn
        // counter-clockwise on the screen.
        QPainterPath path(centre + QPointF(radius * std::cos(from), -radius * std::sin(from)));
        path.arcTo(bounds, from * 180 / std::numbers::pi, span * 180 / std::numbers::pi);
        m_painter.drawPath(path);
    }

    void text(QPointF topLeft, const QString &text, Rgb colour) override
    {
        // Fonts are looked at only here: a picture without text needs no font database.
        const QFontMetricsF metrics(m_font, m_painter.device());
        m_painter.setPen(toQColor(colour));
        // drawText places the baseline, so the ascent brings the text's top to topLeft.
        m_painter.drawText(topLeft + QPointF(0, metrics.ascent()), text);
    }

private:
    QPainter &m_painter;
    // Held by reference: the font given to paint() must outlive these shapes.
    const QFont &m_font;
};

} // namespace

void DrawingRecord::shapes(Shapes &out) const
{
    for (const Operation &op : m_operations) {
        // For a circle or an arc only `a` is the centre; x2 holds the radius.
        const QPointF a(pixel(op.x1), pixel(op.y1));
        const QPointF b(pixel(op.x2), pixel(op.y2));
        switch (op.kind) {
        case Kind::Line:
            // A horizontal or vertical line is filled as a pixel rectangle, exactly as the image
            // surface fills it. A slanting one is stroked between pixel centres.
            if (a.x() == b.x() || a.y() == b.y())
                out.fill(pixels(a, b), op.colour);
            else
                out.line(a + PixelCentre, b + PixelCentre, op.colour);
            break;
        case Kind::Box:
            // Four edges, each with both its corners, so every corner is filled twice in the same
            // colour.
            out.fill(pixels(a, QPointF(b.x(), a.y())), op.colour);
            out.fill(pixels(QPointF(b.x(), a.y()), b), op.colour);
            out.fill(pixels(b, QPointF(a.x(), b.y())), op.colour);
            out.fill(pixels(QPointF(a.x(), b.y()), a), op.colour);
            break;
        case Kind::FilledBox:
            out.fill(pixels(a, b), op.colour);
            break;
        case Kind::Point:
            out.fill(pixels(a, a), op.colour);
            break;
        case Kind::Circle:
        case Kind::Arc: {
            const double radius = pixel(op.x2);
            // A radius that rounds to nothing is skipped: 5 twips gives 0.33 and then 0.
            if (op.x2 <= 0 || radius <= 0)
                break;
            const QPointF centre = a + PixelCentre;
            if (op.kind == Kind::Circle) {
                out.circle(centre, radius, op.colour);
                break;
            }
            const double from = std::abs(op.start);
            const double to = std::abs(op.end);
            // For example, start 5.5 and end 0.5 give −5, and adding 2π makes about 1.28. Equal
            // angles give a span of 0.
            double span = to - from;
            if (span < 0)
                span += 2 * std::numbers::pi; // counter-clockwise through angle 0
            out.arc(centre, radius, from, span, op.colour);
            // A negative angle asks for the radius to that end too.
            const auto onCircle = [&](double angle) {
                return centre + QPointF(radius * std::cos(angle), -radius * std::sin(angle));
            };
            // The radii come after the arc. They use line(), so they are stroked even when level.
            if (op.start < 0)
                out.line(centre, onCircle(from), op.colour);
            if (op.end < 0)
                out.line(centre, onCircle(to), op.colour);
            break;
        }
        case Kind::Text:
            // A message line: its white ground, then the text from the ground's top left, as the
            // image surface lays it out.
            out.fill(QRectF(QPointF(op.x1, op.y1) / ImageSurface::TwipsPerPixel,
                            QPointF(op.x2, op.y2) / ImageSurface::TwipsPerPixel),
                     Rgb{255, 255, 255});
            out.text(QPointF(op.x1, op.y1) / ImageSurface::TwipsPerPixel, op.text, op.colour);
            break;
        }
    }
}

void DrawingRecord::paint(QPainter &painter, QSize logicalSize, const QFont &font) const
{
    // Saved and restored so the font, pen and brush set here do not stay on the caller's painter.
    painter.save();
    painter.setFont(font);
    // White first, as a cleared surface is.
    painter.fillRect(QRect(QPoint(0, 0), logicalSize), Qt::white);
    painter.setBrush(Qt::NoBrush);
    PainterShapes out(painter, font);
    shapes(out);
    painter.restore();
}

void RecordedImageSurface::clear()
{
    // The record is emptied with the pixels, so it holds only what came after the last clear.
    m_record.clear();
    ImageSurface::clear();
}

void RecordedImageSurface::line(double x1, double y1, double x2, double y2, Rgb colour)
{
    if (m_recording)
        m_record.add({DrawingRecord::Kind::Line, x1, y1, x2, y2, 0, 0, colour, {}});
    ImageSurface::line(x1, y1, x2, y2, colour);
}

void RecordedImageSurface::box(double x1, double y1, double x2, double y2, Rgb colour)
{
    if (m_recording)
        m_record.add({DrawingRecord::Kind::Box, x1, y1, x2, y2, 0, 0, colour, {}});
    ImageSurface::box(x1, y1, x2, y2, colour);
}

void RecordedImageSurface::filledBox(double x1, double y1, double x2, double y2, Rgb colour)
{
    if (m_recording)
        m_record.add({DrawingRecord::Kind::FilledBox, x1, y1, x2, y2, 0, 0, colour, {}});
    ImageSurface::filledBox(x1, y1, x2, y2, colour);
}

void RecordedImageSurface::point(double x, double y)
{
    if (m_recording)
        m_record.add({DrawingRecord::Kind::Point, x, y, x, y, 0, 0, foreColor(), {}});
    ImageSurface::point(x, y);
}

void RecordedImageSurface::circle(double cx, double cy, double r)
{
    if (m_recording)
        m_record.add({DrawingRecord::Kind::Circle, cx, cy, r, 0, 0, 0, foreColor(), {}});
    ImageSurface::circle(cx, cy, r);
}

void RecordedImageSurface::arc(double cx, double cy, double r, double start, double end)
{
    if (m_recording)
        m_record.add({DrawingRecord::Kind::Arc, cx, cy, r, 0, start, end, foreColor(), {}});
    ImageSurface::arc(cx, cy, r, start, end);
}

void RecordedImageSurface::printText(const QString &text)
{
    // Drawn first: the record is rebuilt from the lines that the surface has just wrapped and
    // kept.
    ImageSurface::printText(text);
    if (!m_recording)
        return;
    // The message lines as they now stand: a long message wraps, and the oldest lines give way
    // to new ones, so the record keeps the lines shown, not each call.
    m_record.removeText();
    for (const MessageLine &line : messageLines()) {
        // The ground is in logical pixels and goes back to twips, the unit the record holds;
        // shapes() divides it again.
        const QRectF ground(line.ground.topLeft() * TwipsPerPixel, line.ground.bottomRight() * TwipsPerPixel);
        m_record.add({DrawingRecord::Kind::Text, ground.left(), ground.top(), ground.right(), ground.bottom(),
                      0, 0, MessageInk, line.text});
    }
}
