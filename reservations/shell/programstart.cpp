// The start of Calllume.
#include "reservations/shell/programstart.h"

#include <QApplication>
#include <QSqlDatabase>

#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/ui/dialogmessages.h"
#include "reservations/domain/runvalues.h"
#include "reservations/domain/startup.h"
#include "reservations/shell/mainwindow.h"

namespace lume::reservations {

// Runs the program from its command line to its exit code. The decision drawn from the arguments
// comes first, so a quiet end touches neither the server nor the screen. After that come the
// connection, the check for time slots and the main window, whose event loop gives the exit code.
// A path that stops before the loop returns 0.
int runCalllume(const QStringList& arguments)
{
    const StartArguments a = readStartArguments(arguments);
    const StartDecision decision = decideStart(a);
    if (decision == StartDecision::EndQuietly) return 0;   // not started by the suite: nothing shows
    installDialogMessages();
    int code = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("adocon"));
        if (!connectWith(db, a)) {
            showInfo(kLoadFailed, kSystemCaption);
            // Qt warns when a connection is removed while a handle still refers to it, so the
            // handle is emptied first.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("adocon"));
            return 0;
        }
        if (decision == StartDecision::Run) {
            if (!timeSlotsExist(db)) {
                showInfo(kNoTimeSlots);
            } else {
                RunValues run;
                run.db = db;
                run.operatorCode = a.operatorCode;
                run.rights = a.rights;
                run.sms = readTextMessageSettings(db);
                MainWindow window(run);
                window.showMaximized();
                code = QApplication::exec();
            }
        }
        // The window and run, with its copy of the handle, are already gone here.
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("adocon"));
    return code;
}

} // namespace lume::reservations
