// The action handlers: each hands its work to a data-file or chart action and shows the
// result in the window.

#include "Form1.h"

#include "Charts.h"
#include "DataActions.h"

#include <QCoreApplication>

void Form1::Command1_Click()
{
    generateDataFile(m_state, m_surface,
                     [this](const QString &prompt, const QString &title, const QString &answer) {
                         return askText(this, prompt, title, answer);
                     },
                     m_random);
}

void Form1::Command2_Click()
{
    // A read that failed leaves the view empty; that is nothing to write back, or the data
    // file would be replaced by a bare line end.
    if (const std::optional<QString> text = readIntoTextView(m_state, m_surface))
        setText2(*text, !text->isEmpty());
}

void Form1::Command3_Click()
{
    drawHistogram(m_state, m_surface);
}

void Form1::Command5_Click()
{
    drawCurve(m_state, m_surface);
}

void Form1::Command6_Click()
{
    drawPie(m_state, m_surface);
}

void Form1::Command7_Click()
{
    if (const std::optional<QString> source = readSourceFile(m_surface, m_programDirectory))
        setText2(*source, true);
}

void Form1::Command8_Click()
{
    if (writeTextBack(m_state, m_surface, text2(), m_text2IsNew) == WriteBackResult::Written)
        setText2(u"文件已刷新"_qs, false);
}

bool Form1::Text2_KeyPress(int KeyAscii)
{
    if (KeyAscii != 13 || m_state.fn.isEmpty())
        return false; // ordinary editing
    if (writeTextBack(m_state, m_surface, text2(), m_text2IsNew) == WriteBackResult::Written) {
        // The message stands only for the moment of the write; the view ends empty.
        setText2(u"文件已刷新"_qs, false);
        setText2(QString(), false);
    }
    return true; // the Enter that wrote the file adds no line break
}

void Form1::Text2_DblClick()
{
    // Emptied by the program, not edited: writing back now would replace the data with
    // nothing, so it is not new text.
    setText2(QString(), false);
}

void Form1::Form_DblClick()
{
    m_surface.clear();
}

void Form1::Command4_Click()
{
    close();
    QCoreApplication::quit();
}

void Form1::Command9_Click()
{
    close();
    QCoreApplication::quit();
}
