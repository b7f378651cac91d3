// Tunelume, the settings program: one instance per station.
#include <QApplication>

#include "foundation/base/messageservice.h"
#include "foundation/platform/namedmutex.h"
#include "foundation/ui/dialogmessages.h"
#include "settings/shell/settingsstart.h"
#include "foundation/ui/qttranslations.h"

// Runs the settings program unless another instance holds the named mutex, in which case it shows
// a message and exits with 0. The mutex is a local of main, so it outlives runTunelume().
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    lume::installQtTranslations();
    lume::NamedMutex mutex(QStringLiteral("tunelume"));
    if (!mutex.acquire()) {
        lume::installDialogMessages();
        lume::showInfo(QStringLiteral("程序已经运行!"), QStringLiteral("提示信息"));
        return 0;
    }
    return lume::settings::runTunelume();
}
