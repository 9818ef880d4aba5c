// SPDX-License-Identifier: MIT
#include "Messages.h"

using namespace Qt::StringLiterals;

namespace Messages {

namespace {

// Every message about one file is built here: a fixed opening, then the path, then the verdict, so
// the path sits inside the sentence and not at its end.
QString aboutFile(const QString &path, const QString &verdict)
{
    return u"名为"_s + path + verdict;
}

} // namespace

QString tooMany()
{
    return u"数据个数太多"_s;
}

QString notANumber()
{
    return u"请输入一个数"_s;
}

QString negativeCount()
{
    return u"数据个数不能是负数"_s;
}

QString notFound(const QString &path)
{
    return aboutFile(path, u"的文件没找到"_s);
}

QString cannotOpen(const QString &path)
{
    return aboutFile(path, u"的文件无法打开"_s);
}

QString badFile(const QString &path)
{
    return aboutFile(path, u"的文件是个坏文件"_s);
}

QString malformed(const QString &path)
{
    return aboutFile(path, u"的文件数据有误"_s);
}

QString cannotWrite(const QString &path)
{
    return aboutFile(path, u"的文件无法写入"_s);
}

QString diskFull()
{
    return u"磁盘已经写满"_s;
}

QString nameNotUtf8()
{
    return u"文件名不是 UTF-8 编码，无法使用"_s;
}

QString tooFew()
{
    return u"数据个数太少，无法作图"_s;
}

QString allEqual()
{
    return u"数据全部相同，无法作图"_s;
}

QString zeroSum()
{
    return u"数据之和为零，无法作饼图"_s;
}

QString windowTooSmall()
{
    return u"窗口太小，无法作饼图"_s;
}

QString outOfMemory()
{
    return u"内存不足，无法作图"_s;
}

QString noChart()
{
    return u"请先作图"_s;
}

QString figureTooSmall()
{
    return u"图形尺寸太小，无法作图"_s;
}

QString fileRefreshed()
{
    return u"文件已刷新"_s;
}

QString nothingNew()
{
    return u"请先改动右边框中的文件内容"_s;
}

QString sourceCannotBeWrittenBack()
{
    return u"源程序不能写回数据文件"_s;
}

QString noFileNamed()
{
    return u"请先指定文件名"_s;
}

QString notTheWholeFile()
{
    return u"右边框显示的不是文件原来的全部内容，不能写回"_s;
}

QString editNotWrittenBack()
{
    return u"显示的数据已改动，还没有写回文件。要写回吗？"_s;
}

QString sourceTooLarge()
{
    return u"源程序文件太大，不能显示"_s;
}

QString outIsDataFile()
{
    return u"输出文件不能是数据文件本身"_s;
}

QString noDisplay()
{
    return u"没有图形显示，无法打开窗口。请在桌面上运行；没有桌面时在虚拟显示里运行："
           "xvfb-run -a quorvane [FILE]。不开窗口作图用 quorvane --chart（见 quorvane --help）。"_s;
}

QString cannotWriteOutput()
{
    return u"无法写入标准输出"_s;
}

namespace {

// A field as a message quotes it: a long one is cut short, so that the message stays a line.
QString quoted(const QString &text)
{
    // Counted in UTF-16 units: a field of 25 units shows its first 20, then an ellipsis, all
    // between full-width quotes. A field of 20 units or fewer is quoted whole.
    constexpr qsizetype Longest = 20;
    return u"“"_s + (text.size() > Longest ? text.first(Longest) + u"…"_s : text) + u"”"_s;
}

} // namespace

QString fault(const DataFileFault &fault)
{
    // Built once from fault.field and used only by the kinds that name a field. None, Empty,
    // BlankFirstLine, TooManyFields and the two count-mismatch kinds ignore it.
    const QString field = u"第 %1 个数据"_s.arg(fault.field);
    switch (fault.kind) {
    case DataFileFault::None:
        return {};
    case DataFileFault::Empty:
        return u"文件是空的"_s;
    case DataFileFault::BlankFirstLine:
        return u"第 1 行是空的"_s;
    case DataFileFault::EmptyCount:
        return field + u"是空的"_s;
    case DataFileFault::NotANumber:
        return field + quoted(fault.text) + u"不是数"_s;
    case DataFileFault::FullWidthComma:
        return field + quoted(fault.text) + u"里有全角逗号，请用半角逗号“,”分隔数据"_s;
    case DataFileFault::OutOfRange:
        return field + quoted(fault.text) + u"超出范围"_s;
    case DataFileFault::TooLong:
        // When the too-long field is the count (field 1), nothing was shown before it, so the
        // closing clause about the data before it is added only for field > 1.
        return field + u"太长"_s + (fault.field > 1 ? u"，只显示了它前面的数据"_s : QString());
    case DataFileFault::TooManyFields:
        // Here fault.field is the first field not shown, so one less were shown. With
        // MaxShownFields = 1602, field 1603 reads as 1602 shown.
        return u"文件太长，只显示了前 %1 个数据"_s.arg(fault.field - 1);
    case DataFileFault::FewerValues:
        // The first arg() fills %1 with the count as the file spells it, and the second fills %2
        // with the number of values that actually follow it.
        return u"个数写的是 %1，后面只有 %2 个数据"_s.arg(fault.text).arg(fault.values);
    case DataFileFault::MoreValues:
        return u"个数写的是 %1，后面有 %2 个数据"_s.arg(fault.text).arg(fault.values);
    }
    // Reached only when kind holds a value outside the listed enumerators, since every case above
    // returns.
    return {};
}

QString forChartRead(ReadStatus status, const QString &path)
{
    switch (status) {
    case ReadStatus::Ok:
        return {};
    case ReadStatus::Missing:
        return notFound(path);
    case ReadStatus::NotAFile:
    // A path that holds something but cannot be read gives one message, whatever the reason:
    // something other than a regular file, no permission, or too large.
    case ReadStatus::NoPermission:
    case ReadStatus::TooLarge:
        return cannotOpen(path);
    case ReadStatus::NotUtf8Name:
        return nameNotUtf8();
    case ReadStatus::TooMany:
        return tooMany();
    case ReadStatus::Malformed:
        return malformed(path);
    }
    return {};
}

QString forTextViewRead(const DataFileText &file, const QString &path)
{
    // A file that may not be read is "a bad file" to the text view, as it always was.
    if (file.content.status == ReadStatus::NoPermission)
        return badFile(path);
    // The check for no permission comes first, so it wins over any fault. Otherwise a fault is
    // told after the malformed message, joined by a full-width colon. With no fault, the message
    // is the same as a chart's read would give.
    if (file.fault.kind != DataFileFault::None)
        return malformed(path) + u"："_s + fault(file.fault);
    return forChartRead(file.content.status, path);
}

QString forWrite(WriteStatus status, const QString &path)
{
    switch (status) {
    case WriteStatus::Ok:
        return {};
    case WriteStatus::DiskFull:
        return diskFull();
    case WriteStatus::Failed:
        return cannotWrite(path);
    case WriteStatus::NotUtf8Name:
        return nameNotUtf8();
    case WriteStatus::OutOfMemory:
        return outOfMemory();
    }
    return {};
}

QString forSourceRead(ReadStatus status, const QString &path)
{
    switch (status) {
    case ReadStatus::Ok:
        return {};
    case ReadStatus::TooLarge:
        return sourceTooLarge();
    case ReadStatus::NotUtf8Name:
        return nameNotUtf8();
    default:
        // Besides Missing, this also covers NoPermission, NotAFile and the data-file statuses,
        // which all read as "not found" here.
        return notFound(path); // missing, or nothing to read there
    }
}

namespace {

// The messages of the text view and the count dialog, each fault with a field of its own.
QStringList dataMessages()
{
    // These messages take no path. The fault messages are added after them.
    QStringList messages{negativeCount(),  notTheWholeFile(), editNotWrittenBack(), nameNotUtf8(),
                         sourceTooLarge(), outIsDataFile(),   noDisplay(),          cannotWriteOutput()};
    // The loop relies on the enumerators' order from Empty to MoreValues. None is left out because
    // it gives an empty text. The sample fault fills every placeholder: field 4, six values, and a
    // text holding a full-width comma and full-width digits.
    for (int kind = DataFileFault::Empty; kind <= DataFileFault::MoreValues; ++kind)
        messages.append(fault({DataFileFault::Kind(kind), 4, u"温度，１２"_s, 6}));
    return messages;
}

} // namespace

QStringList all(const QString &path)
{
    // The messages that name a file take `path`. Because None is left out, the list holds no empty
    // message.
    return dataMessages()
        + QStringList{tooMany(),     notANumber(),    notFound(path),    cannotOpen(path),
                      badFile(path), malformed(path), cannotWrite(path), diskFull(),
                      tooFew(),      allEqual(),      zeroSum(),         windowTooSmall(),
                      outOfMemory(), fileRefreshed(), nothingNew(),      sourceCannotBeWrittenBack(),
                      noFileNamed(), noChart(),       figureTooSmall()};
}

} // namespace Messages
