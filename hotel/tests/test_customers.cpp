// The register of guests against the database: one search for every list of
// it, the photo, the blacklist flag, and the deletion that locks
// the guest, counts what the caller says still names it, and is all or
// nothing with the caller's own writes.
#include <QSqlQuery>

#include <latch>
#include <memory>
#include <stdexcept>

#include "foundation/db/datacontrol.h"
#include "hotel/customers/customers.h"
#include "testsupport/fixtures.h"
#include "testsupport/stations.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::hotel::customers;
using lume::test::exec;
using lume::test::insertRow;
using lume::test::scalar;

namespace {

// The searches below cover this one day from its first to its last second, so a guest's time in
// cust_djnow alone puts them inside or outside the range.
const QDate kDay(2024, 3, 5);

// The names come in the order of the rows, so comparing the list checks the sorting as well as
// which guests were found.
QStringList names(const ResultRows& rows)
{
    QStringList n;
    for (int i = 0; i < rows.size(); ++i) n << rows.text(i, QStringLiteral("cust_xm"));
    return n;
}

// A guest entered by hand: no registration.
bool guest(const QSqlDatabase& db, const QString& key, const QString& name, const QString& sex, const QString& flag,
           const QString& at, const test::Columns& more = {})
{
    test::Columns c = {{"cust_bh", key}, {"cust_khbh", ""}, {"cust_xm", name}, {"cust_xb", sex}, {"cust_djnow", at}};
    // The text "null" leaves cust_hmd out of the insert altogether, while "Y" and "N" are written
    // as given. This is how a test gets a guest whose flag nobody has set.
    if (flag != u"null") c << qMakePair(QStringLiteral("cust_hmd"), flag);
    // The callers pass only columns that c does not hold yet, such as the phone or the address, so
    // no column is named twice in one insert.
    return insertRow(db, "cust", c + more);
}

} // namespace

// Lets a Listed value be a column of QTest's data table. It has to stand outside any namespace and
// before the first addColumn<Listed>.
Q_DECLARE_METATYPE(lume::hotel::customers::Listed)

class TestCustomers : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_db;
    QSqlDatabase db() const { return m_db->db(); }

private Q_SLOTS:
    // QtTest runs this before each test function and before each data row, so the fixed keys such
    // as "1" and "C1" can be used again in each of them. When the check fails here, the test
    // function itself is not run.
    void init()
    {
        m_db = std::make_unique<test::TestDatabase>();
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    }
    void cleanup() { m_db.reset(); }

    // The expected lists follow from the six guests search() enters. By time, newest first, they
    // are 丙 23:59:59, 乙 12:00:00, 丁 08:00:00 and 甲 00:00:00; 戊 and 己 lie outside the day and
    // appear in no row.
    void search_data()
    {
        QTest::addColumn<Listed>("listed");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");   // newest registration first
        QTest::newRow("everyone") << Listed::Everyone << "" << "" << QStringList{"丙", "乙", "丁", "甲"};
        // 丙 has no flag and still counts as off the list, so the condition cannot simply be a
        // match on "N".
        QTest::newRow("everyone off the list, without a flag too") << Listed::OffBlacklist << "" << "" << QStringList{"丙", "乙", "甲"};
        QTest::newRow("the blacklist") << Listed::OnBlacklist << "" << "" << QStringList{"丁"};
        // This text from the choice of sexes means no filter, just as the empty text does; matched
        // literally it would find nobody.
        QTest::newRow("所有宾客 lists both sexes") << Listed::OffBlacklist << "所有宾客" << "" << QStringList{"丙", "乙", "甲"};
        QTest::newRow("women") << Listed::OffBlacklist << "女" << "" << QStringList{"乙"};
        // 丁 is the only guest on the blacklist and is a woman, so list and sex together leave
        // nothing.
        QTest::newRow("men on the blacklist") << Listed::OnBlacklist << "男" << "" << QStringList{};
        // The spaces must be dropped first: 1990 stands inside 110101199001010011, but " 1990 "
        // with its blanks does not.
        QTest::newRow("inside the ID number, trimmed") << Listed::OffBlacklist << "" << " 1990 " << QStringList{"甲"};
        QTest::newRow("company without regard to case") << Listed::OffBlacklist << "" << "acme" << QStringList{"丙"};
        QTest::newRow("phone") << Listed::OffBlacklist << "" << "8002" << QStringList{"乙"};
        // Sex and text must both hold; 长安街1号 is the address of 甲, a man.
        QTest::newRow("address, with the sex") << Listed::OffBlacklist << "男" << "长安街" << QStringList{"甲"};
    }
    // Guests registered at the range's first second count, those at the
    // second after its end do not.
    void search()
    {
        QFETCH(Listed, listed);
        QFETCH(QString, sex);
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QVERIFY(guest(db(), "1", "甲", "男", "N", "2024-03-05 00:00:00",
                      {{"cust_zjbh", "110101199001010011"}, {"cust_dz", "长安街1号"}}));
        QVERIFY(guest(db(), "2", "乙", "女", "N", "2024-03-05 12:00:00", {{"cust_lxdh", "13800028002"}}));
        QVERIFY(guest(db(), "3", "丙", "男", "null", "2024-03-05 23:59:59", {{"cust_dwmc", "ACME 公司"}}));
        QVERIFY(guest(db(), "4", "丁", "女", "Y", "2024-03-05 08:00:00"));
        QVERIFY(guest(db(), "5", "戊", "男", "N", "2024-03-06 00:00:00"));
        QVERIFY(guest(db(), "6", "己", "男", "N", "2024-03-04 23:59:59"));
        // Both ends of the range are the same day, and the end day counts in full: 23:59:59 is
        // found, 00:00:00 of the next day is not.
        CustomerFilter f{DayRange::days(kDay, kDay), listed, sex, text};
        // The leading :: is needed because the fetched list called names hides the function of
        // that name.
        QCOMPARE(::names(findCustomers(db(), f)), names);
    }

    // The flag moves a guest between the two lists; a guest gone meanwhile
    // is reported, not created.
    void blacklistFlag()
    {
        // Starting without a flag shows that setting it also works where there was no earlier
        // value to replace.
        QVERIFY(guest(db(), "1", "甲", "男", "null", "2024-03-05 09:00:00"));
        CustomerFilter f{DayRange::days(kDay, kDay), Listed::OnBlacklist, {}, {}};
        QVERIFY(setBlacklisted(db(), "1", true));
        QCOMPARE(::names(findCustomers(db(), f)), QStringList{"甲"});
        QVERIFY(setBlacklisted(db(), "1", false));
        QCOMPARE(::names(findCustomers(db(), f)), QStringList{});
        // The same filter is turned to the other list, to show that the guest came back there and
        // did not just vanish from the blacklist.
        f.listed = Listed::OffBlacklist;
        QCOMPARE(::names(findCustomers(db(), f)), QStringList{"甲"});
        // An unknown number gives false, and the count of one row afterwards shows that nothing
        // was inserted for it.
        QVERIFY(!setBlacklisted(db(), "gone", true));
        QCOMPARE(scalar(db(), "select count(*) from cust"), QStringLiteral("1"));
    }

    // Reading a photo gives the stored bytes. A guest without a photo and a number that does not
    // exist both give an empty result, so a caller cannot tell these two apart by it.
    void photo()
    {
        const QByteArray jpeg("\xff\xd8\xff\xe0\x00\x10JFIF\x00\xff\xd9", 16);
        QVERIFY(guest(db(), "1", "甲", "男", "N", "2024-03-05 09:00:00"));
        QVERIFY(guest(db(), "2", "乙", "男", "N", "2024-03-05 09:00:00"));
        QSqlQuery q(db());
        q.prepare(QStringLiteral("update cust set cust_zp=:p where cust_bh='1'"));
        q.bindValue(QStringLiteral(":p"), jpeg);
        QVERIFY(q.exec());
        QCOMPARE(customerPhoto(db(), "1"), jpeg);
        QVERIFY(customerPhoto(db(), "2").isEmpty());
        QVERIFY(customerPhoto(db(), "gone").isEmpty());
    }

    // The column reference steers which rows deletion() sets up, counted is the set of references
    // the caller asks to have checked, and result is the expected outcome.
    void deletion_data()
    {
        QTest::addColumn<QString>("reference");   // what names the guest
        QTest::addColumn<int>("counted");
        QTest::addColumn<int>("result");
        // The flags travel through the table as plain ints, joined with a bitwise or, and
        // deletion() turns them back into References.
        const int stays = int(Reference::Registration), bookings = int(Reference::Booking), both = stays | bookings;
        QTest::newRow("nothing names it") << "none" << both << int(DeletionOutcome::Deleted);
        QTest::newRow("an open stay") << "open stay" << stays << int(DeletionOutcome::StillReferred);
        // A stay that is over holds the guest just as an open one does, because the registration
        // still names them.
        QTest::newRow("a departed stay") << "departed stay" << stays << int(DeletionOutcome::StillReferred);
        QTest::newRow("a booking") << "booking" << both << int(DeletionOutcome::StillReferred);
        // a booking names its guest whatever the caller counts: the map of references holds it
        QTest::newRow("a booking, when only stays count") << "booking" << stays << int(DeletionOutcome::StillReferred);
        // With registrations left out of the count, even an open stay does not hold the guest
        // back. The caller therefore decides what protects a guest, except for bookings.
        QTest::newRow("a stay, when only bookings count") << "open stay" << bookings << int(DeletionOutcome::Deleted);
        QTest::newRow("no registration, a stay without one") << "stay without registration" << both
                                                             << int(DeletionOutcome::Deleted);
        QTest::newRow("gone") << "gone" << both << int(DeletionOutcome::Gone);
    }
    // The caller's own write runs in the deletion's transaction, only when
    // the guest goes.
    void deletion()
    {
        QFETCH(QString, reference);
        QFETCH(int, counted);
        QFETCH(int, result);
        // C1 is the key of a guest entered by hand and of the one that is gone; a registered stay
        // replaces it with the key of its own first guest.
        QString key = QStringLiteral("C1");
        if (reference.endsWith(u"stay")) {
            test::StayOptions o;
            o.open = reference != u"departed stay";
            const test::StayKeys keys = test::registerStay(db(), o);
            QVERIFY(keys.ok);
            key = keys.guests.value(0);
            if (reference == u"stay without registration") {
                QVERIFY(exec(db(), "update kfdjxx set Ktdjxx_detailbh=''"));
                QVERIFY(exec(db(), "update cust set cust_khbh=''"));
            }
        } else if (reference != u"gone") {
            // For "gone" no row is written at all, so C1 names nobody. The phone is there so that
            // the callback's third value can be checked at the end.
            QVERIFY(guest(db(), key, "甲", "男", "N", "2024-03-05 09:00:00", {{"cust_lxdh", "139"}}));
            if (reference == u"booking") QVERIFY(insertRow(db(), "Ydjlkf", {{"Ydjl_Bh", "Y1"}, {"Ydjl_khbh", key}}));
        }
        // Filled only by the callback, so an empty list afterwards means that the callback never
        // ran.
        QStringList seen;
        const DeletionOutcome out = deleteCustomer(db(), key, References(counted), [&](QSqlQuery& q, const DeletedCustomer& c) {
            seen << c.number << c.name << c.phone;
            // The insert must go through the q handed in, which belongs to the deletion's
            // transaction; a query of its own would not show that the two share one fate.
            mustExec(q, QStringLiteral("insert into log (log_czy,log_nr) values ('801',:a1)"), {c.name});
        });
        QCOMPARE(int(out.result), result);
        const bool deleted = result == DeletionOutcome::Deleted;
        // The guest's row stays only when the deletion is refused; it is missing both after a
        // deletion and when there was none to begin with.
        QCOMPARE(scalar(db(), "select count(*) from cust where cust_bh=:a1", {key}),
                 deleted || reference == u"gone" ? QStringLiteral("0") : QStringLiteral("1"));
        QCOMPARE(scalar(db(), "select count(*) from log where log_czy='801'"), deleted ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(seen.isEmpty(), !deleted);
        if (reference == u"none") QCOMPARE(seen, (QStringList{"C1", "甲", "139"}));
    }

    // The two rows fail at different points: one inside the caller's callback, the other in the
    // last hook, when the deletion and the callback have both gone through.
    void allOrNothing_data()
    {
        QTest::addColumn<bool>("refusedStatement");
        QTest::newRow("the caller's statement is refused") << true;
        QTest::newRow("a failure after every statement") << false;
    }
    void allOrNothing()
    {
        QFETCH(bool, refusedStatement);
        QVERIFY(guest(db(), "C1", "甲", "男", "N", "2024-03-05 09:00:00"));
        const DeletionOutcome out = deleteCustomer(
            db(), "C1", Reference::Registration | Reference::Booking,
            [&](QSqlQuery& q, const DeletedCustomer&) {
                // This insert goes through in both rows. Without it the empty log at the end would
                // prove nothing about the rollback.
                mustExec(q, QStringLiteral("insert into log (log_czy,log_nr) values ('801','x')"));
                // The overlong value is there to make the database refuse this second insert once
                // the first one is already in the transaction.
                if (refusedStatement) mustExec(q, QStringLiteral("insert into log (log_czy) values (:a1)"), {QString(300, u'x')});
            },
            [] { throw std::runtime_error("after the last statement"); });
        // Neither the refused statement nor the exception leaves deleteCustomer(); both come back
        // as Failed with a text in error.
        QCOMPARE(out.result, DeletionOutcome::Failed);
        QVERIFY(!out.error.isEmpty());
        QCOMPARE(scalar(db(), "select count(*) from cust"), QStringLiteral("1"));
        QCOMPARE(scalar(db(), "select count(*) from log where log_czy='801'"), QStringLiteral("0"));
    }

    // Two stations delete one guest at the same moment: one deletes it, the
    // other is told it is gone; neither fails.
    void twoStationsDeleteOneGuest()
    {
        // Who gets the lock first is left to chance here, so the race is run five times, with a
        // new guest each time.
        for (int round = 0; round < 5; ++round) {
            const QString key = QStringLiteral("G%1").arg(round);
            QVERIFY(guest(db(), key, "钱七", "男", "N", "2024-03-05 09:00:00"));
            std::latch ready(2);
            // Each station writes only its own slot, so the list needs no lock. The -1 keeps a
            // slot nobody filled from passing as an outcome.
            QList<int> results(2, -1);
            QVERIFY(test::runStations(*m_db, 2, [&](int i, QSqlDatabase station) {
                // Neither station goes on until both have their connection and stand here, which
                // brings the two deletions close together.
                ready.arrive_and_wait();
                results[i] = deleteCustomer(station, key, Reference::Registration | Reference::Booking).result;
            }));
            // With two results, one Deleted and one Gone leave no room for a Failed, so a deadlock
            // or an error would show here.
            QCOMPARE(results.count(DeletionOutcome::Deleted), 1);
            QCOMPARE(results.count(DeletionOutcome::Gone), 1);
        }
    }
    // A writer that locks the guest before naming it: a deletion at the same
    // moment waits for it, then sees the new row and refuses; a guest gone
    // before the lock is reported, so the writer never names it.
    void namingWhileDeleting()
    {
        QVERIFY(guest(db(), "C1", "甲", "男", "N", "2024-03-05 09:00:00"));
        std::latch locked(1);
        bool named = false;
        int deletion = -1;
        QVERIFY(test::runStations(*m_db, 2, [&](int i, QSqlDatabase station) {
            if (i == 1) {
                // The deletion may start only once the other station holds the guest's lock;
                // otherwise it could win and leave nobody to name.
                locked.wait();
                deletion = deleteCustomer(station, "C1", Reference::Booking).result;
                return;
            }
            const WriteOutcome w = runInOneTransaction(station, "naming a guest", [&](QSqlQuery& q) {
                // Returning false gives up the transaction before anything is written; the lock
                // has to come first, as a booking inserted before it could name a guest who is
                // just being deleted.
                if (!lockForNaming(q, "C1")) return false;
                mustExec(q, QStringLiteral("insert into Ydjlkf (Ydjl_Bh,Ydjl_khbh) values ('Y1','C1')"));
                return true;
            }, [&] {
                // By now the lock is held and the booking is written but not committed. Letting
                // the deletion start and then holding on until it waits forces the overlap,
                // instead of hoping for it.
                locked.count_down();
                test::holdUntilAnotherWaits(station);
            });
            named = w.ok();
        }));
        QVERIFY(named);
        // The deletion got the lock after the commit and still found the booking, so it counts
        // references after locking and not before.
        QCOMPARE(deletion, int(DeletionOutcome::StillReferred));
        QCOMPARE(scalar(db(), "select count(*) from cust where cust_bh='C1'"), QStringLiteral("1"));

        QSqlQuery q(db());
        QVERIFY(!lockForNaming(q, "gone"));
    }
};

LUME_TEST_MAIN(TestCustomers)
#include "test_customers.moc"
