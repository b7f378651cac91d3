// A branch of a chain: Cardlume, started as the desk starts it, reads the
// branch's chain settings and sends its top-ups to the head office once;
// with the head office out of reach a top-up stops, writing nothing; one it
// decided but could not send waits in its queue with the desk's own
// operations until the desk's chain monitor uploads both, and the head
// office's card then holds each top-up once; a
// desk row the head office refuses does not keep Cardlume's from going. A
// bill's row in Cardlume's queue is not copied by either program.
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

#include "desk/accounts/ui/chainmonitorwindow.h"
#include "desk/domain/session.h"
#include "desk/shell/programlaunches.h"
#include "foundation/base/clock.h"
#include "hotel/chain/chainlink.h"
#include "hotel/members/membermoney.h"
#include "membership/domain/membersession.h"
#include "membership/members/ui/topupdialog.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/headoffice.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using lume::test::insertRow;
using lume::test::scalar;
using lume::test::TestDatabase;

namespace {

const QDateTime kNow(QDate(2024, 3, 5), QTime(9, 0, 0));

bool seedCard(const QSqlDatabase& db, const QString& balance)
{
    return insertRow(db, "hyjb", {{"hyjb_bh", "G1"}, {"hyjb_mc", "金卡"}})
           && insertRow(db, "hy",
                        {{"hy_bh", "VIP8"}, {"hy_mc", "周会员"}, {"hy_lxbh", "cz"}, {"hy_zt", "正常"}, {"hy_jb", "金卡"},
                         {"hy_jbbh", "G1"}, {"hy_kye", balance}, {"hy_ljcz", "0"}});
}

// Bill ZD1 of 100.00 paid from card VIP8.
bool seedBill(const QSqlDatabase& db)
{
    return insertRow(db, "zdjlkf",
                     {{"zdjl_zdh", "ZD1"}, {"zdjl_xfje", "100"}, {"zdjl_ssje", "100"}, {"zdjl_hybh", "VIP8"}})
           && insertRow(db, "zdfkmxkf",
                        {{"zdfkmx_bh", "ZD1-1"}, {"zdfkmx_zdh", "ZD1"}, {"zdfkmx_fkfs", "储值卡"}, {"zdfkmx_fkje", "100"},
                         {"zdfkmx_hybh", "VIP8"}});
}

// A branch and its head office (VIP8 holds 500.00 there), the desk's
// session, and Cardlume started as the desk starts it.
struct ChainedBranch {
    TestDatabase branch{QStringLiteral("suite-branch")};
    TestDatabase office{QStringLiteral("suite-office")};
    std::unique_ptr<desk::Session> desk;
    membership::MemberSession card;
    bool started = false;

    ChainedBranch()
    {
        if (!branch.isValid() || !office.isValid() || !seedCard(branch.db(), "0") || !seedCard(office.db(), "500"))
            return;
        const test::TestServer server = test::testServer();
        if (!test::pointAtHeadOffice(branch.db(), office, QStringLiteral("SH02"))) return;
        desk = test::deskSession(branch.db());
        desk->connection.server = server.serverName();
        desk->connection.password = server.password;
        desk->connection.catalogue = branch.name();
        desk->account.code = QStringLiteral("801");
        // a started program acts only for an operator who exists
        if (!insertRow(branch.db(), "czy", {{"czy_bh", "801"}, {"czy_mc", "收银员"}, {"czy_qx", "1001"}, {"czy_zt", "Y"}}))
            return;
        desk->account.rightFlags.insert(QStringLiteral("kf_hygl"), QStringLiteral("222222222222"));
        loadChain(*desk);
        const LaunchCommand launch = desk::membershipCommand(*desk);
        for (auto it = launch.environment.cbegin(); it != launch.environment.cend(); ++it)
            qputenv(qPrintable(it.key()), it.value().toUtf8());
        started = membership::startMembership(launch.arguments, QStringLiteral("cardlume_chain"), card).verdict
                      == membership::StartVerdict::Run
                  && card.chain.on() && card.chain.branchId == u"SH02";
    }
    ~ChainedBranch()
    {
        test::setOfficeReachable(office, true);
        test::dropConnection(hotel::chain::headOfficeConnectionName(branch.db()));
        test::dropConnection(hotel::chain::headOfficeConnectionName(card.local));
        card.local.close();
    }
    // Cardlume's top-up of VIP8 through its window.
    bool topUpInCardlume(const QString& amount)
    {
        membership::TopUpDialog dialog(card, membership::SelectedMember{"VIP8", "周会员", "金卡", "G1", {}, {}});
        dialog.findChild<QLineEdit*>(QStringLiteral("eje"))->setText(amount);
        dialog.workOutCredited();
        return dialog.confirm();
    }
    QString officeCard() const { return scalar(office.db(), "select hy_kye||'/'||hy_ljcz from hy where hy_bh='VIP8'"); }
};

} // namespace

class ChainBranchSuiteTest : public QObject {
    Q_OBJECT

private slots:
    void init() { Clock::set(kNow, true); }
    void cleanup()
    {
        Clock::reset();
        qunsetenv(PasswordVariable);
    }

    void cardlumeTopUpsReachTheHeadOfficeOnce()
    {
        ChainedBranch b;
        QVERIFY(b.started);
        test::FakeMessages messages;
        QVERIFY(b.topUpInCardlume(QStringLiteral("100")));
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(b.officeCard(), QStringLiteral("600.00/100.00"));
        QCOMPARE(scalar(b.office.db(), "select count(*) from hycz where hycz_fdbs='SH02' and hycz_id like '%_SH02'"),
                 QStringLiteral("1"));
        QCOMPARE(scalar(b.branch.db(), "select count(*) from VirtualAction"), QStringLiteral("0"));
        QCOMPARE(scalar(b.branch.db(), "select hy_kye from hy where hy_bh='VIP8'"), QStringLiteral("0.00"));

        // The head office stops taking connections: Cardlume's and the desk's top-ups stop, writing nothing.
        const auto deskTopUp = [&b] {
            return hotel::members::topUpMember(
                b.branch.db(), hotel::members::TopUpRequest{"VIP8", Money::fromFen(5000), Money::fromFen(5000), "现金",
                                                            "801", "zdfkmxkf", Clock::now(), desk::chainQueue(*b.desk)});
        };
        const auto branchWrites = [&b] {
            return scalar(b.branch.db(), "select (select count(*) from hycz)||'/'||(select count(*) from VirtualAction)||"
                                         "'/'||(select count(*) from VirtualActionkf)");
        };
        QVERIFY(lume::test::setOfficeReachable(b.office, false));
        QVERIFY(!b.topUpInCardlume(QStringLiteral("30")));
        QCOMPARE(messages.texts(), QStringList{hotel::chain::chainMsg::Disconnected});
        QCOMPARE(deskTopUp().message, hotel::chain::chainMsg::Disconnected);
        QCOMPARE(branchWrites(), QStringLiteral("1/0/0"));

        // Back, deciding the top-ups, but failing to take their copies: they wait in their queues.
        QVERIFY(lume::test::setOfficeReachable(b.office, true));
        QVERIFY(lume::test::exec(b.office.db(), "alter table hycz rename to hycz_gone"));
        messages.clear();
        Clock::set(kNow.addSecs(60), true);
        QVERIFY(b.topUpInCardlume(QStringLiteral("30")));
        QCOMPARE(messages.texts(), (QStringList{hotel::chain::chainMsg::TopUpFailed, membership::kTopUpNotUploaded}));
        Clock::set(kNow.addSecs(120), true);
        const hotel::members::MoneyResult atDesk = deskTopUp();
        QVERIFY(atDesk.done);
        QCOMPARE(hotel::chain::uploadChainAction(desk::chainUpload(*b.desk), atDesk.id), hotel::chain::UploadFailed);
        QCOMPARE(b.officeCard(), QStringLiteral("600.00/100.00"));

        // Taking them again: the desk's monitor uploads both queues.
        messages.clear();
        QVERIFY(lume::test::exec(b.office.db(), "alter table hycz_gone rename to hycz"));
        auto* monitor = new desk::ChainMonitorWindow(*b.desk);
        monitor->show();
        QCOMPARE(monitor->countLabel->text(), QStringLiteral("2"));
        QTest::mouseClick(monitor->uploadButton, Qt::LeftButton);
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("上传完成！")});
        QCOMPARE(monitor->countLabel->text(), QStringLiteral("0"));
        QTest::mouseClick(monitor->uploadButton, Qt::LeftButton);
        QCOMPARE(b.officeCard(), QStringLiteral("680.00/180.00"));
        QCOMPARE(scalar(b.office.db(), "select string_agg(hycz_czje||'@'||hycz_czye,',' order by hycz_czye) from hycz"),
                 QStringLiteral("100.00@600.00,50.00@650.00,30.00@680.00"));
        QCOMPARE(scalar(b.office.db(), "select count(*) from zdfkmxkf"), QStringLiteral("3"));
        monitor->close();
    }

    // A desk row that fails at the head office does not keep Cardlume's
    // waiting top-up from going: the manual upload drains each queue
    // whatever became of the other, and says the upload failed.
    void monitorDrainsCardlumesQueuePastAFailingDeskRow()
    {
        ChainedBranch b;
        QVERIFY(b.started);
        test::FakeMessages messages;
        // a member's repayment, whose shares the head office cannot take
        QVERIFY(insertRow(b.branch.db(), "zdjlkf", {{"zdjl_zdh", "HK1_SH02"}, {"zdjl_hybh", "VIP8"}}));
        QVERIFY(insertRow(b.branch.db(), "Gzdhkmxkf",
                          {{"Gzdhkmx_hkdh", "HK1_SH02"}, {"Gzdhkmx_gzdh", "GZ1_SH02"}, {"Gzdhkmx_hkje", "10"}}));
        {
            QSqlQuery q(b.branch.db());
            hotel::chain::queueUpload(q, desk::chainQueue(*b.desk), "HK1_SH02", "801",
                                      hotel::chain::UploadKind::Repayment, kNow, {"GZ1_SH02"});
        }
        QVERIFY(lume::test::exec(b.office.db(), "alter table Gzdhkmxkf rename to Gzdhkmxkf_gone"));
        // the head office decides Cardlume's top-up but fails to take its copy: it waits
        QVERIFY(lume::test::exec(b.office.db(), "alter table hycz rename to hycz_gone"));
        Clock::set(kNow.addSecs(60), true);
        QVERIFY(b.topUpInCardlume(QStringLiteral("30")));
        QVERIFY(lume::test::exec(b.office.db(), "alter table hycz_gone rename to hycz"));

        messages.clear();
        auto* monitor = new desk::ChainMonitorWindow(*b.desk);
        monitor->show();
        QCOMPARE(monitor->countLabel->text(), QStringLiteral("2"));
        QTest::mouseClick(monitor->uploadButton, Qt::LeftButton);
        QCOMPARE(messages.texts().last(), QStringLiteral("上传失败，请重试！"));
        // each waiting row tried once
        QCOMPARE(messages.texts().count(hotel::chain::chainMsg::RepaymentFailed), 1);
        QCOMPARE(monitor->countLabel->text(), QStringLiteral("1"));
        QCOMPARE(b.officeCard(), QStringLiteral("530.00/30.00"));
        QCOMPARE(scalar(b.branch.db(), "select count(*) from VirtualAction"), QStringLiteral("0"));
        monitor->close();
    }

    // Cardlume's queue carries its top-ups: a bill's row found in it (a
    // checkout, its reversal) leaves it without reaching the head office,
    // whether Cardlume uploads it or the desk's chain monitor does.
    void billRowsInCardlumesQueueAreNotCopied_data()
    {
        using hotel::chain::UploadKind;
        QTest::addColumn<QString>("uploader");
        QTest::addColumn<int>("kind");
        for (const char* uploader : {"Cardlume", "desk"}) {
            QTest::addRow("%s, checkout", uploader) << QString::fromLatin1(uploader) << int(UploadKind::Checkout);
            QTest::addRow("%s, reversal", uploader) << QString::fromLatin1(uploader) << int(UploadKind::Reverse);
        }
    }
    void billRowsInCardlumesQueueAreNotCopied()
    {
        using namespace hotel::chain;
        QFETCH(QString, uploader);
        QFETCH(int, kind);
        TestDatabase branch(QStringLiteral("queue-branch"));
        TestDatabase office(QStringLiteral("queue-office"));
        QVERIFY(branch.isValid() && office.isValid());
        QVERIFY(seedCard(branch.db(), "0") && seedCard(office.db(), "500"));
        QVERIFY(seedBill(branch.db()));
        const ChainSettings chain{QStringLiteral("Y"), test::officeServerSetting(office), test::testServer().password,
                                  QStringLiteral("SH02")};
        test::FakeMessages messages;

        auto desk = test::deskSession(branch.db());
        desk->chain = chain;
        membership::MemberSession card;
        card.local = branch.db();
        card.db = office.db();
        card.chain = chain;
        card.line = membership::businessLineFor(QStringLiteral("kf"));
        QSqlQuery q(branch.db());
        const QString bill = QStringLiteral("ZD1");
        if (kind == int(UploadKind::Reverse)) {
            // the desk sent the bill, then reversed it
            queueUpload(q, desk::chainQueue(*desk), bill, QStringLiteral("801"), UploadKind::Checkout, kNow);
            QCOMPARE(uploadChainAction(desk::chainUpload(*desk), bill), Uploaded);
            QVERIFY(test::exec(branch.db(), "delete from zdfkmxkf where zdfkmx_zdh='ZD1'"));
            QVERIFY(test::exec(branch.db(), "delete from zdjlkf where zdjl_zdh='ZD1'"));
        }
        const auto officeState = [&] {
            return scalar(office.db(), "select hy_kye||'/'||(select count(*) from zdjlkf) from hy where hy_bh='VIP8'");
        };
        const QString before = officeState();
        queueUpload(q, membership::topUpQueue(card), bill, QStringLiteral("801"), UploadKind(kind), kNow.addSecs(60));
        QCOMPARE(queuedRows(branch.db(), kMembershipQueue), 1);
        const UploadContext c = uploader == u"desk" ? desk::membershipChainUpload(*desk) : membership::topUpUpload(card);
        QCOMPARE(uploadChainAction(c, bill), Uploaded);
        QCOMPARE(queuedRows(branch.db(), kMembershipQueue), 0);
        QCOMPARE(officeState(), before);
        QCOMPARE(messages.texts(), QStringList());

        test::dropConnection(headOfficeConnectionName(branch.db()));
    }
};

LUME_TEST_MAIN(ChainBranchSuiteTest)
#include "test_chainbranch.moc"
