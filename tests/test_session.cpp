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

namespace {

struct Accepted
{
    const char *answer;
    const char *countText; // as the file must hold it
    int values;
};

// Answers the count dialog accepts, with the file each must give.
const Accepted AcceptedAnswers[] = {
    {"50", "50", 50},   {"800", "800", 800},      {"3", "3", 3},   {"0", "0", 0},
    {"-2", "-2", 0},    {"12.5", "12.5", 12},     {" 7 apples", "7", 7},
    {".5", "0.5", 0},   {"1e2", "100", 100},
};
// Answers it refuses and asks again after.
const char *const RefusedAnswers[] = {"801", "abc", "", "1e999", "  ", "-", "1e3"};

// Whether bytes are a whole file in the generator's shape with this count text and that many
// whole numbers from -2000 to 1999.
bool isGeneratedFile(const QByteArray &bytes, const QByteArray &countText, int values)
{
    const GeneratedFile file = parseGenerated(bytes);
    return file.problem.isEmpty() && file.countText == QLatin1StringView(countText)
           && file.values.size() == values
           && std::all_of(file.values.begin(), file.values.end(),
                          [](int value) { return value >= -2000 && value <= 1999; });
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
            struct stat st{};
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
                    return step + u": "_qs + entry + u" changed"_qs;
                continue;
            }
            QFile file(path(entry));
            if (!file.open(QIODevice::ReadOnly))
                return step + u": "_qs + entry + u" cannot be read"_qs;
            const QByteArray bytes = file.readAll();
            const auto known = m_files.find(entry);
            if (known != m_files.end() && known->second == bytes)
                continue;
            if (entry == m_target && m_isNewContent && m_isNewContent(bytes)) {
                m_files[entry] = bytes;
                continue;
            }
            return step + u": "_qs + entry
                   + (known == m_files.end() ? u" appeared: "_qs : u" holds neither its old nor a new content: "_qs)
                   + QString::fromLatin1(bytes.left(80).toPercentEncoding());
        }
        for (const auto &[name, bytes] : m_files)
            if (!entries.contains(name))
                return step + u": "_qs + name + u" disappeared"_qs;
        for (const auto &[name, print] : m_others)
            if (!entries.contains(name))
                return step + u": "_qs + name + u" disappeared"_qs;
        return {};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_programDir.isValid());
        QVERIFY(QFile::copy(QFileInfo(QStringLiteral(__FILE__)).dir().filePath(u"../main_window/Velstrand.cpp"_qs),
                            m_programDir.filePath(u"Velstrand.cpp"_qs)));

        writeFile(path(u"A.DAT"_qs), "3,10,20,30\r\n");
        writeFile(path(u"B.DAT"_qs), "5\r\n-2000\r\n1999\r\n0\r\n17\r\n-3\r\n");
        writeFile(path(u"C.DAT"_qs), "3,7,7,7\r\n");
        writeFile(path(u"BAD1.DAT"_qs), "hello\r\n");
        writeFile(path(u"BAD2.DAT"_qs), "801\r\n1\r\n");
        writeFile(path(u"BAD3.DAT"_qs), "5,1,2\r\n");
        writeFile(path(u"BAD4.DAT"_qs), QByteArray("\x89PNG\r\n\x1a\n\0\0\xff,3", 13));
        writeFile(path(u"BAD5.DAT"_qs), "3,0,0,0\r\n");
        writeFile(path(u"F.TXT"_qs), "a file where a directory is expected");
        QVERIFY(QDir(m_dir.path()).mkdir(u"D.DAT"_qs));
        QVERIFY(::mkfifo(QFile::encodeName(path(u"P.DAT"_qs)).constData(), 0644) == 0);
        QVERIFY(QFile::link(path(u"GONE.DAT"_qs), path(u"L.DAT"_qs)));
        QVERIFY(QFile::link(path(u"LOOP.DAT"_qs), path(u"LOOP.DAT"_qs)));
        remember();
    }

    void a_long_random_session_keeps_every_file_whole()
    {
        const QStringList names = {u"A.DAT"_qs,   u"B.DAT"_qs,    u"C.DAT"_qs,    u"BAD1.DAT"_qs,
                                   u"BAD2.DAT"_qs, u"BAD3.DAT"_qs, u"BAD4.DAT"_qs, u"BAD5.DAT"_qs,
                                   u"D.DAT"_qs,   u"P.DAT"_qs,    u"L.DAT"_qs,    u"LOOP.DAT"_qs,
                                   u"M.DAT"_qs,   u"N.DAT"_qs,    u"F.TXT/X.DAT"_qs, QString()};
        const QString typeable = u"0123456789,,,.- e"_qs;
        PipeWatchdog pipe(path(u"P.DAT"_qs));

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
        int restarts = 0, generated = 0, writtenBack = 0;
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
                step = u"name "_qs + name;
                window->name(name);
                break;
            }
            case 2: {
                auto *file1 = window->form.findChild<QListWidget *>(u"File1"_qs);
                step = u"click in File1"_qs;
                if (file1->count() > 0) {
                    QListWidgetItem *item = file1->item(pick(file1->count()));
                    step += u' ' + item->text();
                    file1->scrollToItem(item);
                    QTest::mouseClick(file1->viewport(), Qt::LeftButton, {}, file1->visualItemRect(item).center());
                }
                break;
            }
            case 3: {
                answerer = std::make_unique<DialogAnswerer>();
                step = u"generate, answering"_qs;
                for (int refused = pick(3); refused > 0; --refused) {
                    const QString answer = QString::fromLatin1(RefusedAnswers[pick(std::size(RefusedAnswers))]);
                    answerer->queue(answer);
                    step += u" \""_qs + answer + u'"';
                }
                if (chance(0.15)) {
                    answerer->queue(std::nullopt);
                    step += u" cancel"_qs;
                } else {
                    const Accepted &accepted = AcceptedAnswers[pick(std::size(AcceptedAnswers))];
                    answerer->queue(QString::fromLatin1(accepted.answer));
                    step += u" \""_qs + QString::fromLatin1(accepted.answer) + u'"';
                    m_target = landingName(fn);
                    m_isNewContent = [accepted](const QByteArray &bytes) {
                        return isGeneratedFile(bytes, accepted.countText, accepted.values);
                    };
                }
                window->click(u"Command1"_qs);
                ++generated;
                break;
            }
            case 4:
            case 5:
                step = u"read into the text view"_qs;
                window->click(u"Command2"_qs);
                break;
            case 6:
                step = u"histogram"_qs;
                window->click(u"Command3"_qs);
                break;
            case 7:
                step = u"curve"_qs;
                window->click(u"Command5"_qs);
                break;
            case 8:
                step = u"pie"_qs;
                window->click(u"Command6"_qs);
                break;
            case 9:
                step = u"source viewer"_qs;
                window->click(u"Command7"_qs);
                break;
            case 10:
            case 11: {
                const bool byEnter = chance(0.4);
                step = byEnter ? u"Enter in the text view"_qs : u"write back"_qs;
                const QByteArray text = window->shown().replace(u'\n', u"\r\n"_qs).toUtf8() + "\r\n";
                m_target = landingName(fn);
                m_isNewContent = [text](const QByteArray &bytes) { return bytes == text; };
                if (byEnter)
                    window->enter();
                else
                    window->click(u"Command8"_qs);
                ++writtenBack;
                break;
            }
            case 12: {
                QString typed;
                for (int n = 1 + pick(6); n > 0; --n)
                    typed += typeable[pick(int(typeable.size()))];
                step = u"type \""_qs + typed + u'"';
                if (chance(0.3)) {
                    step += u" over everything"_qs;
                    QTest::keyClick(window->text2, Qt::Key_A, Qt::ControlModifier);
                }
                QTest::keyClicks(window->text2, typed);
                break;
            }
            case 13:
                switch (pick(4)) {
                case 0:
                    step = u"double click in the text view"_qs;
                    QTest::mouseDClick(window->text2->viewport(), Qt::LeftButton);
                    break;
                case 1:
                    step = u"double click on the window"_qs;
                    QTest::mouseDClick(&window->form, Qt::LeftButton, {}, bare);
                    break;
                case 2: {
                    const QSize size(150 + pick(800), 100 + pick(600));
                    step = u"resize to %1x%2"_qs.arg(size.width()).arg(size.height());
                    window->form.resize(size);
                    break;
                }
                default:
                    step = u"empty the text view by hand"_qs;
                    QTest::keyClick(window->text2, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClick(window->text2, Qt::Key_Delete);
                    break;
                }
                break;
            default:
                if (!chance(0.05)) {
                    step = u"read into the text view"_qs;
                    window->click(u"Command2"_qs);
                    break;
                }
                // Exit, and start the program again.
                step = u"exit"_qs;
                window->click(chance(0.5) ? u"Command4"_qs : u"Command9"_qs);
                QVERIFY2(!window->form.isVisible(), "the exit button left the window open");
                window = open();
                ++restarts;
                break;
            }
            step = u"step %1 (fn %2): "_qs.arg(i).arg(fn) + step;

            QVERIFY2(window->form.isVisible(), qPrintable(step + u": the window is gone"_qs));
            QVERIFY2(!QApplication::activeModalWidget(), qPrintable(step + u": a dialog is still open"_qs));
            QVERIFY2(!window->form.surface().image().isNull(), qPrintable(step));
            if (answerer) {
                QVERIFY2(answerer->unexpected == 0, qPrintable(step + u": a dialog nobody expected"_qs));
                QVERIFY2(answerer->remaining() == 0 || fn.isEmpty(),
                         qPrintable(step + u": the dialog asked fewer times than expected"_qs));
            }
            const QString problem = checkFiles(step);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            QVERIFY2(pipe.readersSeen() == 0, qPrintable(step + u": the named pipe was opened"_qs));
        }
        qInfo("%d steps: %d generations, %d write-backs, %d restarts; %zu regular files at the end", steps,
              generated, writtenBack, restarts, m_files.size());
    }
};

QTEST_MAIN(TestSession)
#include "test_session.moc"
