// SPDX-License-Identifier: MIT
#include "DrawingArea.h"

#include "FocusFrame.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>
#include <QWindow>

namespace {

// The screen reader's view of the drawing: a chart whose child 0 is the notification that carries
// what the window announces, and children 1 to n the chart's values, as the walk numbers them.
// A child is no object of its own, so the chart keeps the one interface it made for each index
// (a reader knows a child by it): the notification's for good, a value's until the items change.
class DrawingChildAccessible : public QAccessibleInterface
{
public:
    // The items generation is recorded at creation. A value's interface becomes invalid once
    // setItems replaces the items.
    DrawingChildAccessible(DrawingArea *area, int index) :
        m_area(area), m_index(index), m_generation(area->itemsGeneration())
    {
    }

    // The notification stays valid while the area lives; the QPointer turns null once the area is
    // destroyed. A value needs the same generation and an index between 1 and the item count.
    bool isValid() const override
    {
        if (!m_area)
            return false;
        return m_index == 0
            || (m_area->itemsGeneration() == m_generation && m_index <= m_area->items().size());
    }
    // A child has no QObject of its own; the accessibility registry keeps it by its id.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_area ? m_area->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_area); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }

    // Only a Name is given. The notification's name is the last text announced; a value's name is
    // the read-out of item index - 1, since child 0 is the notification.
    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !isValid())
            return {};
        return m_index == 0 ? m_area->lastAnnouncement() : m_area->items().at(m_index - 1).readOut;
    }
    void setText(QAccessible::Text, const QString &) override {}

    // Rectangles are in global coordinates. The notification has a zero size at the area's
    // top-left, and a value has its mark's bounding box.
    QRect rect() const override
    {
        if (!isValid())
            return {};
        if (m_index == 0)
            return {m_area->mapToGlobal(QPoint(0, 0)), QSize(0, 0)};
        const QRect mark = m_area->items().at(m_index - 1).mark.boundingRect().toAlignedRect();
        return {m_area->mapToGlobal(mark.topLeft()), mark.size()};
    }

    QAccessible::Role role() const override
    {
        return m_index == 0 ? QAccessible::Notification : QAccessible::ListItem;
    }

    // Value indexes use the same numbering as the area's current, where 0 means none. So a value
    // is focused only when the area has focus and its index is current.
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.invisible = !m_area->isVisible();
        if (m_index > 0) {
            state.focusable = true;
            state.focused = m_area->hasFocus() && m_area->current() == m_index;
        }
        return state;
    }

    int index() const { return m_index; }

private:
    QPointer<DrawingArea> m_area;
    int m_index;
    int m_generation;
};

// child() is const, yet it creates and caches interfaces, hence the mutable members below.
class DrawingAreaAccessible : public QAccessibleWidget
{
public:
    explicit DrawingAreaAccessible(DrawingArea *area) : QAccessibleWidget(area, QAccessible::Chart) {}
    // The interfaces this one registered are deleted with it.
    ~DrawingAreaAccessible() override
    {
        forgetValues();
        if (m_notice != 0)
            QAccessible::deleteAccessibleInterface(m_notice);
    }

    // One child per item, plus the notification at index 0.
    int childCount() const override { return int(area()->items().size()) + 1; }

    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        if (index == 0) {
            // The notification's interface is made on first request and kept for as long as this
            // interface lives.
            if (m_notice == 0)
                m_notice = QAccessible::registerAccessibleInterface(new DrawingChildAccessible(area(), 0));
            return QAccessible::accessibleInterface(m_notice);
        }
        // The items were replaced, so every value interface is deleted before new ones are handed
        // out. A reader thus never holds an interface whose index now names a different item.
        if (m_generation != area()->itemsGeneration()) {
            forgetValues();
            m_generation = area()->itemsGeneration();
        }
        // Within one generation the same index gives back the same interface, since a reader tells
        // children apart by it.
        if (const auto made = m_values.constFind(index); made != m_values.cend())
            return QAccessible::accessibleInterface(*made);
        auto *child = new DrawingChildAccessible(area(), index);
        m_values.insert(index, QAccessible::registerAccessibleInterface(child));
        return child;
    }

    // Interfaces of other kinds, stale ones or those of another chart give -1.
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto *ours = dynamic_cast<const DrawingChildAccessible *>(child);
        return ours && ours->isValid() && ours->parent() == this ? ours->index() : -1;
    }

    // A value is the focus child only while the area has focus and one is current; otherwise none.
    QAccessibleInterface *focusChild() const override
    {
        return area()->hasFocus() && area()->current() > 0 ? child(area()->current()) : nullptr;
    }

    // The screen point is mapped into the area. The first item whose mark contains it wins, and
    // its child index is its position plus one.
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint at = area()->mapFromGlobal(QPoint(x, y));
        const QList<DrawingArea::Item> &items = area()->items();
        for (qsizetype i = 0; i < items.size(); ++i)
            if (items.at(i).mark.contains(at))
                return child(int(i) + 1);
        return nullptr;
    }

private:
    DrawingArea *area() const { return static_cast<DrawingArea *>(widget()); }

    void forgetValues() const
    {
        for (const QAccessible::Id id : std::as_const(m_values))
            QAccessible::deleteAccessibleInterface(id);
        m_values.clear();
    }

    mutable QAccessible::Id m_notice = 0;
    mutable QHash<int, QAccessible::Id> m_values;
    mutable int m_generation = 0;
};

// Only the DrawingArea class name gets this interface; for any other name the factory gives
// nullptr.
QAccessibleInterface *drawingAreaAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String(DrawingArea::staticMetaObject.className()))
        return new DrawingAreaAccessible(static_cast<DrawingArea *>(object));
    return nullptr;
}

void sendAccessibleFocus(QAccessibleInterface *to)
{
    QAccessibleEvent event(to, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

} // namespace

DrawingArea::DrawingArea(QWidget *parent) : QWidget(parent)
{
    // The factory is installed once per process, on the first construction, through a static
    // initialiser.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(drawingAreaAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setFocusPolicy(Qt::StrongFocus);
    // The window below takes the clicks, the tooltips and the context menu of the drawing.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The current item is cleared before the list is replaced, so it never points past the new items.
// Raising the generation makes every value interface handed out so far invalid.
void DrawingArea::setItems(QList<Item> items)
{
    setCurrent(0);
    m_items = std::move(items);
    ++m_generation;
}

// When the description is already spoken as a change, the news is not announced as well, so it is
// not heard twice.
void DrawingArea::setDescription(const QString &description, const QString &news)
{
    // A reader whose focus is the drawing itself speaks a change of its description.
    const bool heard = hasFocus() && m_current == 0 && description != accessibleDescription();
    setAccessibleDescription(description);
    if (!news.isEmpty() && !heard)
        announce(news);
}

// The text is kept even while accessibility is off, so child 0's name still holds it when a reader
// starts later.
void DrawingArea::announce(const QString &text)
{
    m_announcement = text;
    if (!QAccessible::isActive())
        return;
    // Shown anew each time: a screen reader speaks a notification as it appears.
    QAccessibleInterface *area = QAccessible::queryAccessibleInterface(this);
    if (QAccessibleInterface *notice = area ? area->child(0) : nullptr) {
        QAccessibleEvent shown(notice, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
}

// Index 0 means nothing current; index k marks item k - 1. Returning early on the same index
// avoids a repeated tooltip and focus event.
void DrawingArea::setCurrent(int index)
{
    if (index == m_current)
        return;
    m_current = index;
    update();
    if (m_current == 0) {
        QToolTip::hideText();
    } else {
        // Below the mark, as a tooltip stands below the pointer, so that it hides nothing marked.
        const QRect mark = m_items.at(m_current - 1).mark.boundingRect().toAlignedRect();
        QToolTip::showText(mapToGlobal(QPoint(mark.center().x(), mark.bottom())),
                           m_items.at(m_current - 1).readOut, this);
    }
    // Focus goes to the current value's interface, or back to the chart itself when there is none.
    if (hasFocus() && QAccessible::isActive()) {
        QAccessibleInterface *area = QAccessible::queryAccessibleInterface(this);
        sendAccessibleFocus(m_current > 0 ? area->child(m_current) : area);
    }
}

// Copy is checked before the arrow keys. With 4 items: Left from none goes to 4, Right stops at 4,
// and Left from 1 stays at 1. With no items, the arrow keys and Home and End do nothing.
void DrawingArea::keyPressEvent(QKeyEvent *event)
{
    const int last = int(m_items.size());
    if (event->matches(QKeySequence::Copy)) {
        emit copyRequested();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Right:
        if (last > 0)
            setCurrent(std::min(m_current + 1, last));
        break;
    case Qt::Key_Left:
        if (last > 0)
            setCurrent(m_current == 0 ? last : std::max(m_current - 1, 1));
        break;
    case Qt::Key_Home:
        if (last > 0)
            setCurrent(1);
        break;
    case Qt::Key_End:
        if (last > 0)
            setCurrent(last);
        break;
    case Qt::Key_Escape:
        // Ignoring Escape when nothing is current lets it reach the parent, for example to close a
        // dialog.
        if (m_current == 0) {
            event->ignore();
            return;
        }
        setCurrent(0);
        break;
    case Qt::Key_Delete:
        emit clearRequested();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
}

void DrawingArea::focusInEvent(QFocusEvent *event)
{
    update();
    QWidget::focusInEvent(event);
}

// Clearing the current item hides its tooltip; update() erases the focus frame.
void DrawingArea::focusOutEvent(QFocusEvent *event)
{
    setCurrent(0);
    update();
    QWidget::focusOutEvent(event);
}

// Only focus is drawn here: a frame and the current mark. The pen is centred on the rectangle's
// edges, so insetting it by half its width keeps the whole frame inside the widget.
void DrawingArea::paintEvent(QPaintEvent *)
{
    if (!hasFocus())
        return;
    QPainter painter(this);
    const QColor colour = focusColour(palette());
    painter.setPen(QPen(colour, FrameWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(
        QRectF(rect()).adjusted(FrameWidth / 2.0, FrameWidth / 2.0, -FrameWidth / 2.0, -FrameWidth / 2.0));
    if (m_current == 0)
        return;
    // A white band under the line, so that the mark shows on the dark grounds and the pale bars
    // alike.
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath &mark = m_items.at(m_current - 1).mark;
    // The band is three times the line's width, so a white edge shows on each side of the coloured
    // line drawn over it.
    painter.strokePath(mark, QPen(Qt::white, 3 * FrameWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.strokePath(mark, QPen(colour, FrameWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}
