// SPDX-License-Identifier: MIT
#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

// C++ in colour: comments, string and character literals, keywords, numbers and preprocessor
// lines. Each line is read once from left to right, so that what stands inside a comment or a
// string is never coloured as code ("http://" in a string is no comment, "int" in a comment no
// keyword); a /* comment */ may run over several lines.
class CppHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit CppHighlighter(QObject *parent = nullptr);

    // The colours, for whoever checks what a piece of code was given.
    static QColor commentColour();
    static QColor stringColour();
    static QColor keywordColour();
    static QColor numberColour();
    static QColor preprocessorColour();

protected:
    void highlightBlock(const QString &text) override;

private:
    enum BlockState { Code = 0, InsideBlockComment = 1 };

    QTextCharFormat m_comment;
    QTextCharFormat m_string;
    QTextCharFormat m_keyword;
    QTextCharFormat m_number;
    QTextCharFormat m_preprocessor;
};
