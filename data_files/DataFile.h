// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <random>
#include <vector>

#include <sys/types.h>

class QFile;

// The data file: a count N, then N numbers. Fields end at a comma, a line end (CR LF, a lone
// LF or a lone CR) or the end of the file; spaces and tabs around a field are not part of it;
// an empty field reads as 0. Numbers are read and written in the C locale whatever the
// desktop's locale, so a German desktop still writes 12.5 and reads 12,5 as two fields.

// The largest count of values any action accepts: 800 is accepted, 801 is not.
inline constexpr int MaxCount = 800;

// How many values a count asks for: the whole part of it, none below 1.
int valueCountFor(double count);

// Reads one field's text as a number: optional sign, digits with an optional decimal point,
// optional exponent. Hexadecimal, inf and nan are not numbers, nor is anything beyond
// double range.
std::optional<double> parseNumber(QByteArrayView field);
// The same for a value, which must also fit a single-precision real.
std::optional<float> parseValue(QByteArrayView field);

// The number at the start of a text, leading spaces skipped, as the count dialog's answer is
// read: "50 numbers" gives 50. Empty when the text does not start with a number. What a Chinese
// input method types counts the same: full-width digits, signs, point and spaces ("５０").
std::optional<double> leadingNumber(const QString &text);

// Shortest plain-decimal text that reads back to the same number: 50, -1234, 12.5, 0.5.
QString countText(double count);
QString valueText(float value);

// The longest field the reader takes, blanks included. The longest number the program writes is
// a count of some 330 digits (a double in plain decimals); nobody types one three times that
// long. A longer field, say a gigabyte of leading zeros, ends the reading as if the file ended
// there, so that no file makes an action read more than about MaxCount + 1 fields of this size.
inline constexpr qsizetype MaxFieldBytes = 1024;

enum class ReadStatus {
    Ok,
    Missing,      // no such file
    NoPermission, // the file is there but may not be read
    NotAFile,     // a directory, a pipe, a device: only regular files are opened
    NotUtf8Name,  // the path holds a name that is no UTF-8 (FileNames.h): it names no file here
    TooMany,      // the count is above MaxCount; no values were read
    Malformed,    // the count or a value is not a number, or the file ends before N values
    TooLarge,     // a text file larger than the program shows (readTextFile); nothing was read
};

// A file opened for reading, or why it was not. Opening never waits: a named pipe or a device
// swapped in at the path is opened without blocking, recognised by its descriptor and closed
// again, so whatever stands at the path by the time it is opened is what is checked.
struct OpenedFile
{
    ReadStatus status = ReadStatus::Ok; // Ok, Missing, NoPermission or NotAFile
    std::unique_ptr<QFile> file;        // open for reading, unbuffered, when status is Ok
};

// Opens a regular file for reading; anything else at the path is refused. The descriptor
// stays non-blocking, so even a file that only claims to be regular (as some under /proc do)
// cannot hold a read for longer than the read itself. A path holding a name that is no UTF-8
// is refused as it stands: opened by the name it would decode to, it would be another file.
OpenedFile openRegularFile(const QString &path);

struct DataFileContent
{
    ReadStatus status = ReadStatus::Ok;
    std::optional<double> count; // set once the count was read
    std::vector<float> values;   // the values read, all of them or as far as the reading got
};

// Reads a data file: the count, the MaxCount check, then the count's worth of values;
// anything after them is not read at all. A field longer than any number anyone writes ends
// the reading as malformed, so a read costs the same whatever the file's size.
DataFileContent readDataFile(const QString &path);

// The first thing that makes a file no valid data file, in the order the file is read, or
// what keeps the text view from showing all of it.
struct DataFileFault
{
    enum Kind {
        None,
        Empty,          // the file holds no field at all
        BlankFirstLine, // the count's line is blank
        EmptyCount,     // the count's field is empty, and a comma follows it
        NotANumber,     // field `field`, spelled `text`, is no number
        FullWidthComma, // the same, and it holds the full-width comma "，" where "," was meant
        OutOfRange,     // field `field` is number text beyond what a count or a value may be
        TooLong,        // field `field` is longer than any number: it and what follows are not shown
        TooManyFields,  // the file goes on beyond what the view shows: `field` - 1 fields are shown
        FewerValues,    // the count (`text`) asks for more values than the `values` that follow it
        MoreValues,     // `values` values follow the count (`text`), more than it asks for
    };
    Kind kind = None;
    int field = 0; // 1 for the count, 2 for the first value, and so on
    QString text;
    int values = 0;
};

// The most of a file the text view takes: twice the largest data file in fields, and text enough
// for all of them spelled at length. A longer file is shown only as far as these reach.
inline constexpr int MaxShownFields = 2 * (MaxCount + 1);
inline constexpr qsizetype MaxShownBytes = 64 * 1024;

// A data file as the text view shows it: every field as the file spells it, bad ones too, so
// that writing the view back loses nothing.
struct DataFileText
{
    DataFileContent content; // the count and the values, read exactly as a chart reads them
    // Every field, trimmed of the blanks around it, joined by commas, the count's first: the
    // line the view shows. Blank lines at the end of the file, beyond the count's values, are
    // line ends and no fields. No field at all when the file is missing, cannot be opened, is
    // empty, or its count is above MaxCount.
    QString line;
    qsizetype fieldCount = 0;
    // Whether `line`, written back, gives the file's fields exactly: false when the file goes
    // on beyond what is shown, or holds bytes that are no UTF-8 text.
    bool whole = true;
    DataFileFault fault;

    QStringList fields() const { return fieldCount == 0 ? QStringList() : line.split(u','); }
};

// Reads a data file from its start to its end, one field after another, as the lesson reads it:
//
//     DataFileReader in(fn);   // open the file
//     in.readCount();          // the count N
//     in.readValue();          // N times: the next value
//     in.finish();             // close it, and tell what is wrong with it, if anything
//
// Only a regular file is opened, and opening never waits (openRegularFile). Every field is kept
// as the file spells it, for the text view, which shows them all: finish() also reads the fields
// that follow the N values. A reader that goes out of scope closes its file too.
class DataFileReader
{
public:
    explicit DataFileReader(const QString &path);
    ~DataFileReader();
    DataFileReader(const DataFileReader &) = delete;
    DataFileReader &operator=(const DataFileReader &) = delete;

    // Ok while reading may go on; otherwise why it stopped: the file could not be opened, its
    // count is above MaxCount, or a field is no number or missing.
    ReadStatus status() const;
    // Field 1: the count N. Empty when it is no number, or above MaxCount (status() tells).
    std::optional<double> readCount();
    // How many values the count read asks for: its whole part, none below 1; 0 before the count.
    int valueCount() const;
    // The next of the valueCount() values. Empty when it is no number or the file ends first,
    // and once all of them are read.
    std::optional<float> readValue();
    // The field read last, as the file spells it, without the blanks around it.
    QString fieldText() const;
    // The count and the values read so far.
    const DataFileContent &content() const;

    // Reads the rest: any values not read yet, then the fields after them, as far as the text
    // view shows a file. Closes the file.
    DataFileText finish();

private:
    struct Reading;
    std::unique_ptr<Reading> d;
};

DataFileText readDataFileText(const QString &path);

enum class WriteStatus {
    Ok,
    DiskFull,
    Failed,
    NotUtf8Name, // the path holds a name that is no UTF-8: nothing was written, no file made
    OutOfMemory, // the bytes to write could not be made (a picture's encoder had no memory)
};

// Writes a data file from its start to its end, as the lesson writes it:
//
//     DataFileWriter out(fn);   // open the file
//     out.writeNumber(N);       // the count, on a line of its own
//     out.writeNumber(value);   // N times: each value on a line of its own
//     out.finish();             // close it
//
// Until finish() the file stays as it was; finish() puts everything written in its place at
// once, with writeFileAtomically, so that a full disk or a failed write never leaves half a file.
class DataFileWriter
{
public:
    explicit DataFileWriter(const QString &path) : m_path(path) {}

    // The number in plain decimals (50, 12.5, -1234), then CR LF.
    void writeNumber(double number);
    // The text as it stands, in UTF-8, then CR LF.
    void writeLine(const QString &text);
    WriteStatus finish();

private:
    QString m_path;
    QByteArray m_bytes;
};

// Replaces the file whole, or leaves the old one untouched: the bytes go to a temporary file
// beside it, with a short name of its own so that a file whose name is as long as the file
// system allows can be written too, which takes the file's place only once everything is
// written and synced. The replaced file's mode (and, where allowed, its owner) carries over.
//
// A symlink is written through to its target only where the kernel would follow it when the
// file is opened (fs.protected_symlinks): not a link in a sticky world-writable folder, such as
// /tmp, that belongs neither to the user nor to the folder's owner. Anyone may plant a link
// there, named as the user's next file and leading to a file of the user's elsewhere; writing
// through it would replace that file. Only a regular file is ever replaced.
WriteStatus writeFileAtomically(const QString &path, QByteArrayView bytes);

// The same safe replacement for a writer that writes a file by its name, such as a printer
// printing into a PDF file:
//
//     ReplacingFile file(path);          // a temporary file beside the file the path names
//     ... the writer writes file.temporaryPath() ...
//     file.commit();                     // it takes the file's place
//
// A ReplacingFile that is not committed removes its temporary file; the old file stays as it
// was. The writer must say whether it wrote everything: a printer does not, so its file is
// checked before commit().
class ReplacingFile
{
public:
    explicit ReplacingFile(const QString &path);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    // Ok while the temporary file is there to be written; otherwise why there is none.
    WriteStatus status() const { return m_status; }
    // Empty when the folder's name cannot be given to a writer as text.
    QString temporaryPath() const;
    // Appends to the temporary file; false, with status() telling why, when that fails.
    bool write(QByteArrayView bytes);
    // Syncs the temporary file, gives it the old file's mode and owner, and renames it over
    // the old file.
    WriteStatus commit();
    // Why a writer that stopped short without saying why did: DiskFull when the file system
    // has no room left, else Failed.
    WriteStatus whyIncomplete() const;

private:
    WriteStatus fail(int error);

    WriteStatus m_status = WriteStatus::Ok;
    QByteArray m_target;    // the file replaced, the links to it followed
    QByteArray m_directory; // where it and the temporary file are
    QByteArray m_temporary; // empty once renamed, or when there is none
    int m_fd = -1;
    bool m_replacing = false; // a file stands at m_target
    uid_t m_owner = 0;
    gid_t m_group = 0;
    mode_t m_mode = 0;
};

// The generator's shape, as DataFileWriter writes it: the count, then each value, one field a
// line, CR LF after each.
QByteArray generatorFileBytes(double count, const std::vector<int> &values);

// A file in a directory: exactly one separator between them, whether the directory is the root
// ("/" gives "/A.DAT") or not ("/work" gives "/work/A.DAT"). The name is taken as it stands; a
// name that is a full path already ("/home/student/A.DAT") is the file itself, wherever the
// directory is. Empty when there is no directory.
QString composeDataPath(const QString &directory, const QString &name);

// One random whole number from -2000 to 1999. r, with 0 <= r < 1, is made from the generator's
// own 32 bits (k / 2^32 is exact in a double and never reaches 1, which the standard
// distributions do not promise on every library); the value is the floor of r x 4000 - 2000.
int randomValue(std::mt19937 &random);

// The largest text file the program shows: its own longest source file is a twentieth of this.
inline constexpr qsizetype MaxTextFileBytes = qsizetype(1) << 20;

struct TextFile
{
    ReadStatus status = ReadStatus::Ok; // Ok, Missing, NoPermission, NotAFile, NotUtf8Name or TooLarge
    QString text;
};

// A text file for reading, such as the program's own source: every line ended by CR LF, the
// last one too even when the file lacks it. A file larger than MaxTextFileBytes is refused
// without being read, whatever it claims to be.
TextFile readTextFile(const QString &path);
