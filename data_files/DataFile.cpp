// SPDX-License-Identifier: MIT
#include "DataFile.h"
#include "FormState.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <string>

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isFieldEnd(char c)
{
    return c == ',' || c == '\n' || c == '\r';
}

constexpr QByteArrayView ByteOrderMark("\xEF\xBB\xBF");

// Length of the longest prefix of `text` that is number text: optional sign, digits with an
// optional decimal point (".5" and "5." both count), optional exponent. 0 when there is none.
qsizetype numberPrefixLength(QByteArrayView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && isDigit(text[i]))
        ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && isDigit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < n && isDigit(text[j])) {
            while (j < n && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

// strtod in the C locale, whatever locale the desktop set: a German desktop must still read
// "12.5" as twelve and a half.
double strtodC(const char *text, char **end)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return strtod_l(text, end, cLocale);
}

// Converts text that is wholly number text; empty when it overflows double.
std::optional<double> convert(QByteArrayView numberText)
{
    // from_chars is locale-free and several times quicker than strtod; it takes no plus sign.
    QByteArrayView unsigned_ = numberText;
    if (!unsigned_.isEmpty() && unsigned_.front() == '+')
        unsigned_ = unsigned_.sliced(1);
    double value = 0;
    const auto [end, error] = std::from_chars(unsigned_.data(), unsigned_.data() + unsigned_.size(), value,
                                              std::chars_format::general);
    if (error == std::errc() && end == unsigned_.data() + unsigned_.size())
        return value;

    // Out of range: strtod tells an overflow (infinity) from an underflow (0 or a denormal).
    // It wants a terminated string; numbers as people write them fit on the stack.
    char small[64];
    std::string large;
    const char *text = small;
    if (numberText.size() < qsizetype(sizeof small)) {
        std::memcpy(small, numberText.data(), size_t(numberText.size()));
        small[numberText.size()] = '\0';
    } else {
        large.assign(numberText.data(), size_t(numberText.size()));
        text = large.c_str();
    }
    char *stop = nullptr;
    value = strtodC(text, &stop);
    if (std::isinf(value))
        return std::nullopt; // beyond double range: a failure, not an infinity
    return value;            // underflow gives 0 or a denormal, which is what was written
}

QByteArrayView trimmed(QByteArrayView field)
{
    while (!field.isEmpty() && isBlank(field.front()))
        field = field.sliced(1);
    while (!field.isEmpty() && isBlank(field.back()))
        field.chop(1);
    return field;
}

// Appends the shortest plain-decimal text that reads back to the same number. Fixed notation:
// plain decimals a student can read and edit, no exponents; 0.5 keeps its leading 0.
template <typename Number> void appendPlainText(QByteArray &text, Number number)
{
    if (number == 0)
        number = 0;   // -0 is no negative number: it is shown without a minus sign
    char buffer[400]; // the longest float or double in fixed notation fits
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
    text.append(buffer, result.ptr - buffer);
}

template <typename Number> QString shortestPlainText(Number number)
{
    QByteArray text;
    appendPlainText(text, number);
    return QString::fromLatin1(text);
}

// One field of a data file as it stands in the file, blanks included, and what ended it.
struct Field
{
    QByteArray text;
    bool endedByComma = false; // otherwise by a line end or the end of the file
};

// Cuts a data file into fields, reading it in chunks, so that only as much of the file is
// read as the count asks for and whatever follows never is.
class FieldReader
{
public:
    explicit FieldReader(QFile &file) : m_file(file) {}

    // The next field, or empty at the end of the file. The end of the file right after a line
    // end (or in an empty file) is no field; right after a comma it is an empty one. A field
    // longer than MaxFieldBytes ends the reading as if the file ended there, and says so in
    // stoppedAtLongField().
    std::optional<Field> next()
    {
        Field field;
        for (;;) {
            if (m_pos == m_buffer.size() && !fill()) {
                if (field.text.isEmpty() && !m_afterComma)
                    return std::nullopt;
                m_afterComma = false;
                return field;
            }
            if (m_skipLineFeed) {
                m_skipLineFeed = false;
                if (m_buffer[m_pos] == '\n') {
                    ++m_pos; // the LF of a CR LF
                    continue;
                }
            }
            // Take the rest of the field from this chunk in one piece.
            qsizetype end = m_pos;
            while (end < m_buffer.size() && !isFieldEnd(m_buffer[end]))
                ++end;
            field.text.append(QByteArrayView(m_buffer).sliced(m_pos, end - m_pos));
            if (field.text.size() > MaxFieldBytes) {
                m_stoppedAtLongField = true; // no number is this long
                return std::nullopt;
            }
            m_pos = end;
            if (end < m_buffer.size()) {
                const char c = m_buffer[m_pos++];
                m_afterComma = c == ',';
                m_skipLineFeed = c == '\r';
                field.endedByComma = m_afterComma;
                return field;
            }
        }
    }

    bool stoppedAtLongField() const { return m_stoppedAtLongField; }

private:
    static constexpr qsizetype ChunkBytes = 64 * 1024;

    bool fill()
    {
        m_buffer = m_file.read(ChunkBytes);
        m_pos = 0;
        if (m_first) {
            m_first = false;
            if (m_buffer.startsWith(ByteOrderMark))
                m_pos = 3; // a UTF-8 byte order mark is no part of the count
        }
        return m_pos < m_buffer.size();
    }

    QFile &m_file;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_first = true;
    bool m_afterComma = false;
    bool m_skipLineFeed = false;
    bool m_stoppedAtLongField = false;
};

// The count and the values taken from a data file's fields one after another, by the rules
// every reading action follows: the count, the MaxCount check, then the count's worth of values.
class ContentReading
{
public:
    bool wantsMore() const { return m_wantsMore; }

    void take(QByteArrayView field)
    {
        if (!m_content.count) {
            m_content.count = parseNumber(field);
            if (!m_content.count) {
                stop(ReadStatus::Malformed);
            } else if (*m_content.count > MaxCount) {
                stop(ReadStatus::TooMany);
            } else {
                m_wanted = valueCountFor(*m_content.count);
                m_content.values.reserve(size_t(m_wanted));
                m_wantsMore = m_wanted > 0;
            }
            return;
        }
        const std::optional<float> value = parseValue(field);
        if (!value) {
            stop(ReadStatus::Malformed);
            return;
        }
        m_content.values.push_back(*value);
        m_wantsMore = int(m_content.values.size()) < m_wanted;
    }

    // The file ended (or a field too long for a number ended the reading) while more was wanted.
    void fileEnded()
    {
        if (m_wantsMore)
            stop(ReadStatus::Malformed);
    }

    const DataFileContent &content() const { return m_content; }

    void stop(ReadStatus status)
    {
        m_content.status = status;
        m_wantsMore = false;
    }

private:
    DataFileContent m_content;
    int m_wanted = 0;
    bool m_wantsMore = true;
};

} // namespace

int valueCountFor(double count)
{
    if (!(count >= 1))
        return 0;
    return int(std::min(std::floor(count), double(std::numeric_limits<int>::max())));
}

std::optional<double> parseNumber(QByteArrayView field)
{
    field = trimmed(field);
    if (field.isEmpty())
        return 0.0;
    if (numberPrefixLength(field) != field.size())
        return std::nullopt;
    return convert(field);
}

std::optional<float> parseValue(QByteArrayView field)
{
    const std::optional<double> number = parseNumber(field);
    if (!number || std::abs(*number) > double(std::numeric_limits<float>::max()))
        return std::nullopt;
    return float(*number);
}

std::optional<double> leadingNumber(const QString &text)
{
    // A Chinese input method types full-width forms: ０..９ and ＋－．, and the ideographic space.
    QString halfWidth = text;
    for (QChar &c : halfWidth) {
        if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
            c = QChar(c.unicode() - 0xFF01 + 0x21);
        else if (c.unicode() == 0x3000)
            c = u' ';
    }
    const QByteArray latin = halfWidth.toUtf8();
    QByteArrayView rest(latin);
    while (!rest.isEmpty() && isBlank(rest.front()))
        rest = rest.sliced(1);
    const qsizetype length = numberPrefixLength(rest);
    if (length == 0)
        return std::nullopt;
    return convert(rest.first(length));
}

QString countText(double count)
{
    return shortestPlainText(count);
}

QString valueText(float value)
{
    return shortestPlainText(value);
}

OpenedFile openRegularFile(const QString &path)
{
    OpenedFile opened;
    if (!QStringView(path).isValidUtf16()) {
        opened.status = ReadStatus::NotUtf8Name;
        return opened;
    }
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty()) {
        opened.status = ReadStatus::Missing;
        return opened;
    }
    // A pipe or a device that is plainly there is not opened at all: even an open that does not
    // wait would let a writer blocked on the pipe go on, into a reader that leaves at once.
    // Whatever is swapped in after this look is caught by the descriptor's own check below.
    struct stat byName
    {
    };
    if (::stat(name.constData(), &byName) == 0 && !S_ISREG(byName.st_mode)) {
        opened.status = ReadStatus::NotAFile;
        return opened;
    }
    int fd = -1;
    do
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        switch (errno) {
        case ENOENT:
        case ENOTDIR:
        case ELOOP: // a loop of symlinks leads nowhere
        case ENAMETOOLONG:
            opened.status = ReadStatus::Missing;
            break;
        case EACCES:
        case EPERM:
            opened.status = ReadStatus::NoPermission;
            break;
        default:
            opened.status = ReadStatus::NotAFile;
            break;
        }
        return opened;
    }
    struct stat byDescriptor
    {
    };
    if (::fstat(fd, &byDescriptor) != 0 || !S_ISREG(byDescriptor.st_mode)) {
        ::close(fd);
        opened.status = ReadStatus::NotAFile;
        return opened;
    }
    opened.file = std::make_unique<QFile>();
    if (!opened.file->open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        opened.file.reset();
        opened.status = ReadStatus::NotAFile;
    }
    return opened;
}

namespace {

// The fields the view shows, trimmed, joined by commas as they are read.
struct ShownFields
{
    QByteArray line;
    std::vector<qsizetype> starts; // where each field starts in `line`
    std::vector<bool> blankLines;  // whether each field is a line of blanks, or of nothing

    qsizetype size() const { return qsizetype(starts.size()); }
    QByteArrayView at(qsizetype i) const
    {
        const qsizetype end = i + 1 < size() ? starts[size_t(i + 1)] - 1 : line.size();
        return QByteArrayView(line).sliced(starts[size_t(i)], end - starts[size_t(i)]);
    }
    void append(QByteArrayView field, bool blankLine)
    {
        if (!starts.empty())
            line += ',';
        starts.push_back(line.size());
        line += field;
        blankLines.push_back(blankLine);
    }
    void removeLast()
    {
        line.truncate(std::max<qsizetype>(0, starts.back() - 1));
        starts.pop_back();
        blankLines.pop_back();
    }
};

// Text of the file as the view shows it. A byte order mark stays (QString::fromUtf8 would drop
// one at the start); bytes that are no UTF-8 become U+FFFD.
QString asText(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder(bytes);
}

// What is wrong with a field that did not read as a number.
DataFileFault notANumber(qsizetype index, QByteArrayView field)
{
    DataFileFault fault;
    fault.field = int(index) + 1;
    fault.text = asText(field);
    if (fault.text.contains(u'\uFF0C'))
        fault.kind = DataFileFault::FullWidthComma;
    else if (!field.isEmpty() && numberPrefixLength(field) == field.size())
        fault.kind = DataFileFault::OutOfRange;
    else
        fault.kind = DataFileFault::NotANumber;
    return fault;
}

// The first fault of the fields shown, in the order they are read, given what the reading of
// the count and values found. `cutAt` is the index of the first field not shown when the view
// could not take the whole file, and `cutByLongField` whether a field too long for a number was
// what stopped it.
DataFileFault firstFault(const ShownFields &shown, const DataFileContent &content, std::optional<int> cutAt,
                         bool cutByLongField)
{
    DataFileFault fault;
    const auto cut = [&] {
        fault.kind = cutByLongField ? DataFileFault::TooLong : DataFileFault::TooManyFields;
        fault.field = *cutAt + 1;
        return fault;
    };
    if (shown.size() == 0) {
        if (cutAt)
            return cut();
        fault.kind = DataFileFault::Empty;
        return fault;
    }
    if (shown.at(0).isEmpty()) {
        fault.kind = shown.blankLines.front() ? DataFileFault::BlankFirstLine : DataFileFault::EmptyCount;
        fault.field = 1;
        return fault;
    }
    if (!content.count)
        return notANumber(0, shown.at(0));
    // The reading of the values stops at the first one that is no number, or where the file
    // ends; when it stopped at a field the view shows, that field is the fault.
    const qsizetype stoppedAt = qsizetype(content.values.size()) + 1;
    if (content.status == ReadStatus::Malformed && stoppedAt < shown.size())
        return notANumber(stoppedAt, shown.at(stoppedAt));
    if (cutAt)
        return cut();
    const int values = int(shown.size()) - 1;
    const int wanted = valueCountFor(*content.count);
    if (values != wanted) {
        fault.kind = values < wanted ? DataFileFault::FewerValues : DataFileFault::MoreValues;
        fault.text = asText(shown.at(0));
        fault.values = values;
    }
    return fault;
}

} // namespace

struct DataFileReader::Reading
{
    OpenedFile opened;
    std::optional<FieldReader> fields;
    ContentReading content;
    bool ended = false; // the file ended, or a field too long for a number ended the reading
    QByteArray field;   // the last field read, as it stands in the file

    // The fields the view shows, and where it stops showing them.
    ShownFields shown;
    qsizetype shownBytes = 0;
    int index = 0;            // of the next field
    std::optional<int> cutAt; // the first field not shown
    bool cutByLongField = false;
    bool previousEndedByComma = false;

    // The next field, also kept for the view as far as it shows the file; empty at the end.
    std::optional<Field> next()
    {
        if (ended || !fields)
            return std::nullopt;
        std::optional<Field> read = fields->next();
        if (!read) {
            ended = true;
            content.fileEnded();
            if (fields->stoppedAtLongField() && !cutAt) {
                cutAt = index;
                cutByLongField = true;
            }
            return std::nullopt;
        }
        field = read->text;
        const QByteArrayView text = trimmed(read->text);
        shownBytes += text.size();
        if (!cutAt && (index == MaxShownFields || shownBytes > MaxShownBytes))
            cutAt = index;
        if (!cutAt) {
            shown.append(text, text.isEmpty() && !previousEndedByComma && !read->endedByComma);
            previousEndedByComma = read->endedByComma;
        }
        ++index;
        return read;
    }

    // Takes the next field as the count or the next value; false when there was none.
    bool takeNext()
    {
        const std::optional<Field> read = next();
        if (read)
            content.take(read->text);
        return bool(read);
    }
};

DataFileReader::DataFileReader(const QString &path) : d(std::make_unique<Reading>())
{
    d->opened = openRegularFile(path);
    if (d->opened.status == ReadStatus::Ok)
        d->fields.emplace(*d->opened.file);
    else
        d->content.stop(d->opened.status);
}

DataFileReader::~DataFileReader() = default;

ReadStatus DataFileReader::status() const
{
    return d->content.content().status;
}

std::optional<double> DataFileReader::readCount()
{
    if (d->content.content().count || !d->content.wantsMore() || !d->takeNext() || status() != ReadStatus::Ok)
        return std::nullopt;
    return d->content.content().count;
}

int DataFileReader::valueCount() const
{
    const std::optional<double> count = d->content.content().count;
    return count && status() != ReadStatus::TooMany ? valueCountFor(*count) : 0;
}

std::optional<float> DataFileReader::readValue()
{
    if (!d->content.content().count || !d->content.wantsMore() || !d->takeNext()
        || status() != ReadStatus::Ok)
        return std::nullopt;
    return d->content.content().values.back();
}

QString DataFileReader::fieldText() const
{
    return asText(trimmed(d->field));
}

const DataFileContent &DataFileReader::content() const
{
    return d->content.content();
}

DataFileText DataFileReader::finish()
{
    DataFileText file;
    // A count above MaxCount, or a file that could not be opened: the view stays empty.
    if (status() == ReadStatus::TooMany || !d->fields) {
        file.content = content();
        d->opened.file.reset();
        return file;
    }
    while (d->content.wantsMore() && d->takeNext()) {}
    while (!d->cutAt && d->next()) {}
    d->fields.reset();
    d->opened.file.reset();
    file.content = content();

    // Blank lines at the end, beyond the count's values, are the file's line ends, not data that
    // anything reads; the values of a count that reaches them are kept, empty.
    ShownFields &shown = d->shown;
    const qsizetype kept = 1 + (file.content.count ? valueCountFor(*file.content.count) : 0);
    while (!d->cutAt && shown.size() > kept && shown.blankLines.back())
        shown.removeLast();

    file.fault = firstFault(shown, file.content, d->cutAt, d->cutByLongField);
    file.line = asText(shown.line);
    file.fieldCount = shown.size();
    // Bytes that are no UTF-8 text would come back from the view altered; so would a byte order
    // mark at the start, which the next read skips.
    file.whole =
        !d->cutAt && QByteArrayView(shown.line).isValidUtf8() && !shown.line.startsWith(ByteOrderMark);
    return file;
}

DataFileContent readDataFile(const QString &path)
{
    DataFileReader in(path);
    if (in.readCount()) {
        for (int i = 1; i <= in.valueCount(); ++i) {
            if (!in.readValue())
                break;
        }
    }
    return in.content();
}

DataFileText readDataFileText(const QString &path)
{
    DataFileReader in(path);
    if (in.readCount()) {
        while (in.readValue()) {}
    }
    return in.finish();
}

namespace {

bool isDiskFull(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

// The folder a path's last name stands in: "." for a bare name, "/" for a name in the root.
QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

// Whether the kernel would follow the link `link` (lstat gave `linkStatus`) when a file is
// opened through it, with fs.protected_symlinks on: always outside a sticky world-writable
// folder; inside one, only a link of the user's own or of the folder's owner.
bool mayFollow(const QByteArray &link, const struct stat &linkStatus)
{
    struct stat folder
    {
    };
    if (::stat(folderOf(link).constData(), &folder) != 0)
        return false;
    const bool sharedAndSticky = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !sharedAndSticky || linkStatus.st_uid == ::geteuid() || linkStatus.st_uid == folder.st_uid;
}

// The file a write to `path` lands in, a name in the system's bytes: each symlink on the way is
// followed to its target, whether that exists yet or not, where the kernel would follow it.
// Empty when one may not be followed, or when the links loop.
QByteArray writeTarget(QByteArray path)
{
    for (int depth = 0;; ++depth) {
        struct stat link
        {
        };
        if (::lstat(path.constData(), &link) != 0 || !S_ISLNK(link.st_mode))
            return path;
        if (depth == 40 || !mayFollow(path, link)) // 40: the kernel's own limit for a loop
            return {};
        char target[PATH_MAX];
        const ssize_t length = ::readlink(path.constData(), target, sizeof target);
        if (length <= 0 || length == ssize_t(sizeof target))
            return {};
        const QByteArray next(target, length);
        path = next.startsWith('/') ? next : folderOf(path) + '/' + next;
    }
}

bool writeAll(int fd, QByteArrayView bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        done += written;
    }
    return true;
}

} // namespace

ReplacingFile::ReplacingFile(const QString &path)
{
    if (!QStringView(path).isValidUtf16()) {
        m_status = WriteStatus::NotUtf8Name;
        return;
    }
    // Only a regular file is ever replaced: a named pipe, a device, a directory or a loop of
    // symlinks at the path belongs to something else, and renaming a file over it would take it
    // away. A symlink to a file, or to a name not taken yet, is written through where the kernel
    // would follow it.
    m_target = writeTarget(QFile::encodeName(path));
    if (m_target.isEmpty()) {
        m_status = WriteStatus::Failed;
        return;
    }
    struct stat old
    {
    };
    m_replacing = ::stat(m_target.constData(), &old) == 0;
    // A file its owner made read-only is not replaced behind the owner's back; root may.
    if (m_replacing
        && (!S_ISREG(old.st_mode) || ::faccessat(AT_FDCWD, m_target.constData(), W_OK, AT_EACCESS) != 0)) {
        m_status = WriteStatus::Failed;
        return;
    }
    m_owner = old.st_uid;
    m_group = old.st_gid;
    m_mode = old.st_mode & 07777;

    // The temporary name is short whatever the file's own name is, so a name of the longest
    // length the file system takes can be written too. Hidden, so no file list shows it.
    m_directory = folderOf(m_target);
    for (int attempt = 0; m_fd < 0; ++attempt) {
        m_temporary =
            m_directory + "/.quorvane-" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        m_fd = ::open(m_temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0) {
            const int error = errno;
            m_temporary.clear(); // not ours: nothing to remove
            if (error != EEXIST || attempt == 100) {
                fail(error);
                return;
            }
        }
    }
}

ReplacingFile::~ReplacingFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
}

QString ReplacingFile::temporaryPath() const
{
    if (m_temporary.isEmpty() || !QByteArrayView(m_temporary).isValidUtf8())
        return {};
    return QFile::decodeName(m_temporary);
}

WriteStatus ReplacingFile::fail(int error)
{
    m_status = isDiskFull(error) ? WriteStatus::DiskFull : WriteStatus::Failed;
    return m_status;
}

bool ReplacingFile::write(QByteArrayView bytes)
{
    if (m_status != WriteStatus::Ok)
        return false;
    if (!writeAll(m_fd, bytes)) {
        fail(errno);
        return false;
    }
    return true;
}

WriteStatus ReplacingFile::commit()
{
    if (m_status != WriteStatus::Ok)
        return m_status;
    if (::fsync(m_fd) != 0)
        return fail(errno);
    if (m_replacing) {
        // The owner first: changing it clears set-user-ID bits, which the mode then restores.
        // Only root may give a file away; anyone else keeps their own as the owner.
        if (::fchown(m_fd, m_owner, m_group) != 0)
            (void)::fchown(m_fd, uid_t(-1), m_group); // the group, where allowed
        if (::fchmod(m_fd, m_mode) != 0)
            return fail(errno);
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) // a network file system may report a full disk only now
        return fail(errno);
    if (::rename(m_temporary.constData(), m_target.constData()) != 0)
        return fail(errno);
    m_temporary.clear();

    // The rename itself reaches the disk with the directory.
    const int directoryFd = ::open(m_directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd >= 0) {
        ::fsync(directoryFd);
        ::close(directoryFd);
    }
    return WriteStatus::Ok;
}

WriteStatus ReplacingFile::whyIncomplete() const
{
    if (m_status != WriteStatus::Ok)
        return m_status;
    // Root may use the blocks a file system keeps back for it.
    struct statvfs room
    {
    };
    const bool full = ::statvfs(m_directory.constData(), &room) == 0
        && (::geteuid() == 0 ? room.f_bfree : room.f_bavail) == 0;
    return full ? WriteStatus::DiskFull : WriteStatus::Failed;
}

WriteStatus writeFileAtomically(const QString &path, QByteArrayView bytes)
{
    ReplacingFile file(path);
    if (!file.write(bytes))
        return file.status();
    return file.commit();
}

void DataFileWriter::writeNumber(double number)
{
    appendPlainText(m_bytes, number);
    m_bytes += "\r\n";
}

void DataFileWriter::writeLine(const QString &text)
{
    m_bytes += text.toUtf8();
    m_bytes += "\r\n";
}

WriteStatus DataFileWriter::finish()
{
    return writeFileAtomically(m_path, m_bytes);
}

QByteArray generatorFileBytes(double count, const std::vector<int> &values)
{
    QByteArray bytes;
    appendPlainText(bytes, count);
    bytes += "\r\n";
    for (int value : values) {
        appendPlainText(bytes, double(value));
        bytes += "\r\n";
    }
    return bytes;
}

QString composeDataPath(const QString &directory, const QString &name)
{
    if (name.startsWith(u'/'))
        return name;
    if (directory.isEmpty())
        return {}; // no directory known: a bare name would land in the root directory
    QString path = directory;
    if (path.endsWith(u'/'))
        path.chop(1);
    return path + u'/' + name;
}

int randomValue(std::mt19937 &random)
{
    const double r = double(random()) / 4294967296.0;
    return int(std::floor(r * 4000 - 2000));
}

namespace {

QString withCrLfLineEnds(const QString &text)
{
    QString result;
    result.reserve(text.size() + text.size() / 16);
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        result += QStringView(text).sliced(lineStart, i - lineStart);
        result += u"\r\n";
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        lineStart = i + 1;
    }
    if (lineStart < text.size()) {
        result += QStringView(text).sliced(lineStart);
        result += u"\r\n";
    }
    return result;
}

} // namespace

TextFile readTextFile(const QString &path)
{
    TextFile file;
    const OpenedFile opened = openRegularFile(path);
    file.status = opened.status;
    if (opened.status != ReadStatus::Ok)
        return file;
    // Its size first; then never more than a byte beyond the largest, so that a file that grows
    // while it is read, or claims no size (as some under /proc do), is refused all the same.
    QByteArray bytes;
    if (opened.file->size() <= MaxTextFileBytes) {
        while (bytes.size() <= MaxTextFileBytes) {
            const QByteArray more = opened.file->read(MaxTextFileBytes + 1 - bytes.size());
            if (more.isEmpty())
                break;
            bytes += more;
        }
    }
    if (opened.file->size() > MaxTextFileBytes || bytes.size() > MaxTextFileBytes) {
        file.status = ReadStatus::TooLarge;
        return file;
    }
    file.text = withCrLfLineEnds(QString::fromUtf8(bytes));
    return file;
}
