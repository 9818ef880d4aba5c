// SPDX-License-Identifier: MIT
#pragma once

// Helpers of the tests that look at files from outside the program: what a file holds, what
// stands at a path without opening anything that could block, a directory's full listing, the
// shape of a generated data file and the fields of any data file, small and read-only mounts,
// and a guard that notices when the program opens a named pipe.

#include <QByteArrayList>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<cannot be read>";
    return file.readAll();
}

inline void writeFile(const QString &path, QByteArrayView bytes = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), bytes.size()) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
}

// Every entry of a directory, hidden ones too: a temporary file left behind by a failed write
// shows up here.
inline QStringList entriesOf(const QString &directory)
{
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                     QDir::Name);
}

// What stands at a path given as the bytes the system keeps, without following a symlink or
// opening anything that is not a regular file: its kind, size, modification time and inode,
// and its content's hash, the target of a link, or the listing of a directory.
inline QString fingerprintAt(const QByteArray &path)
{
    struct stat st
    {
    };
    if (::lstat(path.constData(), &st) != 0)
        return QStringLiteral("<nothing>");
    QString print = QStringLiteral("mode %1 size %2 mtime %3.%4 inode %5 ")
                        .arg(st.st_mode, 0, 8)
                        .arg(st.st_size)
                        .arg(st.st_mtim.tv_sec)
                        .arg(st.st_mtim.tv_nsec)
                        .arg(st.st_ino);
    if (S_ISREG(st.st_mode)) {
        QFile file;
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        QCryptographicHash hash(QCryptographicHash::Sha1);
        if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)
            || !hash.addData(&file))
            return print + QStringLiteral("<unreadable>");
        print += QString::fromLatin1(hash.result().toHex());
    } else if (S_ISLNK(st.st_mode)) {
        char target[4096];
        const ssize_t length = ::readlink(path.constData(), target, sizeof target);
        print += QStringLiteral("-> ")
            + QString::fromLatin1(QByteArray(target, std::max<ssize_t>(length, 0)).toHex());
    } else if (S_ISDIR(st.st_mode)) {
        print += entriesOf(QFile::decodeName(path)).join(u'|');
    }
    return print;
}

inline QString fingerprint(const QString &path)
{
    return fingerprintAt(QFile::encodeName(path));
}

// Every entry under a directory, those of its folders too, with its fingerprint, each named by
// the bytes of its name: unlike entriesOf, a name that is no UTF-8 is never mistaken for the
// name Qt would decode it to.
inline QStringList fingerprintsOf(const QString &directory, const QByteArray &under = {})
{
    const QByteArray folder = QFile::encodeName(directory) + under;
    QByteArrayList names;
    if (DIR *dir = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names.append(name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    QStringList prints;
    for (const QByteArray &name : names) {
        const QByteArray relative = under + '/' + name;
        const QByteArray at = QFile::encodeName(directory) + relative;
        prints.append(QString::fromLatin1(relative.toPercentEncoding("/")) + u' ' + fingerprintAt(at));
        struct stat st
        {
        };
        if (::lstat(at.constData(), &st) == 0 && S_ISDIR(st.st_mode))
            prints += fingerprintsOf(directory, relative);
    }
    return prints;
}

// Writes a file whose name is given as the bytes the system keeps, such as one that is no UTF-8.
inline void writeFileAt(const QByteArray &path, QByteArrayView bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool written = fd >= 0 && ::write(fd, bytes.data(), size_t(bytes.size())) == ssize_t(bytes.size());
    if (fd >= 0)
        ::close(fd);
    if (!written)
        qFatal("cannot write the fixture %s", path.toPercentEncoding().constData());
}

inline QByteArray withoutBlanksAround(QByteArray field)
{
    while (!field.isEmpty() && (field.front() == ' ' || field.front() == '\t'))
        field.remove(0, 1);
    while (!field.isEmpty() && (field.back() == ' ' || field.back() == '\t'))
        field.chop(1);
    return field;
}

// The fields of a data file as the format cuts them, byte for byte: a UTF-8 byte order mark at
// the start is skipped; a field ends at a comma, CR LF, LF, CR or the end of the file, and the
// blanks around it are no part of it; the end of the file right after a line end, or of an
// empty file, makes no field. Blank lines at the end that the count does not read are line ends.
inline QList<QByteArray> fieldsOf(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QList<QByteArray> fields;
    QList<bool> blankLine;
    QByteArray field;
    bool open = false;
    bool afterComma = false;
    const auto end = [&](bool byComma) {
        fields.append(withoutBlanksAround(field));
        blankLine.append(fields.last().isEmpty() && !afterComma && !byComma);
        afterComma = byComma;
        field.clear();
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == ',' || c == '\r' || c == '\n') {
            end(c == ',');
            open = c == ',';
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            field += c;
            open = true;
        }
    }
    if (open)
        end(false);
    bool isNumber = false;
    const double count = QString::fromLatin1(fields.value(0)).toDouble(&isNumber);
    const qsizetype read = 1 + (isNumber && count >= 1 ? qsizetype(count) : 0);
    while (fields.size() > read && blankLine.last()) {
        fields.removeLast();
        blankLine.removeLast();
    }
    return fields;
}

struct GeneratedFile
{
    QString countText;
    QList<int> values;
    QString problem; // what is wrong with the file's shape, empty when nothing
};

// Splits a file in the generator's shape: the count, then the values, one a line, each written
// as the generator writes a whole number, CR LF after each and nothing else.
inline GeneratedFile parseGenerated(const QByteArray &bytes)
{
    GeneratedFile file;
    if (!bytes.endsWith("\r\n")) {
        file.problem = QStringLiteral("the file does not end with CR LF");
        return file;
    }
    QList<QByteArray> lines = bytes.chopped(2).split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i + 1 < lines.size() && !lines[i].endsWith('\r')) {
            file.problem = QStringLiteral("line %1 ends in a lone LF").arg(i + 1);
            return file;
        }
        if (i + 1 < lines.size())
            lines[i].chop(1);
        if (lines[i].contains('\r') || lines[i].contains(',')) {
            file.problem = QStringLiteral("line %1 holds more than one field").arg(i + 1);
            return file;
        }
    }
    file.countText = QString::fromLatin1(lines.takeFirst());
    for (const QByteArray &line : lines) {
        bool ok = false;
        const int value = line.toInt(&ok);
        if (!ok || QByteArray::number(value) != line) {
            file.problem =
                QStringLiteral("the value %1 is not a plain whole number").arg(QString::fromLatin1(line));
            return file;
        }
        file.values.append(value);
    }
    return file;
}

// A mount on a directory of the test, undone when it goes out of scope. Mounting needs root:
// where it fails the factories return null.
class Mount
{
public:
    // A 64 KiB tmpfs on `directory`, so that a write can run out of room.
    static std::unique_ptr<Mount> smallFileSystem(const QString &directory)
    {
        const QByteArray path = QFile::encodeName(directory);
        if (::mount("tmpfs", path.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
            return nullptr;
        return std::unique_ptr<Mount>(new Mount(path));
    }

    // `directory` seen read-only through a bind mount of itself: root ignores permissions,
    // but not a read-only mount.
    static std::unique_ptr<Mount> readOnly(const QString &directory)
    {
        const QByteArray path = QFile::encodeName(directory);
        if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0)
            return nullptr;
        auto mount = std::unique_ptr<Mount>(new Mount(path));
        if (::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            return nullptr;
        return mount;
    }

    ~Mount() { ::umount2(m_path.constData(), MNT_DETACH); }

private:
    explicit Mount(QByteArray path) : m_path(std::move(path)) {}
    QByteArray m_path;
};

// Takes every byte left on the file system of `directory` into one file, then gives
// `roomLeft` bytes back, so that a write fails at once or after that many bytes.
inline bool fillUp(const QString &directory, int roomLeft = 0)
{
    const int fd = ::open(QFile::encodeName(directory + QStringLiteral("/filler")).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'x');
    int error = 0;
    for (;;) {
        if (::write(fd, block.constData(), size_t(block.size())) < 0) {
            error = errno;
            break;
        }
    }
    const off_t size = ::lseek(fd, 0, SEEK_END);
    const bool truncated = ::ftruncate(fd, std::max<off_t>(0, size - roomLeft)) == 0;
    ::close(fd);
    return error == ENOSPC && truncated;
}

// Gives back all the room fillUp took.
inline bool makeRoom(const QString &directory)
{
    return QFile::remove(directory + QStringLiteral("/filler"));
}

// The ways a write can fail that the tests stage, each the same for every kind of file the
// program writes.
enum class WriteFailure {
    ReadOnlyDirectory,
    TargetIsDirectory,
    TargetIsPipe,
    TargetIsSymlinkLoop,
    NameTooLong,
    FullDisk,
    FullDiskNewFile,
    FullDiskMidway, // room for the first bytes, not for all of them
};

inline const char *describe(WriteFailure failure)
{
    switch (failure) {
    case WriteFailure::ReadOnlyDirectory:
        return "read-only directory";
    case WriteFailure::TargetIsDirectory:
        return "target is a directory";
    case WriteFailure::TargetIsPipe:
        return "target is a named pipe";
    case WriteFailure::TargetIsSymlinkLoop:
        return "target is a symlink loop";
    case WriteFailure::NameTooLong:
        return "name too long for the file system";
    case WriteFailure::FullDisk:
        return "full disk";
    case WriteFailure::FullDiskNewFile:
        return "full disk, new file";
    case WriteFailure::FullDiskMidway:
        return "full disk midway";
    }
    return "?";
}

// A write of `name` into `directory` staged to fail: where the write must go, and what the
// program must say (%1 stands for that path). `skip` says why it cannot be staged here, and
// `problem` what went wrong staging it. The old file, where there is one, holds `old`.
struct FailingWrite
{
    QString target;
    QString message = QStringLiteral("名为%1的文件无法写入");
    QString skip;
    QString problem;
    std::unique_ptr<Mount> mount;
    std::function<void()> restore; // undone when the test ends

    ~FailingWrite()
    {
        if (restore)
            restore();
    }
};

inline std::unique_ptr<FailingWrite> stageFailingWrite(WriteFailure failure, const QString &directory,
                                                       const QString &name, const QByteArray &old)
{
    auto write = std::make_unique<FailingWrite>();
    write->target = directory + u'/' + name;
    if (!QDir().mkpath(directory)) {
        write->problem = QStringLiteral("cannot make ") + directory;
        return write;
    }
    const QByteArray target = QFile::encodeName(write->target);
    switch (failure) {
    case WriteFailure::ReadOnlyDirectory:
        writeFile(write->target, old);
        if (::geteuid() == 0) {
            write->mount = Mount::readOnly(directory);
            if (!write->mount)
                write->skip =
                    QStringLiteral("root may not bind-mount here, and ignores a directory's permissions");
        } else {
            QFile::setPermissions(directory, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            write->restore = [directory] {
                QFile::setPermissions(
                    directory, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            };
        }
        break;
    case WriteFailure::TargetIsDirectory:
        if (!QDir().mkdir(write->target))
            write->problem = QStringLiteral("cannot make the directory in the way");
        writeFile(write->target + QStringLiteral("/inside"), old);
        break;
    case WriteFailure::TargetIsPipe:
        // Writing into it would wait for a reader; putting a file in its place would take away
        // what another program reads from.
        if (::mkfifo(target.constData(), 0644) != 0)
            write->problem = QString::fromLocal8Bit(strerror(errno));
        break;
    case WriteFailure::TargetIsSymlinkLoop:
        if (!QFile::link(directory + QStringLiteral("/other"), write->target)
            || !QFile::link(write->target, directory + QStringLiteral("/other")))
            write->problem = QStringLiteral("cannot make the symlink loop");
        break;
    case WriteFailure::NameTooLong:
        writeFile(write->target, old); // a neighbour that must stay as it is
        write->target = directory + u'/' + QString(300, u'G') + u'.' + QFileInfo(name).suffix();
        break;
    case WriteFailure::FullDisk:
    case WriteFailure::FullDiskNewFile:
    case WriteFailure::FullDiskMidway:
        write->mount = Mount::smallFileSystem(directory);
        if (!write->mount) {
            write->skip = QStringLiteral("mounting a small tmpfs needs root");
            break;
        }
        if (failure != WriteFailure::FullDiskNewFile)
            writeFile(write->target, old);
        if (!fillUp(directory, failure == WriteFailure::FullDiskMidway ? 512 : 0))
            write->problem = QStringLiteral("cannot fill the small file system");
        write->message = QStringLiteral("磁盘已经写满");
        break;
    }
    return write;
}

// Notices a reader of a named pipe. A program that opened one would wait for a writer for
// ever; this guard keeps trying the writing end without blocking, which succeeds only while
// someone has the pipe open for reading. Then it counts, and closes it again, so the reader
// sees the end of the file and goes on, and the test fails instead of hanging until the
// test runner kills it.
class PipeWatchdog
{
public:
    explicit PipeWatchdog(const QString &fifo) :
        m_fifo(QFile::encodeName(fifo)), m_thread([this] { watch(); })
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
