// The moment a payment line is stamped with (zdfkmx_fksj). Shifts are cut by
// that moment, so it is taken inside the transaction that writes the line,
// under a share lock on the operator's row that his handover takes for
// update: a handover either counts the line (it committed first) or comes
// before the line's moment (the line waited for it), whatever the stations'
// clocks.
#pragma once

#include <QDateTime>
#include <QSqlQuery>
#include <QString>

namespace lume::hotel {

// The kind of shift record (kcjb_lx) that ends an operator's shift.
inline const QString kShiftHandoverKind = QStringLiteral("交班");

// Inside the caller's transaction: holds `operatorCode`'s row (czy) for
// share, the lock his handover takes for update; false when he is gone.
// Whatever is read about his shifts is read after it, in later statements:
// a statement that waited for the lock still reads with the snapshot it
// began with, before the handover it waited for. Throws DbError.
bool holdOperatorForShift(QSqlQuery& query, const QString& operatorCode);

// Inside the caller's transaction: holds `operatorCode`'s row (czy) for share
// and answers `now`, or his latest handover's moment when that is later (a
// station whose clock is behind never stamps a line into a shift already
// handed over). Throws DbError.
QDateTime paymentMoment(QSqlQuery& query, const QString& operatorCode, const QDateTime& now);

} // namespace lume::hotel
