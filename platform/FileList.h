// SPDX-License-Identifier: MIT
#pragma once

#include <QFileSystemWatcher>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

#include <sys/types.h>

// Whether one file name sorts before another in the file list: ignoring case, and by case
// only between names that differ in nothing else.
bool fileNameLess(const QString &a, const QString &b);

// The regular files of a directory whose names match the ';'-joined patterns, sorted with
// fileNameLess; hidden files are left out. Safe to call from any thread; `cancel`, when given,
// ends the listing early.
QStringList listFiles(const QString &directory, const QString &patterns,
                      const std::atomic<bool> *cancel = nullptr);
// The folders of a directory, hidden ones left out, sorted the same way.
QStringList listFolders(const QString &directory);

// A name that is no UTF-8 (data_files/FileNames.h) is listed as it is spelled, "in\xFF.DAT",
// and its item keeps the name itself: a row for `name`, and the name a row stands for.
QListWidgetItem *fileItem(const QString &name);
QString fileOfItem(const QListWidgetItem *item);

// The file list: the regular files of one directory that match a pattern, sorted by name.
// It follows the directory on disk: changes are gathered for a moment (longer for a folder
// that takes long to list), listed away from the window's thread, and applied as rows
// inserted and removed, so the selection and the scroll position stay. A watch that was lost
// (the folder removed, moved away or unreadable) is taken up again once the folder is back.
class FileList : public QListWidget
{
    Q_OBJECT
public:
    explicit FileList(QWidget *parent);
    ~FileList() override;

    QString path() const { return m_path; }
    // Both list the folder at once: the user asked for it and waits to see it.
    void setPath(const QString &directory);
    QString pattern() const { return m_pattern; }
    void setPattern(const QString &patterns);
    QStringList fileNames() const { return m_names; }

    // The shortest and longest wait between a change on disk and the listing that follows it.
    static constexpr std::chrono::milliseconds ShortestSettle{50};
    static constexpr std::chrono::milliseconds LongestSettle{700};
    // How often a lost or replaced folder is looked for.
    static constexpr std::chrono::milliseconds WatchCheck{1000};

signals:
    void fileClicked(const QString &name);
    // A listing taken after changes on disk has been applied.
    void followedChanges();

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    struct Identity
    {
        dev_t device = 0;
        ino_t inode = 0;
        bool exists = false;
        friend bool operator==(const Identity &, const Identity &) = default;
    };
    static Identity identityOf(const QString &directory);

    void listNow();
    void scheduleListing();
    void startListing();
    void takeListing(quint64 generation, const QStringList &names, std::chrono::nanoseconds cost);
    void apply(const QStringList &names);
    void rewatch();
    bool watch();
    void checkWatch();
    void stopLister();

    QString m_path;
    QString m_pattern = QStringLiteral("*.*");
    QStringList m_names; // the rows, in order
    QFileSystemWatcher m_watcher;
    Identity m_seen; // the folder at the path when last looked at
    QTimer m_settle;
    QTimer m_watchCheck;
    std::thread m_lister;
    std::atomic<bool> m_cancel = false;
    bool m_listing = false;   // a listing runs away from the window's thread
    bool m_listAgain = false; // and changes came while it ran
    quint64 m_generation = 0; // raised by every change of path or pattern
    std::chrono::nanoseconds m_listingCost{};
    bool m_refreshing = false;
    bool m_focusing = false; // the view makes a row current as the list takes the focus
};
