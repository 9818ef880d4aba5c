#pragma once

#include "DataFile.h"
#include "DrawingSurface.h"
#include "FormState.h"

#include <QString>

#include <functional>
#include <optional>
#include <random>

// The modal question of the count dialog: prompt, title and default answer in, the answer
// out, or nothing when the user cancelled.
using AskText = std::function<std::optional<QString>(const QString &prompt, const QString &title,
                                                     const QString &defaultAnswer)>;

// Says why a write failed, the same way for every file the program writes: a full disk, or
// the file at `path` that could not be written.
void reportWriteFailure(DrawingSurface &surface, WriteStatus status, const QString &path);

// Asks how many numbers to make and writes a data file of that many random whole numbers
// from -2000 to 1999 at fn. Cancelling writes nothing.
void generateDataFile(FormState &state, DrawingSurface &surface, const AskText &ask,
                      std::mt19937 &random);

// Reads the data file at fn as one comma-separated line for the text view: the new text of
// the view, or nothing when fn is empty and the view stays as it is.
std::optional<QString> readIntoTextView(FormState &state, DrawingSurface &surface);

enum class WriteBackResult {
    NoFile,     // fn is empty: nothing happened
    Written,    // the file now holds the text and a line end
    NothingNew, // the text was not changed since the last write-back: the file is left alone
    Failed,     // the write failed; the old file is whole and a message was printed
};

// Replaces the data file at fn with the text view's text and a line end. Line breaks in
// `text` are written as they stand.
WriteBackResult writeTextBack(const FormState &state, DrawingSurface &surface, const QString &text,
                              bool textIsNew);

// The main window's own source file from the program's directory, every line ended by CR LF,
// or nothing when it is missing (a message is printed then).
std::optional<QString> readSourceFile(DrawingSurface &surface, const QString &programDirectory);
