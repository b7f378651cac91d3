// Saving a booking: the rows and the customer written, the slot and business
// date of the arrival, the refusals that write nothing, all or nothing, a
// modification that keeps the rows' keys, and two stations racing for a room.
#include <QSqlQuery>
#include <latch>

#include "bookingfixture.h"
#include "foundation/base/clock.h"
#include "testsupport/stations.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace bookingfixture;
using lume::test::exec;
using lume::test::scalar;
using lume::test::TestDatabase;

class BookingWriteTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::set(kNow); }
    void cleanup() { Clock::reset(); }

    // Three rooms, one booking number, the deposit on the first room only,
    // empty hold and days stored as 0 and 1, the desk's operator on every row
    // and on the customer made from the phone; a second booking by the same
    // phone makes no second customer.
    void savedRowsAndCustomer()
    {
        TestDatabase t;
        const QSqlDatabase db = t.db();
        QVERIFY(setSlots(db, {{"1", "06:00"}, {"2", "18:00"}}));
        BookingDraft d = draft({"B303", "B301", "B302"}, QDate(2024, 3, 6), "19:30");
        d.deposit = QStringLiteral("300");
        d.remark = QStringLiteral(" 靠窗 ");
        const SaveOutcome out = saveBooking(runOn(db), d);
        QVERIFY2(out.ok(), qPrintable(out.message));
        QCOMPARE(scalar(db, "select string_agg(ydjl_ctid||':'||ydjl_yj||':'||ydjl_ctzt||':'||ydjl_sd||':'||ydjl_sddate||':'"
                            "||ydjl_ydrq||':'||ydjl_ydsj||':'||ydjl_ycsj||':'||ydjl_rs||':'||ydjl_czy||':'||ydjl_gzzd||':'||ydjl_bz"
                            "||':'||ydjl_ctlxmc, ',' order by ydjl_ctid) from ydjlkf"),
                 QStringLiteral("B301:300.00:1:2:2024-03-06:2024-03-06:19:30:0:1:801:1001:靠窗:标准间,"
                                "B302:0.00:1:2:2024-03-06:2024-03-06:19:30:0:1:801:1001:靠窗:标准间,"
                                "B303:0.00:1:2:2024-03-06:2024-03-06:19:30:0:1:801:1001:靠窗:标准间"));
        QCOMPARE(scalar(db, "select string_agg(distinct ydjl_pydbh, ',') from ydjlkf"), out.bookingNo);
        QCOMPARE(scalar(db, "select count(distinct ydjl_bh) from ydjlkf"), QStringLiteral("3"));
        QCOMPARE(scalar(db, "select cust_xm||':'||cust_user||':'||cust_hmd||':'||cust_lx from cust where cust_bh=:a1", {out.customerNo}),
                 QStringLiteral("李四:801:N:Y"));
        QCOMPARE(scalar(db, "select string_agg(distinct ydjl_khbh, ',') from ydjlkf"), out.customerNo);

        const SaveOutcome again = saveBooking(runOn(db), draft({"B305"}, QDate(2024, 3, 7), "12:00"));
        QVERIFY(again.ok());
        QCOMPARE(again.customerNo, out.customerNo);
        QCOMPARE(scalar(db, "select count(*) from cust where cust_lxdh='13900000001'"), QStringLiteral("1"));
    }

    // The slot and business date a booking is stored with follow the suite's
    // slot rule (the desk's own boundaries).
    void slotOfArrival_data()
    {
        QTest::addColumn<QStringList>("begins");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("businessDate");
        const QStringList two = {"06:00", "18:00"};
        QTest::newRow("before the first begin: the last slot of the day before") << two << "05:59" << "2" << "2024-03-09";
        QTest::newRow("at the first begin") << two << "06:00" << "1" << "2024-03-10";
        QTest::newRow("within the first slot") << two << "17:59" << "1" << "2024-03-10";
        QTest::newRow("at the second begin: the second slot") << two << "18:00" << "2" << "2024-03-10";
        QTest::newRow("after the second begin") << two << "18:01" << "2" << "2024-03-10";
        QTest::newRow("late evening") << two << "23:30" << "2" << "2024-03-10";
        QTest::newRow("one slot, before its begin: the day before") << QStringList{"08:00"} << "07:59" << "1" << "2024-03-09";
        QTest::newRow("one slot, at its begin: that day") << QStringList{"08:00"} << "08:00" << "1" << "2024-03-10";
        QTest::newRow("one slot, after its begin") << QStringList{"08:00"} << "08:01" << "1" << "2024-03-10";
    }
    void slotOfArrival()
    {
        QFETCH(QStringList, begins);
        QFETCH(QString, time);
        TestDatabase t;
        const QSqlDatabase db = t.db();
        QList<QPair<QString, QString>> periods;
        for (int i = 0; i < begins.size(); ++i) periods << qMakePair(QString::number(i + 1), begins[i]);
        QVERIFY(setSlots(db, periods));
        QVERIFY(saveBooking(runOn(db), draft({"B301"}, QDate(2024, 3, 10), time)).ok());
        QFETCH(QString, slot);
        QFETCH(QString, businessDate);
        QCOMPARE(scalar(db, "select ydjl_sd||' '||ydjl_sddate||' '||ydjl_ydrq from ydjlkf"),
                 slot + u' ' + businessDate + QStringLiteral(" 2024-03-10"));
    }

    // A booking before the first begin belongs to the evening slot of the
    // day before, so it meets a booking of that evening: refused, naming the
    // room, with nothing written, not even the new customer.
    void takenRoomRefused()
    {
        TestDatabase t;
        const QSqlDatabase db = t.db();
        QVERIFY(setSlots(db, {{"1", "06:00"}, {"2", "18:00"}}));
        QVERIFY(saveBooking(runOn(db), draft({"B301"}, QDate(2024, 3, 9), "20:00")).ok());
        const SaveOutcome out =
            saveBooking(runOn(db), draft({"B302", "B301"}, QDate(2024, 3, 10), "05:30", "13900000002", "王五"));
        QCOMPARE(out.result, SaveOutcome::Refused);
        QCOMPARE(out.message, kNotBookable + QStringLiteral("\n(B301 B301)  "));
        QCOMPARE(scalar(db, "select count(*) from ydjlkf"), QStringLiteral("1"));
        QCOMPARE(scalar(db, "select count(*) from cust where cust_lxdh='13900000002'"), QStringLiteral("0"));
        // a cancelled booking does not hold the room
        QVERIFY(exec(db, "update ydjlkf set ydjl_ctzt=4"));
        QVERIFY(saveBooking(runOn(db), draft({"B302", "B301"}, QDate(2024, 3, 10), "05:30", "13900000002", "王五")).ok());
    }

    // A booking at exactly the evening's begin (the new-booking window's
    // default time) holds the evening: a later booking of that evening for the
    // same room is refused, and the evening's slot code is what is stored.
    void bookingAtTheBeginHoldsItsSlot()
    {
        TestDatabase t;
        const QSqlDatabase db = t.db();
        QVERIFY(setSlots(db, {{"1", "06:00"}, {"2", "18:00"}}));
        QVERIFY(saveBooking(runOn(db), draft({"B301"}, QDate(2024, 3, 10), "18:00")).ok());
        const SaveOutcome out =
            saveBooking(runOn(db), draft({"B301"}, QDate(2024, 3, 10), "20:00", "13900000002", "王五"));
        QCOMPARE(out.result, SaveOutcome::Refused);
        QCOMPARE(scalar(db, "select string_agg(ydjl_sd||' '||ydjl_sddate, ',') from ydjlkf"),
                 QStringLiteral("2 2024-03-10"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QStringList>("rooms");
        QTest::addColumn<QString>("deposit");
        QTest::addColumn<QString>("message");
        const QDate tomorrow(2024, 3, 6);
        const QStringList one = {"B301"};
        QTest::newRow("no name") << " " << "13900000009" << tomorrow << "12:00" << one << "" << "请输入客户姓名";
        QTest::newRow("no phone") << "赵六" << " " << tomorrow << "12:00" << one << "" << "请输入联系电话";
        QTest::newRow("a past day") << "赵六" << "13900000009" << QDate(2024, 3, 4) << "12:00" << one << "" << "预抵日期已过,不能进行预订";
        QTest::newRow("today at this very minute") << "赵六" << "13900000009" << QDate(2024, 3, 5) << "10:00" << one << ""
                                                   << "预抵时间已过,不能进行预订";
        QTest::newRow("no room") << "赵六" << "13900000009" << tomorrow << "12:00" << QStringList{} << "" << "请增加要预订的房间";
        QTest::newRow("letters as deposit") << "赵六" << "13900000009" << tomorrow << "12:00" << one << "abc"
                                            << "预订押金有误！";
        QTest::newRow("a third decimal of deposit") << "赵六" << "13900000009" << tomorrow << "12:00" << one << "100.555"
                                                    << "预订押金有误！";
        QTest::newRow("a time that is none") << "赵六" << "13900000009" << tomorrow << "25:00" << one << ""
                                             << "请输入正确的预抵时间";
        // held to the columns, the field named
        QTest::newRow("a name longer than the customer's") << QString(51, u'赵') << "13900000009" << tomorrow << "12:00"
                                                            << one << "" << "客户姓名不能超过50个字符！";
        QTest::newRow("a phone holding NUL") << "赵六" << QStringLiteral("139000") + QChar(0) + "00009" << tomorrow
                                             << "12:00" << one << "" << "联系电话含有不能保存的字符！";
        QTest::newRow("a phone too long") << "赵六" << QString(31, u'9') << tomorrow << "12:00" << one << ""
                                          << "联系电话不能超过30个字符！";
    }
    void refusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QDate, date);
        QFETCH(QString, time);
        QFETCH(QStringList, rooms);
        QFETCH(QString, deposit);
        TestDatabase t;
        const QSqlDatabase db = t.db();
        BookingDraft d = draft(rooms, date, time, phone, name);
        d.deposit = deposit;
        const SaveOutcome out = saveBooking(runOn(db), d);
        QVERIFY(!out.ok());
        QTEST(out.message, "message");
        QCOMPARE(scalar(db, "select count(*) from ydjlkf"), QStringLiteral("0"));
        QCOMPARE(scalar(db, "select count(*) from cust where cust_lxdh='13900000009'"), QStringLiteral("0"));
    }

    // The deposit read exactly or refused naming the field: places beyond
    // fen or more digits than any bill holds; nothing is written.
    void typedDeposit_data()
    {
        QTest::addColumn<QString>("deposit");
        QTest::addColumn<QString>("message");   // empty: saved
        QTest::addColumn<int>("focus");
        QTest::addColumn<QString>("stored");    // the rows' deposits
        const int none = int(DraftField::None);
        QTest::newRow("places beyond fen") << "300.005" << "预订押金有误！" << int(DraftField::Deposit) << "";
        QTest::newRow("eleven digits") << "12345678901" << "预订押金不能大于9999999999.99！"
                                       << int(DraftField::Deposit) << "";
        QTest::newRow("exact") << "300.5" << "" << none << "300.50,0.00";
        QTest::newRow("blank") << " " << "" << none << "0.00,0.00";
    }
    void typedDeposit()
    {
        QFETCH(QString, deposit);
        QFETCH(QString, message);
        QFETCH(int, focus);
        TestDatabase t;
        const QSqlDatabase db = t.db();
        BookingDraft d = draft({"B301", "B302"}, QDate(2024, 3, 6), "12:00");
        d.deposit = deposit;
        const SaveOutcome out = saveBooking(runOn(db), d);
        QCOMPARE(out.ok(), message.isEmpty());
        QCOMPARE(out.message, message);
        QCOMPARE(int(out.focus), focus);
        QTEST(scalar(db, "select coalesce(string_agg(ydjl_yj::text, ',' order by ydjl_ctid),'') from ydjlkf"), "stored");
    }

    // The remark and the sales staff held to their columns, the field named.
    void remarkAndStaffHeldToTheirColumns_data()
    {
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("staff");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focus");
        QTest::newRow("remark too long") << QString(256, u'长') << "" << "备注信息不能超过255个字符！"
                                         << int(DraftField::Remark);
        QTest::newRow("remark with a control") << QStringLiteral("a") + QChar(1) + QStringLiteral("b") << "" << "备注信息含有不能保存的字符！"
                                               << int(DraftField::Remark);
        QTest::newRow("staff too long") << "" << QString(51, u'王') << "营销员工不能超过50个字符！"
                                        << int(DraftField::SalesStaff);
        QTest::newRow("staff with NUL") << "" << QStringLiteral("王") + QChar(0) << "营销员工含有不能保存的字符！"
                                        << int(DraftField::SalesStaff);
    }
    void remarkAndStaffHeldToTheirColumns()
    {
        QFETCH(QString, remark);
        QFETCH(QString, staff);
        TestDatabase t;
        const QSqlDatabase db = t.db();
        BookingDraft d = draft({"B301"}, QDate(2024, 3, 6), "12:00", "13900000009");
        d.remark = remark;
        d.salesStaff = staff;
        const SaveOutcome out = saveBooking(runOn(db), d);
        QCOMPARE(out.result, SaveOutcome::Refused);
        QTEST(out.message, "message");
        QTEST(int(out.focus), "focus");
        QCOMPARE(scalar(db, "select count(*) from ydjlkf"), QStringLiteral("0"));
        QCOMPARE(scalar(db, "select count(*) from cust"), QStringLiteral("0"));
    }

    void allOrNothing_data()
    {
        QTest::addColumn<bool>("refusedStatement");
        QTest::newRow("a statement the database refuses") << true;
        QTest::newRow("an exception after every statement") << false;
    }
    void allOrNothing()
    {
        QFETCH(bool, refusedStatement);
        TestDatabase t;
        const QSqlDatabase db = t.db();
        BookingDraft d = draft({"B301", "B302"}, QDate(2024, 3, 6), "12:00");
        BeforeCommit fail;
        // the second room's row refused, after the customer and the first row were written
        if (refusedStatement)
            QVERIFY(lume::test::exec(db, QStringLiteral("alter table ydjlkf add constraint refuse_b302 check (ydjl_ctid<>'B302')")));
        else fail = [] { throw std::runtime_error("after the last statement"); };
        const SaveOutcome out = saveBooking(runOn(db), d, fail);
        QCOMPARE(out.result, SaveOutcome::Failed);
        QCOMPARE(out.message, kSaveFailed);
        QCOMPARE(scalar(db, "select count(*) from ydjlkf"), QStringLiteral("0"));
        QCOMPARE(scalar(db, "select count(*) from cust"), QStringLiteral("0"));
    }

    // A change keeps the booking number and the key of every room that stays
    // (the desk links stays and bills to it) with the amount the desk wrote;
    // its own rows are no conflict; a room taken off loses its row and a
    // room added gets a new one.
    void modifyKeepsKeys()
    {
        TestDatabase t;
        const QSqlDatabase db = t.db();
        BookingDraft d = draft({"B301", "B302"}, QDate(2024, 3, 6), "12:00");
        d.deposit = QStringLiteral("100");
        const SaveOutcome first = saveBooking(runOn(db), d);
        QVERIFY(first.ok());
        const QString keptKey = scalar(db, "select ydjl_bh from ydjlkf where ydjl_ctid='B302'");
        QVERIFY(exec(db, "update ydjlkf set ydjl_xfje=50 where ydjl_ctid='B302'"));

        auto loaded = loadBooking(runOn(db), first.bookingNo);
        QVERIFY(loaded);
        QCOMPARE(loaded->deposit, QStringLiteral("100.00"));
        QCOMPARE(loaded->rooms.size(), 2);
        loaded->rooms = {room("B302"), room("B303")};
        loaded->name = QStringLiteral("李四改");
        loaded->time = QStringLiteral("13:00");
        const SaveOutcome second = saveBooking(runOn(db), *loaded);
        QVERIFY2(second.ok(), qPrintable(second.message));
        QCOMPARE(second.bookingNo, first.bookingNo);
        QCOMPARE(scalar(db, "select string_agg(ydjl_ctid||':'||ydjl_pydbh||':'||ydjl_yj||':'||ydjl_xfje||':'||ydjl_khmc||':'||ydjl_ydsj, ',' "
                            "order by ydjl_ctid) from ydjlkf"),
                 QStringLiteral("B302:%1:100.00:50.00:李四改:13:00,B303:%1:0.00:0.00:李四改:13:00").arg(first.bookingNo));
        QCOMPARE(scalar(db, "select ydjl_bh from ydjlkf where ydjl_ctid='B302'"), keptKey);
        QCOMPARE(scalar(db, "select cust_xm from cust where cust_bh=:a1", {first.customerNo}), QStringLiteral("李四改"));
    }

    // Hold minutes and planned days below zero are no booking.
    void negativeHoldOrDaysRefused_data()
    {
        QTest::addColumn<QString>("hold");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("message");
        QTest::newRow("hold") << "-30" << "" << kBadHold;
        QTest::newRow("days") << "20" << "-5" << kBadDays;
    }
    void negativeHoldOrDaysRefused()
    {
        QFETCH(QString, hold);
        QFETCH(QString, days);
        TestDatabase t;
        const QSqlDatabase db = t.db();
        BookingDraft d = draft({"B301"}, QDate(2024, 3, 6), "12:00", "13900000009");
        d.hold = hold;
        d.days = days;
        const SaveOutcome out = saveBooking(runOn(db), d);
        QCOMPARE(out.result, SaveOutcome::Refused);
        QTEST(out.message, "message");
        QCOMPARE(scalar(db, "select count(*) from ydjlkf"), QStringLiteral("0"));
        QCOMPARE(scalar(db, "select count(*) from cust"), QStringLiteral("0"));
    }

    // A window holds the booking as it loaded it; the desk checking a room in,
    // another station saving the booking or taking a room off it meanwhile
    // makes its save a refusal that writes nothing.
    void modifyComparesTheLoadedRows_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("checked in at the desk") << "update ydjlkf set ydjl_ctzt=2 where ydjl_ctid='B302'";
        QTest::newRow("saved by another station")
            << "update ydjlkf set ydjl_updrq=ydjl_updrq + interval '1 minute', ydjl_ydsj='14:00'";
        QTest::newRow("a room taken off") << "delete from ydjlkf where ydjl_ctid='B301'";
    }
    void modifyComparesTheLoadedRows()
    {
        QFETCH(QString, meanwhile);
        TestDatabase t;
        const QSqlDatabase db = t.db();
        const SaveOutcome first = saveBooking(runOn(db), draft({"B301", "B302"}, QDate(2024, 3, 6), "12:00"));
        QVERIFY(first.ok());
        auto loaded = loadBooking(runOn(db), first.bookingNo);
        QVERIFY(loaded);
        loaded->remark = QStringLiteral("改");
        QVERIFY(exec(db, meanwhile));
        const QString before = scalar(db, "select string_agg(ydjl_bh||':'||ydjl_ctzt||':'||ydjl_ydsj||':'||ydjl_bz, ',' "
                                          "order by ydjl_bh) from ydjlkf");
        const SaveOutcome second = saveBooking(runOn(db), *loaded);
        QCOMPARE(second.result, SaveOutcome::Refused);
        QCOMPARE(second.message, kBookingChanged);
        QCOMPARE(scalar(db, "select string_agg(ydjl_bh||':'||ydjl_ctzt||':'||ydjl_ydsj||':'||ydjl_bz, ',' "
                            "order by ydjl_bh) from ydjlkf"),
                 before);
        // Loaded again, it saves.
        loaded = loadBooking(runOn(db), first.bookingNo);
        QVERIFY(loaded);
        QVERIFY(saveBooking(runOn(db), *loaded).ok());
    }

    // The customer looked up by the first phone keeps the booking only while
    // the phone is still his: a corrected phone names the customer who has
    // it, or a new one; the first customer is left as he was.
    void correctedPhoneNamesAnotherCustomer_data()
    {
        QTest::addColumn<bool>("modify");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("named");   // "B": the other customer; "new": a new one
        QTest::newRow("new booking, another customer's phone") << false << "13900000002" << "B";
        QTest::newRow("new booking, a phone nobody has") << false << "13900000003" << "new";
        QTest::newRow("changed booking, another customer's phone") << true << "13900000002" << "B";
    }
    void correctedPhoneNamesAnotherCustomer()
    {
        QFETCH(bool, modify);
        QFETCH(QString, phone);
        QFETCH(QString, named);
        TestDatabase t;
        const QSqlDatabase db = t.db();
        const SaveOutcome a = saveBooking(runOn(db), draft({"B305"}, QDate(2024, 3, 7), "12:00", "13900000001", "甲"));
        const SaveOutcome b = saveBooking(runOn(db), draft({"B306"}, QDate(2024, 3, 7), "12:00", "13900000002", "乙"));
        QVERIFY(a.ok() && b.ok());
        BookingDraft d;
        if (modify) {
            d = *loadBooking(runOn(db), a.bookingNo);
        } else {
            d = draft({"B301"}, QDate(2024, 3, 6), "12:00");
            d.customerNo = a.customerNo;   // found by the first phone
        }
        d.phone = phone;
        const SaveOutcome out = saveBooking(runOn(db), d);
        QVERIFY2(out.ok(), qPrintable(out.message));
        const QString bookingNo = modify ? a.bookingNo : out.bookingNo;
        const QString customer = scalar(db, "select string_agg(distinct ydjl_khbh, ',') from ydjlkf where ydjl_pydbh=:a1",
                                        {bookingNo});
        QCOMPARE(customer, out.customerNo);
        if (named == u"B") QCOMPARE(customer, b.customerNo);
        else QVERIFY(customer != a.customerNo && customer != b.customerNo);
        QCOMPARE(scalar(db, "select cust_lxdh from cust where cust_bh=:a1", {customer}), phone);
        QCOMPARE(scalar(db, "select cust_lxdh from cust where cust_bh=:a1", {a.customerNo}), QStringLiteral("13900000001"));
        QCOMPARE(scalar(db, "select count(*) from cust"), named == u"new" ? QStringLiteral("3") : QStringLiteral("2"));
    }

    // Two stations book the same room for the same slot at the same moment,
    // round after round: one booking, the other told the room is taken, and
    // only the winner's customer written.
    void twoStationsOneRoom()
    {
        TestDatabase t;
        const QSqlDatabase db = t.db();
        lume::test::StationMessages messages;
        for (int round = 0; round < 6; ++round) {
            const QDate day = QDate(2024, 3, 6).addDays(round);
            std::latch ready(2);
            SaveOutcome outs[2];
            QVERIFY(lume::test::runStations(t, 2, [&](int i, QSqlDatabase station) {
                const BookingDraft d = draft({"B305"}, day, "12:00", QStringLiteral("1390000010%1").arg(i),
                                             QStringLiteral("客%1").arg(i));
                ready.arrive_and_wait();
                outs[i] = saveBooking(runOn(station), d);
            }));
            QCOMPARE(int(outs[0].ok()) + int(outs[1].ok()), 1);
            const SaveOutcome& lost = outs[0].ok() ? outs[1] : outs[0];
            QCOMPARE(lost.result, SaveOutcome::Refused);
            QVERIFY(lost.message.startsWith(kNotBookable));
            QCOMPARE(scalar(db, "select count(*) from ydjlkf where ydjl_ydrq=:a1", {day.toString(Qt::ISODate)}),
                     QStringLiteral("1"));
            const int loser = outs[0].ok() ? 1 : 0;
            QCOMPARE(scalar(db, "select count(*) from cust where cust_lxdh=:a1", {QStringLiteral("1390000010%1").arg(loser)}),
                     QStringLiteral("0"));
            // the round's booking goes with its customer, which it names
            QVERIFY(exec(db, "delete from ydjlkf"));
            QVERIFY(exec(db, "delete from cust"));
        }
    }
};

LUME_TEST_MAIN(BookingWriteTest)
#include "test_bookingwrite.moc"
