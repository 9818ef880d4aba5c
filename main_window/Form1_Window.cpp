// SPDX-License-Identifier: MIT
// The window's construction: where each control sits, its text, tooltip and colours, the
// window's font, the focus order, painting the drawing from its backing image, and the read-out
// of the value under the pointer. The handlers are in Velstrand.cpp.

#include "Form1.h"

#include "DataFile.h"
#include "FileSystems.h"
#include "WindowLayout.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHelpEvent>
#include <QIcon>
#include <QImageReader>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolTip>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

// Labels are opaque and white, as the window is, so a chart never shows through them.
QLabel *makeLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    label->setPalette(palette);
    return label;
}

// Editable from birth, so that its line edit follows it in the focus chain; made editable
// later, the line edit would land at the chain's end and Tab would skip past it.
QComboBox *makeEditableCombo(QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    // Sized first: a combo box that has no size yet measures itself when made editable.
    combo->resize(WindowLayout::pixelRect(WindowLayout::Combo1).size());
    combo->setEditable(true);
    return combo;
}

// A button whose caption stands on the lines given, "\n" between them, in the window's font or,
// for a narrow button, a smaller pixel size. Its accessible name is the caption as it is
// spoken, the lines joined. Enter presses it when it has the focus, as Space does.
QPushButton *makeButton(const QString &lines, QWidget *parent, int pixelSize = 0)
{
    auto *button = new QPushButton(lines, parent);
    button->setAccessibleName(QString(lines).remove(u'\n'));
    button->setAutoDefault(true);
    if (pixelSize > 0) {
        QFont font; // only the size is set: the family stays the window's
        font.setPixelSize(pixelSize);
        button->setFont(font);
    }
    return button;
}

// Where the source viewer reads the program's source files: beside the executable in the build
// tree, else where the installation puts them, share/quorvane/source beside its bin/.
QString sourceDirectory()
{
    const QDir program(QCoreApplication::applicationDirPath());
    if (program.exists(Form1::sourceFileNames().constFirst()))
        return program.path();
    return QDir::cleanPath(program.filePath(QStringLiteral(QUORVANE_INSTALLED_SOURCE_DIR)));
}

// The desktop's icon of the program where it is installed, else the build's own PNG. Named as a
// PNG, with format detection off, it is read by Qt's own PNG reader; detection would first load
// every image plugin installed (Qt SVG with one of them) to ask which one reads it.
QIcon programIcon()
{
    QImageReader png(u":/quorvane.png"_s, "png");
    png.setAutoDetectImageFormat(false);
    return QIcon::fromTheme(u"quorvane"_s, QPixmap::fromImage(png.read()));
}

} // namespace

Form1::Form1(QWidget *parent) :
    QWidget(parent),
    m_surface([this] { return QSizeF(frameGeometry().size()); }),
    m_programDirectory(sourceDirectory()),
    Label2(makeLabel(
        u"这是生成并用顺序数据文件，作三类统计（曲线、直方、饼）图的例子,是理工类专业学生应当掌握的方法。"_s,
        this)),
    Label1(makeLabel(u"指定文件名："_s, this)),
    Text1(new QLineEdit(this)),
    Command4(makeButton(u"退出"_s, this)),
    Command1(makeButton(u"生成\n数据文件"_s, this, WindowLayout::NarrowCaptionPixelSize)),
    Command2(makeButton(u"读取\n数据文件"_s, this, WindowLayout::NarrowCaptionPixelSize)),
    Text2(new TextView(this)),
    Command8(makeButton(u"修改\n所显示的\n文本\n再写  回"_s, this, WindowLayout::NarrowCaptionPixelSize)),
    Label3(makeLabel(u"扩展名："_s, this)),
    Combo1(makeEditableCombo(this)),
    File1(new FileList(this)),
    Command3(makeButton(u"数据文件作直方图"_s, this)),
    Drive1(new DriveList(this)),
    Dir1(new DirList(this)),
    Command7(makeButton(u"读源\n程序"_s, this)),
    Command5(makeButton(u"数据文件作曲线图"_s, this)),
    Command6(makeButton(u"数据文件作饼图"_s, this)),
    Command9(makeButton(u"退出"_s, this)),
    m_drawing(new DrawingArea(this)),
    m_focusFrame(new FocusFrame(this))
{
    using namespace WindowLayout;

    setObjectName(u"Form1"_s);
    setWindowTitle(u"Quorvane"_s);
    setWindowIcon(programIcon());
    // Set again (every control laid out anew) only where main() did not make it the application's.
    if (font() != windowFont())
        setFont(windowFont());
    m_surface.setFont(font());
    setAutoFillBackground(false);
    // paintEvent covers every pixel it is asked for, white or the drawing, so Qt need not fill
    // the window's background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(pixelRect({ScreenLeft, ScreenTop, ClientWidth, ClientHeight}));
    setMinimumSize(size()); // smaller, the charts would run under the controls
    m_surface.limitToScreens(size());

    QPalette brown = Label2->palette();
    brown.setColor(QPalette::WindowText, DescriptionColour);
    Label2->setPalette(brown);

    for (const PlacedControl &placed : placedControls())
        placed.control->setObjectName(QString::fromLatin1(placed.name));
    placeControls();

    Text1->setToolTip(u"一定要从文件列表中选定或起一个新的.DAT名字"_s);
    Text2->setToolTip(u"双击这里或窗体将清除文本内容"_s);
    Command8->setToolTip(u"请先改动右边框中的文件内容"_s);
    Combo1->setToolTip(u"下拉选择改变扩展名"_s);

    Combo1->setInsertPolicy(QComboBox::NoInsert); // typing a pattern adds nothing to the list
    Combo1->addItems({u"*.dat"_s, u"*.*"_s});
    Combo1->setCurrentIndex(1); // "*.*", as File1 starts

    // The focus order of the design; labels hold places in it but never take the focus.
    QWidget *const focusOrder[] = {Dir1,     Drive1,   File1,    Text1,    Command1,
                                   Command2, Command3, Command4, Text2,    Command5,
                                   Command6, Command7, Combo1,   Command8, Command9};
    for (size_t i = 0; i + 1 < std::size(focusOrder); ++i)
        setTabOrder(focusOrder[i], focusOrder[i + 1]);
    setUpKeyboardAndScreenReaders();

    connectEvents();
    setUpSourceMenu();
    setUpChartMenu();
    setUpLessons();
    m_surface.onChanged = [this] {
        update();
        if (!m_labelCheckQueued) {
            m_labelCheckQueued = true;
            QMetaObject::invokeMethod(this, &Form1::keepMessagesReadable, Qt::QueuedConnection);
        }
    };

    // Start in the process's current directory, on the drive that holds it (in the home
    // directory when the current one is gone).
    const QString start = startDirectory();
    Drive1->showDriveOf(start);
    Dir1->setPath(start);
    Dir1->setFocus();
}

// The window's controls, each with its name and its place in the design.
std::array<Form1::PlacedControl, 18> Form1::placedControls() const
{
    using namespace WindowLayout;
    return {{{Label2, "Label2", WindowLayout::Label2},
             {Label1, "Label1", WindowLayout::Label1},
             {Text1, "Text1", WindowLayout::Text1},
             {Command4, "Command4", WindowLayout::Command4},
             {Command1, "Command1", WindowLayout::Command1},
             {Command2, "Command2", WindowLayout::Command2},
             {Text2, "Text2", WindowLayout::Text2},
             {Command8, "Command8", WindowLayout::Command8},
             {Label3, "Label3", WindowLayout::Label3},
             {Combo1, "Combo1", WindowLayout::Combo1},
             {File1, "File1", WindowLayout::File1},
             {Command3, "Command3", WindowLayout::Command3},
             {Drive1, "Drive1", WindowLayout::Drive1},
             {Dir1, "Dir1", WindowLayout::Dir1},
             {Command7, "Command7", WindowLayout::Command7},
             {Command5, "Command5", WindowLayout::Command5},
             {Command6, "Command6", WindowLayout::Command6},
             {Command9, "Command9", WindowLayout::Command9}}};
}

// Every control at its place of the design, measured from the top of the window; those below the
// chart band keep their distance to the bottom edge instead, so a taller window gives the charts
// more room and no chart runs under the controls.
void Form1::placeControls()
{
    using namespace WindowLayout;
    const int grownBy = std::max(0, height() - pixels(ClientHeight));
    for (const PlacedControl &placed : placedControls()) {
        const bool atTheTop = placed.control == Label2;
        placed.control->setGeometry(pixelRect(placed.where).translated(0, atTheTop ? 0 : grownBy));
    }
    m_drawing->setGeometry(0, 0, width(), pixels(ControlsTop) + grownBy);
    // Messages stop above the controls; the oldest gives way to a new one.
    m_surface.setMessageArea(width() * ImageSurface::TwipsPerPixel,
                             (pixels(ControlsTop) + grownBy) * ImageSurface::TwipsPerPixel);
}

// Text2's context menu also lists the program's source files: choosing one shows it.
void Form1::setUpSourceMenu()
{
    Text2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Text2, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        QMenu *menu = Text2->createStandardContextMenu(at);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addSeparator();
        QMenu *sources = menu->addMenu(u"源程序文件"_s);
        for (const QString &name : sourceFileNames())
            connect(sources->addAction(name), &QAction::triggered, this,
                    [this, name] { showSourceFile(name); });
        connect(menu->addAction(u"在源程序窗口中阅读"_s), &QAction::triggered, this,
                &Form1::openSourceWindowAtText2);
        menu->popup(Text2->mapToGlobal(at));
    });
}

QStringList Form1::sourceFileNames()
{
    // Given by the build, which also puts these files where sourceDirectory() finds them.
    return QString::fromUtf8(QUORVANE_SOURCE_FILES).split(u';', Qt::SkipEmptyParts);
}

bool Form1::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QString text = childAt(help->pos()) ? QString() : readOut(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

void Form1::remember(const ScaledChart &chart)
{
    m_chartShown = drawnChart(chart, m_state.fn);
    chartShown();
}

void Form1::remember(const PieChart &pie)
{
    m_chartShown = drawnChart(pie, m_state.fn);
    chartShown();
}

// "第 i 个数据：v" for the value under the pointer, and its share for a slice; empty when the
// pointer is on no value. Nothing is drawn on the chart itself.
QString Form1::readOut(QPoint position) const
{
    return readOutOf(m_chartShown,
                     valueAt(m_chartShown, position.x() * ImageSurface::TwipsPerPixel,
                             position.y() * ImageSurface::TwipsPerPixel));
}

void Form1::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Only the bare window: a double click on a label reaches the window too, but is no
    // double click on the window.
    if (!childAt(event->position().toPoint()))
        Form_DblClick();
}

// Messages are printed from the top left, where the description label lies; the label would
// hide the lower half of every line. So the label steps aside while anything is drawn under
// it, and comes back once the window is cleared. Looked at once the current event is done
// (an action draws many times), and also while the count dialog asks again.
void Form1::keepMessagesReadable()
{
    m_labelCheckQueued = false;
    Label2->setVisible(m_surface.isBlank(Label2->geometry()));
}

void Form1::paintEvent(QPaintEvent *event)
{
    if (m_surface.devicePixelRatio() != devicePixelRatioF())
        m_surface.ensureSize(size(), devicePixelRatioF()); // moved to a screen of another density
    QPainter painter(this);
    const QRect dirty = event->rect();
    // Nothing drawn since the last clear: the surface's image is all white, its pixels never
    // written. A fill is much cheaper than the image, which Qt blends through a pool of threads
    // when the controls cut the region up, and starting those threads was a good part of the
    // window's first paint.
    if (m_surface.isAllWhite()) {
        painter.fillRect(dirty, Qt::white);
        return;
    }
    const QImage image = m_surface.image();
    // A window larger than all the screens together reaches beyond the image: white, as the
    // surface is.
    if (!QRectF(QPointF(0, 0), image.deviceIndependentSize()).contains(dirty))
        painter.fillRect(dirty, Qt::white);
    painter.drawImage(dirty, image,
                      QRectF(QPointF(dirty.topLeft()) * image.devicePixelRatio(),
                             QSizeF(dirty.size()) * image.devicePixelRatio()));
}

void Form1::resizeEvent(QResizeEvent *event)
{
    m_surface.ensureSize(size(), devicePixelRatioF());
    placeControls();
    QWidget::resizeEvent(event);
}

void Form1::openDataFile(const QString &path)
{
    const QFileInfo file(path);
    if (file.isDir()) {
        // A folder names no file: the chooser opens it and fn stays as it is.
        Drive1->showDriveOf(file.absoluteFilePath());
        Dir1->setPath(file.absoluteFilePath());
        return;
    }
    const QString directory = file.absolutePath();
    Drive1->showDriveOf(directory);
    Dir1->setPath(directory); // Dir1_Change points File1 at it
    File1_Click(file.fileName());
    const QList<QListWidgetItem *> shown = File1->findItems(file.fileName(), Qt::MatchExactly);
    if (!shown.isEmpty())
        File1->setCurrentItem(shown.constFirst());
}

namespace {

// Where a value stands, as the outline to mark it by, in logical pixels: a little around a bar (a
// bar of 800 is less than a pixel wide) or a point, along the edge of a slice.
QPainterPath markOf(const ValueMark &mark)
{
    constexpr double Around = 3;      // logical pixels
    constexpr double PointRadius = 6; // logical pixels
    const auto at = [](double x, double y) {
        return QPointF(ImageSurface::logicalPixels(x), ImageSurface::logicalPixels(y));
    };
    QPainterPath path;
    switch (mark.shape) {
    case ValueMark::Shape::None:
        break;
    case ValueMark::Shape::Bar:
        path.addRect(QRectF(at(mark.bar.x1, mark.bar.y1), at(mark.bar.x2, mark.bar.y2))
                         .adjusted(-Around, -Around, Around, Around));
        break;
    case ValueMark::Shape::Point:
        path.addEllipse(at(mark.centre.x, mark.centre.y), PointRadius, PointRadius);
        break;
    case ValueMark::Shape::Slice: {
        const QPointF centre = at(mark.centre.x, mark.centre.y);
        const double r = ImageSurface::logicalPixels(mark.radius);
        const auto degrees = [](double radians) { return radians * 180 / std::numbers::pi; };
        path.moveTo(centre);
        // Counter-clockwise as seen, from angle 0 to the right, as the surface draws arcs.
        path.arcTo(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), degrees(mark.start),
                   degrees(mark.end - mark.start));
        path.closeSubpath();
        break;
    }
    }
    return path;
}

} // namespace

// The drawing takes the focus after the last control; every control has a name a student would
// say; the lists and the text box, which show no focus of their own, get a frame in the focus
// colour while they have it.
void Form1::setUpKeyboardAndScreenReaders()
{
    m_drawing->setObjectName(u"Drawing"_s);
    m_drawing->lower(); // under every control
    setTabOrder(Command9, m_drawing);
    connect(m_drawing, &DrawingArea::copyRequested, this, &Form1::copyChart);
    connect(m_drawing, &DrawingArea::clearRequested, this, &Form1::Form_DblClick);

    m_drawing->setAccessibleName(u"图形"_s);
    Text1->setAccessibleName(u"指定文件名"_s);
    Text2->setAccessibleName(u"数据"_s);
    connect(Text2, &TextView::sourceShownChanged, this,
            [this](bool source) { Text2->setAccessibleName(source ? u"源程序"_s : u"数据"_s); });
    Dir1->setAccessibleName(u"目录"_s);
    File1->setAccessibleName(u"文件"_s);
    // On Linux Qt names a combo box by the item it shows, and a screen reader calls it by the
    // label whose buddy it is. Drive1 has no label on the window, and Combo1's says 扩展名：, so
    // each gets a label of its own that is never shown.
    for (const auto &[combo, name] :
         {std::pair<QComboBox *, QString>{Drive1, u"驱动器"_s}, {Combo1, u"文件类型"_s}}) {
        combo->setAccessibleName(name);
        auto *spoken = new QLabel(name, this);
        spoken->setObjectName(combo->objectName() + u"Name"_s);
        spoken->setBuddy(combo);
        spoken->hide();
    }

    // With the frame as the context, so that the frame is there whenever this runs, also while
    // the window is taken apart and the controls go one by one. The window itself may be half
    // gone by then, so the function holds the controls' addresses and never looks at it.
    connect(qApp, &QApplication::focusChanged, m_focusFrame,
            [frame = m_focusFrame, framed = std::array<QWidget *, 3>{Dir1, File1, Text2}](QWidget *,
                                                                                          QWidget *now) {
                frame->follow(std::find(framed.begin(), framed.end(), now) != framed.end() ? now : nullptr);
            });

    m_surface.onCleared = [this] { drawingCleared(); };
    m_surface.onPrinted = [this](const QString &message) { messagePrinted(message); };
    drawingCleared();
}

void Form1::chartShown()
{
    m_chartDescription = describeChart(m_chartShown);
    describeDrawing(m_chartDescription);
    QList<DrawingArea::Item> items;
    items.reserve(qsizetype(m_chartShown.values.size()));
    for (int i = 1; i <= int(m_chartShown.values.size()); ++i)
        items.append({readOutOf(m_chartShown, i), markOf(valueMark(m_chartShown, i))});
    m_drawing->setItems(std::move(items));
}

void Form1::drawingCleared()
{
    m_chartShown = {}; // nothing left on the window to read out
    m_chartDescription.clear();
    m_messagesShown.clear();
    describeDrawing({});
    m_drawing->setItems({});
}

void Form1::messagePrinted(const QString &message)
{
    // Only the messages still on the window: when there are more lines than room, the oldest
    // give way, and a message whose first lines went is gone too.
    m_messagesShown.append(message);
    QString shown;
    for (const ImageSurface::MessageLine &line : m_surface.messageLines())
        shown += line.text;
    QString newest;
    qsizetype kept = 0;
    for (auto it = m_messagesShown.crbegin(); it != m_messagesShown.crend(); ++it, ++kept) {
        newest.prepend(*it);
        if (!shown.endsWith(newest))
            break;
    }
    m_messagesShown.remove(0, m_messagesShown.size() - kept);
    describeDrawing(message);
}

// The drawing's description: the chart on it, then the messages printed over it, or that it is
// empty. `news` is what changed, for a screen reader that is not on the drawing.
void Form1::describeDrawing(const QString &news)
{
    QStringList parts = m_messagesShown;
    if (!m_chartDescription.isEmpty())
        parts.prepend(m_chartDescription);
    m_drawing->setDescription(parts.isEmpty() ? u"空白"_s : parts.join(u'\n'), news);
}
