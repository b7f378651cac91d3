// Agreement units through their life: added with their prices, a check-in
// charged to the unit and settled on account, its statistics and the
// repayment query agreeing with the bills; units grouped by code; the
// deletion refused while stays or debts name the unit; the types.
#include <QSqlQuery>

#include "desk/accounts/repayment.h"
#include "desk/bills/agreementunits.h"
#include "desk/bills/billqueries.h"
#include "desk/settlement/completion.h"
#include "foundation/base/clock.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/fixtures.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace lume::desk::bills;
using lume::test::scalar;
using lume::test::TestDatabase;

namespace {

// Runs agreement units against a test database: types and units are saved, stays are charged to
// them and settled, and the statistics, repayment query and deletion are compared with the stored
// rows. The helpers build a valid unit and a completed bill, so that each test states only what
// differs. The clock is set to this moment for each test, because the bills, the search ranges and
// the unit's period all depend on it. Tests that need data create their own database, so they
// don't depend on the order they run in.
const QDateTime kNow(QDate(2024, 3, 5), QTime(12, 30, 0));

// Signs the operator in under the code 888, which unitNumberedLikeTheOperator uses again as a
// unit's number.
std::unique_ptr<Session> session(const QSqlDatabase& db)
{
    auto s = lume::test::deskSession(db);
    s->account.code = QStringLiteral("888");
    return s;
}

// Fills the fields that missingField asks for, and a period covering the whole of 2024, so the
// test day of 5 March lies inside it. Callers spoil or change single fields from there.
AgreementUnit unit(const QString& number, const QString& name, const UnitType& type)
{
    AgreementUnit u;
    u.number = number;
    u.name = name;
    u.typeCode = type.code;
    u.typeName = type.name;
    u.contact = QStringLiteral("刘经理");
    u.begin = QDate(2024, 1, 1);
    u.end = QDate(2024, 12, 31);
    u.state = QStringLiteral("正常");
    u.priceModeText = QStringLiteral("按协议价格");
    return u;
}

// A stay in `room` checked in for the unit, settled at 10:00 today with
// `owed` on account, completed; the bill's number.
QString unitBill(const QSqlDatabase& db, const QString& room, const AgreementUnit& u, Money price, Money owed)
{
    // The stay opens the day before and is settled at 10:00, two and a half hours before the
    // test's present, so the bill falls within the searched day.
    lume::test::StayOptions o;
    o.rooms = {lume::test::StayRoom{.room = room, .listPrice = price, .price = price}};
    o.guestType = QStringLiteral("协议单位");
    o.memberCode = u.number;
    o.memberName = u.name;
    o.openedAt = kNow.addDays(-1);
    const auto stay = lume::test::registerStay(db, o);
    // Each of the three steps (check-in, settlement, completion) gives an empty number on failure,
    // so callers need only test the result for being empty.
    if (!stay.ok) return {};
    lume::test::BillOptions b{.stays = {stay.stay()}, .at = QDateTime(kNow.date(), QTime(10, 0))};
    // Only this part stays on account. With a price of 250.00 and 100.00 owed, the bill is a debt
    // bill; with zero it is fully paid.
    b.onAccount = owed;
    b.memberCode = u.number;
    b.memberName = u.name;
    const QString number = lume::test::settleBill(db, b).number;
    if (number.isEmpty()) return {};
    auto s = session(db);
    return settlement::completeCheckout(*s, false, {stay.stay()}) == settlement::CompletionOutcome::Completed
               ? number
               : QString();
}

// Turns the sums into one line of code/name/consumption/due/owed with commas between units, for
// instance XY01/同名公司/100.00/100.00/0.00. One comparison then covers the values, the number of rows
// and their order.
QString sumsText(const QList<UnitBusinessSum>& sums)
{
    QStringList out;
    for (const UnitBusinessSum& s : sums)
        out << s.unitCode + u'/' + s.unitName + u'/' + s.consumption.toString() + u'/' + s.due.toString() + u'/'
                   + s.owed.toString();
    return out.join(u',');
}

} // namespace

// The test functions share no members; what they have in common is the clock, which init and
// cleanup handle.
class AgreementUnitsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and cleanup after it, also after a failed one,
    // so the set time doesn't leak out of a test.
    void init() { Clock::set(kNow, true); }
    void cleanup() { Clock::reset(); }

    void unitThroughTheDesk()
    {
        TestDatabase t;
        // Takes the place of the message windows, so that the end of the test can prove none was
        // shown.
        test::FakeMessages messages;
        auto s = session(t.db());
        QString typeCode;
        QCOMPARE(saveUnitType(*s, {}, QStringLiteral("企业"), QStringLiteral("1"), true, &typeCode), QString());
        // value(0) gives an empty type instead of crashing when the list is empty; the comparison
        // below then fails with a readable message.
        const UnitType type = unitTypes(t.db()).value(0);
        QCOMPARE(type.code, typeCode);

        // a new unit gets every room type at its list price, ratio 1
        const QList<UnitPrice> prices = roomTypePrices(t.db());
        QVERIFY(!prices.isEmpty());
        QCOMPARE(prices[0].agreedPrice, prices[0].listPrice);
        const AgreementUnit acme = unit(QStringLiteral("XY01"), QStringLiteral("华联公司"), type);
        QCOMPARE(saveUnit(*s, acme, prices, true), QString());
        // The same unit saved as new a second time: the number is taken, and the refusal names
        // that.
        QCOMPARE(saveUnit(*s, acme, prices, true), unitMsg::DuplicateNumber);
        QCOMPARE(unitPrices(t.db(), "XY01").size(), prices.size());
        // The ratio is read from the table as text, so the stored four decimals are part of what
        // is checked.
        QCOMPARE(scalar(t.db(), "select Xyfj_dzbl from xyfj where Xyfj_xybh='XY01' limit 1"), QStringLiteral("1.0000"));

        // two stays for the unit: one owing 100.00, one paid in cash
        const QString debt = unitBill(t.db(), "B301", acme, Money::fromFen(25000), Money::fromFen(10000));
        const QString paid = unitBill(t.db(), "B302", acme, Money::fromFen(18000), Money());
        QVERIFY(!debt.isEmpty() && !paid.isEmpty());

        // while it owes, the unit stays
        QCOMPARE(deleteUnit(*s, "XY01"), unitMsg::InUse);

        // repaid in two parts: 60.00 in cash, then the rest
        const auto repay = [&](Money cash) {
            // Opened anew for each repayment, because the work key and the amount shown as owed
            // belong to one opening. The second call thus starts from the 40.00 left after the
            // first 60.00.
            const auto opening = accounts::openRepayment(*s, {debt});
            return accounts::repayDebts(*s, {.bills = {debt}, .workKey = opening.workKey, .owedShown = opening.owed,
                                             .cash = cash, .remark = QStringLiteral("华联回款")});
        };
        const auto first = repay(Money::fromFen(6000));
        QVERIFY2(first.ok, qPrintable(first.message));

        // the statistics agree with the bills: detail and summary alike
        UnitBusinessSearch search{.from = QDateTime(kNow.date(), QTime(0, 0)),
                                  .to = QDateTime(kNow.date(), QTime(23, 59, 59)),
                                  .text = {},
                                  .unitType = {}};
        // The detail rows are added up by hand here, to be held against the summary and the table.
        const QList<BillRow> detail = unitBusinessBills(t.db(), search);
        Money consumption, due, owed;
        QStringList numbers;
        for (const BillRow& b : detail) {
            QCOMPARE(b.customerCode.trimmed(), QStringLiteral("XY01"));
            numbers << b.number;
            consumption += b.consumption;
            due += b.due;
            owed += b.owed;
        }
        // The repayment is a bill of the unit too and has to be listed beside the two checkouts.
        QVERIFY(numbers.contains(debt) && numbers.contains(paid) && numbers.contains(first.number));
        // The expected text is built from the detail's own totals, so a bill counted in one of the
        // two queries but not in the other shows up as a difference.
        QCOMPARE(sumsText(unitBusinessSums(t.db(), search)),
                 QStringLiteral("XY01/华联公司/%1/%2/%3").arg(consumption.toString(), due.toString(), owed.toString()));
        // A third source, read straight from the bills table. It catches a bill that the detail
        // and the summary both leave out.
        QCOMPARE(scalar(t.db(), "select sum(zdjl_xfje)||'/'||sum(zdjl_qkje) from zdjlkf where zdjl_hybh='XY01'"),
                 consumption.toString() + u'/' + owed.toString());
        // the bill kind narrows the detail, the same filter otherwise
        search.kind = BillKind::Owing;
        // After the first repayment the debt bill still owes 40.00 and is the only one listed; the
        // paid bill and the repayment drop out.
        QCOMPARE(unitBusinessBills(t.db(), search).size(), 1);
        search.kind = BillKind::All;
        // Part of the unit's name finds the same bills as no text at all, since they all belong to
        // this unit.
        search.text = QStringLiteral("华联");
        QCOMPARE(unitBusinessBills(t.db(), search).size(), detail.size());
        search.text = QStringLiteral("nobody");
        // A text that matches nothing must give an empty detail and no summary row, not a row of
        // zeros.
        QVERIFY(unitBusinessBills(t.db(), search).isEmpty());
        QVERIFY(unitBusinessSums(t.db(), search).isEmpty());

        // the repayment query: the repayment and the debt it paid
        const auto second = repay(Money::fromFen(4000));
        QVERIFY2(second.ok, qPrintable(second.message));
        RepaymentSearch rs{.from = search.from, .to = search.to, .text = {}};
        QList<BillRow> repayments = searchRepayments(t.db(), rs);
        QCOMPARE(repayments.size(), 2);
        Money repaid;
        for (const BillRow& r : repayments) {
            const QList<RepaidDebt> debts = debtsOfRepayment(t.db(), r.number);
            // Each repayment names the one debt it paid, although both went to the same bill.
            QCOMPARE(debts.size(), 1);
            QCOMPARE(debts[0].number, debt);
            // Checked on both sides of the link: what the debt's row says was settled equals what
            // the repayment took in, discounts included.
            QCOMPARE(debts[0].repaid + debts[0].discount, r.due + r.discounts);
            repaid += r.due;
        }
        // 60.00 and 40.00 make up the 100.00 put on account at checkout, so nothing is repaid
        // twice or lost.
        QCOMPARE(repaid.toString(), QStringLiteral("100.00"));
        rs.mode = RepaymentSearchMode::Customer;
        rs.text = QStringLiteral("XY01");
        QCOMPARE(searchRepayments(t.db(), rs).size(), 2);
        rs.mode = RepaymentSearchMode::BillNumber;
        // The last four characters of the number are enough for a match and must not bring in the
        // second repayment.
        rs.text = first.number.right(4);
        QCOMPARE(searchRepayments(t.db(), rs).size(), 1);

        // nothing owed, no stay open: the unit goes, with its prices, logged
        QCOMPARE(deleteUnit(*s, "XY01"), QString());
        QCOMPARE(scalar(t.db(), "select count(*) from xyfj where Xyfj_xybh='XY01'"), QStringLiteral("0"));
        QCOMPARE(scalar(t.db(), "select log_nr from log where log_lx='删除记录'"),
                 QStringLiteral("将协议单位\"华联公司\"删除!"));
        QVERIFY(messages.shown().isEmpty());
    }

    // An open stay charged to the unit keeps it; units of one name are two.
    void openStayKeepsTheUnitAndUnitsGroupByCode()
    {
        TestDatabase t;
        auto s = session(t.db());
        QCOMPARE(saveUnitType(*s, {}, QStringLiteral("企业"), QStringLiteral("1"), false), QString());
        const UnitType type = unitTypes(t.db()).value(0);
        const QList<UnitPrice> prices = roomTypePrices(t.db());
        QCOMPARE(saveUnit(*s, unit("XY01", "同名公司", type), prices, true), QString());
        QCOMPARE(saveUnit(*s, unit("XY02", "同名公司", type), prices, true), QString());
        // Both bills are paid in full, so that later an open stay alone, and no debt, decides
        // which unit can be deleted.
        QVERIFY(!unitBill(t.db(), "B301", unit("XY01", "同名公司", type), Money::fromFen(10000), Money()).isEmpty());
        QVERIFY(!unitBill(t.db(), "B302", unit("XY02", "同名公司", type), Money::fromFen(20000), Money()).isEmpty());
        UnitBusinessSearch search{.from = QDateTime(kNow.date(), QTime(0, 0)),
                                  .to = QDateTime(kNow.date(), QTime(23, 59, 59)),
                                  .text = {},
                                  .unitType = {}};
        // Grouping by name would give one row of 300.00; two rows of 100.00 and 200.00 prove that
        // the code separates the units.
        QCOMPARE(sumsText(unitBusinessSums(t.db(), search)),
                 QStringLiteral("XY01/同名公司/100.00/100.00/0.00,XY02/同名公司/200.00/200.00/0.00"));
        // a bill still pre-settled counts in the summary and the detail alike
        QVERIFY(lume::test::exec(t.db(), "update zdjlkf set zdjl_yjzd=1 where zdjl_hybh='XY02'"));
        QCOMPARE(sumsText(unitBusinessSums(t.db(), search)),
                 QStringLiteral("XY01/同名公司/100.00/100.00/0.00,XY02/同名公司/200.00/200.00/0.00"));
        QStringList listed;
        for (const BillRow& b : unitBusinessBills(t.db(), search)) listed << b.customerCode.trimmed();
        // Sorted because the order of the detail isn't what is tested here, only that each unit's
        // bill is listed once.
        listed.sort();
        QCOMPARE(listed, QStringList({"XY01", "XY02"}));
        // No unit has this type, so the type filter has to empty the summary.
        search.unitType = QStringLiteral("other");
        QVERIFY(unitBusinessSums(t.db(), search).isEmpty());

        // Checked in and never settled, which makes this an open stay for XY02.
        lume::test::StayOptions o;
        o.rooms = {lume::test::StayRoom{.room = "B303"}};
        o.guestType = QStringLiteral("协议单位");
        o.memberCode = QStringLiteral("XY02");
        QVERIFY(lume::test::registerStay(t.db(), o).ok);
        QCOMPARE(deleteUnit(*s, "XY02"), unitMsg::InUse);
        // The refusal must also have left the unit's row in place.
        QCOMPARE(scalar(t.db(), "select count(*) from xydw where Xydw_bh='XY02'"), QStringLiteral("1"));
        // XY01 has the same name but no open stay and no debt, so it can go. The second attempt
        // finds no row and says so instead of reporting success.
        QCOMPARE(deleteUnit(*s, "XY01"), QString());
        QCOMPARE(deleteUnit(*s, "XY01"), unitMsg::Gone);
    }

    // A deletion that fails halfway leaves the unit with its prices.
    void deletionIsOneTransaction()
    {
        TestDatabase t;
        auto s = session(t.db());
        QCOMPARE(saveUnitType(*s, {}, QStringLiteral("企业"), QStringLiteral("1"), false), QString());
        const QList<UnitPrice> prices = roomTypePrices(t.db());
        QCOMPARE(saveUnit(*s, unit("XY01", "甲公司", unitTypes(t.db()).value(0)), prices, true), QString());
        // The trigger makes PostgreSQL raise an error when the unit's row is deleted, while the
        // deletion of its price rows isn't hindered.
        QVERIFY(lume::test::exec(t.db(), "create function refuse() returns trigger language plpgsql as "
                                         "$$ begin raise exception 'refused'; end $$")
                && lume::test::exec(t.db(), "create trigger refuse before delete on xydw for each row "
                                            "execute function refuse()"));
        QCOMPARE(deleteUnit(*s, "XY01"), unitMsg::Failed);
        // If the prices were deleted in a transaction of their own, they would be missing here.
        // The empty log shows that no deletion was recorded either.
        QCOMPARE(scalar(t.db(), "select count(*) from xyfj where Xyfj_xybh='XY01'"), QString::number(prices.size()));
        QCOMPARE(scalar(t.db(), "select count(*) from log"), QStringLiteral("0"));
    }

    // A unit numbered like the operator keeps its prices while the same
    // operator edits another unit: the editor's rows live in the window.
    void unitNumberedLikeTheOperator()
    {
        TestDatabase t;
        auto s = session(t.db());
        QCOMPARE(saveUnitType(*s, {}, QStringLiteral("企业"), QStringLiteral("1"), false), QString());
        const UnitType type = unitTypes(t.db()).value(0);
        QList<UnitPrice> prices = roomTypePrices(t.db());
        // The unit's number equals the operator's code, so rows stored under the one could be
        // mistaken for rows of the other.
        QCOMPARE(saveUnit(*s, unit("888", "甲公司", type), prices, true), QString());
        // Only the second unit gets 99.00 as its agreed price; the first was saved before this
        // with the list prices.
        for (UnitPrice& p : prices) p.agreedPrice = Money::fromFen(9900);
        QCOMPARE(saveUnit(*s, unit("XY09", "乙公司", type), prices, true), QString());
        // Counts the rows of unit 888 whose agreed price still equals the list price. One row
        // taken over from the other unit's editing would lower the count.
        QCOMPARE(scalar(t.db(), "select count(*) from xyfj where Xyfj_xybh='888' and Xyfj_xyfj=Xyfj_yfj"),
                 QString::number(prices.size()));
        AgreementUnit changed = unit("XY09", "乙公司（新）", type);
        // Saves an existing unit with one price instead of the full list, along with the prices as
        // they were loaded. The rows left out must disappear, for this unit only.
        QCOMPARE(saveUnit(*s, changed, prices.mid(0, 1), false, unitPricesAsLoaded(t.db(), QStringLiteral("XY09"))), QString());
        QCOMPARE(scalar(t.db(), "select count(*) from xyfj where Xyfj_xybh='XY09'"), QStringLiteral("1"));
        QCOMPARE(scalar(t.db(), "select count(*) from xyfj where Xyfj_xybh='888'"), QString::number(prices.size()));
        // Saving as an existing unit one that was never added must be refused, not turned into a
        // new unit.
        QCOMPARE(saveUnit(*s, unit("XY10", "丙", type), prices, false), unitMsg::Gone);
    }

    // Supplies the rows for checks: Qt Test finds it by the _data ending and runs checks once for
    // each row, with the row's name in the report.
    void checks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        QTest::newRow("number") << "number" << unitMsg::NoNumber;
        QTest::newRow("type") << "type" << unitMsg::NoType;
        QTest::newRow("name") << "name" << unitMsg::NoName;
        QTest::newRow("contact") << "contact" << unitMsg::NoContact;
        QTest::newRow("prices") << "prices" << unitMsg::NoPrices;
    }
    void checks()
    {
        QFETCH(QString, field);
        QFETCH(QString, message);
        // Complete to begin with; each row then spoils one field, so the message can only come
        // from that field. No database is needed, as the check works on the values alone.
        AgreementUnit u = unit("XY01", "甲", UnitType{"T1", "企业", {}});
        QList<UnitPrice> prices{UnitPrice{"1", "标准间", Money::fromFen(100), Money::fromFen(100), "1"}};
        // Blanks alone count as missing, for the number here and for the name below.
        if (field == u"number") u.number = QStringLiteral("  ");
        if (field == u"type") u.typeCode.clear();
        if (field == u"name") u.name = QStringLiteral(" ");
        if (field == u"contact") u.contact.clear();
        if (field == u"prices") prices.clear();
        QCOMPARE(missingField(u, prices), message);
    }

    // Types: a name once only, a type a unit has can't go.
    void types()
    {
        TestDatabase t;
        auto s = session(t.db());
        QString code;
        QCOMPARE(saveUnitType(*s, {}, QStringLiteral("企业"), QStringLiteral("2"), false, &code), QString());
        // A different order number doesn't make the name a new one.
        QCOMPARE(saveUnitType(*s, {}, QStringLiteral("企业"), QStringLiteral("3"), false), unitMsg::TypeExists);
        QCOMPARE(saveUnitType(*s, {}, QStringLiteral(" "), QStringLiteral("3"), false), unitMsg::TypeNameEmpty);
        QCOMPARE(saveUnitType(*s, {}, QStringLiteral("政府"), QString(), false), unitMsg::TypeOrderEmpty);
        // Given order 1, this type is listed before the older one with order 2, which the next
        // line checks.
        QCOMPARE(saveUnitType(*s, {}, QStringLiteral("政府"), QStringLiteral("1"), true), QString());
        QCOMPARE(unitTypes(t.db()).value(0).name, QStringLiteral("政府"));
        // Passing the code changes the existing type instead of adding one; its new name isn't
        // taken, so it is accepted.
        QCOMPARE(saveUnitType(*s, code, QStringLiteral("企业单位"), QStringLiteral("2"), false), QString());
        // Position 1 is the renamed type, the one whose code is refused below; position 0 is the
        // type without units that can be deleted.
        QCOMPARE(saveUnit(*s, unit("XY01", "甲", unitTypes(t.db()).value(1)), roomTypePrices(t.db()), true), QString());
        QCOMPARE(deleteUnitType(*s, code), unitMsg::TypeInUse);
        QCOMPARE(deleteUnitType(*s, unitTypes(t.db()).value(0).code), QString());
        // Only the successful deletion is logged. The query reads a single row, and it names the
        // deleted type, not the one still in use.
        QCOMPARE(scalar(t.db(), "select log_nr from log where log_lx='删除'"), QStringLiteral("删除名称为政府的单位类型."));
    }
};

// The class with Q_OBJECT is defined in a source file, so its moc output has to be included after
// the class.
LUME_TEST_MAIN(AgreementUnitsTest)
#include "test_agreementunits.moc"
