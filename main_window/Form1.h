#pragma once

#include "Controls.h"
#include "FormState.h"
#include "DrawingRecord.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

#include <random>

class QPrinter;

// fn from the directory Dir1 shows and the text of Text1: exactly one separator between them,
// whether the directory is the root ("/" gives "/A.DAT") or not ("/work" gives "/work/A.DAT").
QString composeDataPath(const QString &directory, const QString &name);

// The program's one window. It owns the state every action shares, lays out the controls,
// and routes each control event to the handler of the same name; the handlers hand the work
// to the data-file and chart actions, which never see the window.
class Form1 : public QWidget
{
    Q_OBJECT
public:
    explicit Form1(QWidget *parent = nullptr);

    FormState &formState() { return m_state; }
    RecordedImageSurface &surface() { return m_surface; }

    // Where the source viewer looks for the main window's source file; the directory of the
    // program's executable unless changed.
    void setProgramDirectory(const QString &directory) { m_programDirectory = directory; }

    // quorvane FILE: fn is the file, and the file chooser shows its folder with the file picked.
    void openDataFile(const QString &path);
    // The drawing at the window's size without the controls: into a file (PNG, SVG or PDF by
    // its extension; a failure is printed as any failed write is), onto the clipboard, on paper.
    bool saveChart(const QString &path);
    void copyChart();
    void printChart(QPrinter &printer);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectEvents();
    void setUpChartMenu();
    void saveChartAs();
    void keepMessagesReadable();
    void setText2(const QString &text, bool textIsNew);
    QString text2() const;

    // Event handlers, named after their control and event.
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    void Command7_Click();
    void Command8_Click();
    void Command9_Click();
    bool Text2_KeyPress(int KeyAscii); // true when the key was taken by the handler
    void Text2_DblClick();
    void Form_DblClick();
    void Drive1_Change();
    void Dir1_Change();
    void Combo1_Click();
    void File1_Click(const QString &name);
    void Text1_Change();

    FormState m_state;
    RecordedImageSurface m_surface;
    std::mt19937 m_random; // default seed, never reseeded: every run makes the same files
    QString m_programDirectory;

    // Whether Text2 holds text the user typed, or a read put there, since the last write-back.
    bool m_text2IsNew = false;
    bool m_settingText2 = false;
    bool m_labelCheckQueued = false;
    QString m_chartName;   // of the last chart button pressed,
    int m_chartClears = 0; // while the surface has not been cleared since

    QLabel *const Label2;
    QLabel *const Label1;
    QLineEdit *const Text1;
    WrappingButton *const Command4;
    WrappingButton *const Command1;
    WrappingButton *const Command2;
    QPlainTextEdit *const Text2;
    WrappingButton *const Command8;
    QLabel *const Label3;
    QComboBox *const Combo1;
    FileList *const File1;
    WrappingButton *const Command3;
    DriveList *const Drive1;
    DirList *const Dir1;
    WrappingButton *const Command7;
    WrappingButton *const Command5;
    WrappingButton *const Command6;
    WrappingButton *const Command9;
};
