// Turning a registration into stays: the new check-in's commit and the
// modify check-in's load and write-back, each in one transaction.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

#include "desk/checkin/checkincontext.h"
#include "foundation/db/onetransaction.h"
#include "desk/checkin/registration.h"

namespace lume::desk::checkin {

struct CommitResult {
    Outcome outcome;
    QString billNumber;      // the "JZ" number drawn (new check-in)
    QStringList stayKeys;    // in room order
    QStringList rooms;       // room codes in room order (for the bus and the receipt)
    int statements = 0;      // statements run inside the transaction
};


// The new check-in: checks the registration, then in one transaction draws
// the bill number, occupies every room (only an available or reserved one:
// a room taken meanwhile by another station refuses the whole registration),
// writes the stays, room-charge, extra-bed and automatic lines with recipe
// rows and stock, joined rooms, arrived reservations, guests, rooms, reminder
// and deposit line. A refusal or failure writes nothing.
CommitResult commitNewCheckIn(const CheckInContext& ctx, const RegistrationFields& fields,
                              const BeforeCommit& beforeCommit = {});

// A room's open stay loaded for a modify.
struct LoadedStay {
    bool found = false;          // exactly one open stay
    QString stayKey;             // ModifiedStayId
    RegistrationFields fields;
};
// Loads the room's open stay into the fields and into work rows: its room row
// (tagged with the current operator) and the registration's guests (stale work
// rows of that registration are dropped first).
LoadedStay loadForModify(const CheckInContext& ctx, const QString& room);

// Writes a modify back in one transaction: the stays of the listed rooms, their
// room-charge line (picked by its own key, never the extra-bed line), the
// room's guest count, the guests and the reminder. The deposit is not changed.
CommitResult commitModify(const CheckInContext& ctx, const RegistrationFields& fields, const QString& stayKey,
                          const QString& boardRoom, const BeforeCommit& beforeCommit = {});

// Drops every work row of a registration (a modify's rows may carry another
// operator's code).
void clearRegistrationWorkRows(const QSqlDatabase& db, const QString& registrationNo);

} // namespace lume::desk::checkin
