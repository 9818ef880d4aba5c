// SPDX-License-Identifier: MIT
#include "CppHighlighter.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// The keyword set is built once, on the first call, and looked up by whole words with case kept.
// So "int" matches but "Int" and "print" do not. The literals true, false and nullptr are coloured
// as keywords too.
const QSet<QString> &keywords()
{
    static const QSet<QString> words{
        u"alignas"_s,   u"alignof"_s,       u"auto"_s,         u"bool"_s,      u"break"_s,
        u"case"_s,      u"catch"_s,         u"char"_s,         u"char16_t"_s,  u"char32_t"_s,
        u"char8_t"_s,   u"class"_s,         u"co_await"_s,     u"co_return"_s, u"co_yield"_s,
        u"concept"_s,   u"const"_s,         u"const_cast"_s,   u"consteval"_s, u"constexpr"_s,
        u"constinit"_s, u"continue"_s,      u"decltype"_s,     u"default"_s,   u"delete"_s,
        u"do"_s,        u"double"_s,        u"dynamic_cast"_s, u"else"_s,      u"enum"_s,
        u"explicit"_s,  u"export"_s,        u"extern"_s,       u"false"_s,     u"final"_s,
        u"float"_s,     u"for"_s,           u"friend"_s,       u"goto"_s,      u"if"_s,
        u"inline"_s,    u"int"_s,           u"long"_s,         u"mutable"_s,   u"namespace"_s,
        u"new"_s,       u"noexcept"_s,      u"nullptr"_s,      u"operator"_s,  u"override"_s,
        u"private"_s,   u"protected"_s,     u"public"_s,       u"register"_s,  u"reinterpret_cast"_s,
        u"requires"_s,  u"return"_s,        u"short"_s,        u"signed"_s,    u"sizeof"_s,
        u"static"_s,    u"static_assert"_s, u"static_cast"_s,  u"struct"_s,    u"switch"_s,
        u"template"_s,  u"this"_s,          u"thread_local"_s, u"throw"_s,     u"true"_s,
        u"try"_s,       u"typedef"_s,       u"typeid"_s,       u"typename"_s,  u"union"_s,
        u"unsigned"_s,  u"using"_s,         u"virtual"_s,      u"void"_s,      u"volatile"_s,
        u"wchar_t"_s,   u"while"_s,
    };
    return words;
}

// Letters and digits of any script, plus the underscore. These characters make up identifiers,
// literal suffixes and the body of a number.
bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Only the foreground is set, so the editor's own font and background still show through.
QTextCharFormat inColour(const QColor &colour)
{
    QTextCharFormat format;
    format.setForeground(colour);
    return format;
}

// Where the string or character literal that opens at `start` (its quote, or the R of a raw
// string) ends, its suffix ("_s") included. A literal left open ends with the line.
qsizetype literalEnd(const QString &text, qsizetype start, bool raw)
{
    const qsizetype n = text.size();
    // Here `start` is the R and `start + 1` the quote. The delimiter is what stands between that
    // quote and '('. For R"x(ab)x" at 0: open is 3, close is )x", found at 6, so the literal ends
    // at 9.
    if (raw) { // R"delimiter( ... )delimiter"
        const qsizetype open = text.indexOf(u'(', start);
        // With no '(' on the line, the rest of the line is taken as string.
        if (open < 0)
            return n;
        const QString close = u')' + text.sliced(start + 2, open - start - 2) + u'"';
        const qsizetype end = text.indexOf(close, open + 1);
        // An unclosed raw string is coloured to the end of the line only. Block state tracks
        // comments alone, so the next line is read as code again.
        return end < 0 ? n : end + close.size();
    }
    const QChar quote = text[start];
    qsizetype i = start + 1;
    while (i < n && text[i] != quote)
        i += text[i] == u'\\' ? 2 : 1;
    // Steps over the closing quote; for a literal left open, i is held at n.
    i = std::min(i + 1, n);
    while (i < n && isIdentifierChar(text[i]))
        ++i;
    return i;
}

// A number runs over identifier characters, dots and digit separators. A sign counts only right
// after e or E, and only outside hex. So 1.5e-3f is taken whole, while 0x1e-2 stops at '-', since
// e is a hex digit there.
qsizetype numberEnd(const QString &text, qsizetype start)
{
    const qsizetype n = text.size();
    const bool hex = text.sliced(start).startsWith(u"0x"_s, Qt::CaseInsensitive);
    qsizetype i = start;
    while (i < n) {
        const QChar c = text[i];
        const bool exponentSign =
            (c == u'+' || c == u'-') && !hex && i > start && (text[i - 1] == u'e' || text[i - 1] == u'E');
        if (!(isIdentifierChar(c) || c == u'.' || c == u'\'' || exponentSign))
            break;
        ++i;
    }
    return i;
}

} // namespace

// The formats are built once here and reused for every block; keywords are bold as well as
// coloured.
CppHighlighter::CppHighlighter(QObject *parent) :
    QSyntaxHighlighter(parent),
    m_comment(inColour(commentColour())),
    m_string(inColour(stringColour())),
    m_keyword(inColour(keywordColour())),
    m_number(inColour(numberColour())),
    m_preprocessor(inColour(preprocessorColour()))
{
    m_keyword.setFontWeight(QFont::Bold);
}

// The colours are fixed RGB values and do not follow the palette.
QColor CppHighlighter::commentColour()
{
    return {0, 128, 0};
}

QColor CppHighlighter::stringColour()
{
    return {163, 21, 21};
}

QColor CppHighlighter::keywordColour()
{
    return {0, 0, 160};
}

QColor CppHighlighter::numberColour()
{
    return {9, 120, 120};
}

QColor CppHighlighter::preprocessorColour()
{
    return {128, 0, 128};
}

// Each line starts as Code. Only a block comment left open sets InsideBlockComment, which Qt hands
// to the next line as previousBlockState; the first line gets -1.
void CppHighlighter::highlightBlock(const QString &text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    setCurrentBlockState(Code);

    if (previousBlockState() == InsideBlockComment) {
        const qsizetype end = text.indexOf(u"*/"_s);
        if (end < 0) {
            setFormat(0, int(n), m_comment);
            setCurrentBlockState(InsideBlockComment);
            return;
        }
        setFormat(0, int(end + 2), m_comment);
        i = end + 2;
    }

    // A preprocessor line is coloured whole; its strings and comments are coloured as such below.
    const bool preprocessor = i == 0 && text.trimmed().startsWith(u'#');
    if (preprocessor)
        setFormat(0, int(n), m_preprocessor);

    // Each branch consumes a whole comment, literal, number or word and jumps past it. Later
    // branches therefore never look inside one.
    while (i < n) {
        const QChar c = text[i];
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        // A line comment takes the rest of the line and leaves the state as Code.
        if (c == u'/' && next == u'/') {
            setFormat(int(i), int(n - i), m_comment);
            return;
        }
        if (c == u'/' && next == u'*') {
            const qsizetype end = text.indexOf(u"*/"_s, i + 2);
            // The block comment is still open at the line's end, so the next line begins inside
            // it.
            if (end < 0) {
                setFormat(int(i), int(n - i), m_comment);
                setCurrentBlockState(InsideBlockComment);
                return;
            }
            setFormat(int(i), int(end + 2 - i), m_comment);
            i = end + 2;
            continue;
        }
        // On a preprocessor line the string colour overrides the line's colour, as in #include
        // "x.h".
        if (c == u'"' || c == u'\'') {
            const qsizetype end = literalEnd(text, i, false);
            setFormat(int(i), int(end - i), m_string);
            i = end;
            continue;
        }
        // Covers .5 as well as 5. On a preprocessor line the number is still consumed, so it keeps
        // the line's colour.
        if (c.isDigit() || (c == u'.' && next.isDigit())) {
            const qsizetype end = numberEnd(text, i);
            if (!preprocessor)
                setFormat(int(i), int(end - i), m_number);
            i = end;
            continue;
        }
        // Words are read whole, so a digit inside x1 never reaches the number branch and "int"
        // inside "print" is no keyword.
        if (isIdentifierChar(c)) {
            qsizetype end = i;
            while (end < n && isIdentifierChar(text[end]))
                ++end;
            const QStringView word = QStringView(text).sliced(i, end - i);
            // A prefix joined to a literal belongs to it: u"..."_s, u8"...", L'x', R"(...)".
            const bool prefix = word == u"u" || word == u"u8" || word == u"U" || word == u"L";
            const bool rawPrefix =
                word == u"R" || word == u"uR" || word == u"u8R" || word == u"UR" || word == u"LR";
            // A prefix counts only when a quote follows it directly; a lone u elsewhere stays an
            // ordinary identifier. For u8"ab", end is the index after "u8".
            if (end < n
                && ((prefix && (text[end] == u'"' || text[end] == u'\''))
                    || (rawPrefix && text[end] == u'"'))) {
                // literalEnd expects the R, the prefix's last character at end - 1, with the quote
                // right after it.
                const qsizetype literal =
                    rawPrefix ? literalEnd(text, end - 1, true) : literalEnd(text, end, false);
                setFormat(int(i), int(literal - i), m_string);
                i = literal;
                continue;
            }
            // Keywords are not set apart on preprocessor lines, so the whole directive keeps one
            // colour.
            if (!preprocessor && keywords().contains(word.toString()))
                setFormat(int(i), int(end - i), m_keyword);
            i = end;
            continue;
        }
        // Operators, spaces and any other characters are passed over uncoloured.
        ++i;
    }
}
