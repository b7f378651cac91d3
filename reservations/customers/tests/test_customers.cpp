// The reservations program's customers: one phone per customer, and a
// deletion that needs its right, is refused while a stay or a booking names
// the customer, and leaves a log row.
#include <latch>

#include "foundation/base/clock.h"
#include "reservations/bookings/tests/bookingfixture.h"
#include "reservations/customers/customers.h"
#include "testsupport/fixtures.h"
#include "testsupport/stations.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace bookingfixture;
using lume::test::exec;
using lume::test::scalar;
using lume::test::TestDatabase;

namespace {

// Exercises the customer functions directly against a new TestDatabase per case, with the clock
// fixed so that stored times and booking dates agree. Customers are entered through saveCustomer()
// itself and their generated number is read back by phone; an empty string from this helper means
// the save was refused. Results are checked twice, in the returned outcome and by counting rows,
// so a refusal that still wrote something would be noticed. The last case runs two stations at
// once and steers which of them holds the customer first.
QString added(const RunValues& run, const QString& phone, const QString& name, const QString& sex = QStringLiteral("男"))
{
    CustomerFields f;
    f.phone = phone;
    f.name = name;
    f.sex = sex;
    if (!saveCustomer(run, f).ok) return {};
    return scalar(run.db, "select cust_bh from cust where cust_lxdh=:a1", {phone});
}

} // namespace

class CustomersTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::set(kNow); }
    // Runs after each case, failed ones included, so the fixed time does not leak into the next.
    void cleanup() { Clock::reset(); }

    void phoneBelongsToOne()
    {
        TestDatabase t;
        const RunValues run = runOn(t.db());
        const QString a = added(run, "13900000001", "甲");
        QVERIFY(!a.isEmpty());
        QVERIFY(!added(run, "13900000002", "乙").isEmpty());
        // The braces fill the fields in declaration order: number, phone, name, sex, company,
        // remark. Here the first customer asks for the second one's phone.
        CustomerFields f{a, "13900000002", "甲", "男", "", ""};
        CustomerOutcome out = saveCustomer(run, f);
        QVERIFY(!out.ok);
        QCOMPARE(out.message, QStringLiteral("联系电话已存在,请更换其它联系电话"));
        QCOMPARE(out.focus, CustomerOutcome::Phone);
        // Saving with an unchanged phone must pass, which shows that the query leaves out the
        // customer's own row.
        f.phone = QStringLiteral("13900000001");   // its own phone
        f.company = QStringLiteral("某公司");
        QVERIFY(saveCustomer(run, f).ok);
        // The company comes from the change and 801 from the insert, so the update is shown to
        // leave cust_user as it was.
        QCOMPARE(scalar(t.db(), "select cust_dwmc||':'||cust_user from cust where cust_bh=:a1", {a}), QStringLiteral("某公司:801"));
        // A single space stands for an empty field and shows that trimming comes before the check.
        // The next line uses a phone nobody has, since a used one would be refused before the name
        // is looked at.
        QCOMPARE(saveCustomer(run, CustomerFields{{}, " ", "丙", "男", "", ""}).message, QStringLiteral("请输入联系电话"));
        QCOMPARE(saveCustomer(run, CustomerFields{{}, "13900000003", " ", "男", "", ""}).message, QStringLiteral("请输入客户姓名"));
    }

    // Typed texts held to cust's columns, the field named; a phone holding
    // NUL is no duplicate of anyone's. Nothing is written.
    void textsHeldToTheirColumns_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focus");
        // The phone is only four characters long, so its NUL is the one thing that can be refused.
        QTest::newRow("phone with NUL") << QStringLiteral("139") + QChar(0) << "甲" << "" << ""
                                        << "联系电话含有不能保存的字符！" << int(CustomerOutcome::Phone);
        // Each length row is exactly one character over its limit: 31 for 30, 51 for 50 and 101
        // for 100.
        QTest::newRow("phone too long") << QString(31, u'1') << "甲" << "" << "" << "联系电话不能超过30个字符！"
                                        << int(CustomerOutcome::Phone);
        // The limits count characters, not bytes; the name and company rows use Chinese
        // characters, which take several bytes each in UTF-8.
        QTest::newRow("name too long") << "13900000005" << QString(51, u'甲') << "" << ""
                                       << "客户姓名不能超过50个字符！" << int(CustomerOutcome::Name);
        QTest::newRow("company too long") << "13900000005" << "甲" << QString(101, u'司') << ""
                                          << "单位名称不能超过100个字符！" << int(CustomerOutcome::Company);
        QTest::newRow("remark with a control") << "13900000005" << "甲" << "" << QStringLiteral("x") + QChar(0x7f)
                                               << "备注信息含有不能保存的字符！" << int(CustomerOutcome::Remark);
    }
    void textsHeldToTheirColumns()
    {
        QFETCH(QString, phone);
        QFETCH(QString, name);
        QFETCH(QString, company);
        QFETCH(QString, remark);
        TestDatabase t;
        const RunValues run = runOn(t.db());
        const CustomerOutcome out = saveCustomer(run, CustomerFields{{}, phone, name, "男", company, remark});
        QVERIFY(!out.ok);
        QTEST(out.message, "message");
        QTEST(int(out.focus), "focus");
        // The database starts without customers, so a count of 0 proves that the refused save
        // inserted nothing.
        QCOMPARE(scalar(t.db(), "select count(*) from cust"), QStringLiteral("0"));
    }

    void deletion_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("message");
        // An empty message stands for success throughout this table. The second row differs from
        // this one in a single digit of the rights string.
        QTest::newRow("free to delete") << "2222222222222" << "none" << "";
        QTest::newRow("without the right") << "2222222221222" << "none" << "您无此操作权限";
        // This string holds the same digit as the full one, so the refusal comes from its length:
        // a right beyond the end of the string is not granted.
        QTest::newRow("a short rights string") << "222" << "none" << "您无此操作权限";
        QTest::newRow("a booking names it") << "2222222222222" << "booking" << "此宾客有入住登记或预订记录，不能删除！";
        QTest::newRow("a guest of a stay") << "2222222222222" << "stay" << "此宾客有入住登记或预订记录，不能删除！";
        QTest::newRow("deleted meanwhile") << "2222222222222" << "gone" << "此宾客信息已被删除，请刷新后再操作";
    }
    void deletion()
    {
        QFETCH(QString, rights);
        QFETCH(QString, reference);
        TestDatabase t;
        const QSqlDatabase db = t.db();
        QString number;
        if (reference == u"booking") {
            // Saving a booking also enters its customer, whose number comes back in the outcome.
            const SaveOutcome out = saveBooking(runOn(db), draft({"B301"}, QDate(2024, 3, 6), "12:00"));
            QVERIFY(out.ok());
            number = out.customerNo;
        } else if (reference == u"stay") {
            lume::test::StayOptions stay;
            stay.openedAt = kNow;
            const auto keys = lume::test::registerStay(db, stay);
            QVERIFY(!keys.registration.isEmpty());
            // The stay's customer is found by the registration key in cust_khbh, because
            // registerStay() is not asked for the customer number here.
            number = scalar(db, "select cust_bh from cust where cust_khbh=:a1", {keys.registration});
        } else if (reference == u"gone") {
            // A number that never had a row behaves like one deleted by another station in the
            // meantime.
            number = QStringLiteral("nobody");
        } else {
            number = added(runOn(db), "13900000001", "甲");
        }
        QVERIFY(!number.isEmpty());
        const CustomerOutcome out = deleteCustomer(runOn(db, rights), number);
        QTEST(out.message, "message");
        QCOMPARE(out.ok, out.message.isEmpty());
        // The row is absent after a success and in the "gone" case, which never had one; after any
        // other refusal it must still be there.
        QCOMPARE(scalar(db, "select count(*) from cust where cust_bh=:a1", {number}), out.ok || reference == u"gone" ? "0" : "1");
        // A log row may exist only for a completed deletion, so refusals must leave the count at
        // 0.
        QCOMPARE(scalar(db, "select count(*) from log where log_czy='801' and log_nr like '删除宾客信息%'"), out.ok ? "1" : "0");
    }
    void bookingWhileDeleting_data()
    {
        QTest::addColumn<bool>("bookingFirst");
        QTest::addColumn<bool>("numberKnown");   // the window's phone look-up found the customer
        // Both orders are crossed with both ways of naming the customer, because a booking that
        // brings a number and one that has to search by phone reach the customer differently.
        QTest::newRow("booking first, customer found by phone") << true << false;
        QTest::newRow("booking first, number from the window") << true << true;
        QTest::newRow("deletion first, number from the window") << false << true;
        QTest::newRow("deletion first, customer found by phone") << false << false;
    }
    // A booking saved while another station deletes its customer: whichever
    // locks the customer first goes through and the other sees its result, so
    // no booking ever names a customer that is gone.
    void bookingWhileDeleting()
    {
        QFETCH(bool, bookingFirst);
        QFETCH(bool, numberKnown);
        TestDatabase t;
        const QString number = added(runOn(t.db()), "13900000001", "甲");
        QVERIFY(!number.isEmpty());
        // Opened by the station that goes first, from its hook before the commit, so the other
        // starts only while that transaction is still open.
        std::latch first(1);
        SaveOutcome booking;
        CustomerOutcome deletion;
        // The connection is copied into the returned hook, because the parameter is gone by the
        // time the hook runs. The latch is taken by reference and outlives both stations.
        const auto holdFirst = [&](const QSqlDatabase& db) {
            return [&first, db] {
                first.count_down();
                lume::test::holdUntilAnotherWaits(db);
            };
        };
        QVERIFY(lume::test::runStations(t, 2, [&](int i, QSqlDatabase db) {
            // Station 0 books and station 1 deletes. With bookingFirst true, the comparison is
            // false for 0, which goes ahead, and true for 1, which waits; with false the roles
            // swap.
            if ((i == 0) != bookingFirst) first.wait();
            if (i == 0) {
                BookingDraft d = draft({"B301"}, QDate(2024, 3, 6), "12:00");
                if (numberKnown) d.customerNo = number;
                booking = saveBooking(runOn(db), d, bookingFirst ? holdFirst(db) : BeforeCommit());
            } else {
                deletion = deleteCustomer(runOn(db), number, bookingFirst ? BeforeCommit() : holdFirst(db));
            }
        }));
        // The booking succeeds in either order. If the deletion came first, the booking gets a
        // customer with another number, which the comparison of numbers below checks.
        QVERIFY(booking.ok());
        QCOMPARE(deletion.message, bookingFirst ? kCustomerInUse : QString());
        QCOMPARE(booking.customerNo == number, bookingFirst);
        // Counts bookings whose customer has no row in cust, the state that the locking has to
        // prevent.
        QCOMPARE(scalar(t.db(), "select count(*) from Ydjlkf where Ydjl_khbh not in (select cust_bh from cust)"),
                 QStringLiteral("0"));
        QCOMPARE(scalar(t.db(), "select count(*) from Ydjlkf where Ydjl_khbh=:a1", {booking.customerNo}), QStringLiteral("1"));
    }
};

LUME_TEST_MAIN(CustomersTest)
#include "test_customers.moc"
