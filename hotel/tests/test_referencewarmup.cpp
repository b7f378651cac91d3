// A session made ready runs the database's reference checks once on a copy of
// a row of every naming table and keeps none of it: every table whose rows
// the map names is warmed, no table's rows change, and a row another station
// holds ends the step instead of holding the session up.
#include <QSqlError>
#include <QSqlQuery>

#include "foundation/db/datacontrol.h"
#include "hotel/edits/references.h"
#include "hotel/edits/referencetriggers.h"
#include "testsupport/referencerows.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::hotel::edits;
using lume::test::TestDatabase;

namespace {

// Every table the database checks the names of, found from its triggers.
QStringList namingTables(const QSqlDatabase& db)
{
    QStringList tables;
    QSqlQuery q(db);
    q.exec(QStringLiteral("select c.relname from pg_class c join pg_namespace s on s.oid=c.relnamespace "
                          "where s.nspname='public' and exists(select 1 from pg_trigger g where g.tgrelid=c.oid "
                          "and g.tgname like 'lume\\_names\\_%') order by c.relname"));
    while (q.next()) tables << q.value(0).toString();
    return tables;
}

// A row naming a row of its target for every entry of the map, so every
// naming table holds one.
QString fillEveryEntry(const QSqlDatabase& db)
{
    test::ReferenceRows make(db);
    int n = 0;
    for (const Reference& r : references()) {
        const QString key = QStringLiteral("ZW%1").arg(++n);
        QString error;
        if (!make.insertTarget(r, key, &error) || !make.insertNaming(r, key, &error))
            return r.table + u'.' + r.column + QStringLiteral(": ") + error;
    }
    return {};
}

// The step on a new server session; the tables it reports done with the
// checks of an insert, then of an update, or the failure's text after
// "failed: ".
QString warm(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    // a step that waited would fail here rather than hold the test up
    q.exec(QStringLiteral("set statement_timeout='20s'"));
    try {
        warmReferenceTriggers(q);
    } catch (const DbError& e) {
        return QStringLiteral("failed: ") + QString::fromUtf8(e.what());
    }
    q.exec(QStringLiteral("select current_setting('lume.warmed',true)||'|'||current_setting('lume.warmed_updates',true)"));
    return q.next() && !q.isNull(0) ? q.value(0).toString() : QStringLiteral("failed: no setting");
}

} // namespace

class TestReferenceWarmUp : public QObject {
    Q_OBJECT
private slots:
    void everyNamingTableIsWarmedAndNothingStays()
    {
        TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        const QString filled = fillEveryEntry(t.db());
        QVERIFY2(filled.isEmpty(), qPrintable(filled));
        const QStringList tables = namingTables(t.db());
        QVERIFY(!tables.isEmpty());
        const auto before = test::tableDigests(t.db());
        QVERIFY(!before.isEmpty());

        QSqlDatabase session = t.openSecondConnection(QStringLiteral("warm"));
        const QString warmed = warm(session);
        QVERIFY2(!warmed.startsWith(QLatin1String("failed")), qPrintable(warmed));
        const QStringList inserts = warmed.section(u'|', 0, 0).split(u',');
        const QStringList updates = warmed.section(u'|', 1).split(u',');
        QStringList missed;
        for (const QString& table : tables) {
            if (!inserts.contains(table)) missed << table + QStringLiteral(" (insert)");
            if (!updates.contains(table)) missed << table + QStringLiteral(" (update)");
        }
        QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("not warmed: ") + missed.join(u' ')));
        QCOMPARE(test::changedTables(before, test::tableDigests(t.db())), QStringList());
    }

    // Every named row held for update, as a settlement holds its rooms: the
    // first copy that names one stops the step at its short limit.
    void aHeldRowEndsTheStep()
    {
        TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        const QString filled = fillEveryEntry(t.db());
        QVERIFY2(filled.isEmpty(), qPrintable(filled));
        const auto before = test::tableDigests(t.db());

        QSqlDatabase holder = t.openSecondConnection(QStringLiteral("holder"));
        QSqlQuery h(holder);
        QVERIFY(h.exec(QStringLiteral("begin")));
        QStringList targets;
        for (const Reference& r : references())
            if (!targets.contains(r.target.toLower())) targets << r.target.toLower();
        targets.sort();
        for (const QString& target : targets)
            QVERIFY2(h.exec(QStringLiteral("select 1 from %1 for update").arg(target)), qPrintable(h.lastError().text()));

        QSqlDatabase session = t.openSecondConnection(QStringLiteral("warm"));
        const QString warmed = warm(session);
        QVERIFY2(!warmed.startsWith(QLatin1String("failed")), qPrintable(warmed));
        const QString inserts = warmed.section(u'|', 0, 0);
        const qsizetype done = inserts.isEmpty() ? 0 : inserts.split(u',').size();
        QVERIFY2(done < namingTables(t.db()).size(), qPrintable(warmed));
        QVERIFY(h.exec(QStringLiteral("commit")));
        QCOMPARE(test::changedTables(before, test::tableDigests(t.db())), QStringList());
    }
};

LUME_TEST_MAIN(TestReferenceWarmUp)
#include "test_referencewarmup.moc"
