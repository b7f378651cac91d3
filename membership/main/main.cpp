// Cardlume, the membership program the front desk starts: one instance.
#include <QApplication>

#include "foundation/platform/namedmutex.h"
#include "membership/shell/cardstart.h"
#include "foundation/ui/qttranslations.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    lume::installQtTranslations();
    lume::NamedMutex mutex(QStringLiteral("cardlume"));
    if (!mutex.acquire()) return 0;   // another copy runs: end silently
    return lume::membership::runCardlume(app.arguments().mid(1));
}
