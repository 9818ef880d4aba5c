#include "Controls.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QInputDialog>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QStorageInfo>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

WrappingButton::WrappingButton(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent)
{
}

void WrappingButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);

    const int margin = style()->pixelMetric(QStyle::PM_ButtonMargin, &option, this) / 2;
    const QRect textArea = rect().adjusted(margin, margin, -margin, -margin);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                   QPalette::ButtonText));
    painter.drawText(textArea, Qt::AlignCenter | Qt::TextWrapAnywhere, text());
}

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
        u"proc"_qs,     u"sysfs"_qs,      u"devtmpfs"_qs, u"devpts"_qs,    u"cgroup"_qs,
        u"cgroup2"_qs,  u"securityfs"_qs, u"pstore"_qs,   u"debugfs"_qs,   u"tracefs"_qs,
        u"configfs"_qs, u"fusectl"_qs,    u"mqueue"_qs,   u"hugetlbfs"_qs, u"bpf"_qs,
        u"binfmt_misc"_qs, u"autofs"_qs,  u"nsfs"_qs,     u"efivarfs"_qs,  u"rpc_pipefs"_qs,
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
    roots.removeAll(u"/"_qs);
    roots.prepend(u"/"_qs);
    return roots;
}

namespace {

// The mount point holding a directory: the longest root that is a prefix of it.
QString driveOf(const QStringList &roots, const QString &directory)
{
    QString best = u"/"_qs;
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
    m_shown = std::max(0, findText(driveOf(roots, directory)));
    setCurrentIndex(m_shown);
}

namespace {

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
    setIconSize(QSize(12, 12));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(this, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { setPath(item->data(Qt::UserRole).toString()); });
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
    for (QDir dir(m_path);; ) {
        chain.prepend(dir.absolutePath());
        if (dir.isRoot() || !dir.cdUp())
            break;
    }
    int depth = 0;
    for (const QString &ancestor : chain) {
        const QString name = QDir(ancestor).isRoot() ? ancestor : QFileInfo(ancestor).fileName();
        auto *item = new QListWidgetItem(openIcon, QString(depth * 2, u' ') + name, this);
        item->setData(Qt::UserRole, ancestor);
        ++depth;
    }
    if (QListWidgetItem *open = item(count() - 1)) {
        QFont bold = open->font();
        bold.setBold(true);
        open->setFont(bold);
        setCurrentItem(open);
    }

    const QDir dir(m_path);
    const QStringList subdirs =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString &sub : subdirs) {
        auto *item = new QListWidgetItem(closedIcon, QString(depth * 2, u' ') + sub, this);
        item->setData(Qt::UserRole, dir.absoluteFilePath(sub));
    }
}

FileList::FileList(QWidget *parent) : QListWidget(parent)
{
    connect(this, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { emit fileClicked(item->text()); });
    // Moving through the list with the arrow keys picks too; a refresh that only restores
    // the highlighted name does not, or it would overwrite a name the user is typing.
    connect(this, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *current) {
        if (current && !m_refreshing && hasFocus())
            emit fileClicked(current->text());
    });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &FileList::refresh);
}

void FileList::setPath(const QString &directory)
{
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    m_path = directory;
    if (QFileInfo(m_path).isDir())
        m_watcher.addPath(m_path);
    refresh();
}

void FileList::setPattern(const QString &patterns)
{
    m_pattern = patterns;
    refresh();
}

QStringList FileList::fileNames() const
{
    QStringList names;
    for (int i = 0; i < count(); ++i)
        names.append(item(i)->text());
    return names;
}

void FileList::refresh()
{
    const QScopedValueRollback refreshing(m_refreshing, true);
    const QString selected = currentItem() ? currentItem()->text() : QString();
    clear();
    const QStringList all =
        QDir(m_path).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    const auto compiled = compilePatterns(m_pattern);
    for (const QString &name : all) {
        if (matchesAny(compiled, name))
            addItem(name);
    }
    const QList<QListWidgetItem *> again = findItems(selected, Qt::MatchExactly);
    if (!selected.isEmpty() && !again.isEmpty())
        setCurrentItem(again.first());
}

std::optional<QString> askText(QWidget *parent, const QString &prompt, const QString &title,
                               const QString &defaultAnswer)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultAnswer);
    dialog.setOkButtonText(u"确定"_qs);
    dialog.setCancelButtonText(u"取消"_qs);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}
