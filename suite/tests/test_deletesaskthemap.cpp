// Every program's delete asks the map of references: for every entry whose
// name holds its row, a row named that way is refused by the delete the
// program offers for it (a settings editor, the desk's agreement units and
// address book, the membership program's members, the guest register), with
// the entry's message, and the row stays. The rows come from the map; the
// deletes from the table of deletes below, one per named table, which must
// know every table the map names.
#include <QSqlQuery>
#include <functional>

#include "desk/bills/agreementunits.h"
#include "desk/guestservices/addressbook.h"
#include "hotel/catalogue/periods.h"
#include "hotel/customers/customers.h"
#include "hotel/edits/references.h"
#include "membership/members/memberrecord.h"
#include "membership/members/tests/memberfixture.h"
#include "settings/catalogue/catalogueedits.h"
#include "settings/domain/settingssession.h"
#include "settings/listpages/listtable.h"
#include "settings/listpages/paymentmethods.h"
#include "settings/listpages/referencelists.h"
#include "settings/members/membersettings.h"
#include "settings/operators/rightsgroups.h"
#include "settings/staff/staff.h"
#include "settings/tests/rightsfixture.h"
#include "settings/tests/settingsfixture.h"
#include "settings/venue/billingplans.h"
#include "settings/venue/businesspoints.h"
#include "settings/venue/kitchens.h"
#include "settings/venue/productionplans.h"
#include "settings/venue/servicefees.h"
#include "settings/venue/venuelayout.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/referencerows.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using hotel::edits::Holds;
using hotel::edits::Reference;
using lume::test::scalar;

// QTest::addColumn and QFETCH carry the entry in a QVariant, so its type has to be a known
// metatype. The macro specialises a Qt template, so it stands outside every namespace and spells
// the type in full.
Q_DECLARE_METATYPE(lume::hotel::edits::Reference)

namespace {

// The program's delete of the row `key` of a table: its refusal, empty when it went.
using Delete = std::function<QString(const QSqlDatabase&, const QString& key)>;

settings::SettingsSession settingsSession(const QSqlDatabase& db) { return settings::testing::adminSession(db); }

// A refusal without text becomes "?", so that it can't pass for a deletion, which is the empty
// string. The "?" then fails the comparison with the map's message, which is how a wordless
// refusal shows up.
QString told(const hotel::edits::EditResult& r) { return r.ok() ? QString() : r.message.isEmpty() ? QStringLiteral("?") : r.message; }

// One delete per table the map names, as each program offers it.
QHash<QString, Delete> programDeletes()
{
    using namespace settings;
    using namespace settings::cataloguechanges;
    using hotel::catalogue::PeriodTable;
    // Keys are written in lower case because the test lowers an entry's target before it looks it
    // up; a key with a capital in it would never be found.
    QHash<QString, Delete> d;
    // The session is made when a delete runs, from the database handed to it, not when the table
    // is filled. The lambdas below copy this helper, so they stay usable after the function
    // returns.
    const auto editor = [](const QSqlDatabase& db) { return settingsSession(db); };
    // The test has a single key to give for each row, so it goes in for both of the arguments that
    // tell the delete which row is meant.
    d[QStringLiteral("cpdl")] = [=](auto db, auto k) { return told(deleteMajorCategory(editor(db), k, k)); };
    d[QStringLiteral("cpxl")] = [=](auto db, auto k) { return told(deleteMinorCategory(editor(db), k, k)); };
    d[QStringLiteral("cpzl")] = [=](auto db, auto k) { return told(deleteItem(editor(db), k, k)); };
    d[QStringLiteral("cpxx")] = [=](auto db, auto k) { return told(deleteMenu(editor(db), k, k)); };
    d[QStringLiteral("dzfa")] = [=](auto db, auto k) { return told(deleteDiscountPlan(editor(db), k, k)); };
    // Three tables share one delete; the PeriodTable value chooses between them, so it has to
    // match the key it is filed under.
    d[QStringLiteral("cdxx")] = [=](auto db, auto k) { return told(deletePeriod(editor(db), PeriodTable::MealPeriods, k, k)); };
    d[QStringLiteral("bcxxkf")] = [=](auto db, auto k) { return told(deletePeriod(editor(db), PeriodTable::RoomShifts, k, k)); };
    d[QStringLiteral("bcxxxy")] = [=](auto db, auto k) { return told(deletePeriod(editor(db), PeriodTable::RecreationShifts, k, k)); };
    d[QStringLiteral("jjdw")] = [=](auto db, auto k) { return told(deleteUnit(editor(db), k)); };
    d[QStringLiteral("wllx")] = [=](auto db, auto k) { return told(deleteMaterialType(editor(db), k, k)); };
    d[QStringLiteral("wl")] = [=](auto db, auto k) { return told(deleteMaterial(editor(db), k, k)); };
    // From here on the result's message is the answer as it stands: empty is read as deleted, any
    // text as refused.
    d[QStringLiteral("jsfa")] = [=](auto db, auto k) { return deleteHourlyPlan(editor(db), k, k).message; };
    d[QStringLiteral("qtjf")] = [=](auto db, auto k) { return deleteWholeDayPlan(editor(db), k, k).message; };
    d[QStringLiteral("fwfy")] = [=](auto db, auto k) { return deleteServiceFeePlan(editor(db), k, k).message; };
    d[QStringLiteral("cpfa")] = [=](auto db, auto k) { return deleteProductionPlan(editor(db), k, k).message; };
    d[QStringLiteral("cphc")] = [=](auto db, auto k) { return deleteSupplyRow(editor(db), SupplyList::Kitchens, k, k).message; };
    d[QStringLiteral("ck")] = [=](auto db, auto k) { return deleteSupplyRow(editor(db), SupplyList::Warehouses, k, k).message; };
    d[QStringLiteral("bm")] = [=](auto db, auto k) { return deleteDepartment(editor(db), k, k).message; };
    d[QStringLiteral("yglb")] = [=](auto db, auto k) { return deleteStaffType(editor(db), k, k).message; };
    d[QStringLiteral("ygxx")] = [=](auto db, auto k) { return deleteStaffMember(editor(db), k, k).message; };
    d[QStringLiteral("hyjb")] = [=](auto db, auto k) { return deleteMemberLevel(editor(db), k, k).message; };
    d[QStringLiteral("hyjf")] = [=](auto db, auto k) { return deletePointsScheme(editor(db), k, k).message; };
    d[QStringLiteral("jsjc")] = [=](auto db, auto k) { return deleteCountCard(editor(db), k, k).message; };
    // The suffix completes four table names for each department: "ctlx" with "", "kf" and "xy"
    // gives ctlx, ctlxkf and ctlxxy. Three departments with four tables each make twelve deletes.
    const std::pair<const char*, lume::Department> departments[] = {
        {"", lume::Department::Dining}, {"kf", lume::Department::Rooms}, {"xy", lume::Department::Recreation}};
    for (const auto& [suffix, department] : departments) {
        const QString s = QLatin1String(suffix);
        // Copied out of the structured binding because C++17 doesn't let a lambda capture one by
        // name. The copy also gives each stored delete its own department once the loop has moved
        // on.
        const lume::Department dep = department;
        d[QStringLiteral("ctlx") + s] = [=](auto db, auto k) { return deleteUnitType(editor(db), dep, k, k).message; };
        d[QStringLiteral("ctqy") + s] = [=](auto db, auto k) { return deleteArea(editor(db), dep, k, k).message; };
        // Another overload than the one filed under jjdw: the department among the arguments picks
        // the delete of that department's units.
        d[QStringLiteral("ctxx") + s] = [=](auto db, auto k) { return deleteUnit(editor(db), dep, k).message; };
        d[QStringLiteral("yyd") + s] = [=](auto db, auto k) { return deleteBusinessPoint(editor(db), dep, k, k).message; };
    }
    // Makes a delete for a table that is edited as a plain list. The returned lambda keeps a
    // reference to the description, not a copy, so the ListTable passed in must outlive the table
    // of deletes.
    const auto listDelete = [](const ListTable& t) {
        return [&t](const QSqlDatabase& db, const QString& k) {
            // Held in a local because deleteRow takes the account's address, which must stay valid
            // during the call.
            const OperatorAccount account = settingsSession(db).account;
            // the list deletes by the key column; the map may name a row by its name
            const QString key = scalar(db, QStringLiteral("select %1 from %2 where %3=:a1 or %1=:a1 limit 1")
                                               .arg(t.keyField, t.table, t.nameField),
                                       {k});
            const DeleteResult r = deleteRow(db, t, key, k, QStringLiteral("888"), QStringLiteral("1001"), &account);
            // Only Deleted counts as gone; every other kind gives back its message.
            return r.kind == DeleteResult::Deleted ? QString() : r.message;
        };
    };
    d[QStringLiteral("krly")] = listDelete(referenceTable(ReferenceList::GuestSources));
    d[QStringLiteral("cardtype")] = listDelete(referenceTable(ReferenceList::IdTypes));
    d[QStringLiteral("fkfs")] = listDelete(paymentMethodsTable());
    d[QStringLiteral("czqx")] = [](auto db, auto k) {
        return deleteGroup(db, Editor{QStringLiteral("888"), QStringLiteral("1001")}, k, k).message;
    };
    // The desk's, the membership program's and the guest register's.
    d[QStringLiteral("dwlx")] = [](auto db, auto k) { return desk::bills::deleteUnitType(*test::deskSession(db), k); };
    // The session is a temporary that lasts until the whole expression is done, so it outlives the
    // delete that works on it.
    d[QStringLiteral("xydw")] = [](auto db, auto k) { return desk::bills::deleteUnit(*test::deskSession(db), k); };
    // The callback answers true at once, so the delete is never held back by its answer and a
    // refusal has to come from elsewhere.
    d[QStringLiteral("phonelx")] = [](auto db, auto k) {
        return desk::guestservices::deleteCategory(db, {k, QStringLiteral("-")}, [] { return true; }).message;
    };
    d[QStringLiteral("hy")] = [](auto db, auto k) { return membership::deleteMember(memberfixture::session(db), k).message; };
    // The using declaration inside the lambda hides the file's own Reference, the map's entry
    // type, in favour of the customers' flags of the same name. A refusal is flattened to the word
    // "refused", which is why the test doesn't compare its text for this table.
    d[QStringLiteral("cust")] = [](auto db, auto k) {
        using hotel::customers::Reference;
        const auto r = hotel::customers::deleteCustomer(db, k, Reference::OpenStay | Reference::Booking);
        return r.result == hotel::customers::DeletionOutcome::Deleted ? QString() : QStringLiteral("refused");
    };
    return d;
}

} // namespace

// One database serves every data row. For each entry the test puts in a row and another that names
// it, asks the map for its message, then runs the program's delete and expects that message and an
// untouched row.
class TestDeletesAskTheMap : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_db = std::make_unique<test::TestDatabase>();
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        m_deletes = programDeletes();
    }
    void cleanupTestCase() { m_db.reset(); }

    // Makes one data row per entry that holds its row always or while open; entries of other kinds
    // are passed over.
    void aProgramsDeleteOfANamedRowIsRefused_data()
    {
        QTest::addColumn<Reference>("r");
        int n = 0;
        for (const Reference& r : hotel::edits::references()) {
            // Counted before the skip, so the number in a data row's name is the entry's place in
            // the map: if the second entry is skipped, the third is still "3". It also keeps names
            // apart when two entries share table, column and target.
            ++n;
            if (r.holds != Holds::Always && r.holds != Holds::WhileOpen) continue;
            QTest::newRow(qPrintable(QStringLiteral("%1 %2.%3->%4").arg(n).arg(r.table, r.column, r.target))) << r;
        }
    }
    void aProgramsDeleteOfANamedRowIsRefused()
    {
        QFETCH(Reference, r);
        const auto del = m_deletes.constFind(r.target.toLower());
        QVERIFY2(del != m_deletes.constEnd(), qPrintable(QStringLiteral("no program delete of ") + r.target));
        test::FakeMessages messages;
        QSqlDatabase db = m_db->db();
        // A new key each time, ZD1, ZD2 and so on, since the database is shared and a repeated key
        // could meet rows of an earlier entry.
        const QString key = QStringLiteral("ZD%1").arg(++m_keys);
        test::ReferenceRows make(db);
        QString error;
        // The target goes in first, so that the row exists by the time another one names it.
        QVERIFY2(make.insertTarget(r, key, &error), qPrintable(error));
        QVERIFY2(make.insertNaming(r, key, &error), qPrintable(error));
        QVERIFY(db.transaction());
        QSqlQuery q(db);
        const QString expected = hotel::edits::stillNamed(q, r.target, r.key, key);
        // Ended before the delete runs, because the delete gets the same connection and would
        // otherwise find this transaction still open on it.
        db.rollback();
        const QString refusal = (*del)(db, key);
        QVERIFY2(!refusal.isEmpty(), "the program deleted a row still named");
        if (r.target.compare(QLatin1String("cust"), Qt::CaseInsensitive) != 0) QCOMPARE(refusal, expected);
        // A message alone doesn't prove that nothing was removed, so the row itself is counted, by
        // the column the entry names it with.
        QCOMPARE(scalar(db, QStringLiteral("select count(*) from %1 where %2=:a1").arg(r.target, r.key), {key}),
                 QStringLiteral("1"));
    }

private:
    std::unique_ptr<test::TestDatabase> m_db;
    QHash<QString, Delete> m_deletes;
    // Runs on across the data rows and is never reset, which keeps the keys distinct.
    int m_keys = 0;
};

LUME_TEST_MAIN(TestDeletesAskTheMap)
#include "test_deletesaskthemap.moc"
