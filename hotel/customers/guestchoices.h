// The lists a guest's registration chooses from: the guest sources (krly)
// and the ID document types (cardType) that the settings program maintains.
// The desk's windows and the settings pages list them in the same order:
// rows marked as shown by default first, then by their display order.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace lume::hotel::customers {

// "order by" of each list. The display order is a text of digits; it sorts
// as a number, so "10" follows "9"; an order that is not a number sorts last.
extern const QString kGuestSourceOrder;
extern const QString kIdTypeOrder;

// The names, in that order. Throws DbError.
QStringList guestSources(const QSqlDatabase& db);
QStringList idDocumentTypes(const QSqlDatabase& db);

} // namespace lume::hotel::customers
