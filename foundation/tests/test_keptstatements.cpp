// Statements the server keeps prepared: every value arrives as it was given,
// the statement is prepared once per session, and it survives a rollback, a
// reopened connection and a statement freed behind its back; one made ready
// ahead runs later as it was made. The ordinary routines keep theirs too, a
// bounded number per session.
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/db/onetransaction.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;

namespace {

const QString kEcho = QStringLiteral("select cast(:a1 as text),cast(:a2 as text)||'|'||cast(:a1 as text)");

// How many statements of this session are prepared with `text` in them.
int preparedWith(const QSqlDatabase& db, const QString& text)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select count(*) from pg_prepared_statements where statement like '%' || ? || '%' "
                             "and name like 'lume_kept_%'"));
    q.addBindValue(text);
    if (!q.exec() || !q.next()) return -1;
    return q.value(0).toInt();
}

int keptCount(const QSqlDatabase& db) { return preparedWith(db, QStringLiteral("")); }

// How many statements the session keeps for the ordinary routines, with `text` in them.
int reusedWith(const QSqlDatabase& db, const QString& text = QString())
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select count(*) from pg_prepared_statements where statement like '%' || ? || '%' "
                             "and name like 'lume_reused_%'"));
    q.addBindValue(text.isNull() ? QStringLiteral("") : text);
    if (!q.exec() || !q.next()) return -1;
    return q.value(0).toInt();
}

QStringList echo(const QSqlDatabase& db, const QString& a1, const QString& a2)
{
    QSqlQuery q = newQuery(db);
    mustOpenKept(q, kEcho, {a1, a2});
    if (!q.next()) return {};
    return {q.value(0).toString(), q.value(1).toString()};
}

} // namespace

class TestKeptStatements : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<test::TestDatabase>();
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    }
    void cleanupTestCase() { m_db.reset(); }

    // Texts that would break a statement built by hand arrive unchanged, on
    // the first run (which prepares) and the later ones (which only execute).
    void valuesArriveUnchanged_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "B301";
        QTest::newRow("quote") << "O'Brien'); drop table log; --";
        QTest::newRow("backslash") << "a\\b\\'c";
        QTest::newRow("placeholder look-alikes") << ":a2 $1 ::text";
        QTest::newRow("chinese") << "矿泉水 小食品";
        QTest::newRow("empty") << "";
        QTest::newRow("long") << QString(5000, u'x');
    }
    void valuesArriveUnchanged()
    {
        QFETCH(QString, value);
        const QSqlDatabase db = m_db->db();
        for (int run = 0; run < 3; ++run)
            QCOMPARE(echo(db, value, QStringLiteral("second")), QStringList({value, "second|" + value}));
        QCOMPARE(preparedWith(db, QStringLiteral("cast($2 as text)")), 1);
    }

    // A null value is bound as an empty text, as the ordinary routines do.
    void nullIsEmpty()
    {
        QCOMPARE(echo(m_db->db(), QString(), QStringLiteral("b")), QStringList({"", "b|"}));
    }

    // Placeholders inside quotes and casts are left alone; a text whose
    // placeholders are not :a1…:aN runs the ordinary way, unprepared.
    void placeholderForms_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("prepared");
        QTest::newRow("quoted look-alike") << "select ':a1 '||cast(:a1 as text)||'::x'" << ":a1 v::x" << 1;
        QTest::newRow("cast") << "select cast(:a1 as text)::varchar||'!'" << "v!" << 1;
        QTest::newRow("gap in the numbers") << "select cast(:a2 as text)||'?'" << "w?" << 0;
    }
    void placeholderForms()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QFETCH(int, prepared);
        const QSqlDatabase db = m_db->db();
        const int before = keptCount(db);
        for (int run = 0; run < 2; ++run) {
            QSqlQuery q = newQuery(db);
            mustOpenKept(q, sql, {"v", "w"});
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), expected);
        }
        QCOMPARE(keptCount(db) - before, prepared);
    }

    // Prepared inside a transaction that rolls back: still there afterwards.
    void survivesRollback()
    {
        const QSqlDatabase db = m_db->db();
        const QString sql = QStringLiteral("select count(*)+cast(:a1 as integer) from log");
        const TxEnd end = runTransaction(db, "kept statement test", [&] {
            QSqlQuery q = newQuery(db);
            mustOpenKept(q, sql, {"1"});
            return false;
        });
        QCOMPARE(end, TxEnd::Refused);
        QSqlQuery q = newQuery(db);
        mustOpenKept(q, sql, {"2"});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 2);
        QCOMPARE(preparedWith(db, QStringLiteral("count(*)+cast($1")), 1);
    }

    // Made ready ahead (prepared, and planned once where the session plans
    // generically) without running: the later run prepares and plans nothing
    // more, and making it ready again sends nothing.
    void preparedAheadRunsLater()
    {
        const QSqlDatabase db = m_db->db();
        const QString sql = QStringLiteral(
            "with w as (insert into log (log_czy) values (cast(:a1 as varchar)) returning 1) select count(*) from w");
        const auto plans = [&db] {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("select generic_plans from pg_prepared_statements where statement like "
                                       "'%insert into log (log_czy) values (cast($1%' and name like 'lume_kept_%'"))
                || !q.next())
                return -1;
            return q.value(0).toInt();
        };
        const auto written = [&db](const QString& value) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("select count(*) from log where log_czy=?"));
            q.addBindValue(value);
            return q.exec() && q.next() ? q.value(0).toInt() : -1;
        };
        const TxEnd end = runTransaction(db, "kept statement test", [&] {
            QSqlQuery q = newQuery(db);
            mustExec(q, QStringLiteral("set local plan_cache_mode = force_generic_plan"));
            prepareKept(q, sql, {QStringLiteral("ahead")});
            if (preparedWith(db, QStringLiteral("insert into log (log_czy) values (cast($1")) != 1 || plans() != 1
                || written(QStringLiteral("ahead")) != 0)
                return false;
            prepareKept(q, sql, {QStringLiteral("again")});
            if (plans() != 1) return false;
            mustOpenKept(q, sql, {QStringLiteral("run")});
            return q.next() && q.value(0).toInt() == 1 && plans() == 2;
        });
        QCOMPARE(end, TxEnd::Committed);
        QCOMPARE(preparedWith(db, QStringLiteral("insert into log (log_czy) values (cast($1")), 1);
        QCOMPARE(written(QStringLiteral("run")), 1);
        QCOMPARE(written(QStringLiteral("ahead")) + written(QStringLiteral("again")), 0);
    }

    // A new session has none of the old one's statements: they are prepared
    // again, as is one freed by hand.
    void newSessionAndFreedStatement()
    {
        QSqlDatabase db = m_db->db();
        QCOMPARE(echo(db, "a", "b"), QStringList({"a", "b|a"}));
        db.close();
        QVERIFY(db.open());
        QCOMPARE(echo(db, "c", "d"), QStringList({"c", "d|c"}));
        QSqlQuery free(db);
        QVERIFY(free.exec("deallocate all"));
        QCOMPARE(echo(db, "e", "f"), QStringList({"e", "f|e"}));
        QCOMPARE(preparedWith(db, QStringLiteral("cast($2 as text)")), 1);
    }

    // A kept statement the server refuses fails like any other, and the
    // transaction it failed in writes nothing; the statement runs again later.
    void refusalInsideTransaction()
    {
        const QSqlDatabase db = m_db->db();
        QVERIFY(QSqlQuery(db).exec("truncate log"));
        const QString sql = QStringLiteral("insert into log (log_czy) values (cast(cast(:a1 as integer) as varchar))");
        QString error;
        const TxEnd end = runTransaction(
            db, "kept statement test",
            [&] {
                QSqlQuery q = newQuery(db);
                mustOpenKept(q, sql, {"1"});
                mustOpenKept(q, sql, {"not a number"});
                return true;
            },
            {}, &error);
        QCOMPARE(end, TxEnd::Failed);
        QCOMPARE(error, kChangeFailed);
        QSqlQuery q = newQuery(db);
        mustOpenKept(q, sql, {"2"});
        QVERIFY(q.exec("select string_agg(log_czy,',') from log"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("2"));
    }

    // The ordinary routines keep a statement with values prepared too: run
    // again it is only executed, and every value arrives as it was given.
    void ordinaryStatementsArePreparedOnce_data() { valuesArriveUnchanged_data(); }
    void ordinaryStatementsArePreparedOnce()
    {
        QFETCH(QString, value);
        const QSqlDatabase db = m_db->db();
        const QString sql = QStringLiteral("select cast(:a1 as text), 'ordinary '||cast(:a2 as text)");
        for (int run = 0; run < 3; ++run) {
            QSqlQuery q = newQuery(db);
            mustOpen(q, sql, {value, QString::number(run)});
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), value);
            QCOMPARE(q.value(1).toString(), QStringLiteral("ordinary %1").arg(run));
        }
        QCOMPARE(reusedWith(db, QStringLiteral("'ordinary '||cast($2")), 1);
    }

    // A value named twice is two parameters, each typed where it stands, as
    // the driver's own preparation makes them: one parameter would have to
    // be a number and a text at once, which the server refuses.
    void valueNamedTwiceIsTypedWhereItStands()
    {
        QSqlQuery q = newQuery(m_db->db());
        for (const QString& v : {QStringLiteral("41"), QStringLiteral("6")}) {
            mustOpen(q, QStringLiteral("select cast(:a1 as integer)+1, :a1||'x', ':a1'"), {v});
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), v.toInt() + 1);
            QCOMPARE(q.value(1).toString(), v + u'x');
            QCOMPARE(q.value(2).toString(), QStringLiteral(":a1"));
        }
    }

    // A window's searches build many texts: the session keeps only the last
    // ones, and a text whose statement was let go runs again all the same.
    void sessionKeepsABoundedNumber()
    {
        const QSqlDatabase db = m_db->db();
        const auto text = [](int n) { return QStringLiteral("select cast(:a1 as text)||'-%1'").arg(n); };
        for (int n = 0; n < 1000; ++n) {
            QSqlQuery q = newQuery(db);
            mustOpen(q, text(n), {QStringLiteral("t")});
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("t-%1").arg(n));
        }
        const int kept = reusedWith(db);
        QVERIFY2(kept > 0 && kept <= 300, qPrintable(QString::number(kept)));
        QSqlQuery q = newQuery(db);
        mustOpen(q, text(0), {QStringLiteral("again")});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("again-0"));
    }

    // A table changed by another program after the statement was prepared
    // (a column added by an upgrade): the statement is prepared again and
    // reads the table as it is now.
    void changedTableIsReadAsItIs()
    {
        QSqlDatabase db = m_db->db();
        QSqlQuery ddl(db);
        QVERIFY(ddl.exec("create table kept_changed (k varchar(10), v integer)"));
        QVERIFY(ddl.exec("insert into kept_changed values ('a', 1)"));
        const QString sql = QStringLiteral("select * from kept_changed where k=:a1");
        QSqlQuery q = newQuery(db);
        mustOpen(q, sql, {QStringLiteral("a")});
        QVERIFY(q.next());
        QCOMPARE(q.record().count(), 2);
        QVERIFY(ddl.exec("alter table kept_changed add column w varchar(10) default 'new'"));
        mustOpen(q, sql, {QStringLiteral("a")});
        QVERIFY(q.next());
        QCOMPARE(q.record().count(), 3);
        QCOMPARE(q.value(2).toString(), QStringLiteral("new"));
        QVERIFY(ddl.exec("drop table kept_changed"));
    }

private:
    std::unique_ptr<test::TestDatabase> m_db;
};

LUME_TEST_MAIN(TestKeptStatements)
#include "test_keptstatements.moc"
