// Quorvane's main window: a teaching example of making and using a sequential data file to
// draw three kinds of statistical chart. This file builds the window, lays out its controls
// and routes each control event to its handler; the handlers themselves are in
// Form1_Actions.cpp and Form1_FileChooser.cpp.

#include "Form1.h"

#include "WindowLayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextOption>

namespace {

template <typename Control>
Control *place(Control *control, const char *name, WindowLayout::TwipRect where,
               const QString &toolTip = {})
{
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(WindowLayout::pixelRect(where));
    control->setToolTip(toolTip);
    return control;
}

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

} // namespace

Form1::Form1(QWidget *parent)
    : QWidget(parent),
      m_surface([this] { return QSizeF(frameGeometry().size()); }),
      m_programDirectory(QCoreApplication::applicationDirPath()),
      Label2(makeLabel(u"这是生成并用顺序数据文件，作三类统计（曲线、直方、饼）图的例子,是理工类专业学生应当掌握的方法。"_qs, this)),
      Label1(makeLabel(u"指定文件名："_qs, this)),
      Text1(new QLineEdit(this)),
      Command4(new WrappingButton(u"退出"_qs, this)),
      Command1(new WrappingButton(u"生成数据文件"_qs, this)),
      Command2(new WrappingButton(u"读取数据文件"_qs, this)),
      Text2(new QPlainTextEdit(this)),
      Command8(new WrappingButton(u"修改所显示的文本再写  回"_qs, this)),
      Label3(makeLabel(u"扩展名："_qs, this)),
      Combo1(makeEditableCombo(this)),
      File1(new FileList(this)),
      Command3(new WrappingButton(u"数据文件作直方图"_qs, this)),
      Drive1(new DriveList(this)),
      Dir1(new DirList(this)),
      Command7(new WrappingButton(u"读源程序"_qs, this)),
      Command5(new WrappingButton(u"数据文件作曲线图"_qs, this)),
      Command6(new WrappingButton(u"数据文件作饼图"_qs, this)),
      Command9(new WrappingButton(u"退出"_qs, this))
{
    using namespace WindowLayout;

    setObjectName(u"Form1"_qs);
    setWindowTitle(u"Quorvane"_qs);
    if (font() != windowFont())
        setFont(windowFont()); // set again, every control laid out anew, unless main() made it the application's
    m_surface.setFont(font());
    setAutoFillBackground(false);
    setGeometry(pixels(ScreenLeft), pixels(ScreenTop), pixels(ClientWidth), pixels(ClientHeight));

    place(Label2, "Label2", WindowLayout::Label2);
    QPalette brown = Label2->palette();
    brown.setColor(QPalette::WindowText, QColor(DescriptionRed, DescriptionGreen, DescriptionBlue));
    Label2->setPalette(brown);
    place(Label1, "Label1", WindowLayout::Label1);
    place(Text1, "Text1", WindowLayout::Text1, u"一定要从文件列表中选定或起一个新的.DAT名字"_qs);
    place(Command4, "Command4", WindowLayout::Command4);
    place(Command1, "Command1", WindowLayout::Command1);
    place(Command2, "Command2", WindowLayout::Command2);
    place(Text2, "Text2", WindowLayout::Text2, u"双击这里或窗体将清除文本内容"_qs);
    place(Command8, "Command8", WindowLayout::Command8, u"请先改动右边框中的文件内容"_qs);
    place(Label3, "Label3", WindowLayout::Label3);
    place(Combo1, "Combo1", WindowLayout::Combo1, u"下拉选择改变扩展名"_qs);
    place(File1, "File1", WindowLayout::File1);
    place(Command3, "Command3", WindowLayout::Command3);
    place(Drive1, "Drive1", WindowLayout::Drive1);
    place(Dir1, "Dir1", WindowLayout::Dir1);
    place(Command7, "Command7", WindowLayout::Command7);
    place(Command5, "Command5", WindowLayout::Command5);
    place(Command6, "Command6", WindowLayout::Command6);
    place(Command9, "Command9", WindowLayout::Command9);

    // A vertical scroll bar and no horizontal one: long lines wrap, between any two characters,
    // since a line of 800 numbers has no spaces to break at.
    Text2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text2->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Text2->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Text2->setTabChangesFocus(true); // Tab walks the focus order, as in every other control

    Combo1->setInsertPolicy(QComboBox::NoInsert); // typing a pattern adds nothing to the list
    Combo1->addItems({u"*.dat"_qs, u"*.*"_qs});
    Combo1->setCurrentIndex(1); // "*.*", as File1 starts

    // The focus order of the design; labels hold places in it but never take the focus.
    QWidget *const focusOrder[] = {Dir1,     Drive1,   File1,    Text1,    Command1, Command2,
                                   Command3, Command4, Text2,    Command5, Command6, Command7,
                                   Combo1,   Command8, Command9};
    for (size_t i = 0; i + 1 < std::size(focusOrder); ++i)
        setTabOrder(focusOrder[i], focusOrder[i + 1]);

    connectEvents();
    setUpChartMenu();

    // Start in the process's current directory, on the drive that holds it.
    Drive1->showDriveOf(QDir::currentPath());
    Dir1->setPath(QDir::currentPath());
    Dir1->setFocus();
}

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
    connect(Drive1, &DriveList::changed, this, &Form1::Drive1_Change);
    connect(Dir1, &DirList::changed, this, &Form1::Dir1_Change);
    connect(Combo1, &QComboBox::activated, this, &Form1::Combo1_Click);
    connect(File1, &FileList::fileClicked, this, &Form1::File1_Click);
    connect(Text1, &QLineEdit::textChanged, this, &Form1::Text1_Change);

    connect(Text2, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_settingText2)
            m_text2IsNew = true; // typed, pasted or emptied by hand
    });
    Text2->installEventFilter(this);
    Text2->viewport()->installEventFilter(this);

    m_surface.onChanged = [this] {
        update();
        if (!m_labelCheckQueued) {
            m_labelCheckQueued = true;
            QMetaObject::invokeMethod(this, &Form1::keepMessagesReadable, Qt::QueuedConnection);
        }
    };
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Text2 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return Text2_KeyPress(13);
    }
    if (watched == Text2->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        Text2_DblClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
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
    if (m_surface.image().devicePixelRatio() != devicePixelRatioF())
        m_surface.ensureSize(size(), devicePixelRatioF()); // moved to a screen of another density
    QPainter painter(this);
    const QRect dirty = event->rect();
    // Nothing drawn since the last clear: the image is white. A fill is much cheaper than the
    // image, which Qt blends through a pool of threads when the controls cut the region up,
    // and starting those threads was a good part of the window's first paint.
    if (m_surface.record().operations().empty()) {
        painter.fillRect(dirty, Qt::white);
        return;
    }
    painter.drawImage(dirty, m_surface.image(),
                      QRectF(QPointF(dirty.topLeft()) * m_surface.image().devicePixelRatio(),
                             QSizeF(dirty.size()) * m_surface.image().devicePixelRatio()));
}

void Form1::resizeEvent(QResizeEvent *event)
{
    m_surface.ensureSize(size(), devicePixelRatioF());
    QWidget::resizeEvent(event);
}

void Form1::setText2(const QString &text, bool textIsNew)
{
    // The actions speak of CR LF line ends, as the data files have them; the text box keeps
    // bare line feeds.
    m_settingText2 = true;
    Text2->setPlainText(QString(text).replace(u"\r\n"_qs, u"\n"_qs));
    m_settingText2 = false;
    m_text2IsNew = textIsNew;
}

QString Form1::text2() const
{
    return Text2->toPlainText().replace(u'\n', u"\r\n"_qs);
}
