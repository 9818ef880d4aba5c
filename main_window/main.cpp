// SPDX-License-Identifier: MIT
// The program: `quorvane --chart ...` draws a chart into a file, `quorvane [FILE]` opens the
// window.

#include "Application.h"
#include "ChartCommandLine.h"
#include "Form1.h"

#include <QApplication>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    // The command line (--chart, --help, --version) ends before any application object exists,
    // so it needs no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (isChartCommandLine(arguments))
        return runChartCommandLine(arguments);

    // Everything else is the window. Qt takes its own options (-style, -platform ...) from the
    // arguments; what is left is the data file to open, if any.
    QApplication app(argc, argv);
    const QStringList files = QApplication::arguments().mid(1);
    if (files.size() > 1)
        return usageError(u"只能打开一个数据文件：quorvane [FILE]。"_s);
    setUpApplication(app);

    Form1 window;
    if (!files.isEmpty())
        window.openDataFile(files.constFirst());
    window.show();
    return app.exec();
}
