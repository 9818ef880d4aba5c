// SPDX-License-Identifier: MIT
#include "CodeView.h"

#include "CppHighlighter.h"

#include <QFontDatabase>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>

using namespace Qt::StringLiterals;

QFont sourceFont(int pixelSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setFamilies(
        {u"WenQuanYi Micro Hei Mono"_s, u"Noto Sans Mono CJK SC"_s, u"DejaVu Sans Mono"_s, u"monospace"_s});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(pixelSize);
    return font;
}

namespace {

// Readable on a laptop at the start; a teacher zooms in for a projector.
constexpr int StartPixelSize = 13;
constexpr int SmallestPixelSize = 8;
constexpr int LargestPixelSize = 48;
// A marked range is scrolled to stand this many lines below the top of the view, so that the
// lines just before it show what leads to it.
constexpr int LinesAboveMark = 3;

} // namespace

// The strip on the left where the line numbers are painted, as in Qt's code editor example.
class CodeView::Gutter : public QWidget
{
public:
    explicit Gutter(CodeView *view) : QWidget(view), m_view(view) {}
    QSize sizeHint() const override { return {m_view->gutterWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent *event) override { m_view->paintGutter(event); }

private:
    CodeView *const m_view;
};

CodeView::CodeView(QWidget *parent) : QPlainTextEdit(parent), m_gutter(new Gutter(this))
{
    (new CppHighlighter(this))->setDocument(document());
    setReadOnly(true);
    // The cursor still moves with the keys, and its line is marked, so that a line can be pointed at.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(sourceFont(StartPixelSize));
    setTabStopDistance(4 * fontMetrics().horizontalAdvance(u' '));

    connect(this, &QPlainTextEdit::blockCountChanged, this, &CodeView::updateGutterWidth);
    connect(this, &QPlainTextEdit::updateRequest, this, &CodeView::updateGutter);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &CodeView::updateMarks);
    updateGutterWidth();
}

QColor CodeView::cursorLineColour()
{
    return {255, 250, 205};
}

QColor CodeView::markColour()
{
    return {226, 238, 255};
}

QColor CodeView::strongMarkColour()
{
    return {255, 221, 140};
}

void CodeView::showCode(const QString &text)
{
    QString shown = QString(text).replace(u"\r\n"_s, u"\n"_s);
    if (shown.endsWith(u'\n'))
        shown.chop(1); // the last line's end starts no line of its own
    setPlainText(shown);
    m_marked = {};
    m_strongly = {};
    updateMarks();
}

void CodeView::markLines(LineRange lines, LineRange strongly)
{
    m_marked = lines;
    m_strongly = strongly;
    const LineRange shown = strongly.isEmpty() ? lines : strongly;
    if (!shown.isEmpty()) {
        setTextCursor(QTextCursor(document()->findBlockByNumber(shown.first - 1)));
        // Scrolled only when what is marked is not in view already, so that stepping through
        // lines that are all on the screen keeps them where they are.
        const LineRange visible = visibleLines();
        const int lastNeeded = std::min(shown.last, shown.first + (visible.last - visible.first));
        if (!visible.contains(shown.first) || !visible.contains(lastNeeded))
            scrollToLine(shown.first);
    }
    updateMarks();
    m_gutter->update();
}

int CodeView::cursorLine() const
{
    return textCursor().blockNumber() + 1;
}

LineRange CodeView::visibleLines() const
{
    QTextBlock block = firstVisibleBlock();
    if (!block.isValid())
        return {};
    const int first = block.blockNumber() + 1;
    int last = first;
    const double height = viewport()->height();
    for (; block.isValid(); block = block.next()) {
        // A line counts as visible when the whole of it is.
        if (blockBoundingGeometry(block).translated(contentOffset()).bottom() > height)
            break;
        last = block.blockNumber() + 1;
    }
    return {first, last};
}

void CodeView::zoom(int steps)
{
    setFont(sourceFont(std::clamp(fontPixelSize() + 2 * steps, SmallestPixelSize, LargestPixelSize)));
    setTabStopDistance(4 * fontMetrics().horizontalAdvance(u' '));
    updateGutterWidth();
    ensureCursorVisible(); // the line pointed at stays in view
}

void CodeView::scrollToLine(int line)
{
    // Without wrapping the vertical scroll bar counts lines: its value is the first one shown.
    verticalScrollBar()->setValue(std::max(0, line - 1 - LinesAboveMark));
}

int CodeView::gutterWidth() const
{
    const int digits = int(QString::number(std::max(1, blockCount())).size());
    return 14 + fontMetrics().horizontalAdvance(u'9') * digits;
}

void CodeView::updateGutterWidth()
{
    setViewportMargins(gutterWidth(), 0, 0, 0);
}

void CodeView::updateGutter(const QRect &rect, int dy)
{
    if (dy != 0)
        m_gutter->scroll(0, dy);
    else
        m_gutter->update(0, rect.y(), m_gutter->width(), rect.height());
    if (rect.contains(viewport()->rect()))
        updateGutterWidth();
}

void CodeView::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    m_gutter->setGeometry(QRect(area.left(), area.top(), gutterWidth(), area.height()));
}

// Each marked line gets a background across the whole width; the cursor's line gets one of its
// own only outside the marks, where it would hide which lines are marked. The gutter shows it in
// either case.
void CodeView::updateMarks()
{
    QList<QTextEdit::ExtraSelection> selections;
    const auto markLine = [&](int line, const QColor &colour) {
        const QTextBlock block = document()->findBlockByNumber(line - 1);
        if (!block.isValid())
            return;
        QTextEdit::ExtraSelection selection;
        selection.format.setBackground(colour);
        selection.format.setProperty(QTextFormat::FullWidthSelection, true);
        selection.cursor = QTextCursor(block);
        selections.append(selection);
    };
    if (!m_marked.isEmpty()) {
        for (int line = m_marked.first; line <= m_marked.last; ++line)
            markLine(line, m_strongly.contains(line) ? strongMarkColour() : markColour());
    }
    if (!m_strongly.isEmpty()) {
        for (int line = m_strongly.first; line <= m_strongly.last; ++line) {
            if (!m_marked.contains(line))
                markLine(line, strongMarkColour());
        }
    }
    const int cursor = cursorLine();
    if (!m_marked.contains(cursor) && !m_strongly.contains(cursor))
        markLine(cursor, cursorLineColour());
    setExtraSelections(selections);
    m_gutter->update();
}

void CodeView::paintGutter(QPaintEvent *event)
{
    QPainter painter(m_gutter);
    painter.fillRect(event->rect(), QColor(240, 240, 240));
    const int cursor = cursorLine();
    const int stripWidth = 4;
    QFont bold = font();
    bold.setBold(true);

    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    for (; block.isValid() && top <= event->rect().bottom(); block = block.next()) {
        const int bottom = top + qRound(blockBoundingRect(block).height());
        const int line = block.blockNumber() + 1;
        if (block.isVisible() && bottom >= event->rect().top()) {
            if (m_strongly.contains(line) || m_marked.contains(line)) {
                const QColor strip = m_strongly.contains(line) ? QColor(230, 140, 0) : QColor(90, 140, 220);
                painter.fillRect(0, top, stripWidth, bottom - top, strip);
            }
            painter.setFont(line == cursor ? bold : font());
            painter.setPen(line == cursor ? QColor(Qt::black) : QColor(130, 130, 130));
            painter.drawText(0, top, m_gutter->width() - 6, bottom - top, Qt::AlignRight | Qt::AlignVCenter,
                             QString::number(line));
        }
        top = bottom;
    }
}
