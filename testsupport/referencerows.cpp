// Rows of the map's tables made from the schema itself.
#include "testsupport/referencerows.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <atomic>

namespace lume::test {

namespace {

// Makes rows that satisfy the schema, so a test can have one table's row name another's.
// completeRow asks the catalog which columns need a value and fills them by freshValue; insertAt
// then makes the rows those values refer to before it inserts the row itself. namingRow reads a
// reference's condition with regular expressions and picks values that meet it. insertNaming joins
// these: it builds the row, makes its other targets, inserts it and checks it against the
// condition. The row for the key itself is not made there; insertTarget does that.
struct ColumnInfo {
    QString name;
    QString type;
    int length = 0;
    bool required = false;   // not null without a default
    bool identity = false;
};

QList<ColumnInfo> columnsOf(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery q(db);
    // Required means not null, without a default and not an identity column. The table name is
    // lowered because the catalog holds unquoted names in lower case. A failed query and an
    // unknown table both give an empty list.
    q.prepare(QStringLiteral("select column_name,data_type,coalesce(character_maximum_length,0),"
                             "is_nullable='NO' and column_default is null and is_identity='NO',is_identity='YES' "
                             "from information_schema.columns where table_schema='public' and table_name=lower(:t) "
                             "order by ordinal_position"));
    q.bindValue(QStringLiteral(":t"), table);
    QList<ColumnInfo> out;
    if (!q.exec()) return out;
    while (q.next())
        out << ColumnInfo{q.value(0).toString(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toBool(),
                          q.value(4).toBool()};
    return out;
}

QStringList keyColumnsOf(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery q(db);
    // Covers the columns of every unique index, the primary key's included; distinct is needed as
    // one column may be in several.
    q.prepare(QStringLiteral("select distinct a.attname from pg_index i join pg_attribute a on a.attrelid=i.indrelid "
                             "and a.attnum=any(i.indkey) where i.indisunique and i.indrelid=cast(lower(:t) as regclass)"));
    q.bindValue(QStringLiteral(":t"), table);
    QStringList out;
    if (!q.exec()) return out;
    while (q.next()) out << q.value(0).toString();
    return out;
}

bool hasColumn(const Columns& columns, const QString& name)
{
    for (const auto& c : columns)
        if (c.first.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Replaces the value of a column already listed: a later rule in namingRow wins over an earlier
// one, and no column appears twice, which the insert would refuse.
void setColumn(Columns& columns, const QString& name, const QString& value)
{
    for (auto& c : columns)
        if (c.first.compare(name, Qt::CaseInsensitive) == 0) {
            c.second = value;
            return;
        }
    columns << qMakePair(name, value);
}

} // namespace

QString ReferenceRows::freshValue(const QString& type)
{
    // fresh across every maker of the test program: rows of earlier entries stay
    static std::atomic<int> counter{0};
    m_counter = ++counter;
    // "int" is found in integer, bigint and smallint alike. With the counter at 7 a number column
    // gets 100007 and a text column Q7.
    if (type.contains(QLatin1String("int")) || type == u"numeric") return QString::number(100000 + m_counter);
    if (type == u"date") return QStringLiteral("2026-01-01");
    if (type.startsWith(QLatin1String("timestamp"))) return QStringLiteral("2026-01-01 00:00:00");
    return QStringLiteral("Q%1").arg(m_counter);
}

void ReferenceRows::completeRow(const QString& table, Columns& columns)
{
    const QStringList keys = keyColumnsOf(m_db, table);
    for (const ColumnInfo& c : columnsOf(m_db, table)) {
        // Identity columns number themselves, columns already given keep their value, and bytea is
        // left out because freshValue makes only text and numbers.
        if (c.identity || hasColumn(columns, c.name) || c.type == u"bytea") continue;
        // A column that may stay empty is still filled when it is in a unique index, so that its
        // value is a fresh one.
        if (!c.required && !keys.contains(c.name)) continue;
        QString v = freshValue(c.type);
        // Cut from the left, because the digits that change stand at the right: Q1234 in a column
        // of three becomes 234, while the left end, Q12, would repeat for many counters.
        if (c.length > 0 && v.size() > c.length) v = v.right(c.length);
        columns << qMakePair(c.name, v);
    }
}

bool ReferenceRows::insert(const QString& table, Columns columns, QString* error)
{
    return insertAt(table, std::move(columns), error, 0);
}

bool ReferenceRows::insertAt(const QString& table, Columns columns, QString* error, int depth)
{
    // The copy taken before completeRow tells the caller's values from the made-up ones. Only
    // targets of made-up values are created below; for a column the caller gave, the caller must
    // see to the target.
    const Columns given = columns;
    completeRow(table, columns);
    // A value made up for a column that names a row must find it: the
    // database refuses a name whose row is not there.
    for (const hotel::edits::Reference& r : hotel::edits::referencesFrom(table)) {
        // The depth limit ends chains of tables that name each other: rows at depths 0 to 4 get
        // their targets made, a row at depth 5 is inserted without.
        if (r.holds == hotel::edits::Holds::Never || hasColumn(given, r.column) || depth > 4) continue;
        for (const auto& c : columns) {
            if (c.first.compare(r.column, Qt::CaseInsensitive) != 0 || c.second.trimmed().isEmpty()) continue;
            QSqlQuery q(m_db);
            q.prepare(QStringLiteral("select 1 from %1 where %2=:a1").arg(r.target, r.key));
            q.bindValue(QStringLiteral(":a1"), c.second);
            // A target that is already there is used as it is; a second row with its key could
            // collide.
            if (q.exec() && q.next()) continue;
            if (!insertAt(r.target, {{r.key, c.second}}, error, depth + 1)) return false;
        }
    }
    QStringList names, marks;
    for (int i = 0; i < columns.size(); ++i) {
        // Names and placeholders are built in step: the columns a and b give "(a,b)
        // values(:a1,:a2)". Values are bound, but names cannot be and go into the text.
        names << columns[i].first;
        marks << QStringLiteral(":a%1").arg(i + 1);
    }
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("insert into %1 (%2) values(%3)").arg(table, names.join(u','), marks.join(u',')));
    for (int i = 0; i < columns.size(); ++i) q.bindValue(marks[i], columns[i].second);
    if (q.exec()) return true;
    if (error) *error = table + QStringLiteral(": ") + q.lastError().text();
    return false;
}

bool ReferenceRows::insertTarget(const hotel::edits::Reference& r, const QString& key, QString* error)
{
    return insert(r.target, {{r.key, key}}, error);
}

Columns ReferenceRows::namingRow(const hotel::edits::Reference& r, const QString& key)
{
    Columns columns{{r.column, key}};
    const QString& when = r.when;
    // The lookbehind keeps a match from starting inside a word or after a dot, so state='A' yields
    // state and A, while o.state='A' yields nothing.
    static const QRegularExpression equals(QStringLiteral("(?<![.\\w])(\\w+)\\s*=\\s*'([^']*)'"));
    static const QRegularExpression positive(QStringLiteral("(?<![.\\w])(\\w+)\\s*(>|<>)\\s*0(?!\\w)"));
    // Needed beside the pattern above it, which wants the operator right after the column name and
    // so misses coalesce(paid,0)>0.
    static const QRegularExpression coalescedPositive(QStringLiteral("coalesce\\((\\w+),0\\)\\s*>"));
    static const QRegularExpression notText(QStringLiteral("(?<![.\\w])(\\w+)\\s*<>\\s*'([^']*)'"));
    static const QRegularExpression notColumn(QStringLiteral("(?<![.\\w])(\\w+)\\s*<>\\s*(\\w+)(?![\\w(])"));
    // `coalesce(c,'')=''`: the column left blank, even when it is part of a key
    static const QRegularExpression blank(QStringLiteral("coalesce\\((\\w+),''\\)\\s*=\\s*''"));
    // The empty text makes the column count as given, so completeRow does not put a fresh value
    // there even when it is part of a key.
    for (auto it = blank.globalMatch(when); it.hasNext();) setColumn(columns, it.next().captured(1), QStringLiteral(""));
    for (auto it = equals.globalMatch(when); it.hasNext();) {
        const auto m = it.next();
        setColumn(columns, m.captured(1), m.captured(2));
    }
    // 1 meets both >0 and <>0.
    for (const QRegularExpression* re : {&positive, &coalescedPositive})
        for (auto it = re->globalMatch(when); it.hasNext();) setColumn(columns, it.next().captured(1), QStringLiteral("1"));
    for (auto it = notText.globalMatch(when); it.hasNext();) {
        const auto m = it.next();
        // One more letter makes the value differ: c<>'A' gives AX.
        setColumn(columns, m.captured(1), m.captured(2) + QStringLiteral("X"));
    }
    for (auto it = notColumn.globalMatch(when); it.hasNext();) {
        const auto m = it.next();
        // \w also matches digits, so c<>0 gets here too.
        if (m.captured(2).front().isDigit()) continue;   // a comparison with a number, above
        // The reference's own column must keep the key, so the other side changes: for column a
        // and the condition a<>b, b gets a fresh value such as Q8. If neither side is that column,
        // the left one changes.
        const QString other = m.captured(1).compare(r.column, Qt::CaseInsensitive) == 0 ? m.captured(2) : m.captured(1);
        if (other.compare(r.column, Qt::CaseInsensitive) != 0 && !other.front().isDigit())
            setColumn(columns, other, freshValue(QStringLiteral("text")));
    }
    // Comes last so that it fills only what the condition left open. The returned row then also
    // shows the made-up values that insertOtherTargets has to look at.
    completeRow(r.table, columns);
    return columns;
}

bool ReferenceRows::insertNamingRow(const hotel::edits::Reference& r, const Columns& row, const QString& key,
                                    QString* error)
{
    if (!insert(r.table, row, error)) return false;
    QSqlQuery q(m_db);
    // Counts the rows that name the key and meet the condition. Exactly one is expected, so the
    // key must not have been named under this condition before.
    q.prepare(QStringLiteral("select count(*) from %1 r where r.%2=:a1%3")
                  .arg(r.table, r.column, r.when.isEmpty() ? QString() : QStringLiteral(" and (") + r.when + u')'));
    q.bindValue(QStringLiteral(":a1"), key);
    if (q.exec() && q.next() && q.value(0).toInt() == 1) return true;
    if (error) *error = r.table + u'.' + r.column + QStringLiteral(": the row made does not meet ") + r.when;
    return false;
}

bool ReferenceRows::insertNaming(const hotel::edits::Reference& r, const QString& key, QString* error)
{
    // The order matters: insert() gets a row already completed, takes its columns as given and
    // makes no targets for them, so insertOtherTargets has to make them first.
    const Columns row = namingRow(r, key);
    return insertOtherTargets(r, row, error) && insertNamingRow(r, row, key, error);
}

bool ReferenceRows::insertOtherTargets(const hotel::edits::Reference& r, const Columns& row, QString* error)
{
    for (const hotel::edits::Reference& other : hotel::edits::referencesFrom(r.table)) {
        // The reference's own column is passed over, so this never makes the row for the key under
        // test.
        if (other.column.compare(r.column, Qt::CaseInsensitive) == 0 || other.holds == hotel::edits::Holds::Never)
            continue;
        for (const auto& c : row) {
            // A blank value names no row and needs no target.
            if (c.first.compare(other.column, Qt::CaseInsensitive) != 0 || c.second.trimmed().isEmpty()) continue;
            QSqlQuery q(m_db);
            q.prepare(QStringLiteral("select 1 from %1 where %2=:a1").arg(other.target, other.key));
            q.bindValue(QStringLiteral(":a1"), c.second);
            if (q.exec() && q.next()) continue;
            if (!insert(other.target, {{other.key, c.second}}, error)) return false;
        }
    }
    return true;
}

} // namespace lume::test
