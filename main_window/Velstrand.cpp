// SPDX-License-Identifier: MIT
// Velstrand.cpp：Quorvane 的主程序，也就是“读源程序”按钮显示的这个文件。
// Velstrand.cpp: the heart of Quorvane, and the file that the button 读源程序 shows.
//
// ============================================================================================
// 导读  A short guide
// ============================================================================================
//
// 本程序演示怎样生成和使用顺序数据文件，并用它画三类统计图：直方图、曲线图、饼图。
// How to make and use a sequential data file, and draw three kinds of chart from it.
//
// 在窗口的任何一个按钮上点右键：“查看这个按钮的程序”在源程序窗口里标出它的处理函数（按钮
// 有焦点时按 F1 也一样）；“逐步演示”让它一步一步地运行：每个 step() 之前停下来，源程序窗口
// 标出这一步，主窗口显示到这里做了什么，按“下一步”（空格键或 F10）接着做。
// Right-click a button (or press F1 on it) to see its handler in the source window; 逐步演示
// runs it step by step, stopping before each step() below.
//
// 数据文件是纯文本：先是数据个数 N，后面是 N 个数，用逗号或换行隔开，例如 3,-1234,567,1999。
// A data file is plain text: a count N, then N numbers, separated by commas or line ends.
//
// “顺序”就是从头到尾、一个接一个地读写：写的时候先写个数，再一个一个地写数据；读的时候
// 先读个数，再一个一个地读数据。下面的 Command1_Click 和 Command2_Click 就是这样做的。
// Sequential: from start to end, one field after another. Write the count, then each value;
// read the count, then each value. Command1_Click and Command2_Click below do just that.
//
// 窗口上的每个按钮都对应下面的一个处理函数：
// Each button has one handler below:
//
//   按钮                    处理函数                        它做什么
//   指定文件名（左下角）    Drive1_Change ... Text1_Change  fn = 目录 + "/" + 文件名
//   生成数据文件            Command1_Click                  问个数 N；写 N，再写 N 个随机整数
//   读取数据文件            Command2_Click                  读 N，再读 N 个数，显示在右边的文本框里
//   修改所显示的文本再写回  Command8_Click                  把文本框里的文字写回文件（回车也一样）
//   数据文件作直方图        Command3_Click                  读数据；画底色、网格、直条、边框、零线
//   数据文件作曲线图        Command5_Click                  读数据；画底色、网格、曲线、边框、零线
//   数据文件作饼图          Command6_Click                  读数据，算出每块的角度；画底色、圆和半径
//   读源程序                Command7_Click                  把这个文件显示在文本框里
//   双击窗口、双击文本框    Form_DblClick, Text2_DblClick   清除图形、清除文本
//   退出                    Command4_Click, Command9_Click  结束程序（改过的数据没写回时先问一声）
//
// 这些步骤用到的文件，在源程序窗口的文件列表里也按这个顺序排列：
// The files these steps use, in this order in the source window's list too:
//
//   DataFile.h, DataFile.cpp            读写数据文件：DataFileReader 和 DataFileWriter
//   FormState.h                         fn、DataCount、Values：各个处理函数共用的数据
//   Charts.h, Charts.cpp                每种图的各个步骤
//   ChartGeometry.h, ChartGeometry.cpp  每样东西画在哪里，只是算术
//   ChartStyle.h                        图的颜色和尺寸
//   DrawingSurface.h                    怎样在窗口上画：Line、Box、Circle、Arc、PrintText
//   Messages.cpp                        程序说的每一句话
//   Form1.h, Form1_Window.cpp           窗口本身：每个控件的位置、字体、显示图形
//   main.cpp                            程序从这里开始：命令行，或者打开窗口
//   Lesson.cpp, SourceWindow.cpp        逐步演示和源程序窗口
//
// 其余的文件按文件夹排在后面：main_window、data_files、charts、platform。
// The rest follow by folder: main_window, data_files, charts, platform.
//
// 窗口上的坐标以缇（twip）为单位：1 英寸 1440 缇，普通屏幕上 1 个像素 15 缇；y 向下增大。
// 控件在 y = 4200 以下（窗口最初的大小），图画在它们上面。
// Coordinates are in twips, 15 to a pixel; y grows downwards. The charts use the band above
// the controls, which start at y = 4200.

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
        showMessage(Messages::noFileNamed());
    return !m_state.fn.isEmpty();
}

// ============================================================================================
// 2. 生成数据文件  Generating a data file: write the count, then each value
// ============================================================================================

void Form1::Command1_Click()
{
    // 第 1 步：问要生成多少个数据，这个数就是 N。取消了就不写，原来的文件保持原样。
    // Step 1: ask for the count N; cancelled, nothing is written.
    step();
    if (!fileIsNamed())
        return;
    const std::optional<double> N = askForCount();
    if (!N)
        return;
    m_state.DataCount = *N;

    // 第 2 步：打开文件，先写数据个数 N。
    // Step 2: open the file and write the count first.
    step();
    DataFileWriter out(m_state.fn);
    out.writeNumber(*N);

    for (int i = 1; i <= valueCountFor(*N); ++i) { // N = 12.5 写 12 个
        // 第 3 步（做 N 遍）：取一个 -2000 到 1999 之间的随机整数，写在文件的下一行。
        // Step 3, N times: a random whole number from -2000 to 1999, on the next line.
        step();
        out.writeNumber(randomValue(m_random));
    }

    // 第 4 步：关闭文件。文件要么整个写好，要么（比如磁盘满了）保持原样。
    // Step 4: close it: the file is written whole, or (on a full disk) left as it was.
    step();
    const WriteStatus written = out.finish();
    if (written != WriteStatus::Ok)
        showMessage(Messages::forWrite(written, m_state.fn));
}

// Asks until the answer is a count the program takes: a number from 0 to MaxCount (800).
// Every answer clears the window; a refused one says why while the question is asked again.
std::optional<double> Form1::askForCount()
{
    for (;;) {
        const std::optional<QString> answer = askText(
            this, u"生成多少个数据？限于窗口的大小会限制作图空间，请别超过800个。"_s, u"设定"_s, u"50"_s);
        m_surface.clear();
        if (!answer)
            return std::nullopt;
        const std::optional<double> count = leadingNumber(*answer);
        if (!count)
            showMessage(Messages::notANumber());
        else if (*count > MaxCount)
            showMessage(Messages::tooMany());
        else if (*count < 0)
            showMessage(Messages::negativeCount()); // the file would hold a count no reading takes
        else
            return count;
    }
}

// ============================================================================================
// 3. 读取数据文件  Reading the data file into the text box: read the count, then each value
// ============================================================================================

void Form1::Command2_Click()
{
    // 第 1 步：清空右边的文本框，打开数据文件。
    // Step 1: empty the text box and open the data file.
    step();
    if (!fileIsNamed())
        return;
    Text2->showData(QString(), false);
    DataFileReader in(m_state.fn);

    // 第 2 步：读第一个数：数据个数 N，放进文本框。N 超过 800 就不往下读了。
    // Step 2: read the count N into the text box; above 800 nothing more is read.
    step();
    if (const std::optional<double> N = in.readCount()) {
        m_state.DataCount = *N;
        Text2->appendField(in.fieldText());
    }

    for (int i = 1; i <= in.valueCount(); ++i) {
        // 第 3 步（做 N 遍）：读下一个数，放进 Values[i]，也接在文本框里，前面加一个逗号。
        // Step 3, N times: read the next value into Values[i], and after a comma in the box.
        step();
        const std::optional<float> value = in.readValue();
        if (!value)
            break; // 不是数，或者文件提前结束了
        m_state.Values[i] = *value;
        Text2->appendField(in.fieldText());
    }

    // 第 4 步：关闭文件。文件里的每个字段都照原样显示，多出来的、有错的也一样，写回时一个不丢；
    // 文件有错就在窗口上说明错在哪里。
    // Step 4: close it; show every field as the file spells it, and say what is wrong, if anything.
    step();
    const DataFileText file = in.finish();
    if (file.fieldCount == 0)
        Text2->showData(QString(), false); // 没打开，或者 N 超过 800
    else if (file.whole)
        Text2->showData(file.line, true);
    else
        Text2->showPart(file.line); // 太长，或者有乱码：只能读，不能写回
    const QString message = Messages::forTextViewRead(file, m_state.fn);
    if (!message.isEmpty())
        showMessage(message);
}

// ============================================================================================
// 4. 写回  Writing the text box back to the data file
// ============================================================================================

void Form1::Command8_Click()
{
    // 第 1 步到第 3 步在下面的 writeBack() 里。Steps 1 to 3 are in writeBack() below.
    if (!writeBack())
        return;

    // 第 4 步：在文本框里说文件已经写好了。
    // Step 4: say in the text box that the file is written.
    step();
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

bool Form1::writeBack()
{
    // 第 1 步：先看能不能写回。只写学生改过的、或者刚读进来的数据：把“文件已刷新”、
    // 清空了的文本框或者源程序写进去，数据就没有了。
    // Step 1: only text the student typed, or a read put there, is written back.
    step();
    if (!fileIsNamed())
        return false;
    if (Text2->showsSource()) {
        showMessage(Messages::sourceCannotBeWrittenBack());
        return false;
    }
    if (Text2->showsPart()) {
        showMessage(Messages::notTheWholeFile());
        return false;
    }
    if (!Text2->isNew()) {
        showMessage(Messages::nothingNew());
        return false;
    }

    // 第 2 步：打开文件，把文本框里的文字原样写进去，后面加一个换行。
    // Step 2: open the file, and write the text as it stands and a line end.
    step();
    DataFileWriter out(m_state.fn);
    out.writeLine(Text2->text());

    // 第 3 步：关闭文件。写不成的话，文字还留在文本框里，可以再写一次。
    // Step 3: close it; when that fails, the text stays in the box, to be written again.
    step();
    const WriteStatus written = out.finish();
    if (written != WriteStatus::Ok) {
        showMessage(Messages::forWrite(written, m_state.fn));
        return false;
    }
    return true;
}

// ============================================================================================
// 5. 作图  The charts. Each one clears the window and reads the file afresh.
// ============================================================================================

void Form1::Command3_Click() // 数据文件作直方图: the histogram
{
    // 第 1 步：读出数据，找出最大值和最小值，把每个数据 v 换算成画在窗口上的 y 坐标：
    // y = Baseline - Scale × v。画不了（没有文件、数据全部相同……）就在窗口上说明原因。
    // Step 1: read the values and turn each one into the y it is drawn at.
    step();
    const std::optional<ScaledChart> chart = loadAndScale(m_state, m_surface, ChartKind::Histogram);
    if (!chart)
        return;

    // 第 2 步：画深绿色的底。  Step 2: the dark green ground.
    step();
    drawBackground(m_surface, *chart);

    // 第 3 步：画网格：每个数据一条竖线，再画 20 条横线。  Step 3: the grid.
    step();
    drawGrid(m_surface, *chart);

    // 第 4 步：画直条：每个数据一条，从零线画到它的值。  Step 4: one bar per value.
    step();
    drawBars(m_surface, *chart);

    // 第 5 步：画边框。  Step 5: the frame.
    step();
    drawFrame(m_surface, *chart);

    // 第 6 步：画零线，记下画的是什么（鼠标停在图上时显示那个数据）。
    // Step 6: the line of the value 0; the read-out learns what the chart shows.
    step();
    drawZeroLine(m_surface, *chart);
    remember(*chart);
}

void Form1::Command5_Click() // 数据文件作曲线图: the curve chart
{
    // 第 1 步：读出数据，把每个数据换算成 y 坐标（和直方图一样）。
    // Step 1: read the values and turn each one into its y, as for the histogram.
    step();
    const std::optional<ScaledChart> chart = loadAndScale(m_state, m_surface, ChartKind::Curve);
    if (!chart)
        return;

    // 第 2 步：画深色的底。  Step 2: the dark ground.
    step();
    drawBackground(m_surface, *chart);

    // 第 3 步：画网格。  Step 3: the grid.
    step();
    drawGrid(m_surface, *chart);

    // 第 4 步：画曲线：从左边框到右边框，把各个数据依次连起来。
    // Step 4: the curve, the values joined in order from the left edge to the right.
    step();
    drawCurveLine(m_surface, *chart);

    // 第 5 步：画边框。  Step 5: the frame.
    step();
    drawFrame(m_surface, *chart);

    // 第 6 步：画零线，记下画的是什么。  Step 6: the zero line; the read-out learns the chart.
    step();
    drawZeroLine(m_surface, *chart);
    remember(*chart);
}

void Form1::Command6_Click() // 数据文件作饼图: the pie chart
{
    // 第 1 步：读出数据，每一块的角度 = 这个数据（取绝对值）占总和的比例 × 一整圈。
    // Step 1: read the values; each slice's angle is its value's share of the whole turn.
    step();
    const std::optional<PieChart> pie = loadPie(m_state, m_surface);
    if (!pie)
        return;

    // 第 2 步：画灰绿色的底。  Step 2: the grey-green ground.
    step();
    drawPieBackground(m_surface, *pie);

    // 第 3 步：画圆，再画各块之间的半径；记下画的是什么。
    // Step 3: the circle and the radii between the slices; the read-out learns the chart.
    step();
    drawSlices(m_surface, *pie);
    remember(*pie);
}

// ============================================================================================
// 6. 读源程序  The source viewer: this very file, read from where the program keeps its source
// ============================================================================================

void Form1::Command7_Click()
{
    showSourceFile(sourceFileNames().front()); // Velstrand.cpp
}

void Form1::showSourceFile(const QString &fileName)
{
    // 第 1 步：源程序文件放在程序的旁边（安装以后在 share/quorvane/source 里）。
    // Step 1: the source files lie beside the program (share/quorvane/source once installed).
    step();
    const QString path = composeDataPath(m_programDirectory, fileName);

    // 第 2 步：读出整个文件。没找到，或者太大（超过 1 MiB），就说明原因。
    // Step 2: read the whole file; missing, or too large (over 1 MiB), say so.
    step();
    const TextFile source = readTextFile(path);
    if (source.status != ReadStatus::Ok) {
        showMessage(Messages::forSourceRead(source.status, path));
        return;
    }

    // 第 3 步：显示在文本框里。源程序只能读，不会写回数据文件。
    // Step 3: show it in the text box, read-only: source is never written over a data file.
    step();
    Text2->showSource(source.text, fileName);
}

// ============================================================================================
// 7. 清除与退出  Clearing and ending
// ============================================================================================

void Form1::Form_DblClick()
{
    m_surface.clear(); // charts and messages vanish; the text box is untouched
}

void Form1::Text2_DblClick()
{
    // Emptied by the program, not edited: there is nothing to write back now.
    Text2->showData(QString(), false);
}

void Form1::Command4_Click()
{
    // 关闭窗口，程序结束。  Close the window: the program ends.
    step();
    endProgram();
}

void Form1::Command9_Click()
{
    // 关闭窗口，程序结束。  Close the window: the program ends.
    step();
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
