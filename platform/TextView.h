// SPDX-License-Identifier: MIT
#pragma once

#include <QPlainTextEdit>
#include <QTimer>

#include <functional>

class QSyntaxHighlighter;

// The text box on the right of the window (Text2): it shows a data file as one line that the
// student may edit and write back, or the program's own source, which is only for reading.
//
// It knows what counts as new text: what the student typed, pasted or emptied by hand, and what
// a read put there, may be written back; a status message, a view the program emptied, or source
// may not, so a second write-back cannot replace the data with the message or with nothing.
// The program speaks of CR LF line ends, as the data files have them; the box keeps bare line
// feeds inside.
//
// A data line of 800 numbers has no space to break at, and a line may only break between words,
// so the box would break it inside a number ("-1|493"), and lay out the whole line anew, slowly,
// at every key. So the data view keeps a zero-width break point after each comma: lines break
// only there. It is the box's own: what text() returns, what is copied and what is written back
// is the text without it, and the cursor steps over it as if it were not there.
class TextView : public QPlainTextEdit
{
    Q_OBJECT
public:
    // The character code of the Enter key, as the key-press handler receives it.
    static constexpr int EnterKey = 13;

    explicit TextView(QWidget *parent);

    // Shows text that can be edited; `isNew` tells whether writing it back is meaningful. New
    // text that would not come back from the box as it went in (a character the box changes,
    // such as a no-break space) is shown as showPart() shows it: written back, it would alter
    // the file it came from.
    void showData(const QString &text, bool isNew);
    // Shows part of a file, or a file not quite as it stands: for reading only, never to be
    // written back, for that would lose or alter the rest.
    void showPart(const QString &text);
    // Shows a message that stays for `milliseconds`, then the view empties. A key pressed
    // meanwhile empties it at once and then goes into the view as usual.
    void showBriefly(const QString &message, int milliseconds);
    // Shows source: read-only, in colour, in the source font (sourceFont()), each line whole
    // with a scroll bar to reach its end instead of wrapping inside words. `name` is the file's.
    void showSource(const QString &text, const QString &name = {});

    // Adds a field at the end of the data being read: the field, and a comma before every one
    // but the first since the view was last set. For reading only, until showData() or
    // showPart() shows the whole. What is added shows once the program waits for the next event
    // (a step-by-step run waits between the fields), so the 800 values of a file are laid out
    // once, not 800 times.
    void appendField(const QString &field);

    bool showsSource() const { return m_showsSource; }
    // The name of the source file shown; empty when the view shows no source.
    QString sourceName() const { return m_showsSource ? m_sourceName : QString(); }
    bool showsPart() const { return m_showsPart; }
    bool isNew() const { return m_isNew; }
    // Whether the student changed the text (typed, pasted, emptied it by hand) since the program
    // last put text there; undoing every change makes it unchanged again.
    bool isEdited() const;
    QString text() const; // with CR LF line ends

signals:
    // Every key that types a character, Enter included, with its character code. A handler
    // sets `taken` when it has dealt with the key itself; otherwise the key is ordinary editing.
    void keyPressed(int keyAscii, bool &taken);
    void doubleClicked();
    void sourceShownChanged(bool shown); // showsSource() changed

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    static constexpr QChar BreakPoint = QChar(0x200B); // zero width space

    void setShown(const QString &text);
    void setSourceLook(bool source);
    void showReading();
    void editByHand(const std::function<void()> &edit);
    void keepBreakPoints();
    void stepOverBreakPoint();

    QFont m_dataFont;
    QSyntaxHighlighter *const m_highlighter; // on the document while it shows source
    QString m_sourceName;
    QString m_reading; // the fields appended, not yet shown
    int m_readingFields = 0;
    bool m_readingQueued = false;
    int m_lastCursor = 0;
    QTimer m_briefly;
    bool m_isNew = false;
    bool m_settingText = false;
    bool m_showsSource = false;
    bool m_showsPart = false;
};
