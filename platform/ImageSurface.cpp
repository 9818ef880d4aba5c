#include "ImageSurface.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

QColor toQColor(Rgb c)
{
    return QColor(c.red, c.green, c.blue);
}

// A painter on the backing image whose user units are twips. The pen is cosmetic (width 0),
// so every line and outline is one device pixel wide whatever the scale; no antialiasing,
// so lines stay crisp instead of smeared over two pixels.
class TwipPainter : public QPainter
{
public:
    explicit TwipPainter(QImage *image) : QPainter(image)
    {
        scale(1.0 / ImageSurface::TwipsPerPixel, 1.0 / ImageSurface::TwipsPerPixel);
        setRenderHint(QPainter::Antialiasing, false);
    }

    void usePen(Rgb colour)
    {
        QPen pen(toQColor(colour));
        pen.setWidth(0);
        pen.setCapStyle(Qt::SquareCap);
        setPen(pen);
        setBrush(Qt::NoBrush);
    }
};

QPointF pointOnCircle(double cx, double cy, double r, double angle)
{
    // Screen y grows downwards, so counter-clockwise on the screen subtracts the sine.
    return {cx + r * std::cos(angle), cy - r * std::sin(angle)};
}

constexpr double radiansToDegrees = 180.0 / std::numbers::pi;

} // namespace

ImageSurface::ImageSurface(std::function<QSizeF()> outerSizeInPixels)
    : m_outerSizeInPixels(std::move(outerSizeInPixels))
{
}

void ImageSurface::ensureSize(QSize logicalSize, qreal devicePixelRatio)
{
    const QSizeF current = m_image.isNull() ? QSizeF() : m_image.deviceIndependentSize();
    const QSize wanted(std::max(logicalSize.width(), qCeil(current.width())),
                       std::max(logicalSize.height(), qCeil(current.height())));
    if (!m_image.isNull() && m_image.devicePixelRatio() == devicePixelRatio
        && wanted.width() <= current.width() && wanted.height() <= current.height())
        return;

    QImage grown(wanted * devicePixelRatio, QImage::Format_RGB32);
    grown.setDevicePixelRatio(devicePixelRatio);
    grown.fill(Qt::white);
    if (!m_image.isNull()) {
        QPainter painter(&grown);
        painter.drawImage(QPointF(0, 0), m_image);
    }
    m_image = std::move(grown);
    changed();
}

QPoint ImageSurface::devicePixelAt(double x, double y) const
{
    const double scale = m_image.devicePixelRatio() / TwipsPerPixel;
    return {int(std::floor(x * scale)), int(std::floor(y * scale))};
}

QColor ImageSurface::colourAt(double x, double y) const
{
    const QPoint p = devicePixelAt(x, y);
    if (!m_image.rect().contains(p))
        return {};
    return m_image.pixelColor(p);
}

void ImageSurface::changed()
{
    if (onChanged)
        onChanged();
}

void ImageSurface::moveTo(double x, double y)
{
    m_currentX = x;
    m_currentY = y;
}

void ImageSurface::clear()
{
    m_image.fill(Qt::white);
    moveTo(0, 0);
    changed();
}

double ImageSurface::outerWidth() const
{
    return m_outerSizeInPixels().width() * TwipsPerPixel;
}

double ImageSurface::outerHeight() const
{
    return m_outerSizeInPixels().height() * TwipsPerPixel;
}

void ImageSurface::line(double x1, double y1, double x2, double y2, Rgb colour)
{
    {
        TwipPainter painter(&m_image);
        painter.usePen(colour);
        painter.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    }
    moveTo(x2, y2);
    changed();
}

void ImageSurface::lineTo(double x2, double y2)
{
    line(m_currentX, m_currentY, x2, y2, m_foreColor);
}

void ImageSurface::box(double x1, double y1, double x2, double y2, Rgb colour)
{
    {
        TwipPainter painter(&m_image);
        painter.usePen(colour);
        painter.drawRect(QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized());
    }
    moveTo(x2, y2);
    changed();
}

void ImageSurface::filledBox(double x1, double y1, double x2, double y2, Rgb colour)
{
    {
        TwipPainter painter(&m_image);
        painter.usePen(colour);
        painter.setBrush(toQColor(colour));
        // Outline and fill together, so that a box of no height or width still shows as a line.
        painter.drawRect(QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized());
    }
    moveTo(x2, y2);
    changed();
}

void ImageSurface::point(double x, double y)
{
    {
        TwipPainter painter(&m_image);
        painter.usePen(m_foreColor);
        painter.drawPoint(QPointF(x, y));
    }
    moveTo(x, y);
    changed();
}

void ImageSurface::circle(double cx, double cy, double r)
{
    if (r > 0) {
        TwipPainter painter(&m_image);
        painter.usePen(m_foreColor);
        painter.drawEllipse(QPointF(cx, cy), r, r);
    }
    moveTo(cx, cy);
    changed();
}

void ImageSurface::arc(double cx, double cy, double r, double start, double end)
{
    if (r > 0) {
        const double from = std::abs(start);
        const double to = std::abs(end);
        double span = to - from;
        if (span < 0)
            span += 2 * std::numbers::pi; // counter-clockwise through angle 0

        const QRectF bounds(cx - r, cy - r, 2 * r, 2 * r);
        QPainterPath path;
        path.arcMoveTo(bounds, from * radiansToDegrees);
        path.arcTo(bounds, from * radiansToDegrees, span * radiansToDegrees);

        TwipPainter painter(&m_image);
        painter.usePen(m_foreColor);
        painter.drawPath(path);
        if (start < 0)
            painter.drawLine(QPointF(cx, cy), pointOnCircle(cx, cy, r, from));
        if (end < 0)
            painter.drawLine(QPointF(cx, cy), pointOnCircle(cx, cy, r, to));
    }
    moveTo(cx, cy);
    changed();
}

void ImageSurface::printText(const QString &text)
{
    const QFontMetricsF metrics(m_font, &m_image);
    {
        // Text is laid out in logical pixels, so it keeps the window font's size and stays
        // sharp at any device pixel ratio.
        QPainter painter(&m_image);
        painter.setFont(m_font);
        painter.setPen(toQColor(m_foreColor));
        const QPointF topLeft(m_currentX / TwipsPerPixel, m_currentY / TwipsPerPixel);
        painter.drawText(topLeft + QPointF(0, metrics.ascent()), text);
    }
    moveTo(0, m_currentY + metrics.lineSpacing() * TwipsPerPixel);
    changed();
}
