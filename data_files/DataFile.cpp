#include "DataFile.h"
#include "FormState.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <limits>
#include <locale.h>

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
    const auto [end, error] = std::from_chars(unsigned_.data(), unsigned_.data() + unsigned_.size(),
                                              value, std::chars_format::general);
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
    return value;             // underflow gives 0 or a denormal, which is what was written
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
template <typename Number>
void appendPlainText(QByteArray &text, Number number)
{
    if (number == 0)
        number = 0; // -0 is no negative number: it is shown without a minus sign
    char buffer[400]; // the longest float or double in fixed notation fits
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
    text.append(buffer, result.ptr - buffer);
}

template <typename Number>
QString shortestPlainText(Number number)
{
    QByteArray text;
    appendPlainText(text, number);
    return QString::fromLatin1(text);
}

// Cuts a data file into fields, reading it in chunks, so that only as much of the file is
// read as the count asks for and whatever follows never is.
class FieldReader
{
public:
    explicit FieldReader(QFile &file) : m_file(file) {}

    // The next field's text, or empty at the end of the file. The end of the file right after
    // a line end (or in an empty file) is no field; right after a comma it is an empty one.
    std::optional<QByteArray> next()
    {
        QByteArray field;
        for (;;) {
            if (m_pos == m_buffer.size() && !fill()) {
                if (field.isEmpty() && !m_afterComma)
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
            field.append(QByteArrayView(m_buffer).sliced(m_pos, end - m_pos));
            if (field.size() > MaxFieldBytes)
                return std::nullopt; // no number is this long: read as if the file ended here
            m_pos = end;
            if (end < m_buffer.size()) {
                const char c = m_buffer[m_pos++];
                m_afterComma = c == ',';
                m_skipLineFeed = c == '\r';
                return field;
            }
        }
    }

private:
    static constexpr qsizetype ChunkBytes = 64 * 1024;
    static constexpr qsizetype MaxFieldBytes = 16 * 1024 * 1024;

    bool fill()
    {
        m_buffer = m_file.read(ChunkBytes);
        m_pos = 0;
        if (m_first) {
            m_first = false;
            if (m_buffer.startsWith("\xEF\xBB\xBF"))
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

QString dataLineText(double count, std::span<const float> values)
{
    QByteArray line;
    line.reserve(24 + qsizetype(values.size()) * 7); // "-1234," is the usual value
    appendPlainText(line, count);
    for (const float value : values) {
        line.append(',');
        appendPlainText(line, value);
    }
    return QString::fromLatin1(line);
}

DataFileContent readDataFile(const QString &path)
{
    DataFileContent content;
    const QFileInfo info(path);
    if (!info.exists()) {
        // A symlink whose target is gone, or a loop of them, counts as missing too.
        content.status = ReadStatus::Missing;
        return content;
    }
    if (!info.isFile()) {
        // Never open a pipe or a device: reading one could block the window for good.
        content.status = ReadStatus::NotAFile;
        return content;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        content.status = file.error() == QFileDevice::PermissionsError || !info.isReadable()
                             ? ReadStatus::NoPermission
                             : ReadStatus::NotAFile;
        return content;
    }

    FieldReader fields(file);
    const std::optional<QByteArray> countField = fields.next();
    const std::optional<double> count = countField ? parseNumber(*countField) : std::nullopt;
    if (!count) {
        content.status = ReadStatus::Malformed;
        return content;
    }
    content.count = count;
    if (*count > MaxCount) {
        content.status = ReadStatus::TooMany;
        return content;
    }

    const int wanted = valueCountFor(*count);
    content.values.reserve(size_t(wanted));
    for (int i = 0; i < wanted; ++i) {
        const std::optional<QByteArray> field = fields.next();
        const std::optional<float> value = field ? parseValue(*field) : std::nullopt;
        if (!value) {
            content.status = ReadStatus::Malformed;
            return content;
        }
        content.values.push_back(*value);
    }
    return content;
}

WriteStatus writeFileAtomically(const QString &path, QByteArrayView bytes)
{
    // Only a regular file is ever replaced: a named pipe, a device, a directory or a loop of
    // symlinks at the path belongs to something else, and renaming a file over it would take it
    // away. A symlink to a file, or to a name not taken yet, is written through.
    const QFileInfo existing(path);
    if (existing.exists() ? !existing.isFile()
                          : existing.isSymLink() && QFileInfo(existing.symLinkTarget()).isSymLink())
        return WriteStatus::Failed;
    QSaveFile file(path);
    const auto failed = [&file] {
        const bool full = file.error() == QFileDevice::ResourceError;
        file.cancelWriting(); // the temporary file goes, the old file stays as it was
        return full ? WriteStatus::DiskFull : WriteStatus::Failed;
    };
    if (!file.open(QIODevice::WriteOnly))
        return failed();
    // When the disk fills up, write() may take part of the bytes without an error; only the
    // next call says why it takes no more.
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.data() + done, bytes.size() - done);
        if (written <= 0)
            return failed();
        done += written;
    }
    // commit() flushes Qt's write buffer itself but ignores that flush failing, and would then
    // put a short file in place of the old one: a full disk would empty the data file.
    if (!file.flush())
        return failed();
    if (!file.commit())
        return file.error() == QFileDevice::ResourceError ? WriteStatus::DiskFull : WriteStatus::Failed;
    return WriteStatus::Ok;
}

QByteArray generatorFileBytes(double count, const std::vector<int> &values)
{
    QByteArray bytes;
    appendPlainText(bytes, count);
    bytes += "\r\n";
    for (int value : values) {
        bytes += QByteArray::number(value);
        bytes += "\r\n";
    }
    return bytes;
}

QString composeDataPath(const QString &directory, const QString &name)
{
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

std::optional<QString> readTextFile(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return withCrLfLineEnds(QString::fromUtf8(file.readAll()));
}
