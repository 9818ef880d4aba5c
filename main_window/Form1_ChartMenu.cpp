// SPDX-License-Identifier: MIT
// The drawing leaves the window: a context menu on the drawing (not on a control) saves it as
// PNG, SVG or PDF, copies it to the clipboard, or prints it. Ctrl+S and Ctrl+P reach saving and
// printing from anywhere in the window; copying has no shortcut, so Ctrl+C, Ctrl+V and Ctrl+A
// stay with the text boxes.

#include "Form1.h"

#include "ChartExport.h"
#include "Messages.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPagedPaintDevice>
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
    // In the data file's folder, named after the file and the chart: A.DAT's histogram is
    // A_直方图.png.
    const QFileInfo dataFile(m_state.fn);
    const QString folder = m_state.fn.isEmpty() ? Dir1->path() : dataFile.absolutePath();
    // Named after the chart on the window; a cleared window holds none.
    const QString chart =
        m_chartShown.kind == DrawnChart::Kind::None ? u"图形"_s : chartKindName(m_chartShown.kind);
    const QString base = m_state.fn.isEmpty() || dataFile.completeBaseName().isEmpty()
        ? chart
        : dataFile.completeBaseName() + u'_' + chart;

    QFileDialog dialog(this, u"保存图形"_s, folder);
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
    const WriteStatus status = ::saveChart(pictureOf(m_surface, size(), font()), path);
    if (status == WriteStatus::Ok)
        return true;
    m_surface.printText(Messages::forWrite(status, path));
    return false;
}

void Form1::copyChart()
{
    const ChartPicture picture = pictureOf(m_surface, size(), font());
    auto *copied = new QMimeData;
    copied->setImageData(picture.image);
    // Office programs that take vector pictures paste this one sharp at any size.
    copied->setData(u"image/svg+xml"_s, chartFileBytes(picture, ChartFileFormat::Svg));
    QGuiApplication::clipboard()->setMimeData(copied);
}

void Form1::printChart(QPagedPaintDevice &pages, const QString &outputFile)
{
    QPainter painter;
    if (!painter.begin(&pages)) {
        // Printing into a PDF file that cannot be made is a failed write like any other.
        if (!outputFile.isEmpty())
            m_surface.printText(Messages::cannotWrite(outputFile));
        return;
    }
    const QRectF page(QPointF(0, 0), pages.pageLayout().paintRectPixels(pages.logicalDpiX()).size());
    paintChart(painter, pictureOf(m_surface, size(), font()), page);
}

void Form1::askAndPrintChart()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(u"打印图形"_s);
    if (dialog.exec() == QDialog::Accepted)
        printChart(printer, printer.outputFileName());
}
