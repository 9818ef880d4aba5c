// SPDX-License-Identifier: MIT
#include "ChartCommandLine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include <dlfcn.h>

namespace {

// The window's module: beside the program in the build tree, in the library folder once
// installed (QUORVANE_WINDOW_MODULE_DIR, relative to the program's folder).
QString windowModule()
{
    const QDir programDirectory =
        QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absoluteDir();
    const QString name = QStringLiteral("quorvane_window.so");
    for (const QString &candidate :
         {programDirectory.filePath(name),
          programDirectory.filePath(QStringLiteral(QUORVANE_WINDOW_MODULE_DIR "/") + name)}) {
        if (QFileInfo(candidate).isFile())
            return QDir::cleanPath(candidate);
    }
    return programDirectory.filePath(name);
}

} // namespace

int main(int argc, char *argv[])
{
    // `quorvane --chart ...` draws into a file and ends before any application or widget
    // exists; so do --help and --version.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (isChartCommandLine(arguments))
        return runChartCommandLine(arguments);

    // Everything else opens the window, whose code (and Qt Widgets) is loaded only now.
    const QByteArray module = QFile::encodeName(windowModule());
    void *window = dlopen(module.constData(), RTLD_NOW | RTLD_LOCAL);
    using WindowMain = int (*)(int, char **);
    const auto windowMain =
        window ? reinterpret_cast<WindowMain>(dlsym(window, "quorvaneWindowMain")) : nullptr;
    if (!windowMain) {
        std::fprintf(stderr, "无法载入窗口模块 %s：%s\n", module.constData(), dlerror());
        return 1;
    }
    return windowMain(argc, argv);
}
