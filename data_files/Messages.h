// SPDX-License-Identifier: MIT
#pragma once

#include "DataFile.h"

#include <QString>
#include <QStringList>

// Every message the program prints, in one place, and which message each failure of a read or a
// write brings. The window, the data-file actions, the charts and the command line all take
// their words from here, so the same failure is always told in the same words.
namespace Messages {

// The count is above the largest the program accepts.
QString tooMany();
// The count dialog's answer does not start with a number.
QString notANumber();
// The count dialog's answer is below 0.
QString negativeCount();

// About the file named by `path`.
QString notFound(const QString &path);
QString cannotOpen(const QString &path);
QString badFile(const QString &path);
QString malformed(const QString &path);
QString cannotWrite(const QString &path);
QString diskFull();
// A name that is no UTF-8 (FileNames.h): the program cannot use it without taking it for another.
QString nameNotUtf8();

// Charts that cannot be drawn.
QString tooFew();
QString allEqual();
QString zeroSum();
QString windowTooSmall();
QString outOfMemory();
// A chart that leaves the window as a figure: there is none to take, or the drawing is too small
// to hold the chart whole with the labels of its figure.
QString noChart();
QString figureTooSmall();

// The text view.
QString fileRefreshed();
QString nothingNew();
QString sourceCannotBeWrittenBack();
QString noFileNamed();
// The view shows only part of a file, or not quite as the file spells it.
QString notTheWholeFile();
// Quitting while the view holds an edit that was not written back.
QString editNotWrittenBack();
// A source file larger than the viewers show.
QString sourceTooLarge();

// The command line: OUT is the data file FILE itself; the window is asked for where there is no
// display; standard output could not be written (a full disk, a closed pipe).
QString outIsDataFile();
QString noDisplay();
QString cannotWriteOutput();

// What is wrong with a data file and where, said after malformed(); empty for no fault.
QString fault(const DataFileFault &fault);

// What a chart's read of the data file says when it fails; empty for a read that succeeded.
QString forChartRead(ReadStatus status, const QString &path);
// What the text view's read says; empty for a valid data file. The view shows every field even
// of a broken file, so that the student can mend it and write it back, and this says what is
// wrong with it and where.
QString forTextViewRead(const DataFileText &file, const QString &path);
// What a failed write says; empty for a write that succeeded.
QString forWrite(WriteStatus status, const QString &path);
// What a source viewer says when it cannot show the source file at `path`; empty when it can.
QString forSourceRead(ReadStatus status, const QString &path);

// Every message, those about a file naming `path`: for checks that each one can be shown.
QStringList all(const QString &path);

} // namespace Messages
