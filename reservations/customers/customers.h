// The reservations program's own side of the customer register (cust): the
// add and change dialog's writes with its phone and name checks, and a
// deletion that needs its right, is refused while a stay or a booking names
// the customer, and is logged; and the blacklist's write. Searches, photo
// and the blacklist's statement are hotel/customers.
#pragma once

#include <QString>

#include "foundation/db/onetransaction.h"
#include "reservations/domain/runvalues.h"

namespace lume::reservations {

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
    enum Field { None, Phone, Name, Company, Remark } focus = None;
};
// Adds (no number) or changes the customer, after the checks of the dialog
// (the typed texts held to their columns among them).
CustomerOutcome saveCustomer(const RunValues& run, const CustomerFields& fields);

// Deletes the customer when the operator holds the right and no stay or
// booking names it; writes a log row in the same transaction.
CustomerOutcome deleteCustomer(const RunValues& run, const QString& number, const BeforeCommit& beforeCommit = {});

// Puts the customer on the blacklist or takes it off, in a transaction of
// its own: the program's check of its shift holds for it as for every write.
CustomerOutcome setBlacklisted(const RunValues& run, const QString& number, bool on);

inline const QString kCustomerInUse = QStringLiteral("此宾客有入住登记或预订记录，不能删除！");
inline const QString kCustomerGone = QStringLiteral("此宾客信息已被删除，请刷新后再操作");

} // namespace lume::reservations
