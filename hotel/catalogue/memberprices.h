// Member prices: what a member pays for the items of a room's menu, put on
// a table of consumption lines (the columns of Xfxxkf).
#pragma once

#include <QSqlQuery>
#include <QString>

namespace lume::hotel::catalogue {

// The menu of room `room`'s type (Ctlx_cp): an item with a member price
// above 0 (Cpxxmx_hyjg), and a special with its member special price
// (Tjsp_hyjg, counted also when 0), takes it as list and net price,
// undiscounted, on the lines of `lineTable` (a name the code chooses). Gift
// lines keep their price. False, nothing changed, when the room's type has no
// menu. Throws DbError.
bool applyMemberPrices(QSqlQuery& query, const QString& lineTable, const QString& room);

} // namespace lume::hotel::catalogue
