// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <version>
#ifdef __cpp_lib_source_location
#include <source_location>
#endif

class QEventLoop;
class QWidget;

// Where a step() call stands: std::source_location. Clang 14, which the code checks compile with
// against GCC's library, lacks the builtin that library's <source_location> needs; it takes the
// same two facts from the builtins both compilers have.
#ifdef __cpp_lib_source_location
using StepLocation = std::source_location;
#else
struct StepLocation
{
    static constexpr StepLocation current(const char *file = __builtin_FILE(), int line = __builtin_LINE())
    {
        return {file, line};
    }
    constexpr const char *file_name() const { return m_file; }
    constexpr unsigned line() const { return unsigned(m_line); }

    const char *m_file = "";
    int m_line = 0;
};
#endif

// 逐步演示: a handler run step by step. Before each of its steps (a call of Form1::step()) the
// handler waits until the student asks for the next one, while the window shows what the
// handler has done so far and the source window the step it stands at.
//
// The wait is an event loop inside the handler, so the program goes on painting and the source
// window takes the student's clicks. While a run goes on, the window's own controls take no
// input at all (clicks, keys, shortcuts, menus), so no handler starts inside another; closing
// the window lets the handler finish without waiting, and the window closes after it.
//
// ASSUMPTION: the window outlives every run: it is the program's one window, which ends only
// when the application's own event loop has returned.
class Lesson : public QObject
{
    Q_OBJECT
public:
    explicit Lesson(QWidget *window) : m_window(window) {}

    // Whether a step waits. Inline, so that outside a run a step costs the test of one flag.
    bool isPausing() const { return m_pausing; }
    bool isRunning() const { return m_running; }
    bool isPaused() const { return m_loop != nullptr; }

    // Runs `handler` step by step: the function named `name` (the source window finds it by
    // that), started by what `caption` says (a button's caption). False, and nothing run, while
    // another run goes on.
    bool run(const QString &name, const QString &caption, const std::function<void()> &handler);
    // Waits before the step at `where` until next() or runToEnd().
    void pause(const StepLocation &where);

    // 下一步: the step waited before is done, up to the next one.
    void next();
    // 运行到底: the rest of the handler without waiting. Also what closing a window does.
    void runToEnd();

signals:
    void started(const QString &name, const QString &caption);
    // Waiting before the step whose call stands on `line` of `fileName` (a bare file name); a
    // step inside a loop is reached again, `times` tells how often so far.
    void pausedAt(const QString &fileName, int line, int times);
    void ended();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool belongsToWindow(QObject *object) const;

    QWidget *const m_window;
    QEventLoop *m_loop = nullptr;
    QHash<QString, int> m_visits; // how often each step was reached in this run
    bool m_pausing = false;
    bool m_running = false;
    bool m_nextAsked = false;
    bool m_closeAsked = false;
};
