// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QListWidget>
#include <QString>

// The directory list: the open directory's ancestors and its subdirectories, the open one
// marked. Opening an entry (double click or Enter) makes it the open directory; a single click
// only highlights. `changed` is raised whenever the open directory changes, whoever changed it,
// and when the open directory's own entry is opened again, so that both lists look afresh.
class DirList : public QListWidget
{
    Q_OBJECT
public:
    explicit DirList(QWidget *parent);

    QString path() const { return m_path; }
    void setPath(const QString &directory);

    // The ground of the open directory's entry: the folders' own pale yellow.
    static constexpr QColor OpenFolderBand{250, 238, 200};

signals:
    void changed();

private:
    void fill();

    QString m_path;
};
