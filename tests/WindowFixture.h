#pragma once

// Shared helpers of the widget tests: colour comparison with a tolerance, and an answerer
// for modal dialogs that fails the test on a dialog nobody expected instead of hanging.

#include <QApplication>
#include <QColor>
#include <QInputDialog>
#include <QTimer>

#include <deque>
#include <optional>

inline bool colorsAreClose(const QColor &a, const QColor &b, int tolerance = 8)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Answers the modal input dialogs that appear while it lives, in order: a text is typed and
// accepted, std::nullopt cancels. A dialog beyond the queued answers is cancelled and
// counted in `unexpected`, so a test that asserts on it fails instead of blocking forever.
class DialogAnswerer
{
public:
    explicit DialogAnswerer(std::deque<std::optional<QString>> answers = {})
        : m_answers(std::move(answers))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }

    void queue(std::optional<QString> answer) { m_answers.push_back(std::move(answer)); }

    int answered = 0;
    int unexpected = 0;
    QStringList prompts;
    QStringList titles;
    QStringList defaults;

    size_t remaining() const { return m_answers.size(); }

private:
    void poll()
    {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        prompts.append(dialog->labelText());
        titles.append(dialog->windowTitle());
        defaults.append(dialog->textValue());
        if (m_answers.empty()) {
            ++unexpected;
            dialog->reject();
            return;
        }
        const std::optional<QString> answer = m_answers.front();
        m_answers.pop_front();
        ++answered;
        if (answer) {
            dialog->setTextValue(*answer);
            dialog->accept();
        } else {
            dialog->reject();
        }
    }

    std::deque<std::optional<QString>> m_answers;
    QTimer m_timer;
};
