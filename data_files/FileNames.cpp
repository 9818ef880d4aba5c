// SPDX-License-Identifier: MIT
#include "FileNames.h"

using namespace Qt::StringLiterals;

namespace {

constexpr char16_t FirstByteSurrogate = 0xDC80; // U+DC80 + 0x80 .. 0xFF: bytes 0x80 .. 0xFF

// How many bytes the UTF-8 sequence that starts with `lead` takes; 0 for a byte that starts
// none (a continuation byte, or one that only overlong or out-of-range sequences start with).
int sequenceLength(uchar lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

bool isByteSurrogate(char16_t c)
{
    return c >= FirstByteSurrogate && c <= FirstByteSurrogate + 0x7F;
}

} // namespace

QString fileNameFromBytes(QByteArrayView bytes)
{
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    QString name;
    name.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const auto lead = uchar(bytes[i]);
        const int length = sequenceLength(lead);
        // Qt's check takes overlong forms, encoded surrogates and code points beyond U+10FFFF
        // for what they are: no UTF-8.
        if (length > 0 && i + length <= bytes.size() && bytes.sliced(i, length).isValidUtf8()) {
            name += QString::fromUtf8(bytes.sliced(i, length));
            i += length;
        } else {
            name += QChar(char16_t(FirstByteSurrogate + lead - 0x80));
            ++i;
        }
    }
    return name;
}

QByteArray fileNameBytes(const QString &name)
{
    if (QStringView(name).isValidUtf16())
        return name.toUtf8();
    QByteArray bytes;
    bytes.reserve(name.size() * 3);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            bytes += QStringView(name).sliced(i, 2).toUtf8();
            ++i;
        } else if (isByteSurrogate(c)) {
            bytes += char(c - FirstByteSurrogate + 0x80);
        } else {
            bytes += QStringView(name).sliced(i, 1).toUtf8(); // no other lone surrogate comes from a name
        }
    }
    return bytes;
}

QString legibleFileName(const QString &name)
{
    if (QStringView(name).isValidUtf16())
        return name;
    QString shown;
    shown.reserve(name.size() + 8);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            shown += name[i];
            shown += name[++i];
        } else if (isByteSurrogate(c)) {
            shown += u"\\x"_s + QString::number(c - FirstByteSurrogate + 0x80, 16).toUpper();
        } else if (QChar::isSurrogate(c)) {
            shown += QChar(QChar::ReplacementCharacter);
        } else {
            shown += name[i];
        }
    }
    return shown;
}
