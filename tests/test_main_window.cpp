// The window as a person meets it: its controls, the file chooser composing fn, the double
// clicks, the exit buttons and a drawing that outlives hiding and resizing.

#include "Form1.h"
#include "WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

template <typename T = QWidget>
T *control(Form1 &form, const char *name)
{
    T *found = form.findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

void writeFile(const QString &path, QByteArrayView bytes = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), bytes.size()) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

void clickFile(FileList *list, const QString &name)
{
    const QList<QListWidgetItem *> items = list->findItems(name, Qt::MatchExactly);
    QVERIFY2(!items.isEmpty(), qPrintable(u"file list lacks "_qs + name));
    list->scrollToItem(items.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(items.first()).center());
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
    QFAIL(qPrintable(u"directory list lacks "_qs + path));
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void every_control_has_its_kind_text_place_tooltip_and_focus_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("twips"); // left, top, width, height
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<int>("focusOrder");

        auto row = [](const char *name, const char *kind, const QString &text, QRect twips,
                      const QString &toolTip, int focus) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(kind) << text
                                << twips << toolTip << focus;
        };
        row("Label2", "QLabel", u"这是生成并用顺序数据文件，作三类统计（曲线、直方、饼）图的例子,是理工类专业学生应当掌握的方法。"_qs,
            {240, 120, 8775, 255}, {}, 12);
        row("Label1", "QLabel", u"指定文件名："_qs, {0, 4200, 1095, 255}, {}, 4);
        row("Text1", "QLineEdit", {}, {1080, 4200, 1815, 270}, u"一定要从文件列表中选定或起一个新的.DAT名字"_qs, 3);
        row("Command4", "QPushButton", u"退出"_qs, {3000, 4200, 495, 255}, {}, 8);
        row("Command1", "QPushButton", u"生成数据文件"_qs, {3600, 4200, 735, 495}, {}, 5);
        row("Command2", "QPushButton", u"读取数据文件"_qs, {4560, 4200, 735, 495}, {}, 6);
        row("Text2", "QPlainTextEdit", {}, {5400, 4200, 2655, 2295}, u"双击这里或窗体将清除文本内容"_qs, 9);
        row("Command8", "QPushButton", u"修改所显示的文本再写  回"_qs, {8160, 4200, 735, 975}, u"请先改动右边框中的文件内容"_qs, 16);
        row("Label3", "QLabel", u"扩展名："_qs, {0, 4560, 735, 255}, {}, 15);
        row("Combo1", "QComboBox", u"*.*"_qs, {720, 4560, 1215, 300}, u"下拉选择改变扩展名"_qs, 14);
        row("File1", "FileList", {}, {2040, 4560, 1455, 1890}, {}, 2);
        row("Command3", "QPushButton", u"数据文件作直方图"_qs, {3600, 4800, 1695, 495}, {}, 7);
        row("Drive1", "DriveList", {}, {0, 4920, 1935, 300}, {}, 1);
        row("Dir1", "DirList", {}, {0, 5280, 1935, 1140}, {}, 0);
        row("Command7", "QPushButton", u"读源程序"_qs, {8160, 5280, 735, 615}, {}, 13);
        row("Command5", "QPushButton", u"数据文件作曲线图"_qs, {3600, 5400, 1695, 495}, {}, 10);
        row("Command6", "QPushButton", u"数据文件作饼图"_qs, {3600, 6000, 1695, 495}, {}, 11);
        row("Command9", "QPushButton", u"退出"_qs, {8160, 6000, 735, 495}, {}, 17);
    }

    void every_control_has_its_kind_text_place_tooltip_and_focus()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QRect, twips);
        QFETCH(QString, toolTip);
        QFETCH(int, focusOrder);

        Form1 form;
        QWidget *widget = control(form, qPrintable(name));
        QVERIFY2(widget->inherits(qPrintable(kind)), widget->metaObject()->className());
        QCOMPARE(widget->geometry(), QRect(twips.x() / 15, twips.y() / 15, twips.width() / 15,
                                           twips.height() / 15));
        QCOMPARE(widget->toolTip(), toolTip);

        if (auto *label = qobject_cast<QLabel *>(widget))
            QCOMPARE(label->text(), text);
        else if (auto *button = qobject_cast<QPushButton *>(widget))
            QCOMPARE(button->text(), text);
        else if (auto *line = qobject_cast<QLineEdit *>(widget))
            QCOMPARE(line->text(), text);
        else if (auto *box = qobject_cast<QPlainTextEdit *>(widget))
            QCOMPARE(box->toPlainText(), text);
        else if (auto *combo = qobject_cast<QComboBox *>(widget); combo && !text.isEmpty())
            QCOMPARE(combo->currentText(), text);

        // Labels hold a place in the order but never take the focus; every other control is
        // reached with Tab in the order of the table, starting from Dir1.
        const QStringList tabOrder = {u"Dir1"_qs,     u"Drive1"_qs,   u"File1"_qs,    u"Text1"_qs,
                                      u"Command1"_qs, u"Command2"_qs, u"Command3"_qs, u"Command4"_qs,
                                      u"Text2"_qs,    u"Command5"_qs, u"Command6"_qs, u"Command7"_qs,
                                      u"Combo1"_qs,   u"Command8"_qs, u"Command9"_qs};
        if (kind == u"QLabel") {
            QCOMPARE(widget->focusPolicy(), Qt::NoFocus);
            return;
        }
        // Walk the order as a person does: Tab from the first control, noting the named control
        // that holds the focus each time (an editable combo box focuses its inner line edit).
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        control(form, "Dir1")->setFocus();
        QStringList chain;
        for (int step = 0; step < tabOrder.size(); ++step) {
            QWidget *focused = QApplication::focusWidget();
            while (focused && focused->objectName().isEmpty())
                focused = focused->parentWidget();
            chain.append(focused ? focused->objectName() : QString());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(chain, tabOrder);
        constexpr int labelPlaces[] = {4, 12, 15};
        const auto labelsBefore = std::count_if(std::begin(labelPlaces), std::end(labelPlaces),
                                                [&](int place) { return place < focusOrder; });
        QCOMPARE(tabOrder.indexOf(name), focusOrder - int(labelsBefore));
    }

    void the_window_has_its_caption_size_colours_and_combo_items()
    {
        Form1 form;
        QCOMPARE(form.windowTitle(), u"Quorvane"_qs);
        QCOMPARE(form.size(), QSize(9075 / 15, 6690 / 15));
        QCOMPARE(form.pos(), QPoint(210 / 15, 345 / 15));
        QCOMPARE(form.surface().foreColor(), (Rgb{18, 0, 0}));
        QCOMPARE(control<QLabel>(form, "Label2")->palette().color(QPalette::WindowText), QColor(128, 64, 0));
        auto *combo = control<QComboBox>(form, "Combo1");
        QVERIFY(combo->isEditable());
        QCOMPARE(combo->currentIndex(), 1); // the list opens on the item the box shows
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(0), u"*.dat"_qs);
        QCOMPARE(combo->itemText(1), u"*.*"_qs);
        QCOMPARE(form.formState().fn, QString());
        QCOMPARE(control<DirList>(form, "Dir1")->path(), QDir::currentPath());
        QCOMPARE(control<FileList>(form, "File1")->path(), QDir::currentPath());
        QCOMPARE(control<DriveList>(form, "Drive1")->itemText(0), u"/"_qs);
    }

    void fn_has_exactly_one_separator_data()
    {
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fn");
        QTest::newRow("root") << u"/"_qs << u"A.DAT"_qs << u"/A.DAT"_qs;
        QTest::newRow("subdirectory") << u"/work"_qs << u"A.DAT"_qs << u"/work/A.DAT"_qs;
        QTest::newRow("name kept as typed, spaces too") << u"/work"_qs << u" new .dat "_qs << u"/work/ new .dat "_qs;
        QTest::newRow("empty name leaves the separator") << u"/work"_qs << QString() << u"/work/"_qs;
        QTest::newRow("no directory, no path: never the root's") << QString() << u"A.DAT"_qs << QString();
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
        QVERIFY(QDir(dir.path()).mkdir(u"sub"_qs));
        writeFile(dir.filePath(u"A.DAT"_qs));
        const QString sub = dir.filePath(u"sub"_qs);

        Form1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *dirList = control<DirList>(form, "Dir1");
        auto *files = control<FileList>(form, "File1");
        auto *text1 = control<QLineEdit>(form, "Text1");

        dirList->setPath(dir.path());
        QCOMPARE(files->path(), dir.path());
        clickFile(files, u"A.DAT"_qs);
        QCOMPARE(text1->text(), u"A.DAT"_qs);
        QCOMPARE(form.formState().fn, dir.filePath(u"A.DAT"_qs));

        // Opening another directory afterwards keeps the file already chosen.
        openDirectory(dirList, sub);
        QCOMPARE(dirList->path(), sub);
        QCOMPARE(files->path(), sub);
        QCOMPARE(form.formState().fn, dir.filePath(u"A.DAT"_qs));

        // Typing composes from the directory open now.
        text1->clear();
        QCOMPARE(form.formState().fn, sub + u'/');
        QTest::keyClicks(text1, u"NEW.DAT"_qs);
        QCOMPARE(form.formState().fn, sub + u"/NEW.DAT"_qs);

        // A single click on an entry only highlights it.
        openDirectory(dirList, dir.path());
        QListWidgetItem *subItem = dirList->item(dirList->count() - 1);
        QTest::mouseClick(dirList->viewport(), Qt::LeftButton, {}, dirList->visualItemRect(subItem).center());
        QCOMPARE(dirList->path(), dir.path());
    }

    void a_file_of_the_same_name_in_another_directory_is_that_file()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(u"sub"_qs));
        writeFile(dir.filePath(u"G.DAT"_qs));
        writeFile(dir.filePath(u"sub/G.DAT"_qs));

        Form1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *dirList = control<DirList>(form, "Dir1");
        auto *files = control<FileList>(form, "File1");
        dirList->setPath(dir.path());
        clickFile(files, u"G.DAT"_qs);
        QCOMPARE(form.formState().fn, dir.filePath(u"G.DAT"_qs));
        dirList->setPath(dir.filePath(u"sub"_qs));
        clickFile(files, u"G.DAT"_qs);
        QCOMPARE(form.formState().fn, dir.filePath(u"sub/G.DAT"_qs));
    }

    void arrow_keys_in_the_file_list_pick_files_and_a_refresh_keeps_a_typed_name()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(u"A.DAT"_qs));
        writeFile(dir.filePath(u"B.DAT"_qs));

        Form1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        control<DirList>(form, "Dir1")->setPath(dir.path());
        auto *files = control<FileList>(form, "File1");
        auto *text1 = control<QLineEdit>(form, "Text1");
        clickFile(files, u"A.DAT"_qs);
        QTest::keyClick(files, Qt::Key_Down);
        QCOMPARE(text1->text(), u"B.DAT"_qs);
        QCOMPARE(form.formState().fn, dir.filePath(u"B.DAT"_qs));

        text1->setText(u"NEW.DAT"_qs);
        writeFile(dir.filePath(u"C.DAT"_qs));
        QTRY_COMPARE(files->count(), 3);
        QCOMPARE(text1->text(), u"NEW.DAT"_qs);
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
        QVERIFY(QDir(dir.path()).mkdir(u"folder.dat"_qs));

        Form1 form;
        control<DirList>(form, "Dir1")->setPath(dir.path());
        auto *files = control<FileList>(form, "File1");
        QCOMPARE(files->fileNames(), (QStringList{u"A.DAT"_qs, u"b.dat"_qs, u"c.txt"_qs, u"d"_qs}));

        auto *combo = control<QComboBox>(form, "Combo1");
        combo->setCurrentIndex(0);
        emit combo->activated(0); // the user picks "*.dat" from the list
        QCOMPARE(files->fileNames(), (QStringList{u"A.DAT"_qs, u"b.dat"_qs}));

        // Typing a pattern changes nothing until an item is picked.
        combo->setEditText(u"*.txt"_qs);
        QCOMPARE(files->fileNames(), (QStringList{u"A.DAT"_qs, u"b.dat"_qs}));
        QCOMPARE(combo->count(), 2);
    }

    void the_file_list_follows_files_appearing_and_vanishing()
    {
        QTemporaryDir dir;
        Form1 form;
        control<DirList>(form, "Dir1")->setPath(dir.path());
        auto *files = control<FileList>(form, "File1");
        QVERIFY(files->fileNames().isEmpty());
        writeFile(dir.filePath(u"G.DAT"_qs));
        QTRY_COMPARE(files->fileNames(), QStringList{u"G.DAT"_qs});
        QFile::remove(dir.filePath(u"G.DAT"_qs));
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
        QTest::keyClicks(control<QLineEdit>(form, "Text1"), u"A.DAT"_qs);
        QCOMPARE(form.formState().fn, composeDataPath(home, u"A.DAT"_qs));
        QVERIFY(form.formState().fn != u"/A.DAT"_qs || home == u"/"_qs);
    }

    // The open folder removed and made again with other files: opening its entry in Dir1
    // again shows them at once.
    void opening_the_open_folder_again_lists_it_afresh()
    {
        QTemporaryDir dir;
        const QString shown = dir.filePath(u"shown"_qs);
        QVERIFY(QDir().mkdir(shown));
        QVERIFY(QDir().mkdir(shown + u"/old sub"_qs));
        writeFile(shown + u"/OLD.DAT"_qs);

        Form1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *dirs = control<DirList>(form, "Dir1");
        auto *files = control<FileList>(form, "File1");
        dirs->setPath(shown);
        QCOMPARE(files->fileNames(), QStringList{u"OLD.DAT"_qs});

        QVERIFY(QDir(shown).removeRecursively());
        QVERIFY(QDir().mkdir(shown));
        QVERIFY(QDir().mkdir(shown + u"/new sub"_qs));
        writeFile(shown + u"/NEW.DAT"_qs);
        openDirectory(dirs, shown);
        QCOMPARE(files->fileNames(), QStringList{u"NEW.DAT"_qs});
        QVERIFY(!dirs->findItems(u"new sub"_qs, Qt::MatchEndsWith).isEmpty());
        QVERIFY(dirs->findItems(u"old sub"_qs, Qt::MatchEndsWith).isEmpty());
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
        text2->setPlainText(u"3,10,20,30"_qs);

        form.surface().filledBox(1500, 1500, 3000, 3000, Rgb{255, 0, 0});
        form.surface().printText(u"消息"_qs);
        // On a label: not the bare window, nothing is cleared.
        QTest::mouseDClick(control(form, "Label2"), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(colorsAreClose(form.surface().colourAt(2250, 2250), QColor(255, 0, 0)));

        QTest::mouseDClick(&form, Qt::LeftButton, {}, QPoint(300, 150));
        QCOMPARE(form.surface().colourAt(2250, 2250), QColor(Qt::white));
        QCOMPARE(form.surface().currentY(), 0.0);
        QCOMPARE(text2->toPlainText(), u"3,10,20,30"_qs);

        form.surface().filledBox(1500, 1500, 3000, 3000, Rgb{255, 0, 0});
        QTest::mouseDClick(text2->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(text2->toPlainText(), QString());
        QVERIFY(colorsAreClose(form.surface().colourAt(2250, 2250), QColor(255, 0, 0)));
    }

    void both_exit_buttons_close_the_window_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Command4") << u"Command4"_qs;
        QTest::newRow("Command9") << u"Command9"_qs;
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
        writeFile(dir.filePath(u"G.DAT"_qs), "4\r\n-2000\r\n1999\r\n5\r\n-7\r\n");

        Form1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        control<DirList>(form, "Dir1")->setPath(dir.path());
        auto *text1 = control<QLineEdit>(form, "Text1");
        auto *label2 = control(form, "Label2");

        // A chart stays below the label.
        text1->setText(u"G.DAT"_qs);
        QTest::mouseClick(control(form, "Command3"), Qt::LeftButton);
        QVERIFY(label2->isVisible());

        // A message at the top left would be half hidden by it.
        text1->setText(u"MISSING.DAT"_qs);
        QTest::mouseClick(control(form, "Command3"), Qt::LeftButton);
        QTRY_VERIFY(!label2->isVisible());
        // The whole line is there to read, in the chart's grid colour, where the label was.
        const QImage seen = form.grab().toImage();
        const qreal ratio = seen.devicePixelRatio();
        int messagePixels = 0;
        for (int y = 8; y < 25; ++y)
            for (int x = 16; x < 200; ++x)
                messagePixels += colorsAreClose(seen.pixelColor(QPoint(x, y) * ratio), QColor(0, 100, 100), 40);
        QVERIFY(messagePixels > 30);
        QTest::mouseDClick(&form, Qt::LeftButton, {}, QPoint(300, 15));
        QTRY_VERIFY(label2->isVisible());

        // The count dialog asks again after printing why; the message is readable meanwhile.
        QList<bool> labelShownAtEachQuestion;
        DialogScript answers([&](int index, const QInputDialog &) -> std::optional<QString> {
            labelShownAtEachQuestion << label2->isVisible();
            return index == 0 ? u"801"_qs : std::optional<QString>();
        });
        text1->setText(u"NEW.DAT"_qs);
        QTest::mouseClick(control(form, "Command1"), Qt::LeftButton);
        QCOMPARE(labelShownAtEachQuestion, (QList<bool>{true, false}));
    }

    void charts_stay_one_device_pixel_thin_at_the_screen_ratio()
    {
        // Run again by the suite with QT_SCALE_FACTOR=2: the same logical layout, twice the pixels.
        const qreal wanted = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                                 ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                                 : 1.0;
        QTemporaryDir dir;
        writeFile(dir.filePath(u"G.DAT"_qs), "2\r\n-2000\r\n1999\r\n");

        Form1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.devicePixelRatioF(), wanted);
        QCOMPARE(form.size(), QSize(605, 446));
        control<DirList>(form, "Dir1")->setPath(dir.path());
        control<QLineEdit>(form, "Text1")->setText(u"G.DAT"_qs);
        QTest::mouseClick(control(form, "Command3"), Qt::LeftButton);

        const QImage &image = form.surface().image();
        QCOMPARE(image.devicePixelRatio(), wanted);
        QCOMPARE(image.size(), QSize(qRound(605 * wanted), qRound(446 * wanted)));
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
        texts << u"生成多少个数据？限于窗口的大小会限制作图空间，请别超过800个。设定"_qs
              << u"数据个数太多名为的文件没找到的文件是个坏文件磁盘已经写满文件已刷新"_qs
              << u"的文件无法打开的文件数据有误数据个数太少，无法作图数据全部相同，无法作图"_qs
              << u"数据之和为零，无法作饼图窗口太小，无法作饼图的文件无法写入请输入一个数"_qs;
        QString missing;
        for (const QString &text : texts)
            for (char32_t c : text.toUcs4())
                if (c > 0x7f && !metrics.inFontUcs4(c) && !missing.contains(QString::fromUcs4(&c, 1)))
                    missing += QString::fromUcs4(&c, 1);
        QVERIFY2(missing.isEmpty(),
                 qPrintable(u"the window font '"_qs + info.family() + u"' cannot show: "_qs + missing
                            + u" - install the Debian package fonts-wqy-microhei (make test does)"_qs));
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
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
