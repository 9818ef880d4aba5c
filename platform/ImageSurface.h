#pragma once

#include "DrawingSurface.h"

#include <QFont>
#include <QImage>
#include <QSizeF>

#include <functional>

// A DrawingSurface that draws into a backing image, so that what is drawn survives the
// window being covered, minimised or resized: the window only paints the image.
//
// The image is kept at the screen's device pixel ratio, and the twips-to-pixels mapping is
// made in one place (toDevice), so lines stay one device pixel wide on any screen.
class ImageSurface : public DrawingSurface
{
public:
    static constexpr double TwipsPerPixel = 15.0; // 1440 twips an inch at 96 logical dots an inch

    // outerSizeInPixels tells the window's outer size (frame included) in logical pixels.
    explicit ImageSurface(std::function<QSizeF()> outerSizeInPixels);

    // Makes the image at least this many logical pixels big at this device pixel ratio,
    // keeping what was drawn. It never shrinks, so a window made smaller and then larger
    // again still shows its drawing.
    void ensureSize(QSize logicalSize, qreal devicePixelRatio);

    const QImage &image() const { return m_image; }
    void setFont(const QFont &font) { m_font = font; }

    // Device pixel of the backing image on which a point given in twips is drawn.
    QPoint devicePixelAt(double x, double y) const;
    QColor colourAt(double x, double y) const;
    // Whether nothing is drawn in this rectangle of logical pixels: all of it is white.
    bool isBlank(const QRect &logicalRect) const;

    void clear() override;
    double outerWidth() const override;
    double outerHeight() const override;
    Rgb foreColor() const override { return m_foreColor; }
    void setForeColor(Rgb colour) override { m_foreColor = colour; }
    double currentX() const override { return m_currentX; }
    double currentY() const override { return m_currentY; }

    using DrawingSurface::line;
    using DrawingSurface::filledBox;
    using DrawingSurface::printText;
    void line(double x1, double y1, double x2, double y2, Rgb colour) override;
    void lineTo(double x2, double y2) override;
    void box(double x1, double y1, double x2, double y2, Rgb colour) override;
    void filledBox(double x1, double y1, double x2, double y2, Rgb colour) override;
    void point(double x, double y) override;
    void circle(double cx, double cy, double r) override;
    void arc(double cx, double cy, double r, double start, double end) override;
    void printText(const QString &text) override;

    std::function<void()> onChanged; // called after every change, so the window can repaint

private:
    int toDevice(double twips) const;
    QPoint toDevice(double x, double y) const;
    // Solid fills straight into the image's rows, for everything that is a rectangle of device
    // pixels: a painter per call costs more than the few hundred pixels most of them cover.
    void fillDevice(QPoint a, QPoint b, Rgb colour);
    void lineDevice(QPoint a, QPoint b, Rgb colour);
    void arcDevice(QPointF centre, double radius, double from, double span, Rgb colour);
    void moveTo(double x, double y);
    void changed();

    std::function<QSizeF()> m_outerSizeInPixels;
    QImage m_image;
    QFont m_font;
    Rgb m_foreColor{18, 0, 0};
    double m_currentX = 0;
    double m_currentY = 0;
};
