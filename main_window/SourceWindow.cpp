// SPDX-License-Identifier: MIT
#include "SourceWindow.h"

#include "DataFile.h"
#include "Lesson.h"
#include "Messages.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// True for a line that holds nothing but a comment; a line of code with a trailing comment is not
// one.
bool isComment(const QString &line)
{
    return line.trimmed().startsWith(u"//"_s);
}

// Only a line that is exactly step(); once trimmed counts, so a step call with a trailing comment
// or an argument is not found as one.
bool isStepCall(const QString &line)
{
    return line.trimmed() == u"step();"_s;
}

// A line that opens a block, its comment left aside: "for (...) {".
bool opensABlock(const QString &line)
{
    // The cut is at the first "//" in the line, even one inside a string literal.
    const qsizetype comment = line.indexOf(u"//"_s);
    return line.left(comment < 0 ? line.size() : comment).trimmed().endsWith(u'{');
}

// Where the step whose call stands on `line` begins: its comment, and the line that opens the
// loop or the block it is the first thing in. Never before `floor`.
int stepStart(const QStringList &lines, int line, int floor)
{
    // Climbs from the call over the comment lines right above it, never onto line `floor` itself.
    // Example: "{" on 11, comments on 12 and 13, step() on 14, floor 10: first goes 14, 13, 12 and
    // stops at the brace.
    int first = line;
    while (first - 1 > floor && isComment(lines[first - 2]))
        --first;
    // A "for (...) {" just above takes the step with it, so a step inside a loop is marked with
    // the loop's head; the function's own "{" at column 0 stays out.
    if (first - 1 > floor && opensABlock(lines[first - 2]) && !lines[first - 2].startsWith(u'{'))
        --first;
    return first;
}

} // namespace

LineRange functionLines(const QStringList &lines, int line)
{
    // Out-of-range lines, lines on or after a column-0 "}", and lines with no function around them
    // all give the empty range.
    if (line < 1 || line > lines.size())
        return {};
    int first = line;
    // Walks up to the first column-0 line that is not blank, a "{", a preprocessor line or a
    // comment, which is taken as the function's signature.
    for (;; --first) {
        if (first < 1 || lines[first - 1].startsWith(u'}'))
            return {}; // outside every function
        const QString &text = lines[first - 1];
        if (!text.isEmpty() && !text.front().isSpace() && !text.startsWith(u'{') && !text.startsWith(u'#')
            && !isComment(text))
            break;
    }
    int last = line;
    // The function ends at the next "}" in column 0; inner braces are indented and pass by.
    while (last <= lines.size() && !lines[last - 1].startsWith(u'}'))
        ++last;
    if (last > lines.size())
        return {};
    return {first, last};
}

LineRange handlerLines(const QStringList &lines, const QString &name)
{
    // With the "(" included, "Command1_Click" cannot match a longer name that begins with it; a
    // trailing ";" marks a declaration, which is skipped.
    const QString defined = u"Form1::"_s + name + u'(';
    for (int i = 0; i < lines.size(); ++i) {
        const QString &text = lines[i];
        if (!text.isEmpty() && !text.front().isSpace() && !isComment(text) && text.contains(defined)
            && !text.trimmed().endsWith(u';'))
            return functionLines(lines, i + 1);
    }
    return {};
}

LineRange stepLines(const QStringList &lines, int line)
{
    const LineRange function = functionLines(lines, line);
    // Empty unless `line` is a step call inside a function.
    if (function.isEmpty() || !isStepCall(lines[line - 1]))
        return {};
    // With no later step, the step runs to the line before the function's closing brace.
    int last = function.last - 1;
    for (int next = line + 1; next < function.last; ++next) {
        if (isStepCall(lines[next - 1])) {
            // The next step's comment and loop head belong to it, so this step ends just above
            // them; `line` as the floor keeps that search from climbing back over this call.
            last = stepStart(lines, next, line) - 1;
            break;
        }
    }
    // Blank lines between steps are left out, but the range never shrinks above the call.
    while (last > line && lines[last - 1].trimmed().isEmpty())
        --last;
    return {stepStart(lines, line, function.first), last};
}

QString stepCaption(const QStringList &lines, int line)
{
    if (line < 1 || line > lines.size())
        return {};
    int first = line;
    // The comment lines above are joined with no space between them, each without its "//"; the
    // Chinese lines read on as one text.
    while (first > 1 && isComment(lines[first - 2]))
        --first;
    QString comment;
    for (int i = first; i < line; ++i)
        comment += lines[i - 1].trimmed().sliced(2).trimmed();
    // Only the first sentence is kept: "第 2 步：画深绿色的底。  Step 2: …" gives "第 2 步：画深绿色的底。". With no
    // "。" the whole comment, English included, is the caption; with no comment it is empty.
    const qsizetype end = comment.indexOf(u'。');
    return end < 0 ? comment : comment.first(end + 1);
}

SourceWindow::SourceWindow(QWidget *mainWindow, Lesson &lesson, const QStringList &fileNames) :
    QWidget(mainWindow, Qt::Window),
    m_mainWindow(mainWindow),
    m_lesson(lesson),
    m_files(new QListWidget),
    m_find(new QLineEdit),
    m_code(new CodeView),
    m_stepBar(new QFrame),
    m_stepText(new QLabel),
    m_next(new QPushButton(u"下一步"_s)),
    m_runToEnd(new QPushButton(u"运行到底"_s))
{
    setObjectName(u"SourceWindow"_s);
    // Closing this window alone does not end the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    m_files->setObjectName(u"sourceFiles"_s);
    m_find->setObjectName(u"findText"_s);
    m_code->setObjectName(u"sourceCode"_s);
    m_stepBar->setObjectName(u"stepBar"_s);
    m_next->setObjectName(u"nextStep"_s);
    m_runToEnd->setObjectName(u"runToEnd"_s);

    m_files->addItems(fileNames);
    m_find->setPlaceholderText(u"查找（Ctrl+F，回车找下一个）"_s);
    m_find->setClearButtonEnabled(true);
    auto *zoomIn = new QPushButton(u"放大"_s);
    auto *zoomOut = new QPushButton(u"缩小"_s);
    zoomIn->setToolTip(u"Ctrl++"_s);
    zoomOut->setToolTip(u"Ctrl+−"_s);
    m_next->setToolTip(u"空格键或 F10"_s);
    m_runToEnd->setToolTip(u"不再停下，把这个按钮的程序做完"_s);
    m_stepText->setWordWrap(true);

    auto *tools = new QHBoxLayout;
    tools->addWidget(m_find, 1);
    tools->addWidget(zoomIn);
    tools->addWidget(zoomOut);

    auto *split = new QSplitter;
    split->addWidget(m_files);
    split->addWidget(m_code);
    split->setStretchFactor(1, 1);
    split->setSizes({140, 760});

    auto *bar = new QHBoxLayout(m_stepBar);
    bar->setContentsMargins(6, 4, 6, 4);
    bar->addWidget(m_stepText, 1);
    bar->addWidget(m_next);
    bar->addWidget(m_runToEnd);
    m_stepBar->setAutoFillBackground(true);
    QPalette barColours = m_stepBar->palette();
    // The bar takes the colour of the strong step mark, made 10% lighter.
    barColours.setColor(QPalette::Window, CodeView::strongMarkColour().lighter(110));
    m_stepBar->setPalette(barColours);
    // Shown only from lessonStarted() to lessonEnded().
    m_stepBar->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(split, 1);
    layout->addWidget(m_stepBar);

    connect(m_files, &QListWidget::currentRowChanged, this, &SourceWindow::showFileAt);
    // Enter finds the next match and Shift+Enter the one before it.
    connect(m_find, &QLineEdit::returnPressed, this,
            [this] { find(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier); });
    connect(zoomIn, &QPushButton::clicked, this, [this] { m_code->zoom(1); });
    connect(zoomOut, &QPushButton::clicked, this, [this] { m_code->zoom(-1); });
    connect(m_next, &QPushButton::clicked, &m_lesson, &Lesson::next);
    connect(m_runToEnd, &QPushButton::clicked, &m_lesson, &Lesson::runToEnd);

    const auto onKeys = [this](const QKeySequence &keys, const std::function<void()> &action) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, action);
    };
    onKeys(QKeySequence::Find, [this] {
        m_find->setFocus();
        m_find->selectAll();
    });
    onKeys(QKeySequence::FindNext, [this] { find(false); });
    onKeys(QKeySequence::FindPrevious, [this] { find(true); });
    onKeys(QKeySequence::ZoomIn, [this] { m_code->zoom(1); });
    // On many layouts "+" needs Shift, so Ctrl+= zooms in as well.
    onKeys(QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { m_code->zoom(1); }); // + without Shift
    onKeys(QKeySequence::ZoomOut, [this] { m_code->zoom(-1); });
    onKeys(QKeySequence(Qt::Key_Escape), [this] { close(); });
    // Space and F10 go to the lesson itself, just as the 下一步 button does.
    onKeys(QKeySequence(Qt::Key_Space), [this] { m_lesson.next(); });
    onKeys(QKeySequence(Qt::Key_F10), [this] { m_lesson.next(); });

    connect(&m_lesson, &Lesson::started, this, &SourceWindow::lessonStarted);
    connect(&m_lesson, &Lesson::pausedAt, this, &SourceWindow::lessonPaused);
    connect(&m_lesson, &Lesson::ended, this, &SourceWindow::lessonEnded);

    m_code->setFocus();
}

void SourceWindow::showFile(const QString &name, int line)
{
    const QList<QListWidgetItem *> found = m_files->findItems(name, Qt::MatchExactly);
    const int row = found.isEmpty() ? -1 : m_files->row(found.constFirst());
    if (row < 0)
        return;
    // Changing the row raises currentRowChanged, which loads the file through showFileAt(); when
    // the row is already current no signal comes, so the file is loaded here unless it is already
    // the one shown.
    if (row != m_files->currentRow())
        m_files->setCurrentRow(row); // shows it
    else if (m_fileName != name)
        showFileAt(row);
    if (line > 0) {
        // Text blocks count from 0 and lines from 1.
        m_code->setTextCursor(QTextCursor(m_code->document()->findBlockByNumber(line - 1)));
        m_code->centerCursor();
    }
}

void SourceWindow::showFileAt(int row)
{
    if (row < 0)
        return;
    m_fileName = m_files->item(row)->text();
    const QString path = composeDataPath(m_directory, m_fileName);
    const TextFile source = readTextFile(path);
    const bool read = source.status == ReadStatus::Ok;
    // When reading fails m_lines is empty, so the line lookups above find nothing in the message
    // shown in its place.
    m_lines = read ? source.text.split(u"\r\n"_s) : QStringList();
    m_code->showCode(read ? source.text : Messages::forSourceRead(source.status, path));
    QString why;
    if (source.status == ReadStatus::TooLarge)
        why = u"（太大）"_s;
    else if (!read)
        why = u"（没找到）"_s;
    setWindowTitle(u"源程序 — "_s + m_fileName + why);
}

bool SourceWindow::showHandler(const QString &name)
{
    // Handlers live only in Velstrand.cpp, so that file is shown whatever was shown before.
    showFile(u"Velstrand.cpp"_s);
    const LineRange handler = handlerLines(m_lines, name);
    if (handler.isEmpty())
        return false;
    m_code->markLines(handler);
    return true;
}

void SourceWindow::open()
{
    if (!m_placed) {
        placeBesideMainWindow();
        m_placed = true;
    }
    show();
    raise();
    activateWindow();
}

// To the right of the main window, as tall as it or taller. Where the screen has no room for a
// readable width there, the window moves over the main window's right edge.
void SourceWindow::placeBesideMainWindow()
{
    const QRect main = m_mainWindow->frameGeometry();
    const QRect room = m_mainWindow->screen()->availableGeometry();
    constexpr int Gap = 8;
    constexpr int Wanted = 900;
    constexpr int Narrowest = 480;
    // Example: main frame with right edge 999, screen right 1599: placed starts at 1007 and is 900
    // wide, past the screen, so its right edge becomes 1599 (593 wide). With screen right 1399 it
    // would be narrower than 480, so it keeps 480 and moves left to end at 1399, over the main
    // window.
    QRect placed(main.right() + Gap, main.top(), Wanted, std::max(main.height(), 600));
    if (placed.right() > room.right())
        placed.setRight(std::max(room.right(), placed.left() + Narrowest - 1));
    if (placed.right() > room.right())
        placed.moveRight(room.right());
    if (placed.bottom() > room.bottom())
        placed.setBottom(room.bottom());
    // Keeps the left edge on the screen when moving it left went too far.
    placed.moveLeft(std::max(placed.left(), room.left()));
    move(placed.topLeft());
    resize(placed.size());
}

void SourceWindow::find(bool backwards)
{
    const QString text = m_find->text();
    if (text.isEmpty())
        return;
    const QTextDocument::FindFlags flags =
        backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    bool found = m_code->find(text, flags);
    // Wraps around: searches again from the start, or from the end when going backwards, and puts
    // the cursor back where it was when the text is nowhere in the file.
    if (!found) { // on from the other end of the file
        const QTextCursor before = m_code->textCursor();
        QTextCursor from(m_code->document());
        if (backwards)
            from.movePosition(QTextCursor::End);
        m_code->setTextCursor(from);
        found = m_code->find(text, flags);
        if (!found)
            m_code->setTextCursor(before);
    }
    QPalette colours = m_find->palette();
    // A field tinted pink means the text was not found.
    colours.setColor(QPalette::Base, found ? palette().color(QPalette::Base) : QColor(255, 215, 215));
    m_find->setPalette(colours);
}

void SourceWindow::closeEvent(QCloseEvent *event)
{
    // Without this the handler would wait forever in the lesson's event loop for a click no one
    // can make.
    m_lesson.runToEnd(); // nobody is left to ask for the next step
    QWidget::closeEvent(event);
}

void SourceWindow::lessonStarted(const QString &name, const QString &caption)
{
    m_handler = name;
    // The first line of the step bar for the whole run; lessonPaused() adds the step below it.
    m_lessonTitle = u"逐步演示“%1”（%2）"_s.arg(caption, name);
    showHandler(name);
    m_stepText->setText(m_lessonTitle);
    m_stepBar->show();
    open();
}

void SourceWindow::lessonPaused(const QString &fileName, int line, int times)
{
    // A step can stand in another file than the one shown; its lines are read before they are
    // looked up.
    if (m_fileName != fileName)
        showFile(fileName);
    m_code->markLines(functionLines(m_lines, line), stepLines(m_lines, line));
    QString caption = stepCaption(m_lines, line);
    if (caption.isEmpty())
        caption = u"第 %1 行"_s.arg(line);
    // A step inside a loop shows how often it has been reached, from its second visit on.
    if (times > 1)
        caption += u"（第 %1 遍）"_s.arg(times);
    m_stepText->setText(m_lessonTitle + u"\n"_s + caption);
}

void SourceWindow::lessonEnded()
{
    m_stepBar->hide();
    // Marks again what is marked now, with no step given, so the step's strong mark goes.
    m_code->markLines(m_code->marked());
    m_handler.clear();
}
