// SPDX-License-Identifier: MIT
// The program showing how it is made: the source window (each button's handler one click away,
// every source file, find and zoom, colour) and 逐步演示, a handler run step by step while the
// window shows what it has done so far.
//
// The source files are read from beside the built program, or from QUORVANE_SOURCE_DIR when it
// is set (the install test points it at the installed copies).

#include "ChartStyle.h"
#include "CppHighlighter.h"
#include "DiskFixture.h"
#include "DrivenWindow.h"
#include "Lesson.h"
#include "SourceWindow.h"
#include "WindowFixture.h"

#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMenu>
#include <QSyntaxHighlighter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <functional>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

using Attempt = std::function<void(DrivenWindow &)>;
Q_DECLARE_METATYPE(Attempt)

namespace {

QString sourceDirectory()
{
    return qEnvironmentVariable("QUORVANE_SOURCE_DIR", QStringLiteral(QUORVANE_PROGRAM_DIR));
}

// The lines of a source file as the program shows them, numbered from 1 (index 0 is line 1).
QStringList sourceLines(const QString &name)
{
    return QString::fromUtf8(fileBytes(sourceDirectory() + u'/' + name))
        .replace(u"\r\n"_s, u"\n"_s)
        .split(u'\n');
}

QPushButton *button(DrivenWindow &window, const QString &name)
{
    auto *found = window.form.findChild<QPushButton *>(name);
    if (!found)
        qFatal("no button %s", qPrintable(name));
    return found;
}

// Chooses an item of a button's context menu, as a right click and a click on the item do.
void chooseFromMenu(DrivenWindow &window, const QString &buttonName, const QString &item)
{
    QPushButton *control = button(window, buttonName);
    emit control->customContextMenuRequested(control->rect().center());
    QMenu *menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    QAction *chosen = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text() == item)
            chosen = action;
    }
    QVERIFY2(chosen, qPrintable(item));
    menu->close();
    chosen->trigger();
}

SourceWindow *sourceWindowOf(DrivenWindow &window)
{
    return window.form.findChild<SourceWindow *>();
}

// Closes any modal dialog that appears while it lives and counts it: an input that should have
// been refused but opened a dialog fails the test instead of hanging it.
class ModalGuard
{
public:
    ModalGuard()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                titles.append(modal->windowTitle());
                modal->close();
            }
        });
        m_timer.start();
    }
    QStringList titles;

private:
    QTimer m_timer;
};

// Drives a step-by-step run as the student does: at each wait it notes where the run stands and
// what the window shows, then does what `act` says; without an `act` it clicks 下一步.
class LessonScript
{
public:
    struct Pause
    {
        QString file;
        int line = 0;
        int times = 0;
        LineRange function; // as the source window marks them
        LineRange step;
        QImage surface;
        QString text2;
    };
    using Act = std::function<void(const Pause &, int index)>;

    explicit LessonScript(DrivenWindow &window, Act act = {}) : m_window(window), m_act(std::move(act))
    {
        Lesson &lesson = window.form.lesson();
        QObject::connect(&lesson, &Lesson::pausedAt, &m_timer,
                         [this](const QString &file, int line, int times) {
                             m_waiting = Pause{file, line, times, {}, {}, {}, {}};
                         });
        QObject::connect(&lesson, &Lesson::ended, &m_timer, [this] { ++ended; });
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
        m_sincePause.start();
    }

    void next() { QTest::mouseClick(sourceButton(u"nextStep"_s), Qt::LeftButton); }
    void runToEnd() { QTest::mouseClick(sourceButton(u"runToEnd"_s), Qt::LeftButton); }

    QList<Pause> pauses;
    int ended = 0;

private:
    QPushButton *sourceButton(const QString &name)
    {
        return sourceWindowOf(m_window)->findChild<QPushButton *>(name);
    }

    void poll()
    {
        Lesson &lesson = m_window.form.lesson();
        // A run that waits on although nobody is left to go on (a fault of the program's) fails
        // the test instead of hanging it.
        if (!m_waiting && lesson.isPaused() && m_sincePause.hasExpired(10000)) {
            QTest::qFail("the run waits although nothing is left to go on", __FILE__, __LINE__);
            lesson.runToEnd();
        }
        if (!m_waiting || !lesson.isPaused())
            return;
        m_sincePause.start();
        Pause pause = *m_waiting;
        m_waiting.reset();
        const CodeView *code = sourceWindowOf(m_window)->codeView();
        pause.function = code->marked();
        pause.step = code->markedStrongly();
        pause.surface = m_window.form.surface().image().copy();
        pause.text2 = m_window.shown();
        pauses.append(pause);
        if (m_act)
            m_act(pause, int(pauses.size()) - 1);
        else
            next();
        // A check that failed inside `act` left it early: the run ends instead of waiting forever.
        if (QTest::currentTestFailed() && m_window.form.lesson().isPaused())
            m_window.form.lesson().runToEnd();
    }

    DrivenWindow &m_window;
    Act m_act;
    std::optional<Pause> m_waiting;
    QElapsedTimer m_sincePause;
    QTimer m_timer;
};

// A right click as the platform reports it to a widget: a context menu event.
void askForContextMenu(QWidget *widget, QPoint at)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
}

void activate(QWidget &window)
{
    window.activateWindow();
    QTRY_VERIFY(window.isActiveWindow());
}

bool showsColour(const QImage &image, Rgb colour)
{
    const QRgb wanted = qRgb(colour.red, colour.green, colour.blue) & 0xFFFFFF;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & 0xFFFFFF) == wanted)
                return true;
        }
    }
    return false;
}

// The colours the highlighter gave a line of a document, character by character (invalid
// where it gave none).
QList<QColor> coloursOf(const QTextBlock &block)
{
    QList<QColor> colours(block.length() - 1);
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        for (int i = range.start; i < range.start + range.length && i < colours.size(); ++i)
            colours[i] = range.format.foreground().color();
    }
    return colours;
}

} // namespace

class TestLesson : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const QString &name) const { return m_dir->filePath(name); }

    // A window on the test's folder that shows the program's own source files.
    std::unique_ptr<DrivenWindow> window()
    {
        auto driven = std::make_unique<DrivenWindow>(m_dir->path());
        driven->form.setProgramDirectory(sourceDirectory());
        return driven;
    }

    // Runs a button's handler step by step through its menu, until the run has ended.
    static void runStepByStep(DrivenWindow &window, const QString &buttonName, const LessonScript &script)
    {
        chooseFromMenu(window, buttonName, u"逐步演示"_s);
        QTRY_VERIFY_WITH_TIMEOUT(script.ended > 0, 20000);
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void cleanup() { m_dir.reset(); }

    // ---- the source window ----

    void the_source_window_opens_at_each_buttons_handler_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("byF1"); // else through the button's menu
        for (const char *name : {"Command1", "Command2", "Command8", "Command3", "Command5", "Command6",
                                 "Command7", "Command4", "Command9"}) {
            QTest::addRow("%s, menu", name) << QString::fromLatin1(name) << false;
            QTest::addRow("%s, F1", name) << QString::fromLatin1(name) << true;
        }
    }

    void the_source_window_opens_at_each_buttons_handler()
    {
        QFETCH(QString, button);
        QFETCH(bool, byF1);

        auto driven = window();
        if (byF1) {
            QPushButton *control = ::button(*driven, button);
            control->setFocus();
            QTest::keyClick(control, Qt::Key_F1);
        } else {
            chooseFromMenu(*driven, button, u"查看这个按钮的程序"_s);
        }
        SourceWindow *source = sourceWindowOf(*driven);
        QVERIFY(source);
        QTRY_VERIFY(source->isVisible());
        QCOMPARE(source->windowTitle(), u"源程序 — Velstrand.cpp"_s);

        // The marked lines are the handler's: its definition to its closing brace.
        const QStringList lines = sourceLines(u"Velstrand.cpp"_s);
        const LineRange marked = source->codeView()->marked();
        QVERIFY(!marked.isEmpty());
        QVERIFY2(lines[marked.first - 1].startsWith(u"void Form1::"_s + button + u"_Click("_s),
                 qPrintable(lines[marked.first - 1]));
        QCOMPARE(lines[marked.last - 1], u"}"_s);
        for (int line = marked.first + 1; line < marked.last; ++line)
            QVERIFY2(!lines[line - 1].startsWith(u'}'), qPrintable(QString::number(line)));
        QVERIFY(source->codeView()->visibleLines().contains(marked.first));
        QVERIFY(!driven->form.lesson().isRunning());
    }

    // The list holds every source file of the program, the lesson first, and each one opens.
    void every_source_file_opens_in_the_source_window()
    {
        auto driven = window();
        chooseFromMenu(*driven, u"Command7"_s, u"查看这个按钮的程序"_s);
        SourceWindow *source = sourceWindowOf(*driven);
        auto *list = source->findChild<QListWidget *>(u"sourceFiles"_s);
        QStringList listed;
        for (int row = 0; row < list->count(); ++row)
            listed << list->item(row)->text();
        QCOMPARE(listed, Form1::sourceFileNames());
        QCOMPARE(listed.value(0), u"Velstrand.cpp"_s);
        for (int row = 0; row < list->count(); ++row) {
            list->setCurrentRow(row);
            const QString name = listed[row];
            QCOMPARE(source->windowTitle(), u"源程序 — "_s + name);
            QString text =
                QString::fromUtf8(fileBytes(sourceDirectory() + u'/' + name)).replace(u"\r\n"_s, u"\n"_s);
            text.chop(1);
            QVERIFY2(!text.isEmpty(), qPrintable(name));
            QCOMPARE(source->codeView()->toPlainText(), text);
        }
    }

    void a_missing_source_file_is_named_in_the_title()
    {
        auto driven = window();
        driven->form.setProgramDirectory(m_dir->path());
        chooseFromMenu(*driven, u"Command3"_s, u"查看这个按钮的程序"_s);
        SourceWindow *source = sourceWindowOf(*driven);
        QCOMPARE(source->windowTitle(), u"源程序 — Velstrand.cpp（没找到）"_s);
        QCOMPARE(source->codeView()->toPlainText(), u"名为"_s + path(u"Velstrand.cpp"_s) + u"的文件没找到"_s);
        QVERIFY(source->codeView()->marked().isEmpty());
    }

    // A source file is shown up to 1 MiB; a larger one is refused before it is read, by the
    // source viewer in Text2 and by the source window alike, so that no file at a listed name
    // can hold the window.
    void a_source_file_over_a_mebibyte_is_refused_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("shown");
        QTest::newRow("1 MiB") << qsizetype(1 << 20) << true;
        QTest::newRow("a byte more") << qsizetype((1 << 20) + 1) << false;
        QTest::newRow("2 MiB") << qsizetype(2 << 20) << false;
    }

    void a_source_file_over_a_mebibyte_is_refused()
    {
        QFETCH(qsizetype, size);
        QFETCH(bool, shown);

        QByteArray source;
        source.reserve(size);
        while (source.size() < size)
            source += "// line " + QByteArray::number(source.size()).rightJustified(9, '0') + "\n";
        source.truncate(size - 1);
        source += '\n';
        writeFile(path(u"Velstrand.cpp"_s), source);
        auto driven = window();
        driven->form.setProgramDirectory(m_dir->path());
        driven->text2->setPlainText(u"kept"_s);
        const QString tooLarge = u"源程序文件太大，不能显示"_s;

        driven->click("Command7");
        if (shown) {
            QCOMPARE(driven->shown().size(), size);
            QCOMPARE(driven->form.surface().messageLines().size(), size_t(0));
        } else {
            QCOMPARE(driven->shown(), u"kept"_s);
            QCOMPARE(driven->form.surface().image(), driven->printed({tooLarge}));
        }

        chooseFromMenu(*driven, u"Command3"_s, u"查看这个按钮的程序"_s);
        SourceWindow *sourceWindow = sourceWindowOf(*driven);
        QVERIFY(sourceWindow);
        if (shown) {
            QCOMPARE(sourceWindow->windowTitle(), u"源程序 — Velstrand.cpp"_s);
        } else {
            QCOMPARE(sourceWindow->windowTitle(), u"源程序 — Velstrand.cpp（太大）"_s);
            QCOMPARE(sourceWindow->codeView()->toPlainText(), tooLarge);
        }
    }

    // Text2's menu opens the file Text2 shows, at its cursor; with no source in Text2, the lesson.
    void text2s_menu_opens_the_source_window_at_what_text2_shows()
    {
        auto driven = window();
        const auto chooseInText2 = [&](const QString &item, const QString &submenuItem = {}) {
            emit driven->text2->customContextMenuRequested(QPoint(10, 10));
            QMenu *menu = nullptr;
            QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
            QAction *chosen = nullptr;
            for (QAction *action : menu->actions()) {
                if (action->text() == item && submenuItem.isEmpty())
                    chosen = action;
                if (action->text() == item && action->menu()) {
                    for (QAction *inner : action->menu()->actions()) {
                        if (inner->text() == submenuItem)
                            chosen = inner;
                    }
                }
            }
            QVERIFY2(chosen, qPrintable(item + submenuItem));
            menu->close();
            chosen->trigger();
        };

        chooseInText2(u"在源程序窗口中阅读"_s);
        SourceWindow *source = sourceWindowOf(*driven);
        QTRY_VERIFY(source && source->isVisible());
        QCOMPARE(source->fileName(), u"Velstrand.cpp"_s);

        chooseInText2(u"源程序文件"_s, u"Charts.cpp"_s);
        QTextCursor cursor(driven->text2->document()->findBlockByNumber(29));
        driven->text2->setTextCursor(cursor);
        chooseInText2(u"在源程序窗口中阅读"_s);
        QCOMPARE(source->fileName(), u"Charts.cpp"_s);
        QCOMPARE(source->windowTitle(), u"源程序 — Charts.cpp"_s);
        QCOMPARE(source->codeView()->cursorLine(), 30);
    }

    void the_source_window_finds_zooms_and_closes_with_its_keys()
    {
        auto driven = window();
        chooseFromMenu(*driven, u"Command3"_s, u"查看这个按钮的程序"_s);
        SourceWindow *source = sourceWindowOf(*driven);
        QVERIFY(QTest::qWaitForWindowExposed(source));
        CodeView *code = source->codeView();
        const QStringList lines = sourceLines(u"Velstrand.cpp"_s);
        QList<int> drawGridLines;
        for (int i = 0; i < lines.size(); ++i) {
            if (lines[i].contains(u"drawgrid"_s, Qt::CaseInsensitive))
                drawGridLines << i + 1;
        }
        QVERIFY(drawGridLines.size() >= 2);

        // Ctrl+F, the text, Enter: the next place after the cursor, on round from the top.
        code->setTextCursor(QTextCursor(code->document()->findBlockByNumber(drawGridLines.first() - 2)));
        QTest::keyClick(code, Qt::Key_F, Qt::ControlModifier);
        auto *find = source->findChild<QLineEdit *>(u"findText"_s);
        QVERIFY(find->hasFocus());
        QTest::keyClicks(find, u"DRAWGRID"_s);
        QTest::keyClick(find, Qt::Key_Return);
        QCOMPARE(code->cursorLine(), drawGridLines[0]);
        QTest::keyClick(find, Qt::Key_Return);
        QCOMPARE(code->cursorLine(), drawGridLines[1]);
        for (int i = 2; i < drawGridLines.size(); ++i)
            QTest::keyClick(find, Qt::Key_Return);
        QTest::keyClick(find, Qt::Key_Return);
        QCOMPARE(code->cursorLine(), drawGridLines[0]);
        // Text that is nowhere leaves the cursor where it was.
        find->clear();
        QTest::keyClicks(find, u"no such text anywhere"_s);
        QTest::keyClick(find, Qt::Key_Return);
        QCOMPARE(code->cursorLine(), drawGridLines[0]);

        const int size = code->fontPixelSize();
        QTest::keyClick(code, Qt::Key_Plus, Qt::ControlModifier);
        QVERIFY(code->fontPixelSize() > size);
        QTest::keyClick(code, Qt::Key_Minus, Qt::ControlModifier);
        QTest::keyClick(code, Qt::Key_Minus, Qt::ControlModifier);
        QVERIFY(code->fontPixelSize() < size);
        QVERIFY(code->font().fixedPitch());
        QCOMPARE(code->lineWrapMode(), QPlainTextEdit::NoWrap);
        QVERIFY(code->isReadOnly());

        QTest::keyClick(code, Qt::Key_Escape);
        QVERIFY(!source->isVisible());
        QVERIFY(driven->form.isVisible());
    }

    // ---- colour ----

    void cpp_is_coloured_by_what_it_is_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("line");      // of the lines, from 0
        QTest::addColumn<QString>("piece"); // its first occurrence in that line
        QTest::addColumn<QColor>("colour"); // of every character of the piece; invalid: none

        const QColor comment = CppHighlighter::commentColour();
        const QColor string = CppHighlighter::stringColour();
        const QColor keyword = CppHighlighter::keywordColour();
        const QColor number = CppHighlighter::numberColour();
        const QColor preprocessor = CppHighlighter::preprocessorColour();
        QTest::newRow("keyword") << QStringList{u"int count = 0;"_s} << 0 << u"int"_s << keyword;
        QTest::newRow("a word holding a keyword is none")
            << QStringList{u"int interval;"_s} << 0 << u"interval"_s << QColor();
        QTest::newRow("number") << QStringList{u"x = 12.5e3f + 0x1F;"_s} << 0 << u"12.5e3f"_s << number;
        QTest::newRow("a digit in a name is none")
            << QStringList{u"Command3_Click();"_s} << 0 << u"3"_s << QColor();
        QTest::newRow("a line comment, keywords in it too")
            << QStringList{u"x = 1; // int 5 \"quoted\""_s} << 0 << u"// int 5 \"quoted\""_s << comment;
        QTest::newRow("a comment marker in a string is string")
            << QStringList{u"s = \"http://a\"; // b"_s} << 0 << u"\"http://a\""_s << string;
        QTest::newRow("a string with an escaped quote and its prefix and suffix")
            << QStringList{u"s = u\"say \\\"int\\\"\"_s;"_s} << 0 << u"u\"say \\\"int\\\"\"_s"_s << string;
        QTest::newRow("a character") << QStringList{u"c = '\\'';"_s} << 0 << u"'\\''"_s << string;
        QTest::newRow("a block comment over lines")
            << QStringList{u"a /* start"_s, u"int middle 7"_s, u"end */ int b;"_s} << 1 << u"int middle 7"_s
            << comment;
        QTest::newRow("code after a block comment")
            << QStringList{u"/* one"_s, u"two */ int b;"_s} << 1 << u"int"_s << keyword;
        QTest::newRow("preprocessor line")
            << QStringList{u"#include <QString>"_s} << 0 << u"#include <QString>"_s << preprocessor;
        QTest::newRow("a string in a preprocessor line")
            << QStringList{u"#include \"Form1.h\""_s} << 0 << u"\"Form1.h\""_s << string;
        QTest::newRow("Chinese in a comment")
            << QStringList{u"// 第 3 步：画网格"_s} << 0 << u"第 3 步：画网格"_s << comment;
    }

    void cpp_is_coloured_by_what_it_is()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, line);
        QFETCH(QString, piece);
        QFETCH(QColor, colour);

        QTextDocument document(lines.join(u'\n'));
        CppHighlighter highlighter;
        highlighter.setDocument(&document);
        highlighter.rehighlight();
        const QTextBlock block = document.findBlockByNumber(line);
        const QList<QColor> colours = coloursOf(block);
        const qsizetype start = block.text().indexOf(piece);
        QVERIFY(start >= 0);
        for (qsizetype i = start; i < start + piece.size(); ++i)
            QVERIFY2(colours[i] == colour, qPrintable(u"at %1: %2"_s.arg(i).arg(colours[i].name())));
    }

    // Source is shown in colour in Text2 as in the source window, but data never: numbers and
    // words in a data file get no colour, however often the view goes from source to data.
    void colouring_never_touches_data_text_in_text2()
    {
        writeFile(path(u"A.DAT"_s), "3,10,int,\"x\" // y\r\n");
        auto driven = window();
        driven->name(u"A.DAT"_s);
        const auto colouredCharacters = [&] {
            int coloured = 0;
            for (QTextBlock block = driven->text2->document()->begin(); block.isValid(); block = block.next())
                coloured += int(block.layout()->formats().size());
            return coloured;
        };

        driven->click("Command2");
        QCOMPARE(driven->shown(), u"3,10,int,\"x\" // y"_s);
        QCOMPARE(colouredCharacters(), 0);
        driven->click("Command7");
        QVERIFY(colouredCharacters() > 0);
        driven->click("Command2");
        QCOMPARE(colouredCharacters(), 0);
        QTest::qWait(20); // the highlighter's delayed work, if it still had the document
        QCOMPARE(colouredCharacters(), 0);
        // Typed data gets none either.
        driven->text2->setFocus();
        QTest::keyClick(driven->text2, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(driven->text2, u",int 42"_s);
        QCOMPARE(colouredCharacters(), 0);
    }

    // ---- step by step ----

    // Every handler of the guide's table waits before each of its steps: each wait stands on a
    // line of Velstrand.cpp that holds a step() call, inside the lines marked as the step's,
    // and every step() of the handler is reached.
    void every_step_marks_a_line_holding_its_step_call_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("waits");
        QTest::newRow("generate") << u"Command1"_s << 6;      // ask, the count, 3 values, close
        QTest::newRow("read") << u"Command2"_s << 6;          // open, the count, 3 values, close
        QTest::newRow("write back") << u"Command8"_s << 4;    // check, write, close, say so
        QTest::newRow("histogram") << u"Command3"_s << 6;     // load, ground, grid, bars, frame, zero
        QTest::newRow("curve") << u"Command5"_s << 6;         // the same with the curve
        QTest::newRow("pie") << u"Command6"_s << 3;           // load, ground, slices
        QTest::newRow("source viewer") << u"Command7"_s << 3; // where, read, show
        QTest::newRow("exit") << u"Command4"_s << 1;
        QTest::newRow("the other exit") << u"Command9"_s << 1;
    }

    void every_step_marks_a_line_holding_its_step_call()
    {
        QFETCH(QString, button);
        QFETCH(int, waits);

        writeFile(path(u"A.DAT"_s), "3\r\n10\r\n-20\r\n30\r\n");
        auto driven = window();
        driven->name(button == u"Command1" ? u"G.DAT"_s : u"A.DAT"_s);
        if (button == u"Command8") {
            driven->click("Command2");
            driven->text2->setFocus();
            QTest::keyClick(driven->text2, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(driven->text2, u"5"_s);
        }
        DialogAnswerer answerer({u"3"_s});
        LessonScript script(*driven);
        runStepByStep(*driven, button, script);

        const QStringList lines = sourceLines(u"Velstrand.cpp"_s);
        QCOMPARE(script.pauses.size(), waits);
        QSet<int> reached;
        for (const LessonScript::Pause &pause : script.pauses) {
            QCOMPARE(pause.file, u"Velstrand.cpp"_s);
            QCOMPARE(lines.value(pause.line - 1).trimmed(), u"step();"_s);
            QVERIFY2(pause.step.contains(pause.line), qPrintable(QString::number(pause.line)));
            QVERIFY(pause.function.contains(pause.step.first) && pause.function.contains(pause.step.last));
            reached << pause.line;
        }
        const LineRange handler = handlerLines(lines, button + u"_Click"_s);
        for (int line = handler.first; line <= handler.last; ++line) {
            if (lines[line - 1].trimmed() == u"step();")
                QVERIFY2(reached.contains(line),
                         qPrintable(u"the step on line %1 was not reached"_s.arg(line)));
        }
        QCOMPARE(script.ended, 1);
        QVERIFY(!driven->form.lesson().isRunning());
        QCOMPARE(answerer.unexpected, 0);
        if (button == u"Command1")
            QCOMPARE(fileBytes(path(u"G.DAT"_s)).count("\r\n"), 4);
    }

    // The histogram grows step by step: at the wait before the grid the window shows the ground
    // alone; 运行到底 then finishes it, pixel for pixel as a plain click draws it.
    void a_step_by_step_histogram_ends_as_a_plain_click()
    {
        writeFile(path(u"A.DAT"_s), "5\r\n10\r\n-20\r\n30\r\n0\r\n7\r\n");
        auto driven = window();
        driven->name(u"A.DAT"_s);
        driven->click("Command3");
        const QImage plain = driven->form.surface().image().copy();
        QTest::mouseDClick(&driven->form, Qt::LeftButton, {}, QPoint(300, 100)); // cleared
        QVERIFY(driven->form.surface().isAllWhite());

        const QStringList lines = sourceLines(u"Velstrand.cpp"_s);
        std::optional<LessonScript::Pause> beforeGrid;
        LessonScript script(*driven, [&](const LessonScript::Pause &pause, int) {
            if (lines.value(pause.line).trimmed() == u"drawGrid(m_surface, *chart);") {
                beforeGrid = pause;
                script.runToEnd();
            } else {
                script.next();
            }
        });
        runStepByStep(*driven, u"Command3"_s, script);

        QVERIFY(beforeGrid);
        QVERIFY(showsColour(beforeGrid->surface, ChartStyle::HistogramBackground));
        QVERIFY(!showsColour(beforeGrid->surface, ChartStyle::GridColour));
        QVERIFY(!showsColour(beforeGrid->surface, ChartStyle::BarColour));
        QVERIFY(!showsColour(beforeGrid->surface, ChartStyle::ZeroLineColour));
        QCOMPARE(script.pauses.size(), 3); // load, ground, grid: no wait after 运行到底
        QCOMPARE(driven->form.surface().image(), plain);
    }

    // A read shows the count, then the values arriving in Text2 one by one, and ends with the
    // file's line to edit and write back.
    void a_step_by_step_read_shows_the_values_arriving()
    {
        writeFile(path(u"A.DAT"_s), "3\r\n10\r\n 2e1 \r\n30\r\n");
        auto driven = window();
        driven->name(u"A.DAT"_s);
        driven->text2->showData(u"before"_s, false);
        LessonScript script(*driven);
        runStepByStep(*driven, u"Command2"_s, script);

        QStringList shown;
        for (const LessonScript::Pause &pause : script.pauses)
            shown << pause.text2;
        QCOMPARE(shown,
                 (QStringList{u"before"_s, QString(), u"3"_s, u"3,10"_s, u"3,10,2e1"_s, u"3,10,2e1,30"_s}));
        QCOMPARE(driven->shown(), u"3,10,2e1,30"_s);
        QVERIFY(!driven->text2->isReadOnly());
        QVERIFY(driven->text2->isNew());
        QCOMPARE(driven->form.formState().Values[2], 20.0f);
    }

    // While a run waits, the window's controls take no input: no handler starts inside another,
    // no menu, dialog or shortcut opens, nothing is cleared or typed; the run waits on at the
    // same step. Once it has ended, the controls work again.
    void the_controls_take_no_input_during_a_pause_data()
    {
        QTest::addColumn<Attempt>("attempt");
        QTest::newRow("click another chart's button")
            << Attempt([](DrivenWindow &w) { w.click("Command5"); });
        QTest::newRow("Space on a focused button") << Attempt([](DrivenWindow &w) {
            activate(w.form);
            QPushButton *control = button(w, u"Command6"_s);
            control->setFocus();
            QTest::keyClick(control, Qt::Key_Space);
        });
        QTest::newRow("double click on the window") << Attempt(
            [](DrivenWindow &w) { QTest::mouseDClick(&w.form, Qt::LeftButton, {}, QPoint(300, 100)); });
        QTest::newRow("double click on the text box")
            << Attempt([](DrivenWindow &w) { QTest::mouseDClick(w.text2->viewport(), Qt::LeftButton); });
        QTest::newRow("typing and Enter in the text box") << Attempt([](DrivenWindow &w) {
            QTest::keyClicks(w.text2, u"99"_s);
            QTest::keyClick(w.text2, Qt::Key_Return);
        });
        QTest::newRow("right click on a button")
            << Attempt([](DrivenWindow &w) { askForContextMenu(button(w, u"Command3"_s), QPoint(5, 5)); });
        QTest::newRow("right click on the drawing")
            << Attempt([](DrivenWindow &w) { askForContextMenu(&w.form, QPoint(300, 100)); });
        QTest::newRow("F1 on a button") << Attempt([](DrivenWindow &w) {
            QPushButton *control = button(w, u"Command5"_s);
            control->setFocus();
            QTest::keyClick(control, Qt::Key_F1);
        });
        // The shortcuts work where the main window is the active one.
        QTest::newRow("Ctrl+S") << Attempt([](DrivenWindow &w) {
            activate(w.form);
            QTest::keyClick(w.text2, Qt::Key_S, Qt::ControlModifier);
        });
        QTest::newRow("Ctrl+P") << Attempt([](DrivenWindow &w) {
            activate(w.form);
            QTest::keyClick(button(w, u"Command1"_s), Qt::Key_P, Qt::ControlModifier);
        });
        QTest::newRow("a second step-by-step run") << Attempt([](DrivenWindow &w) {
            bool ran = false;
            QVERIFY(!w.form.lesson().run(u"Command5_Click"_s, u"数据文件作曲线图"_s, [&] { ran = true; }));
            QVERIFY(!ran);
        });
    }

    void the_controls_take_no_input_during_a_pause()
    {
        QFETCH(Attempt, attempt);

        writeFile(path(u"A.DAT"_s), "3\r\n10\r\n-20\r\n30\r\n");
        auto driven = window();
        driven->name(u"A.DAT"_s);
        driven->click("Command2");
        const QString text = driven->shown();

        ModalGuard modals;
        QImage atPause;
        LessonScript script(*driven, [&](const LessonScript::Pause &pause, int index) {
            if (index == 2) { // before the grid: the ground is drawn
                atPause = driven->form.surface().image().copy();
                attempt(*driven);
                QTest::qWait(50);
                QVERIFY(!QApplication::activePopupWidget());
                QCOMPARE(driven->form.surface().image(), atPause);
                QCOMPARE(driven->shown(), text);
                QVERIFY(driven->form.lesson().isPaused());
                QCOMPARE(sourceWindowOf(*driven)->codeView()->markedStrongly(), pause.step);
                script.runToEnd();
            } else {
                script.next();
            }
        });
        runStepByStep(*driven, u"Command3"_s, script);
        QCOMPARE(modals.titles, QStringList());
        QCOMPARE(script.pauses.size(), 3);
        QCOMPARE(script.ended, 1);
        QVERIFY(!atPause.isNull());

        // The run over, the controls take input again.
        driven->click("Command5");
        QVERIFY(driven->surfaceShows(ChartStyle::CurveBackground));
    }

    // Closing either window during a run lets the handler finish without waiting: the file is
    // written whole. Closing the source window leaves the program as it was; closing the main
    // window then closes it, and the program's event loop ends as it does on any close.
    void closing_a_window_mid_run_finishes_the_handler_data()
    {
        QTest::addColumn<bool>("mainWindow");
        QTest::newRow("the source window") << false;
        QTest::newRow("the main window") << true;
    }

    void closing_a_window_mid_run_finishes_the_handler()
    {
        QFETCH(bool, mainWindow);

        writeFile(path(u"G.DAT"_s), "old\r\n");
        auto driven = window();
        driven->name(u"G.DAT"_s);
        DialogAnswerer answerer({u"5"_s});
        LessonScript script(*driven, [&](const LessonScript::Pause &pause, int) {
            if (pause.times == 2) { // in the middle of the values
                QCOMPARE(fileBytes(path(u"G.DAT"_s)), QByteArray("old\r\n"));
                if (mainWindow)
                    driven->form.close();
                else
                    sourceWindowOf(*driven)->close();
            } else {
                script.next();
            }
        });
        if (mainWindow) {
            // The program's own event loop, as main() runs it: it ends when the window closes.
            QTimer watchdog;
            watchdog.setSingleShot(true);
            QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(2); });
            watchdog.start(20000);
            QTimer::singleShot(0, &watchdog, [&] { chooseFromMenu(*driven, u"Command1"_s, u"逐步演示"_s); });
            QCOMPARE(QApplication::exec(), 0);
            QVERIFY(!driven->form.isVisible());
        } else {
            runStepByStep(*driven, u"Command1"_s, script);
            QVERIFY(!sourceWindowOf(*driven)->isVisible());
            QVERIFY(driven->form.isVisible());
        }

        QCOMPARE(script.ended, 1);
        QCOMPARE(script.pauses.size(), 4); // ask, the count, two values
        const QList<QByteArray> written = fileBytes(path(u"G.DAT"_s)).split('\n');
        QCOMPARE(written.size(), 7); // the count, 5 values, and nothing after the last line end
        QCOMPARE(written.first(), QByteArray("5\r"));
        QVERIFY(!driven->form.lesson().isRunning());
    }
};

QTEST_MAIN(TestLesson)
#include "test_lesson.moc"
