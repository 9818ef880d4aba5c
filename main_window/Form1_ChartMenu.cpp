// SPDX-License-Identifier: MIT
// The chart leaves the window as a figure (charts/ChartFigure.h): a context menu on the drawing
// (not on a control) saves it as PNG, SVG or PDF, copies it to the clipboard, or prints it. Ctrl+S and Ctrl+P
// reach saving and printing from anywhere in the window; copying has no shortcut, so Ctrl+C, Ctrl+V and
// Ctrl+A stay with the text boxes.

#include "Form1.h"

#include "ChartExport.h"
#include "Messages.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

using namespace Qt::StringLiterals;

namespace {

struct SaveFormat
{
    QString filter;
    QString suffix;
};

const SaveFormat SaveFormats[] = {
    {u"PNG 图片 (*.png)"_s, u"png"_s},
    {u"SVG 矢量图 (*.svg)"_s, u"svg"_s},
    {u"PDF 文档 (*.pdf)"_s, u"pdf"_s},
};

// The figure of the chart on the window; nothing, with the reason printed, when there is no chart
// or the window's drawing cannot hold its figure.
std::optional<ChartFigure> chartFigure(RecordedImageSurface &surface, const DrawnChart &chart,
                                       const QFont &font)
{
    if (chart.kind == DrawnChart::Kind::None) {
        surface.printText(Messages::noChart());
        return std::nullopt;
    }
    std::optional<ChartFigure> figure = figureOf(surface, chart, font);
    if (!figure)
        surface.printText(Messages::figureTooSmall());
    return figure;
}

QString suffixOfFilter(const QString &filter)
{
    for (const SaveFormat &format : SaveFormats) {
        if (format.filter == filter)
            return format.suffix;
    }
    return SaveFormats[0].suffix;
}

} // namespace

void Form1::setUpChartMenu()
{
    auto *save = new QAction(u"保存图形…"_s, this);
    save->setObjectName(u"saveChart"_s);
    save->setShortcut(QKeySequence::Save);
    connect(save, &QAction::triggered, this, &Form1::saveChartAs);

    auto *copy = new QAction(u"复制图形"_s, this);
    copy->setObjectName(u"copyChart"_s);
    connect(copy, &QAction::triggered, this, &Form1::copyChart);

    auto *print = new QAction(u"打印…"_s, this);
    print->setObjectName(u"printChart"_s);
    print->setShortcut(QKeySequence::Print);
    connect(print, &QAction::triggered, this, &Form1::askAndPrintChart);

    // The shortcuts work wherever the focus is in the window.
    addAction(save);
    addAction(print);

    auto *menu = new QMenu(this);
    menu->setObjectName(u"chartMenu"_s);
    menu->addActions({save, copy, print});
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this, menu](const QPoint &position) {
        // A control that has no menu of its own passes the click on: that is no click on the
        // drawing.
        if (!childAt(position))
            menu->popup(mapToGlobal(position));
    });
}

void Form1::saveChartAs()
{
    if (m_chartShown.kind == DrawnChart::Kind::None) {
        m_surface.printText(Messages::noChart());
        return;
    }
    // In the data file's folder, named after the file and the chart: A.DAT's histogram is
    // A_直方图.png. The file the chart was drawn from, whatever is named since.
    const QFileInfo dataFile(m_chartShown.file);
    const QString chart = chartKindName(m_chartShown.kind);
    const QString base =
        dataFile.completeBaseName().isEmpty() ? chart : dataFile.completeBaseName() + u'_' + chart;

    QFileDialog dialog(this, u"保存图形"_s, dataFile.absolutePath());
    dialog.setObjectName(u"saveChartDialog"_s);
    dialog.setOption(QFileDialog::DontUseNativeDialog); // the same dialog on every desktop
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const SaveFormat &format : SaveFormats)
        filters.append(format.filter);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(SaveFormats[0].suffix);
    dialog.selectFile(base + u'.' + SaveFormats[0].suffix);
    // Picking another format changes the proposed name's extension with it.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, base](const QString &filter) {
        const QString suffix = suffixOfFilter(filter);
        dialog.setDefaultSuffix(suffix);
        dialog.selectFile(base + u'.' + suffix);
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;

    QString path = dialog.selectedFiles().constFirst();
    if (!chartFileFormatOf(path))
        path += u'.' + suffixOfFilter(dialog.selectedNameFilter());
    saveChart(path);
}

bool Form1::saveChart(const QString &path)
{
    const std::optional<ChartFigure> figure = chartFigure(m_surface, m_chartShown, font());
    if (!figure)
        return false;
    const WriteStatus status = ::saveChart(*figure, path);
    if (status == WriteStatus::Ok)
        return true;
    m_surface.printText(Messages::forWrite(status, path));
    return false;
}

void Form1::copyChart()
{
    const std::optional<ChartFigure> figure = chartFigure(m_surface, m_chartShown, font());
    if (!figure)
        return;
    auto *copied = new QMimeData;
    copied->setImageData(figureImage(*figure));
    // Office programs that take vector pictures paste this one sharp at any size.
    copied->setData(u"image/svg+xml"_s, chartFileBytes(*figure, ChartFileFormat::Svg));
    QGuiApplication::clipboard()->setMimeData(copied);
}

// On paper the figure stands as in a report: at the top of the page, centred across, at its own
// size, so that its numbers print at the size of the report's text.
void Form1::printChart(QPrinter &printer)
{
    const std::optional<ChartFigure> figure = chartFigure(m_surface, m_chartShown, font());
    if (!figure)
        return;
    const auto print = [&figure, &printer] {
        QPainter painter;
        if (!painter.begin(&printer))
            return false;
        const QRectF page(QPointF(0, 0), printer.pageLayout().paintRectPixels(printer.logicalDpiX()).size());
        printFigure(painter, *figure, page, printer.logicalDpiX());
        return painter.end();
    };
    const QString outputFile = printer.outputFileName();
    if (outputFile.isEmpty()) {
        print();
        return;
    }

    // Into a PDF file, which Qt's printer writes by its name and would leave half written on a
    // full disk without a word: it prints into a temporary file beside it, which takes the
    // file's place only when the whole PDF is there, as every save of the program does.
    ReplacingFile file(outputFile);
    WriteStatus status = file.status();
    if (status == WriteStatus::Ok && file.temporaryPath().isEmpty())
        status = WriteStatus::Failed;
    if (status == WriteStatus::Ok) {
        printer.setOutputFileName(file.temporaryPath());
        const bool printed = print();
        printer.setOutputFileName(outputFile);
        QFile written(file.temporaryPath());
        if (printed && written.open(QIODevice::ReadOnly) && isWholePdf(written.readAll()))
            status = file.commit();
        else
            status = file.whyIncomplete();
    }
    if (status != WriteStatus::Ok)
        m_surface.printText(Messages::forWrite(status, outputFile));
}

void Form1::askAndPrintChart()
{
    // Nothing to print: said before a printer is asked for.
    if (m_chartShown.kind == DrawnChart::Kind::None) {
        m_surface.printText(Messages::noChart());
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(u"打印图形"_s);
    if (dialog.exec() == QDialog::Accepted)
        printChart(printer);
}
