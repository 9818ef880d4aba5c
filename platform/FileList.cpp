// SPDX-License-Identifier: MIT
#include "FileList.h"

#include "FileNames.h"
#include "FilePattern.h"

#include <QFile>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

bool fileNameLess(const QString &a, const QString &b)
{
    const int ignoringCase = a.compare(b, Qt::CaseInsensitive);
    return ignoringCase != 0 ? ignoringCase < 0 : a < b;
}

QStringList listFiles(const QString &directory, const QString &patterns, const std::atomic<bool> *cancel)
{
    QStringList names;
    DIR *dir = ::opendir(fileNameBytes(directory).constData());
    if (!dir)
        return names;
    const auto compiled = compileFilePatterns(patterns);
    while (const dirent *entry = ::readdir(dir)) {
        if (cancel && *cancel)
            break;
        if (entry->d_name[0] == '.')
            continue; // hidden, as are . and .., and a write's temporary file
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            // A symlink counts as what it leads to; some file systems leave the type to stat.
            struct stat st
            {
            };
            regular = ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        if (!regular)
            continue;
        QString name = fileNameFromBytes(entry->d_name); // no UTF-8: kept apart, not taken for another
        if (matchesFilePattern(name, compiled))
            names.append(std::move(name));
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), fileNameLess);
    return names;
}

QStringList listFolders(const QString &directory)
{
    QStringList names;
    DIR *dir = ::opendir(fileNameBytes(directory).constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue; // hidden, as are . and ..
        bool folder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st
            {
            };
            folder = ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        if (folder)
            names.append(fileNameFromBytes(entry->d_name));
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), fileNameLess);
    return names;
}

QListWidgetItem *fileItem(const QString &name)
{
    auto *item = new QListWidgetItem(legibleFileName(name));
    if (item->text() != name)
        item->setData(Qt::UserRole, name);
    return item;
}

QString fileOfItem(const QListWidgetItem *item)
{
    const QVariant name = item->data(Qt::UserRole);
    return name.isValid() ? name.toString() : item->text();
}

FileList::FileList(QWidget *parent) : QListWidget(parent)
{
    // Every row is one line of text: the view lays out a folder of a hundred thousand files
    // from one row's size instead of measuring each after every change.
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { emit fileClicked(fileOfItem(item)); });
    // Moving through the list with the arrow keys picks too, and so does Enter; a refresh that
    // only restores the highlighted name does not, nor does reaching the list with Tab, or either
    // would overwrite a name the user typed.
    connect(this, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *current) {
        if (current && !m_refreshing && !m_focusing && hasFocus())
            emit fileClicked(fileOfItem(current));
    });
    connect(this, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { emit fileClicked(fileOfItem(item)); });
    m_settle.setSingleShot(true);
    connect(&m_settle, &QTimer::timeout, this, &FileList::startListing);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &FileList::scheduleListing);
    m_watchCheck.setInterval(WatchCheck);
    connect(&m_watchCheck, &QTimer::timeout, this, &FileList::checkWatch);
}

void FileList::focusInEvent(QFocusEvent *event)
{
    const QScopedValueRollback focusing(m_focusing, true);
    QListWidget::focusInEvent(event);
}

FileList::~FileList()
{
    stopLister();
}

void FileList::stopLister()
{
    if (m_lister.joinable()) {
        m_cancel = true;
        m_lister.join();
        m_cancel = false;
    }
    m_listing = false;
    m_listAgain = false;
}

FileList::Identity FileList::identityOf(const QString &directory)
{
    struct stat st
    {
    };
    if (directory.isEmpty() || ::stat(fileNameBytes(directory).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    return {st.st_dev, st.st_ino, true};
}

void FileList::setPath(const QString &directory)
{
    m_path = directory;
    rewatch();
    listNow();
    m_watchCheck.start();
}

void FileList::setPattern(const QString &patterns)
{
    m_pattern = patterns;
    listNow();
}

// Watches the folder now at the path, whatever was watched before.
void FileList::rewatch()
{
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    m_seen = identityOf(m_path);
    if (m_seen.exists)
        watch(); // fails on a folder that may not be read: checkWatch retries
}

// The watcher takes a folder by its name as text: one whose name is no UTF-8 it would look for
// under another name, so such a folder is not watched.
bool FileList::watch()
{
    return QStringView(m_path).isValidUtf16() && m_watcher.addPath(m_path);
}

// A removed folder takes its watch with it, a folder moved away takes it along, and an
// unreadable one never had one: none of them says so when the folder at the path is back.
void FileList::checkWatch()
{
    const Identity now = identityOf(m_path);
    const bool watched = m_watcher.directories().contains(m_path);
    if (watched && now == m_seen)
        return;
    const bool replaced = now != m_seen;
    if (watched)
        m_watcher.removePath(m_path); // it follows a folder that is no longer at the path
    m_seen = now;
    const bool regained = now.exists && watch();
    if (replaced || regained)
        scheduleListing();
}

void FileList::listNow()
{
    // A listing under way is of the old path or pattern: its result must not land here.
    stopLister();
    m_settle.stop();
    ++m_generation;
    apply(listFiles(m_path, m_pattern));
}

// Gathers a storm of changes into one listing: the wait grows with what a listing of this
// folder costs, so that a large folder that keeps changing is listed a few times a second at
// most and the window's share of the processor stays small, yet a new file shows within a
// second.
void FileList::scheduleListing()
{
    if (m_settle.isActive())
        return; // the listing to come sees this change too
    if (m_listing) {
        m_listAgain = true;
        return;
    }
    const auto wait =
        std::clamp(std::chrono::duration_cast<std::chrono::milliseconds>(4 * m_listingCost) + ShortestSettle,
                   ShortestSettle, LongestSettle);
    m_settle.start(wait);
}

// Lists on a thread of its own: a folder of a hundred thousand files takes a tenth of a second
// to read and sort, which the window would otherwise spend frozen.
void FileList::startListing()
{
    if (m_lister.joinable())
        m_lister.join(); // finished: its result has been taken
    m_listing = true;
    m_listAgain = false;
    const quint64 generation = m_generation;
    m_lister = std::thread([this, generation, path = m_path, pattern = m_pattern] {
        const auto start = std::chrono::steady_clock::now();
        QStringList names = listFiles(path, pattern, &m_cancel);
        const auto cost = std::chrono::steady_clock::now() - start;
        if (m_cancel)
            return;
        // Queued to the window's thread; the list joins this thread before it goes away, so
        // it is still there to receive it.
        QMetaObject::invokeMethod(
            this,
            [this, generation, names = std::move(names), cost] { takeListing(generation, names, cost); },
            Qt::QueuedConnection);
    });
}

void FileList::takeListing(quint64 generation, const QStringList &names, std::chrono::nanoseconds cost)
{
    if (generation != m_generation)
        return; // of a path or pattern no longer shown
    if (m_lister.joinable())
        m_lister.join();
    m_listing = false;
    m_listingCost = cost;
    apply(names);
    emit followedChanges();
    if (m_listAgain) {
        m_listAgain = false;
        scheduleListing();
    }
}

// Makes the rows the given names, inserting and removing only what changed, so that the
// highlighted file and the rows in view stay where they are.
void FileList::apply(const QStringList &names)
{
    const QScopedValueRollback refreshing(m_refreshing, true);
    const qsizetype changes = std::abs(names.size() - m_names.size());
    if (m_names.isEmpty() || changes > 1000) {
        // A new folder, or a change too large to apply row by row: the list anew.
        const QString selected = currentItem() ? fileOfItem(currentItem()) : QString();
        clear();
        for (const QString &name : names)
            addItem(fileItem(name));
        m_names = names;
        if (!selected.isEmpty()) {
            const auto at = std::lower_bound(m_names.cbegin(), m_names.cend(), selected, fileNameLess);
            if (at != m_names.cend() && *at == selected)
                setCurrentRow(int(at - m_names.cbegin()));
        }
        return;
    }

    QListWidgetItem *top = itemAt(0, 0);
    const int scrolled = verticalScrollBar()->value();
    qsizetype row = 0;
    qsizetype next = 0;
    while (row < m_names.size() || next < names.size()) {
        if (next == names.size() || (row < m_names.size() && fileNameLess(m_names[row], names[next]))) {
            QListWidgetItem *gone = takeItem(int(row));
            if (gone == top)
                top = nullptr;
            delete gone;
            m_names.removeAt(row);
        } else if (row == m_names.size() || fileNameLess(names[next], m_names[row])) {
            insertItem(int(row), fileItem(names[next]));
            m_names.insert(row, names[next]);
            ++row;
            ++next;
        } else {
            ++row;
            ++next;
        }
    }
    if (top)
        scrollToItem(top, QAbstractItemView::PositionAtTop);
    else
        verticalScrollBar()->setValue(scrolled);
}
