// Movelume: the database-setup program. One wizard window; no arguments,
// no login, no single-instance lock.
#include <QApplication>

#include "setup/movelume/setupwizard.h"
#include "foundation/ui/dialogmessages.h"
#include "foundation/ui/qttranslations.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    lume::installQtTranslations();
    QApplication::setApplicationName(QStringLiteral("Movelume"));
    lume::installDialogMessages();
    lume::setup::SetupWizard wizard;
    wizard.show();
    return app.exec();
}
