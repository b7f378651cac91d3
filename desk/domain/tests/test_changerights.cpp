// Every change the desk guards checks its right itself: an operator lacking
// exactly that right, reaching the logic without any window, is refused with
// "操作权限受限！" and the database stays as it was.
#include <QSqlQuery>
#include <QtTest>

#include <functional>

#include "desk/accounts/repayment.h"
#include "desk/bills/agreementunits.h"
#include "desk/bills/reversecheckout.h"
#include "desk/cashdesk/shiftrecords.h"
#include "desk/checkin/cancelcheckin.h"
#include "desk/checkin/checkincommit.h"
#include "desk/checkin/deposits.h"
#include "desk/checkin/staymoves.h"
#include "desk/checkin/tests/checkinfixture.h"
#include "desk/domain/rightstable.h"
#include "desk/guestservices/storage.h"
#include "desk/housekeeping/registers.h"
#include "desk/settings/datamaintenance.h"
#include "desk/settlement/billgroups.h"
#include "desk/settlement/checkout.h"
#include "desk/settlement/discounts.h"
#include "desk/settlement/hourlyconversion.h"
#include "desk/settlement/nightaudit.h"
#include "desk/settlement/settlementdraft.h"
#include "foundation/base/clock.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/fixtures.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using lume::test::scalar;

namespace {

// Runs each guarded change as an operator who lacks just the right it needs, and expects the
// refusal text and an unchanged database. A data row pairs a GuardedAction with an Attempt, which
// works in two stages: calling it prepares the ground and returns a Change, and calling that
// performs the change. The fingerprint is taken between the two, so what the preparation writes is
// not held against the change. The rows share one database filled once at the start, which works
// because a refused change leaves nothing behind for the next row.
const QString kDenied = QStringLiteral("操作权限受限！");

// Prepares what the change needs (work rows, a loaded settlement) and gives
// back the change itself, which returns what its caller would be told.
using Change = std::function<QString()>;
using Attempt = std::function<Change(Session&)>;

// The operator loses exactly `action`: each of its positions no longer "2".
void revoke(OperatorAccount& account, GuardedAction action)
{
    // A right is a column of the account's rights and one or more positions in its digits, counted
    // from 1. With position 3 and the digits "2222" the result is "2212", so the neighbouring
    // rights survive.
    const RightEntry& e = rightEntry(action);
    QString digits = account.rights(e.column);
    for (int p : e.positions)
        if (p >= 1 && p <= digits.size()) digits[p - 1] = u'1';
    // Replaces the whole text of the column under its lower-case name; the test then asks
    // holdsRight whether the loss took effect.
    account.rightFlags.insert(e.column.toLower(), digits);
}

// Every table of the database and the session's work tables, as one text
// per table.
QStringList fingerprint(const QSqlDatabase& db)
{
    // Has to use the session's own connection: PostgreSQL keeps temporary tables in a schema per
    // connection, and pg_my_temp_schema names that of the one asking.
    QSqlQuery q(db);
    q.exec(QStringLiteral("select table_schema, table_name from information_schema.tables "
                          "where table_schema='public' or table_schema=(select nspname from pg_namespace "
                          "where oid=pg_my_temp_schema()) order by 1,2"));
    // The names are quoted so that schema and table are taken literally, capitals included.
    QStringList tables;
    while (q.next()) tables << u'"' + q.value(0).toString() + QStringLiteral("\".\"") + q.value(1).toString() + u'"';
    QStringList out;
    // The rows are sorted as text before hashing, so a different physical order does not count as
    // a change. An empty table gives "-", because string_agg over no rows is null.
    for (const QString& t : tables)
        out << t + u'='
                   + scalar(db, QStringLiteral("select coalesce(md5(string_agg(t::text, '|' order by t::text)), '-') "
                                               "from %1 t")
                                    .arg(t));
    return out;
}

settlement::LoadResult loaded(Session& s, const QString& room)
{
    // A failed load only warns and is still handed on. The warning in the log then explains why
    // the row fails later with some other message.
    settlement::LoadResult load = settlement::loadSettlement(s, room);
    if (!load.ok) qWarning("the settlement of %s did not load: %s", qPrintable(room), qPrintable(load.message));
    return load;
}

Change settling(Session& s, Money waived, Money onAccount)
{
    // Loaded here and not in the returned function, so the work rows of the settlement are already
    // in the first fingerprint. The shared pointer keeps the draft alive and modifiable inside a
    // lambda that std::function may copy.
    auto load = std::make_shared<settlement::LoadResult>(loaded(s, QStringLiteral("B301")));
    return [&s, load, waived, onAccount] {
        settlement::CheckoutRequest r;
        // 100000 fen are 1000.00 yuan in cash; the waiver and on-account rows add 1000 fen, or
        // 10.00 yuan, under their own heading.
        r.cash = Money::fromFen(100000);
        r.waived = waived;
        r.onAccount = onAccount;
        return settlement::settle(s, load->draft, r).message;
    };
}

} // namespace

// Lets QTest store the function type in a data column and QFETCH take it out again. The macro must
// stand outside any namespace.
Q_DECLARE_METATYPE(Attempt)

class TestChangeRights : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this once, before any data function. It leaves two open stays, one settled
    // bill, one bill owing on account and one agreement unit, and the rows refer to them by the
    // keys kept in the members.
    void initTestCase()
    {
        QVERIFY2(m_t.isValid(), qPrintable(m_t.error()));
        // A fixed clock makes the dates of the stays and bills the same on every run; the night
        // audit row asks for this same day.
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(12, 30, 0)));
        const QSqlDatabase db = m_t.db();
        // One options object serves all four stays, so whatever is set for one carries over to the
        // next unless it is overwritten. The first stay names no room here; the rows address it as
        // B301.
        lume::test::StayOptions o;
        o.deposit = Money::fromFen(30000);
        m_stay = lume::test::registerStay(db, o);
        QVERIFY(m_stay.ok);
        o.rooms = {lume::test::StayRoom{.room = QStringLiteral("B303")}};
        // Only the first stay has a deposit, 300.00 yuan; this clears it for the three that
        // follow.
        o.deposit = Money();
        m_second = lume::test::registerStay(db, o);
        QVERIFY(m_second.ok);
        // a bill settled today, and one left owing on account
        o.rooms = {lume::test::StayRoom{.room = QStringLiteral("B305")}};
        const lume::test::StayKeys settled = lume::test::registerStay(db, o);
        QVERIFY(settled.ok);
        m_bill = lume::test::settleBill(db, lume::test::BillOptions{.stays = {settled.stay()}});
        QVERIFY(m_bill.ok);
        // The price of 20000 fen matches the on-account amount below, and no cash is paid, so the
        // whole 200.00 yuan stays owing for the repayment row.
        o.rooms = {lume::test::StayRoom{.room = QStringLiteral("B306"), .price = Money::fromFen(20000)}};
        const lume::test::StayKeys owing = lume::test::registerStay(db, o);
        QVERIFY(owing.ok);
        m_debt = lume::test::settleBill(
            db, lume::test::BillOptions{.stays = {owing.stay()}, .cash = Money(), .onAccount = Money::fromFen(20000)});
        QVERIFY(m_debt.ok);
        // U01 is the unit that the rows for changing and deleting name, so both aim at a record
        // that exists.
        QVERIFY(lume::test::insertRow(db, "xydw",
                                      {{"xydw_xh", "X1"}, {"Xydw_bh", "U01"}, {"Xydw_dwmc", "甲公司"},
                                       {"Xydw_zt", "正常"}, {"Xydw_begindate", "2024-01-01"},
                                       {"Xydw_enddate", "2024-12-31"}}));
    }
    // The clock is shared by the whole process, so the fixed time is taken back once the tests are
    // done.
    void cleanupTestCase() { Clock::reset(); }

    void refusedWithoutItsRight_data();
    void refusedWithoutItsRight();

private:
    lume::test::TestDatabase m_t;
    lume::test::StayKeys m_stay, m_second;
    lume::test::BillKeys m_bill, m_debt;
};

void TestChangeRights::refusedWithoutItsRight_data()
{
    // The action travels as an int, a type QTest stores without further declaration; the test
    // casts it back to GuardedAction.
    QTest::addColumn<int>("action");
    QTest::addColumn<Attempt>("attempt");
    using A = GuardedAction;
    namespace ci = checkin;
    namespace st = settlement;
    // The lambdas run long after this function has returned, so they capture the room by value.
    const QString room = QStringLiteral("B301");
    // Pointers to members stay valid because the test object outlives its rows, and initTestCase
    // has already filled the keys they point to.
    const lume::test::StayKeys* stay = &m_stay;
    const lume::test::StayKeys* second = &m_second;
    const lume::test::BillKeys* bill = &m_bill;
    const lume::test::BillKeys* debt = &m_debt;
    const auto row = [](const char* name, A action, Attempt attempt) {
        QTest::newRow(name) << int(action) << attempt;
    };

    // The registration for B302 is prepared in the first stage; only the commit is under test.
    row("check-in commit", A::CheckIn, [](Session& s) -> Change {
        const ci::CheckInContext ctx = ci::checkInContext(s);
        const ci::RegistrationFields f = checkinfixture::prepare(ctx, {QStringLiteral("B302")});
        return [ctx, f] { return ci::commitNewCheckIn(ctx, f).outcome.message; };
    });
    // The stay is loaded before the fingerprint too, and the commit gets the fields just as
    // loaded, so the right is checked even when nothing was edited.
    row("modify check-in", A::ModifyCheckIn, [room](Session& s) -> Change {
        const ci::CheckInContext ctx = ci::checkInContext(s);
        const ci::LoadedStay l = ci::loadForModify(ctx, room);
        return [ctx, l, room] { return ci::commitModify(ctx, l.fields, l.stayKey, room).outcome.message; };
    });
    row("room change", A::RoomChange, [room](Session& s) -> Change {
        return [&s, room] {
            return ci::changeRoom(ci::checkInContext(s), ci::RoomChange{room, QStringLiteral("B302"), {}, {}}).message;
        };
    });
    // The second way to move a stay calls moveStay instead of changeRoom, so the same right is
    // tested on both paths.
    row("a stay dragged to another room", A::RoomChange, [room](Session& s) -> Change {
        return [&s, room] { return ci::moveStay(ci::checkInContext(s), room, QStringLiteral("B302"), false).message; };
    });
    // The list of stays that can be merged is gathered inside the change, so anything that left
    // behind would show in the comparison as well.
    row("merge bills", A::MergeBills, [stay](Session& s) -> Change {
        return [&s, stay] {
            return st::mergeBills(s, st::mergeableStays(s.db), stay->stay()).refusal;
        };
    });
    row("split bills", A::SplitBills, [second](Session& s) -> Change {
        return [&s, second] {
            const st::GroupStay picked{second->stay(), QStringLiteral("B303"), QStringLiteral("B303"), {}};
            return st::splitBills(s, {}, {picked}, QStringLiteral("B301")).refusal;
        };
    });
    row("cancel check-in", A::CancelCheckIn, [](Session& s) -> Change {
        return [&s] { return ci::cancelCheckIn(ci::checkInContext(s), QStringLiteral("B303")).message; };
    });
    // Taking and returning a deposit go through the same call and the same right; the rows differ
    // only in the boolean, true for taken and false for returned.
    row("deposit taken", A::TakeDeposit, [stay, room](Session& s) -> Change {
        return [&s, stay, room] {
            return ci::recordDeposit(ci::checkInContext(s), ci::DepositEntry{stay->stay(), room, true, QStringLiteral("1"),
                                                                            QStringLiteral("现金"), QStringLiteral("100"), {}})
                .message;
        };
    });
    row("deposit returned", A::TakeDeposit, [stay, room](Session& s) -> Change {
        return [&s, stay, room] {
            return ci::recordDeposit(ci::checkInContext(s), ci::DepositEntry{stay->stay(), room, false, QStringLiteral("1"),
                                                                            QStringLiteral("现金"), QStringLiteral("100"), {}})
                .message;
        };
    });
    // The plain settlement loses Checkout itself. The next two keep Checkout and lose only Waiver
    // or OnAccount, so their refusal shows that the amount in the request calls for a right of its
    // own.
    row("settlement", A::Checkout, [](Session& s) { return settling(s, Money(), Money()); });
    row("settlement with a waiver", A::Waiver, [](Session& s) { return settling(s, Money::fromFen(1000), Money()); });
    row("settlement on a member's account", A::OnAccount,
        [](Session& s) { return settling(s, Money(), Money::fromFen(1000)); });
    row("plan discount", A::PlanDiscount, [room](Session& s) -> Change {
        auto load = std::make_shared<st::LoadResult>(loaded(s, room));
        return [&s, load] { return st::applyChosenPlan(s, load->draft, QStringLiteral("P9"), QString()); };
    });
    row("free discount", A::FreeDiscount, [room](Session& s) -> Change {
        auto load = std::make_shared<st::LoadResult>(loaded(s, room));
        // The keys of all discountable lines are collected when the change runs, so the request
        // covers every line the loaded settlement offers for the 0.9 rate.
        return [&s, load] {
            QStringList keys;
            for (const st::DiscountableLine& l : st::discountableLines(s.db)) keys << l.key;
            // applyFreeDiscount answers with a result and not a text, so it is turned into the
            // message the operator would see.
            return st::freeDiscountMessage(st::applyFreeDiscount(s, load->draft, keys, QStringLiteral("0.9"), Money()));
        };
    });
    row("hourly to whole day", A::HourlyToWholeDay, [stay](Session& s) -> Change {
        return [&s, stay] { return st::convertToWholeDay(s, stay->stay(), Money::fromFen(20000)).refusal; };
    });
    row("night audit by hand", A::NightAudit, [](Session& s) -> Change {
        return [&s] { return st::runNightAudit(s, Clock::today()).refusal; };
    });
    row("reverse checkout", A::ReverseCheckout, [bill](Session& s) -> Change {
        return [&s, bill] { return bills::reverseCheckout(s, bill->number).message; };
    });
    // The amount shown as owed and the cash both equal the 200.00 yuan of the debt, which leaves
    // no mismatch that could be refused in place of the right.
    row("debt repayment", A::DebtBills, [debt](Session& s) -> Change {
        return [&s, debt] {
            accounts::RepaymentRequest r;
            r.bills = {debt->number};
            r.owedShown = Money::fromFen(20000);
            r.cash = Money::fromFen(20000);
            return accounts::repayDebts(s, r).message;
        };
    });
    // The last argument tells a new unit from an existing one: true here with the unused number
    // U09, false in the next row with U01. Each case has its own right.
    row("agreement unit added", A::AddAgreementUnit, [](Session& s) -> Change {
        return [&s] {
            bills::AgreementUnit u;
            u.number = QStringLiteral("U09");
            u.name = QStringLiteral("乙公司");
            return bills::saveUnit(s, u, bills::roomTypePrices(s.db), true);
        };
    });
    row("agreement unit changed", A::ChangeAgreementUnit, [](Session& s) -> Change {
        return [&s] {
            bills::AgreementUnit u;
            u.number = QStringLiteral("U01");
            u.name = QStringLiteral("甲公司改");
            return bills::saveUnit(s, u, bills::unitPrices(s.db, u.number), false);
        };
    });
    row("agreement unit deleted", A::DeleteAgreementUnit, [](Session& s) -> Change {
        return [&s] { return bills::deleteUnit(s, QStringLiteral("U01")); };
    });
    row("belongings deposited", A::Storage, [](Session& s) -> Change {
        return [&s] {
            return guestservices::depositBelongings(s, {QStringLiteral("A1"), QStringLiteral("张三"), QString(), QString()})
                .message;
        };
    });
    // initTestCase stores no belongings or goods, so the right has to be checked before the record
    // JC1 is looked for; otherwise another message would come back.
    row("belongings taken away", A::Storage, [](Session& s) -> Change {
        return [&s] { return guestservices::takeAwayBelongings(s, QStringLiteral("JC1")).message; };
    });
    row("goods deposited", A::Storage, [](Session& s) -> Change {
        return [&s] {
            return guestservices::depositGoods(s, {QStringLiteral("D1"), QStringLiteral("A1"), QStringLiteral("张三"), {}})
                .message;
        };
    });
    row("goods taken out", A::Storage, [](Session& s) -> Change {
        return [&s] { return guestservices::takeOutGoods(s, {QStringLiteral("JC1"), 1000, 1000}).message; };
    });
    row("room cleaning registered", A::Cleaning, [room](Session& s) -> Change {
        return [&s, room] {
            QString error;
            housekeeping::CleaningEntry e;
            e.room = room;
            e.staffName = QStringLiteral("小王");
            const QString key = housekeeping::saveCleaning(
                s.db, e, QString(), housekeeping::Writer{s.account.code, Clock::now(), s.account}, &error);
            // saveCleaning answers with the key of the saved record or an empty one. Returning the
            // key on success makes a wrongly accepted change fail the comparison with the refusal
            // text.
            return key.isEmpty() ? error : key;
        };
    });
    row("business data cleared", A::DataInitialisation, [](Session& s) -> Change {
        return [&s] {
            settings::BusinessDataChoice c;
            // The widest choice there is. If it were ever let through, the rows after it would
            // find their stays and bills gone and could fail as well.
            c.everything = true;
            return settings::clearBusinessData(s.db, c, settings::MaintenanceActor{s.account.code, s.siteCode(), s.account})
                .refusal;
        };
    });
    row("master data cleared", A::DataInitialisation, [](Session& s) -> Change {
        return [&s] {
            settings::MasterDataChoice c;
            c.staff = true;
            QString refusal;
            // The refusal comes back through the last parameter; it would stay empty if the
            // clearing went ahead, and the comparison would fail.
            settings::clearMasterData(s.db, c, settings::MaintenanceActor{s.account.code, s.siteCode(), s.account}, {},
                                      &refusal);
            return refusal;
        };
    });
    // Handing over a shift and handing in takings get the same values but check different rights,
    // so each needs its own row.
    row("shift handed over", A::ShiftHandover, [](Session& s) -> Change {
        return [&s] { return cashdesk::handOver(s, {QStringLiteral("999"), QStringLiteral("1"), {}}).message; };
    });
    row("takings handed in", A::HandInTakings, [](Session& s) -> Change {
        return [&s] { return cashdesk::handInTakings(s, {QStringLiteral("999"), QStringLiteral("1"), {}}).message; };
    });
    row("petty cash issued", A::IssuePettyCash, [](Session& s) -> Change {
        return [&s] { return cashdesk::issuePettyCash(s, {QString(), QStringLiteral("100")}).message; };
    });
}

void TestChangeRights::refusedWithoutItsRight()
{
    QFETCH(int, action);
    QFETCH(Attempt, attempt);
    const GuardedAction a = GuardedAction(action);
    lume::test::FakeMessages messages;
    // The session is built anew for each row, so a right revoked in one row is back in the next.
    auto session = lume::test::deskSession(m_t.db());
    session->account.code = QStringLiteral("888");
    session->account.name = QStringLiteral("操作员");
    // Checked before and after the revocation: without the first check an operator who never had
    // the right would pass, and without the second a revocation that missed its digits would go
    // unnoticed.
    QVERIFY(holdsRight(session->account, a));
    revoke(session->account, a);
    QVERIFY(!holdsRight(session->account, a));
    // only that one: the change's own right is what refuses
    if (a != GuardedAction::Checkout) QVERIFY(holdsRight(session->account, GuardedAction::Checkout));

    // Runs the preparation with the right already gone, so it may only load and prepare. The order
    // matters: a fingerprint taken before it would differ through the work rows alone.
    const Change change = attempt(*session);
    const QStringList before = fingerprint(m_t.db());
    // The exact text is compared, so a change that stops for another reason fails here even though
    // it wrote nothing.
    QCOMPARE(change(), kDenied);
    // The lists hold one entry per table in a fixed order, so a mismatch points to the table that
    // was touched.
    QCOMPARE(fingerprint(m_t.db()), before);
}

LUME_TEST_MAIN(TestChangeRights)
#include "test_changerights.moc"
