// The start of the reservations program.
#include "reservations/domain/startup.h"

#include "foundation/db/datacontrol.h"
#include "foundation/db/resultrows.h"
#include "foundation/platform/launcher.h"
#include "hotel/numbering/operatorshift.h"

namespace lume::reservations {

StartArguments readStartArguments(const QStringList& arguments)
{
    StartArguments a;
    if (arguments.isEmpty()) return a;
    a.none = false;
    const auto at = [&](int position) { return arguments.value(position - 1); };
    a.server = at(1);
    a.password = launchedPassword(at(2));
    a.token = at(3);
    a.operatorCode = at(4);
    a.rights = at(5);
    a.catalogue = at(6);
    return a;
}

StartDecision decideStart(const StartArguments& a)
{
    if (a.none) return StartDecision::EndAfterStart;
    return a.token == launchToken() ? StartDecision::Run : StartDecision::EndQuietly;
}

bool connectWith(QSqlDatabase& db, const StartArguments& a)
{
    if (!ConnectDatabase(db, a.catalogue, a.server, a.password)) return false;
    // It acts for the operator in the shift the desk started it in, never after.
    try {
        hotel::writeOnlyInShift(db, hotel::startedShift(db, a.operatorCode, launchedShift()), db);
    } catch (const DbError&) {
        return false;
    }
    return true;
}

bool timeSlotsExist(const QSqlDatabase& db)
{
    try {
        return !readRows(db, QStringLiteral("select Cdxx_bh from bcxxkf limit 1")).isEmpty();
    } catch (const DbError&) {
        return true;   // a read error is not a missing table of slots
    }
}

} // namespace lume::reservations
