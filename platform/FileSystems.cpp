// SPDX-License-Identifier: MIT
#include "FileSystems.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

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
