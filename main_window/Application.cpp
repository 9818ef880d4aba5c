#include "Application.h"

#include "WindowLayout.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

void setUpApplication(QApplication &app)
{
    QApplication::setFont(WindowLayout::windowFont());

    // Qt's own words (the text boxes' context menus, standard buttons, the file and print
    // dialogs) in Chinese too, when the desktop has Qt's translations.
    auto *qtWords = new QTranslator(&app);
    if (qtWords->load(QLocale(QLocale::Chinese, QLocale::China), u"qtbase"_qs, u"_"_qs,
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qtWords);
}
