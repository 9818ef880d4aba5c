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
    return double(std::lround(std::clamp(twips / ImageSurface::TwipsPerPixel, -1.0e6, 1.0e6)));
}

QColor toQColor(Rgb c)
{
    return QColor(c.red, c.green, c.blue);
}

// Pixels a to b, both included, as the image surface fills them for a box or a straight line.
void fillPixels(QPainter &painter, double ax, double ay, double bx, double by, Rgb colour)
{
    const QRectF r(QPointF(std::min(ax, bx), std::min(ay, by)),
                   QPointF(std::max(ax, bx) + 1, std::max(ay, by) + 1));
    painter.fillRect(r, toQColor(colour));
}

// A one-pixel line through the centres of the pixels at both ends.
void strokeLine(QPainter &painter, QPointF a, QPointF b, Rgb colour)
{
    if (a.x() == b.x() || a.y() == b.y()) {
        fillPixels(painter, a.x(), a.y(), b.x(), b.y(), colour);
        return;
    }
    painter.setPen(QPen(toQColor(colour), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawLine(a + QPointF(0.5, 0.5), b + QPointF(0.5, 0.5));
}

double degrees(double radians)
{
    return radians * 180 / std::numbers::pi;
}

} // namespace

void DrawingRecord::paint(QPainter &painter, QSize logicalSize, const QFont &font) const
{
    painter.save();
    painter.setFont(font); // a vector file writes the font's size with every shape
    painter.fillRect(QRect(QPoint(0, 0), logicalSize), Qt::white);
    painter.setBrush(Qt::NoBrush);
    for (const Operation &op : m_operations) {
        const QPointF a(pixel(op.x1), pixel(op.y1));
        const QPointF b(pixel(op.x2), pixel(op.y2));
        switch (op.kind) {
        case Kind::Line:
            strokeLine(painter, a, b, op.colour);
            break;
        case Kind::Box:
            fillPixels(painter, a.x(), a.y(), b.x(), a.y(), op.colour);
            fillPixels(painter, b.x(), a.y(), b.x(), b.y(), op.colour);
            fillPixels(painter, b.x(), b.y(), a.x(), b.y(), op.colour);
            fillPixels(painter, a.x(), b.y(), a.x(), a.y(), op.colour);
            break;
        case Kind::FilledBox:
            fillPixels(painter, a.x(), a.y(), b.x(), b.y(), op.colour);
            break;
        case Kind::Point:
            fillPixels(painter, a.x(), a.y(), a.x(), a.y(), op.colour);
            break;
        case Kind::Circle:
        case Kind::Arc: {
            const double radius = pixel(op.x2);
            if (op.x2 <= 0 || radius <= 0)
                break;
            const QPointF centre = a + QPointF(0.5, 0.5);
            const QRectF bounds(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
            painter.setPen(QPen(toQColor(op.colour), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            if (op.kind == Kind::Circle) {
                painter.drawEllipse(bounds);
                break;
            }
            const double from = std::abs(op.start);
            const double to = std::abs(op.end);
            double span = to - from;
            if (span < 0)
                span += 2 * std::numbers::pi; // counter-clockwise through angle 0
            const auto onCircle = [&](double angle) {
                return centre + QPointF(radius * std::cos(angle), -radius * std::sin(angle));
            };
            QPainterPath path(onCircle(from));
            path.arcTo(bounds, degrees(from), degrees(span));
            painter.drawPath(path);
            if (op.start < 0)
                painter.drawLine(centre, onCircle(from));
            if (op.end < 0)
                painter.drawLine(centre, onCircle(to));
            break;
        }
        case Kind::Text: {
            // Laid out as the image surface lays it out: from the exact position, in logical
            // pixels, the baseline one ascent below. (Fonts are looked at only here: a picture
            // without text needs no font database.)
            const QFontMetricsF metrics(font, painter.device());
            painter.setFont(font);
            painter.setPen(toQColor(op.colour));
            painter.drawText(QPointF(op.x1 / ImageSurface::TwipsPerPixel,
                                     op.y1 / ImageSurface::TwipsPerPixel + metrics.ascent()),
                             op.text);
            break;
        }
        }
    }
    painter.restore();
}

void RecordedImageSurface::clear()
{
    m_record.clear();
    ++m_clears;
    ImageSurface::clear();
}

void RecordedImageSurface::line(double x1, double y1, double x2, double y2, Rgb colour)
{
    m_record.add({DrawingRecord::Kind::Line, x1, y1, x2, y2, 0, 0, colour, {}});
    ImageSurface::line(x1, y1, x2, y2, colour);
}

void RecordedImageSurface::box(double x1, double y1, double x2, double y2, Rgb colour)
{
    m_record.add({DrawingRecord::Kind::Box, x1, y1, x2, y2, 0, 0, colour, {}});
    ImageSurface::box(x1, y1, x2, y2, colour);
}

void RecordedImageSurface::filledBox(double x1, double y1, double x2, double y2, Rgb colour)
{
    m_record.add({DrawingRecord::Kind::FilledBox, x1, y1, x2, y2, 0, 0, colour, {}});
    ImageSurface::filledBox(x1, y1, x2, y2, colour);
}

void RecordedImageSurface::point(double x, double y)
{
    m_record.add({DrawingRecord::Kind::Point, x, y, x, y, 0, 0, foreColor(), {}});
    ImageSurface::point(x, y);
}

void RecordedImageSurface::circle(double cx, double cy, double r)
{
    m_record.add({DrawingRecord::Kind::Circle, cx, cy, r, 0, 0, 0, foreColor(), {}});
    ImageSurface::circle(cx, cy, r);
}

void RecordedImageSurface::arc(double cx, double cy, double r, double start, double end)
{
    m_record.add({DrawingRecord::Kind::Arc, cx, cy, r, 0, start, end, foreColor(), {}});
    ImageSurface::arc(cx, cy, r, start, end);
}

void RecordedImageSurface::printText(const QString &text)
{
    m_record.add({DrawingRecord::Kind::Text, currentX(), currentY(), 0, 0, 0, 0, foreColor(), text});
    ImageSurface::printText(text);
}
