// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayList>
#include <QString>

// The program's arguments, taken apart by one parser before any application object exists:
//
//   quorvane [FILE]                                                  the window
//   quorvane --chart histogram|curve|pie [--size WxH] [--scale F] FILE OUT
//   quorvane --help | --version
//
// --chart draws the chart of the data file FILE as the window would draw it at that size, and
// writes its figure (ChartFigure.h) into OUT (.png, .svg or .pdf), and exits. It needs no widget
// and no display: the drawing surface draws into an image (or, for SVG and PDF, only records
// what is drawn), the labels' fonts come with Qt GUI's offscreen platform, and the files are
// written with Qt GUI's encoders.
//
// Options may be spelled with one dash as well as two (-help, -chart pie), as Qt's own
// programs take them; an unknown option is a usage error, whatever follows it. The window takes
// Qt's own options for it (-platform, -style, -display ...) and at most one FILE, and is not
// even tried without a display.

// What the arguments ask for.
struct ProgramStart
{
    bool window = false;        // open the window
    QString file;               // with this data file, if any
    QByteArrayList qtArguments; // for the window's application: the program's name, then Qt's options
    int exitStatus = 0;         // otherwise the program ends with this status
};

// Decides what the arguments (argv's bytes) ask for and does it, unless it is the window: the
// command line's exit status is 0 done, 1 the chart was refused or a file could not be written
// (the reason on standard error, OUT untouched), 2 a usage error. The window is refused with 1
// where there is no display to show it on.
ProgramStart runCommandLine(int argc, const char *const *argv);
