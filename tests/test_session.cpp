// SPDX-License-Identifier: MIT
// A long random session: thousands of random actions through the window, with a fixed seed so
// that a failure can be replayed. After every step the program must still be there, with no
// dialog left open, and every file of the data directory must hold either what it held before
// or a complete new content that the step was allowed to write: nothing half written, no
// temporary file left over, nothing that only was read ever changed.

#include "DiskFixture.h"
#include "DrivenWindow.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

struct Accepted
{
    const char *answer;
    const char *countText; // as the file must hold it
    int values;
};

// Answers the count dialog accepts, with the file each must give.
const Accepted AcceptedAnswers[] = {
    {"50", "50", 50},     {"800", "800", 800},   {"3", "3", 3},    {"0", "0", 0},       {"-0", "0", 0},
    {"12.5", "12.5", 12}, {" 7 apples", "7", 7}, {".5", "0.5", 0}, {"1e2", "100", 100},
};
// Answers it refuses and asks again after.
const char *const RefusedAnswers[] = {"801", "abc", "", "1e999", "  ", "-", "1e3", "-2", "-0.5"};
// The answers to the question on leaving with an edit not written back.
const char *const QuitAnswers[] = {"写回", "不写回", "取消"};

// Whether bytes are a whole file in the generator's shape with this count text and that many
// whole numbers from -2000 to 1999.
bool isGeneratedFile(const QByteArray &bytes, const QByteArray &countText, int values)
{
    const GeneratedFile file = parseGenerated(bytes);
    return file.problem.isEmpty() && file.countText == QLatin1StringView(countText)
        && file.values.size() == values && std::all_of(file.values.begin(), file.values.end(), [](int value) {
               return value >= -2000 && value <= 1999;
           });
}

} // namespace

class TestSession : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_programDir;
    std::mt19937 m_random{20240613};

    // What each regular file of the data directory holds, and how each other entry looks.
    std::map<QString, QByteArray> m_files;
    std::map<QString, QString> m_others;

    // The file the current step may write, and what a complete new content of it looks like.
    QString m_target;
    std::function<bool(const QByteArray &)> m_isNewContent;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Draws made from the generator's own 32 bits, as the data generator makes its numbers: the
    // standard distributions differ between libraries, and the session must take the same steps
    // on every one. r = k / 2^32 lies in [0, 1).
    double unit() { return double(m_random()) / 4294967296.0; }
    int pick(int size) { return int(unit() * size); }
    bool chance(double p) { return unit() < p; }

    void remember()
    {
        m_files.clear();
        m_others.clear();
        for (const QString &entry : entriesOf(m_dir.path())) {
            struct stat st
            {
            };
            if (::lstat(QFile::encodeName(path(entry)).constData(), &st) == 0 && S_ISREG(st.st_mode)) {
                QFile file(path(entry));
                if (file.open(QIODevice::ReadOnly))
                    m_files[entry] = file.readAll();
            } else {
                m_others[entry] = fingerprint(path(entry));
            }
        }
    }

    // The name in the data directory that a write to fn lands on: a symlink is written
    // through, to its target.
    QString landingName(const QString &fn) const
    {
        const QFileInfo info(fn);
        const QString written = info.isSymLink() ? info.symLinkTarget() : fn;
        return QFileInfo(written).absolutePath() == QFileInfo(m_dir.path()).absoluteFilePath()
            ? QFileInfo(written).fileName()
            : QString();
    }

    // Every file holds its old content or, the step's target alone, a complete new one; no
    // entry came or went but the target.
    QString checkFiles(const QString &step)
    {
        const QStringList entries = entriesOf(m_dir.path());
        for (const QString &entry : entries) {
            if (m_others.count(entry)) {
                if (fingerprint(path(entry)) != m_others[entry])
                    return step + u": "_s + entry + u" changed"_s;
                continue;
            }
            QFile file(path(entry));
            if (!file.open(QIODevice::ReadOnly))
                return step + u": "_s + entry + u" cannot be read"_s;
            const QByteArray bytes = file.readAll();
            const auto known = m_files.find(entry);
            if (known != m_files.end() && known->second == bytes)
                continue;
            if (entry == m_target && m_isNewContent && m_isNewContent(bytes)) {
                m_files[entry] = bytes;
                continue;
            }
            return step + u": "_s + entry
                + (known == m_files.end() ? u" appeared: "_s
                                          : u" holds neither its old nor a new content: "_s)
                + QString::fromLatin1(bytes.left(80).toPercentEncoding());
        }
        for (const auto &[name, bytes] : m_files)
            if (!entries.contains(name))
                return step + u": "_s + name + u" disappeared"_s;
        for (const auto &[name, print] : m_others)
            if (!entries.contains(name))
                return step + u": "_s + name + u" disappeared"_s;
        return {};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_programDir.isValid());
        QVERIFY(
            QFile::copy(QFileInfo(QStringLiteral(__FILE__)).dir().filePath(u"../main_window/Velstrand.cpp"_s),
                        m_programDir.filePath(u"Velstrand.cpp"_s)));

        writeFile(path(u"A.DAT"_s), "3,10,20,30\r\n");
        writeFile(path(u"B.DAT"_s), "5\r\n-2000\r\n1999\r\n0\r\n17\r\n-3\r\n");
        writeFile(path(u"C.DAT"_s), "3,7,7,7\r\n");
        writeFile(path(u"BAD1.DAT"_s), "hello\r\n");
        writeFile(path(u"BAD2.DAT"_s), "801\r\n1\r\n");
        writeFile(path(u"BAD3.DAT"_s), "5,1,2\r\n");
        writeFile(path(u"BAD4.DAT"_s), QByteArray("\x89PNG\r\n\x1a\n\0\0\xff,3", 13));
        writeFile(path(u"BAD5.DAT"_s), "3,0,0,0\r\n");
        writeFile(path(u"F.TXT"_s), "a file where a directory is expected");
        QVERIFY(QDir(m_dir.path()).mkdir(u"D.DAT"_s));
        QVERIFY(::mkfifo(QFile::encodeName(path(u"P.DAT"_s)).constData(), 0644) == 0);
        QVERIFY(QFile::link(path(u"GONE.DAT"_s), path(u"L.DAT"_s)));
        QVERIFY(QFile::link(path(u"LOOP.DAT"_s), path(u"LOOP.DAT"_s)));
        remember();
    }

    void a_long_random_session_keeps_every_file_whole()
    {
        const QStringList names = {u"A.DAT"_s,    u"B.DAT"_s,    u"C.DAT"_s,       u"BAD1.DAT"_s,
                                   u"BAD2.DAT"_s, u"BAD3.DAT"_s, u"BAD4.DAT"_s,    u"BAD5.DAT"_s,
                                   u"D.DAT"_s,    u"P.DAT"_s,    u"L.DAT"_s,       u"LOOP.DAT"_s,
                                   u"M.DAT"_s,    u"N.DAT"_s,    u"F.TXT/X.DAT"_s, QString()};
        const QString typeable = u"0123456789,,,.- e"_s;
        PipeWatchdog pipe(path(u"P.DAT"_s));

        const auto open = [this] {
            auto window = std::make_unique<DrivenWindow>(m_dir.path());
            window->form.setProgramDirectory(m_programDir.path());
            return window;
        };
        std::unique_ptr<DrivenWindow> window = open();
        // A spot of the bare window, where a double click is one on the window itself.
        QPoint bare(-1, -1);
        for (int y = 2; y < window->form.height() && bare.x() < 0; y += 4)
            for (int x = 2; x < window->form.width() && bare.x() < 0; x += 4)
                if (!window->form.childAt(QPoint(x, y)))
                    bare = QPoint(x, y);
        QVERIFY(bare.x() >= 0);

        const int steps = 3000;
        int restarts = 0, generated = 0, writtenBack = 0, questions = 0;
        for (int i = 0; i < steps; ++i) {
            m_target.clear();
            m_isNewContent = nullptr;
            QString step;
            const QString fn = window->form.formState().fn;
            std::unique_ptr<DialogAnswerer> answerer;

            switch (pick(15)) {
            case 0:
            case 1: {
                const QString name = names[pick(int(names.size()))];
                step = u"name "_s + name;
                window->name(name);
                break;
            }
            case 2: {
                auto *file1 = window->form.findChild<QListWidget *>(u"File1"_s);
                step = u"click in File1"_s;
                if (file1->count() > 0) {
                    QListWidgetItem *item = file1->item(pick(file1->count()));
                    step += u' ' + item->text();
                    file1->scrollToItem(item);
                    QTest::mouseClick(file1->viewport(), Qt::LeftButton, {},
                                      file1->visualItemRect(item).center());
                }
                break;
            }
            case 3: {
                answerer = std::make_unique<DialogAnswerer>();
                step = u"generate, answering"_s;
                for (int refused = pick(3); refused > 0; --refused) {
                    const QString answer =
                        QString::fromLatin1(RefusedAnswers[pick(std::size(RefusedAnswers))]);
                    answerer->queue(answer);
                    step += u" \""_s + answer + u'"';
                }
                if (chance(0.15)) {
                    answerer->queue(std::nullopt);
                    step += u" cancel"_s;
                } else {
                    const Accepted &accepted = AcceptedAnswers[pick(std::size(AcceptedAnswers))];
                    answerer->queue(QString::fromLatin1(accepted.answer));
                    step += u" \""_s + QString::fromLatin1(accepted.answer) + u'"';
                    m_target = landingName(fn);
                    m_isNewContent = [accepted](const QByteArray &bytes) {
                        return isGeneratedFile(bytes, accepted.countText, accepted.values);
                    };
                }
                window->click(u"Command1"_s);
                ++generated;
                break;
            }
            case 4:
            case 5:
                step = u"read into the text view"_s;
                window->click(u"Command2"_s);
                break;
            case 6:
                step = u"histogram"_s;
                window->click(u"Command3"_s);
                break;
            case 7:
                step = u"curve"_s;
                window->click(u"Command5"_s);
                break;
            case 8:
                step = u"pie"_s;
                window->click(u"Command6"_s);
                break;
            case 9:
                step = u"source viewer"_s;
                window->click(u"Command7"_s);
                break;
            case 10:
            case 11: {
                const bool byEnter = chance(0.4);
                step = byEnter ? u"Enter in the text view"_s : u"write back"_s;
                const QByteArray text = window->shown().replace(u'\n', u"\r\n"_s).toUtf8() + "\r\n";
                m_target = landingName(fn);
                m_isNewContent = [text](const QByteArray &bytes) { return bytes == text; };
                if (byEnter)
                    window->enter();
                else
                    window->click(u"Command8"_s);
                ++writtenBack;
                break;
            }
            case 12: {
                QString typed;
                for (int n = 1 + pick(6); n > 0; --n)
                    typed += typeable[pick(int(typeable.size()))];
                step = u"type \""_s + typed + u'"';
                if (chance(0.3)) {
                    step += u" over everything"_s;
                    QTest::keyClick(window->text2, Qt::Key_A, Qt::ControlModifier);
                }
                QTest::keyClicks(window->text2, typed);
                break;
            }
            case 13:
                switch (pick(4)) {
                case 0:
                    step = u"double click in the text view"_s;
                    QTest::mouseDClick(window->text2->viewport(), Qt::LeftButton);
                    break;
                case 1:
                    step = u"double click on the window"_s;
                    QTest::mouseDClick(&window->form, Qt::LeftButton, {}, bare);
                    break;
                case 2: {
                    const QSize size(150 + pick(800), 100 + pick(600));
                    step = u"resize to %1x%2"_s.arg(size.width()).arg(size.height());
                    window->form.resize(size);
                    break;
                }
                default:
                    step = u"empty the text view by hand"_s;
                    QTest::keyClick(window->text2, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClick(window->text2, Qt::Key_Delete);
                    break;
                }
                break;
            default:
                if (!chance(0.05)) {
                    step = u"read into the text view"_s;
                    window->click(u"Command2"_s);
                    break;
                }
                // Exit, and start the program again once it ended. An edit not written back is
                // asked about first; 写回 writes it as the write-back button does.
                const QString answer = QString::fromUtf8(QuitAnswers[pick(std::size(QuitAnswers))]);
                step = u"exit"_s;
                const QByteArray text = window->shown().replace(u'\n', u"\r\n"_s).toUtf8() + "\r\n";
                MessageBoxAnswerer question({answer});
                window->click(chance(0.5) ? u"Command4"_s : u"Command9"_s);
                const bool asked = question.answered == 1;
                if (asked) {
                    step += u", asked, answering "_s + answer;
                    ++questions;
                }
                QVERIFY2(question.unexpected == 0, qPrintable(step + u": a question nobody expected"_s));
                const bool left = !window->form.isVisible();
                // 取消 stays; 写回 stays only when the write failed, and then changed no file.
                const bool mustStay = asked && answer == u"取消"_s;
                const bool mayStay = asked && answer != u"不写回"_s;
                QVERIFY2(left ? !mustStay : mayStay,
                         qPrintable(step + u": the window stayed or went against the answer"_s));
                if (asked && answer == u"写回"_s && left) {
                    m_target = landingName(fn);
                    m_isNewContent = [text](const QByteArray &bytes) { return bytes == text; };
                }
                if (left) {
                    window = open();
                    ++restarts;
                }
                break;
            }
            step = u"step %1 (fn %2): "_s.arg(i).arg(fn) + step;

            QVERIFY2(window->form.isVisible(), qPrintable(step + u": the window is gone"_s));
            QVERIFY2(!QApplication::activeModalWidget(), qPrintable(step + u": a dialog is still open"_s));
            QVERIFY2(!window->form.surface().image().isNull(), qPrintable(step));
            if (answerer) {
                QVERIFY2(answerer->unexpected == 0, qPrintable(step + u": a dialog nobody expected"_s));
                QVERIFY2(answerer->remaining() == 0 || fn.isEmpty(),
                         qPrintable(step + u": the dialog asked fewer times than expected"_s));
            }
            const QString problem = checkFiles(step);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            QVERIFY2(pipe.readersSeen() == 0, qPrintable(step + u": the named pipe was opened"_s));
        }
        qInfo("%d steps: %d generations, %d write-backs, %d restarts, %d questions on leaving; %zu regular "
              "files at "
              "the end",
              steps, generated, writtenBack, restarts, questions, m_files.size());
    }
};

QTEST_MAIN(TestSession)
#include "test_session.moc"
