// The two password-change windows against the real server, driven offscreen.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <barrier>

#include "foundation/auth/passwordchange.h"
#include "foundation/auth/passworddigest.h"
#include "foundation/auth/operatoraccount.h"
#include "foundation/db/routines.h"
#include "foundation/db/datacontrol.h"
#include "testsupport/fakemessages.h"
#include "testsupport/stations.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"
#include "foundation/ui/loginhost.h"
#include "foundation/ui/ownpasswordwindow.h"
#include "foundation/ui/passwordwindow.h"
#include "foundation/ui/loginwindow.h"

using namespace lume;

namespace {

// Opens the two password windows offscreen on a test database, fills or types into their edits,
// and checks the message shown, the digests stored in czy and the password kept in m_account.
// init() gives a test or data row its own database with operators 201 and 202, both with the
// password "old", and a message recorder. The windows check the old password against the account
// in memory, while password::changeAgainstStored() checks it against the stored digest and is
// tested directly, also with two stations at once. Windows delete themselves once closed, which is
// why tests hold them in a QPointer.
const QString kDone = QStringLiteral("密码修改成功！");
const QString kOldMissing = QStringLiteral("请输入旧密码！");
const QString kOldWrong = QStringLiteral("您输入的旧密码不正确,请重新输入！");
const QString kMismatch = QStringLiteral("新密码与确认新密码不一致,请重新输入！");
const QString kUnencodable = QStringLiteral("密码中含有无法识别的字符！");

// A login host that ignores the labels and probes and always answers with an empty reply, so
// emptyPasswordThenLogin() can run a LoginWindow without a main window behind it.
class QuietStation : public LoginHost {
public:
    void setSiteLabel(const QString&) override {}
    void setOperatorLabel(const QString&) override {}
    void probeDuplicateLogin(const QString&) override {}
    QString duplicateLoginReply() const override { return QString(); }
};

} // namespace

class TestPassword : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void twins_data();
    void twins();
    void change_data();
    void change();
    void keys_data();
    void keys();
    void escapeChangesNothing_data();
    void escapeChangesNothing();
    void secondChangeExpectsNewPassword();
    void emptyPasswordThenLogin();
    void failingUpdateKeepsPassword();
    void changeAgainstStored_data();
    void changeAgainstStored();
    void twoStationsChangeOnePassword();

private:
    void exec(const QString& sql, const QStringList& values = {});
    OperatorPasswordWindow* open(const QString& twin);
    QString stored();

    test::TestDatabase* m_db = nullptr;
    // Records the messages the windows raise, so a test can read their text, caption and icon
    // afterwards.
    test::FakeMessages* m_msg = nullptr;
    // The windows write the new password here after a successful change, so a later window in the
    // same test expects that one as the old password.
    OperatorAccount m_account;   // the logged-in operator
};

void TestPassword::exec(const QString& sql, const QStringList& values)
{
    QSqlQuery q = newQuery(m_db->db());
    // A failed check leaves only this helper: the test is marked as failed, but the calling
    // function goes on with its next line.
    QVERIFY2(ExecWithParams(q, sql, values), qPrintable(q.lastError().text()));
}

void TestPassword::init()
{
    m_db = new test::TestDatabase();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    m_msg = new test::FakeMessages();
    // The account is a member that outlives a single test, so the password left by the previous
    // change has to be cleared.
    m_account = OperatorAccount();
    exec("insert into czqx (czqx_bh,czqx_mc,Czqx_fun) values ('P1','密码组','1121111')");
    const QString op = "insert into czy (czy_bh,czy_mc,czy_mm,czy_qx,czy_zt) values (:a1,:a2,:a3,'P1','Y')";
    exec(op, {"201", "改密员", PasswordDigest("old")});
    // 202 has the same password, and so the same digest, as 201. An update that reached more than
    // the operator's own row would show up in stored().
    exec(op, {"202", "旁人", PasswordDigest("old")});
    m_account.code = "201";
    m_account.password = "old";
}

void TestPassword::cleanup()
{
    delete m_msg;
    m_msg = nullptr;
    delete m_db;
    m_db = nullptr;
}

// Any name other than "TFupdpass" gives the own-password window. That one fills in the operator
// code itself, while PasswordWindow starts with an empty code and needs it set here. A test that
// leaves the window open must delete it before cleanup() removes the database.
OperatorPasswordWindow* TestPassword::open(const QString& twin)
{
    OperatorPasswordWindow* w = nullptr;
    if (twin == u"TFupdpass") {
        w = new PasswordWindow(m_db->db(), m_account);
        w->codeEdit->setText(m_account.code);   // as the F2 key does
    } else {
        w = new OwnPasswordWindow(m_db->db(), m_account);
    }
    w->show();
    return w;
}

// Gives both operators' digests as one string, "201=...;202=...", in a fixed order so it can be
// compared whole. A failed query gives "?", which matches no expected value.
QString TestPassword::stored()
{
    QSqlQuery q = newQuery(m_db->db());
    if (!OpenSQL(q, "select czy_bh,czy_mm from czy where czy_bh in ('201','202') order by czy_bh")) return "?";
    QStringList rows;
    while (q.next()) rows << q.value(0).toString() + u'=' + q.value(1).toString();
    return rows.join(u';');
}

// escapeChangesNothing_data() uses these rows too, though that test fetches only the twin column.
void TestPassword::twins_data()
{
    QTest::addColumn<QString>("twin");
    QTest::addColumn<QString>("codeLabel");
    QTest::addColumn<QString>("cancelText");
    QTest::addColumn<QString>("codeAtCreation");
    QTest::addColumn<bool>("minimise");
    QTest::newRow("TFupdpass") << "TFupdpass" << "操作员编号" << "取消 [ESC]" << "" << false;
    QTest::newRow("Tfghmm") << "Tfghmm" << "登录编号" << "取消 [Esc]" << "201" << true;
}

void TestPassword::twins()
{
    QFETCH(QString, twin);
    QFETCH(QString, codeLabel);
    QFETCH(QString, cancelText);
    QFETCH(QString, codeAtCreation);
    QFETCH(bool, minimise);
    // Built directly and not through open(), which would fill the code edit and hide that
    // PasswordWindow starts without one. The cast gives both branches of the conditional a common
    // pointer type.
    QPointer<OperatorPasswordWindow> w = twin == u"TFupdpass" ? static_cast<OperatorPasswordWindow*>(new PasswordWindow(m_db->db(), m_account))
                                                             : new OwnPasswordWindow(m_db->db(), m_account);
    QCOMPARE(w->objectName(), twin);
    QCOMPARE(w->windowTitle(), QStringLiteral("修改当前操作员密码"));
    QCOMPARE(w->findChild<QGroupBox*>("GroupBox1")->title(), QStringLiteral("修改操作员密码"));
    QCOMPARE(w->findChild<QLabel*>("labbh")->text(), codeLabel);
    QCOMPARE(w->findChild<QPushButton*>("BtnCancel")->text(), cancelText);
    QCOMPARE(w->findChild<QPushButton*>("BtnOk")->text(), QStringLiteral("确定 [F9]"));
    QCOMPARE(w->findChild<QLineEdit*>("ebh")->text(), codeAtCreation);
    QVERIFY(w->findChild<QLineEdit*>("ebh")->isReadOnly());
    for (const char* name : {"eold", "enew", "enew1"})
        QCOMPARE(w->findChild<QLineEdit*>(name)->echoMode(), QLineEdit::Password);
    QCOMPARE(bool(w->windowFlags() & Qt::WindowMinimizeButtonHint), minimise);
    QVERIFY(w->windowFlags() & Qt::WindowCloseButtonHint);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTRY_VERIFY(w->focusWidget() == w->oldPasswordEdit);
    // frees itself when closed
    w->cancelButton->click();
    // The window is deleted from the event loop and not inside the click, so the check has to keep
    // processing events until the pointer clears.
    QTRY_VERIFY(w.isNull());
}

void TestPassword::change_data()
{
    QTest::addColumn<QString>("twin");
    QTest::addColumn<QString>("current");     // typed at login
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("storedAfter");  // 201's czy_mm: "=x" digest of x, "blank", "" unchanged
    QTest::addColumn<QString>("editsAfter");   // oldPasswordEdit|newPasswordEdit|repeatPasswordEdit while the window stays open
    QTest::addColumn<QString>("focusAfter");

    // The texts are UTF-8 literals, decoded when the rows are added. An empty storedAfter marks a
    // refused change; editsAfter and focusAfter are read only for those.
    struct Case {
        const char* name;
        const char *current, *oldText, *newText, *confirm;
        QString message;
        const char *storedAfter, *editsAfter, *focusAfter;
        bool bothTwins;   // the twins share the checks; each runs its own statements
    };
    // A wrong old password empties all three edits and returns to eold. A mismatch or an
    // unencodable password keeps the accepted old one, hence "old||", and goes to enew. An old
    // password of blanks only counts as missing but stays in the edit as typed.
    const Case cases[] = {
        {"new password", "old", "old", "new1", "new1", kDone, "=new1", "", "", true},
        {"blanks trimmed", "old", "  old ", " a b  ", "a b", kDone, "=a b", "", "", false},
        {"double-byte", "old", "old", "新密码", "新密码", kDone, "=新密码", "", "", false},
        {"to empty", "old", "old", "", "", kDone, "blank", "", "", true},
        {"to blanks only", "old", "old", "   ", "", kDone, "blank", "", "", false},
        {"none before, empty old", "", "", "x", "x", kDone, "=x", "", "", false},
        {"old missing", "old", "", "n", "n", kOldMissing, "", "||", "eold", false},
        {"old only blanks", "old", "   ", "n", "n", kOldMissing, "", "   ||", "eold", false},
        {"old wrong", "old", "olx", "n", "n", kOldWrong, "", "||", "eold", true},
        {"old in other case", "old", "OLD", "n", "n", kOldWrong, "", "||", "eold", false},
        {"old given, none before", "", "x", "n", "n", kOldWrong, "", "||", "eold", false},
        {"mismatch", "old", "old", "n1", "n2", kMismatch, "", "old||", "enew", true},
        {"mismatch in case", "old", "old", "abc", "ABC", kMismatch, "", "old||", "enew", false},
        // its digest would be that of "???" and let "???" in as well
        {"characters GBK cannot represent", "old", "old", "🔒🔒🔒", "🔒🔒🔒", kUnencodable, "", "old||", "enew",
         true},
    };
    for (const char* twin : {"TFupdpass", "Tfghmm"}) {
        for (const Case& c : cases) {
            // All 14 cases run for TFupdpass and the five marked for both run again for Tfghmm,
            // which makes 19 rows.
            if (!c.bothTwins && qstrcmp(twin, "Tfghmm") == 0) continue;
            QTest::addRow("%s %s", twin, c.name) << QString::fromLatin1(twin) << QString::fromUtf8(c.current)
                                                << QString::fromUtf8(c.oldText) << QString::fromUtf8(c.newText)
                                                << QString::fromUtf8(c.confirm) << c.message
                                                << QString::fromUtf8(c.storedAfter) << QString::fromUtf8(c.editsAfter)
                                                << QString::fromUtf8(c.focusAfter);
        }
    }
}

void TestPassword::change()
{
    QFETCH(QString, twin);
    QFETCH(QString, current);
    QFETCH(QString, oldText);
    QFETCH(QString, newText);
    QFETCH(QString, confirm);
    QFETCH(QString, message);
    QFETCH(QString, storedAfter);
    QFETCH(QString, editsAfter);
    QFETCH(QString, focusAfter);

    // Only the password in memory changes here; the database still holds the digest of "old". The
    // row "none before, empty old" therefore succeeds only if the window compares with the account
    // and not with the stored digest.
    m_account.password = current;
    const QString before = stored();
    QPointer<OperatorPasswordWindow> w = open(twin);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->oldPasswordEdit->setText(oldText);
    w->newPasswordEdit->setText(newText);
    w->repeatPasswordEdit->setText(confirm);
    QTest::mouseClick(w->okButton, Qt::LeftButton);

    QCOMPARE(m_msg->texts(), QStringList{message});
    QCOMPARE(m_msg->shown().first().caption, QStringLiteral("提示信息"));
    QCOMPARE(m_msg->shown().first().icon, MsgIcon::Information);

    // A refused change must leave the database, the account and the open window as they were,
    // apart from the edits that the refusal clears.
    if (storedAfter.isEmpty()) {
        QCOMPARE(stored(), before);
        QCOMPARE(m_account.password, current);
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->oldPasswordEdit->text() + u'|' + w->newPasswordEdit->text() + u'|' + w->repeatPasswordEdit->text(), editsAfter);
        QCOMPARE(w->focusWidget() ? w->focusWidget()->objectName() : QString(), focusAfter);
        // Nothing has closed this window, so it is deleted here, before cleanup() takes away its
        // database.
        delete w;
        return;
    }
    // An empty password is stored as a single blank and not as a digest. Otherwise the leading "="
    // is cut off: "=a b" expects the digest of "a b".
    const QString mm = storedAfter == u"blank" ? QStringLiteral(" ") : PasswordDigest(storedAfter.mid(1));
    QCOMPARE(stored(), "201=" + mm + ";202=" + PasswordDigest("old"));
    // Old, new and repeated passwords are compared without outer blanks, so " a b  " with "a b" is
    // accepted and kept as "a b"; the inner blank stays.
    QCOMPARE(m_account.password, newText.trimmed());
    QTRY_VERIFY(w.isNull());
}

void TestPassword::keys_data()
{
    QTest::addColumn<QString>("twin");
    QTest::addColumn<bool>("f9");   // else Enter on the focused button
    QTest::newRow("TFupdpass F9") << "TFupdpass" << true;
    QTest::newRow("Tfghmm F9") << "Tfghmm" << true;
    QTest::newRow("TFupdpass Enter") << "TFupdpass" << false;
    QTest::newRow("Tfghmm Enter") << "Tfghmm" << false;
}

// Enter walks from the old password to the new one, the repeat and the OK button without
// confirming anything. Both Key_Return and Key_Enter are sent, as the main and the keypad key
// report different codes.
void TestPassword::keys()
{
    QFETCH(QString, twin);
    QFETCH(bool, f9);
    QPointer<OperatorPasswordWindow> w = open(twin);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->activateWindow();
    // Focus arrives through the event loop, so the test waits for it before typing.
    QTRY_VERIFY(w->focusWidget() == w->oldPasswordEdit);
    QTest::keyClicks(w->oldPasswordEdit, "old");
    QTest::keyClick(w->oldPasswordEdit, Qt::Key_Return);
    QTRY_VERIFY(w->focusWidget() == w->newPasswordEdit);
    QTest::keyClicks(w->newPasswordEdit, "k1");
    QTest::keyClick(w->newPasswordEdit, Qt::Key_Enter);
    QTRY_VERIFY(w->focusWidget() == w->repeatPasswordEdit);
    QTest::keyClicks(w->repeatPasswordEdit, "k1");
    QTest::keyClick(w->repeatPasswordEdit, Qt::Key_Return);
    QTRY_VERIFY(w->focusWidget() == w->okButton);
    QVERIFY(m_msg->texts().isEmpty());   // Enter only moved on so far
    if (f9) {
        // Enter in the read-only code edit moves to the old password. This takes the focus off the
        // OK button, so the F9 that follows can't succeed merely because the button had it.
        QTest::keyClick(w->codeEdit, Qt::Key_Return);
        QTRY_VERIFY(w->focusWidget() == w->oldPasswordEdit);
        // F9 runs "确定" wherever the focus is
        QTest::keyClick(w->oldPasswordEdit, Qt::Key_F9);
    } else {
        QTest::keyClick(w->okButton, Qt::Key_Return);
    }
    QCOMPARE(m_msg->texts(), QStringList{kDone});
    QCOMPARE(m_account.password, QStringLiteral("k1"));
    QTRY_VERIFY(w.isNull());
}

void TestPassword::escapeChangesNothing_data() { twins_data(); }

// The edits hold values that would pass the checks, so an Escape that confirmed by mistake would
// change the digest and raise a message.
void TestPassword::escapeChangesNothing()
{
    QFETCH(QString, twin);
    const QString before = stored();
    QPointer<OperatorPasswordWindow> w = open(twin);
    w->oldPasswordEdit->setText("old");
    w->newPasswordEdit->setText("n");
    w->repeatPasswordEdit->setText("n");
    QTest::keyClick(w->repeatPasswordEdit, Qt::Key_Escape);
    QTRY_VERIFY(w.isNull());
    QVERIFY(m_msg->texts().isEmpty());
    QCOMPARE(stored(), before);
    QCOMPARE(m_account.password, QStringLiteral("old"));
}

// The first window's change must reach the second through m_account, although they are of
// different classes. "old" is then refused and "n1" accepted.
void TestPassword::secondChangeExpectsNewPassword()
{
    QPointer<OperatorPasswordWindow> w = open("TFupdpass");
    w->oldPasswordEdit->setText("old");
    w->newPasswordEdit->setText("n1");
    w->repeatPasswordEdit->setText("n1");
    w->confirm();
    QTRY_VERIFY(w.isNull());

    w = open("Tfghmm");
    w->oldPasswordEdit->setText("old");
    w->newPasswordEdit->setText("n2");
    w->repeatPasswordEdit->setText("n2");
    w->confirm();
    QCOMPARE(m_msg->last(), kOldWrong);
    // The refusal emptied all three edits, so they are filled again before the next attempt.
    w->oldPasswordEdit->setText("n1");
    w->newPasswordEdit->setText("n2");
    w->repeatPasswordEdit->setText("n2");
    w->confirm();
    QCOMPARE(m_msg->last(), kDone);
    QTRY_VERIFY(w.isNull());
    QCOMPARE(stored(), "201=" + PasswordDigest("n2") + ";202=" + PasswordDigest("old"));
}

void TestPassword::emptyPasswordThenLogin()
{
    QPointer<OperatorPasswordWindow> w = open("Tfghmm");
    w->oldPasswordEdit->setText("old");
    // The new and repeated edits are left empty, which agree with each other and so remove the
    // password.
    w->confirm();
    QCOMPARE(m_msg->last(), kDone);
    QTRY_VERIFY(w.isNull());

    QuietStation station;
    LoginSettings s;
    // The station's reply is always empty, so there is nothing to wait for after the probe.
    s.probeWaitMs = 0;
    ConnectionValues connection;
    LoginWindow login(m_db->db(), connection, &station, s);
    login.show();
    login.codeEdit->setText("201");
    login.passwordEdit->setText("old");
    login.logIn();
    // The login reads the database and not m_account, so this shows that the old password no
    // longer works there; the empty one is then tried in the same window.
    QCOMPARE(m_msg->last(), QStringLiteral("您输入的登录编号或密码错误，请检查！"));
    login.passwordEdit->clear();
    login.logIn();
    QCOMPARE(login.outcome(), LoginOutcome::Granted);
    QVERIFY(login.account());
    QCOMPARE(login.account()->password, QString());
}

void TestPassword::failingUpdateKeepsPassword()
{
    QPointer<OperatorPasswordWindow> w = open("TFupdpass");
    // The table is renamed once the window is open. The old password is checked in memory and
    // passes, so it is the update statement that fails.
    exec("alter table czy rename to czy_gone");
    w->oldPasswordEdit->setText("old");
    w->newPasswordEdit->setText("n1");
    w->repeatPasswordEdit->setText("n1");
    w->confirm();
    QCOMPARE(m_msg->shown().size(), 1);
    QCOMPARE(m_msg->shown().first().icon, MsgIcon::Error);
    QVERIFY(!m_msg->saw(kDone));
    // The account may take the new password only after the update has succeeded, or memory and
    // database would disagree from here on.
    QCOMPARE(m_account.password, QStringLiteral("old"));
    QVERIFY(w && w->isVisible());
    delete w;
}

// The change that reads the stored digest: an old password typed where none
// is stored is wrong; a digest stored in lower case still matches.
void TestPassword::changeAgainstStored_data()
{
    QTest::addColumn<QString>("storedBefore");
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<int>("check");
    QTest::addColumn<bool>("changed");
    const int ok = int(password::Check::Ok);
    const int wrong = int(password::Check::OldWrong);
    QTest::newRow("none stored, old typed") << " " << "x" << wrong << false;
    // The single blank is the stored form of no password. m_account still holds "old" here, so
    // success with an empty old password shows that the database value decides.
    QTest::newRow("none stored, none typed") << " " << "" << ok << true;
    QTest::newRow("digest in lower case") << PasswordDigest("old").toLower() << "old" << ok << true;
    QTest::newRow("wrong old") << PasswordDigest("old") << "olx" << wrong << false;
}

void TestPassword::changeAgainstStored()
{
    QFETCH(QString, storedBefore);
    QFETCH(QString, oldText);
    QFETCH(int, check);
    QFETCH(bool, changed);
    exec("update czy set czy_mm=:a1 where czy_bh='201'", {storedBefore});
    // Read after the row's own update, so a refused change is compared with the prepared value and
    // not with the one from init().
    const QString before = stored();
    QCOMPARE(int(password::changeAgainstStored(m_db->db(), password::ownWindowStatements(), m_account, "201", oldText,
                                               "n1", "n1")),
             check);
    QCOMPARE(stored(), changed ? "201=" + PasswordDigest("n1") + ";202=" + PasswordDigest("old") : before);
}

// Two stations change one password with the same old one while a third holds
// the operator's row: the one that comes second reads the first's digest and
// is told its old password is wrong, never overwriting it.
void TestPassword::twoStationsChangeOnePassword()
{
    // Counts three arrivals: the two changing stations and the one holding the row. The changers
    // arrive below; the third arrival comes from inside holdRowsUntilOthersWait(), which is handed
    // the barrier.
    std::barrier held(3);
    password::Check results[2] = {password::Check::Ok, password::Check::Ok};
    bool waited = false;
    QVERIFY(test::runStations(*m_db, 3, [&](int i, QSqlDatabase db) {
        if (i == 2) {
            waited = test::holdRowsUntilOthersWait(db, "select czy_mm from czy where czy_bh='201' for update", held, 2);
            return;
        }
        held.arrive_and_wait();
        // Each station works on its own account, as separate workstations would. Sharing m_account
        // would let the first change alter what the second believes is the current password.
        OperatorAccount account;
        account.code = "201";
        account.password = "old";
        // Station 0 sets "n0" and station 1 "n1", so the stored digest later tells which of them
        // won. Each writes its own element of results.
        results[i] = password::changeAgainstStored(db, password::ownWindowStatements(), account, "201", "old",
                                                   i ? "n1" : "n0", i ? "n1" : "n0");
    }));
    // Without this the two changes might have run one after the other, and the result would say
    // nothing about a real collision.
    QVERIFY(waited);
    const int ok = int(results[0] == password::Check::Ok) + int(results[1] == password::Check::Ok);
    QCOMPARE(ok, 1);
    // Exactly one success is not enough: the other station must have failed because of the old
    // password and not for some other reason.
    QVERIFY(results[0] == password::Check::OldWrong || results[1] == password::Check::OldWrong);
    // Either station may get the row first, so the expected digest follows from the results.
    const QString winner = results[0] == password::Check::Ok ? "n0" : "n1";
    QCOMPARE(stored(), "201=" + PasswordDigest(winner) + ";202=" + PasswordDigest("old"));
}

LUME_TEST_MAIN(TestPassword)
#include "test_password.moc"
