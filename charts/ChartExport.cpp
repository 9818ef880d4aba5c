#include "ChartExport.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <cmath>

namespace {

// A logical pixel is 1/96 inch, as on the screen the window was designed for.
constexpr int LogicalDotsPerInch = 96;
constexpr double InchesPerMetre = 1 / 0.0254;

const QString PictureTitle = QStringLiteral("Quorvane");

QByteArray svgBytes(const ChartPicture &picture)
{
    QBuffer buffer;
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(picture.logicalSize);
    svg.setViewBox(QRect(QPoint(0, 0), picture.logicalSize));
    svg.setResolution(LogicalDotsPerInch);
    svg.setTitle(PictureTitle);
    QPainter painter;
    if (!painter.begin(&svg))
        return {};
    painter.setFont(picture.font); // written with the last group too, after the drawing's own
    picture.record->paint(painter, picture.logicalSize, picture.font);
    painter.end();
    return buffer.data();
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
    const QImage source = image.format() == QImage::Format_RGB32 ? image
                                                                 : image.convertToFormat(QImage::Format_RGB32);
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
    const QRect shown(QPoint(0, 0), QSize(qRound(logicalSize.width() * ratio), qRound(logicalSize.height() * ratio)));
    ChartPicture picture;
    // A copy only when the image is larger than the window: the same pixels otherwise.
    picture.image = shown == image.rect() ? image : image.copy(shown);
    picture.image.setDevicePixelRatio(ratio);
    picture.record = &surface.record();
    picture.logicalSize = logicalSize;
    picture.font = font;
    return picture;
}

QByteArray pngBytes(const QImage &image)
{
    const std::optional<QImage> indexed = withPalette(image);
    QImage out = indexed ? *indexed : image;
    // The pixels per metre carry the device pixel ratio: a viewer shows a HiDPI picture at the
    // window's size.
    const int dotsPerMetre = int(std::lround(LogicalDotsPerInch * image.devicePixelRatio() * InchesPerMetre));
    out.setDotsPerMeterX(dotsPerMetre);
    out.setDotsPerMeterY(dotsPerMetre);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!out.save(&buffer, "PNG"))
        return {};
    return buffer.data();
}

QByteArray chartFileBytes(const ChartPicture &picture, ChartFileFormat format)
{
    switch (format) {
    case ChartFileFormat::Png:
        return pngBytes(picture.image);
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
