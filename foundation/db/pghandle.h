// The libpq connection under a Qt PostgreSQL connection, for what the
// driver does not offer (its socket, its state, the kept statements).
#pragma once

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <libpq-fe.h>

namespace lume {

// The driver names libpq's connection type by its struct tag or its typedef.
inline bool isPgHandle(const QVariant& h)
{
    return h.isValid() && (qstrcmp(h.typeName(), "pg_conn*") == 0 || qstrcmp(h.typeName(), "PGconn*") == 0);
}

// The driver's libpq connection, also a dead one (the driver counts a
// connection as open only while libpq reports it healthy); null once
// closed, and for another driver.
inline PGconn* pgConnection(const QSqlDriver* driver)
{
    if (!driver) return nullptr;
    const QVariant h = driver->handle();
    if (!isPgHandle(h)) return nullptr;
    return *static_cast<PGconn* const*>(h.constData());
}

} // namespace lume
