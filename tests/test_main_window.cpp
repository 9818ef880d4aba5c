// SPDX-License-Identifier: MIT
// The window as a person meets it: its controls, the file chooser composing fn, the double
// clicks, the exit buttons and a drawing that outlives hiding and resizing; and as a student meets
// it with the keyboard alone or through a screen reader (Qt's accessibility interfaces here; the
// AT-SPI bus itself in accessibility_test.sh).

#include "DiskFixture.h"
#include "DrivenWindow.h"
#include "Form1.h"
#include "Messages.h"
#include "WindowFixture.h"

#include <QAccessible>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

template <typename T = QWidget> T *control(Form1 &form, const char *name)
{
    T *found = form.findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

void clickFile(FileList *list, const QString &name)
{
    const QList<QListWidgetItem *> items = list->findItems(name, Qt::MatchExactly);
    QVERIFY2(!items.isEmpty(), qPrintable(u"file list lacks "_s + name));
    list->scrollToItem(items.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
}

void openDirectory(DirList *list, const QString &path)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->data(Qt::UserRole).toString() == path) {
            // Opened with Enter; the real-window test opens entries with a double click.
            list->setFocus();
            list->setCurrentItem(list->item(i));
            QTest::keyClick(list, Qt::Key_Return);
            return;
        }
    }
    QFAIL(qPrintable(u"directory list lacks "_s + path));
}

// What kind of control each one is; it decides how its text is read.
enum class Kind { Label, LineEdit, Button, TextBox, Combo, Files, Drives, Directories };

struct ControlRow
{
    const char *name;
    Kind kind;
    QString text;
    QRect twips; // left, top, width, height
    QString toolTip;
    int focusOrder; // labels take a place in the order too
};

// The window's controls as designed.
QList<ControlRow> controlTable()
{
    return {
        {"Label2",
         Kind::Label,
         u"这是生成并用顺序数据文件，作三类统计（曲线、直方、饼）图的例子,是理工类专业学生应当掌握的方法。"_s,
         {240, 120, 8775, 255},
         {},
         12},
        {"Label1", Kind::Label, u"指定文件名："_s, {0, 4200, 1095, 255}, {}, 4},
        {"Text1",
         Kind::LineEdit,
         {},
         {1080, 4200, 1815, 270},
         u"一定要从文件列表中选定或起一个新的.DAT名字"_s,
         3},
        {"Command4", Kind::Button, u"退出"_s, {3000, 4200, 495, 255}, {}, 8},
        {"Command1", Kind::Button, u"生成数据文件"_s, {3600, 4200, 735, 495}, {}, 5},
        {"Command2", Kind::Button, u"读取数据文件"_s, {4560, 4200, 735, 495}, {}, 6},
        {"Text2", Kind::TextBox, {}, {5400, 4200, 2655, 2295}, u"双击这里或窗体将清除文本内容"_s, 9},
        {"Command8",
         Kind::Button,
         u"修改所显示的文本再写  回"_s,
         {8160, 4200, 735, 975},
         u"请先改动右边框中的文件内容"_s,
         16},
        {"Label3", Kind::Label, u"扩展名："_s, {0, 4560, 735, 255}, {}, 15},
        {"Combo1", Kind::Combo, u"*.*"_s, {720, 4560, 1215, 300}, u"下拉选择改变扩展名"_s, 14},
        {"File1", Kind::Files, {}, {2040, 4560, 1455, 1890}, {}, 2},
        {"Command3", Kind::Button, u"数据文件作直方图"_s, {3600, 4800, 1695, 495}, {}, 7},
        {"Drive1", Kind::Drives, {}, {0, 4920, 1935, 300}, {}, 1},
        {"Dir1", Kind::Directories, {}, {0, 5280, 1935, 1140}, {}, 0},
        {"Command7", Kind::Button, u"读源程序"_s, {8160, 5280, 735, 615}, {}, 13},
        {"Command5", Kind::Button, u"数据文件作曲线图"_s, {3600, 5400, 1695, 495}, {}, 10},
        {"Command6", Kind::Button, u"数据文件作饼图"_s, {3600, 6000, 1695, 495}, {}, 11},
        {"Command9", Kind::Button, u"退出"_s, {8160, 6000, 735, 495}, {}, 17},
    };
}

// What a screen reader calls a control: the text of the label whose buddy it is, else its name.
// (Qt names a combo box on Linux by the item it shows, and leaves its name to a label.)
QString spokenName(QWidget *widget)
{
    QAccessibleInterface *control = QAccessible::queryAccessibleInterface(widget);
    const auto labels = control->relations(QAccessible::Label);
    return labels.isEmpty() ? control->text(QAccessible::Name)
                            : labels.first().first->text(QAccessible::Name);
}

// Tab from the control that has the focus, as a person does.
void pressTab(int times = 1)
{
    for (int i = 0; i < times; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
}

// The named control that has the focus (an editable combo box focuses its inner line edit).
QString focusedControl()
{
    QWidget *focused = QApplication::focusWidget();
    while (focused && focused->objectName().isEmpty())
        focused = focused->parentWidget();
    return focused ? focused->objectName() : QString();
}

// Points well inside a mark, in logical pixels: every point of the grid that lies `margin` away
// from its outline in each direction.
QList<QPoint> pointsDeepInside(const QPainterPath &mark, int margin)
{
    QList<QPoint> inside;
    const QRect box = mark.boundingRect().toAlignedRect();
    for (int y = box.top(); y <= box.bottom(); y += 2)
        for (int x = box.left(); x <= box.right(); x += 2) {
            const QPoint p(x, y);
            bool deep = true;
            for (const QPoint step :
                 {QPoint(margin, 0), QPoint(-margin, 0), QPoint(0, margin), QPoint(0, -margin)})
                deep = deep && mark.contains(QPointF(p + step));
            if (deep)
                inside.append(p);
        }
    return inside;
}

// How many of a control's four sides carry a line in the focus colour along most of their length:
// a side counts when, in nearly every row or column across its middle part, one of the three device
// pixels at the edge has that colour, or nearly: at a fractional scale Fusion's line is blended.
int sidesInFocusColour(const QImage &window, const QRect &logical, const QColor &focus)
{
    const qreal ratio = window.devicePixelRatio();
    const QRect r(
        QPoint(qFloor(logical.left() * ratio), qFloor(logical.top() * ratio)),
        QPoint(qCeil((logical.right() + 1) * ratio) - 1, qCeil((logical.bottom() + 1) * ratio) - 1));
    const auto isFocus = [&](int x, int y) {
        return window.rect().contains(x, y) && colorsAreClose(window.pixelColor(x, y), focus, 60);
    };
    const auto along = [&](int length, const std::function<bool(int)> &hasFocusAt) {
        int found = 0, tried = 0;
        for (int i = length / 5; i < length - length / 5; ++i, ++tried)
            found += hasFocusAt(i);
        return found * 10 >= tried * 9;
    };
    const auto band = [&](int x, int y, int dx, int dy) {
        return isFocus(x, y) || isFocus(x + dx, y + dy) || isFocus(x + 2 * dx, y + 2 * dy);
    };
    int sides = 0;
    sides += along(r.width(), [&](int i) { return band(r.left() + i, r.top(), 0, 1); });
    sides += along(r.width(), [&](int i) { return band(r.left() + i, r.bottom(), 0, -1); });
    sides += along(r.height(), [&](int i) { return band(r.left(), r.top() + i, 1, 0); });
    sides += along(r.height(), [&](int i) { return band(r.right(), r.top() + i, -1, 0); });
    return sides;
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void every_control_has_its_kind_text_place_and_tooltip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("twips"); // left, top, width, height
        QTest::addColumn<QString>("toolTip");
        for (const ControlRow &row : controlTable())
            QTest::newRow(row.name) << QString::fromLatin1(row.name) << row.kind << row.text << row.twips
                                    << row.toolTip;
    }

    void every_control_has_its_kind_text_place_and_tooltip()
    {
        QFETCH(QString, name);
        QFETCH(Kind, kind);
        QFETCH(QString, text);
        QFETCH(QRect, twips);
        QFETCH(QString, toolTip);

        Form1 form;
        QWidget *widget = control(form, qPrintable(name));
        QCOMPARE(widget->geometry(),
                 QRect(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15));
        QCOMPARE(widget->toolTip(), toolTip);
        switch (kind) {
        case Kind::Label:
            QVERIFY(qobject_cast<QLabel *>(widget));
            QCOMPARE(qobject_cast<QLabel *>(widget)->text(), text);
            QCOMPARE(widget->focusPolicy(), Qt::NoFocus); // a place in the order, never the focus
            break;
        case Kind::Button:
            QVERIFY(qobject_cast<QPushButton *>(widget));
            // Its text holds the caption's line breaks; a screen reader says it as one.
            QCOMPARE(widget->accessibleName(), text);
            break;
        case Kind::LineEdit:
            QVERIFY(qobject_cast<QLineEdit *>(widget));
            QCOMPARE(qobject_cast<QLineEdit *>(widget)->text(), text);
            break;
        case Kind::TextBox:
            QVERIFY(qobject_cast<TextView *>(widget));
            QCOMPARE(qobject_cast<TextView *>(widget)->text(), text);
            break;
        case Kind::Combo:
            QVERIFY(qobject_cast<QComboBox *>(widget) && !qobject_cast<DriveList *>(widget));
            QCOMPARE(qobject_cast<QComboBox *>(widget)->currentText(), text);
            break;
        case Kind::Files:
            QVERIFY(qobject_cast<FileList *>(widget));
            break;
        case Kind::Drives:
            QVERIFY(qobject_cast<DriveList *>(widget));
            break;
        case Kind::Directories:
            QVERIFY(qobject_cast<DirList *>(widget));
            break;
        }
    }

    // Each button shows its whole caption inside its frame, on lines that break only between the
    // caption's words, and in the window's font unless the caption would not fit in it.
    void every_button_shows_its_whole_caption_within_its_frame_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("Command4") << u"Command4"_s << QStringList{u"退出"_s};
        QTest::newRow("Command1") << u"Command1"_s << QStringList{u"生成"_s, u"数据文件"_s};
        QTest::newRow("Command2") << u"Command2"_s << QStringList{u"读取"_s, u"数据文件"_s};
        QTest::newRow("Command8") << u"Command8"_s
                                  << QStringList{u"修改"_s, u"所显示的"_s, u"文本"_s, u"再写  回"_s};
        QTest::newRow("Command3") << u"Command3"_s << QStringList{u"数据文件"_s, u"作直方图"_s};
        QTest::newRow("Command7") << u"Command7"_s << QStringList{u"读源"_s, u"程序"_s};
        QTest::newRow("Command5") << u"Command5"_s << QStringList{u"数据文件"_s, u"作曲线图"_s};
        QTest::newRow("Command6") << u"Command6"_s << QStringList{u"数据文件"_s, u"作饼图"_s};
        QTest::newRow("Command9") << u"Command9"_s << QStringList{u"退出"_s};
    }

    void every_button_shows_its_whole_caption_within_its_frame()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, words);
        Form1 form;
        auto *button = control<QPushButton>(form, qPrintable(name));

        // The lines are the caption's words in order, each word whole on one line.
        QStringList left = words;
        for (const QString &line : button->text().split(u'\n')) {
            QVERIFY2(!line.isEmpty(), "an empty line");
            for (QString rest = line; !rest.isEmpty(); left.removeFirst()) {
                QVERIFY2(!left.isEmpty() && rest.startsWith(left.first()),
                         qPrintable(u"a word is broken or missing in the line "_s + line));
                rest.remove(0, left.first().size());
            }
        }
        QVERIFY2(left.isEmpty(), qPrintable(u"the caption lacks "_s + left.join(u' ')));

        const auto fits = [&](const QFont &font) {
            QStyleOptionButton option;
            option.initFrom(button);
            const QRect inside =
                button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            return inside.contains(QFontMetrics(font).boundingRect(inside, Qt::AlignCenter, button->text()));
        };
        QVERIFY(fits(button->font()));
        if (button->font().pixelSize() != form.font().pixelSize()) {
            QVERIFY(button->font().pixelSize() < form.font().pixelSize());
            QVERIFY2(!fits(form.font()), "a smaller font than the window's, though the window's fits");
        }
        QCOMPARE(button->font().family(), form.font().family());
    }

    // Tab walks the controls in the order of the table's focus column, labels left out, as a
    // person does: Tab from the first control, noting the named control that holds the focus
    // each time (an editable combo box focuses its inner line edit).
    void tab_walks_the_controls_in_their_focus_order()
    {
        QList<ControlRow> rows;
        for (const ControlRow &row : controlTable())
            if (row.kind != Kind::Label)
                rows.append(row);
        std::sort(rows.begin(), rows.end(),
                  [](const ControlRow &a, const ControlRow &b) { return a.focusOrder < b.focusOrder; });
        QStringList expected;
        for (const ControlRow &row : rows)
            expected.append(QString::fromLatin1(row.name));
        // After the last control the drawing takes the focus, and then the first control again.
        expected << u"Drawing"_s << expected.first();

        Form1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        control(form, qPrintable(expected.first()))->setFocus();
        QStringList chain;
        for (qsizetype step = 0; step < expected.size(); ++step) {
            chain.append(focusedControl());
            pressTab();
        }
        QCOMPARE(chain, expected);
    }

    void the_window_has_its_caption_size_colours_and_combo_items()
    {
        Form1 form;
        QCOMPARE(form.windowTitle(), u"Quorvane"_s);
        // The program's icon in the title bar: the 64-pixel icon the build renders from the SVG.
        const QImage icon = form.windowIcon().pixmap(QSize(64, 64), 1.0).toImage();
        const QImage rendered(QStringLiteral(QUORVANE_ICON_64));
        QVERIFY(!rendered.isNull());
        QCOMPARE(icon.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 rendered.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        QCOMPARE(form.size(), QSize(9075 / 15, 6690 / 15));
        QCOMPARE(form.pos(), QPoint(210 / 15, 345 / 15));
        QCOMPARE(form.surface().foreColor(), (Rgb{18, 0, 0}));
        QCOMPARE(control<QLabel>(form, "Label2")->palette().color(QPalette::WindowText), QColor(128, 64, 0));
        auto *combo = control<QComboBox>(form, "Combo1");
        QVERIFY(combo->isEditable());
        QCOMPARE(combo->currentIndex(), 1); // the list opens on the item the box shows
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(0), u"*.dat"_s);
        QCOMPARE(combo->itemText(1), u"*.*"_s);
        QCOMPARE(form.formState().fn, QString());
        QCOMPARE(control<DirList>(form, "Dir1")->path(), QDir::currentPath());
        QCOMPARE(control<FileList>(form, "File1")->path(), QDir::currentPath());
        QCOMPARE(control<DriveList>(form, "Drive1")->itemText(0), u"/"_s);
    }

    void fn_has_exactly_one_separator_data()
    {
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fn");
        QTest::newRow("root") << u"/"_s << u"A.DAT"_s << u"/A.DAT"_s;
        QTest::newRow("subdirectory") << u"/work"_s << u"A.DAT"_s << u"/work/A.DAT"_s;
        QTest::newRow("name kept as typed, spaces too")
            << u"/work"_s << u" new .dat "_s << u"/work/ new .dat "_s;
        QTest::newRow("empty name leaves the separator") << u"/work"_s << QString() << u"/work/"_s;
        QTest::newRow("no directory, no path: never the root's") << QString() << u"A.DAT"_s << QString();
        QTest::newRow("a full path is the file itself")
            << u"/work"_s << u"/home/student/A.DAT"_s << u"/home/student/A.DAT"_s;
    }

    void fn_has_exactly_one_separator()
    {
        QFETCH(QString, directory);
        QFETCH(QString, name);
        QFETCH(QString, fn);
        QCOMPARE(composeDataPath(directory, name), fn);
    }

    void picking_and_typing_compose_fn_from_the_open_directory()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(u"sub"_s));
        writeFile(dir.filePath(u"A.DAT"_s));
        const QString sub = dir.filePath(u"sub"_s);

        Form1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *dirList = control<DirList>(form, "Dir1");
        auto *files = control<FileList>(form, "File1");
        auto *text1 = control<QLineEdit>(form, "Text1");

        dirList->setPath(dir.path());
        QCOMPARE(files->path(), dir.path());
        clickFile(files, u"A.DAT"_s);
        QCOMPARE(text1->text(), u"A.DAT"_s);
        QCOMPARE(form.formState().fn, dir.filePath(u"A.DAT"_s));

        // Opening another directory afterwards keeps the file already chosen.
        openDirectory(dirList, sub);
        QCOMPARE(dirList->path(), sub);
        QCOMPARE(files->path(), sub);
        QCOMPARE(form.formState().fn, dir.filePath(u"A.DAT"_s));

        // Typing composes from the directory open now.
        text1->clear();
        QCOMPARE(form.formState().fn, sub + u'/');
        QTest::keyClicks(text1, u"NEW.DAT"_s);
        QCOMPARE(form.formState().fn, sub + u"/NEW.DAT"_s);

        // A single click on an entry only highlights it.
        openDirectory(dirList, dir.path());
        QListWidgetItem *subItem = dirList->item(dirList->count() - 1);
        QTest::mouseClick(dirList->viewport(), Qt::LeftButton, {}, dirList->visualItemRect(subItem).center());
        QCOMPARE(dirList->path(), dir.path());
        // The open directory stays marked by its band while another entry is highlighted.
        QListWidgetItem *openItem = dirList->item(dirList->count() - 2);
        QCOMPARE(openItem->data(Qt::UserRole).toString(), dir.path());
        const QImage shown = dirList->viewport()->grab().toImage();
        const auto bandPixelsIn = [&](const QListWidgetItem *item) {
            // The device rows Qt fills for the entry: each edge at the nearest row boundary, so
            // that at a fractional scale two neighbours share no row.
            const QRect row = dirList->visualItemRect(item);
            const qreal ratio = shown.devicePixelRatio();
            int band = 0;
            for (int y = qRound(row.top() * ratio); y < qRound((row.bottom() + 1) * ratio); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    band += shown.pixelColor(x, y) == DirList::OpenFolderBand;
            return band;
        };
        QVERIFY(bandPixelsIn(openItem) > 200);
        QCOMPARE(bandPixelsIn(subItem), 0);
    }

    void a_file_of_the_same_name_in_another_directory_is_that_file()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(u"sub"_s));
        writeFile(dir.filePath(u"G.DAT"_s));
        writeFile(dir.filePath(u"sub/G.DAT"_s));

        Form1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *dirList = control<DirList>(form, "Dir1");
        auto *files = control<FileList>(form, "File1");
        dirList->setPath(dir.path());
        clickFile(files, u"G.DAT"_s);
        QCOMPARE(form.formState().fn, dir.filePath(u"G.DAT"_s));
        dirList->setPath(dir.filePath(u"sub"_s));
        clickFile(files, u"G.DAT"_s);
        QCOMPARE(form.formState().fn, dir.filePath(u"sub/G.DAT"_s));
    }

    void arrow_keys_in_the_file_list_pick_files_and_a_refresh_keeps_a_typed_name()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(u"A.DAT"_s));
        writeFile(dir.filePath(u"B.DAT"_s));

        Form1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        control<DirList>(form, "Dir1")->setPath(dir.path());
        auto *files = control<FileList>(form, "File1");
        auto *text1 = control<QLineEdit>(form, "Text1");
        clickFile(files, u"A.DAT"_s);
        QTest::keyClick(files, Qt::Key_Down);
        QCOMPARE(text1->text(), u"B.DAT"_s);
        QCOMPARE(form.formState().fn, dir.filePath(u"B.DAT"_s));

        text1->setText(u"NEW.DAT"_s);
        writeFile(dir.filePath(u"C.DAT"_s));
        QTRY_COMPARE(files->count(), 3);
        QCOMPARE(text1->text(), u"NEW.DAT"_s);
    }

    // Tab on its way through the file list picks nothing: a name typed in the name box stays.
    // Enter picks the file the list shows current, and the arrows pick as they move.
    void tabbing_through_the_file_list_keeps_a_typed_name()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(u"A.DAT"_s));
        writeFile(dir.filePath(u"B.DAT"_s));
        DrivenWindow window(dir.path());
        window.text1->setFocus();
        window.name(u"NEW.DAT"_s);
        QTest::keyClick(window.text1, Qt::Key_Backtab);
        QCOMPARE(focusedControl(), u"File1"_s);
        QCOMPARE(window.text1->text(), u"NEW.DAT"_s);
        QCOMPARE(window.form.formState().fn, dir.filePath(u"NEW.DAT"_s));

        auto *files = control<FileList>(window.form, "File1");
        QTest::keyClick(files, Qt::Key_Return);
        QCOMPARE(window.text1->text(), u"A.DAT"_s);
        QTest::keyClick(files, Qt::Key_Down);
        QCOMPARE(window.text1->text(), u"B.DAT"_s);
    }

    void picking_the_drive_already_shown_keeps_the_open_directory()
    {
        QTemporaryDir dir;
        Form1 form;
        auto *drives = control<DriveList>(form, "Drive1");
        auto *dirList = control<DirList>(form, "Dir1");
        dirList->setPath(dir.path());
        drives->showDriveOf(dir.path());
        emit drives->activated(drives->currentIndex());
        QCOMPARE(dirList->path(), dir.path());
    }

    void the_dat_pattern_shows_only_matching_files_ignoring_case()
    {
        QTemporaryDir dir;
        for (const char *name : {"A.DAT", "b.dat", "c.txt", "d"})
            writeFile(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(QDir(dir.path()).mkdir(u"folder.dat"_s));

        Form1 form;
        control<DirList>(form, "Dir1")->setPath(dir.path());
        auto *files = control<FileList>(form, "File1");
        QCOMPARE(files->fileNames(), (QStringList{u"A.DAT"_s, u"b.dat"_s, u"c.txt"_s, u"d"_s}));

        auto *combo = control<QComboBox>(form, "Combo1");
        combo->setCurrentIndex(0);
        emit combo->activated(0); // the user picks "*.dat" from the list
        QCOMPARE(files->fileNames(), (QStringList{u"A.DAT"_s, u"b.dat"_s}));

        // Typing a pattern changes nothing until an item is picked.
        combo->setEditText(u"*.txt"_s);
        QCOMPARE(files->fileNames(), (QStringList{u"A.DAT"_s, u"b.dat"_s}));
        QCOMPARE(combo->count(), 2);
    }

    void the_file_list_follows_files_appearing_and_vanishing()
    {
        QTemporaryDir dir;
        Form1 form;
        control<DirList>(form, "Dir1")->setPath(dir.path());
        auto *files = control<FileList>(form, "File1");
        QVERIFY(files->fileNames().isEmpty());
        writeFile(dir.filePath(u"G.DAT"_s));
        QTRY_COMPARE(files->fileNames(), QStringList{u"G.DAT"_s});
        QFile::remove(dir.filePath(u"G.DAT"_s));
        QTRY_VERIFY(files->fileNames().isEmpty());
    }

    // Started from a folder that was deleted, the working directory has no path. The chooser
    // opens the home directory instead, and a typed name lands there, never in the root.
    void a_deleted_working_directory_starts_in_the_home_directory()
    {
        const QString saved = QDir::currentPath();
        const auto restore = qScopeGuard([&] { QDir::setCurrent(saved); });
        {
            QTemporaryDir gone;
            QVERIFY(QDir::setCurrent(gone.path()));
        }
        QVERIFY2(QDir::currentPath().isEmpty(), qPrintable(QDir::currentPath()));

        Form1 form;
        const QString home = QDir::cleanPath(QDir::homePath());
        QCOMPARE(control<DirList>(form, "Dir1")->path(), home);
        QCOMPARE(control<FileList>(form, "File1")->path(), home);
        QTest::keyClicks(control<QLineEdit>(form, "Text1"), u"A.DAT"_s);
        QCOMPARE(form.formState().fn, composeDataPath(home, u"A.DAT"_s));
        QVERIFY(form.formState().fn != u"/A.DAT"_s || home == u"/"_s);
    }

    // The open folder removed and made again with other files: opening its entry in Dir1
    // again shows them at once.
    void opening_the_open_folder_again_lists_it_afresh()
    {
        QTemporaryDir dir;
        const QString shown = dir.filePath(u"shown"_s);
        QVERIFY(QDir().mkdir(shown));
        QVERIFY(QDir().mkdir(shown + u"/old sub"_s));
        writeFile(shown + u"/OLD.DAT"_s);

        Form1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *dirs = control<DirList>(form, "Dir1");
        auto *files = control<FileList>(form, "File1");
        dirs->setPath(shown);
        QCOMPARE(files->fileNames(), QStringList{u"OLD.DAT"_s});

        QVERIFY(QDir(shown).removeRecursively());
        QVERIFY(QDir().mkdir(shown));
        QVERIFY(QDir().mkdir(shown + u"/new sub"_s));
        writeFile(shown + u"/NEW.DAT"_s);
        openDirectory(dirs, shown);
        QCOMPARE(files->fileNames(), QStringList{u"NEW.DAT"_s});
        QVERIFY(!dirs->findItems(u"new sub"_s, Qt::MatchEndsWith).isEmpty());
        QVERIFY(dirs->findItems(u"old sub"_s, Qt::MatchEndsWith).isEmpty());
    }

    void picking_a_drive_opens_it_in_the_directory_list()
    {
        Form1 form;
        auto *drives = control<DriveList>(form, "Drive1");
        if (drives->count() < 2)
            QSKIP("this machine has a single file system");
        drives->setCurrentIndex(drives->count() - 1);
        emit drives->activated(drives->count() - 1);
        QCOMPARE(control<DirList>(form, "Dir1")->path(), drives->drive());
        QCOMPARE(control<FileList>(form, "File1")->path(), drives->drive());
    }

    void double_clicks_clear_the_surface_or_the_text_view()
    {
        Form1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *text2 = control<QPlainTextEdit>(form, "Text2");
        text2->setPlainText(u"3,10,20,30"_s);

        form.surface().filledBox(1500, 1500, 3000, 3000, Rgb{255, 0, 0});
        form.surface().printText(u"消息"_s);
        // On a label: not the bare window, nothing is cleared.
        QTest::mouseDClick(control(form, "Label2"), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(colorsAreClose(form.surface().colourAt(2250, 2250), QColor(255, 0, 0)));

        QTest::mouseDClick(&form, Qt::LeftButton, {}, QPoint(300, 150));
        QCOMPARE(form.surface().colourAt(2250, 2250), QColor(Qt::white));
        QCOMPARE(form.surface().currentY(), 0.0);
        QCOMPARE(text2->toPlainText(), u"3,10,20,30"_s);

        form.surface().filledBox(1500, 1500, 3000, 3000, Rgb{255, 0, 0});
        QTest::mouseDClick(text2->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(text2->toPlainText(), QString());
        QVERIFY(colorsAreClose(form.surface().colourAt(2250, 2250), QColor(255, 0, 0)));
    }

    void both_exit_buttons_close_the_window_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Command4") << u"Command4"_s;
        QTest::newRow("Command9") << u"Command9"_s;
    }

    void both_exit_buttons_close_the_window()
    {
        QFETCH(QString, button);
        Form1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        DialogAnswerer noDialog; // nothing may be asked on the way out
        QTest::mouseClick(control(form, qPrintable(button)), Qt::LeftButton);
        QVERIFY(!form.isVisible());
        QCOMPARE(noDialog.unexpected, 0);
    }

    void the_description_steps_aside_for_a_message_printed_under_it()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(u"G.DAT"_s), "4\r\n-2000\r\n1999\r\n5\r\n-7\r\n");

        Form1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        control<DirList>(form, "Dir1")->setPath(dir.path());
        auto *text1 = control<QLineEdit>(form, "Text1");
        auto *label2 = control(form, "Label2");

        // A chart stays below the label.
        text1->setText(u"G.DAT"_s);
        QTest::mouseClick(control(form, "Command3"), Qt::LeftButton);
        QVERIFY(label2->isVisible());

        // A message at the top left would be half hidden by it.
        text1->setText(u"MISSING.DAT"_s);
        QTest::mouseClick(control(form, "Command3"), Qt::LeftButton);
        QTRY_VERIFY(!label2->isVisible());
        // The whole line is there to read, in the messages' ink, where the label was.
        const QImage seen = form.grab().toImage();
        const qreal ratio = seen.devicePixelRatio();
        int messagePixels = 0;
        for (int y = 8; y < 25; ++y)
            for (int x = 16; x < 200; ++x)
                messagePixels += colorsAreClose(seen.pixelColor(QPoint(x, y) * ratio), QColor(18, 0, 0), 40);
        QVERIFY(messagePixels > 30);
        QTest::mouseDClick(&form, Qt::LeftButton, {}, QPoint(300, 15));
        QTRY_VERIFY(label2->isVisible());

        // The count dialog asks again after printing why; the message is readable meanwhile.
        QList<bool> labelShownAtEachQuestion;
        DialogScript answers([&](int index, const QInputDialog &) -> std::optional<QString> {
            labelShownAtEachQuestion << label2->isVisible();
            return index == 0 ? u"801"_s : std::optional<QString>();
        });
        text1->setText(u"NEW.DAT"_s);
        QTest::mouseClick(control(form, "Command1"), Qt::LeftButton);
        QCOMPARE(labelShownAtEachQuestion, (QList<bool>{true, false}));
    }

    void charts_stay_one_device_pixel_thin_at_the_screen_ratio()
    {
        // Run again by the suite with QT_SCALE_FACTOR 2 and 1.25: the same logical layout, more
        // device pixels.
        const qreal wanted = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
            ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
            : 1.0;
        QTemporaryDir dir;
        writeFile(dir.filePath(u"G.DAT"_s), "2\r\n-2000\r\n1999\r\n");

        Form1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.devicePixelRatioF(), wanted);
        QCOMPARE(form.size(), QSize(605, 446));
        control<DirList>(form, "Dir1")->setPath(dir.path());
        control<QLineEdit>(form, "Text1")->setText(u"G.DAT"_s);
        QTest::mouseClick(control(form, "Command3"), Qt::LeftButton);

        const QImage &image = form.surface().image();
        QCOMPARE(image.devicePixelRatio(), wanted);
        // Whole device pixels covering the window: 757 x 558 at 1.25.
        QCOMPARE(image.size(), QSize(qCeil(605 * wanted), qCeil(446 * wanted)));
        // A column through the gap left of the first bar crosses the grey zero line once, one
        // device pixel thick, with the dark green ground right above and below it.
        const int column = form.surface().devicePixelAt(200 + 8621.25 / 2 / 4, 0).x();
        int zeroLineRows = 0, row = -1;
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixelColor(column, y) == QColor(100, 100, 100)) {
                ++zeroLineRows;
                row = y;
            }
        }
        QCOMPARE(zeroLineRows, 1);
        QCOMPARE(image.pixelColor(column, row - 1), QColor(0, 128, 64));
        QCOMPARE(image.pixelColor(column, row + 1), QColor(0, 128, 64));
    }

    void every_caption_and_message_is_in_a_font_that_shows_chinese()
    {
        Form1 form;
        const QFontInfo info(form.font());
        const QFontMetrics metrics(form.font());
        QStringList texts;
        for (QWidget *widget : form.findChildren<QWidget *>()) {
            if (auto *label = qobject_cast<QLabel *>(widget))
                texts << label->text();
            if (auto *button = qobject_cast<QPushButton *>(widget))
                texts << button->text();
            texts << widget->toolTip();
        }
        // The count dialog's words, and every message of the program's table: a new message
        // cannot escape this check.
        texts << u"生成多少个数据？限于窗口的大小会限制作图空间，请别超过800个。设定"_s
              << Messages::all(u"/数据/A.DAT"_s);
        QString missing;
        for (const QString &text : texts)
            for (char32_t c : text.toUcs4())
                if (c > 0x7f && !metrics.inFontUcs4(c) && !missing.contains(QString::fromUcs4(&c, 1)))
                    missing += QString::fromUcs4(&c, 1);
        QVERIFY2(missing.isEmpty(),
                 qPrintable(u"the window font '"_s + info.family() + u"' cannot show: "_s + missing
                            + u" - install the Debian package fonts-wqy-microhei (make test does)"_s));
    }

    void a_drawing_survives_hiding_and_resizing()
    {
        Form1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.surface().filledBox(1500, 1500, 3000, 3000, Rgb{0, 0, 255});
        // Logical pixel 150 is 2250 twips; the grabbed image has the screen's pixel ratio.
        const QPoint inside = QPoint(150, 150) * form.devicePixelRatioF();
        QVERIFY(colorsAreClose(form.grab().toImage().pixelColor(inside), QColor(0, 0, 255)));

        form.hide();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(colorsAreClose(form.grab().toImage().pixelColor(inside), QColor(0, 0, 255)));

        form.resize(200, 120);
        form.resize(800, 600);
        const QImage after = form.grab().toImage();
        QVERIFY(colorsAreClose(after.pixelColor(inside), QColor(0, 0, 255)));
        QCOMPARE(after.pixelColor(QPoint(700, 100) * form.devicePixelRatioF()), QColor(Qt::white));
    }

    // The window may grow, not shrink below its starting size; the controls keep their distance
    // to the bottom edge, and the description stays at the top.
    void a_taller_window_moves_the_controls_down_and_gives_the_charts_room()
    {
        Form1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.minimumSize(), QSize(605, 446));
        QMap<QString, QRect> before;
        for (const ControlRow &row : controlTable())
            before.insert(QString::fromLatin1(row.name), control(form, row.name)->geometry());

        form.resize(900, 646);
        QTRY_COMPARE(form.size(), QSize(900, 646));
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            const int down = it.key() == u"Label2" ? 0 : 200;
            QCOMPARE(control(form, qPrintable(it.key()))->geometry(), it.value().translated(0, down));
        }

        form.resize(100, 100); // held at the minimum
        QTRY_COMPARE(form.size(), QSize(605, 446));
        QCOMPARE(control(form, "Command9")->geometry(), before.value(u"Command9"_s));
    }

    // With no file named, every data and chart button says so instead of doing nothing.
    void the_buttons_ask_for_a_file_name_first_data()
    {
        QTest::addColumn<QString>("button");
        for (const char *button : {"Command1", "Command2", "Command3", "Command5", "Command6", "Command8"})
            QTest::newRow(button) << QString::fromLatin1(button);
    }
    void the_buttons_ask_for_a_file_name_first()
    {
        QFETCH(QString, button);
        QTemporaryDir dir;
        DrivenWindow window(dir.path());
        QCOMPARE(window.form.formState().fn, QString());
        DialogAnswerer answers; // generate says so before it asks: no dialog at all
        window.click(button);
        QCOMPARE(answers.unexpected, 0);
        QCOMPARE(window.form.surface().image(), window.printed({u"请先指定文件名"_s}));
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    // Hovering a chart names the value under the pointer, from the file, not from Values.
    void hovering_a_chart_reads_out_the_value_under_the_pointer_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QPoint>("at"); // logical pixels
        QTest::addColumn<QString>("readOut");

        // Four values 100, -50, 25, 125 at the starting size: the band 500..3845 twips covers
        // -50..125, the zero line at y 500 + 3345 x 125 / 175 = 2889 twips (192.6 px). Each bar's
        // column is 8621.25 / 4 = 2155 twips (143.7 px) wide, from x 200 (13.3 px).
        QTest::newRow("bar 1") << u"Command3"_s << QPoint(13 + 130, 150) << u"第 1 个数据：100"_s;
        QTest::newRow("bar 2") << u"Command3"_s << QPoint(13 + 143 + 130, 200) << u"第 2 个数据：-50"_s;
        QTest::newRow("bar 4") << u"Command3"_s << QPoint(13 + 3 * 144 + 100, 100) << u"第 4 个数据：125"_s;
        QTest::newRow("beside the bars") << u"Command3"_s << QPoint(5, 150) << QString();
        QTest::newRow("below the band") << u"Command3"_s << QPoint(100, 262) << QString();
        // The curve's points stand 8621.25 / 3 twips (191.6 px) apart from x 13.3 px.
        QTest::newRow("point 1") << u"Command5"_s << QPoint(20, 150) << u"第 1 个数据：100"_s;
        QTest::newRow("point 3") << u"Command5"_s << QPoint(13 + 2 * 192 - 50, 150) << u"第 3 个数据：25"_s;
        // The pie: centre cx = 3345 / 2 = 1672.5 twips (111.5 px), cy = 4310.625 - 2200 =
        // 2110.6 twips (140.7 px), r = 1473 twips (98 px). Slice 1 (100 of 300) runs from
        // angle 0 to 120 degrees, counter-clockwise as seen; slice 4 (125) is the last.
        QTest::newRow("slice 1") << u"Command6"_s << QPoint(111 + 40, 140 - 40)
                                 << u"第 1 个数据：100（占 33.3%）"_s;
        QTest::newRow("slice 2") << u"Command6"_s << QPoint(111 - 50, 140 - 10)
                                 << u"第 2 个数据：-50（占 16.7%）"_s;
        QTest::newRow("slice 4") << u"Command6"_s << QPoint(111 + 50, 140 + 20)
                                 << u"第 4 个数据：125（占 41.7%）"_s;
        QTest::newRow("outside the circle") << u"Command6"_s << QPoint(111 + 95, 140 + 60) << QString();
    }
    void hovering_a_chart_reads_out_the_value_under_the_pointer()
    {
        QFETCH(QString, button);
        QFETCH(QPoint, at);
        QFETCH(QString, readOut);

        QTemporaryDir dir;
        writeFile(dir.filePath(u"R.DAT"_s), "4,100,-50,25,125\r\n");
        DrivenWindow window(dir.path());
        window.name(u"R.DAT"_s);
        window.click(button);
        const QImage drawn = window.form.surface().image();

        QHelpEvent hover(QEvent::ToolTip, at, window.form.mapToGlobal(at));
        QApplication::sendEvent(&window.form, &hover);
        QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), readOut);
        QCOMPARE(window.form.readOut(at), readOut);
        QCOMPARE(window.form.surface().image(), drawn); // nothing drawn on the chart

        // Cleared, the window has no chart to read out.
        QTest::mouseDClick(&window.form, Qt::LeftButton, {}, QPoint(300, 200));
        QCOMPARE(window.form.readOut(at), QString());
    }

    // ---------------------------------------------------------------------------------------
    // The keyboard alone, and a screen reader

    void every_control_has_a_name_a_student_would_say_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("spoken");
        for (const ControlRow &row : controlTable())
            if (row.kind == Kind::Button)
                QTest::newRow(row.name) << QString::fromLatin1(row.name) << row.text;
        QTest::newRow("Text1") << u"Text1"_s << u"指定文件名"_s;
        QTest::newRow("Text2") << u"Text2"_s << u"数据"_s;
        QTest::newRow("Dir1") << u"Dir1"_s << u"目录"_s;
        QTest::newRow("File1") << u"File1"_s << u"文件"_s;
        QTest::newRow("Drive1") << u"Drive1"_s << u"驱动器"_s;
        QTest::newRow("Combo1") << u"Combo1"_s << u"文件类型"_s;
        QTest::newRow("the drawing") << u"Drawing"_s << u"图形"_s;
    }

    void every_control_has_a_name_a_student_would_say()
    {
        QFETCH(QString, name);
        QFETCH(QString, spoken);
        Form1 form;
        QCOMPARE(spokenName(control(form, qPrintable(name))), spoken);
    }

    void the_text_box_is_called_source_while_it_shows_source()
    {
        Form1 form;
        auto *text2 = control<TextView>(form, "Text2");
        text2->showSource(u"int main() {}"_s);
        QCOMPARE(spokenName(text2), u"源程序"_s);
        text2->showData(u"1,5"_s, true);
        QCOMPARE(spokenName(text2), u"数据"_s);
    }

    // Enter (the main one or the keypad's) on a focused button presses it, as Space does: Tab
    // from the name box to 读取数据文件, Enter, and the file is in the text box.
    void enter_presses_the_focused_button_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
    }

    void enter_presses_the_focused_button()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QTemporaryDir dir;
        writeFile(dir.filePath(u"R.DAT"_s), "4,100,-50,25,125\r\n");
        DrivenWindow window(dir.path());
        window.text1->setFocus();
        window.name(u"R.DAT"_s);
        pressTab(2);
        QCOMPARE(focusedControl(), u"Command2"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(window.shown(), u"4,100,-50,25,125"_s);
    }

    // Each control shows that it has the focus by a line in the focus colour on all its sides:
    // Fusion's own where it draws one, a frame of ours on the lists, the text box and the drawing.
    void every_control_shows_where_the_focus_is_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"Dir1", "Drive1", "File1", "Text1", "Command1", "Command3", "Text2",
                                 "Combo1", "Command8", "Command9", "Drawing"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void every_control_shows_where_the_focus_is()
    {
        QFETCH(QString, name);
        Form1 form;
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QWidget *widget = control(form, qPrintable(name));
        const QColor focus = focusColour(form.palette());

        control(form, name == u"Text1" ? "Command4" : "Text1")->setFocus();
        QCOMPARE(sidesInFocusColour(form.grab().toImage(), widget->geometry(), focus), 0);
        // Reached with the keyboard: Fusion shows the focus of some controls only then.
        widget->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        pressTab();
        QCOMPARE(focusedControl(), name);
        QCOMPARE(sidesInFocusColour(form.grab().toImage(), widget->geometry(), focus), 4);
    }

    // With a chart shown, the arrows walk its values on the focused drawing: each step marks the
    // value over the drawing, shows its read-out as the pointer's tooltip does and moves the screen
    // reader to it; the mark encloses the very value the pointer reads there. Esc ends the walk.
    void the_arrows_walk_the_values_of_the_chart_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("readOuts");
        QTest::newRow("bars") << u"Command3"_s
                              << QStringList{u"第 1 个数据：100"_s, u"第 2 个数据：-50"_s,
                                             u"第 3 个数据：25"_s, u"第 4 个数据：125"_s};
        QTest::newRow("points") << u"Command5"_s
                                << QStringList{u"第 1 个数据：100"_s, u"第 2 个数据：-50"_s,
                                               u"第 3 个数据：25"_s, u"第 4 个数据：125"_s};
        QTest::newRow("slices") << u"Command6"_s
                                << QStringList{
                                       u"第 1 个数据：100（占 33.3%）"_s, u"第 2 个数据：-50（占 16.7%）"_s,
                                       u"第 3 个数据：25（占 8.3%）"_s, u"第 4 个数据：125（占 41.7%）"_s};
    }

    void the_arrows_walk_the_values_of_the_chart()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, readOuts);
        QTemporaryDir dir;
        writeFile(dir.filePath(u"R.DAT"_s), "4,100,-50,25,125\r\n");
        DrivenWindow window(dir.path());
        window.form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window.form));
        window.name(u"R.DAT"_s);
        window.click(button);
        const QImage drawn = window.form.surface().image();

        auto *drawing = control<DrawingArea>(window.form, "Drawing");
        control(window.form, "Command9")->setFocus();
        pressTab();
        QVERIFY(drawing->hasFocus());
        const QImage unmarked = window.form.grab().toImage();
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(drawing);
        QCOMPARE(reader->childCount(), 1 + 4); // the notification, then the values

        const QList<std::pair<Qt::Key, int>> walk = {{Qt::Key_Right, 1}, {Qt::Key_Right, 2},
                                                     {Qt::Key_End, 4},   {Qt::Key_Left, 3},
                                                     {Qt::Key_Home, 1},  {Qt::Key_Left, 1}};
        for (const auto &[key, index] : walk) {
            QTest::keyClick(drawing, key);
            const QString readOut = readOuts.at(index - 1);
            QCOMPARE(drawing->current(), index);
            QVERIFY(QToolTip::isVisible());
            QCOMPARE(QToolTip::text(), readOut);

            QAccessibleInterface *value = reader->focusChild();
            QVERIFY(value);
            QCOMPARE(value->text(QAccessible::Name), readOut);
            QVERIFY(value->state().focused);
            QCOMPARE(reader->indexOfChild(value), index);

            // Inside the mark the pointer reads this value, or none (beyond the band's edge).
            const QPainterPath &mark = drawing->items().at(index - 1).mark;
            int reads = 0;
            for (const QPoint p : pointsDeepInside(mark, 4)) {
                const QString there = window.form.readOut(p);
                QVERIFY2(there.isEmpty() || there == readOut, qPrintable(there));
                reads += there == readOut;
            }
            QVERIFY(reads > 0);
            // A slice's mark is its whole sector: wherever the pointer reads this slice, well
            // inside, the mark is.
            if (button == u"Command6") {
                const QRect circle = drawing->items().first().mark.boundingRect().toAlignedRect().united(
                    drawing->items().last().mark.boundingRect().toAlignedRect());
                for (int y = circle.top(); y <= circle.bottom(); y += 3)
                    for (int x = circle.left(); x <= circle.right(); x += 3) {
                        bool deep = true;
                        for (const QPoint step :
                             {QPoint(0, 0), QPoint(4, 0), QPoint(-4, 0), QPoint(0, 4), QPoint(0, -4)})
                            deep = deep && window.form.readOut(QPoint(x, y) + step) == readOut;
                        QVERIFY2(!deep || mark.contains(QPointF(x, y)), qPrintable(u"%1,%2"_s.arg(x).arg(y)));
                    }
            }
            // Over the drawing, never on it.
            QVERIFY(window.form.grab().toImage() != unmarked);
            QCOMPARE(window.form.surface().image(), drawn);
        }

        QTest::keyClick(drawing, Qt::Key_Escape);
        QCOMPARE(drawing->current(), 0);
        QTRY_VERIFY(!QToolTip::isVisible());
        QCOMPARE(reader->focusChild(), nullptr);
        QCOMPARE(window.form.grab().toImage(), unmarked);

        // Leaving the drawing ends the walk too; a new chart starts it afresh.
        QTest::keyClick(drawing, Qt::Key_Right);
        pressTab();
        QCOMPARE(drawing->current(), 0);
        window.click(button);
        QCOMPARE(drawing->current(), 0);
    }

    void the_arrows_do_nothing_without_a_chart()
    {
        QTemporaryDir dir;
        DrivenWindow window(dir.path());
        auto *drawing = control<DrawingArea>(window.form, "Drawing");
        drawing->setFocus();
        for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Home, Qt::Key_End})
            QTest::keyClick(drawing, key);
        QCOMPARE(drawing->current(), 0);
        QCOMPARE(QAccessible::queryAccessibleInterface(drawing)->childCount(), 1);
    }

    // The drawing's description says what it shows: the chart's kind, file, count, smallest and
    // largest with where they stand, and mean; a refused chart's message; or that it is empty.
    void the_drawing_describes_what_it_shows_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("description");
        const QByteArray data = "5,3,-7,12,12,-7\r\n";
        QTest::newRow("histogram")
            << u"D.DAT"_s << data << u"Command3"_s
            << u"直方图，D.DAT：5 个数据，最小 -7（第 2 个），最大 12（第 3 个），平均 2.6"_s;
        QTest::newRow("curve")
            << u"D.DAT"_s << data << u"Command5"_s
            << u"曲线图，D.DAT：5 个数据，最小 -7（第 2 个），最大 12（第 3 个），平均 2.6"_s;
        QTest::newRow("pie") << u"D.DAT"_s << data << u"Command6"_s
                             << u"饼图，D.DAT：5 个数据，最小 -7（第 2 个），最大 12（第 3 个），平均 2.6"_s;
        QTest::newRow("a name that looks like a placeholder")
            << u"A%1%2.DAT"_s << QByteArray("2,1.5,-0.25\r\n") << u"Command3"_s
            << u"直方图，A%1%2.DAT：2 个数据，最小 -0.25（第 2 个），最大 1.5（第 1 个），平均 0.625"_s;
        QTest::newRow("refused: all equal")
            << u"E.DAT"_s << QByteArray("3,0,0,0\r\n") << u"Command5"_s << u"数据全部相同，无法作图"_s;
        QTest::newRow("refused: a pie of nothing")
            << u"Z.DAT"_s << QByteArray("2,0,0\r\n") << u"Command6"_s << u"数据之和为零，无法作饼图"_s;
    }

    void the_drawing_describes_what_it_shows()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, button);
        QFETCH(QString, description);
        QTemporaryDir dir;
        writeFile(dir.filePath(file), content);
        DrivenWindow window(dir.path());
        QWidget *drawing = control(window.form, "Drawing");
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(drawing);
        QCOMPARE(reader->text(QAccessible::Description), u"空白"_s);

        window.name(file);
        window.click(button);
        QCOMPARE(reader->text(QAccessible::Description), description);
        // What the window announces, wherever the reader is, is what is new.
        QCOMPARE(reader->child(0)->role(), QAccessible::Notification);
        QCOMPARE(reader->child(0)->text(QAccessible::Name), description);

        QTest::mouseDClick(&window.form, Qt::LeftButton, {}, QPoint(300, 200));
        QCOMPARE(reader->text(QAccessible::Description), u"空白"_s);
    }

    // A message printed over a chart joins its description; messages that gave way to newer ones
    // leave it.
    void messages_on_the_drawing_join_its_description()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(u"D.DAT"_s), "2,1,-1\r\n");
        DrivenWindow window(dir.path());
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(control(window.form, "Drawing"));
        window.name(u"D.DAT"_s);
        window.click(u"Command3"_s);
        const QString chart = u"直方图，D.DAT：2 个数据，最小 -1（第 2 个），最大 1（第 1 个），平均 0"_s;
        QCOMPARE(reader->text(QAccessible::Description), chart);

        window.click(u"Command8"_s); // nothing new to write back
        QCOMPARE(reader->text(QAccessible::Description), chart + u'\n' + Messages::nothingNew());
        QCOMPARE(reader->child(0)->text(QAccessible::Name), Messages::nothingNew());

        // Printed until the first ones give way: only the lines still on the window are told.
        for (int i = 0; i < 40; ++i)
            window.form.surface().printText(u"消息 %1"_s.arg(i));
        const QStringList told = reader->text(QAccessible::Description).split(u'\n');
        QCOMPARE(told.first(), chart);
        QCOMPARE(told.last(), u"消息 39"_s);
        QCOMPARE(told.size() - 1, qsizetype(window.form.surface().messageLines().size()));
    }

    // The mark is no part of the drawing: walking changes no pixel of the surface, and what is
    // saved or copied (Ctrl+C on the drawing) is the drawing alone. Delete clears it, as a double
    // click does.
    void the_mark_is_never_saved_or_copied_and_delete_clears_the_drawing()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(u"R.DAT"_s), "4,100,-50,25,125\r\n");
        DrivenWindow window(dir.path());
        window.name(u"R.DAT"_s);
        window.click(u"Command3"_s);
        QVERIFY(window.form.saveChart(dir.filePath(u"plain.png"_s)));

        auto *drawing = control<DrawingArea>(window.form, "Drawing");
        drawing->setFocus();
        QTest::keyClick(drawing, Qt::Key_End);
        QCOMPARE(drawing->current(), 4);
        QVERIFY(window.form.saveChart(dir.filePath(u"walked.png"_s)));
        QCOMPARE(QImage(dir.filePath(u"walked.png"_s)), QImage(dir.filePath(u"plain.png"_s)));

        QGuiApplication::clipboard()->setText(u"before"_s);
        QTest::keyClick(drawing, Qt::Key_C, Qt::ControlModifier);
        const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
        QVERIFY(copied->hasImage());
        const QImage walkedCopy = qvariant_cast<QImage>(copied->imageData());
        QTest::keyClick(drawing, Qt::Key_Escape);
        window.form.copyChart();
        QCOMPARE(walkedCopy, qvariant_cast<QImage>(QGuiApplication::clipboard()->mimeData()->imageData()));

        QTest::keyClick(drawing, Qt::Key_End);
        QTest::keyClick(drawing, Qt::Key_Delete);
        QVERIFY(window.form.surface().isAllWhite());
        QCOMPARE(drawing->current(), 0);
        QVERIFY(drawing->items().isEmpty());
        QCOMPARE(window.form.readOut(QPoint(143, 150)), QString());
    }

    // Typing a folder's name in the directory list finds it, and Enter opens it; the entries
    // are indented by depth without spaces in their names.
    void typing_a_folder_name_finds_it_in_the_directory_list()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(u"alpha"_s));
        QVERIFY(QDir(dir.path()).mkpath(u"mydata"_s));
        Form1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *dir1 = control<DirList>(form, "Dir1");
        dir1->setPath(dir.path());
        for (int i = 0; i < dir1->count(); ++i)
            QVERIFY2(!dir1->item(i)->text().startsWith(u' '), qPrintable(dir1->item(i)->text()));

        dir1->setFocus();
        QTest::keyClicks(dir1, u"myd"_s);
        QCOMPARE(dir1->currentItem()->text(), u"mydata"_s);
        QTest::keyClick(dir1, Qt::Key_Return);
        QCOMPARE(dir1->path(), QDir(dir.path()).filePath(u"mydata"_s));
    }

    // The lesson cannot drift back into other files: every handler of the event table is
    // defined in Velstrand.cpp, and in no other file of the window.
    void velstrand_holds_every_handler_of_the_event_table()
    {
        const QDir windowSources(QFileInfo(QStringLiteral(__FILE__)).dir().filePath(u"../main_window"_s));
        auto read = [&](const QString &name) {
            QFile file(windowSources.filePath(name));
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        const QString header = read(u"Form1.h"_s);
        QStringList handlers;
        const QRegularExpression declared(
            u"\\b((?:Command\\d|Text\\d|Drive\\d|Dir\\d|Combo\\d|File\\d|Form)_[A-Za-z]+)\\("_s);
        for (auto match = declared.globalMatch(header); match.hasNext();)
            handlers << match.next().captured(1);
        QVERIFY2(handlers.size() >= 17, qPrintable(handlers.join(u' ')));

        const QString lesson = read(u"Velstrand.cpp"_s);
        for (const QString &handler : handlers)
            QVERIFY2(lesson.contains(u"Form1::"_s + handler + u'('), qPrintable(handler));
        for (const QString &other : windowSources.entryList({u"*.cpp"_s}, QDir::Files)) {
            if (other == u"Velstrand.cpp")
                continue;
            const QString code = read(other);
            for (const QString &handler : handlers)
                QVERIFY2(!code.contains(u"Form1::"_s + handler + u'('),
                         qPrintable(handler + u" is defined in "_s + other));
        }
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
