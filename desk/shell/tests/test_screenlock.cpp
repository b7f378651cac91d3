// The front desk's screen lock, driven offscreen.
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include "foundation/auth/passworddigest.h"
#include "foundation/auth/operatoraccount.h"
#include "foundation/db/routines.h"
#include "desk/shell/screenlock.h"
#include "foundation/db/datacontrol.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"
#include "foundation/ui/ownpasswordwindow.h"
#include "foundation/ui/transparentbutton.h"

using namespace lume;
using lume::desk::ScreenLock;

namespace {
const QString kWrong = QStringLiteral("密码错误！");
}

// Drives the lock through its own widgets. init() and cleanup() give each test, and each row of
// unlock(), a new account, message recorder and lock.
class TestScreenLock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void looksAsALock();
    void unlock_data();
    void unlock();
    void noLimitOnAttempts();
    void cannotBeClosedOtherwise();
    void lockScreenRunsModallyOnce();
    void followsPasswordChange();

private:
    ScreenLock* newLock();
    test::FakeMessages* m_msg = nullptr;
    OperatorAccount m_account;   // the logged-in operator
    // Becomes null by itself when the lock is deleted elsewhere, so cleanup() cannot delete it
    // twice.
    QPointer<ScreenLock> m_lock;
};

// The account is rebuilt because unlock() and followsPasswordChange() alter its password. It holds
// the password as plain text, not as a digest.
void TestScreenLock::init()
{
    m_msg = new test::FakeMessages();
    m_account = OperatorAccount();
    m_account.code = "301";
    m_account.password = "Secret";
}

// Also runs after a failed check, so a lock that is still open does not stay over the next test.
// Deleting a null pointer does nothing, which covers tests that never call newLock().
void TestScreenLock::cleanup()
{
    delete m_lock;
    delete m_msg;
    m_msg = nullptr;
}

// Uses show(), which returns at once and lets the test type into the lock; lockScreen() would
// block until it is unlocked. Only the latest lock is remembered for cleanup(), so call this once
// per test.
ScreenLock* TestScreenLock::newLock()
{
    m_lock = new ScreenLock(m_account);
    m_lock->show();
    return m_lock;
}

void TestScreenLock::looksAsALock()
{
    ScreenLock* w = newLock();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->windowTitle(), QStringLiteral("锁定系统"));
    QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(w->isModal());
    QCOMPARE(w->size(), QSize(395, 222));
    QCOMPARE(w->findChild<QLabel*>("Label1")->text(), QStringLiteral("请输入解锁密码"));
    QCOMPARE(w->findChild<QLineEdit*>("emm")->echoMode(), QLineEdit::Password);
    auto* button = w->findChild<TransparentButton*>("BtnJs");
    QVERIFY(button);
    QCOMPARE(button->Caption(), QStringLiteral("解锁"));
    QVERIFY(w->focusWidget() == w->passwordEdit);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // One pixel of difference is allowed because centring halves whole numbers and may round.
    QVERIFY(qAbs(w->geometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(w->geometry().center().y() - screen.center().y()) <= 1);
}

// Blanks around the typed text do not count, while case and inner blanks do. "  Secret " becomes
// "Secret" and unlocks, "Sec ret" is not matched by "Secret", and three blanks become empty and
// match an empty password.
void TestScreenLock::unlock_data()
{
    QTest::addColumn<QString>("kept");      // the password kept from the login
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byButton");     // else Enter in the field
    QTest::addColumn<bool>("unlocks");
    QTest::newRow("same") << "Secret" << "Secret" << false << true;
    QTest::newRow("same by button") << "Secret" << "Secret" << true << true;
    QTest::newRow("blanks around") << "Secret" << "  Secret " << false << true;
    QTest::newRow("other case") << "Secret" << "secret" << false << false;
    QTest::newRow("other case by button") << "Secret" << "SECRET" << true << false;
    QTest::newRow("empty typed") << "Secret" << "" << true << false;
    QTest::newRow("blank inside") << "Sec ret" << "Secret" << false << false;
    QTest::newRow("double-byte") << "密码" << "密码" << false << true;
    QTest::newRow("no password, empty") << "" << "" << false << true;
    QTest::newRow("no password, blanks") << "" << "   " << true << true;
    QTest::newRow("no password, typed") << "" << "x" << false << false;
}

void TestScreenLock::unlock()
{
    QFETCH(QString, kept);
    QFETCH(QString, typed);
    QFETCH(bool, byButton);
    QFETCH(bool, unlocks);
    // Set before the lock is made, so the lock starts with the password of this row.
    m_account.password = kept;
    ScreenLock* w = newLock();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->passwordEdit->setText(typed);
    if (byButton)
        QTest::mouseClick(w->unlockButton, Qt::LeftButton);
    else
        QTest::keyClick(w->passwordEdit, Qt::Key_Return);

    // Checked directly after the click or key, so the verdict must be reached within that event.
    QCOMPARE(w->isVisible(), !unlocks);
    QCOMPARE(w->unlocked(), unlocks);
    if (unlocks) {
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QVERIFY(m_msg->texts().isEmpty());
        return;
    }
    QCOMPARE(m_msg->texts(), QStringList{kWrong});
    QCOMPARE(m_msg->shown().first().caption, QStringLiteral("提示信息"));
    QCOMPARE(m_msg->shown().first().icon, MsgIcon::Information);
    // A refused attempt empties the field and leaves the focus there, so the next one can be typed
    // straight away.
    QVERIFY(w->passwordEdit->text().isEmpty());
    QVERIFY(w->focusWidget() == w->passwordEdit);
}

// Four refusals, the last wrong only in its case, must not stop the right password from working.
// Qt tells the main Return key from the keypad's Enter, and both are tried here.
void TestScreenLock::noLimitOnAttempts()
{
    ScreenLock* w = newLock();
    for (const char* typed : {"a", "b", "c", "secret"}) {
        w->passwordEdit->setText(typed);
        QTest::keyClick(w->passwordEdit, Qt::Key_Return);
        QVERIFY(w->isVisible());
    }
    QCOMPARE(m_msg->texts(), QStringList(4, kWrong));
    w->passwordEdit->setText("Secret");
    QTest::keyClick(w->passwordEdit, Qt::Key_Enter);
    QVERIFY(!w->isVisible());
    QCOMPARE(m_msg->texts().size(), 4);
}

// Tries each way out other than the password. The keys go to the field and to the window, since
// either may be the one to handle them. Qt's own dialog turns Escape into reject(), so that is
// also called directly.
void TestScreenLock::cannotBeClosedOtherwise()
{
    ScreenLock* w = newLock();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTest::keyClick(w->passwordEdit, Qt::Key_F4, Qt::AltModifier);
    QVERIFY(w->isVisible());
    QTest::keyClick(w, Qt::Key_F4, Qt::AltModifier);
    QVERIFY(w->isVisible());
    QTest::keyClick(w->passwordEdit, Qt::Key_Escape);
    QVERIFY(w->isVisible());
    QTest::keyClick(w, Qt::Key_Escape);
    QVERIFY(w->isVisible());
    QVERIFY(!w->close());   // what the window manager's close asks for
    QVERIFY(w->isVisible());
    w->reject();
    QVERIFY(w->isVisible());
    QVERIFY(m_msg->texts().isEmpty());
    QVERIFY(!w->unlocked());
}

void TestScreenLock::lockScreenRunsModallyOnce()
{
    QWidget mainWindow;
    mainWindow.show();
    bool sawLock = false;
    bool secondReturnedAtOnce = false;
    // Has to be scheduled before lockScreen(), which returns only once the lock is gone; the timer
    // then fires inside the lock's own event loop. Results go into flags because a failing QVERIFY
    // in here would leave just the lambda, with the lock still open.
    QTimer::singleShot(50, [&] {
        ScreenLock* lock = ScreenLock::openOver(&mainWindow);
        sawLock = lock && lock->isVisible() && lock->isModal();
        if (!lock) return;
        // a second F7 while locked opens nothing more
        ScreenLock::lockScreen(m_account, &mainWindow);
        // Reached only if the second lockScreen() came back without waiting. The same pointer
        // shows that the first lock is still the open one.
        secondReturnedAtOnce = ScreenLock::openOver(&mainWindow) == lock;
        lock->passwordEdit->setText("wrong");
        QTest::keyClick(lock->passwordEdit, Qt::Key_Return);
        lock->passwordEdit->setText("Secret");
        QTest::keyClick(lock->passwordEdit, Qt::Key_Return);
    });
    ScreenLock::lockScreen(m_account, &mainWindow);
    QVERIFY(sawLock);
    QVERIFY(secondReturnedAtOnce);
    QCOMPARE(m_msg->texts(), QStringList{kWrong});
    QVERIFY(!ScreenLock::openOver(&mainWindow));   // freed when closed
    QCOMPARE(mainWindow.findChildren<ScreenLock*>().size(), 0);
}

// Changes the password in its own window, then opens a lock on the same m_account. The old
// password must fail and the new one work without a new login.
void TestScreenLock::followsPasswordChange()
{
    test::TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    QSqlQuery q = newQuery(db.db());
    QVERIFY2(ExecWithParams(q, "insert into czy (czy_bh,czy_mc,czy_mm,czy_qx,czy_zt) values ('301','锁屏员',:a1,'','Y')",
                            {PasswordDigest("Secret")}),
             qPrintable(q.lastError().text()));
    QPointer<OwnPasswordWindow> change = new OwnPasswordWindow(db.db(), m_account);
    change->oldPasswordEdit->setText("Secret");
    // The blanks are deliberate: " Fresh " and the repeated "Fresh" must count as equal, and the
    // lock later opens with "Fresh".
    change->newPasswordEdit->setText(" Fresh ");
    change->repeatPasswordEdit->setText("Fresh");
    change->confirm();
    // The window deletes itself after a successful change, which needs the event loop, so the test
    // waits for the pointer to become null.
    QTRY_VERIFY(change.isNull());

    ScreenLock* w = newLock();
    w->passwordEdit->setText("Secret");
    w->tryUnlock();
    QVERIFY(w->isVisible());
    // The refused attempt emptied the field, so the new password is entered into a blank one.
    w->passwordEdit->setText("Fresh");
    w->tryUnlock();
    QVERIFY(!w->isVisible());
}

LUME_TEST_MAIN(TestScreenLock)
#include "test_screenlock.moc"
