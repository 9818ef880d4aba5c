// SPDX-License-Identifier: MIT
#pragma once

#include "DrawingSurface.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

#include <vector>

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
    static constexpr double logicalPixels(double twips) { return twips / TwipsPerPixel; }

    // The one ink of every message: near black, legible on white and on every chart's colours
    // alike, since each message line has a white ground of its own.
    static constexpr Rgb MessageInk{18, 0, 0};

    // outerSizeInPixels tells the window's outer size (frame included) in logical pixels.
    explicit ImageSurface(std::function<QSizeF()> outerSizeInPixels);

    // Grows the image in steps this many device pixels wide, so that dragging a window's edge
    // reallocates once a step instead of once a pixel.
    static constexpr int GrowthStep = 256;

    // Makes the image big enough for a window of this many logical pixels at this device pixel
    // ratio, keeping what was drawn where the window shows it. The first image has the size
    // asked for; later ones grow in steps, never beyond the size limit, and one is given back
    // for a smaller image when the window's area falls under half of the image's. When a larger
    // image cannot be had, the old one stays and Messages::outOfMemory() is printed on it.
    void ensureSize(QSize logicalSize, qreal devicePixelRatio);

    // Keeps the image within what the screens can show together, their combined size read at
    // each resize, yet never smaller than `smallest` logical pixels: the window's starting
    // size, on which every chart is laid out, even on a smaller screen.
    void limitToScreens(QSize smallest);
    // A fixed limit instead of the screens', in logical pixels; for tools and tests.
    void setSizeLimit(QSize largest, QSize smallest = {});
    // The screens' combined size in logical pixels; empty without a screen.
    static QSize screensCombinedSize();

    // The drawing, as an image that shares its pixels. The pixels of a new or cleared image are
    // written only when something is drawn on it: until then it is all white (isAllWhite()), and
    // this gives a white image of its size. A window that shows no chart never touches its
    // megabyte of pixels, which made a good part of the window's first paint.
    QImage image() const;
    // Whether nothing is drawn since the surface was made or last cleared.
    bool isAllWhite() const { return m_allWhite; }
    // Whether it has an image at all. Without one it draws nothing, and a RecordedImageSurface
    // still records what it is asked to draw.
    bool hasPixels() const { return !m_image.isNull(); }
    // The drawing without the messages printed over it: image() with the picture that each
    // message line covers put back. ASSUMPTION: nothing was drawn after the first message since
    // the last clear (every chart clears first), else what was drawn under a line is lost.
    QImage imageWithoutMessages() const;
    qreal devicePixelRatio() const { return m_image.devicePixelRatio(); }
    void setFont(const QFont &font) { m_font = font; }

    // Device pixel of the backing image on which a point given in twips is drawn.
    QPoint devicePixelAt(double x, double y) const;
    // The device pixel, along one axis, on which a coordinate in twips is drawn at this device
    // pixel ratio: the one mapping from twips to an image's pixels.
    static int devicePixel(double twips, qreal devicePixelRatio);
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

    using DrawingSurface::filledBox;
    using DrawingSurface::line;
    using DrawingSurface::printText;
    void line(double x1, double y1, double x2, double y2, Rgb colour) override;
    void lineTo(double x2, double y2) override;
    void box(double x1, double y1, double x2, double y2, Rgb colour) override;
    void filledBox(double x1, double y1, double x2, double y2, Rgb colour) override;
    void point(double x, double y) override;
    void circle(double cx, double cy, double r) override;
    void arc(double cx, double cy, double r, double start, double end) override;
    void printText(const QString &text) override;

    // A line of a message as it stands on the surface: its white ground in logical pixels, and
    // its text, in MessageInk at the ground's top left.
    struct MessageLine
    {
        QRectF ground;
        QString text;
    };
    const std::vector<MessageLine> &messageLines() const { return m_messageLines; }

    // Where messages may go, in twips: they wrap at `width` and stay above `bottom` (the top of
    // the window's controls). Unset, the image's size.
    void setMessageArea(double width, double bottom);

    std::function<void()> onChanged; // called after every change, so the window can repaint
    // Called by clear() before onChanged, and after printText() with the message printed, so that
    // the window can forget the chart it read out and tell a screen reader what the drawing shows.
    std::function<void()> onCleared;
    std::function<void(const QString &message)> onPrinted;

private:
    int toDevice(double twips) const;
    QPoint toDevice(double x, double y) const;
    // Solid fills straight into the image's rows, for everything that is a rectangle of device
    // pixels: a painter per call costs more than the few hundred pixels most of them cover.
    void fillDevice(QPoint a, QPoint b, Rgb colour);
    void lineDevice(QPoint a, QPoint b, Rgb colour);
    void arcDevice(QPointF centre, double radius, double from, double span, Rgb colour);
    void moveTo(double x, double y);
    static QStringList wrapped(const QString &text, const QFontMetricsF &metrics, double width);
    QRectF drawMessageLine(int slot, const QString &line, const QFontMetricsF &metrics);
    void restoreUnderMessages();
    void changed();
    QSize sizeLimit() const;
    // The image to draw on, its pixels made white first while it is all white.
    QImage &pixels();

    std::function<QSizeF()> m_outerSizeInPixels;
    std::function<QSize()> m_largest; // none: as large as asked
    QSize m_smallest;
    bool m_outOfMemory = false; // the last larger image could not be had
    QImage m_image;
    bool m_allWhite = true; // every pixel counts as white, whatever the image holds
    QFont m_font;
    Rgb m_foreColor{18, 0, 0};
    double m_currentX = 0;
    double m_currentY = 0;

    static constexpr double MessagePadding = 2; // logical pixels of white after a message's text
    double m_messageWidth = 0;
    double m_messageBottom = 0;
    std::vector<MessageLine> m_messageLines; // shown since the last clear, oldest first
    struct Ground
    {
        QRect deviceRect;
        QImage pixels;
    };
    std::vector<Ground> m_underMessages; // what each message line covers
};
