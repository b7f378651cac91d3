// Kept statements whose values may be NULL, for copying rows as they stand.
#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace lume {

// mustOpenKept (datacontrol.h) where a null value binds NULL and any other
// its text. Every placeholder of `sql` is one of :a1…:aN. Throws DbError.
void mustOpenKeptValues(QSqlQuery& query, const QString& sql, const QVariantList& values);

} // namespace lume
