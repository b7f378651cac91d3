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

// Inside the caller's transaction: holds the methods named `names` for share,
// in key order, so a deletion at another station waits for the lines written
// under the hold and then finds them. The first name no method holds any
// more, empty when all stand (or none is named). Throws DbError.
QString holdPaymentMethods(QSqlQuery& query, QStringList names, int* statements = nullptr);

} // namespace lume::hotel::catalogue
