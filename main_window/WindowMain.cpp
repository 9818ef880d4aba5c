// SPDX-License-Identifier: MIT
// The window's start, in a module of its own that the program loads only when it opens a
// window: the command line that draws a chart into a file then never loads Qt Widgets.

#include "Application.h"
#include "Form1.h"

#include <QApplication>

#include <cstdio>

extern "C" Q_DECL_EXPORT int quorvaneWindowMain(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList files = QApplication::arguments().mid(1);
    if (files.size() > 1) {
        std::fputs("只能打开一个数据文件：quorvane [FILE]。用 quorvane --help 查看用法。\n", stderr);
        return 2;
    }
    setUpApplication(app);

    Form1 window;
    if (!files.isEmpty())
        window.openDataFile(files.constFirst());
    window.show();
    return app.exec();
}
