// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QPainterPath>
#include <QString>
#include <QWidget>

// The drawing as a control of its own, for the keyboard and for screen readers. It lies over the
// window's chart band, under the other controls, paints nothing of the drawing (the window does)
// and lets the mouse through to the window.
//
// It takes the focus like any control and shows a frame while it has it. The values of the chart
// shown are its items: ← and → (Home, End) walk them, the current one is marked on top of the
// drawing and its read-out shows as a tooltip; Esc ends the walk, and so does leaving the drawing.
// The mark is painted here, over the window, never onto the drawing itself, so it is never saved,
// copied or printed.
//
// A screen reader sees a chart named and described as the window says, with one child per value
// named by its read-out; each step of the walk moves the reader's focus to that child. What the
// window announces (a message, a new chart) reaches the reader as a notification.
class DrawingArea : public QWidget
{
    Q_OBJECT
public:
    struct Item
    {
        QString readOut;   // "第 12 个数据：-1987"
        QPainterPath mark; // where the value stands, in the area's coordinates
    };

    explicit DrawingArea(QWidget *parent);

    // A new chart, or none: the walk ends.
    void setItems(QList<Item> items);
    const QList<Item> &items() const { return m_items; }
    // Bumped by each setItems(), so that the screen reader's view of the old items goes stale.
    int itemsGeneration() const { return m_generation; }
    // The value marked, 1 to the number of items; 0 while none is.
    int current() const { return m_current; }

    // What the drawing shows, as the screen reader's description of it, and the news of the
    // change, which reaches the reader wherever its focus is: a reader on the drawing speaks the
    // new description itself, anywhere else it is told the news as a notification.
    void setDescription(const QString &description, const QString &news = {});
    QString lastAnnouncement() const { return m_announcement; }

    // How thick the focus frame and the mark's line are, in logical pixels.
    static constexpr int FrameWidth = 2;

signals:
    void copyRequested();  // Ctrl+C
    void clearRequested(); // Delete

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void setCurrent(int index);
    void announce(const QString &text);

    QList<Item> m_items;
    int m_generation = 0;
    int m_current = 0;
    QString m_announcement;
};
