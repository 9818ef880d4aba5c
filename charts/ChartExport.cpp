// SPDX-License-Identifier: MIT
#include "ChartExport.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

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

// SVG written straight from the drawing's shapes: every box a <rect>, every line a <line>,
// every circle a <circle>, every arc a <path>, every message a <text>, in logical pixels.
class SvgShapes final : public DrawingRecord::Shapes
{
public:
    explicit SvgShapes(const QFont &font) : m_font(font) {}

    QByteArray bytes;

    void fill(const QRectF &r, Rgb colour) override
    {
        bytes += "<rect x=\"" + number(r.x()) + "\" y=\"" + number(r.y()) + "\" width=\"" + number(r.width())
            + "\" height=\"" + number(r.height()) + "\" fill=\"" + hex(colour) + "\"/>\n";
    }

    void line(QPointF a, QPointF b, Rgb colour) override
    {
        bytes += "<line x1=\"" + number(a.x()) + "\" y1=\"" + number(a.y()) + "\" x2=\"" + number(b.x())
            + "\" y2=\"" + number(b.y()) + "\" stroke=\"" + hex(colour)
            + "\" stroke-width=\"1\" stroke-linecap=\"square\"/>\n";
    }

    void circle(QPointF centre, double radius, Rgb colour) override
    {
        bytes += "<circle cx=\"" + number(centre.x()) + "\" cy=\"" + number(centre.y()) + "\" r=\""
            + number(radius) + "\" fill=\"none\" stroke=\"" + hex(colour) + "\" stroke-width=\"1\"/>\n";
    }

    void arc(QPointF centre, double radius, double from, double span, Rgb colour) override
    {
        // y grows downwards, so counter-clockwise on the screen is SVG's negative sweep.
        const auto at = [&](double angle) {
            return number(centre.x() + radius * std::cos(angle)) + ' '
                + number(centre.y() - radius * std::sin(angle));
        };
        bytes += "<path d=\"M " + at(from) + " A " + number(radius) + ' ' + number(radius) + " 0 "
            + (span > std::numbers::pi ? "1" : "0") + " 0 " + at(from + span) + "\" fill=\"none\" stroke=\""
            + hex(colour) + "\" stroke-width=\"1\"/>\n";
    }

    void text(QPointF topLeft, const QString &text, Rgb colour) override
    {
        const QFontMetricsF metrics(m_font);
        // The window's font is set in pixels; a font set in points is 96/72 pixels a point.
        const double size = m_font.pixelSize() > 0 ? m_font.pixelSize() : m_font.pointSizeF() * 96 / 72;
        bytes += "<text x=\"" + number(topLeft.x()) + "\" y=\"" + number(topLeft.y() + metrics.ascent())
            + "\" fill=\"" + hex(colour) + "\" font-family=\"" + escaped(m_font.families().join(u", "_s))
            + "\" font-size=\"" + number(size) + "\" xml:space=\"preserve\">" + escaped(text) + "</text>\n";
    }

private:
    static QByteArray number(double value) { return QByteArray::number(value, 'g', 10); }

    static QByteArray hex(Rgb c)
    {
        return "#" + QByteArray::number((c.red << 16) | (c.green << 8) | c.blue, 16).rightJustified(6, '0');
    }

    static QByteArray escaped(const QString &text) { return text.toHtmlEscaped().toUtf8(); }

    const QFont &m_font;
};

QByteArray svgBytes(const ChartPicture &picture)
{
    const QByteArray width = QByteArray::number(picture.logicalSize.width());
    const QByteArray height = QByteArray::number(picture.logicalSize.height());
    SvgShapes shapes(picture.font);
    shapes.bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\""
        + width + "\" height=\"" + height + "\" viewBox=\"0 0 " + width + ' ' + height
        + "\">\n<title>Quorvane</title>\n<rect width=\"" + width + "\" height=\"" + height
        + "\" fill=\"#ffffff\"/>\n";
    picture.record->shapes(shapes);
    shapes.bytes += "</svg>\n";
    return shapes.bytes;
}

QByteArray pdfBytes(const ChartPicture &picture)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setTitle(PictureTitle);
        pdf.setCreator(PictureTitle);
        pdf.setResolution(LogicalDotsPerInch);
        // One page exactly the picture's size, no margins.
        const QSizeF points = QSizeF(picture.logicalSize) * 72.0 / LogicalDotsPerInch;
        pdf.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                      QPageLayout::Portrait, QMarginsF()));
        QPainter painter;
        if (!painter.begin(&pdf))
            return {};
        picture.record->paint(painter, picture.logicalSize, picture.font);
        painter.end();
    }
    return buffer.data();
}

// The image with a palette, or nothing when it has 256 colours or more. Runs of one colour
// are the rule in a chart, so the last colour found is tried first.
std::optional<QImage> withPalette(const QImage &image)
{
    const QImage source =
        image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    if (source.isNull())
        return std::nullopt;
    QImage indexed(source.size(), QImage::Format_Indexed8);
    if (indexed.isNull())
        return std::nullopt;
    const int width = source.width();
    const int height = source.height();
    QList<QRgb> palette{source.pixel(0, 0)};
    QRgb last = palette.front();
    uchar lastIndex = 0;
    for (int y = 0; y < height; ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        uchar *out = indexed.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const QRgb colour = in[x];
            if (colour != last) {
                qsizetype found = palette.indexOf(colour);
                if (found < 0) {
                    if (palette.size() == 256)
                        return std::nullopt;
                    found = palette.size();
                    palette.append(colour);
                }
                last = colour;
                lastIndex = uchar(found);
            }
            out[x] = lastIndex;
        }
    }
    indexed.setColorTable(palette);
    return indexed;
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

ChartPicture pictureOf(const RecordedImageSurface &surface, QSize logicalSize, const QFont &font)
{
    const QImage &image = surface.image();
    const qreal ratio = image.devicePixelRatio();
    const QRect shown(QPoint(0, 0),
                      QSize(qRound(logicalSize.width() * ratio), qRound(logicalSize.height() * ratio)));
    ChartPicture picture;
    // A copy only when the image is larger than the window: the same pixels otherwise.
    picture.image = shown == image.rect() ? image : image.copy(shown);
    picture.image.setDevicePixelRatio(ratio);
    picture.record = &surface.record();
    picture.logicalSize = logicalSize;
    picture.font = font;
    return picture;
}

QImage pngImage(const QImage &image)
{
    // The palette image is moved, not shared: setting the resolution of a shared image would
    // copy its pixels.
    QImage out = withPalette(image).value_or(image);
    // The pixels per metre carry the device pixel ratio: a viewer shows a HiDPI picture at the
    // window's size.
    const int dotsPerMetre = int(std::lround(LogicalDotsPerInch * image.devicePixelRatio() * InchesPerMetre));
    out.setDotsPerMeterX(dotsPerMetre);
    out.setDotsPerMeterY(dotsPerMetre);
    return out;
}

QByteArray pngBytes(const QImage &prepared)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!prepared.save(&buffer, "PNG", PngQuality))
        return {};
    return buffer.data();
}

QByteArray chartFileBytes(const ChartPicture &picture, ChartFileFormat format)
{
    switch (format) {
    case ChartFileFormat::Png:
        return pngBytes(pngImage(picture.image));
    case ChartFileFormat::Svg:
        return svgBytes(picture);
    case ChartFileFormat::Pdf:
        return pdfBytes(picture);
    }
    return {};
}

void paintChart(QPainter &painter, const ChartPicture &picture, const QRectF &target)
{
    const QSizeF size(picture.logicalSize);
    if (size.isEmpty() || target.isEmpty())
        return;
    const double scale = std::min(target.width() / size.width(), target.height() / size.height());
    painter.save();
    painter.translate(target.center() - QPointF(size.width(), size.height()) * scale / 2);
    painter.scale(scale, scale);
    picture.record->paint(painter, picture.logicalSize, picture.font);
    painter.restore();
}

WriteStatus saveChart(const ChartPicture &picture, const QString &path)
{
    const std::optional<ChartFileFormat> format = chartFileFormatOf(path);
    if (!format)
        return WriteStatus::Failed;
    const QByteArray bytes = chartFileBytes(picture, *format);
    if (bytes.isEmpty())
        return WriteStatus::Failed;
    return writeFileAtomically(path, bytes);
}
