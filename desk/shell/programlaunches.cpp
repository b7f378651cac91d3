// The companion programs the front desk starts.
#include "desk/shell/programlaunches.h"

#include "desk/domain/session.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "hotel/numbering/operatorshift.h"

namespace lume::desk {

namespace {
// Turns the session into start commands for the companion programs and launches them. The two
// suite programs share one set of start values, differing in the rights column read, and go
// through startSuiteProgram, which warns when a start fails. The point of sale gets just the
// server and password and is launched directly.
SuiteStart suiteStart(const Session& s, const QString& rightsColumn)
{
    SuiteStart start{s.connection.server, s.connection.password, s.connection.catalogue, s.account.code,
                     s.account.rights(rightsColumn), std::nullopt};
    // the shift open at the desk now; unread, the program reads it itself
    if (s.db.isOpen()) {
        // A DbError here leaves `shift` at the std::nullopt set above, so a failed query does not
        // stop the program from being started.
        try {
            start.shift = hotel::openShift(s.db, s.account.code).handoverKey;
        } catch (const DbError&) {
        }
    }
    return start;
}
} // namespace

LaunchCommand reservationsCommand(const Session& s)
{
    return suiteProgramCommand(QStringLiteral("Calllume"), suiteStart(s, QStringLiteral("kf_ydgl")));
}

LaunchCommand membershipCommand(const Session& s)
{
    LaunchCommand c = suiteProgramCommand(QStringLiteral("Cardlume"), suiteStart(s, QStringLiteral("kf_hygl")));
    // Goes last, after the arguments suiteProgramCommand has put in; the reservations command
    // carries no business line.
    c.arguments << s.businessLineCode;
    return c;
}

LaunchCommand pointOfSaleCommand(const Session& s)
{
    return outsidePeerCommand(QStringLiteral("pos.dll"), s.connection.server, s.connection.password);
}

QString failedStartText(const QString& programPath) { return QStringLiteral("无法启动程序%1！").arg(programPath); }

bool startSuiteProgram(const LaunchCommand& command, LaunchedPrograms* launched)
{
    // A null `launched` starts the program without remembering it, so a handover cannot end it.
    if (launched ? launched->start(command) : launch(command)) return true;
    showWarning(failedStartText(command.program));
    return false;
}

void startReservations(const Session& s, LaunchedPrograms& launched)
{
    startSuiteProgram(reservationsCommand(s), &launched);
}

void startMembership(const Session& s, LaunchedPrograms& launched)
{
    startSuiteProgram(membershipCommand(s), &launched);
}
void startPointOfSale(const Session& s) { launch(pointOfSaleCommand(s)); }

} // namespace lume::desk
