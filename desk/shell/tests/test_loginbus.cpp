// The operator login asking another station over the real LAN bus (loopback).
#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>

#include "foundation/auth/passworddigest.h"
#include "desk/domain/session.h"
#include "desk/shell/mainwindow.h"
#include "foundation/db/routines.h"
#include "foundation/platform/lanbus.h"
#include "foundation/db/datacontrol.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"
#include "foundation/ui/loginhost.h"
#include "foundation/ui/loginwindow.h"

using namespace lume;

namespace {

// The main window's side of the login, on a real bus.
class BusStation : public LoginHost {
public:
    // Keeps only a reference, so the bus has to outlive the station. The login reaches the LAN
    // solely through the two forwarding overrides below, and the labels are dropped.
    explicit BusStation(LanBus& bus) : m_bus(bus) {}
    void setSiteLabel(const QString&) override {}
    void setOperatorLabel(const QString&) override {}
    void probeDuplicateLogin(const QString& code) override { m_bus.probeDuplicateLogin(code); }
    QString duplicateLoginReply() const override { return m_bus.duplicateLoginReply(); }
private:
    LanBus& m_bus;
};

} // namespace

// The slots share nothing: each builds its own database, messages and stations, so stations left
// from one test cannot answer in the next.
class TestLoginBus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refusedWhileAnotherStationHasTheOperator();
    void refusedStationNeverAnswersForTheRefusedOperator();
};

// Logs in twice with the same window, first while the other station reports 6101 and then after it
// reports nobody.
void TestLoginBus::refusedWhileAnotherStationHasTheOperator()
{
    test::TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    test::FakeMessages msg;
    QSqlQuery q = newQuery(db.db());
    QVERIFY2(ExecWithParams(q, "insert into czqx (czqx_bh,czqx_mc,Czqx_fun) values ('B1','总线组','1121111')"),
             qPrintable(q.lastError().text()));
    QVERIFY2(ExecWithParams(q, "insert into czy (czy_bh,czy_mc,czy_mm,czy_qx,czy_zt) values ('6101','总线员',:a1,'B1','Y')",
                            {PasswordDigest("pw")}),
             qPrintable(q.lastError().text()));

    // Another station on this machine where 6101 is logged in.
    LanBus other;
    QString otherOperator = "6101";
    other.setStationAddress("127.77.0.1");
    other.setOperatorSource([&] { return otherOperator; });
    LanBus mine;
    mine.setStationAddress("127.77.0.2");
    QVERIFY(other.open());
    QVERIFY(mine.open());
    QCOMPARE(mine.destinationHost(), QStringLiteral("127.255.255.255"));

    BusStation station(mine);
    LoginSettings s;
    s.probeWaitMs = 600;
    ConnectionValues connection;
    LoginWindow login(db.db(), connection, &station, s);
    login.show();
    login.codeEdit->setText("6101");
    login.passwordEdit->setText("pw");
    // The checks follow with no event loop run between, so the probe, the wait for an answer and
    // the verdict all have to happen inside logIn().
    login.logIn();
    QCOMPARE(msg.texts(), QStringList{"此用户名已经有人在用，不能重复登陆！"});
    // This answer stays stored in the bus after the refusal, which makes the second login below a
    // real test of a leftover reply.
    QCOMPARE(mine.duplicateLoginReply(), QStringLiteral("6101||"));
    QVERIFY(login.isVisible());
    QVERIFY(!login.account());

    // The other station logs out; the remembered answer does not refuse again.
    otherOperator.clear();
    // Neither field is filled again, so this also needs a refused login to keep the typed code and
    // password.
    login.logIn();
    QCOMPARE(msg.texts().size(), 1);
    QCOMPARE(login.outcome(), LoginOutcome::Granted);
    QVERIFY(login.account());
    // The value comes from Czqx_fun of group B1, which the operator row names in czy_qx.
    QCOMPARE(login.account()->modules, QStringLiteral("1121111"));
}

// Uses a real main window as login host. The refused code must reach neither the session nor the
// answers this station later gives to others.
void TestLoginBus::refusedStationNeverAnswersForTheRefusedOperator()
{
    test::TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    test::FakeMessages msg;   // Yes to the data-server question of the main window
    QSqlQuery q = newQuery(db.db());
    QVERIFY2(ExecWithParams(q, "insert into czqx (czqx_bh,czqx_mc,Czqx_fun) values ('B1','总线组','1121111')"),
             qPrintable(q.lastError().text()));
    const QString op = "insert into czy (czy_bh,czy_mc,czy_mm,czy_qx,czy_zt) values (:a1,'总线员',:a2,'B1','Y')";
    QVERIFY2(ExecWithParams(q, op, {"6101", PasswordDigest("pw")}), qPrintable(q.lastError().text()));
    QVERIFY2(ExecWithParams(q, op, {"6102", PasswordDigest("pw")}), qPrintable(q.lastError().text()));

    // A station that claims 6101 and answers the probe for it.
    QString forged = "6101";
    LanBus forger;
    forger.setStationAddress("127.77.0.1");
    forger.setOperatorSource([&] { return forged; });
    QVERIFY(forger.open());

    desk::Session session(db.db());
    desk::MainWindow mine(session);
    LoginSettings s;
    s.probeWaitMs = 600;
    s.requiredModule = 3;
    LoginWindow login(session.db, session.connection, &mine, s);
    login.show();
    login.codeEdit->setText("6101");
    login.passwordEdit->setText("pw");
    login.logIn();
    // Only the last text is compared, because the main window may have asked its data-server
    // question before.
    QCOMPARE(msg.texts().last(), QStringLiteral("此用户名已经有人在用，不能重复登陆！"));
    QVERIFY(!login.account());
    QVERIFY(session.account.code != u"6101");
    QVERIFY(session.account.modules.isEmpty());

    // The forger has to fall silent here. If it still claimed 6101, it would answer the third
    // station below and the final comparison would fail.
    forged.clear();

    // Another operator logs in on the refused station, as the start-up does.
    login.codeEdit->setText("6102");
    login.logIn();
    QCOMPARE(login.outcome(), LoginOutcome::Granted);
    // The login window only hands out the account. It is copied into the session before the window
    // is told that somebody is logged in.
    session.account = *login.account();
    mine.setLoggedIn(true);

    // A third station asks for 6101, then for 6102: only 6102 is answered.
    LanBus prober;
    prober.setStationAddress("127.77.0.3");
    QVERIFY(prober.open());
    // The spy has to exist before the probes go out, or an early answer would be missed.
    QSignalSpy heard(&prober, &LanBus::packetHandled);
    // 6101 is asked first, so the wait for the answer to 6102 also gives a wrong answer to 6101
    // time to arrive.
    QVERIFY(prober.probeDuplicateLogin("6101"));
    QVERIFY(prober.probeDuplicateLogin("6102"));
    QStringList answers;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // The condition is polled again and again over the same growing spy, so the list
            // starts empty on each pass to avoid counting an answer twice. The closing bar is part
            // of the filter: "6102|" is taken, a bare "6102" is not.
            answers.clear();
            for (const QList<QVariant>& p : heard)
                if (p.value(0).toString() == u"2011" && p.value(2).toString().endsWith(u'|'))
                    answers << p.value(2).toString();
            return answers.contains(QStringLiteral("6102|"));
        }(),
        5000);
    QCOMPARE(answers, QStringList{"6102|"});
}

LUME_TEST_MAIN(TestLoginBus)
#include "test_loginbus.moc"
