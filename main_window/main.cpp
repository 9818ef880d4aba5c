#include "ChartCommandLine.h"
#include "Form1.h"
#include "WindowLayout.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>

int main(int argc, char *argv[])
{
    // `quorvane --chart ...` draws into a file and ends before any application or widget
    // exists; so do --help and --version.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (isChartCommandLine(arguments))
        return runChartCommandLine(arguments);

    QApplication app(argc, argv);
    const QStringList files = QApplication::arguments().mid(1);
    if (files.size() > 1) {
        std::fputs("只能打开一个数据文件：quorvane [FILE]。用 quorvane --help 查看用法。\n", stderr);
        return 2;
    }
    // The window's font from the start, so that no control is first laid out in another one.
    QApplication::setFont(WindowLayout::windowFont());

    // Qt's own words (the text boxes' context menus, standard buttons) in Chinese too, when
    // the desktop has Qt's translations.
    QTranslator qtWords;
    if (qtWords.load(QLocale(QLocale::Chinese, QLocale::China), u"qtbase"_qs, u"_"_qs,
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtWords);

    Form1 window;
    if (!files.isEmpty())
        window.openDataFile(files.constFirst());
    window.show();
    return app.exec();
}
