// SPDX-License-Identifier: MIT
#include "ImageSurface.h"

#include "Messages.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>
#include <numbers>

namespace {

QColor toQColor(Rgb c)
{
    return QColor(c.red, c.green, c.blue);
}

QPointF pointOnCircle(QPointF centre, double r, double angle)
{
    // Screen y grows downwards, so counter-clockwise on the screen subtracts the sine.
    return {centre.x() + r * std::cos(angle), centre.y() - r * std::sin(angle)};
}

} // namespace

ImageSurface::ImageSurface(std::function<QSizeF()> outerSizeInPixels) :
    m_outerSizeInPixels(std::move(outerSizeInPixels))
{
}

void ImageSurface::limitToScreens(QSize smallest)
{
    m_largest = &ImageSurface::screensCombinedSize;
    m_smallest = smallest;
}

void ImageSurface::setSizeLimit(QSize largest, QSize smallest)
{
    m_largest = [largest] { return largest; };
    m_smallest = smallest;
}

QSize ImageSurface::screensCombinedSize()
{
    QRect combined;
    for (const QScreen *screen : QGuiApplication::screens())
        combined |= screen->geometry();
    return combined.size();
}

// The largest image worth keeping, in logical pixels; empty when there is no limit.
QSize ImageSurface::sizeLimit() const
{
    if (!m_largest)
        return {};
    const QSize largest = m_largest();
    if (largest.isEmpty())
        return {}; // no screen to go by
    return largest.expandedTo(m_smallest);
}

namespace {

int roundUpToStep(int pixels, int step)
{
    return int((qint64(pixels) + step - 1) / step * step);
}

qint64 area(QSize size)
{
    return qint64(size.width()) * size.height();
}

} // namespace

void ImageSurface::ensureSize(QSize logicalSize, qreal devicePixelRatio)
{
    const QSize limit = sizeLimit();
    QSize logical = logicalSize.expandedTo(m_smallest);
    if (!limit.isEmpty())
        logical = logical.boundedTo(limit);
    const QSize wanted(qCeil(logical.width() * devicePixelRatio), qCeil(logical.height() * devicePixelRatio));
    if (wanted.isEmpty())
        return;

    const bool sameRatio = !m_image.isNull() && m_image.devicePixelRatio() == devicePixelRatio;
    const QSize current = m_image.size();
    const bool fits = wanted.width() <= current.width() && wanted.height() <= current.height();
    // "Well below": under half the image's area. A window a little smaller than its image
    // keeps it, so that dragging an edge to and fro does not reallocate.
    const bool wasteful = area(wanted) * 2 < area(current);
    if (sameRatio && fits && !wasteful)
        return;

    QSize size = wanted;
    if (sameRatio) {
        // A step at a time, up to the limit: the next few hundred pixels of a drag need nothing new.
        size = QSize(roundUpToStep(wanted.width(), GrowthStep), roundUpToStep(wanted.height(), GrowthStep));
        if (!limit.isEmpty())
            size = size.boundedTo(
                QSize(qCeil(limit.width() * devicePixelRatio), qCeil(limit.height() * devicePixelRatio)));
    }

    QImage replacement(size, QImage::Format_RGB32);
    if (replacement.isNull() && size != wanted)
        replacement = QImage(wanted, QImage::Format_RGB32); // no room for the step: just the window
    if (replacement.isNull()) {
        // The old image stays, drawing and all; charts draw what fits on it, and say why the
        // rest is missing instead of silently drawing nothing.
        if (!m_outOfMemory && !m_image.isNull()) {
            m_outOfMemory = true;
            printText(Messages::outOfMemory());
        }
        return;
    }
    m_outOfMemory = false;
    replacement.setDevicePixelRatio(devicePixelRatio);
    if (!m_allWhite) {
        replacement.fill(Qt::white);
        QPainter painter(&replacement);
        painter.drawImage(QPointF(0, 0), m_image);
    }
    m_image = std::move(replacement);
    changed();
}

QImage ImageSurface::image() const
{
    if (!m_allWhite || m_image.isNull())
        return m_image;
    QImage white(m_image.size(), m_image.format());
    white.setDevicePixelRatio(m_image.devicePixelRatio());
    white.fill(Qt::white);
    return white;
}

QImage ImageSurface::imageWithoutMessages() const
{
    if (m_underMessages.empty())
        return image();
    QImage picture = m_image.copy();
    picture.setDevicePixelRatio(1);
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The last line first: each line's picture was kept with the lines above it already
    // printed, so where two lines' rows meet the earlier line's picture is the bare one.
    for (size_t i = m_underMessages.size(); i-- > 0;) {
        QImage ground = m_underMessages[i].pixels;
        ground.setDevicePixelRatio(1); // placed pixel for pixel
        painter.drawImage(m_underMessages[i].deviceRect.topLeft(), ground);
    }
    painter.end();
    picture.setDevicePixelRatio(m_image.devicePixelRatio());
    return picture;
}

QImage &ImageSurface::pixels()
{
    if (m_allWhite && !m_image.isNull()) {
        m_image.fill(Qt::white);
        m_allWhite = false;
    }
    return m_image;
}

// The one place where twips become device pixels. A coordinate goes to the nearest pixel, so
// that 2999.9999 and 3000 twips land on the same one: the painter's own rounding differs
// between lines and points and flips at exact pixel edges.
int ImageSurface::devicePixel(double twips, qreal devicePixelRatio)
{
    const double pixels = logicalPixels(twips) * devicePixelRatio;
    return int(std::lround(std::clamp(pixels, -1.0e6, 1.0e6)));
}

int ImageSurface::toDevice(double twips) const
{
    return devicePixel(twips, m_image.devicePixelRatio());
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
    return m_allWhite ? QColor(Qt::white) : m_image.pixelColor(p);
}

bool ImageSurface::isBlank(const QRect &logicalRect) const
{
    if (m_allWhite)
        return true;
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

// Fills the rectangle with corners a and b, both included, clipped to the image: the pixels
// a non-antialiased one-pixel pen draws for a horizontal or vertical line, and those fillRect
// fills for a box.
void ImageSurface::fillDevice(QPoint a, QPoint b, Rgb colour)
{
    const QRect r = QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                          QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())))
                        .intersected(m_image.rect());
    if (r.isEmpty())
        return;
    const QRgb pixel = qRgb(colour.red, colour.green, colour.blue);
    const qsizetype stride = m_image.bytesPerLine();
    const int width = r.width();
    uchar *row = pixels().bits() + r.top() * stride + r.left() * sizeof(QRgb);
    if (width == 1) {
        // Most boxes and lines are one pixel wide (grid lines, bars of a dense histogram).
        for (int y = r.top(); y <= r.bottom(); ++y, row += stride)
            *reinterpret_cast<QRgb *>(row) = pixel;
        return;
    }
    for (int y = r.top(); y <= r.bottom(); ++y, row += stride)
        std::fill_n(reinterpret_cast<QRgb *>(row), width, pixel);
}

// A one-pixel line from a to b, both ends included: one pixel for every row of a steep line or
// every column of a flat one, each the nearest to the exact line (halves round up). Only the
// part inside the image is walked, so a line reaching far outside costs no more than one that
// stays in. Integer steps: the position along the minor axis is kept as a quotient and a
// remainder of (2 k dMinor + dMajor) / (2 dMajor), k pixels from a.
void ImageSurface::lineDevice(QPoint a, QPoint b, Rgb colour)
{
    if (a.x() == b.x() || a.y() == b.y()) {
        fillDevice(a, b, colour);
        return;
    }
    const bool steep = std::abs(b.y() - a.y()) > std::abs(b.x() - a.x());
    auto major = [steep](QPoint p) { return steep ? p.y() : p.x(); };
    auto minor = [steep](QPoint p) { return steep ? p.x() : p.y(); };
    if (major(a) > major(b))
        std::swap(a, b);
    const int first = std::max(major(a), 0);
    const int last = std::min(major(b), (steep ? m_image.height() : m_image.width()) - 1);
    if (first > last)
        return;
    const int minorEnd = steep ? m_image.width() : m_image.height();

    const qint64 twiceMajor = 2 * qint64(major(b) - major(a));
    const qint64 twiceMinor = 2 * qint64(minor(b) - minor(a));
    const qint64 start = (first - major(a)) * twiceMinor + twiceMajor / 2;
    qint64 quotient = start / twiceMajor;
    qint64 remainder = start % twiceMajor;
    if (remainder < 0) {
        --quotient;
        remainder += twiceMajor;
    }

    // Walked as an offset into the pixels: one row (or column) along the line each step, and
    // one pixel sideways whenever the remainder runs over.
    const QRgb pixel = qRgb(colour.red, colour.green, colour.blue);
    QRgb *const image = reinterpret_cast<QRgb *>(pixels().bits());
    const qsizetype rowPixels = m_image.bytesPerLine() / qsizetype(sizeof(QRgb));
    const qsizetype along = steep ? rowPixels : 1;
    const qsizetype sideways = steep ? 1 : rowPixels;
    qint64 n = minor(a) + quotient;
    qsizetype at = first * along + n * sideways;
    for (int m = first; m <= last; ++m, at += along) {
        if (quint64(n) < quint64(minorEnd))
            image[at] = pixel;
        // |dMinor| <= dMajor, so one step moves sideways by one pixel at most.
        remainder += twiceMinor;
        if (remainder >= twiceMajor) {
            remainder -= twiceMajor;
            ++n;
            at += sideways;
        } else if (remainder < 0) {
            remainder += twiceMajor;
            --n;
            at -= sideways;
        }
    }
}

// An arc counter-clockwise from `from` through `span` radians, as a chain of short lines about
// a pixel long, so that it stays connected at any radius. The circle is the arc of 2 pi, so a
// pie's arcs fall exactly on the pixels of its circle. A radius far beyond the image gets
// longer chords rather than millions of steps.
void ImageSurface::arcDevice(QPointF centre, double radius, double from, double span, Rgb colour)
{
    const double mostSteps = 8.0 * (m_image.width() + m_image.height());
    const int steps = std::max(1, int(std::ceil(std::min(span * radius, mostSteps))));
    QPoint previous = pointOnCircle(centre, radius, from).toPoint();
    for (int i = 1; i <= steps; ++i) {
        const QPoint next = pointOnCircle(centre, radius, from + span * i / steps).toPoint();
        lineDevice(previous, next, colour);
        previous = next;
    }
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
    m_allWhite = true;
    m_messageLines.clear();
    m_underMessages.clear();
    moveTo(0, 0);
    if (onCleared)
        onCleared();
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
    lineDevice(toDevice(x1, y1), toDevice(x2, y2), colour);
    moveTo(x2, y2);
    changed();
}

void ImageSurface::lineTo(double x2, double y2)
{
    line(m_currentX, m_currentY, x2, y2, m_foreColor);
}

void ImageSurface::box(double x1, double y1, double x2, double y2, Rgb colour)
{
    const QPoint a = toDevice(x1, y1), b = toDevice(x2, y2);
    // An outline through both corners.
    fillDevice(a, QPoint(b.x(), a.y()), colour);
    fillDevice(QPoint(b.x(), a.y()), b, colour);
    fillDevice(b, QPoint(a.x(), b.y()), colour);
    fillDevice(QPoint(a.x(), b.y()), a, colour);
    moveTo(x2, y2);
    changed();
}

void ImageSurface::filledBox(double x1, double y1, double x2, double y2, Rgb colour)
{
    // Both corners included, so a box of no height or width still shows as a line.
    fillDevice(toDevice(x1, y1), toDevice(x2, y2), colour);
    moveTo(x2, y2);
    changed();
}

void ImageSurface::point(double x, double y)
{
    fillDevice(toDevice(x, y), toDevice(x, y), m_foreColor);
    moveTo(x, y);
    changed();
}

void ImageSurface::circle(double cx, double cy, double r)
{
    if (r > 0)
        arcDevice(toDevice(cx, cy), toDevice(r), 0, 2 * std::numbers::pi, m_foreColor);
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

        const QPoint centre = toDevice(cx, cy);
        const double radius = toDevice(r);
        arcDevice(centre, radius, from, span, m_foreColor);
        if (start < 0)
            lineDevice(centre, pointOnCircle(centre, radius, from).toPoint(), m_foreColor);
        if (end < 0)
            lineDevice(centre, pointOnCircle(centre, radius, to).toPoint(), m_foreColor);
    }
    moveTo(cx, cy);
    changed();
}

// Messages are printed in one dark ink on a white ground of their own, so that they read on
// white and over every chart's colours alike, one line under the other from the top left; a long
// one wraps at the window's width. When the next line would run under the controls, the oldest
// line gives way: the lines move up, and the picture that was under them comes back.
void ImageSurface::printText(const QString &text)
{
    const QFontMetricsF metrics(m_font, &m_image);
    const double lineHeight = metrics.lineSpacing() * TwipsPerPixel;
    const double width =
        m_messageWidth > 0 ? m_messageWidth : m_image.deviceIndependentSize().width() * TwipsPerPixel;
    const double bottom =
        m_messageBottom > 0 ? m_messageBottom : m_image.deviceIndependentSize().height() * TwipsPerPixel;
    const int room = std::max(1, int((bottom + 0.5) / lineHeight));

    for (const QString &line : wrapped(text, metrics, logicalPixels(width))) {
        if (int(m_messageLines.size()) >= room) {
            restoreUnderMessages();
            m_messageLines.erase(m_messageLines.begin());
            for (size_t i = 0; i < m_messageLines.size(); ++i)
                m_messageLines[i].ground = drawMessageLine(int(i), m_messageLines[i].text, metrics);
        }
        m_messageLines.push_back({drawMessageLine(int(m_messageLines.size()), line, metrics), line});
    }
    moveTo(0, double(m_messageLines.size()) * lineHeight);
    changed();
    if (onPrinted)
        onPrinted(text);
}

QStringList ImageSurface::wrapped(const QString &text, const QFontMetricsF &metrics, double width)
{
    QStringList lines;
    QString line;
    for (const QChar c : text) {
        if (!line.isEmpty() && metrics.horizontalAdvance(line + c) > width) {
            lines.append(line);
            line.clear();
        }
        line += c;
    }
    lines.append(line);
    return lines;
}

QRectF ImageSurface::drawMessageLine(int slot, const QString &line, const QFontMetricsF &metrics)
{
    const QRectF ground(0, slot * metrics.lineSpacing(), metrics.horizontalAdvance(line) + MessagePadding,
                        metrics.lineSpacing());
    // The picture under this line, kept until the next clear, for when the line gives way.
    if (slot >= int(m_underMessages.size())) {
        const qreal ratio = m_image.devicePixelRatio();
        // Every row the ground touches, from the one its top falls in to the one its bottom does.
        const int top = qFloor(ground.top() * ratio);
        const QRect device(0, top, m_image.width(), qCeil(ground.bottom() * ratio) - top);
        m_underMessages.push_back({device, pixels().copy(device)});
    }
    // Text is laid out in logical pixels, so it keeps the window font's size and stays sharp at
    // any device pixel ratio.
    QPainter painter(&pixels());
    painter.fillRect(ground, Qt::white);
    painter.setFont(m_font);
    painter.setPen(toQColor(MessageInk));
    painter.drawText(ground.topLeft() + QPointF(0, metrics.ascent()), line);
    return ground;
}

void ImageSurface::restoreUnderMessages()
{
    QPainter painter(&pixels());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const qreal ratio = m_image.devicePixelRatio();
    for (const auto &[rect, pixels] : m_underMessages) {
        QImage ground = pixels;
        ground.setDevicePixelRatio(ratio);
        painter.drawImage(QPointF(rect.topLeft()) / ratio, ground);
    }
}

void ImageSurface::setMessageArea(double width, double bottom)
{
    m_messageWidth = width;
    m_messageBottom = bottom;
}
