// SPDX-License-Identifier: MIT
#include "Application.h"

#include "WindowLayout.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

using namespace Qt::StringLiterals;

void setUpApplication(QApplication &app)
{
    QApplication::setFont(WindowLayout::windowFont());

    // Qt's own words (the text boxes' context menus, standard buttons, the file and print
    // dialogs) in Chinese too, when the desktop has Qt's translations.
    auto *qtWords = new QTranslator(&app);
    if (qtWords->load(QLocale(QLocale::Chinese, QLocale::China), u"qtbase"_s, u"_"_s,
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qtWords);
}
