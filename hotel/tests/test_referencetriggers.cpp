// The database holds the map of references by itself: for every entry, plain
// statements with no program code in between. A row written or changed naming
// a row that does not exist is refused; a named row's delete, and the change
// of the column it is named by, are refused while a row names it (and, for an
// entry held while open, allowed once the naming row is closed); an owned line
// goes with its record; history names nothing. An entry the database does not
// hold in one of these ways fails here unless it is declared below with why.
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include "foundation/db/failuremessage.h"
#include "hotel/edits/references.h"
#include "testsupport/referencerows.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::hotel::edits;
using lume::test::Columns;
using lume::test::scalar;
using lume::test::TestDatabase;

Q_DECLARE_METATYPE(lume::hotel::edits::Reference)

namespace {

QString entryName(const Reference& r)
{
    return r.table + u'.' + r.column + QStringLiteral("->") + r.target + u'.' + r.key
           + (r.when.isEmpty() ? QString() : QStringLiteral(" when ") + r.when);
}

// Entries the database does not refuse a write of, and why. A free text
// (Reference::freeText) is declared by the map itself: it holds the row it
// names and is never refused.
const QHash<QString, QString>& undeclaredWrites()
{
    static const QHash<QString, QString> none;
    return none;
}

// One statement alone; its error's SQLSTATE and text when it failed.
struct Outcome {
    bool ok = false;
    QString state;
    QString text;
};

Outcome run(const QSqlDatabase& db, const QString& sql, const QStringList& values = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (int i = 0; i < values.size(); ++i) q.bindValue(QStringLiteral(":a%1").arg(i + 1), values[i]);
    Outcome o;
    o.ok = q.exec();
    o.state = q.lastError().nativeErrorCode();
    o.text = q.lastError().databaseText();
    return o;
}

QString describe(const Outcome& o) { return o.ok ? QStringLiteral("accepted") : o.state + u' ' + o.text; }

bool refused(const Outcome& o) { return !o.ok && o.state == QLatin1String(kReferenceRefusal); }

// The entry's message as the database must tell it, as a pattern.
QRegularExpression inUseShape(const Reference& r)
{
    if (r.inUse.isEmpty()) return QRegularExpression(QStringLiteral("不能删除"));
    QStringList parts = r.inUse.split(QStringLiteral("%1"));
    for (QString& p : parts) p = QRegularExpression::escape(p);
    return QRegularExpression(parts.join(QStringLiteral(".*")));
}

// The naming row's columns that close it: the condition's first
// `coalesce(c,'')<>'v'` set to v, else its first `c='v'` emptied.
Columns closing(const Reference& r)
{
    static const QRegularExpression notValue(QStringLiteral("coalesce\\((\\w+),''\\)\\s*<>\\s*'([^']*)'"));
    static const QRegularExpression isValue(QStringLiteral("(?<![.\\w])(\\w+)\\s*=\\s*'([^']*)'"));
    if (const auto m = notValue.match(r.when); m.hasMatch()) return {{m.captured(1), m.captured(2)}};
    if (const auto m = isValue.match(r.when); m.hasMatch()) return {{m.captured(1), QString()}};
    return {};
}

} // namespace

class TestReferenceTriggers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>();
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    }
    void cleanupTestCase() { m_db.reset(); }

    void everyEntryIsHeldByTheDatabase_data()
    {
        QTest::addColumn<Reference>("r");
        int n = 0;
        for (const Reference& r : references()) {
            ++n;
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(n).arg(entryName(r)))) << r;
        }
    }
    void everyEntryIsHeldByTheDatabase()
    {
        QFETCH(Reference, r);
        QSqlDatabase db = m_db->db();
        test::ReferenceRows make(db);
        QString error;
        const QString key = fresh(), missing = fresh(), alsoMissing = fresh(), renamed = fresh();
        QVERIFY2(make.insertTarget(r, key, &error), qPrintable(error));
        const QString naming = QStringLiteral("select count(*) from %1 where %2=:a1").arg(r.table, r.column);

        // A row written naming a row that does not exist.
        const Columns bad = make.namingRow(r, missing);
        QVERIFY2(make.insertOtherTargets(r, bad, &error), qPrintable(error));
        QString writeError;
        const bool written = make.insertNamingRow(r, bad, missing, &writeError);
        const bool mayName = r.holds == Holds::Never || r.freeText || undeclaredWrites().contains(entryName(r));
        if (mayName) {
            QVERIFY2(written, qPrintable(QStringLiteral("history or a free text was refused: ") + writeError));
        } else {
            QVERIFY2(!written, "a row naming a row that does not exist was written");
            QVERIFY2(writeError.contains(QStringLiteral("已被删除")) && writeError.contains(missing), qPrintable(writeError));
        }
        run(db, QStringLiteral("delete from %1 where %2=:a1").arg(r.table, r.column), {missing});

        // A row naming the row, changed to name one that does not exist.
        const Columns good = make.namingRow(r, key);
        QVERIFY2(make.insertOtherTargets(r, good, &error), qPrintable(error));
        QVERIFY2(make.insertNamingRow(r, good, key, &error), qPrintable(error));
        const Outcome changed =
            run(db, QStringLiteral("update %1 set %2=:a1 where %2=:a2").arg(r.table, r.column), {alsoMissing, key});
        if (mayName) {
            QVERIFY2(changed.ok, qPrintable(describe(changed)));
            run(db, QStringLiteral("update %1 set %2=:a1 where %2=:a2").arg(r.table, r.column), {key, alsoMissing});
        } else {
            QVERIFY2(refused(changed), qPrintable(describe(changed)));
        }
        QCOMPARE(scalar(db, naming, {key}), QStringLiteral("1"));

        // The named row's key changed, and the row deleted, while named.
        const Outcome rekeyed =
            run(db, QStringLiteral("update %1 set %2=:a1 where %2=:a2").arg(r.target, r.key), {renamed, key});
        const Outcome deleted = run(db, QStringLiteral("delete from %1 where %2=:a1").arg(r.target, r.key), {key});
        if (r.holds == Holds::Never) {
            QVERIFY2(rekeyed.ok, qPrintable(describe(rekeyed)));
            QVERIFY2(deleted.ok, qPrintable(describe(deleted)));
            return;
        }
        QVERIFY2(refused(rekeyed), qPrintable(QStringLiteral("the key was changed while named: ") + describe(rekeyed)));
        if (r.holds == Holds::Owned) {
            // the record's delete takes its lines along
            QVERIFY2(deleted.ok, qPrintable(describe(deleted)));
            QCOMPARE(scalar(db, naming, {key}), QStringLiteral("0"));
            return;
        }
        QVERIFY2(refused(deleted), qPrintable(QStringLiteral("a named row was deleted: ") + describe(deleted)));
        QVERIFY2(inUseShape(r).match(deleted.text).hasMatch(), qPrintable(deleted.text));
        if (r.holds != Holds::WhileOpen) {
            run(db, QStringLiteral("delete from %1 where %2=:a1").arg(r.table, r.column), {key});
            return;
        }

        // Held while open: once the naming row is closed the row may go.
        const Columns close = closing(r);
        if (close.isEmpty()) {
            QVERIFY(run(db, QStringLiteral("delete from %1 where %2=:a1").arg(r.table, r.column), {key}).ok);
        } else {
            const Outcome closed = run(db,
                                       QStringLiteral("update %1 set %2=:a1 where %3=:a2")
                                           .arg(r.table, close.first().first, r.column),
                                       {close.first().second, key});
            QVERIFY2(closed.ok, qPrintable(describe(closed)));
            QCOMPARE(scalar(db, QStringLiteral("select count(*) from %1 r where %2=:a1 and (%3)").arg(r.table, r.column, r.when),
                            {key}),
                     QStringLiteral("0"));
        }
        const Outcome gone = run(db, QStringLiteral("delete from %1 where %2=:a1").arg(r.target, r.key), {key});
        QVERIFY2(gone.ok, qPrintable(QStringLiteral("a row named only by a closed row stays: ") + describe(gone)));
    }

private:
    QString fresh() { return QStringLiteral("ZT%1").arg(++m_keys); }

    std::unique_ptr<TestDatabase> m_db;
    int m_keys = 0;
};

LUME_TEST_MAIN(TestReferenceTriggers)
#include "test_referencetriggers.moc"
