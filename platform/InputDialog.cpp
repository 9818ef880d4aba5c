// SPDX-License-Identifier: MIT
#include "InputDialog.h"

#include <QInputDialog>

using namespace Qt::StringLiterals;

// Shows a modal prompt pre-filled with defaultAnswer and returns the text entered on OK, or
// nullopt otherwise.
std::optional<QString> askText(QWidget *parent, const QString &prompt, const QString &title,
                               const QString &defaultAnswer)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultAnswer);
    dialog.setOkButtonText(u"确定"_s);
    dialog.setCancelButtonText(u"取消"_s);
    // Any result but Accepted counts as cancelling, such as Escape or closing the window, so an
    // accepted empty answer stays distinct from nullopt.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}
