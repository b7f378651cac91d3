// The one map of the columns that name a row of another table, how each name
// holds the row it names, and the two routines every program's deletes and
// saves go through: a row still named is never deleted, and a save never
// names a row deleted meanwhile.
#pragma once

#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include "hotel/edits/edits.h"

namespace lume::hotel::edits {

// How a name holds the row it names.
enum class Holds {
    Always,     // a settings row: the named row stays while any such row names it
    WhileOpen,  // a row of the desk (a stay, a booking, a line): while `when` holds on it
    Owned,      // the named row's own lines: its delete takes them along; saves still hold
    Never,      // history, logs and work rows: they keep the name as it was
};

// One column that names a row of another table. Table and column names are
// the code's own (lower case); a family of departments has one entry per table.
struct Reference {
    QString table;        // the naming table
    QString column;       // its naming column
    QString target;       // the named table
    QString key;          // its column the name matches (its key, or a unique name)
    Holds holds = Holds::Always;
    // A condition on the naming row (unqualified columns) under which the
    // name holds: the row is open, or a kind column says which table the
    // column names. Empty: every row.
    QString when;
    // The column's own codes for "none", besides blank and NULL.
    QStringList none;
    // The name matches the key without regard to case or trailing blanks.
    bool caseless = false;
    // The refusal of the named row's delete while a row names it; "%1" gets
    // `label` of the first such row. Empty: built from the tables' nouns.
    QString inUse;
    QString label;        // an expression over the naming row; empty: its column
    // A second table the column may name instead (a plan code names a whole-day
    // or an hourly plan): the name holds when either row stands.
    QString orTarget;
    QString orKey;
    // The column holds what was typed or chosen, which need not be a row's
    // name: a save holds the row it names, so a delete waits and then sees
    // it, but a text that names no row is no refusal.
    bool freeText = false;
    // The desk holds the named row through its own lock order (a room is
    // locked before its stays, and every bill and line is of a stay naming
    // it): a writer's hold leaves it, since a hold taken late, behind the
    // stay, would take the locks out of order and deadlock.
    bool lockedFirst = false;
};

// The method a payment line of a bill transferred to another department
// (抛单) names: no row of the payment methods.
inline const QString kBillTransferMethod = QStringLiteral("抛单");
// The room a bill of no room names (a repayment's): no row of the rooms.
inline const QString kNoRoomName = QStringLiteral("无");

// Every reference of the schema, in one list.
const QList<Reference>& references();

// A column that reads like a name of another table's row but is not held as
// one, and why (a copied name kept as text, a typed free value, a count).
struct FreeColumn {
    QString table;
    QString column;
    QString why;
};
const QList<FreeColumn>& freeColumns();

// What a table's row is called in messages ("部门", "营业点").
QString rowNoun(const QString& table);

// The refusal of a name `name` whose row of `table` is gone: the one text the
// programs' holds and the database's own check both give.
QString goneMessage(const QString& table, const QString& name);

// The references naming rows of `table`.
QList<Reference> referencesTo(const QString& table);
// The references a row of `table` makes.
QList<Reference> referencesFrom(const QString& table);

// ---- Nothing still named is deleted -----------------------------------------

// The one check before a delete of a row that other rows may name: locks the
// row (`table` where `keyColumn` = `key`) for update, which waits for every
// save holding it and keeps new ones out until the commit, and answers the
// refusal naming the first row that still names it (empty when none does or
// the row is gone). Rows `owned` by it are not asked: the caller deletes them.
QString stillNamed(QSqlQuery& q, const QString& table, const QString& keyColumn, const QString& key);

// stillNamed as an editor's step: false with the refusal in `out`.
bool mayDelete(QSqlQuery& q, const QString& table, const QString& keyColumn, const QString& key, EditResult& out);

// ---- Nothing named is gone ---------------------------------------------------

// The field a save's column was typed or chosen in, and its own message
// when the row it names is gone (empty: "<noun>“<value>”已被删除，请重新选择！");
// "%1" in it gets the name the user saw for the value (`shown`, by value;
// the value itself when it has none there).
struct NamedField {
    QString column;
    QString field;
    QString gone;
    QHash<QString, QString> shown = {};
};

// The one hold of every writer: every row of `table` with `rowColumn` =
// `rowValue` (the row just written, or a record's lines) holds for key share
// each row it names through the map (history excepted), so a delete of one
// waits for the commit and then sees the name; a name whose row is gone
// refuses with the message of its field. Throws DbError on a failed statement.
bool holdNamedRows(QSqlQuery& q, const QString& table, const QString& rowColumn, const QString& rowValue,
                   EditResult& out, const QList<NamedField>& fields = {});

// The same for a writer outside the editors: the refusal's text, empty when
// every named row stands; `rowValues` holds the rows of several values at once.
QString namedRowGone(QSqlQuery& q, const QString& table, const QString& rowColumn, const QString& rowValue,
                     const QList<NamedField>& fields = {});
QString namedRowsGone(QSqlQuery& q, const QString& table, const QString& rowColumn, const QStringList& rowValues,
                      const QList<NamedField>& fields = {});

} // namespace lume::hotel::edits
