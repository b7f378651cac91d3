// The map of references is complete: every column that names another
// table's row is in it (or declared a free value, with why). The candidates
// are found mechanically, never from a list written here:
//  1. from the code: every SQL comparison in the programs' sources of a
//     table's key (a one-column primary or unique key) with a column of
//     another table (`x.col=y.key`, `col in (select key …)`) says that
//     column names that table's rows;
//  2. from the data: in a new database (the schema script and its seed
//     rows) every text column whose values, all of them, are keys of
//     another table's key column.
// A candidate neither in the map nor declared free fails the test with its
// table, column and the key it names.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include "hotel/edits/references.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::hotel::edits;
using lume::test::TestDatabase;

namespace {

struct Schema {
    QHash<QString, QSet<QString>> tablesOfColumn;   // column -> tables having it
    QHash<QString, QSet<QString>> keyTables;        // one-column key -> tables it keys
};

Schema readSchema(const QSqlDatabase& db)
{
    Schema s;
    QSqlQuery q(db);
    q.exec(QStringLiteral("select table_name,column_name from information_schema.columns where table_schema='public'"));
    while (q.next()) s.tablesOfColumn[q.value(1).toString()].insert(q.value(0).toString());
    q.exec(QStringLiteral("select c.relname,a.attname from pg_index i join pg_class c on c.oid=i.indrelid "
                          "join pg_namespace n on n.oid=c.relnamespace and n.nspname='public' "
                          "join pg_attribute a on a.attrelid=i.indrelid and a.attnum=i.indkey[0] "
                          "where i.indisunique and i.indnatts=1 and i.indpred is null and i.indexprs is null"));
    while (q.next()) s.keyTables[q.value(1).toString()].insert(q.value(0).toString());
    return s;
}

// Whether the map or the free columns account for `table`.`column`.
bool accounted(const QString& table, const QString& column)
{
    for (const Reference& r : references())
        if (r.table.compare(table, Qt::CaseInsensitive) == 0 && r.column.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    for (const FreeColumn& f : freeColumns())
        if (f.table.compare(table, Qt::CaseInsensitive) == 0 && f.column.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The programs' sources (tests left out: their fixtures join as they please).
QStringList programSources()
{
    QStringList out;
    QDirIterator it(test::sourceTree(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(QLatin1String("/tests/")) || path.contains(QLatin1String("/build")) || path.contains(QLatin1String("/.git/"))
            || path.contains(QLatin1String("/bench/")) || path.contains(QLatin1String("/testsupport/")))
            continue;
        out << path;
    }
    return out;
}

} // namespace

class TestReferenceCompleteness : public QObject {
    Q_OBJECT
private slots:
    void everyColumnTheCodeJoinsToAKeyIsInTheMap()
    {
        TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        const Schema s = readSchema(t.db());
        QVERIFY(!s.keyTables.isEmpty());
        static const QRegularExpression equal(
            QStringLiteral("(?:\\b\\w+\\.)?(\\w+)\\s*=\\s*(?:\\b\\w+\\.)?(\\w+)"));
        static const QRegularExpression inSelect(QStringLiteral(
            "(\\w+)\\s+in\\s*\\(\\s*select\\s+(?:distinct\\s+)?(?:\\w+\\.)?(\\w+)"), QRegularExpression::CaseInsensitiveOption);
        QStringList missing;
        QSet<QString> seen;
        const QStringList sources = programSources();
        QVERIFY(sources.size() > 100);
        for (const QString& path : sources) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            for (const QRegularExpression* re : {&equal, &inSelect}) {
                for (auto it = re->globalMatch(text); it.hasNext();) {
                    const auto m = it.next();
                    const QString a = m.captured(1).toLower(), b = m.captured(2).toLower();
                    for (const auto& [column, key] : {std::pair{a, b}, std::pair{b, a}}) {
                        if (column == key || !s.keyTables.contains(key) || !s.tablesOfColumn.contains(column)) continue;
                        for (const QString& table : s.tablesOfColumn.value(column)) {
                            if (s.keyTables.value(key).contains(table)) continue;   // the table's own key
                            // a table's own key compared with another's is named from the other side
                            if (s.keyTables.value(column).contains(table)) continue;
                            const QString id = table + u'.' + column;
                            if (seen.contains(id)) continue;
                            seen.insert(id);
                            if (!accounted(table, column))
                                missing << id + QStringLiteral(" (compared with ") + key + QStringLiteral(" in ")
                                               + path.mid(test::sourceTree().size() + 1) + u')';
                        }
                    }
                }
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("\n") + missing.join(u'\n')));
    }

    void everyColumnWhoseValuesAreKeysIsInTheMap()
    {
        TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        const QSqlDatabase db = t.db();
        // Every text value of every column, and every value of every one-column key.
        QVERIFY(test::exec(db, "create temp table colvals(t text, c text, v text)"));
        QVERIFY(test::exec(db, "create temp table keyvals(t text, c text, v text)"));
        QVERIFY(test::exec(db, R"(do $$ declare r record; begin
            for r in select table_name, column_name from information_schema.columns
                     where table_schema='public' and data_type in ('character varying','text','character') loop
              execute format('insert into colvals select %L,%L,trim(%I) from %I where trim(%I)<>'''' group by 3',
                             r.table_name, r.column_name, r.column_name, r.table_name, r.column_name);
            end loop;
            for r in select c.relname as t, a.attname as c from pg_index i join pg_class c on c.oid=i.indrelid
                     join pg_namespace n on n.oid=c.relnamespace and n.nspname='public'
                     join pg_attribute a on a.attrelid=i.indrelid and a.attnum=i.indkey[0]
                     where i.indisunique and i.indnatts=1 and i.indpred is null and i.indexprs is null loop
              execute format('insert into keyvals select %L,%L,trim(cast(%I as text)) from %I where %I is not null',
                             r.t, r.c, r.c, r.t, r.c);
            end loop; end $$)"));
        // A column of another name, all of whose values (at least one) are the key's.
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral(
            "with cols as (select t,c,array_agg(v) vs from colvals group by t,c), "
            "keys as (select t,c,array_agg(v) vs from keyvals group by t,c) "
            "select cols.t,cols.c,string_agg(keys.t||'.'||keys.c,',' order by keys.t) from cols join keys "
            "on keys.t<>cols.t and keys.c<>cols.c and cols.vs <@ keys.vs "
            "where not exists (select 1 from keyvals k where k.t=cols.t and k.c=cols.c) "
            "group by cols.t,cols.c order by 1,2")));
        QStringList missing;
        while (q.next())
            if (!accounted(q.value(0).toString(), q.value(1).toString()))
                missing << q.value(0).toString() + u'.' + q.value(1).toString() + QStringLiteral(" (its values are keys of ")
                               + q.value(2).toString() + u')';
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("\n") + missing.join(u'\n')));
    }
};

LUME_TEST_MAIN(TestReferenceCompleteness)
#include "test_referencecompleteness.moc"
