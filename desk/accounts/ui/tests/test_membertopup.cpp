// The desk's member top-up window as a cashier uses it: a top-up in bonus
// mode B with its record, payment line, balance, slip and the shift's
// takings; a count-card renewal; refusals that write nothing; the menu entry.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "desk/accounts/ui/membertopupwindow.h"
#include "desk/cashdesk/shiftmoney.h"
#include "desk/domain/deskservices.h"
#include "desk/shell/mainwindow.h"
#include "foundation/base/clock.h"
#include "foundation/base/inifile.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/golden.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using lume::test::exec;
using lume::test::insertRow;
using lume::test::scalar;

namespace {

const QDateTime kNow(QDate(2024, 3, 5), QTime(14, 20, 5));

// Member M1 (金卡, balance 100.00, count card C10 of minimum 50.00: item X
// counted 10 a unit, item Y valid 30 days), lost card L1; bonus mode B with
// the step 500 → 600.
bool seed(const QSqlDatabase& db)
{
    return insertRow(db, "hyjb", {{"hyjb_bh", "G1"}, {"hyjb_mc", "金卡"}})
           && insertRow(db, "jsjc", {{"jsjc_bh", "C10"}, {"jsjc_mc", "十次卡"}, {"Jsjc_kkje", "50"}})
           && lume::test::insertItem(db, "X") && lume::test::insertItem(db, "Y")
           && insertRow(db, "hy",
                        {{"hy_bh", "M1"}, {"hy_mc", "王会员"}, {"hy_jp", "whY"}, {"hy_lxbh", "cz"}, {"hy_zt", "正常"},
                         {"hy_jb", "金卡"}, {"hy_jbbh", "G1"}, {"hy_kye", "100"}, {"hy_ckbh", "C10"}})
           && insertRow(db, "hy",
                        {{"hy_bh", "L1"}, {"hy_mc", "挂失会员"}, {"hy_lxbh", "cz"}, {"hy_zt", "挂失"}, {"hy_jbbh", "G1"},
                         {"hy_kye", "10"}})
           && exec(db, "delete from param")
           && insertRow(db, "param", {{"param_zdff", "B"}, {"param_zdbl", "1"}, {"param_xg", "N"}})
           && insertRow(db, "zdff", {{"zdff_bh", "1"}, {"zdff_czje", "500"}, {"zdff_zdjj", "600"}})
           && insertRow(db, "jsjcmx",
                        {{"jsjcmx_xh", "1"}, {"jsjcmx_bh", "C10"}, {"jsjcmx_cpbh", "X"}, {"Jsjcmx_xsxc", "Y"},
                         {"Jsjcmx_zsl", "10"}})
           && insertRow(db, "jsjcmx",
                        {{"jsjcmx_xh", "2"}, {"jsjcmx_bh", "C10"}, {"jsjcmx_cpbh", "Y"}, {"Jsjcmx_xsxc", "N"},
                         {"Jsjcmx_ts", "30"}})
           && insertRow(db, "hyjcmx",
                        {{"hyjcmx_bh", "H1"}, {"hyjcmx_hybh", "M1"}, {"hyjcmx_xmbm", "X"}, {"hyjcmx_total", "3"},
                         {"hyjcmx_YNcx", "Y"}})
           && insertRow(db, "hyjcmx",
                        {{"hyjcmx_bh", "H2"}, {"hyjcmx_hybh", "M1"}, {"hyjcmx_xmbm", "Y"}, {"hyjcmx_YNcx", "N"},
                         {"hyjcmx_bcrq", "2024-04-01"}});
}

template <class T>
T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QLatin1String(name));
    if (!c) qWarning("no %s", name);
    return c;
}

QList<QByteArray> printedJobs(const QString& folder)
{
    QList<QByteArray> out;
    QDir d(folder);
    for (const QString& name : d.entryList(QDir::Files, QDir::Name)) {
        QFile f(d.filePath(name));
        if (f.open(QIODevice::ReadOnly)) out << f.readAll();
    }
    return out;
}

} // namespace

class MemberTopUpTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;
    QTemporaryDir m_printer;

private slots:
    void initTestCase()
    {
        qputenv("LUME_HOME", m_home.path().toLocal8Bit());
        qputenv("LUME_RAW_PRINTER_DIR", m_printer.path().toLocal8Bit());
        Clock::set(kNow);
        IniFile ini(m_home.path() + QStringLiteral("/kfQtdysz.ini"));
        QVERIFY(ini.writeValues({{QStringLiteral("Qtdysz"), QStringLiteral("Dyjmc"), QStringLiteral("receipts")},
                                 {QStringLiteral("Qtdysz"), QStringLiteral("Dyys"), QStringLiteral("80  mm小票样式")},
                                 {QStringLiteral("Qtdysz"), QStringLiteral("et1"), QStringLiteral(".  龙湖大酒店")},
                                 {QStringLiteral("Qtdysz"), QStringLiteral("et2"), QStringLiteral("欢迎再次光临")}}));
    }
    void cleanupTestCase() { Clock::reset(); }
    void init()
    {
        for (const QString& f : QDir(m_printer.path()).entryList(QDir::Files)) QFile::remove(m_printer.filePath(f));
        QFile::remove(m_home.filePath(QStringLiteral("printbill.ini")));
    }

    // 500 paid in mode B: 600 on the card, one record, one payment line of
    // 500 the cashier's shift then holds, and the slip.
    void topUpInModeB()
    {
        test::TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        QVERIFY(seed(t.db()));
        test::FakeMessages messages;
        auto session = test::deskSession(t.db());
        session->account.code = QStringLiteral("888");
        DeskServices services;
        auto* w = new MemberTopUpWindow(*session, services);
        w->show();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        QVERIFY(!child<QCheckBox>(w, "check_print")->isChecked());
        QTest::mouseClick(child<QCheckBox>(w, "check_print"), Qt::LeftButton);
        QCOMPARE(IniFile(m_home.filePath(QStringLiteral("printbill.ini"))).readString(QStringLiteral("hycz"),
                                                                                       QStringLiteral("print")),
                 QStringLiteral("Y"));
        child<QLineEdit>(w, "ebh")->setText(QStringLiteral("王会"));   // typed or swiped
        QTest::keyClick(child<QLineEdit>(w, "ebh"), Qt::Key_Return);
        QCOMPARE(child<QLabel>(w, "Lab_bh")->text(), QStringLiteral("M1"));
        QCOMPARE(child<QLabel>(w, "lab_hydj")->text(), QStringLiteral("金卡"));
        QCOMPARE(child<QLabel>(w, "Lab_ye")->text(), QStringLiteral("100.00"));
        QLineEdit* paid = child<QLineEdit>(w, "eje");
        QVERIFY(paid->hasFocus());
        QTest::keyClicks(paid, QStringLiteral("500"));
        QTest::keyClick(paid, Qt::Key_Return);   // on to the confirm button: the credited amount is worked out
        QCOMPARE(child<QLineEdit>(w, "ezd")->text(), QStringLiteral("600.00"));
        QVERIFY(child<QLineEdit>(w, "ezd")->isReadOnly());
        QTest::keyClick(w, Qt::Key_F9);
        QCOMPARE(messages.texts(), QStringList());
        QVERIFY(w->result() == QDialog::Accepted);

        QCOMPARE(scalar(t.db(), "select string_agg(hycz_bh||'|'||hycz_czje||'|'||hycz_ssje||'|'||hycz_yhje||'|'||"
                                "hycz_fkfs||'|'||hycz_name,';') from hycz"),
                 QStringLiteral("M1|600.00|500.00|100.00|现金|888"));
        QCOMPARE(scalar(t.db(), "select string_agg(zdfkmx_fkje||'|'||zdfkmx_lx||'|'||zdfkmx_fkfs||'|'||zdfkmx_hybh||'|'||"
                                "(zdfkmx_zdh=(select hycz_id from hycz)),';') from zdfkmxkf"),
                 QStringLiteral("500.00|会员充值|现金|M1|true"));
        QCOMPARE(scalar(t.db(), "select hy_kye from hy where hy_bh='M1'"), QStringLiteral("700.00"));

        const QList<QByteArray> jobs = printedJobs(m_printer.path());
        QCOMPARE(jobs.size(), 1);
        test::compareGolden(jobs.at(0), QStringLiteral("desk/accounts/ui/tests/golden"), QStringLiteral("topup_slip.bin"));

        const cashdesk::DutyPeriod period = cashdesk::dutyPeriod(t.db(), QStringLiteral("888"), kNow.addSecs(60));
        const QList<cashdesk::MethodMoney> held = cashdesk::moneyInHand(t.db(), QStringLiteral("888"), period);
        QCOMPARE(cashdesk::totalInHand(held).toString(), QStringLiteral("500.00"));
        QCOMPARE(held.size(), 1);
        QCOMPARE(held.at(0).method, QStringLiteral("现金"));
    }

    // Two units of the 10-use card: X gains 20 uses, Y runs 30 days on once; the renewal slip.
    void renewalOfTwoUnits()
    {
        test::TestDatabase t;
        QVERIFY(seed(t.db()));
        QVERIFY(insertRow(t.db(), "hy", {{"hy_bh", "M2"}, {"hy_mc", "李会员"}, {"hy_jbbh", "G1"}}));
        test::FakeMessages messages;
        auto session = test::deskSession(t.db());
        session->account.code = QStringLiteral("888");
        DeskServices services;
        auto* w = new MemberTopUpWindow(*session, services);
        child<QLineEdit>(w, "ebh")->setText(QStringLiteral("M1"));
        child<QPushButton>(w, "Button1")->click();
        QCOMPARE(child<QLineEdit>(w, "edj")->text(), QStringLiteral("50.00"));
        child<QRadioButton>(w, "check2")->click();
        child<QLineEdit>(w, "eje1")->setText(QStringLiteral("120"));
        QVERIFY(!w->confirm());
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("续费金额只允许是50.00的倍数！")});
        child<QLineEdit>(w, "eje1")->setText(QStringLiteral("100"));
        QVERIFY(w->confirm());
        QCOMPARE(child<QLineEdit>(w, "eczje")->text(), QStringLiteral("2"));
        QCOMPARE(scalar(t.db(), "select string_agg(hyjcmx_xmbm||'='||hyjcmx_total||'/'||hyjcmx_bcrq,';' order by "
                                "hyjcmx_xmbm) from hyjcmx where hyjcmx_hybh='M1'"),
                 QStringLiteral("X=23.000/2024-03-05;Y=0.000/2024-05-01"));
        QCOMPARE(scalar(t.db(), "select hyckxf_bccz||'|'||hyckxf_bcje||'|'||zdfkmx_fkje||'|'||zdfkmx_lx from hyckxf "
                                "join zdfkmxkf on zdfkmx_zdh=hyckxf_bh"),
                 QStringLiteral("2|100.00|100.00|次卡续费"));
        QCOMPARE(scalar(t.db(), "select hy_kye from hy where hy_bh='M1'"), QStringLiteral("100.00"));
        delete w;
    }

    void refusalsWriteNothing_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("no member found yet") << "" << "10" << QStringList{QStringLiteral("此会员不存在！")};
        QTest::newRow("several members") << "会员" << "10"
                                         << QStringList{QStringLiteral("此会员不存在！"), QStringLiteral("此会员不存在！")};
        QTest::newRow("lost card") << "L1" << "10" << QStringList{QStringLiteral("此会员卡已挂失或停用，不能进行此操作！")};
        QTest::newRow("not an amount") << "M1" << "1.2.3" << QStringList{QStringLiteral("充值金额有误！")};
        QTest::newRow("negative beyond the balance")
            << "M1" << "-100.01"
            << QStringList{QStringLiteral("充值金额为负数将冲减会员储值！"),
                           QStringLiteral("冲减金额大于卡内余额，会员储值不能小于零！")};
    }
    void refusalsWriteNothing()
    {
        QFETCH(QString, search);
        QFETCH(QString, paid);
        QFETCH(QStringList, messages);
        test::TestDatabase t;
        QVERIFY(seed(t.db()));
        test::FakeMessages said;
        auto session = test::deskSession(t.db());
        DeskServices services;
        auto* w = new MemberTopUpWindow(*session, services);
        if (!search.isEmpty()) {
            child<QLineEdit>(w, "ebh")->setText(search);
            w->lookUp();
        }
        child<QLineEdit>(w, "eje")->setText(paid);
        QVERIFY(!w->confirm());
        QCOMPARE(said.texts(), messages);
        QCOMPARE(scalar(t.db(), "select (select count(*) from hycz)+(select count(*) from zdfkmxkf)"), QStringLiteral("0"));
        QCOMPARE(scalar(t.db(), "select string_agg(hy_kye::text,',' order by hy_bh) from hy"),
                 QStringLiteral("10.00,100.00"));
        delete w;
    }

    // A typed amount is read exactly or refused at its field: places beyond
    // fen get the window's own message instead of rounding, more digits than
    // any bill holds name the field, and nothing is written either way.
    void typedAmounts_data()
    {
        QTest::addColumn<bool>("renewal");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("written");   // M1's balance, then top-ups/renewals/payment lines
        QTest::newRow("top-up, places beyond fen") << false << "100.005" << QStringList{"充值金额有误！"}
                                                   << "100.00 0/0/0";
        QTest::newRow("top-up, eleven digits") << false << "12345678901"
                                               << QStringList{"充值金额不能大于9999999999.99！"} << "100.00 0/0/0";
        QTest::newRow("top-up, exact") << false << "100.5" << QStringList{} << "200.50 1/0/1";
        QTest::newRow("renewal, places beyond fen") << true << "100.001" << QStringList{"续费金额有误！"}
                                                    << "100.00 0/0/0";
        QTest::newRow("renewal, eleven digits") << true << "50000000000"
                                                << QStringList{"续费金额不能大于9999999999.99！"} << "100.00 0/0/0";
        QTest::newRow("renewal, exact") << true << "100.00" << QStringList{} << "100.00 0/1/1";
    }
    void typedAmounts()
    {
        QFETCH(bool, renewal);
        QFETCH(QString, amount);
        QFETCH(QStringList, messages);
        test::TestDatabase t;
        QVERIFY(seed(t.db()));
        test::FakeMessages said;
        auto session = test::deskSession(t.db());
        DeskServices services;
        auto* w = new MemberTopUpWindow(*session, services);
        child<QLineEdit>(w, "ebh")->setText(QStringLiteral("M1"));
        w->lookUp();
        if (renewal) child<QRadioButton>(w, "check2")->click();
        child<QLineEdit>(w, renewal ? "eje1" : "eje")->setText(amount);
        QCOMPARE(w->confirm(), messages.isEmpty());
        QCOMPARE(said.texts(), messages);
        QTEST(scalar(t.db(), "select hy_kye||' '||(select count(*) from hycz)||'/'||(select count(*) from hyckxf)||'/'"
                             "||(select count(*) from zdfkmxkf) from hy where hy_bh='M1'"),
              "written");
        delete w;
    }

    void fromTheMenu()
    {
        test::TestDatabase t;
        auto session = test::deskSession(t.db());
        MainWindow main(*session);
        QString opened;
        main.modalShower = [&](QWidget* w) {
            opened = w->objectName();
            w->deleteLater();
        };
        QAction* item = main.findChild<QAction*>(QStringLiteral("mHycz"));
        QVERIFY(item);
        QVERIFY(item->isEnabled());
        QCOMPARE(item->text(), QStringLiteral("会员卡充值"));
        item->trigger();
        QCOMPARE(opened, QStringLiteral("Tfhycz"));
    }
};

LUME_TEST_MAIN(MemberTopUpTest)
#include "test_membertopup.moc"
