// Reading and writing the rows of kfzl/kfzl_temp and cust/cust_temp, one
// place for their column lists.
#pragma once

#include <QList>
#include <QSqlQuery>

#include "desk/checkin/bulkwrite.h"
#include "desk/checkin/registration.h"
#include "foundation/db/resultrows.h"

namespace lume::desk::checkin {

RoomRow roomFrom(const QSqlQuery& q);
GuestRow guestFrom(const QSqlQuery& q);
GuestRow guestFrom(const ResultRows& rows, int row);
GuestEntry trimmed(const GuestEntry& e);

// Columns of a bulk insert into kfzl_temp or kfzl (same layout).
QList<BulkColumn> roomColumns(const QList<RoomRow>& rooms);
// Columns of a bulk insert into cust_temp or cust (same layout).
QList<BulkColumn> guestColumns(const QList<GuestRow>& guests);

} // namespace lume::desk::checkin
