// Rows made for one entry of the map of references: a row of the named
// table, and a row of the naming table that names it (in the state under
// which the name holds), every column the schema requires filled in.
#pragma once

#include <QSqlDatabase>
#include <QString>

#include "hotel/edits/references.h"
#include "testsupport/sqlfixture.h"

namespace lume::test {

class ReferenceRows {
public:
    explicit ReferenceRows(const QSqlDatabase& db) : m_db(db) {}

    // Inserts a row of `table` with `columns` set and every other column
    // that must have a value (not null without a default, or a key) given
    // one of its type, fresh for keys. false with `error` set when it fails.
    bool insert(const QString& table, Columns columns, QString* error);

    // A row of the entry's named table whose named column holds `key`.
    bool insertTarget(const hotel::edits::Reference& r, const QString& key, QString* error);
    // A row of the entry's naming table naming `key`, with the values its
    // condition asks for (read from the condition: `c='v'`, `c>0`, `c<>0`,
    // `a<>b`; `coalesce(c,'')<>'v'` holds for the NULL left alone). false
    // when the row made does not meet the condition. The rows its other
    // names hold are made first.
    bool insertNaming(const hotel::edits::Reference& r, const QString& key, QString* error);
    // The columns insertNaming writes, and the insert of exactly them.
    Columns namingRow(const hotel::edits::Reference& r, const QString& key);
    bool insertNamingRow(const hotel::edits::Reference& r, const Columns& row, const QString& key, QString* error);
    // Rows for every other name `row` holds (what a key column was given),
    // so that a hold of the row fails on `r`'s name alone.
    bool insertOtherTargets(const hotel::edits::Reference& r, const Columns& row, QString* error);

private:
    bool insertAt(const QString& table, Columns columns, QString* error, int depth);
    QString freshValue(const QString& type);
    void completeRow(const QString& table, Columns& columns);

    QSqlDatabase m_db;
    int m_counter = 0;
};

} // namespace lume::test
