// SPDX-License-Identifier: MIT
#pragma once

#include "Charts.h"
#include "DirList.h"
#include "DrawingArea.h"
#include "DrawingRecord.h"
#include "DrawnChart.h"
#include "DriveList.h"
#include "FileList.h"
#include "FocusFrame.h"
#include "FormState.h"
#include "InputDialog.h" // the handlers ask for the count with askText
#include "Lesson.h"
#include "TextView.h"
#include "WindowLayout.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <array>
#include <optional>
#include <random>
#include <vector>

class QPrinter;
class SourceWindow;

// The program's one window. It owns the state every action shares and routes each control
// event to the handler of the same name. The handlers, written as the lesson, are in
// Velstrand.cpp; the window's construction (layout, fonts, colours, painting) is in
// Form1_Window.cpp.
class Form1 : public QWidget
{
    Q_OBJECT
public:
    explicit Form1(QWidget *parent = nullptr);

    FormState &formState() { return m_state; }
    RecordedImageSurface &surface() { return m_surface; }

    // Where the source viewer looks for the program's source files: beside the executable in the
    // build tree, share/quorvane/source once installed, unless changed.
    void setProgramDirectory(const QString &directory) { m_programDirectory = directory; }
    // The source files the viewer can show, the main window's first.
    static QStringList sourceFileNames();
    // The source window, made when first asked for: a window of its own beside this one.
    SourceWindow *sourceWindow();
    // Step-by-step runs of the handlers (逐步演示).
    Lesson &lesson() { return m_lesson; }
    // What the tooltip says of the chart under this point of the window: the value there.
    QString readOut(QPoint position) const;

    // quorvane FILE: fn is the file, and the file chooser shows its folder with the file picked.
    void openDataFile(const QString &path);
    // The figure of the chart on the window (charts/ChartFigure.h): into a file (PNG, SVG or PDF
    // by its extension; a failure is printed as any failed write is), onto the clipboard, on
    // paper. With no chart on the window each says so instead.
    bool saveChart(const QString &path);
    void copyChart();
    // Onto a printer's pages, or into the PDF file it prints to (QPrinter::outputFileName()),
    // which is replaced whole or left as it was, as a save does.
    void printChart(QPrinter &printer);
    // 打印…: the print dialog, then printChart onto the printer chosen.
    void askAndPrintChart();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Construction (Form1_Window.cpp), and the chart's menu (Form1_ChartMenu.cpp).
    struct PlacedControl
    {
        QWidget *control;
        const char *name;
        WindowLayout::TwipRect where;
    };
    std::array<PlacedControl, 18> placedControls() const;
    void placeControls();
    void setUpSourceMenu();
    void setUpChartMenu();
    void saveChartAs();
    void keepMessagesReadable();

    // The event table and the handlers (Velstrand.cpp).
    void connectEvents();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    void Command7_Click();
    void Command8_Click();
    void Command9_Click();
    bool Text2_KeyPress(int KeyAscii); // true when the handler took the key
    void Text2_DblClick();
    void Form_DblClick();
    void Drive1_Change();
    void Dir1_Change();
    void Combo1_Click();
    void File1_Click(const QString &name);
    void Text1_Change();
    void Text1_LostFocus();

    // Steps the handlers share (Velstrand.cpp).
    bool fileIsNamed();
    std::optional<double> askForCount();
    bool writeBack();
    void showSourceFile(const QString &fileName);
    // A message on the window, on the drawing (not on paper, unlike printChart).
    void showMessage(const QString &message) { m_surface.printText(message); }
    void endProgram();
    // One step of a handler: in a step-by-step run the handler waits here until the student asks
    // for the next step; otherwise it costs the test of one flag.
    void step(const StepLocation &where = StepLocation::current())
    {
        if (m_lesson.isPausing()) [[unlikely]]
            m_lesson.pause(where);
    }

    // Each button's context menu and F1, Text2's menu item for the source window (Form1_Lesson.cpp).
    void setUpLessons();
    void showHandlerOf(QPushButton *button);
    void runStepByStep(QPushButton *button);
    void openSourceWindowAtText2();

    FormState m_state;
    RecordedImageSurface m_surface;
    std::mt19937 m_random; // default seed, never reseeded: every run makes the same files
    QString m_programDirectory;
    // The chart on the window, for the read-out of the value under the pointer.
    DrawnChart m_chartShown;
    void remember(const ScaledChart &chart);
    void remember(const PieChart &pie);
    bool m_labelCheckQueued = false;
    Lesson m_lesson{this};
    SourceWindow *m_sourceWindow = nullptr;

    // The keyboard and screen readers (Form1_Window.cpp): the drawing as a control that takes
    // the focus and walks the chart's values, its description, and the frame that shows the focus
    // on the controls that show none of their own.
    void setUpKeyboardAndScreenReaders();
    void chartShown();
    void drawingCleared();
    void messagePrinted(const QString &message);
    void describeDrawing(const QString &news);
    QString m_chartDescription;  // of the chart on the window, empty when there is none
    QStringList m_messagesShown; // the messages on the window, oldest first

    QLabel *const Label2;
    QLabel *const Label1;
    QLineEdit *const Text1;
    QPushButton *const Command4;
    QPushButton *const Command1;
    QPushButton *const Command2;
    TextView *const Text2;
    QPushButton *const Command8;
    QLabel *const Label3;
    QComboBox *const Combo1;
    FileList *const File1;
    QPushButton *const Command3;
    DriveList *const Drive1;
    DirList *const Dir1;
    QPushButton *const Command7;
    QPushButton *const Command5;
    QPushButton *const Command6;
    QPushButton *const Command9;
    DrawingArea *const m_drawing;
    FocusFrame *const m_focusFrame;
};
