// SPDX-License-Identifier: MIT
// The program shows how it is made: each button's context menu offers 查看这个按钮的程序 (its
// handler in the source window, as F1 on a focused button does) and 逐步演示 (the handler run step
// by step); Text2's menu opens the source window too.

#include "Form1.h"

#include "SourceWindow.h"

#include <QKeyEvent>
#include <QMenu>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// F1 on the button it watches.
class HelpKey : public QObject
{
public:
    HelpKey(QObject *parent, std::function<void(QPushButton *)> help) :
        QObject(parent), m_help(std::move(help))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *button = qobject_cast<QPushButton *>(watched);
        if (!button || event->type() != QEvent::KeyPress
            || static_cast<QKeyEvent *>(event)->key() != Qt::Key_F1)
            return false;
        m_help(button);
        return true;
    }

private:
    std::function<void(QPushButton *)> m_help;
};

// The handler of a button's click, by the names the event table gives them.
QString handlerOf(const QPushButton *button)
{
    return button->objectName() + u"_Click"_s;
}

} // namespace

void Form1::setUpLessons()
{
    auto *help = new HelpKey(this, [this](QPushButton *button) { showHandlerOf(button); });
    for (QPushButton *button :
         {Command1, Command2, Command8, Command3, Command5, Command6, Command7, Command4, Command9}) {
        button->installEventFilter(help);
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &QWidget::customContextMenuRequested, this, [this, button](QPoint at) {
            auto *menu = new QMenu(this);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            connect(menu->addAction(u"查看这个按钮的程序"_s), &QAction::triggered, this,
                    [this, button] { showHandlerOf(button); });
            // Run once the menu is gone: the run waits inside the handler, which is no place to be
            // inside the menu's own click.
            connect(menu->addAction(u"逐步演示"_s), &QAction::triggered, this, [this, button] {
                QMetaObject::invokeMethod(
                    this, [this, button] { runStepByStep(button); }, Qt::QueuedConnection);
            });
            menu->popup(button->mapToGlobal(at));
        });
    }
}

SourceWindow *Form1::sourceWindow()
{
    if (!m_sourceWindow)
        m_sourceWindow = new SourceWindow(this, m_lesson, sourceFileNames());
    m_sourceWindow->setDirectory(m_programDirectory);
    return m_sourceWindow;
}

void Form1::showHandlerOf(QPushButton *button)
{
    SourceWindow *source = sourceWindow();
    source->showHandler(handlerOf(button));
    source->open();
}

// The button's handler, started as its click starts it, waits before each of its steps.
void Form1::runStepByStep(QPushButton *button)
{
    sourceWindow(); // there before the run starts, to show its steps
    m_lesson.run(handlerOf(button), button->text().remove(u'\n'), [button] { button->click(); });
}

// The file Text2 shows, at its cursor's line; Velstrand.cpp when it shows no source.
void Form1::openSourceWindowAtText2()
{
    SourceWindow *source = sourceWindow();
    const QString shown = Text2->sourceName();
    if (shown.isEmpty())
        source->showFile(sourceFileNames().constFirst());
    else
        source->showFile(shown, Text2->textCursor().blockNumber() + 1);
    source->open();
}
