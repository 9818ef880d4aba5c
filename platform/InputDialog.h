// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

class QWidget;

// The modal count dialog: prompt, title and default answer. Empty when cancelled.
std::optional<QString> askText(QWidget *parent, const QString &prompt, const QString &title,
                               const QString &defaultAnswer);
