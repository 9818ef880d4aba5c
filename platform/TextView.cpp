#include "TextView.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QTextOption>

namespace {

// Monospace fonts that also hold Chinese, so that the comments of the source line up and read.
QFont sourceFont(const QFont &like)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setFamilies({u"WenQuanYi Micro Hei Mono"_qs, u"Noto Sans Mono CJK SC"_qs,
                      u"DejaVu Sans Mono"_qs, u"monospace"_qs});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(like.pixelSize() > 0 ? like.pixelSize() : 12);
    return font;
}

} // namespace

TextView::TextView(QWidget *parent) : QPlainTextEdit(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true); // Tab walks the window's focus order, as in every other control
    setSourceLook(false);

    m_briefly.setSingleShot(true);
    connect(&m_briefly, &QTimer::timeout, this, [this] { showData(QString(), false); });

    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_settingText)
            m_isNew = true; // typed, pasted or emptied by hand
    });
}

void TextView::setShown(const QString &text)
{
    m_settingText = true;
    setPlainText(QString(text).replace(u"\r\n"_qs, u"\n"_qs));
    m_settingText = false;
}

void TextView::setSourceLook(bool source)
{
    m_showsSource = source;
    setReadOnly(source);
    if (source) {
        m_dataFont = font();
        setFont(sourceFont(m_dataFont));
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
    m_isNew = isNew;
}

void TextView::showBriefly(const QString &message, int milliseconds)
{
    showData(message, false);
    m_briefly.start(milliseconds);
}

void TextView::showSource(const QString &text)
{
    m_briefly.stop();
    if (!m_showsSource)
        setSourceLook(true);
    setShown(text);
    m_isNew = false;
}

QString TextView::text() const
{
    return toPlainText().replace(u'\n', u"\r\n"_qs);
}

void TextView::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool typed = !event->text().isEmpty() && event->text().front().isPrint();
    if (!enter && !typed) {
        QPlainTextEdit::keyPressEvent(event); // moving, selecting, copying: no character typed
        return;
    }
    if (m_briefly.isActive())
        showData(QString(), false); // the message has been seen; the key goes into the view
    bool taken = false;
    emit keyPressed(enter ? EnterKey : int(event->text().front().unicode()), taken);
    if (!taken)
        QPlainTextEdit::keyPressEvent(event);
}

void TextView::mouseDoubleClickEvent(QMouseEvent *)
{
    emit doubleClicked();
}
