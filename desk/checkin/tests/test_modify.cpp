// Modify check-in: the open stay loaded into the registration, changed and
// written back without touching the deposit or doubling a row.
#include "desk/checkin/addrooms.h"
#include "desk/checkin/checkincommit.h"
#include "checkinfixture.h"
#include "foundation/base/clock.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk::checkin;
using namespace checkinfixture;
using lume::test::TestDatabase;

namespace {

// Comparing these row counts before and after a modify reveals doubled or lost rows, but not
// changed values, which need their own checks. The table name is put into the text because SQL
// cannot bind an identifier.
QString counts(const QSqlDatabase& db)
{
    QStringList out;
    for (const char* t : {"kfdjxx", "xfxxkf", "xfxxcfkf", "cust", "kfzl", "khtx", "zdfkmxkf", "unionsplit"})
        out << scalar(db, QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(t)));
    return out.join(u',');
}

} // namespace

// The tests share one path: prepare() fills the work rows, commitNewCheckIn stores the stay,
// clearWorkRows empties the work rows, loadForModify fills them again from the stored stay, and
// commitModify writes them back.
class ModifyTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::set(kNow, true); }
    void cleanup() { Clock::reset(); }

    void roundTrip()
    {
        TestDatabase t;
        QVERIFY(seedPayersAndItems(t.db()));
        const CheckInContext ctx = station(t.db());
        RegistrationFields f = prepare(ctx, {"B320"}, 2);
        // Gives the room an extra-bed fee of 50, which is stored as a charge line of its own. The
        // modify has to keep that line while it rewrites the room charge.
        QVERIFY(exec(t.db(), "update kfzl_temp set kfzl_mrf='Y', kfzl_jcf=50"));
        f.staffName = QString();
        QVERIFY(commitNewCheckIn(ctx, f).outcome.ok);
        // With the first operator's work rows gone, what the load returns must come from the
        // stored stay.
        clearWorkRows(ctx);
        const QString before = counts(t.db());

        // Another operator modifies: the loaded rows are theirs to clear.
        const CheckInContext other = station(t.db(), "7777");
        LoadedStay loaded = loadForModify(other, "B320");
        QVERIFY(loaded.found);
        QCOMPARE(loaded.fields.registrationNo, f.registrationNo);
        QCOMPARE(loaded.fields.billNumber, QStringLiteral("JZ202403050001"));
        QCOMPARE(loaded.fields.deposit, QStringLiteral("300.00"));
        QCOMPARE(loaded.fields.reminderDate, QDate(2024, 3, 6));
        QCOMPARE(loaded.fields.reminderTime, QTime(7, 0));
        QCOMPARE(loaded.fields.mainGuest.name, QStringLiteral("客人1"));
        QList<RoomRow> rooms = loadRooms(t.db(), f.registrationNo);
        QCOMPARE(rooms.size(), 1);
        // The loaded room row carries the stay's own key, the same one that is later handed to
        // commitModify.
        QCOMPARE(rooms[0].key, loaded.stayKey);
        QCOMPARE(rooms[0].owner, QStringLiteral("7777"));
        QList<GuestRow> guests = loadGuests(t.db(), f.registrationNo);
        QCOMPARE(guests.size(), 2);

        // Change the room's price to 180 and the second guest's name; a deposit
        // typed into the field is not the modify's to write.
        AddRoomsChoice c = choiceFromRow(rooms[0]);
        // The new price has to arrive in two places, the stay's row and its 房间费 line, while the
        // 加床费 line stays at 50.00.
        c.price = QStringLiteral("180");
        QVERIFY(changeRoom(other, c).ok);
        GuestEntry e = guests[1].entry;
        e.name = QStringLiteral("改名");
        QVERIFY(updateGuest(t.db(), guests[1].key, e).ok);
        RegistrationFields m = loaded.fields;
        // 999 differs from the stored 300, so a modify that wrote the field would show up in the
        // stay's deposit or in the payment line.
        m.deposit = QStringLiteral("999");
        // There are only two guest rows, so the 3 found in both the stay and ctxxkf shows that the
        // typed count is stored, not the number of rows.
        m.guestCount = QStringLiteral("3");
        const CommitResult r = commitModify(other, m, loaded.stayKey, "B320");
        QVERIFY2(r.outcome.ok, qPrintable(r.outcome.message));

        QCOMPARE(scalar(t.db(), "select Ktdjxx_dzfj||':'||Ktdjxx_yfk||':'||Ktdjxx_jdrs from kfdjxx"),
                 QStringLiteral("180.00:300.00:3"));
        QCOMPARE(scalar(t.db(), "select string_agg(xfxx_xmmc||':'||xfxx_xmdj||':'||xfxx_xfje, ',' order by xfxx_xmmc) "
                                "from xfxxkf where xfxx_xflx='F'"),
                 QStringLiteral("加床费:50.00:50.00,房间费:180.00:180.00"));
        QCOMPARE(scalar(t.db(), "select string_agg(cust_xm, ',' order by cust_xm) from cust"),
                 QStringLiteral("客人1,改名"));
        QCOMPARE(scalar(t.db(), "select ctxx_lbrs from ctxxkf where ctxx_bh='B320'"), QStringLiteral("3"));
        QCOMPARE(scalar(t.db(), "select zdfkmx_fkje from zdfkmxkf"), QStringLiteral("300.00"));
        // The same counts as after the check-in: the rows were replaced or updated, not added to.
        QCOMPARE(counts(t.db()), before);

        // A second load starts from the stored rows again, without doubles.
        QVERIFY(loadForModify(other, "B320").found);
        // The work rows of the first load were not cleared by the test, so the load itself must
        // not add a second set to them.
        QCOMPARE(loadGuests(t.db(), f.registrationNo).size(), 2);
        QCOMPARE(loadRooms(t.db(), f.registrationNo).size(), 1);
        clearRegistrationWorkRows(t.db(), f.registrationNo);
        QCOMPARE(scalar(t.db(), "select count(*) from cust_temp"), QStringLiteral("0"));
    }

    void failureLeavesTheStay_data() { failureKinds(); }
    void failureLeavesTheStay()
    {
        QFETCH(bool, refusedStatement);
        TestDatabase t;
        const CheckInContext ctx = station(t.db());
        RegistrationFields f = prepare(ctx, {"B321"}, 1);
        QVERIFY(commitNewCheckIn(ctx, f).outcome.ok);
        clearWorkRows(ctx);
        LoadedStay loaded = loadForModify(ctx, "B321");
        QVERIFY(loaded.found);
        // A changed remark gives the modify something to write, so a partly kept modify would
        // differ from the snapshot.
        loaded.fields.remark = QStringLiteral("新备注");
        // The check-in has already stored a reminder with this text, so without "not valid" adding
        // the constraint would itself fail. It then stops the modify when that writes the reminder
        // again.
        if (refusedStatement)
            QVERIFY(exec(t.db(), "alter table khtx add constraint lume_refuse check (khtx_txnr <> '叫早') not valid"));
        const QStringList before = snapshot(t.db());
        // In the other case the callback throws after the last statement, and everything written
        // up to then must be rolled back.
        const CommitResult r = commitModify(ctx, loaded.fields, loaded.stayKey, "B321", [&] {
            if (!refusedStatement) throw std::runtime_error("after the last statement");
        });
        QVERIFY(!r.outcome.ok);
        QCOMPARE(r.outcome.message, QStringLiteral("修改房间失败!"));
        QCOMPARE(snapshot(t.db()), before);
    }

    // prepare() fills only work rows, so B322 has no stored stay. The load reports that nothing
    // was found, and a commit with an empty stay key is refused with a message of its own.
    void noOpenStay()
    {
        TestDatabase t;
        const CheckInContext ctx = station(t.db());
        QVERIFY(!loadForModify(ctx, "B322").found);
        RegistrationFields f = prepare(ctx, {"B322"}, 1);
        const CommitResult r = commitModify(ctx, f, QString(), "B322");
        QCOMPARE(r.outcome.message, QStringLiteral("查找开房信息异常,请尝试重新修改台头操作!"));
    }

    void emptyReminderKeepsTheStoredOne()
    {
        TestDatabase t;
        const CheckInContext ctx = station(t.db());
        RegistrationFields f = prepare(ctx, {"B323"}, 1);
        QVERIFY(commitNewCheckIn(ctx, f).outcome.ok);
        clearWorkRows(ctx);
        LoadedStay loaded = loadForModify(ctx, "B323");
        // An emptied reminder text does not delete the reminder: the stored 叫早 is still there
        // after the commit.
        loaded.fields.reminderText.clear();
        QVERIFY(commitModify(ctx, loaded.fields, loaded.stayKey, "B323").outcome.ok);
        QCOMPARE(scalar(t.db(), "select khtx_txnr from khtx"), QStringLiteral("叫早"));
    }
};

LUME_TEST_MAIN(ModifyTest)
#include "test_modify.moc"
