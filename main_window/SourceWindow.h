// SPDX-License-Identifier: MIT
#pragma once

#include "CodeView.h"

#include <QStringList>
#include <QWidget>

class Lesson;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// Where things stand in a source file, found in its text, so that no line number is typed by
// hand anywhere. `lines` is the file's text split at its line ends; lines count from 1.

// The function holding `line`: from its first line, which starts at column 0 ("void Form1::..."),
// to its closing brace, a "}" at column 0.
LineRange functionLines(const QStringList &lines, int line);
// The handler `name` ("Command3_Click") of Velstrand.cpp: the function defined as Form1::name.
LineRange handlerLines(const QStringList &lines, const QString &name);
// The step whose step() call stands on `line`: the comment right above the call, the call, and
// the code after it up to the next step's comment or call, or to the end of the function.
LineRange stepLines(const QStringList &lines, int line);
// What that step does, in the words of its comment: the comment's first sentence.
QString stepCaption(const QStringList &lines, int line);

// The program's own source in a window of its own, titled "源程序 — " and the file's name:
// every source file in a list on the left (Velstrand.cpp first), the one chosen in colour with
// its lines numbered. Ctrl+F finds text, Ctrl++ and Ctrl+− zoom, Esc closes the window.
//
// It shows a handler of Velstrand.cpp with its lines marked, and during a step-by-step run
// (Lesson) the step the handler waits before, marked more strongly, with a bar offering 下一步
// (Space or F10) and 运行到底. Closing the window during a run lets the handler finish without
// waiting.
class SourceWindow : public QWidget
{
    Q_OBJECT
public:
    // A window of its own that belongs to `mainWindow`: it goes when the main window goes and
    // never keeps the program running by itself.
    SourceWindow(QWidget *mainWindow, Lesson &lesson, const QStringList &fileNames);

    // Where the files are read from.
    void setDirectory(const QString &directory) { m_directory = directory; }
    // Shows the file named (one of the list's) with the cursor on `line`, the top without one.
    void showFile(const QString &name, int line = 0);
    // Shows Velstrand.cpp with the lines of handler `name` marked. False when it is not there.
    bool showHandler(const QString &name);
    // Shows the window, beside the main window the first time, and brings it to the front.
    void open();

    QString fileName() const { return m_fileName; }
    CodeView *codeView() const { return m_code; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showFileAt(int row);
    void placeBesideMainWindow();
    void find(bool backwards);
    void lessonStarted(const QString &name, const QString &caption);
    void lessonPaused(const QString &fileName, int line, int times);
    void lessonEnded();

    QWidget *const m_mainWindow;
    Lesson &m_lesson;
    QString m_directory;
    QString m_fileName;
    QStringList m_lines; // of the file shown
    QString m_handler;   // the one a run goes through
    QString m_lessonTitle;
    bool m_placed = false;

    QListWidget *const m_files;
    QLineEdit *const m_find;
    CodeView *const m_code;
    QWidget *const m_stepBar;
    QLabel *const m_stepText;
    QPushButton *const m_next;
    QPushButton *const m_runToEnd;
};
