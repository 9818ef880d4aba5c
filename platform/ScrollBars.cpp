// SPDX-License-Identifier: MIT
#include "ScrollBars.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionComplex>

#include <algorithm>

namespace {

class BandedScrollBarStyle : public QProxyStyle
{
public:
    // Device pixels: under the 96 rows at which Qt hands a fill over to its threads.
    static constexpr int BandRows = 64;

    using QProxyStyle::QProxyStyle;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        // Fills are as many rows as they are tall: only a tall scroll bar needs bands. Each band
        // is drawn on an image of its own, the whole scroll bar moved up over it, so that the
        // image's edges cut every fill to the band, whatever clip the style sets itself.
        const QRect whole = option->rect;
        const qreal ratio = painter->device()->devicePixelRatioF();
        const int rows = std::max(1, int(BandRows / ratio)); // logical pixels
        if (control != CC_ScrollBar || whole.height() <= rows) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        for (int top = whole.top(); top <= whole.bottom(); top += rows) {
            const QRect bandRect(whole.left(), top, whole.width(), std::min(rows, whole.bottom() + 1 - top));
            QImage band(bandRect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
            band.setDevicePixelRatio(ratio);
            band.fill(Qt::transparent);
            QPainter bandPainter(&band);
            bandPainter.translate(-bandRect.topLeft());
            QProxyStyle::drawComplexControl(control, option, &bandPainter, widget);
            bandPainter.end();
            painter->drawImage(bandRect.topLeft(), band);
        }
    }
};

} // namespace

void paintScrollBarsInBands(QAbstractScrollArea *area)
{
    // One style for every banded scroll bar, over a style of the application's own kind.
    static QPointer<QStyle> banded;
    if (!banded) {
        banded = new BandedScrollBarStyle(QStyleFactory::create(QApplication::style()->name()));
        banded->setParent(qApp);
    }
    area->verticalScrollBar()->setStyle(banded);
    area->horizontalScrollBar()->setStyle(banded);
}
