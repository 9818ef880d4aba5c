// SPDX-License-Identifier: MIT
// Fuzzes the number text of the data files and of the count dialog: a field read as a count
// (parseNumber) or a value (parseValue), the dialog's answer read for its leading number
// (leadingNumber), and the text a number is written as (countText, valueText).
//
// The model they are held against is the C library's own strtod in the C locale, fed only
// text made of the characters decimal number text is made of, so that hexadecimal, inf and
// nan can never slip through it; strtod must then take the whole field.

#include "DataFile.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace {

bool isNumberChar(char32_t c)
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// strtod over number characters alone: the number, or nothing when strtod cannot take all of
// the text or the number is beyond double range.
std::optional<double> strtodWhole(const std::string &text)
{
    for (const char c : text)
        if (!isNumberChar(static_cast<unsigned char>(c)))
            return std::nullopt;
    char *end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || std::isinf(number))
        return std::nullopt;
    return number;
}

std::optional<double> expectedField(std::string field)
{
    while (!field.empty() && (field.front() == ' ' || field.front() == '\t'))
        field.erase(0, 1);
    while (!field.empty() && (field.back() == ' ' || field.back() == '\t'))
        field.pop_back();
    if (field.empty())
        return 0.0; // an empty field reads as 0
    return strtodWhole(field);
}

// The longest run of number characters after the leading spaces and tabs, read as far as
// strtod takes it.
// What a Chinese input method types stands for its plain form: the full-width characters
// U+FF01..U+FF5E for ASCII 0x21..0x7E, and the ideographic space for a space.
QString plainForms(const QString &typed)
{
    QString text = typed;
    for (QChar &c : text) {
        if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
            c = QChar(char16_t(c.unicode() - 0xFF01 + 0x21));
        else if (c.unicode() == 0x3000)
            c = QChar(u' ');
    }
    return text;
}

std::optional<double> expectedLeading(const QString &typed)
{
    const QString text = plainForms(typed);
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    std::string run;
    while (i < text.size() && isNumberChar(text[i].unicode()))
        run += char(text[i++].unicode());
    char *end = nullptr;
    const double number = std::strtod(run.c_str(), &end);
    if (end == run.c_str() || std::isinf(number))
        return std::nullopt;
    return number;
}

[[noreturn]] void fail(const char *what, const std::string &input)
{
    std::fprintf(stderr, "number text: %s (input of %zu bytes)\n", what, input.size());
    std::abort();
}

template <typename Number> bool sameNumber(std::optional<Number> a, std::optional<Number> b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || std::memcmp(&*a, &*b, sizeof(Number)) == 0;
}

// Written text is plain decimal: no exponent, no plus sign, no decimal point in a whole
// number, no minus sign on zero; and it reads back to the very same number.
template <typename Number, typename Parse>
void checkWrittenText(Number number, const QString &text, Parse parse, const std::string &input)
{
    const QByteArray latin = text.toLatin1();
    if (latin.contains('e') || latin.contains('E') || latin.contains('+'))
        fail("written text is not plain decimal", input);
    if (number == std::floor(number) && latin.contains('.'))
        fail("a whole number is written with a decimal point", input);
    if (number == 0 && latin.startsWith('-'))
        fail("zero is written with a minus sign", input);
    const auto readBack = parse(QByteArrayView(latin));
    if (!readBack || *readBack != number)
        fail("written text does not read back to the same number", input);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);
    const QByteArrayView field(input.data(), qsizetype(input.size()));

    const std::optional<double> count = parseNumber(field);
    const std::optional<double> expectedCount = expectedField(input);
    if (!sameNumber(count, expectedCount))
        fail("parseNumber differs from strtod", input);

    const std::optional<float> value = parseValue(field);
    const std::optional<float> expectedValue =
        expectedCount && std::abs(*expectedCount) <= double(std::numeric_limits<float>::max())
        ? std::optional<float>(float(*expectedCount))
        : std::nullopt;
    if (!sameNumber(value, expectedValue))
        fail("parseValue differs from strtod", input);

    if (count)
        checkWrittenText(*count, countText(*count), parseNumber, input);
    if (value)
        checkWrittenText(*value, valueText(*value), parseValue, input);

    // The count dialog's answer: the same bytes as the text a user typed or pasted.
    const QString answer = QString::fromUtf8(input.data(), qsizetype(input.size()));
    const std::optional<double> leading = leadingNumber(answer);
    if (!sameNumber(leading, expectedLeading(answer)))
        fail("leadingNumber differs from strtod", input);
    // A field that is a number is read the same as an answer that is only that number.
    if (count && leading && *count != *leading)
        fail("leadingNumber and parseNumber read the same number differently", input);
    return 0;
}
