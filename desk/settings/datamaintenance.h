// Clearing business and master data from the database on request: every
// chosen option in one transaction with a log row, periods half-open
// (from <= time < to), and nothing left pointing at a deleted row.
#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "foundation/auth/operatoraccount.h"
#include "foundation/db/onetransaction.h"

namespace lume::desk::settings {

struct Period {
    QDateTime from;
    QDateTime to;    // included to its last second, as the queries read a period
};

struct BusinessDataChoice {
    bool everything = false;        // check_all: stays, lines, bills, payments; rooms available
    bool allGuests = false;         // check_khxx1
    bool guestsIn = false;          // check_khxx2
    Period guests;
    bool oneBill = false;           // check_kd1
    QString bill;
    bool billsIn = false;           // check_kd2: settled stays departed in the period
    Period bills;
    bool allHousekeeping = false;   // check_fw1
    bool housekeepingIn = false;    // check_fw2
    Period housekeeping;
    bool allReservations = false;   // check_yd1
    bool reservationsIn = false;    // check_yd2
    Period reservations;
    bool allHandovers = false;      // check_jb1
    bool handoversIn = false;       // check_jb2
    Period handovers;

    bool any() const;
};

struct MasterDataChoice {
    bool catalogue = false;     // check_sp
    bool staff = false;         // check_yg
    bool units = false;         // check_jj
    bool charging = false;      // check_js
    bool serviceFees = false;   // check_fwf
    bool sources = false;       // check_kr
    bool reasons = false;       // check_ly
    bool rooms = false;         // check_kf

    bool any() const;
};

// Who runs it, for the log row, and his rights: without the right to
// initialise data a clearing is refused (WriteOutcome::refusal) before it
// writes anything.
struct MaintenanceActor {
    QString operatorCode;
    QString station;
    OperatorAccount account;
};

// The statements of a choice, in the order they run (tests read them).
struct Statement {
    QString sql;
    QStringList values;
};
QList<Statement> businessDataStatements(const BusinessDataChoice& c);
QList<Statement> masterDataStatements(const MasterDataChoice& c);

// Runs them and one log row in one transaction. Rooms or the catalogue are
// refused while a stay is open.
WriteOutcome clearBusinessData(const QSqlDatabase& db, const BusinessDataChoice& c, const MaintenanceActor& actor,
                               const BeforeCommit& beforeCommit = {});
WriteOutcome clearMasterData(const QSqlDatabase& db, const MasterDataChoice& c, const MaintenanceActor& actor,
                             const BeforeCommit& beforeCommit = {}, QString* refusal = nullptr);

} // namespace lume::desk::settings
