// Operator login window against the real server, driven offscreen.
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include "foundation/auth/passworddigest.h"
#include "foundation/base/clock.h"
#include "foundation/auth/rights.h"
#include "foundation/db/routines.h"
#include "foundation/db/datacontrol.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"
#include "foundation/ui/loginhost.h"
#include "foundation/ui/loginwindow.h"

using namespace lume;

// Lets the outcome be a data column for QFETCH and be read back from the signal that a QSignalSpy
// records.
Q_DECLARE_METATYPE(lume::LoginOutcome)

namespace {

// Compared word for word with what the window shows. A wrong password and an unknown code share
// kWrong, so the text does not say which of the two was at fault.
const QString kWrong = QStringLiteral("您输入的登录编号或密码错误，请检查！");
const QString kDisabled = QStringLiteral("此用户已禁用，请联系管理员！");
const QString kNoGroup = QStringLiteral("登录失败，请重新登录！");
const QString kNoModule = QStringLiteral("您没有操作此模块的权限！");
const QString kDuplicate = QStringLiteral("此用户名已经有人在用，不能重复登陆！");

// The main window as the login sees it, with another station on the LAN that
// answers the probe a little later, as a real one would.
class FakeStation : public LoginHost {
public:
    void setSiteLabel(const QString& text) override { siteLabel = text; }
    void setOperatorLabel(const QString& text) override { operatorLabel = text; }
    // The probe is recorded before it can fail, and the old reply is dropped before a new one is
    // due, so an attempt hears the answer to its own probe. That answer comes by timer and can
    // arrive only while the login's wait lets events run.
    void probeDuplicateLogin(const QString& code) override
    {
        probes << code;
        if (failSend) throw std::runtime_error("network unreachable");
        reply.clear();
        if (loggedInElsewhere.contains(code))
            QTimer::singleShot(answerAfterMs, [this, code] { reply = code + QStringLiteral("||"); });
    }
    // Empty means that no other station has answered; a station that has the operator answers with
    // the code and two bars, such as 101||.
    QString duplicateLoginReply() const override { return reply; }

    QString siteLabel, operatorLabel, reply;
    QStringList probes;
    QStringList loggedInElsewhere;
    // Shorter than the waits that the duplicate tests pass to newLogin() (60, 200 and 300 ms), so
    // the answer falls inside the wait.
    int answerAfterMs = 20;
    bool failSend = false;
};

} // namespace

// Qt Test calls init() and cleanup() around every test function and every data row, so each
// attempt starts with a new window, a reset station and newly inserted operators.
class TestLogin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void opensWithDefaults();
    void logoFollowsOemTitle_data();
    void logoFollowsOemTitle();
    void attempt_data();
    void attempt();
    void rightsLoadedOnLogin();
    void rightsStringsReadOneWay_data();
    void rightsStringsReadOneWay();
    void unreadableRightsGrantNothing();
    void seededOperatorWithDefaults();
    void logRowAndLabels();
    void threeWrongAttemptsEndTheProgram_data();
    void threeWrongAttemptsEndTheProgram();
    void closingWithoutLoginEndsSilently();
    void duplicateRefusedThenAcceptedWhenFreed();
    void failedProbeSendIsIgnored();
    void closeDuringProbeWaitDecidesAfterIt();
    void enterKeys();
    void settingsButtonOpensConnectionWindow();
    void databaseErrorKeepsWindowOpen();

private:
    void exec(const QString& sql, const QStringList& values = {});
    // Waits 0 ms for the probe's answer by default; tests of a duplicate login pass a wait longer
    // than the station's delay.
    LoginWindow* newLogin(int waitMs = 0);
    void type(const QString& code, const QString& password);
    int logRows();

    // The granted account; fails the test when there is none.
    OperatorAccount granted() const;

    // Stays null in the tests that look at the window alone.
    test::TestDatabase* m_db = nullptr;
    test::FakeMessages* m_msg = nullptr;
    FakeStation m_station;
    ConnectionValues m_connection;
    // Turns null when the window is deleted, so granted() and cleanup() do not touch a dead
    // window.
    QPointer<LoginWindow> m_login;
};

void TestLogin::exec(const QString& sql, const QStringList& values)
{
    QSqlQuery q = newQuery(m_db->db());
    // A failed check leaves exec() but not its caller: the test is marked as failed and the
    // caller's next lines still run.
    QVERIFY2(ExecWithParams(q, sql, values), qPrintable(q.lastError().text() + u' ' + sql));
}

void TestLogin::init()
{
    m_msg = new test::FakeMessages();
    m_station = FakeStation();
    m_connection = ConnectionValues();
    // The looks of the window need no database.
    const QByteArray fn = QTest::currentTestFunction();
    // These names have to match the slots. A test listed here has no database, so it must not call
    // exec() or logRows(), and newLogin() gives its window an invalid connection.
    if (fn == "opensWithDefaults" || fn == "logoFollowsOemTitle" || fn == "settingsButtonOpensConnectionWindow")
        return;
    m_db = new test::TestDatabase();
    // When this fails, Qt Test skips the test function itself.
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    m_connection.siteCode = QStringLiteral("1003");
    // The log row of a login is expected to carry exactly this time.
    Clock::set(QDateTime(QDate(2024, 3, 5), QTime(8, 7, 9)));

    // groups: the third place of the module string is the room front desk
    const QString group = QStringLiteral(
        "insert into czqx (czqx_bh,czqx_mc,Czqx_fun,kf_ctcz,kf_skcz,xtsz_kfsz) values (:a1,:a2,:a3,:a4,:a5,:a6)");
    // A 2 grants and a 1 refuses. The third digit of 1121111 is 2, so T1 may use the front desk.
    exec(group, {"T1", "前台组", "1121111", "2212", "22", "211"});
    // Two ways to be refused: T2 has no third place at all, and the third digit of T3 is 1.
    exec(group, {"T2", "两位组", "22", "2", "2", "2"});
    exec(group, {"T3", "无前台组", "2212222", "2", "2", "2"});
    // strings stored by hand: an empty module string, one pushed on by a
    // leading blank, a rights string pushed on, one padded at its end
    exec(group, {"T4", "空模块组", "", "2", "2", "2"});
    // Read as it stands, the blank takes place 1 and the 2 falls on place 3, which would grant the
    // front desk. The whole string has to be turned down instead.
    exec(group, {"T5", "错位模块组", " 121111", "2", "2", "2"});
    // Blanks at the end leave 1121111 and 22 readable, while the blank before 2212 moves every
    // digit by one place.
    exec(group, {"T6", "错位权限组", "1121111  ", " 2212", "22  ", "211"});
    const QString op = QStringLiteral(
        "insert into czy (czy_bh,czy_mc,czy_mm,czy_qx,czy_zt,czy_ztm,Czy_qd,czy_dz) values (:a1,:a2,:a3,:a4,:a5,'',:a6,:a7)");
    // The operator with everything in order. The last two values reappear in rightsLoadedOnLogin()
    // as 150050 and 85 fen.
    exec(op, {"101", "张三", PasswordDigest("abc"), "T1", "Y", "1500.50", "0.8500"});
    // No password is stored in two ways, an empty string for 102 and a blank for 103; the attempts
    // below get into both without one.
    exec(op, {"102", "李四", "", "T1", "Y", "0", "0"});
    exec(op, {"103", "王五", " ", "T1", "Y", "0", "0"});
    // The password typed for 104 is the right one, so the refusal can come from the N state alone.
    exec(op, {"104", "停用员", PasswordDigest("x"), "T1", "N", "0", "0"});
    exec(op, {"105", "两位", "", "T2", "Y", "0", "0"});
    exec(op, {"106", "无前台", "", "T3", "Y", "0", "0"});
    // no group: the map refuses an operator naming a group that does not exist
    exec(op, {"107", "无组", "", "", "Y", "0", "0"});
    exec(op, {"AB", "字母", PasswordDigest("密码1"), "T1", "Y", "0", "0"});
    exec(op, {"109", "空模块", "", "T4", "Y", "0", "0"});
    exec(op, {"110", "错位模块", "", "T5", "Y", "0", "0"});
    exec(op, {"111", "错位权限", "", "T6", "Y", "0", "0"});
    // "???" is what GBK makes of a password it cannot represent
    exec(op, {"108", "问号", PasswordDigest("???"), "T1", "Y", "0", "0"});
    // a digest written in lower case by another tool
    exec(op, {"112", "小写摘要", PasswordDigest("abc").toLower(), "T1", "Y", "0", "0"});
}

void TestLogin::cleanup()
{
    // The window goes first, as it was given the database connection and the station; the database
    // goes last.
    delete m_login;
    delete m_msg;
    m_msg = nullptr;
    delete m_db;
    // init() returns early for some tests and leaves m_db as it finds it, so it has to be null
    // here: newLogin() tests it to choose the connection.
    m_db = nullptr;
    Clock::reset();
}

OperatorAccount TestLogin::granted() const
{
    // A missing account becomes an empty one, so callers can read its fields without a check, and
    // the warning puts the cause into the test output.
    const std::optional<OperatorAccount> a = m_login ? m_login->account() : std::nullopt;
    if (!a) qWarning("no account granted");
    return a.value_or(OperatorAccount());
}

LoginWindow* TestLogin::newLogin(int waitMs)
{
    LoginSettings s;
    s.probeWaitMs = waitMs;
    // Places in the module string count from 1, so 3 asks for the third digit.
    s.requiredModule = 3;
    s.logProgram = QStringLiteral("客房前台");
    s.logText = QStringLiteral("登录客房前台.");
    m_login = new LoginWindow(m_db ? m_db->db() : QSqlDatabase(), m_connection, &m_station, s);
    m_login->show();
    return m_login;
}

void TestLogin::type(const QString& code, const QString& password)
{
    // setText() sends no key events, so filling the fields this way presses no Enter; enterKeys()
    // covers the keys.
    m_login->codeEdit->setText(code);
    m_login->passwordEdit->setText(password);
}

int TestLogin::logRows()
{
    QSqlQuery q = newQuery(m_db->db());
    // -1 keeps a failed query apart from an empty log, so a test that expects 0 rows does not pass
    // on an error.
    if (!OpenSQL(q, QStringLiteral("select count(*) from log")) || !q.next()) return -1;
    return q.value(0).toInt();
}

void TestLogin::opensWithDefaults()
{
    LoginWindow* w = newLogin();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->windowTitle(), QStringLiteral("用户登录"));
    QCOMPARE(w->findChild<QLineEdit*>("edit1")->text(), QStringLiteral("888"));
    QCOMPARE(w->findChild<QLineEdit*>("Edit2")->echoMode(), QLineEdit::Password);
    QCOMPARE(w->findChild<QPushButton*>("BtnDl")->text(), QStringLiteral("登录"));
    QCOMPARE(w->findChild<QPushButton*>("BtnSz")->text(), QStringLiteral("设置"));
    // focusWidget() names the child that has or would get the focus, which holds even when the
    // offscreen window is not active.
    QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w->codeEdit));
    QVERIFY(!w->hiddenTitle->isVisible());
    QCOMPARE(w->hiddenTitle->text(), QStringLiteral("Velmora酒店客房管理系统"));
    // Open means undecided: neither a login nor a close has happened yet.
    QCOMPARE(w->outcome(), LoginOutcome::Open);
}

void TestLogin::logoFollowsOemTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("logo");
    QTest::newRow("Ostrand") << "Ostrand" << "name_os";
    QTest::newRow("Pelucca") << "Pelucca" << "name_pe";
    QTest::newRow("Kavrin") << "Kavrin" << "name_ka";
    QTest::newRow("other") << "Nordhaus" << "name_df";
    QTest::newRow("empty") << "" << "name_df";
    // The title is matched exactly: a difference in case falls back to name_df, just as an unknown
    // or empty title does.
    QTest::newRow("other case") << "ostrand" << "name_df";
}

void TestLogin::logoFollowsOemTitle()
{
    QFETCH(QString, title);
    QFETCH(QString, logo);
    LoginWindow* w = newLogin();
    w->showLogoFor(title);
    // Counting over all four labels catches a second logo left visible as well as a title that
    // shows none.
    int shown = 0;
    for (const char* name : {"name_os", "name_pe", "name_ka", "name_df"}) {
        QWidget* l = w->findChild<QWidget*>(QString::fromLatin1(name));
        QVERIFY(l);
        if (l->isVisible()) {
            ++shown;
            QCOMPARE(l->objectName(), logo);
        }
    }
    QCOMPARE(shown, 1);
}

void TestLogin::attempt_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("loggedIn");           // the click closed the window
    QTest::addColumn<QStringList>("messages");    // all shown, also by closing
    QTest::addColumn<int>("failed");
    QTest::addColumn<LoginOutcome>("outcome");

    const auto granted = LoginOutcome::Granted;
    const auto none = LoginOutcome::NoLogin;
    const auto noModule = LoginOutcome::NoModuleRight;
    QTest::newRow("password") << "101" << "abc" << true << QStringList() << 0 << granted;
    // Blanks around both entries are cut before they are compared: "  101 " is 101 and " abc  " is
    // abc.
    QTest::newRow("blanks around both") << "  101 " << " abc  " << true << QStringList() << 0 << granted;
    // The code is matched without regard to case, ab finding AB, whereas the password ABC is
    // refused further down where abc is right.
    QTest::newRow("double-byte password, code in other case") << "ab" << "密码1" << true << QStringList() << 0 << granted;
    QTest::newRow("stored empty, typed empty") << "102" << "" << true << QStringList() << 0 << granted;
    QTest::newRow("stored blank, typed blanks") << "103" << "   " << true << QStringList() << 0 << granted;
    QTest::newRow("stored empty, typed one") << "102" << "x" << false << QStringList{kWrong} << 1 << none;
    QTest::newRow("stored one, typed empty") << "101" << "" << false << QStringList{kWrong} << 1 << none;
    QTest::newRow("wrong password") << "101" << "abd" << false << QStringList{kWrong} << 1 << none;
    QTest::newRow("password in other case") << "101" << "ABC" << false << QStringList{kWrong} << 1 << none;
    QTest::newRow("unknown code, empty password") << "999" << "" << false << QStringList{kWrong} << 1 << none;
    QTest::newRow("empty code") << "" << "" << false << QStringList{kWrong} << 1 << none;
    // A disabled operator is not a wrong attempt, so the count stays 0; the same holds for a
    // missing group.
    QTest::newRow("disabled") << "104" << "x" << false << QStringList{kDisabled} << 0 << none;
    QTest::newRow("group missing") << "107" << "" << false << QStringList{kNoGroup} << 0 << none;
    // The login itself succeeds here, so the window closes and a log row is written, but the
    // outcome is NoModuleRight and the program has to end.
    QTest::newRow("module string of two") << "105" << "" << true << QStringList{kNoModule} << 0 << noModule;
    QTest::newRow("module string refuses") << "106" << "" << true << QStringList{kNoModule} << 0 << noModule;
    // Logged in, a module string too short for the program is told, not left silent.
    QTest::newRow("module string empty") << "109" << "" << true << QStringList{kNoModule} << 0 << noModule;
    // An unreadable module string stops the login. An unreadable rights string, in the next row,
    // does not: the operator gets in, with a message that names the column.
    QTest::newRow("module string unreadable") << "110" << "" << false << QStringList{kUnreadableModules} << 0 << none;
    QTest::newRow("a rights string unreadable")
        << "111" << "" << true << QStringList{kUnreadableRights + QStringLiteral("kf_ctcz")} << 0 << granted;
    QTest::newRow("digest stored in lower case") << "112" << "abc" << true << QStringList() << 0 << granted;
    QTest::newRow("question marks typed") << "108" << "???" << true << QStringList() << 0 << granted;
    QTest::newRow("characters GBK cannot represent never match")
        << "108" << "🔒🔒🔒" << false << QStringList{kWrong} << 1 << none;
}

void TestLogin::attempt()
{
    QFETCH(QString, code);
    QFETCH(QString, password);
    QFETCH(bool, loggedIn);
    QFETCH(QStringList, messages);
    QFETCH(int, failed);
    QFETCH(LoginOutcome, outcome);

    LoginWindow* w = newLogin();
    // Set up before the click, because a login without the module right asks for the program's end
    // during it.
    QSignalSpy ends(w, &LoginWindow::programEndRequested);
    type(code, password);
    QTest::mouseClick(w->loginButton, Qt::LeftButton);
    QCOMPARE(w->failedAttempts(), failed);
    if (failed) {
        QVERIFY(w->passwordEdit->text().isEmpty());
        QVERIFY(w->focusWidget() == w->passwordEdit);
    }
    // A login closes the window at once; otherwise the user closes it.
    QCOMPARE(w->isVisible(), !loggedIn);
    // A refused attempt leaves the window open. The user's close then settles the outcome as
    // NoLogin and must not add a message to those compared below.
    if (!loggedIn) QVERIFY(w->close());
    QVERIFY(!w->isVisible());

    QCOMPARE(m_msg->texts(), messages);
    for (const MessageRequest& r : m_msg->shown()) {
        QCOMPARE(r.caption, QStringLiteral("提示信息"));
        QCOMPARE(r.buttons, int(MsgOk));
        QCOMPARE(r.icon, MsgIcon::None);
    }
    QCOMPARE(w->outcome(), outcome);
    QCOMPARE(w->mustEndProgram(), outcome != LoginOutcome::Granted);
    QCOMPARE(ends.size(), outcome == LoginOutcome::Granted ? 0 : 1);
    // the probe goes out for every valid operator, one without a group too
    const bool probed = loggedIn || messages == QStringList{kNoGroup} || messages == QStringList{kUnreadableModules};
    // The probe carries the code as typed, less its blanks. Wrong passwords and disabled operators
    // are turned down without a probe.
    QCOMPARE(m_station.probes, probed ? QStringList{code.trimmed()} : QStringList());
    // The log records the login, not the right to the module, so NoModuleRight leaves a row as
    // well.
    QCOMPARE(logRows(), loggedIn ? 1 : 0);
    QCOMPARE(bool(w->account()), outcome == LoginOutcome::Granted);
    if (outcome == LoginOutcome::Granted) {
        // The account keeps the typed code, not the stored one: ab stays ab although the table has
        // AB.
        QCOMPARE(granted().code, code.trimmed());
        QCOMPARE(granted().password, password.trimmed());
    }
}

void TestLogin::rightsLoadedOnLogin()
{
    LoginWindow* w = newLogin();
    type("101", "abc");
    w->logIn();
    QCOMPARE(w->outcome(), LoginOutcome::Granted);
    const OperatorAccount v = granted();
    QCOMPARE(v.name, QStringLiteral("张三"));
    QCOMPARE(v.modules, QStringLiteral("1121111"));
    QCOMPARE(v.rights("kf_ctcz"), QStringLiteral("2212"));
    // Column names are looked up without regard to case.
    QCOMPARE(v.rights("KF_SKCZ"), QStringLiteral("22"));
    QCOMPARE(v.rights("xtsz_kfsz"), QStringLiteral("211"));
    // Every rights column has an entry, including those that the inserted groups do not set.
    QCOMPARE(v.rightFlags.size(), rightsColumns().size());
    for (const QString& col : rightsColumns()) QVERIFY2(v.rightFlags.contains(col), qPrintable(col));
    // 1500.50 is 150050 fen. The discount is held in the same type, so 0.8500 reads as 85 fen.
    QCOMPARE(v.creditLimit, Money::fromFen(150050));
    QCOMPARE(v.maxDiscount, Money::fromFen(85));
}

void TestLogin::rightsStringsReadOneWay_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<bool>("readable");
    QTest::newRow("digits") << "2212" << "2212" << true;
    QTest::newRow("padded at the end") << "2212   " << "2212" << true;
    QTest::newRow("empty") << "" << "" << true;
    QTest::newRow("a leading blank") << " 2212" << "" << false;
    QTest::newRow("another character") << "22x2" << "" << false;
}

void TestLogin::rightsStringsReadOneWay()
{
    QFETCH(QString, stored);
    // One bad character costs the whole string: 22x2 gives no digits, not the 22 before the x. An
    // empty string is readable and merely holds no digits.
    const StoredRights read = readRightsString(stored);
    QTEST(read.digits, "digits");
    QTEST(read.readable, "readable");
}

void TestLogin::unreadableRightsGrantNothing()
{
    LoginWindow* w = newLogin();
    type("111", "");
    w->logIn();
    QCOMPARE(w->outcome(), LoginOutcome::Granted);
    const OperatorAccount v = granted();
    QCOMPARE(v.modules, QStringLiteral("1121111"));
    QCOMPARE(v.unreadableRights, QStringList{"kf_ctcz"});
    // Read shifted, " 2212" would grant positions 2, 3 and 5.
    QCOMPARE(v.rights("kf_ctcz"), QString());
    // One unreadable string does not spoil the others of the same group; this one was stored with
    // blanks at its end.
    QCOMPARE(v.rights("kf_skcz"), QStringLiteral("22"));
}

void TestLogin::seededOperatorWithDefaults()
{
    // a new database's administrator: code "888" as the window offers it, no password
    LoginWindow* w = newLogin();
    // Nothing is typed first, so the login runs on the window's own 888 and an empty password.
    QTest::mouseClick(w->loginButton, Qt::LeftButton);
    QVERIFY(m_msg->texts().isEmpty());
    QCOMPARE(w->outcome(), LoginOutcome::Granted);
    QCOMPARE(granted().code, QStringLiteral("888"));
    QCOMPARE(granted().name, QStringLiteral("管理员"));
    // the seeded administrators' group grants every position, at full length
    QCOMPARE(granted().modules, QStringLiteral("2222222"));
    QCOMPARE(granted().rights("kf_yycx"), QString(24, u'2'));
    QCOMPARE(granted().rights("kf_zwgl"), QString(8, u'2'));
}

void TestLogin::logRowAndLabels()
{
    LoginWindow* w = newLogin();
    type("101", "abc");
    w->logIn();
    QCOMPARE(m_station.siteLabel, QStringLiteral("当前营业点[1003]"));
    QCOMPARE(m_station.operatorLabel, QStringLiteral("当前操作员[101]"));
    QSqlQuery q = newQuery(m_db->db());
    // to_char() lets the database format the time, so the comparison does not depend on how the
    // driver converts a timestamp.
    QVERIFY(OpenSQL(q, QStringLiteral("select to_char(log_time,'YYYY-MM-DD HH24:MI:SS'),log_czy,log_lx,log_czd,"
                                      "log_soft,log_nr,log_xtbj from log")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("2024-03-05 08:07:09"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("101"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("登录"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("1003"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("客房前台"));
    QCOMPARE(q.value(5).toString(), QStringLiteral("登录客房前台."));
    QCOMPARE(q.value(6).toString(), QStringLiteral("N"));
    QVERIFY(!q.next());
}

void TestLogin::threeWrongAttemptsEndTheProgram_data()
{
    // w wrong password, d refused as duplicate, x disabled operator, k right
    QTest::addColumn<QString>("steps");
    QTest::addColumn<LoginOutcome>("outcome");
    QTest::newRow("three wrong") << "www" << LoginOutcome::TooManyAttempts;
    // A duplicate refusal neither counts nor resets the count: in wdww the third w is still the
    // third wrong attempt. The disabled operator in the next row behaves the same.
    QTest::newRow("duplicate refusal between") << "wdww" << LoginOutcome::TooManyAttempts;
    QTest::newRow("disabled between") << "wwxw" << LoginOutcome::TooManyAttempts;
    QTest::newRow("right at the third") << "wwk" << LoginOutcome::Granted;
}

void TestLogin::threeWrongAttemptsEndTheProgram()
{
    QFETCH(QString, steps);
    QFETCH(LoginOutcome, outcome);
    // The 60 ms leave room for the station's answer after 20 ms, which the d step needs to be
    // refused.
    LoginWindow* w = newLogin(60);
    QSignalSpy ends(w, &LoginWindow::programEndRequested);
    // Only 102 is in use elsewhere, so the k step with 101 is not refused as a duplicate.
    m_station.loggedInElsewhere = {"102"};
    int wrong = 0;
    for (const QChar s : steps) {
        // Checked before each step, so a window that closes earlier than the last step fails the
        // test.
        QVERIFY(w->isVisible());
        if (s == u'w') type("101", "nope"), ++wrong;
        else if (s == u'd') type("102", "");
        else if (s == u'x') type("104", "x");
        else type("101", "abc");
        w->logIn();
    }
    QVERIFY(!w->isVisible());
    QCOMPARE(w->outcome(), outcome);
    QCOMPARE(m_msg->texts().count(kWrong), wrong);
    if (outcome == LoginOutcome::TooManyAttempts) {
        QCOMPARE(ends.size(), 1);
        QCOMPARE(ends.first().first().value<LoginOutcome>(), LoginOutcome::TooManyAttempts);
        QVERIFY(!w->account());
        // Copies of a QSqlDatabase share one connection, so its closing by the login is seen here
        // too.
        QVERIFY(!m_db->db().isOpen());
        QCOMPARE(m_msg->last(), kWrong);   // ends without another message
    } else {
        QCOMPARE(ends.size(), 0);
        QVERIFY(m_db->db().isOpen());
    }
}

void TestLogin::closingWithoutLoginEndsSilently()
{
    LoginWindow* w = newLogin();
    QSignalSpy ends(w, &LoginWindow::programEndRequested);
    QTest::keyClick(w->codeEdit, Qt::Key_Escape);   // Esc does not close the login
    QVERIFY(w->isVisible());
    QVERIFY(w->close());
    QCOMPARE(w->outcome(), LoginOutcome::NoLogin);
    QCOMPARE(ends.size(), 1);
    QVERIFY(m_msg->texts().isEmpty());
    QCOMPARE(logRows(), 0);
}

void TestLogin::duplicateRefusedThenAcceptedWhenFreed()
{
    LoginWindow* w = newLogin(300);
    m_station.loggedInElsewhere = {"101"};
    type("101", "abc");
    // The event loop runs during the wait, so the station's timer fires after 20 of the 300 ms and
    // the refusal is already shown when logIn() returns.
    w->logIn();
    // the answer came in while the login waited
    QCOMPARE(m_msg->texts(), QStringList{kDuplicate});
    QCOMPARE(m_msg->shown().last().icon, MsgIcon::Information);
    QCOMPARE(m_msg->shown().last().caption, QStringLiteral("提示信息"));
    QVERIFY(w->isVisible());
    // The password was right, so the refusal adds nothing to the wrong attempts.
    QCOMPARE(w->failedAttempts(), 0);
    QVERIFY(!w->account());
    QCOMPARE(logRows(), 0);

    // the same code again while the other station still has it: refused again
    w->logIn();
    QCOMPARE(m_msg->texts().count(kDuplicate), 2);

    // the other station logs out: the next attempt only hears its own probe
    m_station.loggedInElsewhere.clear();
    // The station drops its earlier reply when this probe goes out, so an empty reply after the
    // wait means the operator is free.
    w->logIn();
    QVERIFY(!w->isVisible());
    QCOMPARE(w->outcome(), LoginOutcome::Granted);
    QCOMPARE(m_station.probes, (QStringList{"101", "101", "101"}));
    QCOMPARE(logRows(), 1);
}

void TestLogin::failedProbeSendIsIgnored()
{
    LoginWindow* w = newLogin();
    // The exception thrown while sending must not escape logIn(). The login goes on as if nobody
    // had answered, so a network failure does not lock operators out.
    m_station.failSend = true;
    type("101", "abc");
    w->logIn();
    QVERIFY(m_msg->texts().isEmpty());
    QCOMPARE(w->outcome(), LoginOutcome::Granted);
}

void TestLogin::closeDuringProbeWaitDecidesAfterIt()
{
    LoginWindow* w = newLogin(200);
    m_station.loggedInElsewhere = {"101"};
    type("101", "abc");
    // The close at 50 ms falls after the answer at 20 ms and inside the 200 ms wait. With w as its
    // context, the timer cannot fire on a deleted window.
    QTimer::singleShot(50, w, [w] { w->close(); });
    w->logIn();
    // the close waited for the probe's answer: refused, then ended silently
    QCOMPARE(m_msg->texts(), QStringList{kDuplicate});
    QVERIFY(!w->isVisible());
    QCOMPARE(w->outcome(), LoginOutcome::NoLogin);
    QCOMPARE(logRows(), 0);
}

void TestLogin::enterKeys()
{
    LoginWindow* w = newLogin();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->activateWindow();
    w->codeEdit->setFocus();
    // The field opens with 888; selecting it lets the typed 101 replace that text instead of
    // joining it.
    w->codeEdit->selectAll();
    QTest::keyClicks(w->codeEdit, "101");
    // Return in the code field only moves on to the password. A login attempted here would fail on
    // the empty password and show a message.
    QTest::keyClick(w->codeEdit, Qt::Key_Return);
    QTRY_VERIFY(w->focusWidget() == w->passwordEdit);
    QVERIFY(w->isVisible());
    QVERIFY(m_msg->texts().isEmpty());
    QTest::keyClicks(w->passwordEdit, "abc");
    // Qt tells the keypad's Enter from Return, so the second field is tried with the other key.
    QTest::keyClick(w->passwordEdit, Qt::Key_Enter);
    QVERIFY(!w->isVisible());
    QCOMPARE(w->outcome(), LoginOutcome::Granted);
}

void TestLogin::settingsButtonOpensConnectionWindow()
{
    LoginWindow* w = newLogin();
    QWidget* parentSeen = nullptr;
    int opened = 0;
    // Replaces the opening of the connection window with a recorder, so the click can be counted
    // and the parent handed over can be checked.
    w->openConnectionWindow = [&](QWidget* parent) { ++opened, parentSeen = parent; };
    QTest::mouseClick(w->settingsButton, Qt::LeftButton);
    QCOMPARE(opened, 1);
    QCOMPARE(parentSeen, static_cast<QWidget*>(w));
    QVERIFY(w->isVisible());
    QCOMPARE(w->outcome(), LoginOutcome::Open);
}

void TestLogin::databaseErrorKeepsWindowOpen()
{
    LoginWindow* w = newLogin();
    // Renaming the groups table makes the login's reading of the rights fail after the window has
    // opened.
    exec("alter table czqx rename to czqx_gone");
    type("101", "abc");
    w->logIn();
    QCOMPARE(m_msg->shown().size(), 1);
    QCOMPARE(m_msg->shown().first().icon, MsgIcon::Error);
    QVERIFY(w->isVisible());
    // An error decides nothing: the window stays open for another try and the program is not
    // ended.
    QCOMPARE(w->outcome(), LoginOutcome::Open);
    // An override cursor applies to the whole application until it is taken back, so the error
    // path has to restore it too.
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(logRows(), 0);
}

// As the class lives in a .cpp file, the moc output has to be included below its declaration.
LUME_TEST_MAIN(TestLogin)
#include "test_login.moc"
