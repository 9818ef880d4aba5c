// SPDX-License-Identifier: MIT
#pragma once

#include "DataFile.h"

#include <QString>

#include <array>

// The state every action of the window shares, for the whole run. It lives with the data files,
// not with the window, so that the data-file and chart libraries can take it without depending
// on the window's library.
struct FormState
{
    QString fn;           // full path of the current data file; composed by the file chooser only
    double DataCount = 0; // the count last asked for or read

    // Values[1..N] hold the values of the file last read; index 0 is never used. A chart
    // overwrites them with coordinates or angles, so every action that needs the data reads
    // the file again.
    std::array<float, MaxCount + 1> Values{};
};
