// The payment methods (fkfs) as the writers of payment lines see them: a
// line names its method by name, so a method must stand while lines are
// written under it, and a settings editor never deletes one lines name.
#pragma once

#include <QSqlQuery>
#include <QString>
#include <QStringList>

namespace lume::hotel::catalogue {

// The order of every list of payment methods: their sort key, which many
// share, then their code.
inline const QString kPaymentMethodOrder = QStringLiteral("fkfs_sx,fkfs_bh");

// What a payment is refused with when its method was deleted meanwhile.
QString deletedMethodMessage(const QString& method);

// Inside the caller's transaction, once the payment lines of `table` whose
// `column` is one of `values` are written: they hold the methods they name
// until the commit, through the map of references (hotel/edits/references.h),
// so a deletion at another station waits for them and then finds them. The
// refusal of the first method deleted meanwhile (deletedMethodMessage), empty
// when every one stands. Throws DbError.
QString paymentLinesHold(QSqlQuery& query, const QString& table, const QString& column, const QStringList& values);

} // namespace lume::hotel::catalogue
