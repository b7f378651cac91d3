// Writing seed rows: the shared insert routine and the seeding steps that
// the default rows call in turn. Every routine throws DbError on the first
// failing statement; the caller holds the transaction.
#pragma once

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include "hotel/layouts/layouts.h"

namespace lume::setup::seeds {

// One row's values in the order of the columns.
using Row = QStringList;

// One INSERT with all `rows` of `table`. The values are our own constants,
// written as literals; the server converts each to its column's type.
void insertRows(QSqlQuery& query, const QString& table, const QStringList& columns, const QList<Row>& rows);

void insertdata(QSqlQuery& query, const QString& catalogue);
void insert_qtxpsz(QSqlQuery& query);
void insert_HcCcDyys(QSqlQuery& query);
void insert_ZdStyle(QSqlQuery& query);
void insert_Jczl(QSqlQuery& query);

} // namespace lume::setup::seeds
