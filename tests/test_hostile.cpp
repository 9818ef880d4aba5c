// SPDX-License-Identifier: MIT
// Hostile files and failing disks, driven through the window as a person would.
//
// Whatever a data file holds, or whatever stands at its path, every reading action ends: no
// crash, no hang, the message that action gives (or none), and the file as it was. Whatever
// goes wrong under a write, the old file stays byte for byte, no temporary file is left, the
// message says why, and the user's text stays in the text view.

#include "DiskFixture.h"
#include "DrivenWindow.h"
#include "FileList.h"
#include "WindowFixture.h"

using namespace Qt::StringLiterals;

// Registers WriteFailure with Qt's meta-type system, so that addColumn<WriteFailure> and QFETCH
// can carry it as a data column.
Q_DECLARE_METATYPE(WriteFailure)

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <random>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// What stands at the path the actions read.
enum class Shape { File, Directory, Pipe, SymlinkLoop, DanglingSymlink };

// How an action ends: drawn, or one of these messages (%1 is fn).
const QString Drawn = u"<drawn>"_s;
// An empty expected read message: the test then expects the window to print no line at all,
// because an empty string maps to an empty QStringList.
const QString Quiet;
// These templates keep %1 unfilled in the data table; the test's message lambda fills %1 with fn,
// the full path the form resolved.
const QString NotFound = u"名为%1的文件没找到"_s;
const QString CannotOpen = u"名为%1的文件无法打开"_s;
const QString Malformed = u"名为%1的文件数据有误"_s;
// The text view's read says what is wrong and where, after Malformed.
QString wrong(const QString &what)
{
    // Keeps Malformed's %1, so the result is filled with fn later, like the plain templates.
    return Malformed + u"："_s + what;
}
// Has no %1, so the message lambda returns it unchanged.
const QString TooFew = u"数据个数太少，无法作图"_s;

// Seeded, so each run of the test feeds the same bytes. Each byte takes the low 8 bits of a 32-bit
// draw.
QByteArray randomBytes(qsizetype size, unsigned seed)
{
    std::mt19937 random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random());
    return bytes;
}

// Three values per line, so that the expected text view line is easy to build.
struct ValuesFile
{
    // The file as it stands on disk, one field per CRLF line.
    QByteArray bytes;
    // The same fields as the text view shows them, joined by commas.
    QString shown;
};

// Builds a count of 800 followed by 800 values in the range -2000 to 1999. For example, i = 1
// gives 37 - 2000 = -1963, and i = 60 gives 2220 - 2000 = 220.
ValuesFile eightHundredValues()
{
    ValuesFile file{"800\r\n", u"800"_s};
    for (int i = 1; i <= 800; ++i) {
        const int value = (i * 37) % 4000 - 2000;
        file.bytes += QByteArray::number(value) + "\r\n";
        file.shown += u',' + QString::number(value);
    }
    return file;
}

} // namespace

Q_DECLARE_METATYPE(Shape)

class TestHostile : public QObject
{
    Q_OBJECT

private:
    // Recreated by init before each data row, so every row starts in an empty folder.
    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const QString &name) const { return m_dir->filePath(name); }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void cleanup() { m_dir.reset(); }

    void every_reading_action_survives_a_hostile_file_data()
    {
        QTest::addColumn<Shape>("shape");
        QTest::addColumn<QByteArray>("bytes");
        // The expected text view contents. A leading ^ means only a prefix is compared.
        QTest::addColumn<QString>("shown");     // the text view after a read
        QTest::addColumn<QString>("read");      // the text view reader's message
        QTest::addColumn<QString>("histogram"); // each chart's message, or Drawn
        QTest::addColumn<QString>("curve");
        QTest::addColumn<QString>("pie");

        // Returns the row, so callers go on streaming the five string columns after the shape and
        // the bytes.
        const auto file = [](const char *name, const QByteArray &bytes) -> QTestData & {
            return QTest::newRow(name) << Shape::File << bytes;
        };
        // The reader reports what is wrong, and every chart prints the bare Malformed message.
        const auto malformed = [&](const char *name, const QByteArray &bytes, const QString &shown,
                                   const QString &what) {
            file(name, bytes) << shown << wrong(what) << Malformed << Malformed << Malformed;
        };
        // The read message is given whole, and all three charts refuse with TooFew.
        const auto tooFew = [&](const char *name, const QByteArray &bytes, const QString &shown,
                                const QString &read) {
            file(name, bytes) << shown << read << TooFew << TooFew << TooFew;
        };
        // The charts draw; read may still carry a warning about a cut-off file.
        const auto drawn = [&](const char *name, const QByteArray &bytes, const QString &shown,
                               const QString &read) {
            file(name, bytes) << shown << read << Drawn << Drawn << Drawn;
        };

        malformed("empty file", QByteArray(""), QString(), u"文件是空的"_s);
        tooFew("only spaces: one empty field, a count of 0", QByteArray("   \t  "), QString(),
               wrong(u"第 1 行是空的"_s));
        malformed("a word", QByteArray("hello\r\n"), u"hello"_s, u"第 1 个数据“hello”不是数"_s);
        malformed("nan as the count", QByteArray("nan\r\n1\r\n2\r\n"), u"nan,1,2"_s,
                  u"第 1 个数据“nan”不是数"_s);
        malformed("inf among the values", QByteArray("3\r\n1\r\ninf\r\n2\r\n"), u"3,1,inf,2"_s,
                  u"第 3 个数据“inf”不是数"_s);
        // 1e999 overflows a double, so the count is out of range rather than not a number.
        malformed("a count of 1e999", QByteArray("1e999\r\n1\r\n2\r\n"), u"1e999,1,2"_s,
                  u"第 1 个数据“1e999”超出范围"_s);
        // The reader states the count and the three fields after it, and the charts refuse a count
        // below the fields' needs.
        tooFew("a negative count", QByteArray("-5,1,2,3\r\n"), u"-5,1,2,3"_s,
               wrong(u"个数写的是 -5，后面有 3 个数据"_s));
        tooFew("a count of -0", QByteArray("-0\r\n1\r\n2\r\n"), u"-0,1,2"_s,
               wrong(u"个数写的是 -0，后面有 2 个数据"_s));
        drawn("empty fields read as 0", QByteArray("3,,5,\r\n"), u"3,,5,"_s, Quiet);
        malformed("a word among the values", QByteArray("3,10,abc,30\r\n"), u"3,10,abc,30"_s,
                  u"第 3 个数据“abc”不是数"_s);
        malformed("a short file", QByteArray("5\r\n1\r\n2\r\n"), u"5,1,2"_s,
                  u"个数写的是 5，后面只有 2 个数据"_s);
        // 5 << 20 is 5,242,880 digits with no line end. Nothing is shown, since the first field
        // itself is too long.
        malformed("a 5 MB line of digits as the count", QByteArray(5 << 20, '7'), QString(),
                  u"第 1 个数据太长"_s);
        // The fields before the overlong one stay in the view, and the message says so.
        malformed("a 5 MB line of digits as a value", "2\r\n7\r\n" + QByteArray(5 << 20, '9') + "\r\n",
                  u"2,7"_s, u"第 3 个数据太长，只显示了它前面的数据"_s);
        const ValuesFile values = eightHundredValues();
        // The count is field 1 and the values are fields 2 to 801, so the 20 MB run is field 802.
        // The 800 values are whole, so every chart still draws.
        drawn("800 values, then 20 MB without a comma or a line end",
              values.bytes + QByteArray(20 << 20, 'x'), values.shown,
              wrong(u"第 802 个数据太长，只显示了它前面的数据"_s));
        // "1234\r\n" repeated (20 << 20) / 6 = 3,495,253 times. Only the prefix of the shown text
        // is checked, and the reader stops at MaxShownFields.
        drawn("800 values, then 20 MB of more values",
              values.bytes + QByteArray("1234\r\n").repeated((20 << 20) / 6),
              u"^"_s + values.shown + u",1234,"_s,
              wrong(u"文件太长，只显示了前 %1 个数据"_s.arg(MaxShownFields)));
        // The first byte is not valid UTF-8 and reaches the view as U+FFFD; the CR LF and LF bytes
        // split fields as line ends do.
        malformed("random binary", "\x89PNG\r\n\x1a\n" + randomBytes(64 << 10, 11), u"^\uFFFDPNG,\u001A,"_s,
                  u"第 1 个数据“\uFFFDPNG”不是数"_s);
        // The length is given, since the literal holds NUL bytes that would end a plain C string.
        // The two byte order bytes each become U+FFFD, and every NUL stays in the field.
        malformed("UTF-16 text",
                  QByteArray("\xFF\xFE"
                             "3\0\r\0\n\0"
                             "1\0\r\0\n\0",
                             14),
                  u"\uFFFD\uFFFD3\u0000,\u0000,\u00001\u0000,\u0000,\u0000"_s,
                  u"第 1 个数据“\uFFFD\uFFFD3\u0000”不是数"_s);
        malformed("UTF-16 text without a byte order mark",
                  QByteArray("3\0\r\0\n\0"
                             "1\0\r\0\n\0",
                             12),
                  u"3\u0000,\u0000,\u00001\u0000,\u0000,\u0000"_s, u"第 1 个数据“3\u0000”不是数"_s);
        // 3e38 still fits a float, whose largest finite value is about 3.4e38.
        drawn("huge values", QByteArray("3,3e38,-3e38,1\r\n"), u"3,3e38,-3e38,1"_s, Quiet);
        malformed("a value beyond single precision", QByteArray("2,1e39,5\r\n"), u"2,1e39,5"_s,
                  u"第 2 个数据“1e39”超出范围"_s);
        // Every action, the read included, answers with the same too-many message, and the view
        // stays empty.
        file("a count beyond 800", QByteArray("1e300\r\n1\r\n"))
            << QString() << u"数据个数太多"_s << u"数据个数太多"_s << u"数据个数太多"_s << u"数据个数太多"_s;
        // Values below the smallest normal float are accepted and drawn.
        drawn("denormal values", QByteArray("3,1e-45,-1e-45,0\r\n"), u"3,1e-45,-1e-45,0"_s, Quiet);
        // 4.9e-324 is the smallest positive double. As a count it reads as a number that yields
        // too few data.
        tooFew("a denormal count", QByteArray("4.9e-324\r\n1\r\n"), u"4.9e-324,1"_s,
               wrong(u"个数写的是 4.9e-324，后面有 1 个数据"_s));
        malformed("quotes around the fields", QByteArray("\"3\",\"1\",\"2\",\"3\"\r\n"),
                  u"\"3\",\"1\",\"2\",\"3\""_s, u"第 1 个数据“\"3\"”不是数"_s);
        // The length 13 keeps the NUL bytes in the middle.
        malformed("NUL bytes in a value", QByteArray("3\r\n1\r\n\0\0\r\n3\r\n", 13), u"3,1,\u0000\u0000,3"_s,
                  u"第 3 个数据“\u0000\u0000”不是数"_s);
        // The message quotes only the first 20 characters of the field, then an ellipsis.
        malformed("NUL bytes only", QByteArray(64, '\0'), QString(64, QChar(0)),
                  u"第 1 个数据“"_s + QString(20, QChar(0)) + u"…”不是数"_s);

        // Nothing is written for these shapes. The read and all three charts give the same
        // message, and the view is left empty.
        const auto special = [](const char *name, Shape shape, const QString &read, const QString &charts) {
            QTest::newRow(name) << shape << QByteArray() << QString() << read << charts << charts << charts;
        };
        special("a directory", Shape::Directory, CannotOpen, CannotOpen);
        special("a named pipe", Shape::Pipe, CannotOpen, CannotOpen);
        special("a symlink loop", Shape::SymlinkLoop, NotFound, NotFound);
        special("a dangling symlink", Shape::DanglingSymlink, NotFound, NotFound);
    }

    void every_reading_action_survives_a_hostile_file()
    {
        QFETCH(Shape, shape);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QFETCH(QString, read);
        QFETCH(QString, histogram);
        QFETCH(QString, curve);
        QFETCH(QString, pie);

        const QString target = path(u"H.DAT"_s);
        // Set only for the pipe, so that any open that would block on a missing writer is counted.
        std::optional<PipeWatchdog> watchdog;
        switch (shape) {
        case Shape::File:
            writeFile(target, bytes);
            break;
        case Shape::Directory:
            // A file inside makes the directory non-empty.
            QVERIFY(QDir().mkdir(target));
            writeFile(target + u"/inside.DAT"_s, "1,5\r\n");
            break;
        case Shape::Pipe:
            // On failure, the errno text is reported.
            QVERIFY2(::mkfifo(QFile::encodeName(target).constData(), 0644) == 0, strerror(errno));
            watchdog.emplace(target);
            break;
        case Shape::SymlinkLoop:
            // The link to LOOP2.DAT dangles until the next line closes the loop back to H.DAT.
            QVERIFY(QFile::link(path(u"LOOP2.DAT"_s), target));
            QVERIFY(QFile::link(target, path(u"LOOP2.DAT"_s)));
            break;
        case Shape::DanglingSymlink:
            QVERIFY(QFile::link(path(u"GONE.DAT"_s), target));
            break;
        }
        // The names and fingerprints taken here must all match after every action. The loop pairs
        // them by index, so entriesOf must list in a stable order.
        const QStringList entriesBefore = entriesOf(m_dir->path());
        QStringList printsBefore;
        for (const QString &entry : entriesBefore)
            printsBefore.append(fingerprint(path(entry)));

        DrivenWindow window(m_dir->path());
        window.name(u"H.DAT"_s);
        // The form must resolve the typed name to the full target path, because every %1 in the
        // expected messages is filled with it.
        const QString fn = window.form.formState().fn;
        QCOMPARE(fn, target);
        const auto message = [&fn](const QString &text) {
            return text.contains(u"%1"_s) ? text.arg(fn) : text;
        };

        // Read into the text view: what was there before goes, the message (if any) is printed
        // at the top left of the fresh window.
        window.text2->setPlainText(u"before"_s);
        window.click(u"Command2"_s);
        if (shown.startsWith(u'^'))
            QVERIFY2(window.shown().startsWith(shown.sliced(1)), qPrintable(window.shown().left(80)));
        else
            QCOMPARE(window.shown(), shown);
        // Taken right after the first read; it decides below whether a write-back must keep the
        // fields or leave the bytes alone.
        const bool writable = window.text2->isNew();
        // The whole surface is compared with a freshly printed image, so an unexpected extra line
        // fails as surely as a missing one.
        QCOMPARE(window.form.surface().image(),
                 window.printed(read.isEmpty() ? QStringList() : QStringList{message(read)}));

        const struct
        {
            QString button;
            QString expected;
            Rgb dataColour; // of the bars, the curve, the pie's circle
        } charts[] = {{u"Command3"_s, histogram, {255, 255, 200}},
                      {u"Command5"_s, curve, {200, 255, 255}},
                      {u"Command6"_s, pie, {255, 255, 128}}};
        for (const auto &chart : charts) {
            window.click(chart.button);
            // A drawn chart is checked only for its data colour appearing somewhere on the
            // surface.
            if (chart.expected == Drawn) {
                QVERIFY2(window.surfaceShows(chart.dataColour), qPrintable(chart.button));
            } else {
                QVERIFY2(window.form.surface().image() == window.printed({message(chart.expected)}),
                         qPrintable(chart.button + u" should print "_s + message(chart.expected)));
            }
        }

        if (watchdog)
            QVERIFY2(watchdog->readersSeen() == 0, "an action opened the named pipe and waited for a writer");
        // No action may add, remove or change anything in the folder, the pipe and the links
        // included.
        QCOMPARE(entriesOf(m_dir->path()), entriesBefore);
        for (qsizetype i = 0; i < entriesBefore.size(); ++i)
            QCOMPARE(fingerprint(path(entriesBefore[i])), printsBefore[i]);

        // Read again and written straight back, the file keeps every field it had; a view that
        // could not hold it all writes nothing.
        if (shape != Shape::File)
            return;
        // Read afresh, then written straight back with Command8.
        window.click(u"Command2"_s);
        window.click(u"Command8"_s);
        // The comparison is field by field, so a change of line ends alone does not fail it.
        if (writable)
            QCOMPARE(fieldsOf(fileBytes(target)), fieldsOf(bytes));
        else
            QCOMPARE(fileBytes(target), bytes);
    }

    // ---- failing disks ----
    //
    // A file name whose directory is a file, and a full disk under a write-back, are tried
    // with the other data-file actions; these are the failures left.

    void a_failed_write_keeps_the_old_file_and_the_text_data()
    {
        QTest::addColumn<QString>("action"); // Command1, Command8 or Enter
        QTest::addColumn<WriteFailure>("failure");

        // Five failures times three actions make 15 rows. The two full-disk rows below try
        // Command1 only.
        for (const WriteFailure failure :
             {WriteFailure::ReadOnlyDirectory, WriteFailure::TargetIsDirectory, WriteFailure::TargetIsPipe,
              WriteFailure::TargetIsSymlinkLoop, WriteFailure::NameTooLong}) {
            for (const QString &action : {u"Command1"_s, u"Command8"_s, u"Enter"_s})
                QTest::addRow("%s, %s", describe(failure), qPrintable(action)) << action << failure;
        }
        QTest::newRow("full disk, Command1") << u"Command1"_s << WriteFailure::FullDisk;
        QTest::newRow("full disk, Command1 on a new file") << u"Command1"_s << WriteFailure::FullDiskNewFile;
    }

    void a_failed_write_keeps_the_old_file_and_the_text()
    {
        QFETCH(QString, action);
        QFETCH(WriteFailure, failure);

        const QString directory = path(u"disk"_s);
        // Stages the named failure in the disk folder with G.DAT as the file; the returned object
        // is owned here.
        const std::unique_ptr<FailingWrite> write =
            stageFailingWrite(failure, directory, u"G.DAT"_s, "3\r\n10\r\n20\r\n30\r\n");
        // A failure that cannot be staged here skips the row, while a staging problem fails it.
        if (!write->skip.isEmpty())
            QSKIP(qPrintable(write->skip));
        QVERIFY2(write->problem.isEmpty(), qPrintable(write->problem));
        // Made relative to the window's folder, since the window is opened there.
        const QString name = QDir(m_dir->path()).relativeFilePath(write->target);
        const QString message = write->message;
        const QStringList entriesBefore = entriesOf(directory);
        QStringList printsBefore;
        for (const QString &entry : entriesBefore)
            printsBefore.append(fingerprint(directory + u'/' + entry));

        DrivenWindow window(m_dir->path());
        window.name(name);
        const QString fn = window.form.formState().fn;
        // A count of 5 followed by five values, typed as a user would.
        const QString typed = u"5,1,2,3,4,5"_s;
        QTest::keyClicks(window.text2, typed);
        QCOMPARE(window.shown(), typed);

        // Answers the one dialog Command1 opens with 800; any other dialog counts as unexpected.
        DialogAnswerer answerer({u"800"_s});
        if (action == u"Enter")
            window.enter();
        else
            window.click(action);
        if (action == u"Command1")
            QCOMPARE(answerer.answered, 1);
        QCOMPARE(answerer.unexpected, 0);

        // The typed text must survive the failed write unchanged.
        QCOMPARE(window.shown(), typed);
        QCOMPARE(window.form.surface().image(),
                 window.printed({message.contains(u"%1"_s) ? message.arg(fn) : message}));
        // The entry list must be unchanged, so no temporary file is left behind.
        QCOMPARE(entriesOf(directory), entriesBefore); // no temporary file left behind
        for (qsizetype i = 0; i < entriesBefore.size(); ++i)
            QCOMPARE(fingerprint(directory + u'/' + entriesBefore[i]), printsBefore[i]);
    }

    // ---- names that are no UTF-8 ----
    //
    // Qt would decode the byte 0xFF of a name as U+FFFD, and so take in\xFF.DAT for in\uFFFD.DAT:
    // read the one, write the other. The chooser shows such a name as it is spelled, apart from
    // every other, and each action on it says the name cannot be used; no file is touched.

    void a_name_that_is_no_utf8_is_shown_apart_and_never_used_data()
    {
        QTest::addColumn<QByteArray>("folder"); // the folder the file is in, "" for the test's own
        QTest::addColumn<QByteArray>("name");
        // The escaped spelling the chooser must list for the byte name.
        QTest::addColumn<QString>("shown"); // the entry that is picked
        QTest::newRow("a file named with 0xFF")
            << QByteArray() << QByteArray("in\xFF.DAT") << u"in\\xFF.DAT"_s;
        QTest::newRow("a file in a folder named with 0xFF")
            << QByteArray("d\xFF") << QByteArray("A.DAT") << u"d\\xFF"_s;
    }

    void a_name_that_is_no_utf8_is_shown_apart_and_never_used()
    {
        QFETCH(QByteArray, folder);
        QFETCH(QByteArray, name);
        QFETCH(QString, shown);

        // The name, and the name Qt would decode it to, each with a data file.
        const QByteArray here = QFile::encodeName(m_dir->path());
        const QByteArray data = "3\r\n10\r\n20\r\n30\r\n";
        // fromUtf8 turns 0xFF into U+FFFD, and toUtf8 writes that as a valid three-byte sequence.
        // The decoy is thus a separate name on disk, the one a decoding mistake would reach.
        const QByteArray decoy = QString::fromUtf8(folder.isEmpty() ? name : folder).toUtf8();
        for (const QByteArray &spelling : {folder.isEmpty() ? name : folder, decoy}) {
            if (folder.isEmpty()) {
                writeFileAt(here + '/' + spelling, data);
            } else {
                // Each folder gets a file of the same name inside it.
                QCOMPARE(::mkdir((here + '/' + spelling).constData(), 0755), 0);
                writeFileAt(here + '/' + spelling + '/' + name, data);
            }
        }
        const QStringList before = fingerprintsOf(m_dir->path());

        DrivenWindow window(m_dir->path());
        // Returns the first exact match, or null when there is none.
        const auto pick = [](QListWidget *list, const QString &text) -> QListWidgetItem * {
            const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
            return found.isEmpty() ? nullptr : found.constFirst();
        };
        auto *file1 = window.form.findChild<FileList *>(u"File1"_s);
        QListWidgetItem *item = nullptr;
        if (folder.isEmpty()) {
            // Both files are listed: the byte name first, in its escaped spelling, then the decoy.
            QCOMPARE(file1->count(), 2);
            QCOMPARE(file1->item(0)->text(), shown);
            QCOMPARE(file1->item(1)->text(), u"in\uFFFD.DAT"_s);
            item = file1->item(0);
        } else {
            // Both folders must be listed apart. Return on the escaped one enters it, and its
            // A.DAT is picked.
            QListWidgetItem *entry = pick(window.dir1, shown);
            QVERIFY(entry);
            QVERIFY(!window.dir1->findItems(u"d\uFFFD"_s, Qt::MatchExactly).isEmpty());
            window.dir1->setCurrentItem(entry);
            window.dir1->setFocus();
            QTest::keyClick(window.dir1, Qt::Key_Return);
            item = pick(file1, QString::fromUtf8(name));
            QVERIFY(item);
        }
        // A real click selects the file, as a user would.
        QTest::mouseClick(file1->viewport(), Qt::LeftButton, {}, file1->visualItemRect(item).center());

        const QString cannotBeUsed = u"文件名不是 UTF-8 编码，无法使用"_s;
        // Only Command1 asks for a count, so exactly one answer, 5, is used.
        DialogAnswerer answerer({u"5"_s});
        for (const QString &button :
             {u"Command2"_s, u"Command3"_s, u"Command5"_s, u"Command6"_s, u"Command1"_s, u"Command8"_s}) {
            // Gives the write-back some text, so it reaches the name check instead of stopping for
            // an empty view.
            if (button == u"Command8")
                QTest::keyClicks(window.text2, u"1,5"_s);
            window.click(button);
            // Only the last printed line is checked, since each action adds its own message.
            QVERIFY2(!window.form.surface().messageLines().empty(), qPrintable(button));
            QCOMPARE(window.form.surface().messageLines().back().text, cannotBeUsed);
        }
        QCOMPARE(answerer.answered, 1);
        // No file or folder, byte name or decoy, may change.
        QCOMPARE(fingerprintsOf(m_dir->path()), before);
    }
};

QTEST_MAIN(TestHostile)
#include "test_hostile.moc"
