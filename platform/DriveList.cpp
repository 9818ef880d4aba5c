// SPDX-License-Identifier: MIT
#include "DriveList.h"

#include "FileSystems.h"

#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The mount point holding a directory: the longest root that is a prefix of it.
QString driveOf(const QStringList &roots, const QString &directory)
{
    QString best = u"/"_s;
    for (const QString &root : roots) {
        const bool holds = directory == root || directory.startsWith(root + u'/');
        if (holds && root.size() > best.size())
            best = root;
    }
    return best;
}

} // namespace

DriveList::DriveList(QWidget *parent) : QComboBox(parent)
{
    addItems(realFileSystemRoots());
    // Picking the drive already shown changes nothing.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index != m_shown) {
            m_shown = index;
            emit changed();
        }
    });
}

QString DriveList::drive() const
{
    return currentText();
}

void DriveList::showDriveOf(const QString &directory)
{
    QStringList roots;
    for (int i = 0; i < count(); ++i)
        roots.append(itemText(i));
    const int index = std::max(0, findText(driveOf(roots, directory)));
    setCurrentIndex(index);
    m_shown = !directory.isEmpty() && QFileInfo(directory).isDir() ? index : -1;
}
