// SPDX-License-Identifier: MIT
#include "DirList.h"

#include "FileList.h"
#include "FileNames.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>

namespace {

// Draws each entry of the directory list indented by its depth. The indentation is the
// delegate's, not spaces in the entry's text, so typing a folder's name finds it.
class IndentingDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int DepthRole = Qt::UserRole + 1;
    static constexpr int PixelsPerStep = 8;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->rect.adjust(index.data(DepthRole).toInt() * PixelsPerStep, 0, 0, 0);
    }
};

// A folder, drawn rather than read from the style's image files: reading those made Qt's image
// reader load every image format plugin (and the SVG icon engine) to ask which one reads a PNG,
// a good part of the window's start. Open: the front flap tilts down.
QIcon folderIcon(bool open, qreal devicePixelRatio)
{
    constexpr int Side = 12;
    QPixmap pixmap(QSize(Side, Side) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor outline(150, 110, 30);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(QColor(225, 185, 90));
    QPolygonF back({{0.5, 2.5}, {4.5, 2.5}, {5.5, 3.5}, {11.5, 3.5}, {11.5, 10.5}, {0.5, 10.5}});
    painter.drawPolygon(back);
    painter.setBrush(QColor(245, 215, 130));
    if (open)
        painter.drawPolygon(QPolygonF({{2.5, 5.5}, {11.5, 5.5}, {9.5, 10.5}, {0.5, 10.5}}));
    else
        painter.drawRect(QRectF(0.5, 5.5, 11, 5));
    return QIcon(pixmap);
}

} // namespace

DirList::DirList(QWidget *parent) : QListWidget(parent)
{
    setItemDelegate(new IndentingDelegate(this));
    setIconSize(QSize(12, 12));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        const QString path = QDir::cleanPath(item->data(Qt::UserRole).toString());
        if (path != m_path) {
            setPath(path);
            return;
        }
        // Opening the open folder again looks at it afresh: it may have been removed and
        // made again, or become readable, since it was opened.
        fill();
        emit changed();
    });
}

void DirList::setPath(const QString &directory)
{
    const QString path = QDir::cleanPath(QDir(directory).absolutePath());
    if (path == m_path)
        return;
    m_path = path;
    fill();
    emit changed();
}

void DirList::fill()
{
    clear();
    const QIcon openIcon = folderIcon(true, devicePixelRatioF());
    const QIcon closedIcon = folderIcon(false, devicePixelRatioF());

    // Ancestors from the root down to the open directory, each indented one step more.
    QStringList chain;
    for (QDir dir(m_path);;) {
        chain.prepend(dir.absolutePath());
        if (dir.isRoot() || !dir.cdUp())
            break;
    }
    int depth = 0;
    for (const QString &ancestor : chain) {
        const QString name = QDir(ancestor).isRoot() ? ancestor : QFileInfo(ancestor).fileName();
        auto *item = new QListWidgetItem(openIcon, legibleFileName(name), this);
        item->setData(Qt::UserRole, ancestor);
        item->setData(IndentingDelegate::DepthRole, depth);
        ++depth;
    }
    // The open directory is marked by a pale band that stays when a click highlights another
    // entry. (Not a bold font: that would be one more font to load before the window shows.)
    if (QListWidgetItem *open = item(count() - 1)) {
        open->setBackground(OpenFolderBand);
        setCurrentItem(open);
    }

    // Listed by the names' bytes, so that a folder whose name is no UTF-8 is opened as itself.
    const QDir dir(m_path);
    for (const QString &sub : listFolders(m_path)) {
        auto *item = new QListWidgetItem(closedIcon, legibleFileName(sub), this);
        item->setData(Qt::UserRole, dir.absoluteFilePath(sub));
        item->setData(IndentingDelegate::DepthRole, depth);
    }
}
