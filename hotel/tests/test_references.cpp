// The map of references, entry by entry: a row still named is never deleted
// (the delete check refuses with its message), and a save that names a row
// deleted meanwhile is refused, with two connections interleaved so that the
// deletion holds the row's lock while the save takes its hold (and the other
// way round). The rows of both tables are made from the schema for each
// entry, so an entry added to the map is tested without a line written here.
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include "foundation/db/datacontrol.h"
#include "hotel/edits/references.h"
#include "testsupport/referencerows.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::hotel::edits;
using lume::test::exec;
using lume::test::scalar;
using lume::test::TestDatabase;

Q_DECLARE_METATYPE(lume::hotel::edits::Reference)

namespace {

QString entryName(const Reference& r)
{
    return r.table + u'.' + r.column + QStringLiteral("->") + r.target + u'.' + r.key
           + (r.when.isEmpty() ? QString() : QStringLiteral(" when ") + r.when);
}

QString holdName(Holds h)
{
    switch (h) {
    case Holds::Always: return QStringLiteral("always");
    case Holds::WhileOpen: return QStringLiteral("while open");
    case Holds::Owned: return QStringLiteral("owned");
    case Holds::Never: return QStringLiteral("never");
    }
    return {};
}

} // namespace

class TestReferences : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>();
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        m_saving = m_db->openSecondConnection(QStringLiteral("saving"));
        QVERIFY(m_saving.isOpen());
    }
    void cleanupTestCase()
    {
        m_saving.close();
        m_saving = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("saving"));
        m_db.reset();
    }

    // Every entry names a table and columns the schema has; a column named
    // twice names two tables only as one of two (a kind column, or either).
    void everyEntryIsInTheSchema_data() { rows(false); }
    void everyEntryIsInTheSchema()
    {
        QFETCH(Reference, r);
        QSqlDatabase db = m_db->db();
        for (const auto& [table, column] : {std::pair{r.table, r.column}, std::pair{r.target, r.key}})
            QVERIFY2(scalar(db, "select count(*) from information_schema.columns where table_schema='public' and "
                                "table_name=lower(:a1) and column_name=lower(:a2)",
                            {table, column}) == u"1",
                     qPrintable(table + u'.' + column));
        QVERIFY2(scalar(db, QStringLiteral("select count(*) from %1 r where true%2")
                                .arg(r.table, r.when.isEmpty() ? QString() : QStringLiteral(" and (") + r.when + u')'))
                     != u"<none>",
                 qPrintable(QStringLiteral("condition: ") + r.when));
    }

    // The named row's delete is refused while the naming row names it, with
    // the entry's message; once the naming row is gone it may go. A row
    // that names it only as history never holds it.
    void aNamedRowIsNotDeleted_data() { rows(false); }
    void aNamedRowIsNotDeleted()
    {
        QFETCH(Reference, r);
        QSqlDatabase db = m_db->db();
        const QString key = freshKey();
        test::ReferenceRows make(db);
        QString error;
        QVERIFY2(make.insertTarget(r, key, &error), qPrintable(error));
        QVERIFY2(make.insertNaming(r, key, &error), qPrintable(error));
        QVERIFY(db.transaction());
        QSqlQuery q(db);
        const QString use = stillNamed(q, r.target, r.key, key);
        db.rollback();
        if (r.holds == Holds::Never || r.holds == Holds::Owned) {
            // an owner's delete takes its lines along; history keeps the name
            if (r.holds == Holds::Never) QVERIFY2(use.isEmpty(), qPrintable(use));
            return;
        }
        QVERIFY2(!use.isEmpty(), "the delete check let a named row go");
        if (!r.inUse.isEmpty() && !r.inUse.contains(QLatin1String("%1"))) QCOMPARE(use, r.inUse);
        if (r.inUse.contains(QLatin1String("%1"))) {
            QStringList parts = r.inUse.split(QStringLiteral("%1"));
            for (QString& p : parts) p = QRegularExpression::escape(p);
            const QRegularExpression shape(QStringLiteral("^") + parts.join(QStringLiteral(".*")) + u'$');
            QVERIFY2(shape.match(use).hasMatch(), qPrintable(use));
        }
        QVERIFY(exec(db, QStringLiteral("delete from %1 where %2=:a1").arg(r.table, r.column), {key}));
        QVERIFY(db.transaction());
        const QString after = stillNamed(q, r.target, r.key, key);
        db.rollback();
        QVERIFY2(after.isEmpty(), qPrintable(after));
    }

    // A save that names the row while another station deletes it: the
    // deletion holds the row's lock when the save takes its hold, so the
    // save waits (shown by a short lock time-out on the second connection),
    // and once the deletion commits the save finds the row gone and is
    // refused naming it; nothing is left naming a row that is gone.
    void aSaveNamingARowDeletedMeanwhileIsRefused_data() { rows(true); }
    void aSaveNamingARowDeletedMeanwhileIsRefused()
    {
        QFETCH(Reference, r);
        QSqlDatabase deleting = m_db->db();
        test::ReferenceRows make(deleting);
        const QString key = freshKey();
        QString error;
        QVERIFY2(make.insertTarget(r, key, &error), qPrintable(error));
        // the row the save writes, whose other names all stand
        const test::Columns row = make.namingRow(r, key);
        QVERIFY2(make.insertOtherTargets(r, row, &error), qPrintable(error));

        QSqlQuery d(deleting);
        QVERIFY(deleting.transaction());
        QVERIFY(stillNamed(d, r.target, r.key, key).isEmpty());
        QVERIFY(exec(deleting, QStringLiteral("delete from %1 where %2=:a1").arg(r.target, r.key), {key}));
        const auto save = [&](bool briefly, bool* waited) {
            QSqlQuery q(m_saving);
            m_saving.transaction();
            if (briefly) exec(m_saving, "set local lock_timeout='20ms'");
            test::ReferenceRows writer(m_saving);
            QString e;
            EditResult out;
            bool saved = false;
            try {
                if (!writer.insertNamingRow(r, row, key, &e)) out = EditResult::refused(QStringLiteral("not written: ") + e);
                else saved = holdNamedRows(q, r.table, r.column, key, out);
            } catch (const DbError&) {
                if (waited) *waited = true;   // the lock time-out: the hold waited for the deletion
            }
            if (saved && !briefly) m_saving.commit();
            else m_saving.rollback();
            return std::pair{saved, out.message};
        };
        bool waited = false;
        save(true, &waited);
        QVERIFY2(waited, "the save did not wait for the deletion's lock");
        QVERIFY(deleting.commit());
        const auto [saved, refusal] = save(false, nullptr);
        if (r.freeText) {
            // a typed text that names no row is no refusal: written after the delete
            QVERIFY2(saved, qPrintable(refusal));
            QVERIFY(exec(deleting, QStringLiteral("delete from %1 where %2=:a1").arg(r.table, r.column), {key}));
            return;
        }
        QVERIFY2(!saved, "a save named a row deleted meanwhile");
        // a column that names one of two tables is told as the first of them
        bool named = false;
        for (const Reference& other : referencesFrom(r.table))
            if (other.column == r.column && refusal.startsWith(rowNoun(other.target))) named = true;
        QVERIFY2(named && refusal.contains(key), qPrintable(refusal));
        QCOMPARE(scalar(deleting, QStringLiteral("select count(*) from %1 where %2=:a1").arg(r.table, r.column), {key}),
                 QStringLiteral("0"));
    }

    // The reverse order: a save holding what it names makes the delete
    // wait, which then sees the save's row and is refused.
    void aDeleteWaitsForASaveHoldingTheRow_data() { rows(false); }
    void aDeleteWaitsForASaveHoldingTheRow()
    {
        QFETCH(Reference, r);
        // a row the desk locks first is not held again by the writer
        if ((r.holds != Holds::Always && r.holds != Holds::WhileOpen) || r.lockedFirst) return;
        QSqlDatabase deleting = m_db->db();
        test::ReferenceRows make(deleting);
        const QString key = freshKey();
        QString error;
        QVERIFY2(make.insertTarget(r, key, &error), qPrintable(error));
        const test::Columns row = make.namingRow(r, key);
        QVERIFY2(make.insertOtherTargets(r, row, &error), qPrintable(error));

        QSqlQuery q(m_saving);
        QVERIFY(m_saving.transaction());
        test::ReferenceRows writer(m_saving);
        QVERIFY2(writer.insertNamingRow(r, row, key, &error), qPrintable(error));
        EditResult out;
        QVERIFY2(holdNamedRows(q, r.table, r.column, key, out), qPrintable(out.message));
        QSqlQuery d(deleting);
        const auto check = [&](bool briefly) {
            deleting.transaction();
            if (briefly) exec(deleting, "set local lock_timeout='20ms'");
            QString use;
            try {
                use = stillNamed(d, r.target, r.key, key);
            } catch (const DbError&) {
                use = QStringLiteral("waited");
            }
            deleting.rollback();
            return use;
        };
        QCOMPARE(check(true), QStringLiteral("waited"));
        QVERIFY(m_saving.commit());
        QVERIFY2(!check(false).isEmpty(), "the delete did not see the row saved while it waited");
        QVERIFY(exec(deleting, QStringLiteral("delete from %1 where %2=:a1").arg(r.table, r.column), {key}));
    }

    // Every table whose saves hold what they name: a save's hold of its one
    // row settles on one plan for the session after its first few runs. A
    // hold planned anew at each save keeps what it holds locked the longer.
    void aRowsHoldIsPlannedOncePerSession_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("naming");
        QSet<QString> seen;
        for (const Reference& r : references()) {
            if (r.holds == Holds::Never || r.lockedFirst || seen.contains(r.table.toLower())) continue;
            seen.insert(r.table.toLower());
            QTest::newRow(qPrintable(r.table)) << r.table << r.column;
        }
    }
    void aRowsHoldIsPlannedOncePerSession()
    {
        QFETCH(QString, table);
        QFETCH(QString, naming);
        QSqlDatabase db = m_db->db();
        // the row by its key, as a save names it; by a column it names for a table without one
        QString key = scalar(db,
                             QStringLiteral("select coalesce(max(a.attname),'') from pg_index i join pg_attribute a on "
                                            "a.attrelid=i.indrelid and a.attnum=i.indkey[0] "
                                            "where i.indrelid=cast(:a1 as regclass) and i.indisprimary"),
                             {table.toLower()});
        if (key.isEmpty()) key = naming;
        QSqlQuery q(db);
        for (int i = 0; i < 8; ++i) {
            QString gone;
            try {
                gone = namedRowGone(q, table, key, freshKey());
            } catch (const DbError& e) {
                QFAIL(e.what());
            }
            QCOMPARE(gone, QString());
        }
        const QString plans = scalar(db,
                                     QStringLiteral("select generic_plans||' generic, '||custom_plans||' custom' "
                                                    "from pg_prepared_statements where statement ilike :a1"),
                                     {QStringLiteral("%% from %1 r where r.%2=%").arg(table, key)});
        QVERIFY2(plans.section(u' ', 0, 0).toInt() > 0, qPrintable(QStringLiteral("plans: ") + plans));
    }

private:
    // One row per entry; `saves`: only entries a save holds.
    void rows(bool saves)
    {
        QTest::addColumn<Reference>("r");
        int n = 0;
        for (const Reference& r : references()) {
            ++n;
            if (saves && (r.holds == Holds::Never || r.lockedFirst)) continue;
            QTest::newRow(qPrintable(QStringLiteral("%1 %2 (%3)").arg(n).arg(entryName(r), holdName(r.holds)))) << r;
        }
    }
    QString freshKey() { return QStringLiteral("ZK%1").arg(++m_keys); }

    std::unique_ptr<TestDatabase> m_db;
    QSqlDatabase m_saving;   // the second station: the save
    int m_keys = 0;
};

LUME_TEST_MAIN(TestReferences)
#include "test_references.moc"
