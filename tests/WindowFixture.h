// SPDX-License-Identifier: MIT
#pragma once

// Shared helpers of the widget tests: colour comparison with a tolerance, and answerers for
// modal dialogs: a script that sees each dialog, and queues of answers (to input dialogs, and
// to questions in message boxes) that fail the test on a dialog nobody expected instead of
// hanging.

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>

#include <deque>
#include <functional>
#include <optional>

inline bool colorsAreClose(const QColor &a, const QColor &b, int tolerance = 8)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Answers each modal input dialog that appears while it lives through a function that sees the
// dialog while it is open, and so the window as it is at that moment: a text is typed and
// accepted, std::nullopt cancels.
class DialogScript
{
public:
    using Answer = std::function<std::optional<QString>(int index, const QInputDialog &dialog)>;

    explicit DialogScript(Answer answer) : m_answer(std::move(answer))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }

    int shown = 0;

private:
    void poll()
    {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        const std::optional<QString> text = m_answer(shown++, *dialog);
        if (text) {
            dialog->setTextValue(*text);
            dialog->accept();
        } else {
            dialog->reject();
        }
    }

    Answer m_answer;
    QTimer m_timer;
};

// Answers the modal input dialogs that appear while it lives, in order: a text is typed and
// accepted, std::nullopt cancels. A dialog beyond the queued answers is cancelled and
// counted in `unexpected`, so a test that asserts on it fails instead of blocking forever.
class DialogAnswerer
{
public:
    explicit DialogAnswerer(std::deque<std::optional<QString>> answers = {}) : m_answers(std::move(answers))
    {
    }

    void queue(std::optional<QString> answer) { m_answers.push_back(std::move(answer)); }

    int answered = 0;
    int unexpected = 0;
    QStringList prompts;
    QStringList titles;
    QStringList defaults;

    size_t remaining() const { return m_answers.size(); }

private:
    std::optional<QString> answer(const QInputDialog &dialog)
    {
        prompts.append(dialog.labelText());
        titles.append(dialog.windowTitle());
        defaults.append(dialog.textValue());
        if (m_answers.empty()) {
            ++unexpected;
            return std::nullopt;
        }
        const std::optional<QString> next = m_answers.front();
        m_answers.pop_front();
        ++answered;
        return next;
    }

    std::deque<std::optional<QString>> m_answers;
    // Last: its answers come from the members above.
    DialogScript m_script{[this](int, const QInputDialog &dialog) { return answer(dialog); }};
};

// Answers the message boxes that appear while it lives, in order, by clicking the button of
// the given caption. A box beyond the queued answers, or one without that button, is closed
// with its escape button and counted in `unexpected`.
class MessageBoxAnswerer
{
public:
    explicit MessageBoxAnswerer(QStringList answers = {}) : m_answers(std::move(answers))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }

    void queue(const QString &answer) { m_answers.append(answer); }

    int answered = 0;
    int unexpected = 0;
    QStringList texts;
    QStringList titles;
    QList<QStringList> buttons; // each box's button captions

private:
    void poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        texts.append(box->text());
        titles.append(box->windowTitle());
        QStringList captions;
        QAbstractButton *chosen = nullptr;
        const QString wanted = m_answers.isEmpty() ? QString() : m_answers.takeFirst();
        for (QAbstractButton *button : box->buttons()) {
            captions.append(button->text());
            if (!wanted.isEmpty() && button->text() == wanted)
                chosen = button;
        }
        buttons.append(captions);
        if (chosen) {
            ++answered;
            chosen->click();
        } else {
            ++unexpected;
            if (box->escapeButton())
                box->escapeButton()->click();
            else
                box->reject();
        }
    }

    QStringList m_answers;
    QTimer m_timer;
};
