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

// A painter on the backing image in device pixels. It paints through a view of the image's
// pixels that has no device pixel ratio, so no scaling of the painter's own stands between a
// coordinate and its pixel. The pen is cosmetic (width 0), so every line and outline is one
// device pixel wide; no antialiasing, so lines stay crisp instead of smeared over two pixels.
class DevicePainter
{
public:
    explicit DevicePainter(QImage &image)
        : m_view(image.bits(), image.width(), image.height(), image.bytesPerLine(), image.format()),
          m_painter(&m_view)
    {
        m_painter.setRenderHint(QPainter::Antialiasing, false);
    }

    QPainter *operator->() { return &m_painter; }

    void usePen(Rgb colour)
    {
        QPen pen(toQColor(colour));
        pen.setWidth(0);
        m_painter.setPen(pen);
        m_painter.setBrush(Qt::NoBrush);
    }

private:
    QImage m_view;
    QPainter m_painter;
};

QPointF pointOnCircle(QPointF centre, double r, double angle)
{
    // Screen y grows downwards, so counter-clockwise on the screen subtracts the sine.
    return {centre.x() + r * std::cos(angle), centre.y() - r * std::sin(angle)};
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

// The one place where twips become device pixels. A coordinate goes to the nearest pixel, so
// that 2999.9999 and 3000 twips land on the same one: the painter's own rounding differs
// between lines and points and flips at exact pixel edges.
int ImageSurface::toDevice(double twips) const
{
    const double pixels = twips * m_image.devicePixelRatio() / TwipsPerPixel;
    return int(std::lround(std::clamp(pixels, -1.0e6, 1.0e6)));
}

QPoint ImageSurface::toDevice(double x, double y) const
{
    return {toDevice(x), toDevice(y)};
}

QPoint ImageSurface::devicePixelAt(double x, double y) const
{
    return toDevice(x, y);
}

QColor ImageSurface::colourAt(double x, double y) const
{
    const QPoint p = devicePixelAt(x, y);
    if (!m_image.rect().contains(p))
        return {};
    return m_image.pixelColor(p);
}

bool ImageSurface::isBlank(const QRect &logicalRect) const
{
    const qreal ratio = m_image.devicePixelRatio();
    const QRect device = QRect(QPoint(qFloor(logicalRect.left() * ratio), qFloor(logicalRect.top() * ratio)),
                               QSize(qCeil(logicalRect.width() * ratio), qCeil(logicalRect.height() * ratio)))
                             .intersected(m_image.rect());
    const QRgb white = qRgb(255, 255, 255);
    for (int y = device.top(); y <= device.bottom(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(m_image.constScanLine(y));
        for (int x = device.left(); x <= device.right(); ++x) {
            if (row[x] != white)
                return false;
        }
    }
    return true;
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
        DevicePainter painter(m_image);
        painter.usePen(colour);
        painter->drawLine(toDevice(x1, y1), toDevice(x2, y2));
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
        DevicePainter painter(m_image);
        painter.usePen(colour);
        const QPoint a = toDevice(x1, y1), b = toDevice(x2, y2);
        // An outline through both corners: drawRect reaches one pixel past its width.
        painter->drawRect(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()),
                         std::abs(a.y() - b.y()));
    }
    moveTo(x2, y2);
    changed();
}

void ImageSurface::filledBox(double x1, double y1, double x2, double y2, Rgb colour)
{
    {
        DevicePainter painter(m_image);
        // Both corners included, so a box of no height or width still shows as a line.
        const QPoint a = toDevice(x1, y1), b = toDevice(x2, y2);
        painter->fillRect(QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                               QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y()))),
                         toQColor(colour));
    }
    moveTo(x2, y2);
    changed();
}

void ImageSurface::point(double x, double y)
{
    {
        DevicePainter painter(m_image);
        painter.usePen(m_foreColor);
        painter->drawPoint(toDevice(x, y));
    }
    moveTo(x, y);
    changed();
}

void ImageSurface::circle(double cx, double cy, double r)
{
    if (r > 0) {
        DevicePainter painter(m_image);
        painter.usePen(m_foreColor);
        const int radius = toDevice(r);
        painter->drawEllipse(toDevice(cx, cy), radius, radius);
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

        const QPointF centre = toDevice(cx, cy);
        const double radius = toDevice(r);
        const QRectF bounds(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
        QPainterPath path;
        path.arcMoveTo(bounds, from * radiansToDegrees);
        path.arcTo(bounds, from * radiansToDegrees, span * radiansToDegrees);

        DevicePainter painter(m_image);
        painter.usePen(m_foreColor);
        painter->drawPath(path);
        if (start < 0)
            painter->drawLine(centre, pointOnCircle(centre, radius, from).toPoint());
        if (end < 0)
            painter->drawLine(centre, pointOnCircle(centre, radius, to).toPoint());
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
