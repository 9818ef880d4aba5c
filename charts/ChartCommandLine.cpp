// SPDX-License-Identifier: MIT
#include "ChartCommandLine.h"

#include "ChartExport.h"
#include "Charts.h"
#include "DrawingRecord.h"
#include "DrawnChart.h"
#include "FileNames.h"
#include "FormState.h"
#include "Messages.h"
#include "WindowFont.h"

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

constexpr const char *Version = "1.0";

// The window's starting size, in logical pixels: the size a chart is drawn for unless asked.
const QString StartingSize = u"605x446"_s;
// Limits of what is asked for, well beyond any screen. A PNG's pixels that still do not fit
// in memory are refused as the window refuses them. SVG and PDF take no pixels, so the side's
// limit is theirs: 16384 logical pixels are 12288 points, within the 14400 (200 inches) that a
// PDF page holds for its readers.
constexpr int LargestSide = 16384;
constexpr double LargestScale = 8;
constexpr qint64 LargestImageBytes = qint64(1) << 30;

using Chart = DrawnChart (*)(FormState &, DrawingSurface &);

// The surface of the command line: the window's own image surface, but a message is kept for
// standard error instead of being printed into the picture, which no one would see.
// For SVG and PDF it gets no image at all, and only records: what it would draw outside an
// image is nothing, so the record is the same.
class CommandLineSurface final : public RecordedImageSurface
{
public:
    CommandLineSurface(std::function<QSizeF()> outerSizeInPixels, bool keepRecord) :
        RecordedImageSurface(std::move(outerSizeInPixels))
    {
        m_recording = keepRecord; // a PNG needs the pixels alone
    }
    using RecordedImageSurface::printText;
    void printText(const QString &text) override { messages.append(text); }

    QStringList messages;
};

void printLine(std::FILE *stream, const QString &text)
{
    std::fputs(text.toUtf8().constData(), stream);
    std::fputc('\n', stream);
}

// Writes the help or the version on standard output, which may be a full disk or a closed
// pipe: then that is said, and the exit status is 1.
int printOutput(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        printLine(stderr, Messages::cannotWriteOutput());
        return 1;
    }
    return 0;
}

// Qt's help text with its few English words in Chinese, whatever translations are installed.
QString chineseHelp(const QCommandLineParser &parser)
{
    QString text = parser.helpText();
    const qsizetype synopsisEnd = text.indexOf(u" [options]"_s);
    if (text.startsWith(u"Usage: "_s) && synopsisEnd > 0)
        text.replace(0, synopsisEnd + 10, u"用法：quorvane [选项]"_s);
    text.replace(u"\nOptions:\n"_s, u"\n选项：\n"_s);
    text.replace(u"\nArguments:\n"_s, u"\n参数：\n"_s);
    return text;
}

// WxH in whole pixels, 605x446. Taken apart by hand: a regular expression would bring its
// compiler into every run of the command line.
std::optional<QSize> parseSize(const QString &text)
{
    const qsizetype x = text.indexOf(u'x', 0, Qt::CaseInsensitive);
    if (x < 0)
        return std::nullopt;
    const auto side = [](QStringView digits) -> int {
        if (digits.isEmpty() || digits.size() > 5
            || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return 0;
        return digits.toInt();
    };
    const QSize size(side(QStringView(text).left(x)), side(QStringView(text).sliced(x + 1)));
    if (size.width() < 1 || size.height() < 1 || size.width() > LargestSide || size.height() > LargestSide)
        return std::nullopt;
    return size;
}

// Plain decimals, 2 or 0.5 or .5: digits with at most one point. Read in the C locale, whose
// toDouble() would take "0,002" for 2 (a group separator), so anything else is refused first.
std::optional<double> parseScale(const QString &text)
{
    const bool plain = text.count(u'.') <= 1
        && std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })
        && std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c == u'.' || (c >= u'0' && c <= u'9'); });
    bool ok = false;
    const double scale = plain ? QLocale::c().toDouble(text, &ok) : 0;
    if (!ok || !std::isfinite(scale) || scale <= 0 || scale > LargestScale)
        return std::nullopt;
    return scale;
}

int usageError(const QString &why)
{
    printLine(stderr, why);
    printLine(stderr, u"用 quorvane --help 查看用法。"_s);
    return 2;
}

// What the parser found wrong, in Chinese. Its own words are English until an application
// installs Qt's translations, which none has yet; the option's name stands between quotes.
QString parseError(const QCommandLineParser &parser)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty())
        return u"未知的选项：%1"_s.arg(unknown.join(u", "_s));
    const QString error = parser.errorText();
    const QString option = error.section(u'\'', 1, 1);
    if (error.startsWith(u"Unexpected value"))
        return u"选项 %1 不带取值。"_s.arg(option);
    return u"选项 %1 缺少取值。"_s.arg(option);
}

// Whether two names lead to the same file, the links followed: the same device and inode. A
// name at which nothing stands yet leads to no file that exists.
bool sameFile(const QString &a, const QString &b)
{
    struct stat first
    {
    };
    struct stat second
    {
    };
    return ::stat(QFile::encodeName(a).constData(), &first) == 0
        && ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
}

// Whether the window could be shown: on the platform asked for (Qt's -platform, or
// QT_QPA_PLATFORM; a list separated by ';' is tried in turn), or by default on X11 or Wayland,
// there is a display to show it on. Platforms that draw without one (offscreen, vnc, eglfs ...)
// are left to Qt.
bool hasDisplay(const QString &platformOption, const QString &displayOption)
{
    const bool x11 = !displayOption.isEmpty() || !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const QString platforms =
        platformOption.isEmpty() ? qEnvironmentVariable("QT_QPA_PLATFORM") : platformOption;
    if (platforms.trimmed().isEmpty())
        return x11 || wayland;
    for (const QString &entry : platforms.split(u';', Qt::SkipEmptyParts)) {
        const QString name = entry.section(u':', 0, 0).trimmed();
        if (name == u"xcb" ? x11 : name.startsWith(u"wayland") ? wayland : true)
            return true;
    }
    return false;
}

int runChart(const QCommandLineParser &parser, const QString &chartName, const QString &sizeText,
             const QString &scaleText);

} // namespace

ProgramStart runCommandLine(int argc, const char *const *argv)
{
    ProgramStart start;
    // Every argument is text, and a file's name most of all: one that is no UTF-8 would be
    // read as another name (its bad bytes as U+FFFD), so it is refused as it stands.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        const QByteArrayView argument(argv[i]);
        if (i > 0 && !argument.isValidUtf8()) {
            start.exitStatus =
                usageError(Messages::nameNotUtf8() + u"："_s + legibleFileName(fileNameFromBytes(argument)));
            return start;
        }
        arguments.append(QString::fromUtf8(argument));
    }

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        u"Quorvane：生成并使用顺序数据文件，作三类统计图（曲线、直方、饼）。\n"
        "不带 --chart 时打开窗口，FILE 为要用的数据文件。\n"
        "带 --chart 时不开窗口，把 FILE 的图作成插图写进 OUT（按扩展名写成 .png、.svg 或 .pdf）后退出。\n"
        "插图里的图与窗口中同样大小时画的一模一样，只取图本身，不带窗口上的提示；上方是标题（文件名和图的种类"
        "）\n"
        "和一行数据概要（个数、最小、最大、平均），直方图和曲线图左边标出数值、下边标出第几个数据，\n"
        "饼图在占 3% 以上的各块旁标出所占的百分比。\n"
        "--size 给的是窗口的大小；命令行没有窗口边框，所以它也就是作图所用的窗口外部尺寸。\n"
        "图须整个画在这样大小的窗口里，直方图和曲线图的框还要放得下上下两边的数值，\n"
        "所以直方图和曲线图至少要 277x68，饼图在宽 605 时至少要高 256。\n"
        "SVG 和 PDF 直接由图形的矢量作成，不需要像素，--scale 只对 PNG 起作用。\n"
        "不能作图时（文件没找到、数据有误、数据太少、全部相同、和为零、窗口太小、图形尺寸太小）"
        "或 OUT 无法写入时\n"
        "在标准错误上说明原因，退出状态为 1，OUT 不被创建或改动；OUT 不能是 FILE 本身。用法错误的退出状态为 "
        "2。\n"
        "选项前写一个或两个减号都可以（-help、-chart pie）。没有图形显示时不打开窗口。\n"
        "例：quorvane --chart histogram A.DAT A_直方图.png"_s);
    const QCommandLineOption chartOption(u"chart"_s,
                                         u"要画的图：histogram（直方图）、curve（曲线图）或 pie（饼图）。"_s,
                                         u"histogram|curve|pie"_s);
    const QCommandLineOption sizeOption(
        u"size"_s, u"窗口的大小，宽x高，以逻辑像素计（默认 %1，窗口的初始大小）。"_s.arg(StartingSize),
        u"WxH"_s, StartingSize);
    const QCommandLineOption scaleOption(
        u"scale"_s,
        u"设备像素比，带小数点的普通小数（默认 1，至多 8）：PNG 的宽和高都是插图大小的 F 倍，"
        "线条仍是一个像素宽，文字按比例放大而清晰。"_s,
        u"F"_s, u"1"_s);
    const QCommandLineOption helpOption({u"h"_s, u"help"_s}, u"显示本帮助后退出。"_s);
    const QCommandLineOption versionOption({u"v"_s, u"version"_s}, u"显示版本后退出。"_s);
    parser.addOptions({chartOption, sizeOption, scaleOption, helpOption, versionOption});
    // Qt's own options for the window, passed on to its application; the help leaves them to Qt.
    QList<QCommandLineOption> qtOptions;
    for (const char *name : {"platform", "platformtheme", "display", "style", "stylesheet", "geometry",
                             "qwindowgeometry", "qwindowtitle"})
        qtOptions.append(QCommandLineOption(QString::fromLatin1(name), QString(), u"value"_s));
    qtOptions.append(QCommandLineOption(u"reverse"_s));
    for (QCommandLineOption &option : qtOptions) {
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    parser.addPositionalArgument(u"FILE"_s, u"数据文件。"_s);
    parser.addPositionalArgument(u"OUT"_s, u"要写的图形文件：.png、.svg 或 .pdf。"_s);

    if (!parser.parse(arguments)) {
        start.exitStatus = usageError(parseError(parser));
        return start;
    }
    if (parser.isSet(helpOption)) {
        start.exitStatus = printOutput(chineseHelp(parser));
        return start;
    }
    if (parser.isSet(versionOption)) {
        start.exitStatus = printOutput(u"quorvane %1\n"_s.arg(QString::fromLatin1(Version)));
        return start;
    }
    if (parser.isSet(chartOption)) {
        start.exitStatus =
            runChart(parser, parser.value(chartOption), parser.value(sizeOption), parser.value(scaleOption));
        return start;
    }
    if (parser.isSet(sizeOption) || parser.isSet(scaleOption)) {
        start.exitStatus = usageError(u"请用 --chart 指定要画的图：histogram、curve 或 pie。"_s);
        return start;
    }

    // The window.
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        start.exitStatus = usageError(u"只能打开一个数据文件：quorvane [FILE]。"_s);
        return start;
    }
    if (!hasDisplay(parser.value(u"platform"_s), parser.value(u"display"_s))) {
        printLine(stderr, Messages::noDisplay());
        start.exitStatus = 1;
        return start;
    }
    start.window = true;
    start.file = files.value(0);
    start.qtArguments.append(QByteArray(argv[0]));
    for (const QCommandLineOption &option : qtOptions) {
        if (!parser.isSet(option))
            continue;
        start.qtArguments.append('-' + option.names().constFirst().toUtf8());
        if (!option.valueName().isEmpty())
            start.qtArguments.append(parser.value(option).toUtf8());
    }
    return start;
}

namespace {

int runChart(const QCommandLineParser &parser, const QString &chartName, const QString &sizeText,
             const QString &scaleText)
{
    Chart chart = nullptr;
    if (chartName == u"histogram")
        chart = drawHistogram;
    else if (chartName == u"curve")
        chart = drawCurve;
    else if (chartName == u"pie")
        chart = drawPie;
    else
        return usageError(u"没有名为“%1”的图：应为 histogram、curve 或 pie。"_s.arg(chartName));

    const std::optional<QSize> size = parseSize(sizeText);
    if (!size)
        return usageError(u"--size 应为 宽x高，如 605x446，每边 1 到 %1 个像素。"_s.arg(LargestSide));
    const std::optional<double> scale = parseScale(scaleText);
    if (!scale)
        return usageError(u"--scale 应为大于 0、至多 %1 的数，如 2。"_s.arg(LargestScale));

    const QStringList files = parser.positionalArguments();
    if (files.size() != 2)
        return usageError(u"需要两个参数：数据文件 FILE 和图形文件 OUT。"_s);
    const QString &dataFile = files[0];
    const QString &out = files[1];
    if (!chartFileFormatOf(out))
        return usageError(u"图形文件 OUT 的扩展名应为 .png、.svg 或 .pdf。"_s);
    // The picture written over the data it was drawn from would leave neither.
    if (sameFile(dataFile, out)) {
        printLine(stderr, Messages::outIsDataFile());
        return 1;
    }

    // No window frame on the command line: the window's outer size is the size asked for.
    const ChartFileFormat format = *chartFileFormatOf(out);
    const bool vector = format != ChartFileFormat::Png;
    auto surface = std::make_unique<CommandLineSurface>([size] { return QSizeF(*size); }, vector);
    if (!vector) {
        const double deviceWidth = std::ceil(size->width() * *scale);
        const double deviceHeight = std::ceil(size->height() * *scale);
        if (deviceWidth * deviceHeight * 4 <= double(LargestImageBytes))
            surface->ensureSize(*size, *scale);
        if (!surface->hasPixels()) {
            printLine(stderr, Messages::outOfMemory());
            return 1;
        }
    }

    FormState state;
    state.fn = dataFile;
    const DrawnChart drawn = chart(state, *surface);
    if (!surface->messages.isEmpty()) {
        printLine(stderr, surface->messages.join(u'\n'));
        return 1;
    }

    // The figure's labels are text, and text needs Qt's fonts, which come with a platform: the
    // offscreen one, which needs no display, whatever QT_QPA_PLATFORM says.
    static char program[] = "quorvane";
    static char platformOption[] = "-platform";
    static char offscreen[] = "offscreen";
    static char *qtArguments[] = {program, platformOption, offscreen, nullptr};
    static int qtArgumentCount = 3;
    // Qt's start looks for the runtime folder of a sandbox the program does not run in, and
    // warns where the session has no runtime folder at all (a cron job, a build server). Standard
    // error is for why a chart is refused, so the start's warnings are not passed on; a failure
    // that ends the program still is.
    static QtMessageHandler qtOwn = nullptr;
    qtOwn =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                qtOwn(type, context, text);
        });
    const QGuiApplication fonts(qtArgumentCount, qtArguments);
    qInstallMessageHandler(qtOwn);
    // Before Qt's image writer takes its own PNG writer, it loads every image format plugin
    // installed (the SVG one with Qt SVG behind it) to ask whether one of them writes PNG. None
    // does; SVG is written from the drawing's shapes and PDF by Qt GUI itself. So the command
    // line looks for no plugin once its platform is loaded.
    QCoreApplication::setLibraryPaths({});
    std::optional<ChartFigure> figure = vector
        ? figureOfShapes(surface->record(), *size, drawn, WindowFont::font())
        : figureOf(*surface, drawn, WindowFont::font());
    if (!figure) {
        printLine(stderr, Messages::figureTooSmall());
        return 1;
    }

    QByteArray bytes;
    if (format == ChartFileFormat::Png) {
        const QImage prepared = figurePngImage(*figure);
        // The drawing's pixels go before the encoder takes its own memory: the palette image
        // holds the figure's already.
        figure.reset();
        surface.reset();
        bytes = pngBytes(prepared);
    } else {
        bytes = chartFileBytes(*figure, format);
    }
    // The bytes are made in memory, where nothing but memory runs out.
    const WriteStatus status = bytes.isEmpty() ? WriteStatus::OutOfMemory : writeFileAtomically(out, bytes);
    if (status != WriteStatus::Ok) {
        printLine(stderr, Messages::forWrite(status, out)); // the window's words for a failed write
        return 1;
    }
    return 0;
}

} // namespace
