// SPDX-License-Identifier: MIT
#pragma once

#include <QPlainTextEdit>

// The font source is shown in, in the text view and in the source window alike: monospace, and
// with Chinese, so that the comments line up and read.
QFont sourceFont(int pixelSize);

// Lines of a text, numbered from 1, first to last; no lines when first is 0.
struct LineRange
{
    int first = 0;
    int last = 0;
    bool isEmpty() const { return first <= 0 || last < first; }
    bool contains(int line) const { return !isEmpty() && line >= first && line <= last; }
    bool operator==(const LineRange &) const = default;
};

// A read-only view of a source file: its lines numbered in a gutter on the left, in colour, each
// line whole (a scroll bar reaches its end). The cursor's line is marked, and so can be a range
// of lines (a handler), with a part of it marked more strongly (the step a step-by-step run
// stands at).
class CodeView : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit CodeView(QWidget *parent = nullptr);

    void showCode(const QString &text);
    // Marks `lines`, and within them `strongly` (either may be empty), and scrolls them into
    // view with the cursor on the first line of the strong mark, else of the mark.
    void markLines(LineRange lines, LineRange strongly = {});
    LineRange marked() const { return m_marked; }
    LineRange markedStrongly() const { return m_strongly; }
    // The line of the cursor, and the lines that can be seen, all of them from 1.
    int cursorLine() const;
    LineRange visibleLines() const;

    // Larger or smaller by `steps` of two pixels, within readable bounds.
    void zoom(int steps);
    int fontPixelSize() const { return font().pixelSize(); }

    // The colours of the marks.
    static QColor cursorLineColour();
    static QColor markColour();
    static QColor strongMarkColour();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Gutter;
    friend class Gutter;

    int gutterWidth() const;
    void paintGutter(QPaintEvent *event);
    void updateGutterWidth();
    void updateGutter(const QRect &rect, int dy);
    void updateMarks();
    void scrollToLine(int line);

    QWidget *const m_gutter;
    LineRange m_marked;
    LineRange m_strongly;
};
