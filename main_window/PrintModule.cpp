// SPDX-License-Identifier: MIT
// Printing, in a module of its own: Qt's print support is a large library, and loading it with
// the window made every start slower for a menu item most sessions never use. The window loads
// this module the first time 打印… is chosen.

#include "PrintModule.h"

#include <QPrintDialog>
#include <QPrinter>

#include <type_traits>

extern "C" Q_DECL_EXPORT bool quorvaneAskAndPrint(QWidget *parent, const QString &title,
                                                  const PrintPages &print)
{
    static_assert(std::is_same_v<decltype(&quorvaneAskAndPrint), AskAndPrint>);
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(title);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    print(printer, printer.outputFileName());
    return true;
}
