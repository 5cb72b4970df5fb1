#include "app/qt_russian_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QString useRussianForQt(QCoreApplication &application)
{
    // Widgets take their locale from the default one, which otherwise follows
    // LANG: under LANG=C the calendar says "December". The station's own
    // numbers do not depend on it (core/number_format).
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    auto *translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return QStringLiteral("Qt's Russian texts (qtbase_ru.qm, package qt6-translations-l10n) are not installed");
    }
    QCoreApplication::installTranslator(translator);
    return {};
}
