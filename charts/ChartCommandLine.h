// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

// The charts without a window:
//
//   quorvane --chart histogram|curve|pie [--size WxH] [--scale F] FILE OUT
//
// draws the chart of the data file FILE as the window would draw it at that size, and writes its
// figure (ChartFigure.h) into OUT (.png, .svg or .pdf), and exits. It needs no widget and no
// display: the drawing surface draws into an image, the labels' fonts come with Qt GUI's
// offscreen platform, and the files are written with Qt GUI's encoders.

// Whether the arguments (the program's name first) are for the command line (--chart, --help,
// --version) rather than for the window.
bool isChartCommandLine(const QStringList &arguments);

// Runs the command line and returns the exit status: 0 done, 1 the chart was refused or OUT
// could not be written (the reason on standard error, OUT untouched), 2 a usage error.
int runChartCommandLine(const QStringList &arguments);

// Prints `why` and where to read the usage on standard error, and returns the exit status of a
// usage error, 2.
int usageError(const QString &why);
