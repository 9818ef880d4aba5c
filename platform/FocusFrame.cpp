// SPDX-License-Identifier: MIT
#include "FocusFrame.h"

#include <QEvent>
#include <QPainter>

QColor focusColour(const QPalette &palette)
{
    // As Fusion darkens it, and no lighter than this, so that it shows on white.
    constexpr int Lightest = 160;
    QColor colour = palette.color(QPalette::Highlight).darker(125);
    if (colour.value() > Lightest)
        colour.setHsl(colour.hslHue(), colour.hslSaturation(), Lightest);
    return colour;
}

FocusFrame::FocusFrame(QWidget *parent) : QFocusFrame(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    fit(); // nothing to frame yet: a new widget's own 100 x 30 would show at the window's corner
}

void FocusFrame::follow(QWidget *control)
{
    if (m_control)
        m_control->removeEventFilter(this);
    m_control = control;
    if (m_control)
        m_control->installEventFilter(this);
    fit();
}

bool FocusFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_control) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            fit();
            break;
        default:
            break;
        }
    }
    return QFocusFrame::eventFilter(watched, event);
}

// Shrunk to nothing rather than hidden while it frames no control: hiding and showing it at
// every change of the focus would tell a screen reader each time.
void FocusFrame::fit()
{
    if (!m_control || !m_control->isVisible()) {
        setGeometry(QRect());
        return;
    }
    setGeometry(m_control->geometry());
    raise();
}

void FocusFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor colour = focusColour(palette());
    // Four bands along the edges, over the control's own border and the pixel inside it.
    painter.fillRect(0, 0, width(), Width, colour);
    painter.fillRect(0, height() - Width, width(), Width, colour);
    painter.fillRect(0, 0, Width, height(), colour);
    painter.fillRect(width() - Width, 0, Width, height(), colour);
}
