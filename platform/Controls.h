#pragma once

#include <QComboBox>
#include <QFileSystemWatcher>
#include <QListWidget>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

// A push button whose caption wraps inside the button between its words ("生成" and "数据文件"),
// and only inside a word that is too long for a line on its own, instead of being cut off at the
// button's edge. Its text is the caption exactly, the words joined.
class WrappingButton : public QPushButton
{
    Q_OBJECT
public:
    WrappingButton(const QStringList &words, QWidget *parent);

    // The caption's lines at this width, in this font.
    static QStringList captionLines(const QStringList &words, const QFontMetrics &metrics, int width);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr int MinCaptionPixels = 9; // smaller than this, Chinese is hard to read
    QStringList m_words;
};

// Whether a bare file name matches one of the wildcard patterns joined by ';' ("*.dat;*.txt"),
// ignoring case as the user expects of file names.
bool matchesFilePattern(const QString &fileName, const QString &patterns);

// The mounted file systems that hold real files, "/" first; pseudo file systems such as
// proc and sysfs are left out.
QStringList realFileSystemRoots();

// The drive list: one entry per mounted file system. `changed` is raised when the user picks
// another one.
class DriveList : public QComboBox
{
    Q_OBJECT
public:
    explicit DriveList(QWidget *parent);

    QString drive() const; // the mount point shown
    void showDriveOf(const QString &directory);

signals:
    void changed();

private:
    int m_shown = -1;
};

// The directory list: the open directory's ancestors and its subdirectories, the open one
// marked. Opening an entry (double click or Enter) makes it the open directory; a single click
// only highlights. `changed` is raised whenever the open directory changes, whoever changed it.
class DirList : public QListWidget
{
    Q_OBJECT
public:
    explicit DirList(QWidget *parent);

    QString path() const { return m_path; }
    void setPath(const QString &directory);

signals:
    void changed();

private:
    void fill();

    QString m_path;
};

// The file list: the regular files of one directory that match a pattern, sorted by name.
// It follows the directory on disk, so a file just written shows up at once.
class FileList : public QListWidget
{
    Q_OBJECT
public:
    explicit FileList(QWidget *parent);

    QString path() const { return m_path; }
    void setPath(const QString &directory);
    QString pattern() const { return m_pattern; }
    void setPattern(const QString &patterns);
    QStringList fileNames() const;

signals:
    void fileClicked(const QString &name);

private:
    void refresh();

    QString m_path;
    QString m_pattern = QStringLiteral("*.*");
    QFileSystemWatcher m_watcher;
    bool m_refreshing = false;
};

// The modal count dialog: prompt, title and default answer. Empty when cancelled.
std::optional<QString> askText(QWidget *parent, const QString &prompt, const QString &title,
                               const QString &defaultAnswer);
