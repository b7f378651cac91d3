// Qt's own translations.
#include "foundation/ui/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace lume {

bool installQtTranslations()
{
    auto* app = QCoreApplication::instance();
    if (!app) return false;
    // installTranslator does not take ownership, so the application is made the parent and keeps
    // the translator alive for as long as it is in use.
    auto* translator = new QTranslator(app);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace lume
