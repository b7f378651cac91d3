// The register of guests and customers (cust) that the desk's check-in and
// the reservations program write and both programs list: the search of their
// lists, a guest's photo, the blacklist flag, and the one deletion rule.
#pragma once

#include <QByteArray>
#include <QFlags>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <functional>

#include "foundation/base/dateperiods.h"
#include "foundation/db/onetransaction.h"
#include "foundation/db/resultrows.h"

namespace lume::hotel::customers {

// Which guests a list shows: those off the blacklist (a guest without a flag
// is not on it), those on it, or all of them.
enum class Listed { OffBlacklist, OnBlacklist, Everyone };

// One list of the register: the guests registered within `range`.
struct CustomerFilter {
    DayRange range;
    Listed listed = Listed::OffBlacklist;
    QString sex;    // "男" or "女" narrows the list; anything else lists both
    QString text;   // trimmed, found anywhere in name, ID number, company, phone or address
};
// Newest registration first, with every column but the photo. Throws DbError.
ResultRows findCustomers(const QSqlDatabase& db, const CustomerFilter& filter);

// The stored photo bytes; empty when none or the guest is gone. Throws DbError.
QByteArray customerPhoto(const QSqlDatabase& db, const QString& number);

// Puts the guest on ("Y") or off ("N") the blacklist; false when the guest is
// gone. Throws DbError.
bool setBlacklisted(const QSqlDatabase& db, const QString& number, bool on);

// What may still name a guest and so keeps it in the register: the stays of
// its registration (open or departed), only its open stays (the departed ones
// keep the name they recorded), and bookings made for it.
enum class Reference { Registration = 0x1, Booking = 0x2, OpenStay = 0x4 };
Q_DECLARE_FLAGS(References, Reference)

// The guest as it stood when it was deleted, for a log row.
struct DeletedCustomer {
    QString number, name, phone;
};
// Further writes of the deleting program, in the deletion's transaction.
using AlongWithDeletion = std::function<void(QSqlQuery&, const DeletedCustomer&)>;

struct DeletionOutcome {
    enum Result { Deleted, StillReferred, Gone, Failed };
    Result result = Failed;
    QString error;   // when Failed: what the user may be told
};

// Deletes the guest unless one of `counted` still names it. The guest's row
// is locked first, so two stations deleting it at once end in one deletion
// and one "gone", and a deletion waits for a writer that locked the guest
// with lockForNaming and then sees what that writer wrote.
DeletionOutcome deleteCustomer(const QSqlDatabase& db, const QString& number, References counted,
                               const AlongWithDeletion& along = {}, const BeforeCommit& beforeCommit = {});

// Locks the guest, in the caller's transaction, before a row is written that
// names it (a booking), so a deletion cannot slip in between; false when the
// guest is gone. Throws DbError.
bool lockForNaming(QSqlQuery& q, const QString& number);

} // namespace lume::hotel::customers

Q_DECLARE_OPERATORS_FOR_FLAGS(lume::hotel::customers::References)
