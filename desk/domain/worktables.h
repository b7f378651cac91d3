// What the areas share about the desk's work rows: the settlement's work
// table, which bill printing reads too, and the order a registration's rooms
// are listed in, which its receipt keeps.
#pragma once

#include <QString>

namespace lume::desk {

// The work table of the lines being settled: a temporary table of this
// connection, so no operator's code ever names a table and two stations never
// share one. It has exactly the columns of Xfxxkf.
inline const QString kSettlementWorkTable = QStringLiteral("pg_temp.jztemp");

// The order rooms are listed, priced and committed in: the order they were
// added (key prefix, then the index suffix as a number).
inline QString registrationRoomOrder()
{
    return QStringLiteral("order by left(kfzl_bh, 25), length(kfzl_bh), kfzl_bh");
}

} // namespace lume::desk
