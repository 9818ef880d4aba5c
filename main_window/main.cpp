#include "Application.h"
#include "ChartCommandLine.h"
#include "Form1.h"

#include <QApplication>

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
    setUpApplication(app);

    Form1 window;
    if (!files.isEmpty())
        window.openDataFile(files.constFirst());
    window.show();
    return app.exec();
}
