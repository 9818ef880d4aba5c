// SPDX-License-Identifier: MIT
#include "FilePattern.h"

#include "FileNames.h"

#include <algorithm>

std::optional<QList<QRegularExpression>> compileFilePatterns(const QString &patterns)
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

bool matchesFilePattern(const QString &fileName, const std::optional<QList<QRegularExpression>> &compiled)
{
    if (!compiled)
        return true;
    // A regular expression matches nothing in text that is no UTF-16, as a name that is no UTF-8
    // holds (FileNames.h): such a name is matched as the list shows it.
    const QString name = QStringView(fileName).isValidUtf16() ? fileName : legibleFileName(fileName);
    return std::any_of(compiled->begin(), compiled->end(),
                       [&](const QRegularExpression &re) { return re.match(name).hasMatch(); });
}

bool matchesFilePattern(const QString &fileName, const QString &patterns)
{
    return matchesFilePattern(fileName, compileFilePatterns(patterns));
}
