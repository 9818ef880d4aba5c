// SPDX-License-Identifier: MIT
#include "ChartExport.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

// A logical pixel is 1/96 inch, as on the screen the window was designed for.
constexpr int LogicalDotsPerInch = 96;
constexpr double InchesPerMetre = 1 / 0.0254;

const QString PictureTitle = QStringLiteral("Quorvane");

// Qt's PNG quality 80 is zlib's fastest level. A chart's runs of one colour compress well even
// so (about 22 kB for 800 bars, 4 kB at the default level), and the default level took longer
// than reading the file and drawing the chart together.
constexpr int PngQuality = 80;

// The figure's SVG: the chart's shapes straight from the drawing's record (every box a <rect>,
// every line a <line>, every circle a <circle>, every arc a <path>), moved to where the chart
// stands in the figure and cut to its rectangle, then every label a <text>; in logical pixels.
class SvgShapes final : public DrawingRecord::Shapes
{
public:
    SvgShapes(QPointF offset, const QRectF &clip) : m_offset(offset), m_clip(clip) {}

    QByteArray bytes;

    // Fills are cut to the chart: the curve's last grid line stands beyond its frame. Every other
    // shape lies inside the chart or wholly outside it.
    void fill(const QRectF &rect, Rgb colour) override
    {
        const QRectF r = rect.intersected(m_clip).translated(m_offset);
        if (r.isEmpty())
            return;
        bytes += "<rect x=\"" + number(r.x()) + "\" y=\"" + number(r.y()) + "\" width=\"" + number(r.width())
            + "\" height=\"" + number(r.height()) + "\" fill=\"" + hex(colour) + "\"/>\n";
    }

    void line(QPointF a, QPointF b, Rgb colour) override
    {
        if (!m_clip.intersects(QRectF(a, b).normalized().adjusted(-1, -1, 1, 1)))
            return;
        a += m_offset;
        b += m_offset;
        bytes += "<line x1=\"" + number(a.x()) + "\" y1=\"" + number(a.y()) + "\" x2=\"" + number(b.x())
            + "\" y2=\"" + number(b.y()) + "\" stroke=\"" + hex(colour)
            + "\" stroke-width=\"1\" stroke-linecap=\"square\"/>\n";
    }

    void circle(QPointF centre, double radius, Rgb colour) override
    {
        centre += m_offset;
        bytes += "<circle cx=\"" + number(centre.x()) + "\" cy=\"" + number(centre.y()) + "\" r=\""
            + number(radius) + "\" fill=\"none\" stroke=\"" + hex(colour) + "\" stroke-width=\"1\"/>\n";
    }

    void arc(QPointF centre, double radius, double from, double span, Rgb colour) override
    {
        centre += m_offset;
        // y grows downwards, so counter-clockwise on the screen is SVG's negative sweep.
        const auto at = [&](double angle) {
            return number(centre.x() + radius * std::cos(angle)) + ' '
                + number(centre.y() - radius * std::sin(angle));
        };
        bytes += "<path d=\"M " + at(from) + " A " + number(radius) + ' ' + number(radius) + " 0 "
            + (span > std::numbers::pi ? "1" : "0") + " 0 " + at(from + span) + "\" fill=\"none\" stroke=\""
            + hex(colour) + "\" stroke-width=\"1\"/>\n";
    }

    // The figure's shapes carry no messages.
    void text(QPointF, const QString &, Rgb) override {}

    void label(const FigureLabel &label, const QFont &font)
    {
        double x = label.box.left();
        const char *anchor = "start";
        if (label.alignment == Qt::AlignHCenter) {
            x = label.box.center().x();
            anchor = "middle";
        } else if (label.alignment == Qt::AlignRight) {
            x = label.box.right();
            anchor = "end";
        }
        // The window's font is set in pixels; a font set in points is 96/72 pixels a point.
        const double size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96 / 72;
        bytes += "<text x=\"" + number(x) + "\" y=\"" + number(label.baseline) + "\" text-anchor=\"" + anchor
            + "\" fill=\"" + hex(ImageSurface::MessageInk) + "\" font-family=\""
            + escaped(font.families().join(u", "_s)) + "\" font-size=\"" + number(size)
            + "\" xml:space=\"preserve\">" + escaped(label.text) + "</text>\n";
    }

    static QByteArray number(double value) { return QByteArray::number(value, 'g', 10); }

    // Text as XML 1.0 takes it, in an element or an attribute: & < > " escaped, and each
    // character XML has no place for (a control but tab, line feed and carriage return, U+FFFE,
    // U+FFFF, a lone surrogate) shown as U+FFFD. A file's name may hold any of them, and one
    // would make the whole file no XML, which no viewer opens.
    static QByteArray escaped(const QString &text)
    {
        QString xml;
        xml.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                xml += text[i];
                xml += text[++i];
                continue;
            }
            const bool allowed = c == u'\t' || c == u'\n' || c == u'\r'
                || (c >= 0x20 && !QChar::isSurrogate(c) && c != 0xFFFE && c != 0xFFFF);
            xml += allowed ? text[i] : QChar(QChar::ReplacementCharacter);
        }
        return xml.toHtmlEscaped().toUtf8();
    }

private:
    static QByteArray hex(Rgb c)
    {
        return "#" + QByteArray::number((c.red << 16) | (c.green << 8) | c.blue, 16).rightJustified(6, '0');
    }

    QPointF m_offset;
    QRectF m_clip;
};

QPoint chartOffset(const FigureLayout &layout)
{
    return layout.chart.topLeft() - layout.chartOnDrawing.topLeft();
}

QByteArray svgBytes(const ChartFigure &figure)
{
    const FigureLayout &layout = figure.layout;
    const QByteArray width = QByteArray::number(layout.size.width());
    const QByteArray height = QByteArray::number(layout.size.height());
    SvgShapes shapes(chartOffset(layout), QRectF(layout.chartOnDrawing));
    const QString title = layout.labels.empty() ? PictureTitle : layout.labels.front().text;
    shapes.bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\""
        + width + "\" height=\"" + height + "\" viewBox=\"0 0 " + width + ' ' + height + "\">\n<title>"
        + SvgShapes::escaped(title) + "</title>\n<rect width=\"" + width + "\" height=\"" + height
        + "\" fill=\"#ffffff\"/>\n";
    figure.shapes.shapes(shapes);
    for (const FigureLabel &label : layout.labels)
        shapes.label(label, figure.font);
    shapes.bytes += "</svg>\n";
    return shapes.bytes;
}

void paintLabels(QPainter &painter, const ChartFigure &figure)
{
    painter.setFont(figure.font);
    const Rgb ink = ImageSurface::MessageInk;
    painter.setPen(QColor(ink.red, ink.green, ink.blue));
    for (const FigureLabel &label : figure.layout.labels)
        painter.drawText(label.box,
                         int(label.alignment | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine),
                         label.text);
}

QByteArray pdfBytes(const ChartFigure &figure)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setTitle(figure.layout.labels.empty() ? PictureTitle : figure.layout.labels.front().text);
        pdf.setCreator(PictureTitle);
        pdf.setResolution(LogicalDotsPerInch);
        // One page exactly the figure's size, no margins.
        const QSizeF points = QSizeF(figure.layout.size) * 72.0 / LogicalDotsPerInch;
        pdf.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                      QPageLayout::Portrait, QMarginsF()));
        QPainter painter;
        if (!painter.begin(&pdf))
            return {};
        paintFigure(painter, figure);
        painter.end();
    }
    return buffer.data();
}

int squaredDistance(QRgb a, QRgb b)
{
    const int r = qRed(a) - qRed(b), g = qGreen(a) - qGreen(b), bl = qBlue(a) - qBlue(b);
    return r * r + g * g + bl * bl;
}

// The image's pixels as indexes into `palette`. Runs of one colour are the rule in a chart, and
// its colours stand first, so a colour is looked for only where a run ends, and mostly found
// at once. A colour not in the palette takes the nearest one. Nothing when `exactOnly` and a
// colour is missing; a null image when there is no memory for it.
std::optional<QImage> indexed(const QImage &source, QList<QRgb> &palette, bool exactOnly)
{
    if (palette.size() > 256)
        return std::nullopt;
    QImage indexed(source.size(), QImage::Format_Indexed8);
    if (indexed.isNull())
        return QImage();
    // Looked for in order, inline: a chart's colours come first and are found in a step or two.
    std::array<QRgb, 256> colours{};
    std::copy(palette.begin(), palette.end(), colours.begin());
    int count = int(palette.size());
    QHash<QRgb, int> nearest;
    const auto index = [&](QRgb colour) {
        int i = 0;
        while (i < count && colours[size_t(i)] != colour)
            ++i;
        if (i < count)
            return i;
        if (exactOnly) {
            if (count == 256)
                return -1;
            colours[size_t(count)] = colour;
            return count++;
        }
        if (const auto known = nearest.constFind(colour); known != nearest.constEnd())
            return *known;
        const auto closest =
            std::min_element(colours.begin(), colours.begin() + count, [colour](QRgb a, QRgb b) {
                return squaredDistance(a, colour) < squaredDistance(b, colour);
            });
        return nearest.insert(colour, int(closest - colours.begin())).value();
    };

    const int width = source.width();
    QRgb last = source.pixel(0, 0);
    int lastIndex = index(last);
    for (int y = 0; y < source.height() && lastIndex >= 0; ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        uchar *out = indexed.scanLine(y);
        for (int x = 0; x < width; ++x) {
            if (in[x] != last) {
                last = in[x];
                lastIndex = index(last);
                if (lastIndex < 0)
                    return std::nullopt;
            }
            out[x] = uchar(lastIndex);
        }
    }
    palette = QList<QRgb>(colours.begin(), colours.begin() + count);
    indexed.setColorTable(palette);
    return indexed;
}

// The image with a palette of every colour it has, or nothing when it has more than 256; a null
// image when there is no memory for it.
std::optional<QImage> withPalette(const QImage &image)
{
    const QImage source =
        image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    if (source.isNull())
        return QImage();
    QList<QRgb> palette;
    return indexed(source, palette, true);
}

// The image as it goes into a PNG (pngImage() below).
QImage markedForPng(QImage out, qreal devicePixelRatio)
{
    // The pixels per metre carry the device pixel ratio: a viewer shows a HiDPI picture at its
    // logical size.
    const int dotsPerMetre = int(std::lround(LogicalDotsPerInch * devicePixelRatio * InchesPerMetre));
    out.setDotsPerMeterX(dotsPerMetre);
    out.setDotsPerMeterY(dotsPerMetre);
    return out;
}

} // namespace

std::optional<ChartFileFormat> chartFileFormatOf(const QString &path)
{
    if (path.endsWith(u".png", Qt::CaseInsensitive))
        return ChartFileFormat::Png;
    if (path.endsWith(u".svg", Qt::CaseInsensitive))
        return ChartFileFormat::Svg;
    if (path.endsWith(u".pdf", Qt::CaseInsensitive))
        return ChartFileFormat::Pdf;
    return std::nullopt;
}

QFont figureFont(QFont font)
{
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

std::optional<ChartFigure> figureOf(const RecordedImageSurface &surface, const DrawnChart &chart,
                                    const QFont &font)
{
    const QImage drawing = surface.imageWithoutMessages();
    const QSize size = (QSizeF(drawing.size()) / drawing.devicePixelRatio()).toSize();
    std::optional<ChartFigure> figure = figureOfShapes(surface.record(), size, chart, font);
    if (figure) {
        figure->drawing = drawing;
        figure->chartPixels = chartPixels(chart, drawing.devicePixelRatio());
    }
    return figure;
}

std::optional<ChartFigure> figureOfShapes(const DrawingRecord &record, QSize drawing, const DrawnChart &chart,
                                          const QFont &font)
{
    ChartFigure figure;
    figure.font = figureFont(font);
    std::optional<FigureLayout> layout = figureLayout(chart, drawing, QFontMetricsF(figure.font));
    if (!layout)
        return std::nullopt;
    figure.layout = std::move(*layout);
    figure.shapes = record;
    figure.shapes.removeText();
    return figure;
}

QImage figureImage(const ChartFigure &figure)
{
    if (figure.drawing.isNull())
        return {};
    const FigureLayout &layout = figure.layout;
    const qreal ratio = figure.drawing.devicePixelRatio();
    QImage image(qCeil(layout.size.width() * ratio), qCeil(layout.size.height() * ratio),
                 QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(Qt::white);

    // The chart's pixels row by row as the drawing holds them, its top left pixel where the
    // layout puts the chart's.
    const QPoint to(int(std::lround(layout.chart.left() * ratio)),
                    int(std::lround(layout.chart.top() * ratio)));
    const QRect from = figure.chartPixels.intersected(figure.drawing.rect())
                           .intersected(image.rect().translated(figure.chartPixels.topLeft() - to));
    if (!from.isEmpty() && figure.drawing.format() == QImage::Format_RGB32) {
        const QPoint shift = to - figure.chartPixels.topLeft();
        for (int y = from.top(); y <= from.bottom(); ++y)
            std::copy_n(reinterpret_cast<const QRgb *>(figure.drawing.constScanLine(y)) + from.left(),
                        from.width(),
                        reinterpret_cast<QRgb *>(image.scanLine(y + shift.y())) + from.left() + shift.x());
    }

    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    paintLabels(painter, figure);
    return image;
}

void paintFigure(QPainter &painter, const ChartFigure &figure)
{
    const FigureLayout &layout = figure.layout;
    painter.save();
    painter.fillRect(QRect(QPoint(0, 0), layout.size), Qt::white);
    painter.save();
    painter.translate(chartOffset(layout));
    // Cut to the chart, as the pixels are: the curve's last grid line stands beyond its frame.
    painter.setClipRect(layout.chartOnDrawing);
    figure.shapes.paint(painter, QSize(layout.chartOnDrawing.right() + 1, layout.chartOnDrawing.bottom() + 1),
                        figure.font);
    painter.restore();
    paintLabels(painter, figure);
    painter.restore();
}

void printFigure(QPainter &painter, const ChartFigure &figure, const QRectF &page, double dotsPerInch)
{
    const QSizeF size(figure.layout.size);
    if (size.isEmpty() || page.isEmpty())
        return;
    const double natural = dotsPerInch / LogicalDotsPerInch;
    const double scale = std::min({natural, page.width() / size.width(), page.height() / size.height()});
    painter.save();
    painter.translate(page.left() + (page.width() - size.width() * scale) / 2, page.top());
    painter.scale(scale, scale);
    paintFigure(painter, figure);
    painter.restore();
}

QImage pngImage(const QImage &image)
{
    // The palette image is moved, not shared: setting the resolution of a shared image would
    // copy its pixels.
    std::optional<QImage> palettised = withPalette(image);
    if (palettised && palettised->isNull())
        return {};
    return markedForPng(std::move(palettised).value_or(image), image.devicePixelRatio());
}

QImage figurePngImage(const ChartFigure &figure)
{
    const QImage image = figureImage(figure);
    if (image.isNull())
        return {};
    const qreal ratio = image.devicePixelRatio();
    // The palette: the chart's few colours first, and white, then the shades the labels' edges
    // bring, the most used first, as many as fit. Those are found where the labels stand.
    QList<QRgb> palette;
    const QRect chart = figure.chartPixels.intersected(figure.drawing.rect());
    if (!chart.isEmpty()) {
        const QImage chartCopy = figure.drawing.copy(chart);
        if (chartCopy.isNull())
            return {};
        const std::optional<QImage> chartOnly = indexed(chartCopy, palette, true);
        if (!chartOnly)
            return markedForPng(image, ratio); // a drawing of more colours than the charts have
        if (chartOnly->isNull())
            return {};
    }
    if (!palette.contains(qRgb(255, 255, 255)))
        palette.append(qRgb(255, 255, 255));
    QHash<QRgb, qsizetype> shades;
    for (const FigureLabel &label : figure.layout.labels) {
        const QRectF box = label.box.adjusted(-2, -2, 2, 2);
        const QRect pixels = QRect(QPoint(qFloor(box.left() * ratio), qFloor(box.top() * ratio)),
                                   QPoint(qCeil(box.right() * ratio), qCeil(box.bottom() * ratio)))
                                 .intersected(image.rect());
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = pixels.left(); x <= pixels.right(); ++x)
                ++shades[row[x]];
        }
    }
    QList<std::pair<qsizetype, QRgb>> byUse;
    for (auto shade = shades.cbegin(); shade != shades.cend(); ++shade) {
        if (!palette.contains(shade.key()))
            byUse.append({shade.value(), shade.key()});
    }
    std::sort(byUse.begin(), byUse.end(), std::greater<>());
    for (qsizetype i = 0; i < byUse.size() && palette.size() < 256; ++i)
        palette.append(byUse[i].second);
    std::optional<QImage> palettised = indexed(image, palette, false);
    if (palettised && palettised->isNull())
        return {};
    return markedForPng(std::move(palettised).value_or(image), ratio);
}

QByteArray pngBytes(const QImage &prepared)
{
    if (prepared.isNull())
        return {};
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!prepared.save(&buffer, "PNG", PngQuality))
        return {};
    return buffer.data();
}

QByteArray chartFileBytes(const ChartFigure &figure, ChartFileFormat format)
{
    switch (format) {
    case ChartFileFormat::Png:
        return pngBytes(figurePngImage(figure));
    case ChartFileFormat::Svg:
        return svgBytes(figure);
    case ChartFileFormat::Pdf:
        return pdfBytes(figure);
    }
    return {};
}

WriteStatus saveChart(const ChartFigure &figure, const QString &path)
{
    const std::optional<ChartFileFormat> format = chartFileFormatOf(path);
    if (!format)
        return WriteStatus::Failed;
    const QByteArray bytes = chartFileBytes(figure, *format);
    if (bytes.isEmpty())
        return WriteStatus::OutOfMemory;
    return writeFileAtomically(path, bytes);
}

bool isWholePdf(QByteArrayView pdf)
{
    while (!pdf.isEmpty() && QChar::isSpace(uchar(pdf.back())))
        pdf.chop(1);
    if (!pdf.endsWith("%%EOF"))
        return false;
    const qsizetype trailer = pdf.lastIndexOf("startxref");
    if (trailer < 0)
        return false;
    QByteArrayView offsetText = pdf.sliced(trailer + 9);
    while (!offsetText.isEmpty() && QChar::isSpace(uchar(offsetText.front())))
        offsetText = offsetText.sliced(1);
    qsizetype digits = 0;
    while (digits < offsetText.size() && digits < 18 && offsetText[digits] >= '0'
           && offsetText[digits] <= '9')
        ++digits;
    bool ok = false;
    const qlonglong offset = offsetText.first(digits).toLongLong(&ok);
    return ok && offset < trailer && pdf.sliced(qsizetype(offset)).startsWith("xref");
}
