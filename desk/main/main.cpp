// Desklume, the front desk: one instance per station.
#include <QApplication>

#include "desk/shell/deskstart.h"
#include "foundation/platform/namedmutex.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    lume::NamedMutex mutex(QStringLiteral("desklume"));
    if (!mutex.acquire()) return 0;   // another instance runs: end silently
    return lume::desk::runDesklume();
}
