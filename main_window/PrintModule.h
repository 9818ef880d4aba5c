// SPDX-License-Identifier: MIT
#pragma once

// What the printing module (PrintModule.cpp, quorvane_print.so) offers the window: the print
// dialog and the printer it sets up. The window loads the module only when it prints.

#include <QString>

#include <functional>

class QPagedPaintDevice;
class QWidget;

// Draws the chart onto the pages of a printer; `outputFile` is the PDF file it writes, if any.
using PrintPages = std::function<void(QPagedPaintDevice &pages, const QString &outputFile)>;

// Shows the print dialog, titled `title`, over `parent`; once a printer is chosen, prints with
// `print`. False when the dialog was cancelled.
using AskAndPrint = bool (*)(QWidget *parent, const QString &title, const PrintPages &print);
