// SPDX-License-Identifier: MIT
// The program: `quorvane --chart ...` draws a chart into a file, `quorvane [FILE]` opens the
// window.

#include "Application.h"
#include "ChartCommandLine.h"
#include "Form1.h"

#include <QApplication>

#include <vector>

int main(int argc, char *argv[])
{
    // The command line takes every argument apart first, and does what it asks for before any
    // application object exists: --chart, --help and --version need no display, and the window
    // is not tried where there is none.
    const ProgramStart start = runCommandLine(argc, argv);
    if (!start.window)
        return start.exitStatus;

    // The window's application gets Qt's own options alone (-platform, -style ...): the data
    // file is not Qt's to read, even when it is named like one of them.
    std::vector<char *> qtArguments;
    for (const QByteArray &argument : start.qtArguments)
        qtArguments.push_back(const_cast<char *>(argument.constData()));
    int qtArgumentCount = int(qtArguments.size());
    qtArguments.push_back(nullptr);
    QApplication app(qtArgumentCount, qtArguments.data());
    setUpApplication(app);

    Form1 window;
    if (!start.file.isEmpty())
        window.openDataFile(start.file);
    window.show();
    return app.exec();
}
