// Data from before the database refused a second open stay of one room: tests
// of the readers that must still cope with such rows lift the refusal first.
#pragma once

#include <QSqlDatabase>

#include "testsupport/sqlfixture.h"

namespace lume::test {

// Drops the unique index of one open stay per room in this test database.
inline bool allowTwoOpenStays(const QSqlDatabase& db)
{
    return exec(db, QStringLiteral("drop index if exists uq_kfdjxx_open_room"));
}

} // namespace lume::test
