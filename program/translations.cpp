/*
 * Loads Qt's German base texts into a translator and installs it; app is its parent, so the
 * translator outlives this call.
 */
#include "program/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace selvar {

bool qtUebersetzungLaden(QCoreApplication &app)
{
    auto *uebersetzer = new QTranslator(&app);
    if (!uebersetzer->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete uebersetzer;
        return false;
    }
    return QCoreApplication::installTranslator(uebersetzer);
}

} // namespace selvar
