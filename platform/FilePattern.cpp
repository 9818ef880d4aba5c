// SPDX-License-Identifier: MIT
#include "FilePattern.h"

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
    return !compiled || std::any_of(compiled->begin(), compiled->end(), [&](const QRegularExpression &re) {
        return re.match(fileName).hasMatch();
    });
}

bool matchesFilePattern(const QString &fileName, const QString &patterns)
{
    return matchesFilePattern(fileName, compileFilePatterns(patterns));
}
