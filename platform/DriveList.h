// SPDX-License-Identifier: MIT
#pragma once

#include <QComboBox>
#include <QString>

// The drive list: one entry per mounted file system. `changed` is raised when the user picks
// another one.
class DriveList : public QComboBox
{
    Q_OBJECT
public:
    explicit DriveList(QWidget *parent);

    QString drive() const; // the mount point shown
    // Shows the drive holding this directory. When it is no directory (the one open is gone,
    // or none is), no drive counts as open: picking any one opens it.
    void showDriveOf(const QString &directory);

signals:
    void changed();

private:
    int m_shown = -1;
};
