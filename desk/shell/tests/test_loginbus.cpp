// The operator login asking another station over the real LAN bus (loopback).
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>

#include "foundation/auth/passworddigest.h"
#include "foundation/auth/runvalues.h"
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
    explicit BusStation(LanBus& bus) : m_bus(bus) {}
    void setSiteLabel(const QString&) override {}
    void setOperatorLabel(const QString&) override {}
    void probeDuplicateLogin(const QString& code) override { m_bus.probeDuplicateLogin(code); }
    QString duplicateLoginReply() const override { return m_bus.duplicateLoginReply(); }
private:
    LanBus& m_bus;
};

} // namespace

class TestLoginBus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refusedWhileAnotherStationHasTheOperator();
};

void TestLoginBus::refusedWhileAnotherStationHasTheOperator()
{
    test::TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    test::FakeMessages msg;
    resetRunValues();
    QSqlQuery q = newQuery(db.db());
    QVERIFY2(ExecWithParams(q, "insert into czqx (czqx_bh,czqx_mc,Czqx_fun) values ('B1','总线组','1121111')"),
             qPrintable(q.lastError().text()));
    QVERIFY2(ExecWithParams(q, "insert into czy (czy_bh,czy_mc,czy_mm,czy_qx,czy_zt) values ('6101','总线员',:a1,'B1','Y')",
                            {PasswordDigest("pw")}),
             qPrintable(q.lastError().text()));

    // Another station on this machine where 6101 is logged in.
    LanBus other;
    QString otherOperator = "6101";
    other.setStationAddress("10.77.0.1");
    other.setOperatorSource([&] { return otherOperator; });
    LanBus mine;
    mine.setStationAddress("10.77.0.2");
    QVERIFY(other.open());
    QVERIFY(mine.open());
    QCOMPARE(mine.destinationHost(), QStringLiteral("127.255.255.255"));

    BusStation station(mine);
    LoginSettings s;
    s.probeWaitMs = 600;
    LoginWindow login(db.db(), &station, s);
    login.show();
    login.edit1->setText("6101");
    login.Edit2->setText("pw");
    login.BtnDlClick();
    QCOMPARE(msg.texts(), QStringList{"此用户名已经有人在用，不能重复登陆！"});
    QCOMPARE(mine.duplicateLoginReply(), QStringLiteral("6101||"));
    QVERIFY(login.isVisible());
    QVERIFY(run().OperatorRights.isEmpty());

    // The other station logs out; the remembered answer does not refuse again.
    otherOperator.clear();
    login.BtnDlClick();
    QCOMPARE(msg.texts().size(), 1);
    QCOMPARE(login.outcome(), LoginOutcome::Granted);
    QCOMPARE(run().OperatorRights, QStringLiteral("1121111"));
    resetRunValues();
}

LUME_TEST_MAIN(TestLoginBus)
#include "test_loginbus.moc"
