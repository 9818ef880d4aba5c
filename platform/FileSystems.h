// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

// The mounted file systems that hold real files, "/" first; pseudo file systems such as
// proc and sysfs are left out.
QStringList realFileSystemRoots();

// The directory the file chooser opens in: the process's working directory, or when that is
// gone (or its path too long to tell) the home directory, or else the root.
QString startDirectory();
