// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QFocusFrame>
#include <QPalette>
#include <QPointer>

// The colour in which the Fusion style draws the focus of a line edit, a combo box or a button:
// the palette's highlight, a little darker. Frames of our own take it, so that the focus looks
// alike on every control.
QColor focusColour(const QPalette &palette);

// A frame in the focus colour laid over the edge of a control that shows no focus of its own (a
// list, a text box): a widget above it that paints only the frame, lets the mouse through, and
// follows the control as it moves or hides. A QFocusFrame, so that a screen reader does not take
// it for a control; it lies inside the control, where QFocusFrame would lie around it and be cut
// off at the window's edge.
class FocusFrame : public QFocusFrame
{
public:
    explicit FocusFrame(QWidget *parent);

    // Frames this control, a child of the same parent; nullptr, none.
    void follow(QWidget *control);
    QWidget *followed() const { return m_control; }

    static constexpr int Width = 2; // logical pixels

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void fit();

    QPointer<QWidget> m_control;
};
