// SPDX-License-Identifier: MIT
#include "Messages.h"

using namespace Qt::StringLiterals;

namespace Messages {

namespace {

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

QString forChartRead(ReadStatus status, const QString &path)
{
    switch (status) {
    case ReadStatus::Ok:
        return {};
    case ReadStatus::Missing:
        return notFound(path);
    case ReadStatus::NotAFile:
    case ReadStatus::NoPermission:
        return cannotOpen(path);
    case ReadStatus::TooMany:
        return tooMany();
    case ReadStatus::Malformed:
        return malformed(path);
    }
    return {};
}

QString forTextViewRead(ReadStatus status, const QString &path)
{
    // A file that may not be read is "a bad file" to the text view, as it always was.
    if (status == ReadStatus::NoPermission)
        return badFile(path);
    return forChartRead(status, path);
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
    }
    return {};
}

QStringList all(const QString &path)
{
    return {tooMany(),     notANumber(),    notFound(path),    cannotOpen(path),
            badFile(path), malformed(path), cannotWrite(path), diskFull(),
            tooFew(),      allEqual(),      zeroSum(),         windowTooSmall(),
            outOfMemory(), fileRefreshed(), nothingNew(),      sourceCannotBeWrittenBack(),
            noFileNamed()};
}

} // namespace Messages
