// Desklume, the front desk: one instance per station.
#include <QApplication>

#include "desk/shell/deskstart.h"
#include "foundation/platform/namedmutex.h"
#include "foundation/ui/qttranslations.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    lume::installQtTranslations();
    lume::NamedMutex mutex(QStringLiteral("desklume"));
    if (!mutex.acquire()) return 0;   // another instance runs: end silently
    return lume::desk::runDesklume();
}
