// SPDX-License-Identifier: MIT
#include "Controls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QInputDialog>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStorageInfo>
#include <QStyledItemDelegate>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// The wildcards of a ';'-joined pattern, each compiled once, ignoring case; empty when the
// pattern shows every file. "*.*" means every file, dotted or not, as on the desktops this
// habit comes from.
std::optional<QList<QRegularExpression>> compilePatterns(const QString &patterns)
{
    QList<QRegularExpression> compiled;
    for (const QString &part : patterns.split(u';', Qt::SkipEmptyParts)) {
        const QString wildcard = part.trimmed();
        if (wildcard == u"*.*" || wildcard == u"*")
            return std::nullopt;
        compiled.append(QRegularExpression(QRegularExpression::wildcardToRegularExpression(wildcard),
                                           QRegularExpression::CaseInsensitiveOption));
    }
    return compiled;
}

bool matchesAny(const std::optional<QList<QRegularExpression>> &compiled, const QString &fileName)
{
    return !compiled || std::any_of(compiled->begin(), compiled->end(), [&](const QRegularExpression &re) {
        return re.match(fileName).hasMatch();
    });
}

} // namespace

bool matchesFilePattern(const QString &fileName, const QString &patterns)
{
    return matchesAny(compilePatterns(patterns), fileName);
}

QStringList realFileSystemRoots()
{
    static const QStringList pseudo = {
        u"proc"_s,        u"sysfs"_s,      u"devtmpfs"_s, u"devpts"_s,    u"cgroup"_s,
        u"cgroup2"_s,     u"securityfs"_s, u"pstore"_s,   u"debugfs"_s,   u"tracefs"_s,
        u"configfs"_s,    u"fusectl"_s,    u"mqueue"_s,   u"hugetlbfs"_s, u"bpf"_s,
        u"binfmt_misc"_s, u"autofs"_s,     u"nsfs"_s,     u"efivarfs"_s,  u"rpc_pipefs"_s,
    };
    QStringList roots;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        if (!volume.isValid() || pseudo.contains(QString::fromLatin1(volume.fileSystemType())))
            continue;
        // The system's own mounts hold no user files; removable media under /run/media do.
        if (root.startsWith(u"/proc") || root.startsWith(u"/sys") || root.startsWith(u"/dev")
            || (root.startsWith(u"/run") && !root.startsWith(u"/run/media/"))
            || volume.fileSystemType() == "squashfs") // program images, as snaps mount them
            continue;
        // A file bind-mounted over another (as containers do with /etc/hosts) is no drive.
        if (!QFileInfo(root).isDir())
            continue;
        if (!roots.contains(root))
            roots.append(root);
    }
    std::sort(roots.begin(), roots.end());
    roots.removeAll(u"/"_s);
    roots.prepend(u"/"_s);
    return roots;
}

QString startDirectory()
{
    for (const QString &candidate : {QDir::currentPath(), QDir::homePath()}) {
        if (!candidate.isEmpty() && QDir::isAbsolutePath(candidate) && QFileInfo(candidate).isDir())
            return QDir::cleanPath(candidate);
    }
    return QDir::rootPath();
}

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
        auto *item = new QListWidgetItem(openIcon, name, this);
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

    const QDir dir(m_path);
    const QStringList subdirs =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString &sub : subdirs) {
        auto *item = new QListWidgetItem(closedIcon, sub, this);
        item->setData(Qt::UserRole, dir.absoluteFilePath(sub));
        item->setData(IndentingDelegate::DepthRole, depth);
    }
}

bool fileNameLess(const QString &a, const QString &b)
{
    const int ignoringCase = a.compare(b, Qt::CaseInsensitive);
    return ignoringCase != 0 ? ignoringCase < 0 : a < b;
}

QStringList listFiles(const QString &directory, const QString &patterns, const std::atomic<bool> *cancel)
{
    QStringList names;
    DIR *dir = ::opendir(QFile::encodeName(directory).constData());
    if (!dir)
        return names;
    const auto compiled = compilePatterns(patterns);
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
        QString name = QFile::decodeName(entry->d_name);
        if (matchesAny(compiled, name))
            names.append(std::move(name));
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), fileNameLess);
    return names;
}

FileList::FileList(QWidget *parent) : QListWidget(parent)
{
    // Every row is one line of text: the view lays out a folder of a hundred thousand files
    // from one row's size instead of measuring each after every change.
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { emit fileClicked(item->text()); });
    // Moving through the list with the arrow keys picks too; a refresh that only restores
    // the highlighted name does not, or it would overwrite a name the user is typing.
    connect(this, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *current) {
        if (current && !m_refreshing && hasFocus())
            emit fileClicked(current->text());
    });
    m_settle.setSingleShot(true);
    connect(&m_settle, &QTimer::timeout, this, &FileList::startListing);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &FileList::scheduleListing);
    m_watchCheck.setInterval(WatchCheck);
    connect(&m_watchCheck, &QTimer::timeout, this, &FileList::checkWatch);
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
    if (directory.isEmpty() || ::stat(QFile::encodeName(directory).constData(), &st) != 0
        || !S_ISDIR(st.st_mode))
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
        m_watcher.addPath(m_path); // fails on a folder that may not be read: checkWatch retries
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
    const bool regained = now.exists && m_watcher.addPath(m_path);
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
        const QString selected = currentItem() ? currentItem()->text() : QString();
        clear();
        addItems(names);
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
            insertItem(int(row), names[next]);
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

std::optional<QString> askText(QWidget *parent, const QString &prompt, const QString &title,
                               const QString &defaultAnswer)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultAnswer);
    dialog.setOkButtonText(u"确定"_s);
    dialog.setCancelButtonText(u"取消"_s);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}
