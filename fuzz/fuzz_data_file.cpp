// SPDX-License-Identifier: MIT
// Fuzzes the data file reader through a real file, as every reading action uses it, and holds
// its result against a plain model of the field rules: the whole file cut into fields at once,
// then the count, the MaxCount check and the count's worth of values. The text view's reading
// is held against the same fields, and what it shows, written back as the view writes it, must
// read again to the very same fields, count and values.
//
// The reader reads in 64 KiB chunks. An input that starts with the byte 0xFF is written after
// a prefix that puts its bytes across the first chunk boundary, its second byte saying how
// many of them come before it, so a CR LF, a field or a value split between two chunks gets
// fuzzed without every input being 64 KiB. The prefix is a count of 800 and values of 0
// padded with spaces, each field shorter than the longest the reader takes, and then spaces
// that begin the input's first field; the input's fields are values, not the count.

#include "DataFile.h"
#include "FormState.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t ChunkBytes = 64 * 1024;

// A file of its own per process, in memory where there is a tmpfs for it.
const std::string &scratchPath()
{
    static const std::string path = [] {
        const char *directory = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(directory) + "/quorvane-fuzz-" + std::to_string(getpid()) + ".DAT";
    }();
    static const bool removedAtExit = std::atexit([] { std::remove(path.c_str()); }) == 0;
    (void)removedAtExit;
    return path;
}

void writeScratch(const std::string &bytes)
{
    FILE *file = std::fopen(scratchPath().c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
        std::perror("cannot write the fuzz input file");
        std::abort();
    }
}

struct ModelField
{
    std::string text;
    bool endedByComma = false;
};

struct ModelFields
{
    std::vector<ModelField> fields;
    bool stoppedAtLongField = false;
};

// Every field of the file: a field ends at a comma, CR LF, a lone LF, a lone CR or the end of
// the file. The end right after a line end, or of an empty file, makes no field; right after
// a comma it makes an empty one. A UTF-8 byte order mark at the very start is skipped.
__attribute__((no_sanitize("coverage"))) ModelFields allFields(const std::string &bytes)
{
    ModelFields result;
    std::vector<ModelField> &fields = result.fields;
    size_t i = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    std::string field;
    bool open = false; // a field has begun: text was read, or the last separator was a comma
    while (i < bytes.size()) {
        if (field.size() > size_t(MaxFieldBytes)) {
            result.stoppedAtLongField = true; // no number is this long: the reading ends here
            return result;
        }
        const char c = bytes[i++];
        if (c == ',') {
            fields.push_back({field, true});
            field.clear();
            open = true;
        } else if (c == '\r' || c == '\n') {
            fields.push_back({field, false});
            field.clear();
            open = false;
            if (c == '\r' && i < bytes.size() && bytes[i] == '\n')
                ++i;
        } else {
            field += c;
            open = true;
        }
    }
    if (field.size() > size_t(MaxFieldBytes))
        result.stoppedAtLongField = true;
    else if (open)
        fields.push_back({field, false});
    return result;
}

std::string trimmed(const std::string &field)
{
    const size_t first = field.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return field.substr(first, field.find_last_not_of(" \t") - first + 1);
}

std::optional<double> countOf(const std::string &field)
{
    return parseNumber(QByteArrayView(field.data(), qsizetype(field.size())));
}

DataFileContent expectedContent(const std::string &bytes)
{
    DataFileContent expected;
    std::vector<std::string> fields;
    for (const ModelField &field : allFields(bytes).fields)
        fields.push_back(field.text);
    const std::optional<double> count = fields.empty() ? std::nullopt : countOf(fields[0]);
    if (!count) {
        expected.status = ReadStatus::Malformed;
        return expected;
    }
    expected.count = count;
    if (*count > MaxCount) {
        expected.status = ReadStatus::TooMany;
        return expected;
    }
    const size_t wanted = *count >= 1 ? size_t(std::floor(*count)) : 0;
    for (size_t i = 1; i <= wanted; ++i) {
        const std::optional<float> value = i < fields.size()
            ? parseValue(QByteArrayView(fields[i].data(), qsizetype(fields[i].size())))
            : std::nullopt;
        if (!value) {
            expected.status = ReadStatus::Malformed;
            return expected;
        }
        expected.values.push_back(*value);
    }
    return expected;
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "data file reader: %s\n", what);
    std::abort();
}

// What the text view shows of the file: the fields, trimmed, as far as the view's limits
// reach; blank lines at the end, beyond the count's values, left out.
struct ExpectedText
{
    std::vector<std::string> fields;
    bool whole = true;
};

__attribute__((no_sanitize("coverage"))) ExpectedText expectedText(const std::string &bytes)
{
    ExpectedText expected;
    const ModelFields model = allFields(bytes);
    bool cut = model.stoppedAtLongField;
    size_t shownBytes = 0;
    std::vector<bool> blankLine;
    for (size_t i = 0; i < model.fields.size(); ++i) {
        const std::string text = trimmed(model.fields[i].text);
        shownBytes += text.size();
        if (i == size_t(MaxShownFields) || shownBytes > size_t(MaxShownBytes)) {
            cut = true;
            break;
        }
        const QByteArray asBytes = QByteArray::fromStdString(text);
        if (!asBytes.isValidUtf8() || (i == 0 && asBytes.startsWith("\xEF\xBB\xBF")))
            expected.whole = false;
        const bool afterComma = i > 0 && model.fields[i - 1].endedByComma;
        blankLine.push_back(text.empty() && !afterComma && !model.fields[i].endedByComma);
        expected.fields.push_back(text);
    }
    if (cut) {
        expected.whole = false;
        return expected;
    }
    const std::optional<double> count = expected.fields.empty() ? std::nullopt : countOf(expected.fields[0]);
    const size_t kept = 1 + (count && *count >= 1 ? size_t(std::floor(*count)) : 0);
    while (expected.fields.size() > kept && blankLine.back()) {
        expected.fields.pop_back();
        blankLine.pop_back();
    }
    return expected;
}

void compareContent(const DataFileContent &actual, const DataFileContent &expected, const char *what)
{
    if (actual.status != expected.status || actual.count.has_value() != expected.count.has_value()
        || (actual.count && !sameBits(*actual.count, *expected.count))
        || actual.values.size() != expected.values.size())
        fail(what);
    for (size_t i = 0; i < actual.values.size(); ++i)
        if (!sameBits(actual.values[i], expected.values[i]))
            fail(what);
}

void checkTextViewReading(const std::string &bytes, const DataFileContent &chartContent)
{
    const DataFileText text = readDataFileText(QString::fromStdString(scratchPath()));
    compareContent(text.content, chartContent, "the text view reads other numbers than a chart");
    if (text.content.status == ReadStatus::TooMany) {
        if (text.fieldCount != 0)
            fail("fields shown for a count above MaxCount");
        return;
    }
    const ExpectedText expected = expectedText(bytes);
    const QStringList fields = text.fields();
    if (size_t(text.fieldCount) != expected.fields.size() || size_t(fields.size()) != expected.fields.size())
        fail("the text view shows another number of fields");
    if (text.whole != expected.whole)
        fail("the text view's whole differs");
    for (size_t i = 0; i < expected.fields.size(); ++i) {
        const QByteArray wanted = QByteArray::fromStdString(expected.fields[i]);
        if (wanted.isValidUtf8() && fields[qsizetype(i)].toUtf8() != wanted)
            fail("a field is shown otherwise than the file spells it");
    }
    const bool valid = text.content.status == ReadStatus::Ok;
    if (text.content.status == ReadStatus::Malformed && text.fault.kind == DataFileFault::None)
        fail("a malformed file without a fault");
    if (text.fault.kind == DataFileFault::None && !valid)
        fail("no fault in a file that is no valid data file");
    if (text.fault.field < 0 || text.fault.field > text.fieldCount + 1)
        fail("a fault outside the fields");

    // Written back as the view writes it, the file reads again the same.
    if (!text.whole || text.fieldCount == 0)
        return;
    writeScratch(text.line.toStdString() + "\r\n");
    const DataFileText again = readDataFileText(QString::fromStdString(scratchPath()));
    if (again.line != text.line || again.fieldCount != text.fieldCount || !again.whole)
        fail("a field changed in a read and a write-back");
    compareContent(again.content, text.content, "the numbers changed in a read and a write-back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string bytes(reinterpret_cast<const char *>(data), size);
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF) {
        const size_t before = static_cast<unsigned char>(bytes[1]) % 16; // bytes before the boundary
        std::string prefix = "800\r\n";
        const std::string paddedZero = std::string(100, ' ') + "0\r\n"; // some 640 of them
        while (prefix.size() + paddedZero.size() + 16 <= ChunkBytes)
            prefix += paddedZero;
        prefix += std::string(ChunkBytes - before - prefix.size(), ' ');
        bytes = prefix + bytes.substr(2);
    }
    writeScratch(bytes);

    const DataFileContent actual = readDataFile(QString::fromStdString(scratchPath()));
    const DataFileContent expected = expectedContent(bytes);

    if (actual.status != expected.status)
        fail("status differs from the field rules");
    if (actual.count.has_value() != expected.count.has_value())
        fail("count read or not read differently");
    if (actual.count && !sameBits(*actual.count, *expected.count))
        fail("count differs");
    if (actual.count && !std::isfinite(*actual.count))
        fail("count is not finite");
    if (actual.values.size() != expected.values.size())
        fail("number of values differs");
    if (actual.values.size() > size_t(MaxCount))
        fail("more values than MaxCount");
    for (size_t i = 0; i < actual.values.size(); ++i) {
        if (!sameBits(actual.values[i], expected.values[i]))
            fail("a value differs");
        if (!std::isfinite(actual.values[i]))
            fail("a value is not finite");
    }
    checkTextViewReading(bytes, actual);
    return 0;
}
