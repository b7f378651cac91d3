// The customer register (cust) as the reservations program keeps it: the two
// searches, the add and change dialog's writes, the blacklist flag, the photo
// and a deletion that is refused while a stay or a booking names the customer.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "foundation/db/onetransaction.h"
#include "foundation/db/resultrows.h"
#include "reservations/domain/runvalues.h"

namespace lume::reservations {

struct CustomerSearch {
    bool blacklist = false;
    QDateTime from, to;   // registration time, both inclusive
    QString sex;          // "男", "女"; anything else both
    QString text;         // name, ID number, work unit, phone or address
};
// Throws DbError.
ResultRows searchCustomers(const RunValues& run, const CustomerSearch& search);

// True when a customer other than `ownNumber` (empty: any) has the phone.
// A failed read counts as taken, so no duplicate slips through.
bool phoneTaken(const RunValues& run, const QString& phone, const QString& ownNumber);

struct CustomerFields {
    QString number;   // empty for a new customer
    QString phone, name, sex = QStringLiteral("男"), company, remark;
};

struct CustomerOutcome {
    bool ok = false;
    QString message;
    enum Field { None, Phone, Name } focus = None;
};
// Adds (no number) or changes the customer, after the checks of the dialog.
CustomerOutcome saveCustomer(const RunValues& run, const CustomerFields& fields);

// Deletes the customer when the operator holds the right and no stay or
// booking names it; writes a log row in the same transaction.
CustomerOutcome deleteCustomer(const RunValues& run, const QString& number, const BeforeCommit& beforeCommit = {});

// Puts the customer on ("Y") or off ("N") the blacklist.
bool setBlacklisted(const RunValues& run, const QString& number, bool on);

// The stored photo, empty when none.
QByteArray customerPhoto(const RunValues& run, const QString& number);

inline const QString kCustomerInUse = QStringLiteral("此宾客有入住登记或预订记录，不能删除！");

} // namespace lume::reservations
