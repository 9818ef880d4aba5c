// SPDX-License-Identifier: MIT
#include "TextView.h"

#include "CodeView.h"
#include "CppHighlighter.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextOption>

using namespace Qt::StringLiterals;

TextView::TextView(QWidget *parent) : QPlainTextEdit(parent), m_highlighter(new CppHighlighter(this))
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true); // Tab walks the window's focus order, as in every other control
    setSourceLook(false);

    m_briefly.setSingleShot(true);
    connect(&m_briefly, &QTimer::timeout, this, [this] { showData(QString(), false); });

    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_settingText && !m_showsSource)
            m_isNew = true; // typed, pasted or emptied by hand
    });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &TextView::stepOverBreakPoint);
}

void TextView::setShown(const QString &text)
{
    m_reading.clear();
    m_readingFields = 0;
    QString shown = QString(text).replace(u"\r\n"_s, u"\n"_s);
    if (!m_showsSource)
        shown.replace(u","_s, QString(u',') + BreakPoint);
    m_settingText = true;
    setPlainText(shown);
    document()->setModified(false);
    m_settingText = false;
    m_lastCursor = 0;
    m_showsPart = false;
}

void TextView::setSourceLook(bool source)
{
    m_showsSource = source;
    emit sourceShownChanged(source);
    setReadOnly(source);
    // Colour is for source alone: numbers in the data are never coloured as code. Taken off, the
    // highlighter clears the colours it gave, which is no edit of the student's.
    m_settingText = true;
    m_highlighter->setDocument(source ? document() : nullptr);
    m_settingText = false;
    if (source) {
        m_dataFont = font();
        setFont(sourceFont(m_dataFont.pixelSize() > 0 ? m_dataFont.pixelSize() : 12));
        setLineWrapMode(QPlainTextEdit::NoWrap);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setTabStopDistance(4 * fontMetrics().horizontalAdvance(u' '));
    } else {
        if (m_dataFont != QFont())
            setFont(m_dataFont);
        // Long lines wrap; a line of 800 numbers has no spaces to break at.
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
}

void TextView::showData(const QString &text, bool isNew)
{
    m_briefly.stop();
    if (m_showsSource)
        setSourceLook(false);
    setShown(text);
    m_showsPart =
        isNew && this->text() != QString(text).replace(u"\r\n"_s, u"\n"_s).replace(u'\n', u"\r\n"_s);
    m_isNew = isNew && !m_showsPart;
    setReadOnly(m_showsPart);
}

void TextView::showPart(const QString &text)
{
    showData(text, false);
    m_showsPart = true;
    setReadOnly(true);
}

bool TextView::isEdited() const
{
    return document()->isModified();
}

void TextView::showBriefly(const QString &message, int milliseconds)
{
    showData(message, false);
    m_briefly.start(milliseconds);
}

void TextView::showSource(const QString &text, const QString &name)
{
    m_briefly.stop();
    if (!m_showsSource)
        setSourceLook(true);
    setShown(text);
    // At once, not once the program waits: the view is coloured when it is first painted.
    m_settingText = true;
    m_highlighter->rehighlight();
    m_settingText = false;
    m_sourceName = name;
    m_isNew = false;
}

void TextView::appendField(const QString &field)
{
    if (m_readingFields++ > 0)
        m_reading += u',';
    m_reading += field;
    if (!m_readingQueued) {
        m_readingQueued = true;
        QMetaObject::invokeMethod(this, &TextView::showReading, Qt::QueuedConnection);
    }
}

void TextView::showReading()
{
    m_readingQueued = false;
    if (m_readingFields == 0)
        return; // the view was set meanwhile
    const QString reading = m_reading;
    const int fields = m_readingFields;
    if (m_showsSource)
        setSourceLook(false);
    setShown(reading);
    m_reading = reading; // kept: more fields may follow
    m_readingFields = fields;
    m_isNew = false;
    setReadOnly(true);
}

QString TextView::text() const
{
    return toPlainText().remove(BreakPoint).replace(u'\n', u"\r\n"_s);
}

QMimeData *TextView::createMimeDataFromSelection() const
{
    QMimeData *copied = QPlainTextEdit::createMimeDataFromSelection();
    copied->setText(copied->text().remove(BreakPoint));
    return copied;
}

void TextView::insertFromMimeData(const QMimeData *source)
{
    editByHand([&] { QPlainTextEdit::insertFromMimeData(source); });
}

// An edit of the student's, after which every comma has its break point again and no break point
// is left without its comma, in the same undo step as the edit.
void TextView::editByHand(const std::function<void()> &edit)
{
    edit();
    keepBreakPoints();
}

void TextView::keepBreakPoints()
{
    if (m_showsSource)
        return;
    const QString shown = document()->toPlainText();
    QList<std::pair<int, bool>> changes; // position, true to insert a break point there
    for (int i = 0; i < shown.size(); ++i) {
        if (shown[i] == u',' && (i + 1 == shown.size() || shown[i + 1] != BreakPoint))
            changes.append({i + 1, true});
        else if (shown[i] == BreakPoint && (i == 0 || shown[i - 1] != u','))
            changes.append({i, false});
    }
    if (changes.isEmpty())
        return;
    QTextCursor cursor(document());
    cursor.joinPreviousEditBlock();
    // From the end, so that each change leaves the positions of the ones before it as they are.
    for (qsizetype i = changes.size() - 1; i >= 0; --i) {
        const auto [position, insert] = changes[i];
        cursor.setPosition(position);
        if (insert) {
            cursor.insertText(QString(BreakPoint));
        } else {
            cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
    }
    cursor.endEditBlock();
    stepOverBreakPoint();
}

// The cursor never stands between a comma and its break point: it goes on in the direction it
// was moving, so one key moves it past what the student sees as one character.
void TextView::stepOverBreakPoint()
{
    QTextCursor cursor = textCursor();
    const int at = cursor.position();
    if (document()->characterAt(at) == BreakPoint && document()->characterAt(at - 1) == u',') {
        const QTextCursor::MoveMode mode =
            cursor.hasSelection() ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
        cursor.setPosition(at < m_lastCursor ? at - 1 : at + 1, mode);
        setTextCursor(cursor); // raises this again, at a place that needs no step
        return;
    }
    m_lastCursor = at;
}

void TextView::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool typed = !event->text().isEmpty() && event->text().front().isPrint();
    if (!enter && !typed) {
        // Moving, selecting, copying, deleting. Backspace right after a comma's break point
        // takes the comma, which is what the student sees before the cursor.
        QTextCursor cursor = textCursor();
        if (event->key() == Qt::Key_Backspace && !cursor.hasSelection() && !isReadOnly()
            && document()->characterAt(cursor.position() - 1) == BreakPoint) {
            editByHand([&] {
                cursor.setPosition(cursor.position() - 1);
                cursor.deletePreviousChar();
            });
            return;
        }
        editByHand([&] { QPlainTextEdit::keyPressEvent(event); });
        return;
    }
    if (m_briefly.isActive())
        showData(QString(), false); // the message has been seen; the key goes into the view
    bool taken = false;
    emit keyPressed(enter ? EnterKey : int(event->text().front().unicode()), taken);
    if (!taken)
        editByHand([&] { QPlainTextEdit::keyPressEvent(event); });
}

void TextView::mouseDoubleClickEvent(QMouseEvent *)
{
    emit doubleClicked();
}
