// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

#include <optional>

// The wildcards of a ';'-joined pattern ("*.dat;*.txt"), each compiled once, ignoring case as
// the user expects of file names; none when the pattern shows every file. "*.*" means every
// file, dotted or not, as on the desktops this habit comes from.
std::optional<QList<QRegularExpression>> compileFilePatterns(const QString &patterns);

// Whether a bare file name matches one of the compiled wildcards.
bool matchesFilePattern(const QString &fileName, const std::optional<QList<QRegularExpression>> &compiled);
// Whether a bare file name matches one of the wildcard patterns joined by ';'.
bool matchesFilePattern(const QString &fileName, const QString &patterns);
