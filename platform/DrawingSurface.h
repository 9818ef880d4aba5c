// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <initializer_list>

// A colour as the program speaks of it: red, green and blue, each 0 to 255.
struct Rgb
{
    int red = 0;
    int green = 0;
    int blue = 0;

    friend bool operator==(const Rgb &, const Rgb &) = default;
};

// The window's client area used as a canvas. Every coordinate and size is in twips
// (1/1440 inch, 15 to a logical pixel), origin at the top left, y downwards.
//
// ForeColor and the current position belong to the surface, not to an action: a colour set by
// one chart stays until an action sets another. Messages take neither: they are printed in one
// ink of their own, line under line from the top left (printText).
class DrawingSurface
{
public:
    virtual ~DrawingSurface() = default;

    // Erases everything to white; the current position goes back to (0, 0).
    virtual void clear() = 0;

    // The window's outer size, frame included, read at the moment of the call.
    virtual double outerWidth() const = 0;
    virtual double outerHeight() const = 0;

    virtual Rgb foreColor() const = 0;
    virtual void setForeColor(Rgb colour) = 0;

    virtual double currentX() const = 0;
    virtual double currentY() const = 0;

    // Each of these leaves the current position at (x2, y2), or at (x, y) for point().
    virtual void line(double x1, double y1, double x2, double y2, Rgb colour) = 0;
    void line(double x1, double y1, double x2, double y2) { line(x1, y1, x2, y2, foreColor()); }
    virtual void lineTo(double x2, double y2) = 0;
    virtual void box(double x1, double y1, double x2, double y2, Rgb colour) = 0;
    virtual void filledBox(double x1, double y1, double x2, double y2, Rgb colour) = 0;
    void filledBox(double x1, double y1, double x2, double y2) { filledBox(x1, y1, x2, y2, foreColor()); }
    virtual void point(double x, double y) = 0;

    // Outlines in ForeColor. Angles are radians, counter-clockwise from the positive x
    // direction as seen on the screen. A negative angle stands for its magnitude and also asks
    // for the radius from the centre to that end. The current position ends at the centre.
    virtual void circle(double cx, double cy, double r) = 0;
    virtual void arc(double cx, double cy, double r, double start, double end) = 0;

    // Prints a message, the pieces joined: in the messages' one dark ink on a white ground of its
    // own, on the line under the last message printed since the surface was cleared (the first
    // at the top left), wrapped at the window's width. The current position then moves to the
    // left edge of the next line.
    virtual void printText(const QString &text) = 0;
    void printText(std::initializer_list<QString> pieces)
    {
        QString joined;
        for (const QString &piece : pieces)
            joined += piece;
        printText(joined);
    }
};
