// SPDX-License-Identifier: MIT
#include "Lesson.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QWidget>

bool Lesson::run(const QString &name, const QString &caption, const std::function<void()> &handler)
{
    if (m_running)
        return false;
    m_running = true;
    m_pausing = true;
    m_closeAsked = false;
    m_visits.clear();
    QCoreApplication::instance()->installEventFilter(this);
    // The application quitting (the desktop session ending) lets the handler finish at once.
    const QMetaObject::Connection quitting =
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &Lesson::runToEnd);
    emit started(name, caption);

    handler();

    disconnect(quitting);
    QCoreApplication::instance()->removeEventFilter(this);
    m_running = false;
    m_pausing = false;
    emit ended();
    if (m_closeAsked)
        m_window->close();
    return true;
}

void Lesson::pause(const StepLocation &where)
{
    if (!m_running || m_loop)
        return; // never a wait inside a wait
    const QString fileName = QFileInfo(QString::fromUtf8(where.file_name())).fileName();
    const int line = int(where.line());
    const int times = ++m_visits[fileName + u':' + QString::number(line)];

    QEventLoop loop;
    m_loop = &loop;
    m_nextAsked = false;
    emit pausedAt(fileName, line, times);
    // What the signal started may have ended the wait already (the source window could not be
    // shown, say): a quit() before exec() would be lost.
    if (m_pausing && !m_nextAsked)
        loop.exec();
    m_loop = nullptr;
    // Left for anything but 下一步 (a window closed, the application quitting): no more waits.
    if (!m_nextAsked)
        m_pausing = false;
}

void Lesson::next()
{
    if (!m_loop)
        return;
    m_nextAsked = true;
    m_loop->quit();
}

void Lesson::runToEnd()
{
    m_pausing = false;
    if (m_loop)
        m_loop->quit();
}

bool Lesson::belongsToWindow(QObject *object) const
{
    // A widget by its window; an action or a shortcut by the widget it belongs to.
    for (; object; object = object->parent()) {
        if (object->isWidgetType())
            return static_cast<QWidget *>(object)->window() == m_window;
    }
    return false;
}

bool Lesson::eventFilter(QObject *watched, QEvent *event)
{
    if (!belongsToWindow(watched))
        return false;
    switch (event->type()) {
    case QEvent::Close:
        if (watched != m_window)
            return false;
        // Closed during a run: the handler finishes first, then the window closes (asking, as
        // ever, about an edit not written back).
        m_closeAsked = true;
        runToEnd();
        event->ignore();
        return true;
    case QEvent::ShortcutOverride:
        event->accept(); // taken by the focused control: no shortcut of the window's fires
        return true;
    case QEvent::Shortcut:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel: // turning it over a combo box picks an item
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}
