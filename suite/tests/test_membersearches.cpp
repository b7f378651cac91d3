// Every search of the desk that looks a member up by what the operator typed:
// the plain text finds the member, and the same text with a NUL in it (a
// character no column holds, which the database refuses in any statement)
// finds nothing instead of failing.
#include <QtTest>
#include <functional>

#include "desk/accounts/membertopup.h"
#include "desk/checkin/arrival.h"
#include "desk/checkin/roompricing.h"
#include "foundation/db/datacontrol.h"
#include "hotel/catalogue/roomprices.h"
#include "hotel/members/memberlookup.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using lume::test::insertRow;
using lume::test::TestDatabase;

namespace {

namespace members = lume::hotel::members;

// How many members a search found for `text`.
using Search = std::function<int(const QSqlDatabase&, const QString&)>;

// One way of looking a member up, reduced to a common shape so that a single test body can run
// them all. A new search is covered by adding an entry to the list.
struct MemberSearchCase {
    const char* name;
    const char* plain;   // finds the member
    Search search;
};

// Turns the searches that answer yes or no into a count, comparable with those that return a list.
int found(bool any) { return any ? 1 : 0; }

// The list is built once, on first use. Test rows refer to its entries by position, so the data
// function and the test must read the same list.
const QList<MemberSearchCase>& searches()
{
    static const QList<MemberSearchCase> all = {
        {"card by number", "M1",
         [](const QSqlDatabase& db, const QString& t) { return found(members::findMember(db, t, false, false).has_value()); }},
        {"card by card id", "C1",
         [](const QSqlDatabase& db, const QString& t) { return found(members::findMember(db, t, false, true).has_value()); }},
        {"stored-value card", "M1",
         [](const QSqlDatabase& db, const QString& t) { return found(members::findMember(db, t, true, false).has_value()); }},
        {"member standing", "m1",
         [](const QSqlDatabase& db, const QString& t) { return found(members::memberStanding(db, t).has_value()); }},
        {"settlement's find box", "王会",
         [](const QSqlDatabase& db, const QString& t) { return int(members::searchMembers(db, t).size()); }},
        {"pick panel, card ids", "c1",
         [](const QSqlDatabase& db, const QString& t) {
             // The card id is stored as C1 and typed here as c1, so the entry also depends on case
             // being ignored.
             return int(members::searchMembers(db, t, {.ignoreCase = true, .byCardId = true, .everyStateWhenBlank = false})
                            .size());
         }},
        {"pick panel, numbers", "why",
         [](const QSqlDatabase& db, const QString& t) {
             // Typed in small letters, this matches the WHY held in hy_jp.
             return int(members::searchMembers(db, t, {.ignoreCase = true, .byCardId = false, .everyStateWhenBlank = false})
                            .size());
         }},
        {"check-in payer list", "m1",
         [](const QSqlDatabase& db, const QString& t) { return int(desk::checkin::searchMembers(db, t).size()); }},
        {"check-in payer", "M1",
         [](const QSqlDatabase& db, const QString& t) { return found(desk::checkin::checkMember(db, t).outcome.ok); }},
        {"top-up by name or number", "王会",
         [](const QSqlDatabase& db, const QString& t) {
             return found(desk::accounts::findTopUpMember(db, t, false).has_value());
         }},
        {"top-up by card id", "C1",
         [](const QSqlDatabase& db, const QString& t) {
             return found(desk::accounts::findTopUpMember(db, t, true).has_value());
         }},
        {"head office top-up", "WHY",
         [](const QSqlDatabase& db, const QString& t) {
             return found(desk::accounts::findHeadOfficeTopUpMember(db, t, false).has_value());
         }},
        {"head office top-up by card id", "C1",
         [](const QSqlDatabase& db, const QString& t) {
             return found(desk::accounts::findHeadOfficeTopUpMember(db, t, true).has_value());
         }},
        {"member's room rate", "M1",
         [](const QSqlDatabase& db, const QString& t) {
             // Counts as found when a rate comes back, which needs more than the card: its level
             // and that level's discount plan must exist as well.
             return found(!hotel::catalogue::memberTerms(db, t, QStringLiteral("王会员")).memberRate.isEmpty());
         }},
    };
    return all;
}

} // namespace

// Every search is run three times, with its plain text, with a NUL inside and with a NUL alone,
// each time on a fresh database.
class MemberSearchesTest : public QObject {
    Q_OBJECT
private slots:
    void nulFindsNothing_data()
    {
        QTest::addColumn<int>("search");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("found");
        for (int i = 0; i < searches().size(); ++i) {
            const QString plain = QString::fromUtf8(searches().at(i).plain);
            QTest::addRow("%s", searches().at(i).name) << i << plain << 1;
            // M1 becomes M, NUL, 1. Text cut off at the NUL would leave 王 of 王会, which could still
            // match the member, so expecting 0 also rules out silent shortening.
            QTest::addRow("%s, NUL inside", searches().at(i).name)
                << i << plain.left(1) + QChar(0) + plain.mid(1) << 0;
            // One character long and therefore not empty: it must not be taken for a blank box.
            QTest::addRow("%s, NUL alone", searches().at(i).name) << i << QString(QChar(0)) << 0;
        }
    }
    void nulFindsNothing()
    {
        QFETCH(int, search);
        QFETCH(QString, typed);
        TestDatabase t;
        QVERIFY(t.isValid());
        // Plan P9 is named by level G1, and G1 by the card; the room rate search follows this
        // chain.
        QVERIFY(insertRow(t.db(), "dzfa", {{"Dzfa_bh", "P9"}, {"Dzfa_mc", "会员九折"}, {"Dzfa_dzbl", "0.9"}}));
        QVERIFY(insertRow(t.db(), "hyjb", {{"hyjb_bh", "G1"}, {"hyjb_mc", "金卡"}, {"hyjb_Dzfa", "P9"}}));
        // The only member, so searches that return a list give exactly 1. Number, name, hy_jp and
        // card id all differ, which lets each entry aim at one of them.
        QVERIFY(insertRow(t.db(), "hy",
                          {{"hy_bh", "M1"}, {"hy_mc", "王会员"}, {"hy_jp", "WHY"}, {"hy_id", "C1"}, {"hy_lxbh", "cz"},
                           {"hy_zt", "正常"}, {"hy_jb", "金卡"}, {"hy_jbbh", "G1"}, {"hy_kye", "10"}}));
        // Neither 0 nor 1, so a search that threw is not mistaken for one that found nothing.
        int count = -1;
        QString failure;
        // A refusal by the database is caught and kept as text, so the row fails with the
        // database's own words instead of an escaping exception.
        try {
            count = searches().at(search).search(t.db(), typed);
        } catch (const DbError& e) {
            failure = e.message();
        }
        // Checked before the count, so the cause is reported and not the leftover -1.
        QCOMPARE(failure, QString());
        QTEST(count, "found");
    }
};

LUME_TEST_MAIN(MemberSearchesTest)
#include "test_membersearches.moc"
