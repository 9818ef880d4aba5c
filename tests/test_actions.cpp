// SPDX-License-Identifier: MIT
// The data-file actions driven through the window as a person would: type a file name, click
// the buttons, answer the count dialog, edit the text view, press Enter.

#include "DiskFixture.h"
#include "DrivenWindow.h"
#include "WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QMap>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>
#include <optional>
#include <random>

using namespace Qt::StringLiterals;

namespace {

QString withCrLf(QString text)
{
    return text.replace(u"\r\n"_s, u"\n"_s).replace(u'\n', u"\r\n"_s);
}

// A small file of numbers, words, separators, blanks and byte order marks in any order.
QByteArray randomDataFile(std::mt19937 &random)
{
    static const char *const pieces[] = {"3",
                                         "12",
                                         "-7",
                                         "0.5",
                                         "1e3",
                                         "+4",
                                         ".",
                                         "e",
                                         "-",
                                         " ",
                                         "\t",
                                         ",",
                                         ",",
                                         ",",
                                         "\r\n",
                                         "\r\n",
                                         "\n",
                                         "\r",
                                         "\xEF\xBB\xBF",
                                         "\xE6\xB8\xA9",
                                         "\xEF\xBC\x8C",
                                         "x"};
    QByteArray bytes;
    for (int n = int(random() % 24); n > 0; --n)
        bytes += pieces[random() % std::size(pieces)];
    return bytes;
}

// Selects the field at `index` (0 for the count) in the text view, as a person selects it with
// the mouse, so that what is typed next replaces it.
void selectField(TextView *view, int index)
{
    const QString shown = view->document()->toPlainText();
    int start = 0;
    for (int i = 0; i < index; ++i)
        start = int(shown.indexOf(u',', start)) + 1;
    while (start < shown.size() && shown[start] == QChar(0x200B)) // the view's break point after a comma
        ++start;
    int end = int(shown.indexOf(u',', start));
    if (end < 0)
        end = int(shown.size());
    QTextCursor cursor(view->document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
}

} // namespace

class TestActions : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Generates a file named G.DAT in a fresh window and returns its bytes.
    QByteArray generateInFreshWindow(const QString &answer)
    {
        DrivenWindow window(m_dir->path());
        window.name(u"G.DAT"_s);
        DialogAnswerer answerer({answer});
        window.click("Command1");
        return fileBytes(path(u"G.DAT"_s));
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void cleanup() { m_dir.reset(); }

    // ---- generating a data file ----

    void generation_writes_the_count_and_its_values_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("countText");
        QTest::addColumn<int>("values");

        QTest::newRow("the default 50") << QStringList{u"50"_s} << u"50"_s << 50;
        QTest::newRow("800 is accepted") << QStringList{u"800"_s} << u"800"_s << 800;
        QTest::newRow("801 is refused and asked again") << QStringList{u"801"_s, u"5"_s} << u"5"_s << 5;
        QTest::newRow("a non-number is asked again") << QStringList{u"abc"_s, u""_s, u"7"_s} << u"7"_s << 7;
        QTest::newRow("12.5 writes 12.5 and 12 values") << QStringList{u"12.5"_s} << u"12.5"_s << 12;
        QTest::newRow("the number at the start of the answer")
            << QStringList{u"  12.5xyz"_s} << u"12.5"_s << 12;
        QTest::newRow("0 writes the count alone") << QStringList{u"0"_s} << u"0"_s << 0;
        QTest::newRow("a negative count is asked again") << QStringList{u"-3"_s, u"2"_s} << u"2"_s << 2;
        QTest::newRow("-0 is 0") << QStringList{u"-0"_s} << u"0"_s << 0;
        QTest::newRow("below 1 keeps its 0") << QStringList{u".5"_s} << u"0.5"_s << 0;
    }

    void generation_writes_the_count_and_its_values()
    {
        QFETCH(QStringList, answers);
        QFETCH(QString, countText);
        QFETCH(int, values);

        DrivenWindow window(m_dir->path());
        window.name(u"G.DAT"_s);
        QCOMPARE(window.form.formState().fn, path(u"G.DAT"_s));
        window.form.surface().line(0, 0, 9000, 3000, {0, 0, 255}); // a chart the clear must erase

        DialogAnswerer answerer(std::deque<std::optional<QString>>(answers.begin(), answers.end()));
        window.click("Command1");
        QCOMPARE(answerer.answered, answers.size());
        QCOMPARE(answerer.unexpected, 0);

        const GeneratedFile file = parseGenerated(fileBytes(path(u"G.DAT"_s)));
        QVERIFY2(file.problem.isEmpty(), qPrintable(file.problem));
        QCOMPARE(file.countText, countText);
        QCOMPARE(file.values.size(), values);
        for (int value : file.values)
            QVERIFY2(value >= -2000 && value <= 1999, qPrintable(QString::number(value)));
        QCOMPARE(window.form.formState().DataCount, countText.toDouble());
        // The accepted answer cleared the chart and any message of a refused one.
        QCOMPARE(window.form.surface().image(), window.printed({}));
    }

    void the_count_dialog_asks_with_its_prompt_title_and_default()
    {
        DrivenWindow window(m_dir->path());
        window.name(u"G.DAT"_s);
        DialogAnswerer answerer({u"3"_s});
        window.click("Command1");
        QCOMPARE(answerer.prompts,
                 QStringList{u"生成多少个数据？限于窗口的大小会限制作图空间，请别超过800个。"_s});
        QCOMPARE(answerer.titles, QStringList{u"设定"_s});
        QCOMPARE(answerer.defaults, QStringList{u"50"_s});
    }

    void a_refused_answer_shows_why_while_asking_again_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("message");

        QTest::newRow("above 800") << u"801"_s << u"数据个数太多"_s;
        QTest::newRow("not a number") << u"fifty"_s << u"请输入一个数"_s;
        QTest::newRow("empty") << u""_s << u"请输入一个数"_s;
        QTest::newRow("negative") << u"-5"_s << u"数据个数不能是负数"_s;
        QTest::newRow("negative fraction") << u"-0.5"_s << u"数据个数不能是负数"_s;
    }

    // The file of that name stays as it was, while the question is asked again and after.
    void a_refused_answer_shows_why_while_asking_again()
    {
        QFETCH(QString, answer);
        QFETCH(QString, message);

        const QByteArray old = "3\r\n10\r\n20\r\n30\r\n";
        writeFile(path(u"G.DAT"_s), old);
        DrivenWindow window(m_dir->path());
        window.name(u"G.DAT"_s);
        window.form.surface().line(0, 0, 9000, 3000, {0, 0, 255});
        QImage whileAskedAgain;
        QByteArray fileWhileAskedAgain;
        double positionWhileAskedAgain = 0;
        DialogScript script([&](int index, const QInputDialog &) -> std::optional<QString> {
            if (index == 0)
                return answer;
            whileAskedAgain = window.form.surface().image().copy();
            positionWhileAskedAgain = window.form.surface().currentY();
            fileWhileAskedAgain = fileBytes(path(u"G.DAT"_s));
            return std::nullopt;
        });
        window.click("Command1");

        QCOMPARE(script.shown, 2);
        QVERIFY(positionWhileAskedAgain > 0);
        // Printed at the top left of a cleared surface, and exactly this text.
        QCOMPARE(whileAskedAgain, window.printed({message}));
        QVERIFY(whileAskedAgain != window.printed({message + u"个"_s}));
        QCOMPARE(fileWhileAskedAgain, old);
        QCOMPARE(fileBytes(path(u"G.DAT"_s)), old);
        QCOMPARE(entriesOf(m_dir->path()), QStringList{u"G.DAT"_s});
    }

    void cancelling_leaves_the_old_file_alone()
    {
        const QByteArray old = "3\r\n10\r\n20\r\n30\r\nnot even a data file, \xE4\xB8\xAD\n";
        writeFile(path(u"G.DAT"_s), old);

        DrivenWindow window(m_dir->path());
        window.name(u"G.DAT"_s);
        window.form.formState().DataCount = 3;
        DialogAnswerer answerer({std::nullopt});
        window.click("Command1");
        QCOMPARE(answerer.answered, 1);
        QCOMPARE(fileBytes(path(u"G.DAT"_s)), old);
        QCOMPARE(window.form.formState().DataCount, 3.0);

        // Nor does it make a file that was not there.
        window.name(u"NEW.DAT"_s);
        answerer.queue(std::nullopt);
        window.click("Command1");
        QCOMPARE(answerer.answered, 2);
        QCOMPARE(entriesOf(m_dir->path()), QStringList{u"G.DAT"_s});
    }

    void without_a_file_name_nothing_is_asked()
    {
        DrivenWindow window(m_dir->path());
        DialogAnswerer answerer;
        window.click("Command1"); // a dialog would be answered, and counted, within the click
        QCOMPARE(answerer.unexpected, 0);
        QVERIFY(entriesOf(m_dir->path()).isEmpty());
    }

    void generating_twice_gives_different_files_and_a_restart_repeats_them()
    {
        QByteArray first, second;
        {
            DrivenWindow window(m_dir->path());
            window.name(u"G.DAT"_s);
            DialogAnswerer answerer({u"50"_s, u"50"_s});
            window.click("Command1");
            first = fileBytes(path(u"G.DAT"_s));
            window.click("Command1");
            second = fileBytes(path(u"G.DAT"_s));
            QCOMPARE(answerer.answered, 2);
        }
        QVERIFY(first != second);
        QCOMPARE(parseGenerated(second).values.size(), 50);

        // A new window starts the generator afresh: the very first file again.
        QCOMPARE(generateInFreshWindow(u"50"_s), first);

        // The generator is the standard one with its default seed, r taken from its own 32
        // bits, so every build on every library makes the same files.
        std::mt19937 reference;
        const QList<int> values = parseGenerated(first).values;
        for (int i = 0; i < 3; ++i)
            QCOMPARE(values[i], int(std::floor(double(reference()) / 4294967296.0 * 4000 - 2000)));
    }

    void a_generated_file_that_cannot_be_written_says_so()
    {
        writeFile(path(u"blocker"_s), "a file, not a directory");
        DrivenWindow window(m_dir->path());
        window.name(u"blocker/G.DAT"_s);
        DialogAnswerer answerer({u"5"_s});
        window.click("Command1");
        QCOMPARE(window.form.surface().image(),
                 window.printed({u"名为"_s + path(u"blocker/G.DAT"_s) + u"的文件无法写入"_s}));
        QCOMPARE(fileBytes(path(u"blocker"_s)), QByteArray("a file, not a directory"));
    }

    // ---- reading a data file into the text view ----

    void reading_shows_the_file_as_one_line_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // a null array: the file is missing
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message"); // %1 is fn; empty when nothing is printed

        QTest::newRow("one line") << QByteArray("3,10,20,30\r\n") << u"3,10,20,30"_s << QString();
        QTest::newRow("one per line")
            << QByteArray("3\r\n10\r\n20\r\n30\r\n") << u"3,10,20,30"_s << QString();
        QTest::newRow("generator shape with negatives")
            << QByteArray("3\r\n-1234\r\n567\r\n1999\r\n") << u"3,-1234,567,1999"_s << QString();
        QTest::newRow("count 0") << QByteArray("0\r\n") << u"0"_s << QString();
        QTest::newRow("numbers as the file spells them")
            << QByteArray("4\r\n299792458\r\n1234567.89\r\n 3.14159265358979 \r\n6.02214076e23\r\n")
            << u"4,299792458,1234567.89,3.14159265358979,6.02214076e23"_s << QString();
        QTest::newRow("fractional count and values")
            << QByteArray("2.5\r\n0.1\r\n-7.25\r\n") << u"2.5,0.1,-7.25"_s << QString();
        // A broken file shows every field it holds, for the student to mend, and says what is
        // wrong and where.
        QTest::newRow("ends early") << QByteArray("4,10,20\r\n") << u"4,10,20"_s
                                    << u"名为%1的文件数据有误：个数写的是 4，后面只有 2 个数据"_s;
        QTest::newRow("more values than the count")
            << QByteArray("2.5\r\n0.1\r\n-7.25\r\n60\r\n") << u"2.5,0.1,-7.25,60"_s
            << u"名为%1的文件数据有误：个数写的是 2.5，后面有 3 个数据"_s;
        QTest::newRow("a value that is no number, in the middle")
            << QByteArray("5,12,13,\xE6\xB8\xA9\xE5\xBA\xA6,14,15\r\n") << u"5,12,13,温度,14,15"_s
            << u"名为%1的文件数据有误：第 4 个数据“温度”不是数"_s;
        QTest::newRow("a count that is no number") << QByteArray("many,10\r\n") << u"many,10"_s
                                                   << u"名为%1的文件数据有误：第 1 个数据“many”不是数"_s;
        QTest::newRow("a blank first line") << QByteArray("\r\n3,10,20,30\r\n") << u",3,10,20,30"_s
                                            << u"名为%1的文件数据有误：第 1 行是空的"_s;
        QTest::newRow("full-width commas")
            << QByteArray("3\xEF\xBC\x8C"
                          "10\xEF\xBC\x8C"
                          "20\r\n")
            << u"3，10，20"_s
            << u"名为%1的文件数据有误：第 1 个数据“3，10，20”里有全角逗号，请用半角逗号“,”分隔数据"_s;
        QTest::newRow("a value beyond single precision")
            << QByteArray("2,1e39,5\r\n") << u"2,1e39,5"_s
            << u"名为%1的文件数据有误：第 2 个数据“1e39”超出范围"_s;
        QTest::newRow("a long field is quoted short")
            << "1," + QByteArray(30, 'x') + "\r\n"
            << u"1,"_s + QString(30, u'x')
            << u"名为%1的文件数据有误：第 2 个数据“"_s + QString(20, u'x') + u"…”不是数"_s;
        QTest::newRow("an empty file")
            << QByteArray("") << QString() << u"名为%1的文件数据有误：文件是空的"_s;
        QTest::newRow("801") << QByteArray("801\r\n1\r\n") << QString() << u"数据个数太多"_s;
        QTest::newRow("missing file") << QByteArray() << QString() << u"名为%1的文件没找到"_s;
    }

    void reading_shows_the_file_as_one_line()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QFETCH(QString, message);

        if (!bytes.isNull())
            writeFile(path(u"X.DAT"_s), bytes);
        DrivenWindow window(m_dir->path());
        window.name(u"X.DAT"_s);
        window.text2->setPlainText(u"what was there before"_s);

        window.click("Command2");
        QCOMPARE(window.shown(), shown);
        const QString fn = window.form.formState().fn;
        QCOMPARE(fn, path(u"X.DAT"_s));
        if (message.isEmpty()) {
            QCOMPARE(window.form.surface().currentY(), 0.0);
            QCOMPARE(window.form.surface().image(), window.printed({}));
        } else {
            QVERIFY(window.form.surface().currentY() > 0);
            const QString expected = message.contains(u"%1"_s) ? message.arg(fn) : message;
            QCOMPARE(window.form.surface().image(), window.printed({expected}));
            // The comparison sees a one-character difference in the path.
            if (message.contains(u"%1"_s))
                QVERIFY(window.form.surface().image() != window.printed({message.arg(path(u"Y.DAT"_s))}));
        }
    }

    // The view shows the file's spelling; the values kept are single-precision numbers still.
    void reading_keeps_the_count_and_values()
    {
        writeFile(path(u"X.DAT"_s), "4,299792458,1234567.89,3.14159265358979,6.02214076e23\r\n");
        DrivenWindow window(m_dir->path());
        window.name(u"X.DAT"_s);
        window.click("Command2");
        const FormState &state = window.form.formState();
        QCOMPARE(state.DataCount, 4.0);
        QCOMPARE(state.Values[1], 299792458.0f);
        QCOMPARE(state.Values[2], 1234567.89f);
        QCOMPARE(state.Values[3], 3.14159265358979f);
        QCOMPARE(state.Values[4], 6.02214076e23f);
    }

    void reading_a_directory_says_it_cannot_be_opened()
    {
        QVERIFY(QDir(m_dir->path()).mkdir(u"D.DAT"_s));
        DrivenWindow window(m_dir->path());
        window.name(u"D.DAT"_s);
        window.text2->setPlainText(u"before"_s);
        window.click("Command2");
        QCOMPARE(window.shown(), QString());
        QCOMPARE(window.form.surface().image(),
                 window.printed({u"名为"_s + path(u"D.DAT"_s) + u"的文件无法打开"_s}));
    }

    // What a broken file showed can be mended and written back.
    void a_broken_file_shown_can_be_mended_and_written_back()
    {
        writeFile(path(u"X.DAT"_s), "4,10,20\r\n");
        DrivenWindow window(m_dir->path());
        window.name(u"X.DAT"_s);
        window.click("Command2");
        window.text2->setFocus();
        QTest::keyClick(window.text2, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(window.text2, u",30,40"_s);
        window.click("Command8");
        QCOMPARE(fileBytes(path(u"X.DAT"_s)), QByteArray("4,10,20,30,40\r\n"));
    }

    // A read and a write-back without an edit give the file's fields back as they were: the
    // same ones, spelled the same, in the same order; line ends become commas. An edit changes
    // exactly the field edited. Named files, then random ones.
    void reading_and_writing_back_changes_only_what_was_edited_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("byEnter");

        QTest::newRow("numbers beyond single precision")
            << QByteArray("4\r\n299792458\r\n1234567.89\r\n3.14159265358979\r\n6.02214076e23\r\n") << false;
        QTest::newRow("a bad field in the middle")
            << QByteArray("5,12,13,\xE6\xB8\xA9\xE5\xBA\xA6,14,15\r\n") << true;
        QTest::newRow("more values than the count") << QByteArray("5,1,2,3,4,5,60\r\n") << false;
        QTest::newRow("fewer values than the count") << QByteArray("5\n1\n2\n") << true;
        QTest::newRow("a blank first line") << QByteArray("\r\n3\r\n10\r\n20\r\n30\r\n") << false;
        QTest::newRow("CR LF, LF and CR") << QByteArray("3\r\n10\n20\r30\r\n") << true;
        QTest::newRow("blank-padded fields") << QByteArray(" 3 ,\t10\t, 20 ,30 \r\n") << false;
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF"
                                                       "2,1,2\r\n")
                                         << true;
        QTest::newRow("empty fields and a comma at the end") << QByteArray("4,10,,20,") << false;
        QTest::newRow("blank lines at the end") << QByteArray("2\r\n1\r\n2\r\n\r\n\r\n") << true;
        QTest::newRow("a blank line the count reads") << QByteArray("3\r\n1\r\n2\r\n\r\n") << false;
        QTest::newRow("full-width commas") << QByteArray("3\xEF\xBC\x8C"
                                                         "1\xEF\xBC\x8C"
                                                         "2,3\r\n")
                                           << true;
        QTest::newRow("a tab inside a field") << QByteArray("2,1\t2,3\r\n") << false;
        QTest::newRow("a negative count and values") << QByteArray("-2,1,2\r\n") << true;
        std::mt19937 random(20250101);
        for (int i = 0; i < 60; ++i)
            QTest::addRow("random file %d", i) << randomDataFile(random) << (i % 2 == 1);
    }

    void reading_and_writing_back_changes_only_what_was_edited()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, byEnter);

        const QString file = path(u"X.DAT"_s);
        writeFile(file, bytes);
        DrivenWindow window(m_dir->path());
        window.name(u"X.DAT"_s);
        window.click("Command2");
        const auto writeBack = [&] { byEnter ? window.enter() : window.click("Command8"); };
        if (!window.text2->isNew()) {
            // Nothing the file holds can be written back from this view: the file stays.
            writeBack();
            QCOMPARE(fileBytes(file), bytes);
            return;
        }
        const QList<QByteArray> fields = fieldsOf(bytes);
        QCOMPARE(window.shown().toUtf8(), fields.join(','));

        writeBack();
        QCOMPARE(fieldsOf(fileBytes(file)), fields);

        writeFile(file, bytes);
        window.click("Command2");
        const int edited = int(fields.size()) / 2;
        selectField(window.text2, edited);
        QTest::keyClicks(window.text2, u"777"_s);
        writeBack();
        QList<QByteArray> expected = fields;
        expected[edited] = "777";
        QCOMPARE(fieldsOf(fileBytes(file)), expected);
    }

    // A file the view cannot hold as it stands is shown to be read, never written back: what is
    // not shown, or not shown as it is, would be lost. Emptied by a double click, the view takes
    // new text again.
    void a_file_the_view_cannot_hold_whole_is_never_written_back_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message"); // what the read says after "名为…的文件数据有误："
        QTest::addColumn<int>("shownFields");

        QTest::newRow("more fields than the view shows")
            << "1" + QByteArray(",5").repeated(2000)
            << u"文件太长，只显示了前 %1 个数据"_s.arg(MaxShownFields) << MaxShownFields;
        QTest::newRow("a value too long for a number") << "2\r\n7\r\n" + QByteArray(5000, '9') + "\r\n"
                                                       << u"第 3 个数据太长，只显示了它前面的数据"_s << 2;
        QTest::newRow("bytes that are no UTF-8")
            << QByteArray("2,1,\xFF\xFE\r\n") << u"第 3 个数据“\uFFFD\uFFFD”不是数"_s << 3;
        // No number, so the message names it; the view would give the space back as a plain one.
        QTest::newRow("a no-break space") << QByteArray("2,1,2\xC2\xA0"
                                                        "5\r\n")
                                          << u"第 3 个数据“2\u00A05”不是数"_s << 3;
    }

    void a_file_the_view_cannot_hold_whole_is_never_written_back()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QFETCH(int, shownFields);

        writeFile(path(u"X.DAT"_s), bytes);
        DrivenWindow window(m_dir->path());
        window.name(u"X.DAT"_s);
        window.click("Command2");
        const QString fn = window.form.formState().fn;
        QCOMPARE(window.shown().count(u',') + 1, shownFields);
        QCOMPARE(window.form.surface().image(),
                 window.printed({u"名为"_s + fn + u"的文件数据有误："_s + message}));

        const QString shown = window.shown();
        window.text2->setFocus();
        QTest::keyClick(window.text2, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(window.text2, u"0"_s);
        QCOMPARE(window.shown(), shown);
        for (const bool byEnter : {false, true}) {
            window.form.surface().clear();
            byEnter ? window.enter() : window.click("Command8");
            QCOMPARE(fileBytes(path(u"X.DAT"_s)), bytes);
            QCOMPARE(window.form.surface().image(),
                     window.printed({u"右边框显示的不是文件原来的全部内容，不能写回"_s}));
        }

        QTest::mouseDClick(window.text2->viewport(), Qt::LeftButton);
        QTest::keyClicks(window.text2, u"1,5"_s);
        window.click("Command8");
        QCOMPARE(fileBytes(path(u"X.DAT"_s)), QByteArray("1,5\r\n"));
    }

    void a_message_is_printed_where_the_last_one_ended()
    {
        DrivenWindow window(m_dir->path());
        window.name(u"A.DAT"_s);
        window.click("Command2");
        window.name(u"B.DAT"_s);
        window.click("Command2");
        QCOMPARE(window.form.surface().image(),
                 window.printed({u"名为"_s + path(u"A.DAT"_s) + u"的文件没找到"_s,
                                 u"名为"_s + path(u"B.DAT"_s) + u"的文件没找到"_s}));
    }

    // After any chart, a message reads: the messages' dark ink on a white ground of its own,
    // at the top left, the whole line there; the chart keeps its colours around it.
    void a_message_after_a_chart_is_legible_at_the_top_left_data()
    {
        QTest::addColumn<QString>("chart");
        QTest::newRow("histogram") << u"Command3"_s;
        QTest::newRow("curve") << u"Command5"_s;
        QTest::newRow("pie") << u"Command6"_s;
    }
    void a_message_after_a_chart_is_legible_at_the_top_left()
    {
        QFETCH(QString, chart);

        writeFile(path(u"G.DAT"_s), "4,-2000,1999,5,-7\r\n");
        DrivenWindow window(m_dir->path());
        window.name(u"G.DAT"_s);
        window.click(chart);
        const Rgb chartColour = window.form.surface().foreColor();
        window.name(u"MISSING.DAT"_s);
        window.click("Command2");

        const ImageSurface &surface = window.form.surface();
        const double lineHeight = surface.currentY();
        QCOMPARE(surface.currentX(), 0.0);
        QVERIFY(lineHeight > 150 && lineHeight < 450);
        QCOMPARE(surface.foreColor(), chartColour); // the chart's colour stays for drawing

        // The whole line, its path and its verdict, stands from x 0 to the end of "没找到" in
        // the dark ink on white: every pixel there is ink, white, or a blend of the two.
        const QString message = u"名为"_s + path(u"MISSING.DAT"_s) + u"的文件没找到"_s;
        const double textEnd = QFontMetricsF(window.form.font()).horizontalAdvance(message) * 15;
        QVERIFY(textEnd < 605 * 15);
        int ink = 0;
        for (double x = 0; x < textEnd; x += 15)
            for (double y = 0; y < lineHeight; y += 15) {
                const QColor seen = surface.colourAt(x, y);
                QVERIFY2(std::abs(seen.green() - seen.blue()) <= 4 && seen.red() + 4 >= seen.green(),
                         qPrintable(seen.name()));
                ink += seen.red() < 100;
            }
        QVERIFY(ink > 100);
        // The last characters are there: ink in the last tenth of the line.
        int inkAtTheEnd = 0;
        for (double x = textEnd * 0.9; x < textEnd; x += 15)
            for (double y = 0; y < lineHeight; y += 15)
                inkAtTheEnd += surface.colourAt(x, y).red() < 100;
        QVERIFY(inkAtTheEnd > 5);
    }

    // ---- writing the text view back ----

    void the_edited_text_is_written_back_and_reads_again_the_same_data()
    {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("write-back button") << false;
        QTest::newRow("Enter in the text view") << true;
    }

    void the_edited_text_is_written_back_and_reads_again_the_same()
    {
        QFETCH(bool, byEnter);

        writeFile(path(u"G.DAT"_s), "3\r\n-1234\r\n567\r\n1999\r\n");
        DrivenWindow window(m_dir->path());
        window.name(u"G.DAT"_s);
        window.click("Command2");
        QCOMPARE(window.shown(), u"3,-1234,567,1999"_s);

        // Change the last value by hand: to the end, erase 1999, type 600.
        window.text2->setFocus();
        QTest::keyClick(window.text2, Qt::Key_End, Qt::ControlModifier);
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(window.text2, Qt::Key_Backspace);
        QTest::keyClicks(window.text2, u"600"_s);
        QCOMPARE(window.shown(), u"3,-1234,567,600"_s);

        if (byEnter) {
            window.enter();
            // The message stays to be read for a moment, then the view empties; the Enter left
            // no line break.
            QCOMPARE(window.shown(), u"文件已刷新"_s);
            QTRY_COMPARE_WITH_TIMEOUT(window.shown(), QString(), 3000);
            QCOMPARE(window.text2->document()->blockCount(), 1);
        } else {
            window.click("Command8");
            QCOMPARE(window.shown(), u"文件已刷新"_s);
        }
        QCOMPARE(fileBytes(path(u"G.DAT"_s)), QByteArray("3,-1234,567,600\r\n"));
        QCOMPARE(window.form.surface().image(), window.printed({}));

        window.click("Command2");
        QCOMPARE(window.shown(), u"3,-1234,567,600"_s);
    }

    void writing_again_without_new_text_leaves_the_file_alone_data()
    {
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<QString>("shownAfter");
        QTest::newRow("second click") << false << u"文件已刷新"_s;
        QTest::newRow("second Enter") << true << QString();
    }

    void writing_again_without_new_text_leaves_the_file_alone()
    {
        QFETCH(bool, byEnter);
        QFETCH(QString, shownAfter);

        writeFile(path(u"G.DAT"_s), "3,10,20,30\r\n");
        DrivenWindow window(m_dir->path());
        window.name(u"G.DAT"_s);
        window.click("Command2");
        const auto writeBack = [&] { byEnter ? window.enter() : window.click("Command8"); };

        writeBack();
        QCOMPARE(fileBytes(path(u"G.DAT"_s)), QByteArray("3,10,20,30\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(window.shown(), shownAfter, 3000);
        QCOMPARE(window.form.surface().image(), window.printed({}));

        writeBack();
        QCOMPARE(fileBytes(path(u"G.DAT"_s)), QByteArray("3,10,20,30\r\n"));
        QCOMPARE(window.shown(), shownAfter); // no line break from the second Enter either
        QCOMPARE(window.form.surface().image(), window.printed({u"请先改动右边框中的文件内容"_s}));

        // New text is written again.
        QTest::keyClick(window.text2, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(window.text2, u"1,5"_s);
        writeBack();
        QCOMPARE(fileBytes(path(u"G.DAT"_s)), QByteArray("1,5\r\n"));
    }

    // A key typed while "文件已刷新" is still shown goes into the emptied view, and stays.
    void a_key_pressed_while_the_message_shows_is_not_lost()
    {
        writeFile(path(u"G.DAT"_s), "3,10,20,30\r\n");
        DrivenWindow window(m_dir->path());
        window.name(u"G.DAT"_s);
        window.click("Command2");
        window.text2->setFocus();
        QTest::keyClick(window.text2, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(window.text2, u"0"_s);
        window.enter();
        QCOMPARE(window.shown(), u"文件已刷新"_s);
        QTest::keyClicks(window.text2, u"7"_s);
        QCOMPARE(window.shown(), u"7"_s);
        QTest::qWait(1500);
        QCOMPARE(window.shown(), u"7"_s);
        QCOMPARE(fileBytes(path(u"G.DAT"_s)), QByteArray("3,10,20,300\r\n"));
    }

    void a_view_emptied_by_hand_writes_a_single_line_end_data()
    {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("write-back button") << false;
        QTest::newRow("Enter in the text view") << true;
    }

    void a_view_emptied_by_hand_writes_a_single_line_end()
    {
        QFETCH(bool, byEnter);

        writeFile(path(u"G.DAT"_s), "3,10,20,30\r\n");
        DrivenWindow window(m_dir->path());
        window.name(u"G.DAT"_s);
        window.click("Command2");
        window.text2->setFocus();
        QTest::keyClick(window.text2, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window.text2, Qt::Key_Delete);
        QCOMPARE(window.shown(), QString());

        byEnter ? window.enter() : window.click("Command8");
        QCOMPARE(fileBytes(path(u"G.DAT"_s)), QByteArray("\r\n"));
        QCOMPARE(window.form.surface().image(), window.printed({}));
    }

    void a_read_that_failed_gives_nothing_to_write_back_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("801 values") << QByteArray("801\r\n1\r\n2\r\n");
        QTest::newRow("an empty file") << QByteArray("");
    }

    // The view a failed read left empty is nothing the user or the read put there: writing it
    // back would replace the data with a bare line end.
    void a_read_that_failed_gives_nothing_to_write_back()
    {
        QFETCH(QByteArray, bytes);

        writeFile(path(u"G.DAT"_s), bytes);
        DrivenWindow window(m_dir->path());
        window.name(u"G.DAT"_s);
        window.click("Command2");
        QCOMPARE(window.shown(), QString());
        window.form.surface().clear();

        window.click("Command8");
        QCOMPARE(fileBytes(path(u"G.DAT"_s)), bytes);
        QCOMPARE(window.form.surface().image(), window.printed({u"请先改动右边框中的文件内容"_s}));
    }

    // A double click empties the view for the user; it is no text to write, or the next click
    // on the write-back button would replace the data with a bare line end.
    void a_view_emptied_by_a_double_click_gives_nothing_to_write_back()
    {
        writeFile(path(u"G.DAT"_s), "3,10,20,30\r\n");
        DrivenWindow window(m_dir->path());
        window.name(u"G.DAT"_s);
        window.click("Command2");
        QTest::mouseDClick(window.text2->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(window.shown(), QString());
        window.form.surface().clear();

        window.click("Command8");
        QCOMPARE(fileBytes(path(u"G.DAT"_s)), QByteArray("3,10,20,30\r\n"));
        QCOMPARE(window.form.surface().image(), window.printed({u"请先改动右边框中的文件内容"_s}));
    }

    void enter_without_a_file_name_is_ordinary_editing()
    {
        DrivenWindow window(m_dir->path());
        QTest::keyClicks(window.text2, u"ab"_s);
        window.enter();
        QTest::keyClicks(window.text2, u"c"_s);
        QCOMPARE(window.shown(), u"ab\nc"_s);
        QVERIFY(entriesOf(m_dir->path()).isEmpty());
    }

    void a_failed_write_keeps_the_file_and_the_text_data()
    {
        QTest::addColumn<bool>("diskFull");
        QTest::addColumn<int>("roomLeft");  // bytes left free on the full disk
        QTest::addColumn<int>("textBytes"); // about how much text is written
        QTest::addColumn<bool>("byEnter");

        // A directory that is a file fails at once. On a full disk a short text fails only
        // when Qt's write buffer is flushed, a long one (beyond that buffer) while writing,
        // at once or after part of it went out.
        QTest::newRow("directory is a file, button") << false << 0 << 60 << false;
        QTest::newRow("directory is a file, Enter") << false << 0 << 60 << true;
        QTest::newRow("full disk, short text, button") << true << 0 << 60 << false;
        QTest::newRow("full disk, short text, Enter") << true << 0 << 60 << true;
        QTest::newRow("full disk, long text, button") << true << 0 << 40000 << false;
        QTest::newRow("disk fills during a long text") << true << 8192 << 40000 << false;
    }

    void a_failed_write_keeps_the_file_and_the_text()
    {
        QFETCH(bool, diskFull);
        QFETCH(int, roomLeft);
        QFETCH(int, textBytes);
        QFETCH(bool, byEnter);

        const QByteArray old = "3,10,20,30\r\n";
        const QString directory = path(diskFull ? u"small"_s : u"blocker"_s);
        std::unique_ptr<Mount> small;
        if (diskFull) {
            QVERIFY(QDir().mkdir(directory));
            small = Mount::smallFileSystem(directory);
            if (!small)
                QSKIP("mounting a tmpfs needs root");
            writeFile(directory + u"/G.DAT"_s, old);
            QVERIFY(fillUp(directory, roomLeft));
        } else {
            writeFile(directory, old); // a file where the directory should be
        }
        const QString oldFile = diskFull ? directory + u"/G.DAT"_s : directory;
        const QStringList entriesBefore = entriesOf(diskFull ? directory : m_dir->path());

        DrivenWindow window(m_dir->path());
        window.name(diskFull ? u"small/G.DAT"_s : u"blocker/G.DAT"_s);
        const QString fn = window.form.formState().fn;
        window.text2->setFocus();
        QString text = u"1,"_s;
        while (text.size() < textBytes)
            text += QString(63, u'7') + u'\n'; // short lines: one long one is slow to lay out
        window.text2->insertPlainText(text);   // pasted in

        byEnter ? window.enter() : window.click("Command8");

        QCOMPARE(fileBytes(oldFile), old);
        QCOMPARE(window.shown(), text);
        QCOMPARE(entriesOf(diskFull ? directory : m_dir->path()), entriesBefore); // no temporary left
        const QString message = diskFull ? u"磁盘已经写满"_s : u"名为"_s + fn + u"的文件无法写入"_s;
        QCOMPARE(window.form.surface().image(), window.printed({message}));

        if (diskFull) {
            // The text is still the user's: once there is room it can be written.
            QVERIFY(makeRoom(directory));
            window.form.surface().clear();
            window.click("Command8");
            QCOMPARE(window.shown(), u"文件已刷新"_s);
            QCOMPARE(fileBytes(oldFile), withCrLf(text).toUtf8() + "\r\n");
            QCOMPARE(window.form.surface().image(), window.printed({}));
        }
    }

    // ---- the source viewer ----

    void the_source_viewer_shows_every_line_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("shown");

        QTest::newRow("empty file") << QByteArray() << QString();
        QTest::newRow("last line without a line end") << QByteArray("first\nlast") << u"first\nlast\n"_s;
        QTest::newRow("CR LF lines") << QByteArray("a\r\n\r\nb\r\n") << u"a\n\nb\n"_s;
        QTest::newRow("lone CR lines") << QByteArray("a\rb\r") << u"a\nb\n"_s;
        QTest::newRow("Chinese and tabs")
            << QByteArray("\t// \xE8\xAF\xBB\xE6\xBA\x90\xE7\xA8\x8B\xE5\xBA\x8F\n") << u"\t// 读源程序\n"_s;
    }

    void the_source_viewer_shows_every_line()
    {
        QFETCH(QByteArray, source);
        QFETCH(QString, shown);

        QVERIFY(QDir(m_dir->path()).mkdir(u"program"_s));
        writeFile(path(u"program/Velstrand.cpp"_s), source);
        DrivenWindow window(m_dir->path());
        window.form.setProgramDirectory(path(u"program"_s));
        window.text2->setPlainText(u"what was there before"_s);

        window.click("Command7");
        QCOMPARE(window.shown(), shown);
        QCOMPARE(window.form.surface().image(), window.printed({}));
    }

    // Source is shown as source: read-only, monospace, each line whole with a horizontal scroll
    // bar; a data read makes the view the editable data view again.
    void the_source_view_is_read_only_until_data_is_read()
    {
        QVERIFY(QDir(m_dir->path()).mkdir(u"program"_s));
        writeFile(path(u"program/Velstrand.cpp"_s),
                  "int main() { return 0; } // " + QByteArray(300, 'x') + "\n");
        writeFile(path(u"A.DAT"_s), "3,10,20,30\r\n");
        DrivenWindow window(m_dir->path());
        window.form.setProgramDirectory(path(u"program"_s));
        const QFont dataFont = window.text2->font();

        window.click("Command7");
        QVERIFY(window.text2->isReadOnly());
        const QFontMetrics source(window.text2->font());
        // Monospace, and with Chinese.
        QCOMPARE(source.horizontalAdvance(u'i'), source.horizontalAdvance(u'W'));
        QVERIFY(source.inFont(u'读'));
        QCOMPARE(window.text2->lineWrapMode(), QPlainTextEdit::NoWrap);
        QTRY_VERIFY(window.text2->horizontalScrollBar()->maximum() > 0);
        window.text2->setFocus();
        QTest::keyClicks(window.text2, u"typed"_s);
        QVERIFY(!window.shown().contains(u"typed"_s));

        window.name(u"A.DAT"_s);
        window.click("Command2");
        QVERIFY(!window.text2->isReadOnly());
        QCOMPARE(window.text2->font(), dataFont);
        QCOMPARE(window.text2->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(window.shown(), u"3,10,20,30"_s);

        window.click("Command7");
        QTest::mouseDClick(window.text2->viewport(), Qt::LeftButton); // emptied: editable again
        QCOMPARE(window.shown(), QString());
        QVERIFY(!window.text2->isReadOnly());
    }

    // Neither the button nor Enter writes the program's source over the data file.
    void the_source_is_never_written_over_a_data_file_data()
    {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("write-back button") << false;
        QTest::newRow("Enter in the text view") << true;
    }

    void the_source_is_never_written_over_a_data_file()
    {
        QFETCH(bool, byEnter);

        QVERIFY(QDir(m_dir->path()).mkdir(u"program"_s));
        writeFile(path(u"program/Velstrand.cpp"_s), "// the lesson\n");
        const QByteArray data("3\r\n-1234\r\n567\r\n1999\r\n");
        writeFile(path(u"A.DAT"_s), data);
        DrivenWindow window(m_dir->path());
        window.form.setProgramDirectory(path(u"program"_s));
        window.name(u"A.DAT"_s);
        window.click("Command2");
        window.click("Command7");

        if (byEnter) {
            window.text2->setFocus();
            QTest::mouseClick(window.text2->viewport(), Qt::LeftButton);
            window.enter();
        } else {
            window.click("Command8");
        }
        QCOMPARE(fileBytes(path(u"A.DAT"_s)), data);
        QCOMPARE(window.shown(), u"// the lesson\n"_s);
        QCOMPARE(window.form.surface().image(), window.printed({u"源程序不能写回数据文件"_s}));
    }

    // Every source file of the program is listed, the lesson first, then the files its guide
    // names in the order it names them, then the rest; each one lies beside the program and is
    // reached from the text view's menu.
    void the_source_viewer_reaches_every_source_file()
    {
        const QStringList names = Form1::sourceFileNames();
        const QDir tree(QFileInfo(QStringLiteral(__FILE__)).dir().filePath(u".."_s));
        QStringList program;
        for (const QString &folder : {u"main_window"_s, u"data_files"_s, u"charts"_s, u"platform"_s})
            program += QDir(tree.filePath(folder)).entryList({u"*.h"_s, u"*.cpp"_s}, QDir::Files);
        QCOMPARE(names.size(), program.size());
        QCOMPARE(QSet<QString>(names.begin(), names.end()), QSet<QString>(program.begin(), program.end()));
        QCOMPARE(names.value(0), u"Velstrand.cpp"_s);

        const QString lesson = QString::fromUtf8(fileBytes(QUORVANE_PROGRAM_DIR u"/Velstrand.cpp"_s));
        const QString guide = lesson.left(lesson.indexOf(u"#include"_s));
        QMap<qsizetype, QString> named; // by where the guide first names them
        for (const QString &name : names.mid(1)) {
            const QRegularExpression word(u"(?<![\\w])"_s + QRegularExpression::escape(name)
                                          + u"(?![\\w])"_s);
            const QRegularExpressionMatch match = word.match(guide);
            if (match.hasMatch())
                named.insert(match.capturedStart(), name);
        }
        QVERIFY(!named.isEmpty());
        QCOMPARE(names.mid(1, named.size()), named.values());

        DrivenWindow window(m_dir->path());
        window.form.setProgramDirectory(QUORVANE_PROGRAM_DIR u""_s);
        for (const QString &name : names) {
            emit window.text2->customContextMenuRequested(QPoint(10, 10));
            QMenu *menu = nullptr;
            QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
            QAction *chosen = nullptr;
            for (QAction *action : menu->actions())
                if (action->menu() && action->text() == u"源程序文件"_s)
                    for (QAction *file : action->menu()->actions())
                        if (file->text() == name)
                            chosen = file;
            QVERIFY2(chosen, qPrintable(name));
            menu->close();
            chosen->trigger();
            const QByteArray bytes = fileBytes(QUORVANE_PROGRAM_DIR u"/"_s + name);
            QVERIFY2(!bytes.isEmpty(), qPrintable(name));
            QCOMPARE(window.shown(), QString::fromUtf8(bytes).replace(u"\r\n"_s, u"\n"_s));
            QVERIFY(window.text2->isReadOnly());
        }
        window.click("Command7");
        QVERIFY(
            window.shown().section(u'\n', 1, 1).startsWith(u"// Velstrand.cpp"_s)); // under its licence line
    }

    void a_missing_source_file_says_where_it_was_looked_for_data()
    {
        QTest::addColumn<QString>("separator");
        QTest::newRow("directory without a separator at its end") << QString();
        QTest::newRow("directory with a separator at its end") << u"/"_s;
    }

    void a_missing_source_file_says_where_it_was_looked_for()
    {
        QFETCH(QString, separator);

        DrivenWindow window(m_dir->path());
        window.form.setProgramDirectory(m_dir->path() + separator);
        window.text2->setPlainText(u"kept"_s);
        window.click("Command7");
        QCOMPARE(window.shown(), u"kept"_s);
        QCOMPARE(window.form.surface().image(),
                 window.printed({u"名为"_s + path(u"Velstrand.cpp"_s) + u"的文件没找到"_s}));
    }

    // ---- naming a file by its full path ----

    // A full path typed into the name box is the file, whatever folder the chooser shows. The
    // chooser follows it when the typing is done (Enter, or leaving the box), not at every key.
    void a_full_path_typed_names_that_file_and_the_chooser_follows_data()
    {
        QTest::addColumn<bool>("byEnter"); // or by leaving the box for a button
        QTest::newRow("Enter") << true;
        QTest::newRow("leaving the box") << false;
    }

    void a_full_path_typed_names_that_file_and_the_chooser_follows()
    {
        QFETCH(bool, byEnter);

        QVERIFY(QDir(m_dir->path()).mkdir(u"data"_s));
        QVERIFY(QDir(m_dir->path()).mkdir(u"elsewhere"_s));
        writeFile(path(u"data/OTHER.DAT"_s), "1,9\r\n");
        writeFile(path(u"data/POS.DAT"_s), "3,10,20,30\r\n");
        DrivenWindow window(m_dir->path());
        window.dir1->setPath(path(u"elsewhere"_s));
        auto *file1 = window.form.findChild<FileList *>(u"File1"_s);

        const QString full = path(u"data/POS.DAT"_s);
        window.text1->clear();
        window.text1->setFocus();
        for (qsizetype typed = 1; typed <= full.size(); ++typed) {
            QTest::keyClick(window.text1, full[typed - 1].toLatin1());
            QCOMPARE(window.form.formState().fn, full.first(typed));
            QCOMPARE(window.dir1->path(), path(u"elsewhere"_s)); // the chooser stays while typing
        }
        if (byEnter)
            QTest::keyClick(window.text1, Qt::Key_Return);
        window.click("Command2");

        QCOMPARE(window.shown(), u"3,10,20,30"_s);
        QCOMPARE(window.form.surface().image(), window.printed({}));
        QCOMPARE(window.text1->text(), full);
        QCOMPARE(window.form.formState().fn, full);
        QCOMPARE(window.dir1->path(), path(u"data"_s));
        QCOMPARE(file1->path(), path(u"data"_s));
        QVERIFY(file1->currentItem());
        QCOMPARE(file1->currentItem()->text(), u"POS.DAT"_s);

        // Picking another file in the folder now shown names that one.
        QTest::mouseClick(
            file1->viewport(), Qt::LeftButton, {},
            file1->visualItemRect(file1->findItems(u"OTHER.DAT"_s, Qt::MatchExactly).constFirst()).center());
        QCOMPARE(window.form.formState().fn, path(u"data/OTHER.DAT"_s));
    }

    // A full path into a folder that is not there is still the name typed, and the chooser
    // stays; a folder typed is opened in the chooser and names no data file.
    void a_full_path_that_is_no_file_is_named_as_typed_data()
    {
        QTest::addColumn<QString>("typed"); // in the test's folder
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("message"); // %1 is the path typed

        QTest::newRow("into a missing folder")
            << u"no such folder/NEW.DAT"_s << QString() << u"名为%1的文件没找到"_s;
        QTest::newRow("a folder") << u"sub"_s << u"sub"_s << u"名为%1的文件无法打开"_s;
    }

    void a_full_path_that_is_no_file_is_named_as_typed()
    {
        QFETCH(QString, typed);
        QFETCH(QString, opened);
        QFETCH(QString, message);

        QVERIFY(QDir(m_dir->path()).mkdir(u"sub"_s));
        DrivenWindow window(m_dir->path());
        const QString full = path(typed);
        window.name(full);
        QTest::keyClick(window.text1, Qt::Key_Return);
        QCOMPARE(window.form.formState().fn, full);
        QCOMPARE(window.dir1->path(), opened.isEmpty() ? m_dir->path() : path(opened));
        window.click("Command2");
        QCOMPARE(window.form.surface().image(), window.printed({message.arg(full)}));
    }

    // ---- quitting ----

    // Leaving with an edit not written back asks first, by either exit button or the window's
    // close: 写回 writes it and leaves, 不写回 leaves without it, 取消 stays with the edit.
    void quitting_with_an_edit_asks_whether_to_write_it_back_data()
    {
        QTest::addColumn<QString>("way"); // Command4, Command9 or close
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("left");
        QTest::addColumn<QByteArray>("file");

        for (const QString &way : {u"Command4"_s, u"Command9"_s, u"close"_s}) {
            QTest::addRow("%s, 写回", qPrintable(way))
                << way << u"写回"_s << true << QByteArray("3,10,20,35\r\n");
            QTest::addRow("%s, 不写回", qPrintable(way))
                << way << u"不写回"_s << true << QByteArray("3\r\n10\r\n20\r\n30\r\n");
            QTest::addRow("%s, 取消", qPrintable(way))
                << way << u"取消"_s << false << QByteArray("3\r\n10\r\n20\r\n30\r\n");
        }
    }

    void quitting_with_an_edit_asks_whether_to_write_it_back()
    {
        QFETCH(QString, way);
        QFETCH(QString, answer);
        QFETCH(bool, left);
        QFETCH(QByteArray, file);

        writeFile(path(u"G.DAT"_s), "3\r\n10\r\n20\r\n30\r\n");
        DrivenWindow window(m_dir->path());
        window.name(u"G.DAT"_s);
        window.click("Command2");
        QTest::keyClick(window.text2, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(window.text2, Qt::Key_Backspace);
        QTest::keyClicks(window.text2, u"5"_s);

        MessageBoxAnswerer answerer({answer});
        way == u"close" ? void(window.form.close()) : window.click(way);
        QCOMPARE(answerer.answered, 1);
        QCOMPARE(answerer.texts, QStringList{u"显示的数据已改动，还没有写回文件。要写回吗？"_s});
        QCOMPARE(answerer.titles, QStringList{u"Quorvane"_s});
        QStringList buttons = answerer.buttons.value(0);
        buttons.sort();
        QCOMPARE(buttons, (QStringList{u"不写回"_s, u"写回"_s, u"取消"_s}));
        QCOMPARE(window.form.isVisible(), !left);
        QCOMPARE(fileBytes(path(u"G.DAT"_s)), file);
        if (!left)
            QCOMPARE(window.shown(), u"3,10,20,35"_s);
    }

    // 写回 that fails keeps the window open with the edit and says why.
    void quitting_stays_when_the_write_back_fails()
    {
        writeFile(path(u"blocker"_s), "a file, not a directory");
        DrivenWindow window(m_dir->path());
        window.name(u"blocker/G.DAT"_s);
        QTest::keyClicks(window.text2, u"1,5"_s);

        MessageBoxAnswerer answerer({u"写回"_s});
        window.click("Command9");
        QCOMPARE(answerer.answered, 1);
        QVERIFY(window.form.isVisible());
        QCOMPARE(window.shown(), u"1,5"_s);
        QCOMPARE(window.form.surface().image(),
                 window.printed({u"名为"_s + path(u"blocker/G.DAT"_s) + u"的文件无法写入"_s}));

        // Asked again, the student may still leave without it.
        answerer.queue(u"不写回"_s);
        window.click("Command9");
        QCOMPARE(answerer.answered, 2);
        QVERIFY(!window.form.isVisible());
    }

    void quitting_asks_nothing_without_an_edit_data()
    {
        QTest::addColumn<QString>("before"); // what was done before quitting

        QTest::newRow("a file just read") << u"read"_s;
        QTest::newRow("an edit written back") << u"write back"_s;
        QTest::newRow("an edit written back by Enter") << u"Enter"_s;
        QTest::newRow("an edit undone") << u"undo"_s;
        QTest::newRow("the source shown over an edit") << u"source"_s;
        QTest::newRow("the view emptied by a double click") << u"double click"_s;
    }

    void quitting_asks_nothing_without_an_edit()
    {
        QFETCH(QString, before);

        QVERIFY(QDir(m_dir->path()).mkdir(u"program"_s));
        writeFile(path(u"program/Velstrand.cpp"_s), "// the lesson\n");
        writeFile(path(u"G.DAT"_s), "3,10,20,30\r\n");
        DrivenWindow window(m_dir->path());
        window.form.setProgramDirectory(path(u"program"_s));
        window.name(u"G.DAT"_s);
        window.click("Command2");
        if (before != u"read") {
            QTest::keyClick(window.text2, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(window.text2, u"0"_s);
        }
        if (before == u"write back")
            window.click("Command8");
        else if (before == u"Enter")
            window.enter();
        else if (before == u"undo")
            QTest::keyClick(window.text2, Qt::Key_Z, Qt::ControlModifier);
        else if (before == u"source")
            window.click("Command7");
        else if (before == u"double click")
            QTest::mouseDClick(window.text2->viewport(), Qt::LeftButton);

        MessageBoxAnswerer answerer;
        window.click("Command4");
        QCOMPARE(answerer.unexpected, 0);
        QVERIFY(!window.form.isVisible());
    }
};

QTEST_MAIN(TestActions)
#include "test_actions.moc"
