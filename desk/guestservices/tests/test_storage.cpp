// The storage desk's writes: voucher numbers from the per-day counter,
// belongings deposited and taken away, goods deposited from the work list and
// taken out in parts, all or nothing, and two stations taking out the same
// goods at once.
#include <QThread>
#include <array>
#include <barrier>
#include <stdexcept>
#include <thread>

#include "desk/guestservices/storage.h"
#include "foundation/base/clock.h"
#include "testsupport/desksession.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace lume::desk::guestservices;
using lume::test::scalar;
using lume::test::TestDatabase;

namespace {

// The fixed "now" of these tests. Voucher numbers, deposit days and expiry limits are all derived
// from it, which is why 20240305 and 2024-03-05 appear in the expected values.
const QDateTime kNow(QDate(2024, 3, 5), QTime(10, 0, 0));

// Quantities are whole thousandths: 2500 means 2.5 and is stored as 2.500. The expiry is filled in
// even when `expiry` is false, as 30 days after 5 March, 2024-04-04; hasExpiry alone says whether
// it counts.
PendingGoods goods(const char* code, const char* name, Quantity q, bool expiry = false)
{
    PendingGoods g;
    g.itemCode = QString::fromUtf8(code);
    g.itemName = QString::fromUtf8(name);
    g.unit = QStringLiteral("瓶");
    g.quantity = q;
    g.hasExpiry = expiry;
    g.expiry = kNow.date().addDays(30);
    return g;
}

// One goods voucher of the listed items; the keys of its rows by item code.
QString depositOf(Session& s, const QList<PendingGoods>& items, const QString& dialogKey = QStringLiteral("dlg1"))
{
    // The pending lines are kept in the database under the dialog's key, and depositGoods turns
    // those of that key into one voucher. Different dialog keys keep the work lists apart.
    for (const PendingGoods& g : items) addPendingGoods(s.db, dialogKey, g);
    const StorageResult r = depositGoods(s, GoodsDeposit{dialogKey, QStringLiteral(" A3 "), QStringLiteral("张三"),
                                                         QStringLiteral("139")});
    // A failed deposit gives an empty voucher, so a caller notices it by comparing the number or
    // by finding no row key.
    return r.ok ? r.voucher : QString();
}

// Runs `write` at two stations (connections of their own) that meet at a
// barrier first; each one's result.
std::array<StorageResult, 2> atTwoStations(const TestDatabase& t,
                                           const std::function<StorageResult(Session&)>& write)
{
    // Neither station starts its write until both have a connection open. Otherwise the first
    // could be finished before the second begins, and nothing would be contested.
    std::barrier bothAtTheDesk(2);
    std::array<StorageResult, 2> results;
    auto station = [&](int i) {
        // A Qt database connection may be used only in the thread that created it, so each station
        // opens its own, under a name of its own.
        const QString name = QStringLiteral("storage_station_%1").arg(i);
        {
            auto here = test::deskSession(t.openSecondConnection(name));
            if (!here->db.isOpen()) {
                results[i].message = QStringLiteral("no connection");
                // Leaves the barrier for good, so that the other station is not kept waiting for a
                // partner that never arrives.
                bothAtTheDesk.arrive_and_drop();
                return;
            }
            bothAtTheDesk.arrive_and_wait();
            // Each thread writes its own array element, so no lock is needed. The results are read
            // only after both joins.
            results[i] = write(*here);
            // The session holds a handle to the connection. The inner block ends its life before
            // removeDatabase, which must not be called while a handle to that connection is still
            // in use.
            here->db.close();
        }
        QSqlDatabase::removeDatabase(name);
    };
    std::thread a(station, 0);
    std::thread b(station, 1);
    // Both threads use the barrier, the results and `write` by reference, so they have to end
    // before this function returns.
    a.join();
    b.join();
    return results;
}

// Finds a stored row by voucher and item code. One voucher can hold the same item twice, so this
// is meant for deposits that list each code once.
QString rowKey(const QSqlDatabase& db, const QString& voucher, const QString& item)
{
    return scalar(db, QStringLiteral("select jcgl_xh from jcglkf where jcgl_djh=:a1 and jcgl_xmbh=:a2"), {voucher, item});
}

} // namespace

// Every test that uses stored data starts from a new TestDatabase, so each voucher count begins at
// 0001 unless the test plants a counter or an older voucher.
class StorageTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init before and cleanup after each test function and data row, also when one
    // fails. A test may therefore move the clock forward without affecting the next one.
    void init() { Clock::set(kNow); }
    void cleanup() { Clock::reset(); }

    // Belongings "CW", goods "CS": today's date and a count per kind and day.
    void vouchersCountPerKindAndDay()
    {
        TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        auto s = test::deskSession(t.db());
        // Asking for the next number does not use it up: two calls give 0001, and the first
        // deposit still gets 0001.
        QCOMPARE(nextVoucherNumber(t.db(), StorageKind::Belongings).number, QStringLiteral("CW202403050001"));
        // shown, not taken
        QCOMPARE(nextVoucherNumber(t.db(), StorageKind::Belongings).number, QStringLiteral("CW202403050001"));
        QCOMPARE(depositBelongings(*s, {}).voucher, QStringLiteral("CW202403050001"));
        QCOMPARE(depositBelongings(*s, {}).voucher, QStringLiteral("CW202403050002"));
        // Goods have a count of their own: it starts at 0001 although belongings have reached 0002
        // on the same day.
        QCOMPARE(depositOf(*s, {goods("01", "啤酒", 1000)}), QStringLiteral("CS202403050001"));
        // the next day starts again
        Clock::set(kNow.addDays(1));
        QCOMPARE(depositBelongings(*s, {}).voucher, QStringLiteral("CW202403060001"));
    }

    // Vouchers written before the counter was kept are continued, not repeated.
    void firstOfDayContinuesAfterStoredVouchers()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        auto s = test::deskSession(t.db());
        // A voucher with no counter row in bhjs. The first number of the day has to look at the
        // stored vouchers as well: the highest ends in 0057, so the next is 0058. Starting at 0001
        // could run into numbers already used.
        QVERIFY(test::exec(t.db(), "insert into jcglkf(jcgl_xh,jcgl_lx,jcgl_djh,jcgl_jcrq) values "
                                   "('old1','wp','CW202403050057','2024-03-05')"));
        QCOMPARE(depositBelongings(*s, {}).voucher, QStringLiteral("CW202403050058"));
    }

    void noVoucherIsRefused_data()
    {
        QTest::addColumn<QString>("counterDay");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("message");
        // The counter already stands at 6 March while the clock says 5 March. Numbering is refused
        // instead of going back to an earlier day.
        QTest::newRow("clock behind the latest day") << "2024-03-06" << 3 << storageMsg::ClockBehind;
        // The count fills four digits, so after 9999 the day has no number left and must not begin
        // again at 0000 or 0001.
        QTest::newRow("no wrap after 9999") << "2024-03-05" << 9999 << storageMsg::NumberFailed;
    }
    // Without a number nothing is stored and the deposit says why.
    void noVoucherIsRefused()
    {
        QFETCH(QString, counterDay);
        QFETCH(int, count);
        QFETCH(QString, message);
        TestDatabase t;
        QVERIFY(t.isValid());
        auto s = test::deskSession(t.db());
        QVERIFY(test::exec(t.db(), "insert into bhjs(bhjs_qz,bhjs_rq,bhjs_xh) values('CW',:a1,:a2)",
                           {counterDay, QString::number(count)}));
        // The preview and the deposit have to refuse with the same message, so the dialog can
        // already say why when it opens.
        QCOMPARE(nextVoucherNumber(t.db(), StorageKind::Belongings).message, message);
        const StorageResult r = depositBelongings(*s, {QStringLiteral("A1"), {}, {}, {}});
        QVERIFY(!r.ok);
        QCOMPARE(r.message, message);
        QCOMPARE(scalar(t.db(), "select count(*) from jcglkf"), QStringLiteral("0"));
        // The planted count is unchanged, so a refused number does not move the counter.
        QCOMPARE(scalar(t.db(), "select bhjs_xh from bhjs where bhjs_qz='CW' and bhjs_rq=:a1", {counterDay}),
                 QString::number(count));
    }

    // A deposit as the dialog writes it; taking it away keeps the deposit
    // day, records the day taken away, and happens once.
    void belongingsDepositAndTakeAway()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        auto s = test::deskSession(t.db());
        s->account.code = QStringLiteral("007");
        // All four texts carry blanks on both sides, and the stored row is expected without them.
        const StorageResult r = depositBelongings(
            *s, {QStringLiteral(" A12 "), QStringLiteral(" 李四 "), QStringLiteral(" 138 "), QStringLiteral(" 雨伞 ")});
        QVERIFY2(r.ok, qPrintable(r.message));
        // With || a single null makes the whole text null, so the comparison also proves that each
        // of these columns was filled.
        QCOMPARE(scalar(t.db(),
                        "select jcgl_lx||'|'||jcgl_djh||'|'||jcgl_jcgh||'|'||jcgl_xm||'|'||jcgl_dh||'|'||jcgl_bz||'|'||"
                        "jcgl_jcrq||'|'||jcgl_czy||'|'||Jcgl_YnQz from jcglkf"),
                 QStringLiteral("wp|CW202403050001|A12|李四|138|雨伞|2024-03-05|007|N"));

        // False asks for belongings not yet taken away, with the dates applied to the deposit day.
        // 李 is just a part of the stored name 李四, so the text matches partially.
        BelongingsSearch open{kNow.date(), kNow.date(), false, QStringLiteral("李")};
        QCOMPARE(searchBelongings(t.db(), open).size(), 1);

        // Moves today to 7 March, so that the deposit day and the day taken away differ and cannot
        // be mistaken for each other below.
        Clock::set(kNow.addDays(2));
        QVERIFY(takeAwayBelongings(*s, r.key).ok);
        // The second attempt has the same key and a row that still exists, so only the stored Y
        // can stop it. It must not overwrite the day already recorded.
        const StorageResult again = takeAwayBelongings(*s, r.key);
        QVERIFY(!again.ok);
        QCOMPARE(again.message, storageMsg::BelongingsTaken);
        QCOMPARE(scalar(t.db(), "select jcgl_jcrq||'|'||jcgl_qzrq||'|'||Jcgl_YnQz from jcglkf"),
                 QStringLiteral("2024-03-05|2024-03-07|Y"));

        // listed among the taken-away by the day taken away, no longer as open
        const QDate day = kNow.date().addDays(2);
        QCOMPARE(searchBelongings(t.db(), {day, day, true, {}}).size(), 1);
        // For belongings taken away, the range applies to the day they were taken. The deposit
        // day, 5 March, therefore finds nothing.
        QCOMPARE(searchBelongings(t.db(), {kNow.date(), kNow.date(), true, {}}).size(), 0);
        QCOMPARE(searchBelongings(t.db(), open).size(), 0);
        // the next voucher of today continues today's count
        QCOMPARE(depositBelongings(*s, {}).voucher, QStringLiteral("CW202403070001"));
    }

    // The work list becomes one voucher, one row per item, and is emptied.
    void goodsDepositWritesEachItem()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        auto s = test::deskSession(t.db());
        s->account.code = QStringLiteral("007");
        addPendingGoods(t.db(), QStringLiteral("other"), goods("09", "可乐", 1000));
        // Item 01 is listed twice, with 2.5 and 0.5. The two lines must stay two rows because
        // their expiry settings differ; adding them up would lose one of the settings.
        const QString v = depositOf(*s, {goods("01", "啤酒", 2500, true), goods("01", "啤酒", 500), goods("02", "红酒", 1000)});
        QCOMPARE(v, QStringLiteral("CS202403050001"));
        // Sorted by item and quantity, so 0.500 comes before 2.500 although it was added later.
        // Goods leave Jcgl_YnQz null, and without coalesce that null would blank out the row's
        // whole text. Deposited and remaining quantity start out equal.
        QCOMPARE(scalar(t.db(),
                        "select string_agg(jcgl_lx||'|'||jcgl_jcgh||'|'||jcgl_xm||'|'||jcgl_dh||'|'||jcgl_jcrq||'|'||"
                        "jcgl_czy||'|'||jcgl_xmbh||'|'||jcgl_xmmc||'|'||jcgl_jp||'|'||jcgl_dw||'|'||jcgl_jcsl||'|'||"
                        "jcgl_sysl||'|'||jcgl_dqrq||'|'||jcgl_YNdqrq||'|'||coalesce(Jcgl_YnQz,'-'), ';' "
                        "order by jcgl_xmbh,jcgl_jcsl) from jcglkf where jcgl_djh=:a1",
                        {v}),
                 QStringLiteral("xfxm|A3|张三|139|2024-03-05|007|01|啤酒||瓶|0.500|0.500|2024-04-04|N|-;"
                                "xfxm|A3|张三|139|2024-03-05|007|01|啤酒||瓶|2.500|2.500|2024-04-04|Y|-;"
                                "xfxm|A3|张三|139|2024-03-05|007|02|红酒||瓶|1.000|1.000|2024-04-04|N|-"));
        QCOMPARE(scalar(t.db(), "select count(*) from jcglkf_spjc_tmp where jst_bh='dlg1'"), QStringLiteral("0"));
        // another dialog's list stays
        QCOMPARE(scalar(t.db(), "select count(*) from jcglkf_spjc_tmp where jst_bh='other'"), QStringLiteral("1"));
        // the expiry shows only where it applies
        const QList<StoredRow> rows = searchGoods(t.db(), {kNow.date(), kNow.date(), GoodsFilter::Remaining, {}, kNow.date()});
        QCOMPARE(rows.size(), 3);
        int withExpiry = 0;
        for (const StoredRow& r : rows) withExpiry += r.expiry.isValid() ? 1 : 0;
        // All three rows have 2024-04-04 stored, but just the 2.5 line was marked as having an
        // expiry. The search has to go by the mark and not by the date.
        QCOMPARE(withExpiry, 1);
    }

    void emptyGoodsDepositSavesNothing()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        auto s = test::deskSession(t.db());
        const StorageResult r = depositGoods(*s, GoodsDeposit{QStringLiteral("dlg1"), {}, {}, {}});
        QVERIFY(!r.ok);
        QCOMPARE(r.message, storageMsg::NoGoods);
        QCOMPARE(scalar(t.db(), "select count(*) from jcglkf"), QStringLiteral("0"));
        // The counter has no row either, so an empty deposit does not use up a voucher number.
        QCOMPARE(scalar(t.db(), "select count(*) from bhjs"), QStringLiteral("0"));
    }

    void goodsDepositIsAllOrNothing_data()
    {
        QTest::addColumn<bool>("refusedStatement");
        // The two ways of failing: the database rejects a statement halfway, or an exception comes
        // after all statements have run. Both have to undo everything.
        QTest::newRow("a statement refused") << true;
        QTest::newRow("an exception after the last statement") << false;
    }
    void goodsDepositIsAllOrNothing()
    {
        QFETCH(bool, refusedStatement);
        TestDatabase t;
        QVERIFY(t.isValid());
        auto s = test::deskSession(t.db());
        addPendingGoods(t.db(), QStringLiteral("dlg1"), goods("01", "啤酒", 1000));
        addPendingGoods(t.db(), QStringLiteral("dlg1"), goods("02", "红酒", 1000));
        if (refusedStatement)   // the second item's row is refused by the database
            QVERIFY(test::exec(t.db(), "alter table jcglkf add constraint no_red check (jcgl_xmbh <> '02')"));
        // The callback runs after the last statement but before the work is made final, so
        // throwing here shows that completed statements are rolled back too. The exception must
        // come back as a normal failed result.
        const StorageResult r = depositGoods(*s, GoodsDeposit{QStringLiteral("dlg1"), {}, {}, {}}, [refusedStatement] {
            if (!refusedStatement) throw std::runtime_error("after the last statement");
        });
        QVERIFY(!r.ok);
        QCOMPARE(r.message, storageMsg::GoodsFailed);
        QCOMPARE(scalar(t.db(), "select count(*) from jcglkf"), QStringLiteral("0"));
        // The work list still has both lines, so the user can try again, and the missing counter
        // row shows that the number was given back with the rest.
        QCOMPARE(scalar(t.db(), "select count(*) from jcglkf_spjc_tmp"), QStringLiteral("2"));
        QCOMPARE(scalar(t.db(), "select count(*) from bhjs"), QStringLiteral("0"));
    }

    // Parts and the whole: the remaining quantity and one record per take-out.
    void goodsTakenOutInParts()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        auto s = test::deskSession(t.db());
        s->account.code = QStringLiteral("007");
        const QString v = depositOf(*s, {goods("01", "啤酒", 3000)});
        const QString key = rowKey(t.db(), v, QStringLiteral("01"));
        Clock::set(kNow.addDays(1));
        // The arguments are the row, the remaining quantity the dialog saw and the quantity to
        // take. The second is compared with the stored value, so the next call has to say 2500,
        // which is 3000 - 500.
        StorageResult r = takeOutGoods(*s, GoodsTakeOut{key, 3000, 500});
        QVERIFY2(r.ok, qPrintable(r.message));
        r = takeOutGoods(*s, GoodsTakeOut{key, 2500, 2500});
        QVERIFY2(r.ok, qPrintable(r.message));
        // Only the remaining quantity falls to zero. The deposited 3.000 and the deposit day stay
        // as they were, so the row still tells what was handed in.
        QCOMPARE(scalar(t.db(), "select jcgl_sysl||'|'||jcgl_jcsl||'|'||jcgl_jcrq from jcglkf"),
                 QStringLiteral("0.000|3.000|2024-03-05"));
        const QList<TakeOutRecord> records = takeOutsOf(t.db(), v, QStringLiteral("01"));
        QCOMPARE(records.size(), 2);
        // The first take-out is expected first. Its date is the day it was taken, and the guest is
        // the one named on the voucher.
        QCOMPARE(quantityText(records[0].quantity), QStringLiteral("0.5"));
        QCOMPARE(records[0].date, kNow.date().addDays(1));
        QCOMPARE(records[0].guest, QStringLiteral("张三"));
        // The two take-outs give identical texts here, so string_agg needs no order.
        QCOMPARE(scalar(t.db(), "select string_agg(jq_djh||'|'||jq_xmmc||'|'||jq_jp||'|'||jq_dw||'|'||jq_czy,';') "
                                "from jcglkf_qcmx"),
                 v + QStringLiteral("|啤酒||瓶|007;") + v + QStringLiteral("|啤酒||瓶|007"));
        // emptied: among "= 0", no longer among "> 0", and refused once more
        const GoodsSearch all{QDate(2000, 1, 1), kNow.date().addDays(1), GoodsFilter::Empty, {}, kNow.date()};
        QCOMPARE(searchGoods(t.db(), all).size(), 1);
        // The seen quantity 0 matches the stored one, so this request is not stale. It is refused
        // because 1 is more than the nothing that is left.
        r = takeOutGoods(*s, GoodsTakeOut{key, 0, 1000});
        QVERIFY(!r.ok);
        QCOMPARE(scalar(t.db(), "select count(*) from jcglkf_qcmx"), QStringLiteral("2"));
    }

    void takeOutRefusals_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a number") << "1.2.3" << "2" << storageMsg::QuantityInvalid;
        QTest::newRow("empty") << "" << "2" << storageMsg::QuantityInvalid;
        QTest::newRow("zero") << "0" << "2" << storageMsg::QuantityNotPositive;
        // One thousandth over the 2 shown is already too much, so the comparison is exact to the
        // last digit stored.
        QTest::newRow("more than shown") << "2.001" << "2" << storageMsg::QuantityTooLarge;
        // 1 fits within the 1.5 shown, so the dialog's own check passes. The stored row has 2, and
        // the write refuses because the user decided on an outdated figure, even though enough is
        // there.
        QTest::newRow("shown is stale") << "1" << "1.5" << storageMsg::RemainingChanged;
        QTest::newRow("half") << "0.5" << "2" << QString();
    }
    // What the dialog typed and saw, checked again against the stored row.
    void takeOutRefusals()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        TestDatabase t;
        QVERIFY(t.isValid());
        auto s = test::deskSession(t.db());
        const QString v = depositOf(*s, {goods("01", "啤酒", 2000)});
        const QString key = rowKey(t.db(), v, QStringLiteral("01"));
        Quantity shownQ = 0;
        QVERIFY(parseQuantity(shown, &shownQ));
        Quantity q = 0;
        // Refusals come in two stages. This check sees only the typed text and the quantity shown;
        // the database is asked only if it passes, and takeOutGoods then compares the shown
        // quantity with the row.
        QString refusal = takeOutQuantityRefusal(typed, shownQ, &q);
        if (refusal.isEmpty()) {
            const StorageResult r = takeOutGoods(*s, GoodsTakeOut{key, shownQ, q});
            refusal = r.message;
            QCOMPARE(r.ok, message.isEmpty());
        }
        QCOMPARE(refusal, message);
        // 2.000 - 0.500 leaves 1.500 in the one accepted case. Each refusal has to leave both the
        // quantity and the take-out records untouched.
        QCOMPARE(scalar(t.db(), "select jcgl_sysl from jcglkf"),
                 message.isEmpty() ? QStringLiteral("1.500") : QStringLiteral("2.000"));
        QCOMPARE(scalar(t.db(), "select count(*) from jcglkf_qcmx"), QString::fromLatin1(message.isEmpty() ? "1" : "0"));
    }

    void takeOutIsAllOrNothing_data()
    {
        QTest::addColumn<bool>("refusedStatement");
        QTest::newRow("a statement refused") << true;
        QTest::newRow("an exception after the last statement") << false;
    }
    void takeOutIsAllOrNothing()
    {
        QFETCH(bool, refusedStatement);
        TestDatabase t;
        QVERIFY(t.isValid());
        auto s = test::deskSession(t.db());
        const QString key = rowKey(t.db(), depositOf(*s, {goods("01", "啤酒", 2000)}), QStringLiteral("01"));
        // The check rejects every positive quantity, so the record fails once the remaining
        // quantity has been lowered. That update must be undone, or goods would be missing without
        // a record of who took them.
        if (refusedStatement)   // the take-out record is refused after the update ran
            QVERIFY(test::exec(t.db(), "alter table jcglkf_qcmx add constraint no_record check (jq_qcsl < 0)"));
        const StorageResult r = takeOutGoods(*s, GoodsTakeOut{key, 2000, 1000}, [refusedStatement] {
            if (!refusedStatement) throw std::runtime_error("after the last statement");
        });
        QVERIFY(!r.ok);
        QCOMPARE(r.message, storageMsg::TakeOutFailed);
        QCOMPARE(scalar(t.db(), "select jcgl_sysl from jcglkf"), QStringLiteral("2.000"));
        QCOMPARE(scalar(t.db(), "select count(*) from jcglkf_qcmx"), QStringLiteral("0"));
    }

    // Two stations take out the same goods behind a barrier, many times: one
    // succeeds, the other is refused, the quantity never goes below zero.
    void twoStationsTakeOutTheSameGoods()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        auto s = test::deskSession(t.db());
        for (int round = 0; round < 12; ++round) {
            // A new dialog key and a new voucher per round, so each round starts with 2 remaining
            // and is independent of the ones before it.
            const QString key = rowKey(t.db(), depositOf(*s, {goods("01", "啤酒", 2000)}, QStringLiteral("r%1").arg(round)),
                                       QStringLiteral("01"));
            QVERIFY(!key.isEmpty());
            // each saw 2 remaining and takes 1.5: together more than there is
            const auto r = atTwoStations(t, [&](Session& here) {
                // The pause comes at the end of the write, before it is final, and holds it open
                // for 20 ms. This makes it likely that the other station arrives in the middle of
                // it.
                return takeOutGoods(here, GoodsTakeOut{key, 2000, 1500}, [] { QThread::msleep(20); });
            });
            const bool ok[2] = {r[0].ok, r[1].ok};
            const QString messages[2] = {r[0].message, r[1].message};
            // Exactly one may succeed. Two successes would hand out 3 of 2, and two failures would
            // mean that the stations blocked each other.
            QVERIFY2(ok[0] != ok[1], qPrintable(messages[0] + u'/' + messages[1]));
            // The loser must be told that the remaining quantity changed, because the winner's
            // update left 0.5 where it had seen 2.
            QCOMPARE(ok[0] ? messages[1] : messages[0], storageMsg::RemainingChanged);
            QCOMPARE(scalar(t.db(), "select jcgl_sysl from jcglkf where jcgl_xh=:a1", {key}), QStringLiteral("0.500"));
            // Looks up this round's voucher through the row key, so the records of earlier rounds
            // are not counted.
            QCOMPARE(scalar(t.db(), "select count(*) from jcglkf_qcmx where jq_djh=(select jcgl_djh from jcglkf "
                                    "where jcgl_xh=:a1)", {key}),
                     QStringLiteral("1"));
        }
        QCOMPARE(scalar(t.db(), "select count(*) from jcglkf where jcgl_sysl<0"), QStringLiteral("0"));
    }

    // Two deposits at once get two numbers; two take-aways of one voucher
    // take it away once.
    void twoStationsDepositAndTakeAway()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        for (int round = 0; round < 6; ++round) {
            const auto deposits = atTwoStations(t, [](Session& here) {
                // The pause keeps the first deposit unfinished while the second asks for its
                // number. Both must succeed, so the second has to wait its turn and get the next
                // number instead of being refused.
                return depositBelongings(here, {}, [] { QThread::msleep(20); });
            });
            QVERIFY2(deposits[0].ok && deposits[1].ok, qPrintable(deposits[0].message + deposits[1].message));
            QVERIFY(deposits[0].voucher != deposits[1].voucher);
            const QString key = deposits[0].key;
            // Both stations go for the first of the two vouchers, so the second voucher of each
            // round stays open.
            const auto takeAways = atTwoStations(t, [&](Session& here) { return takeAwayBelongings(here, key); });
            QVERIFY(takeAways[0].ok != takeAways[1].ok);
            QCOMPARE(takeAways[0].ok ? takeAways[1].message : takeAways[0].message, storageMsg::BelongingsTaken);
        }
        // 6 rounds of 2 deposits make 12 rows with 12 different numbers. One belonging taken away
        // per round gives the 6 counted next.
        QCOMPARE(scalar(t.db(), "select count(distinct jcgl_djh)||'/'||count(*) from jcglkf"), QStringLiteral("12/12"));
        QCOMPARE(scalar(t.db(), "select count(*) from jcglkf where Jcgl_YnQz='Y'"), QStringLiteral("6"));
    }

    void expiringGoods()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        auto s = test::deskSession(t.db());
        PendingGoods soon = goods("01", "啤酒", 1000, true);
        // The limit is 7 days and includes the last one: 12 March is listed, 13 March is not.
        // Goods already past their date are listed as well.
        soon.expiry = kNow.date().addDays(7);
        PendingGoods later = goods("02", "红酒", 1000, true);
        later.expiry = kNow.date().addDays(8);
        PendingGoods past = goods("03", "白酒", 1000, true);
        past.expiry = kNow.date().addDays(-1);
        PendingGoods undated = goods("04", "可乐", 1000, false);
        // Dated today but not marked as having an expiry, so it would wrongly appear if the search
        // looked at the date alone.
        undated.expiry = kNow.date();
        depositOf(*s, {soon, later, past, undated});
        GoodsSearch g{kNow.date(), kNow.date(), GoodsFilter::Expiring, {}, kNow.date()};
        QStringList codes;
        for (const StoredRow& r : searchGoods(t.db(), g)) codes << r.itemCode;
        codes.sort();
        QCOMPARE(codes, QStringList({"01", "03"}));
        // the deposit days still bound it
        g.from = g.to = kNow.date().addDays(-1);
        // The goods were all deposited on 5 March, so a range of 4 March alone finds none,
        // whatever their expiry.
        QCOMPARE(searchGoods(t.db(), g).size(), 0);
    }

    void catalogueLeavesOutStoppedAndSoldOut()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        // Three levels: cpdl holds the major categories, cpxl the minor ones pointing to a major
        // through cpxl_dl, and cpzl the items pointing to a minor through cpzl_lx.
        QVERIFY(test::exec(t.db(), "insert into cpdl(cpdl_bh,cpdl_mc) values('D1','酒水'),('D2','食品')"));
        QVERIFY(test::exec(t.db(), "insert into cpxl(cpxl_bh,cpxl_mc,cpxl_dl) values('X1','啤酒类','D1'),"
                                   "('X2','红酒类','D1'),('X3','零食','D2')"));
        // P03 has Y in cpzl_tzgy and P04 has Y in cpzl_gqzt, one flag each, so each flag has to
        // keep an item out by itself.
        QVERIFY(test::exec(t.db(),
                           "insert into cpzl(cpzl_bh,cpzl_bm,cpzl_mc,cpzl_jp,cpzl_lx,cpzl_jjdw,cpzl_tzgy,cpzl_gqzt) values"
                           "('g1','P01','青岛啤酒','qdpj','X1','瓶','N','N'),('g2','P02','长城红酒','ccjh','X2','瓶','N','N'),"
                           "('g3','P03','停供啤酒','tgpj','X1','瓶','Y','N'),('g4','P04','沽清红酒','gqhj','X2','瓶','N','Y'),"
                           "('g5','P05','薯片','sp','X3','包','N','N')"));
        QVERIFY(test::exec(t.db(), "insert into cpxx(cpxx_bh,cpxx_mc) values('M1','酒水单')"));
        // All five items are put on the list M1, including P03 and P04, so their absence below can
        // only be due to their flags.
        QVERIFY(test::exec(t.db(), "insert into cpxxmx(cpxxmx_xh,cpxxmx_bh,cpxxmx_cpbh) values"
                                   "('1','M1','P01'),('2','M1','P02'),('3','M1','P03'),('4','M1','P04'),('5','M1','P05')"));
        const CatalogueNode tree = catalogueTree(t.db());
        QCOMPARE(tree.name, QStringLiteral("所有项目类型"));
        // after the catalogue's own categories
        QCOMPARE(tree.children.size(), 5);
        // The test database brings three categories of its own, so D1 and D2 come fourth and
        // fifth, and D1 has index 3.
        QCOMPARE(tree.children[3].name, QStringLiteral("酒水"));
        QCOMPARE(tree.children[3].children.size(), 2);
        const auto codes = [&](CatalogueScope scope, const char* code, const char* text) {
            QStringList out;
            for (const CatalogueItem& i : findCatalogueItems(t.db(), scope, QString::fromUtf8(code), QString::fromUtf8(text)))
                out << i.code;
            return out;
        };
        // Checked with contains and not as an exact list, so other items in the catalogue would
        // not matter here.
        const QStringList all = codes(CatalogueScope::All, "AllCplx", "");
        for (const char* listed : {"P01", "P02", "P05"}) QVERIFY(all.contains(QLatin1String(listed)));
        for (const char* left : {"P03", "P04"}) QVERIFY(!all.contains(QLatin1String(left)));
        // D1 reaches its items through X1 and X2. Of the four there, P03 and P04 are left out
        // because of their flags.
        QCOMPARE(codes(CatalogueScope::Major, "D1", ""), QStringList({"P01", "P02"}));
        QCOMPARE(codes(CatalogueScope::Minor, "X1", ""), QStringList({"P01"}));
        // The text is matched against the short letter code, where ccj is the start of ccjh, and
        // in the next line against the item code.
        QCOMPARE(codes(CatalogueScope::All, "AllCplx", "ccj"), QStringList({"P02"}));
        QCOMPARE(codes(CatalogueScope::All, "AllCplx", "P0"), QStringList({"P01", "P02", "P05"}));
        // 薯片 exists, but under D2. Text and category apply together, so the text does not reach
        // beyond the chosen category.
        QCOMPARE(codes(CatalogueScope::Major, "D1", "薯"), QStringList());
    }

    void quantities_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("shown");
        // The text shown has no trailing zeros: 2 stays "2", although the database writes the same
        // quantity as 2.000.
        QTest::newRow("whole") << "2" << true << "2";
        QTest::newRow("half") << "0.5" << true << "0.5";
        QTest::newRow("thousandths") << "1.125" << true << "1.125";
        // A sign is already refused when the text is read, so a negative quantity cannot be typed
        // in.
        QTest::newRow("sign") << "-1" << false << "";
        QTest::newRow("letters") << "1a" << false << "";
        QTest::newRow("two points") << "1.2.3" << false << "";
    }
    void quantities()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, shown);
        Quantity q = 0;
        QCOMPARE(parseQuantity(text, &q), ok);
        // The value is looked at only after a successful parse; for refused text just the false
        // result counts.
        if (ok) QCOMPARE(quantityText(q), shown);
    }
};

LUME_TEST_MAIN(StorageTest)
#include "test_storage.moc"
