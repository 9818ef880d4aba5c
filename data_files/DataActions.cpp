#include "DataActions.h"

#include "DataFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

const QString SourceFileName = QStringLiteral("Velstrand.cpp");

// A uniform real in [0, 1) from the generator's own 32 bits: k / 2^32 is exact in a double
// and never reaches 1, which the standard distributions do not promise on every library.
double uniformUnit(std::mt19937 &random)
{
    return double(random()) / 4294967296.0;
}

// Every line of a text, each ended by CR LF, the last one too even when the file lacks it.
QString withCrLfLineEnds(const QString &text)
{
    QString result;
    result.reserve(text.size() + text.size() / 16);
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        result += QStringView(text).sliced(lineStart, i - lineStart);
        result += u"\r\n";
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        lineStart = i + 1;
    }
    if (lineStart < text.size()) {
        result += QStringView(text).sliced(lineStart);
        result += u"\r\n";
    }
    return result;
}

} // namespace

void reportWriteFailure(DrawingSurface &surface, WriteStatus status, const QString &path)
{
    if (status == WriteStatus::DiskFull)
        surface.printText(u"磁盘已经写满"_qs);
    else
        surface.printText({u"名为"_qs, path, u"的文件无法写入"_qs});
}

void generateDataFile(FormState &state, DrawingSurface &surface, const AskText &ask,
                      std::mt19937 &random)
{
    if (state.fn.isEmpty())
        return;

    double count = 0;
    for (;;) {
        const std::optional<QString> answer =
            ask(u"生成多少个数据？限于窗口的大小会限制作图空间，请别超过800个。"_qs, u"设定"_qs, u"50"_qs);
        surface.clear();
        if (!answer)
            return; // cancelled: the old file, if any, stays as it is
        const std::optional<double> number = leadingNumber(*answer);
        if (!number) {
            surface.printText(u"请输入一个数"_qs);
            continue;
        }
        if (*number > MaxCount) {
            surface.printText(u"数据个数太多"_qs);
            continue;
        }
        count = *number;
        break;
    }
    state.DataCount = count;

    std::vector<int> values(size_t(valueCountFor(count)));
    for (int &value : values)
        value = int(std::floor(uniformUnit(random) * 4000 - 2000));

    const WriteStatus status = writeFileAtomically(state.fn, generatorFileBytes(count, values));
    if (status != WriteStatus::Ok)
        reportWriteFailure(surface, status, state.fn);
}

std::optional<QString> readIntoTextView(FormState &state, DrawingSurface &surface)
{
    if (state.fn.isEmpty())
        return std::nullopt;

    const DataFileContent content = readDataFile(state.fn);
    if (content.count)
        state.DataCount = *content.count;
    switch (content.status) {
    case ReadStatus::Missing:
        surface.printText({u"名为"_qs, state.fn, u"的文件没找到"_qs});
        return QString();
    case ReadStatus::NoPermission:
        surface.printText({u"名为"_qs, state.fn, u"的文件是个坏文件"_qs});
        return QString();
    case ReadStatus::TooMany:
        surface.printText(u"数据个数太多"_qs);
        return QString();
    case ReadStatus::NotAFile:
    case ReadStatus::Malformed:
    case ReadStatus::Ok:
        break; // a file that ends early shows what was read so far, quietly
    }

    if (!content.count)
        return QString();
    std::copy(content.values.begin(), content.values.end(), state.Values.begin() + 1);
    return dataLineText(*content.count, content.values);
}

WriteBackResult writeTextBack(const FormState &state, DrawingSurface &surface, const QString &text,
                              bool textIsNew)
{
    if (state.fn.isEmpty())
        return WriteBackResult::NoFile;
    if (!textIsNew) {
        // Writing again would put the status message, or nothing, in place of the data.
        surface.printText(u"请先改动右边框中的文件内容"_qs);
        return WriteBackResult::NothingNew;
    }
    const WriteStatus status = writeFileAtomically(state.fn, text.toUtf8() + "\r\n");
    if (status != WriteStatus::Ok) {
        reportWriteFailure(surface, status, state.fn);
        return WriteBackResult::Failed;
    }
    return WriteBackResult::Written;
}

std::optional<QString> readSourceFile(DrawingSurface &surface, const QString &programDirectory)
{
    QString path = programDirectory;
    if (!path.endsWith(u'/'))
        path += u'/';
    path += SourceFileName;

    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        surface.printText({u"名为"_qs, path, u"的文件没找到"_qs});
        return std::nullopt;
    }
    return withCrLfLineEnds(QString::fromUtf8(file.readAll()));
}
