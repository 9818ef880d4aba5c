// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// File names as the system keeps them (bytes) and as the program holds them (text).
//
// The system takes any bytes but '/' and NUL in a name; the program speaks UTF-8. Decoded the
// usual way, each byte that is no part of UTF-8 becomes U+FFFD, so "in\xFF.DAT" would come back
// as the name of another file, "in\uFFFD.DAT", which may well exist. Here such a byte becomes a
// lone surrogate instead, U+DC80 + the byte: valid UTF-8 never decodes to one, so the name stays
// apart from every other, and whatever takes it for a path can tell that it cannot be used
// (QStringView::isValidUtf16() is false).

// The name's bytes as text: UTF-8 decoded, each byte that is no part of valid UTF-8 as U+DC80 +
// the byte.
QString fileNameFromBytes(QByteArrayView bytes);

// The bytes a name from fileNameFromBytes() came from.
QByteArray fileNameBytes(const QString &name);

// The name as a list shows it and a person reads it: each byte that is no UTF-8 spelled as
// \xFF, so that two such names are told apart.
QString legibleFileName(const QString &name);
