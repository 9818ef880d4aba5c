// SPDX-License-Identifier: MIT
// Velstrand.cpp: Quorvane 的主程序，也是“读源程序”按钮显示的文件。
// Velstrand.cpp: the heart of Quorvane, and the file that the button 读源程序 shows.
//
// ============================================================================================
// 导读  A short guide
// ============================================================================================
//
// 本程序演示如何生成并使用顺序数据文件，并用它画出三类统计图：直方图、曲线图、饼图。
// This program shows how to make and use a sequential data file, and how to draw three kinds
// of statistical chart from it: a histogram, a curve chart and a pie chart.
//
// 数据文件 (a data file) is plain text: first a count N, then N numbers, separated by commas or
// line ends, e.g. "3,-1234,567,1999". It is read and written from the start to the end, one
// field after another: that is what "sequential" means.
//
// 窗口上的每个按钮都对应下面的一个处理函数 (each button has one handler below):
//
//   按钮 button            处理函数 handler      它做什么 what it does
//   生成数据文件            Command1_Click       ask for a count, draw random numbers, write the file
//   读取数据文件            Command2_Click       open the file, show every field as the file spells it
//   修改所显示的文本再写回   Command8_Click       write the text box back to the file (Enter does it too)
//   数据文件作直方图         Command3_Click       load and scale, background, grid, bars, frame, zero line
//   数据文件作曲线图         Command5_Click       load and scale, background, grid, curve, frame, zero line
//   数据文件作饼图           Command6_Click       load, the slices' angles, background, circle and radii
//   读源程序                Command7_Click       show this file (right-click the text box for the others)
//   退出                   Command4_Click, Command9_Click   (asks first about an edit not written back)
//
// 这些步骤用到的文件 (the steps call into these files; right-click the text box to read them):
//
//   DataFile.h, DataFile.cpp         the data file: reading fields, writing numbers, a safe write
//   FormState.h                      fn, DataCount and Values: what every handler shares
//   Charts.h, Charts.cpp             each chart's steps: loading, background, grid, bars, curve, pie
//   ChartGeometry.h, ChartGeometry.cpp   where everything goes, as numbers (pure arithmetic)
//   ChartStyle.h                     the charts' colours and fixed measures
//   DrawingSurface.h                 how the program draws: Line, Box, Circle, Arc, PrintText
//   Messages.cpp                     every message the program prints
//   Form1.h, Form1_Window.cpp        the window itself: where each control sits, fonts, painting
//
// Coordinates on the window are in twips: 1440 to an inch, 15 to a pixel on a usual screen.
// y grows downwards. The controls sit at y = 4200 and below (in a window of the starting size);
// the charts use the band above them.

#include "Form1.h"

#include "Charts.h"
#include "DataFile.h"
#include "Messages.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

// ============================================================================================
// 事件表  The event table: which handler runs when the student does something
// ============================================================================================

void Form1::connectEvents()
{
    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Form1::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &Form1::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &Form1::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &Form1::Command6_Click);
    connect(Command7, &QPushButton::clicked, this, &Form1::Command7_Click);
    connect(Command8, &QPushButton::clicked, this, &Form1::Command8_Click);
    connect(Command9, &QPushButton::clicked, this, &Form1::Command9_Click);
    connect(Text2, &TextView::keyPressed, this,
            [this](int KeyAscii, bool &taken) { taken = Text2_KeyPress(KeyAscii); });
    connect(Text2, &TextView::doubleClicked, this, &Form1::Text2_DblClick);
    // Form_DblClick: a double click on the window itself (see mouseDoubleClickEvent).
    connect(Drive1, &DriveList::changed, this, &Form1::Drive1_Change);
    connect(Dir1, &DirList::changed, this, &Form1::Dir1_Change);
    connect(Combo1, &QComboBox::activated, this, &Form1::Combo1_Click);
    connect(File1, &FileList::fileClicked, this, &Form1::File1_Click);
    connect(Text1, &QLineEdit::textChanged, this, &Form1::Text1_Change);
    connect(Text1, &QLineEdit::editingFinished, this, &Form1::Text1_LostFocus); // Enter, too
}

// ============================================================================================
// 1. 指定文件名  Naming the data file: fn = the directory Dir1 shows + "/" + the text of Text1
// ============================================================================================

void Form1::Drive1_Change()
{
    Dir1->setPath(Drive1->drive());
}

void Form1::Dir1_Change()
{
    File1->setPath(Dir1->path());
}

void Form1::Combo1_Click()
{
    File1->setPattern(Combo1->currentText()); // "*.dat" or "*.*"
}

void Form1::File1_Click(const QString &name)
{
    // Clicking the name Text1 already holds changes no text, yet the file may be the one of that
    // name in another directory: fn is composed again either way.
    if (Text1->text() == name)
        Text1_Change();
    else
        Text1->setText(name); // raises Text1_Change
}

void Form1::Text1_Change()
{
    // A full path typed here, "/home/student/POS.DAT", is fn as it stands.
    m_state.fn = composeDataPath(Dir1->path(), Text1->text());
}

// Enter in Text1, or leaving it: the chooser opens the folder of a full path typed there and
// picks the file in it (a folder typed is opened itself). Not at every key: while "/h", "/ho",
// ... are typed the lists stay put. Text1 keeps what was typed, so fn stays the file named.
void Form1::Text1_LostFocus()
{
    const QFileInfo typed(Text1->text());
    const QString folder = typed.isDir() ? typed.absoluteFilePath() : typed.absolutePath();
    if (!typed.isAbsolute() || !QFileInfo(folder).isDir())
        return;
    Drive1->showDriveOf(folder);
    Dir1->setPath(folder); // Dir1_Change points File1 at it
    const QList<QListWidgetItem *> shown = File1->findItems(typed.fileName(), Qt::MatchExactly);
    if (!shown.isEmpty())
        File1->setCurrentItem(shown.constFirst());
}

// With no file named, a data or chart button has nothing to work on, and says so.
bool Form1::fileIsNamed()
{
    if (m_state.fn.isEmpty())
        print(Messages::noFileNamed());
    return !m_state.fn.isEmpty();
}

// ============================================================================================
// 2. 生成数据文件  Generating a data file
// ============================================================================================

void Form1::Command1_Click()
{
    if (!fileIsNamed())
        return;

    // Step 1: ask how many numbers to make.
    const std::optional<double> count = askForCount();
    if (!count)
        return; // cancelled: the old file, if any, stays as it is
    m_state.DataCount = *count;

    // Step 2: draw the random numbers, whole numbers from -2000 to 1999. A count of 12.5 asks
    // for 12 of them.
    std::vector<int> values(size_t(valueCountFor(*count)));
    for (int &value : values)
        value = randomValue(m_random);

    // Step 3: write the count, then the values, one to a line. The file is replaced whole, or
    // not at all when the disk is full.
    const WriteStatus written = writeFileAtomically(m_state.fn, generatorFileBytes(*count, values));
    if (written != WriteStatus::Ok)
        print(Messages::forWrite(written, m_state.fn));
}

// Asks until the answer is a count the program takes: a number from 0 to MaxCount (800).
// Every answer clears the window; a refused one says why while the question is asked again.
std::optional<double> Form1::askForCount()
{
    for (;;) {
        const std::optional<QString> answer = askText(
            this, u"生成多少个数据？限于窗口的大小会限制作图空间，请别超过800个。"_s, u"设定"_s, u"50"_s);
        m_surface.clear();
        m_chartShown = {};
        if (!answer)
            return std::nullopt;
        const std::optional<double> count = leadingNumber(*answer);
        if (!count)
            print(Messages::notANumber());
        else if (*count > MaxCount)
            print(Messages::tooMany());
        else if (*count < 0)
            print(Messages::negativeCount()); // the file would hold a count no reading takes
        else
            return count;
    }
}

// ============================================================================================
// 3. 读取数据文件  Reading the data file into the text box
// ============================================================================================

void Form1::Command2_Click()
{
    if (!fileIsNamed())
        return;

    // Step 1: open the file, read every field of it, and close it. The count and the count's
    // worth of values also go into DataCount and Values, as a chart reads them.
    const DataFileText file = readDataFileText(m_state.fn);
    if (file.content.count)
        m_state.DataCount = *file.content.count;
    std::copy(file.content.values.begin(), file.content.values.end(), m_state.Values.begin() + 1);

    // Step 2: show the fields as the file spells them, one line joined by commas: the count,
    // then each value. A broken file shows its bad fields too, so that writing back loses
    // nothing; a file too long to show whole is shown only to be read. A count above 800, or a
    // file that cannot be read, leaves the box empty.
    if (file.fieldCount == 0)
        Text2->showData(QString(), false);
    else if (file.whole)
        Text2->showData(file.line, true);
    else
        Text2->showPart(file.line);

    // Step 3: say what is wrong with the file, if anything, and where.
    const QString message = Messages::forTextViewRead(file, m_state.fn);
    if (!message.isEmpty())
        print(message);
}

// ============================================================================================
// 4. 写回  Writing the text box back to the data file
// ============================================================================================

void Form1::Command8_Click()
{
    if (writeBack())
        Text2->showData(Messages::fileRefreshed(), false);
}

bool Form1::Text2_KeyPress(int KeyAscii)
{
    if (KeyAscii != TextView::EnterKey || m_state.fn.isEmpty())
        return false; // ordinary editing
    // Enter writes the file back too; the message stays for a second, then the box empties.
    if (writeBack())
        Text2->showBriefly(Messages::fileRefreshed(), 1000);
    return true; // the Enter that wrote the file adds no line break
}

// The text of the box, and a line end, replace the data file. Only text the student typed, or
// that a read put there, is written: writing the message "文件已刷新", an emptied box or the
// program's source would destroy the data.
bool Form1::writeBack()
{
    if (!fileIsNamed())
        return false;
    if (Text2->showsSource()) {
        print(Messages::sourceCannotBeWrittenBack());
        return false;
    }
    if (Text2->showsPart()) {
        print(Messages::notTheWholeFile());
        return false;
    }
    if (!Text2->isNew()) {
        print(Messages::nothingNew());
        return false;
    }
    const WriteStatus written = writeFileAtomically(m_state.fn, Text2->text().toUtf8() + "\r\n");
    if (written != WriteStatus::Ok) {
        print(Messages::forWrite(written, m_state.fn)); // the text stays, to be written again
        return false;
    }
    return true;
}

// ============================================================================================
// 5. 作图  The charts. Each one clears the window and reads the file afresh.
// ============================================================================================

void Form1::Command3_Click() // 数据文件作直方图: the histogram
{
    // Step 1: load and scale: read the values, find the largest and the smallest, and turn each
    // value v into the y it is drawn at, y = Baseline - Scale x v.
    const std::optional<ScaledChart> chart = loadAndScale(m_state, m_surface, ChartKind::Histogram);
    m_chartShown = {};
    if (!chart)
        return; // the reason is printed on the window

    drawBackground(m_surface, *chart); // Step 2: the dark green ground
    drawGrid(m_surface, *chart);       // Step 3: a vertical line per value, twenty across
    drawBars(m_surface, *chart);       // Step 4: one bar per value, from the zero line
    drawFrame(m_surface, *chart);      // Step 5: the frame
    drawZeroLine(m_surface, *chart);   // Step 6: the line of the value 0
    remember(*chart);
}

void Form1::Command5_Click() // 数据文件作曲线图: the curve chart
{
    const std::optional<ScaledChart> chart = loadAndScale(m_state, m_surface, ChartKind::Curve);
    m_chartShown = {};
    if (!chart)
        return;
    drawBackground(m_surface, *chart);
    drawGrid(m_surface, *chart);
    drawCurveLine(m_surface, *chart); // the values joined in order, left edge to right edge
    drawFrame(m_surface, *chart);
    drawZeroLine(m_surface, *chart);
    remember(*chart);
}

void Form1::Command6_Click() // 数据文件作饼图: the pie chart
{
    // Step 1: read the values; each slice's angle is its value's share of the whole turn.
    const std::optional<PieChart> pie = loadPie(m_state, m_surface);
    m_chartShown = {};
    if (!pie)
        return;
    drawPieBackground(m_surface, *pie); // Step 2: the grey-green ground
    drawSlices(m_surface, *pie);        // Step 3: the circle and the radii between the slices
    remember(*pie);
}

// ============================================================================================
// 6. 读源程序  The source viewer: this very file, read from beside the program
// ============================================================================================

void Form1::Command7_Click()
{
    showSourceFile(sourceFileNames().front());
}

void Form1::showSourceFile(const QString &fileName)
{
    const QString path = composeDataPath(m_programDirectory, fileName);
    if (const std::optional<QString> source = readTextFile(path))
        Text2->showSource(*source); // read-only: source is never written over a data file
    else
        print(Messages::notFound(path));
}

// ============================================================================================
// 7. 清除与退出  Clearing and ending
// ============================================================================================

void Form1::Form_DblClick()
{
    m_surface.clear(); // charts and messages vanish; the text box is untouched
    m_chartShown = {};
}

void Form1::Text2_DblClick()
{
    // Emptied by the program, not edited: there is nothing to write back now.
    Text2->showData(QString(), false);
}

void Form1::Command4_Click()
{
    endProgram();
}

void Form1::Command9_Click()
{
    endProgram();
}

// Nothing is saved on the way out; every file was closed when its action ended.
void Form1::endProgram()
{
    if (close()) // closeEvent may keep the window open
        QCoreApplication::quit();
}

// The exit buttons and the window's own close button end here. An edit that was not written
// back is not thrown away without a word: 写回 writes it back first, 不写回 leaves without it,
// 取消 stays. A write that fails keeps the window open, with the edit and the message.
void Form1::closeEvent(QCloseEvent *event)
{
    if (!Text2->isEdited()) {
        event->accept();
        return;
    }
    QMessageBox question(QMessageBox::Question, u"Quorvane"_s, Messages::editNotWrittenBack(),
                         QMessageBox::NoButton, this);
    QPushButton *writeAnswer = question.addButton(u"写回"_s, QMessageBox::AcceptRole);
    QPushButton *leaveAnswer = question.addButton(u"不写回"_s, QMessageBox::DestructiveRole);
    QPushButton *cancelAnswer = question.addButton(u"取消"_s, QMessageBox::RejectRole);
    question.setDefaultButton(writeAnswer);
    question.setEscapeButton(cancelAnswer);
    question.exec();

    if (question.clickedButton() == leaveAnswer || (question.clickedButton() == writeAnswer && writeBack()))
        event->accept();
    else
        event->ignore();
}
