// What the settings program writes and the front desk reads: a rights group
// and an operator made in Tunelume, started offscreen and logged in as 888,
// let that operator into the desk with exactly the granted right; a payment
// method maintained on the settings program's list page is offered by the
// desk's settlement window.
#include <QApplication>
#include <QCryptographicHash>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTimer>

#include "desk/domain/deskservices.h"
#include "desk/domain/rightstable.h"
#include "desk/domain/session.h"
#include "desk/settlement/ui/settlementwindow.h"
#include "foundation/auth/operatorlogin.h"
#include "foundation/base/clock.h"
#include "foundation/base/inifile.h"
#include "foundation/db/datacontrol.h"
#include "hotel/rights/rightsmap.h"
#include "settings/domain/settingssession.h"
#include "settings/listpages/paymentmethods.h"
#include "settings/listpages/ui/listpage.h"
#include "settings/operators/ui/operatorspage.h"
#include "settings/shell/mainwindow.h"
#include "settings/shell/settingsstart.h"
#include "settings/tests/rightsfixture.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/fixtures.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;

namespace {

QString one(const QSqlDatabase& db, const QString& sql, const QStringList& values = {})
{
    QSqlQuery q = newQuery(db);
    if (!OpenWithParams(q, sql, values) || !q.next()) return QStringLiteral("<none>");
    return q.value(0).toString();
}

// Null until a settings main window is visible, which is how the timer in the first test tells
// that the login is not yet through.
settings::MainWindow* settingsWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<settings::MainWindow*>(w); m && m->isVisible()) return m;
    return nullptr;
}

} // namespace

// The two tests share no data: init and cleanup run around each one, giving it a new home
// directory and a new database.
class TestSettingsToDesk : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void operatorMadeInTunelumeHasExactlyItsRightAtTheDesk();
    void paymentMethodReachesTheSettlementWindow();

private:
    QTemporaryDir* m_home = nullptr;
    test::TestDatabase* m_db = nullptr;
};

void TestSettingsToDesk::init()
{
    m_home = new QTemporaryDir;
    // The first test writes query.ini into this same directory, so the variable must be set before
    // the settings program is started.
    qputenv("LUME_HOME", m_home->path().toLocal8Bit());
    m_db = new test::TestDatabase(QStringLiteral("fixture"));
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
}

void TestSettingsToDesk::cleanup()
{
    delete m_db;
    delete m_home;
    // Deleting the QTemporaryDir removes the directory, so the variable must not go on naming it.
    qunsetenv("LUME_HOME");
}

// runTunelume returns only when the program has ended, so the work at its windows is done from a
// timer that ticks inside its event loop. What the program stored is then read back, and the new
// operator logs in at the desk.
void TestSettingsToDesk::operatorMadeInTunelumeHasExactlyItsRightAtTheDesk()
{
    const test::TestServer s = test::testServer();
    IniFile ini(m_home->filePath("query.ini"), true);
    ini.writeString("query", "servername", s.serverName());
    ini.writeString("query", "serverpass", s.password);
    test::FakeMessages messages;   // Yes to the question on closing

    // The login as 888, then the work on the operators page, then the close.
    QTimer driver;
    bool worked = false;
    QStringList refusals;
    // Each tick does one of three things: fills in the login dialog if that is the active modal,
    // does the page work once the main window stands with no modal over it, or waits for the next
    // tick.
    connect(&driver, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == u"Tfyhdl") {
            modal->findChild<QLineEdit*>("edit1")->setText("888");
            modal->findChild<QLineEdit*>("Edit2")->clear();
            // Queued, so the tick returns before the login's own handler runs.
            QMetaObject::invokeMethod(modal->findChild<QPushButton*>("BtnDl"), "click", Qt::QueuedConnection);
            return;
        }
        settings::MainWindow* w = settingsWindow();
        if (!w || modal || worked) return;
        // Set before the work starts, so a tick arriving in an event loop nested inside that work
        // does not start it again.
        worked = true;
        QCOMPARE(w->currentPageWindow()->objectName(), QStringLiteral("Tflogo"));
        QTest::mouseClick(w->link("Label22"), Qt::LeftButton);
        auto* page = qobject_cast<settings::OperatorsPage*>(w->currentPageWindow());
        QVERIFY(page);
        // The page hands its editor windows to this function, which fills them in, presses their
        // button and deletes them. Both editors come through here, told apart by their type.
        page->opener = [](QWidget* window) {
            if (auto* g = qobject_cast<settings::RightsGroupEditor*>(window)) {
                g->nameEdit->setText(QStringLiteral("夜审组"));
                g->setGranted(QStringLiteral("kf_zwgl"), 8, true);   // reverse checkout
                g->okButton->click();
            } else if (auto* o = qobject_cast<settings::OperatorEditor*>(window)) {
                o->codeEdit->setText(QStringLiteral("0002"));
                o->nameEdit->setText(QStringLiteral("李四"));
                o->passwordEdit->setText(QStringLiteral("pw0002"));
                o->confirmPasswordEdit->setText(QStringLiteral("pw0002"));
                // The group is picked by its name, so it must have been saved before the
                // operator's editor is opened.
                o->groupBox->setCurrentText(QStringLiteral("夜审组"));
                o->saveButton->click();
            }
            delete window;
        };
        page->addGroupButton->click();
        page->addOperatorButton->click();
        // Deleting the system group is refused.
        page->groupGrid->selectRow(0);
        page->deleteGroupButton->click();
        // Copied before the close is requested, so the question asked on closing is not among the
        // refusals and the list holds exactly one text.
        refusals = messages.texts();
        QMetaObject::invokeMethod(w, "close", Qt::QueuedConnection);
    });
    // Started before runTunelume, since nothing after that call runs until the program has closed.
    driver.start(30);
    settings::SettingsRunOptions options;
    options.catalogue = m_db->name();
    options.installDialogs = false;
    // Longer than the 30 ms tick, so the login button can be pressed again while the first login
    // is still waiting.
    options.loginWaitMs = 50;
    QCOMPARE(settings::runTunelume(options), 0);
    QVERIFY(worked);
    QCOMPARE(refusals, QStringList({"系统级权限组不能删除！"}));
    QVERIFY(messages.saw(QStringLiteral("真的要退出本系统吗？")));

    // Read back: full-length strings, the digest of the password's GBK bytes, the log.
    const QString group = one(m_db->db(), "select czqx_bh from czqx where czqx_mc='夜审组'");
    QSqlQuery q(m_db->db());
    QVERIFY(q.exec("select * from czqx where czqx_bh='" + group + "'") && q.next());
    // Each column must be stored at its full length, including those where nothing was granted.
    for (const RightsColumn& c : rightsMap()) QCOMPARE(q.value(c.column).toString().size(), c.length());
    // Positions count from 1: granting 8 turns the eighth character to 2 and leaves the seven
    // before it at 1.
    QCOMPARE(q.value("kf_zwgl").toString(), QStringLiteral("11111112"));
    QCOMPARE(q.value("czqx_fun").toString(), QStringLiteral("1121111"));
    QStringEncoder gbk("GBK");
    // encode returns a proxy that converts when assigned; naming QByteArray makes the bytes here,
    // where auto would keep the proxy.
    const QByteArray bytes = gbk.encode(QStringLiteral("pw0002"));
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()).toUpper();
    // Joined with ||, a null in one of the columns makes the whole text null, so the comparison
    // fails for that too.
    QCOMPARE(one(m_db->db(), "select czy_mm||'|'||czy_qx||'|'||czy_zt from czy where czy_bh='0002'"),
             digest + u'|' + group + QStringLiteral("|Y"));
    QCOMPARE(one(m_db->db(), "select log_czy||'|'||log_lx||'|'||log_czd||'|'||log_soft||'|'||log_nr from log "
                             "where log_lx='登录'"),
             QStringLiteral("888|登录|1001|系统设置|登录系统设置."));
    // One login, however often the button was pressed during its wait; the
    // group and the operator added are logged with their rights.
    QCOMPARE(one(m_db->db(), "select count(*) from log where log_lx='登录'"), QStringLiteral("1"));
    // Exactly two rows besides the login: the refused deletion of the group leaves none. Both
    // carry 888, who did the work, not the new operator.
    QCOMPARE(one(m_db->db(), "select string_agg(log_czy||'|'||log_lx, ',' order by log_lx) from log "
                             "where log_lx<>'登录'"),
             QStringLiteral("888|增加操作,888|增加操作"));

    // The desk's login as 0002: the room desk opens, with exactly that right.
    LoginSettings deskLogin;
    deskLogin.probeWaitMs = 0;
    deskLogin.requiredModule = 3;
    OperatorLogin login(m_db->db(), deskLogin);
    // The steps go in this order: the password check, the rights, then the conclusion. The account
    // is read only after the outcome is Granted.
    QCOMPARE(login.check(QStringLiteral("0002"), QStringLiteral("pw0002")), OperatorLogin::Step::AskOtherStations);
    QVERIFY(login.loadRights());
    QVERIFY(login.conclude(QString(), QStringLiteral("1001")));
    QCOMPARE(login.outcomeOnClose(), LoginOutcome::Granted);
    const OperatorAccount account = *login.account();
    QVERIFY(desk::holdsRight(account, desk::GuardedAction::ReverseCheckout));
    for (desk::GuardedAction refused : {desk::GuardedAction::Bills, desk::GuardedAction::CheckIn,
                                        desk::GuardedAction::Checkout, desk::GuardedAction::ShiftHandover})
        QVERIFY(!desk::holdsRight(account, refused));
    // A wrong password still fails.
    OperatorLogin wrong(m_db->db(), deskLogin);
    // A new login object, so nothing carries over from the one that succeeded. The password tried
    // is the beginning of the right one.
    QCOMPARE(wrong.check(QStringLiteral("0002"), QStringLiteral("pw")), OperatorLogin::Step::WrongCodeOrPassword);
}

void TestSettingsToDesk::paymentMethodReachesTheSettlementWindow()
{
    test::FakeMessages messages;
    ConnectionValues values;
    values.siteCode = QStringLiteral("1001");
    settings::SettingsSession settingsSession(m_db->db(), values);
    settingsSession.account.code = QStringLiteral("888");
    // This session is built by hand and not by a login, so the rights to the pages are given here.
    lume::settings::testing::grantAllPages(settingsSession.account);
    settings::ListPage page(settingsSession, settings::paymentMethodsTable(), QStringLiteral("Tfzjfkfs"));
    QString name = QStringLiteral("微信支付");
    // Captures name by reference: changing the variable later changes what the next edit types.
    page.opener = [&](QWidget* w) {
        auto* d = qobject_cast<settings::ListEditDialog*>(w);
        // The code can be typed only while its field is enabled; otherwise just the name is
        // replaced and the record keeps its code.
        if (d->codeEdit->isEnabled()) d->codeEdit->setText(QStringLiteral("wx"));
        d->nameEdit->setText(name);
        d->okButton->click();
        delete d;
    };
    page.addButton->click();

    Clock::set(test::fixtureMorning().addSecs(3600), true);
    QVERIFY(test::registerStay(m_db->db()).ok);
    auto session = test::deskSession(m_db->db());
    const desk::DeskServices services;
    // Builds a new settlement window on each call, so it shows the payment methods as they stand
    // now. The window is never shown, so isVisible would be false for its button too; isHidden
    // tells whether the button itself was hidden.
    auto shown = [&]() -> QString {
        desk::SettlementWindow w(*session, services, QStringLiteral("B301"));
        if (!w.loaded()) return QStringLiteral("<not loaded>");
        auto* b = w.findChild<QPushButton*>(QStringLiteral("Btn0"));
        return b && !b->isHidden() ? b->text() : QString();
    };
    QCOMPARE(shown(), QStringLiteral("微信支付"));

    // Renamed on the page, the desk shows the new name; deleted, none.
    name = QStringLiteral("支付宝");
    page.editButton->click();
    QCOMPARE(shown(), QStringLiteral("支付宝"));
    // The answer must be waiting before the click, because the deletion asks during it.
    messages.queueAnswers({MsgYes});
    page.deleteButton->click();
    // Empty means the window loaded but offers no button; a window that failed to load would give
    // "<not loaded>" and fail here.
    QCOMPARE(shown(), QString());
    // The clock is set for the whole process, so it is put back for whatever runs next.
    Clock::reset();
}

LUME_TEST_MAIN(TestSettingsToDesk)
#include "test_settingstodesk.moc"
