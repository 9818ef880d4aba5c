#pragma once

// Helpers of the tests that look at files from outside the program: what stands at a path
// without opening anything that could block, a directory's full listing, and a guard that
// notices when the program opens a named pipe.

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
}

// Every entry of a directory, hidden ones too: a temporary file left behind by a failed write
// shows up here.
inline QStringList entriesOf(const QString &directory)
{
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                     QDir::Name);
}

// What stands at a path, without following a symlink or opening anything that is not a
// regular file: its kind, size, modification time and inode, and its content's hash, the
// target of a link, or the listing of a directory.
inline QString fingerprint(const QString &path)
{
    struct stat st{};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("<nothing>");
    QString print = QStringLiteral("mode %1 size %2 mtime %3.%4 inode %5 ")
                        .arg(st.st_mode, 0, 8)
                        .arg(st.st_size)
                        .arg(st.st_mtim.tv_sec)
                        .arg(st.st_mtim.tv_nsec)
                        .arg(st.st_ino);
    if (S_ISREG(st.st_mode)) {
        QFile file(path);
        QCryptographicHash hash(QCryptographicHash::Sha1);
        if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
            return print + QStringLiteral("<unreadable>");
        print += QString::fromLatin1(hash.result().toHex());
    } else if (S_ISLNK(st.st_mode)) {
        print += QStringLiteral("-> ") + QFile::symLinkTarget(path);
    } else if (S_ISDIR(st.st_mode)) {
        print += entriesOf(path).join(u'|');
    }
    return print;
}

// Notices a reader of a named pipe. A program that opened one would wait for a writer for
// ever; this guard keeps trying the writing end without blocking, which succeeds only while
// someone has the pipe open for reading. Then it counts, and closes it again, so the reader
// sees the end of the file and goes on, and the test fails instead of hanging until the
// test runner kills it.
class PipeWatchdog
{
public:
    explicit PipeWatchdog(const QString &fifo)
        : m_fifo(QFile::encodeName(fifo)), m_thread([this] { watch(); })
    {
    }
    ~PipeWatchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    int readersSeen() const { return m_readers; }

private:
    void watch()
    {
        std::unique_lock lock(m_mutex);
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_done; })) {
            const int fd = ::open(m_fifo.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ::close(fd);
                ++m_readers;
            }
        }
    }

    QByteArray m_fifo;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::atomic<int> m_readers = 0;
    std::thread m_thread;
};
