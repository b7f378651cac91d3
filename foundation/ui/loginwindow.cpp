// Operator login window.
#include "foundation/ui/dialogmessages.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/loginwindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/base/messageservice.h"
#include "foundation/base/oemtitle.h"
#include "foundation/db/routines.h"
#include "foundation/db/datacontrol.h"
#include "foundation/ui/loginhost.h"
#include "foundation/ui/connectionwindow.h"

namespace lume {

namespace {

// Takes an operator through one login: m_login checks the code and password, the host asks the
// other stations about the code, the rights are loaded, and after a short wait the login is
// concluded. logIn() guards each attempt with m_busy, attempt() runs the steps in order, and
// done() turns what m_login holds at closing into the final outcome. m_outcome leaves Open only in
// finishWith(), which also asks for the program's end unless the login was granted. A close that
// comes during an attempt is kept in m_closePending.
const QString kLoginCaption = QStringLiteral("提示信息");

void tell(const QString& text, MsgIcon icon = MsgIcon::None)
{
    messages().show({icon, kLoginCaption, text, MsgOk, MsgOk});
}

// Hourglass while the database and the LAN are asked; normal again on any way out.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { release(); }
    void release()
    {
        // Override cursors are stacked, so each one set needs exactly one restore; m_on makes the
        // destructor do nothing after an early release().
        if (m_on) QApplication::restoreOverrideCursor();
        m_on = false;
    }
private:
    bool m_on = true;
};

} // namespace

LoginWindow::LoginWindow(QSqlDatabase db, ConnectionValues& connection, LoginHost* host,
                         const LoginSettings& settings, QWidget* parent)
    : QDialog(parent), m_db(db), m_connection(connection), m_host(host), m_settings(settings), m_login(db, settings)
{
    setObjectName(QStringLiteral("Tfyhdl"));
    setWindowTitle(QStringLiteral("用户登录"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(440, 300);
    // The background picture: a soft gradient of our own.
    setStyleSheet(QStringLiteral("Tfyhdl { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                 "stop:0 #2f5f8f, stop:0.45 #dfe9f3, stop:1 #f7f9fb); }"
                                 "QLabel#name_os, QLabel#name_pe, QLabel#name_ka, QLabel#name_df "
                                 "{ color: white; font-size: 22px; font-weight: bold; }"));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(28, 18, 28, 18);

    // The object name serves both the stylesheet's selectors and the match in showLogoFor().
    auto logo = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(Qt::AlignCenter);
        l->hide();
        return l;
    };
    ostrandLogo = logo("name_os", QStringLiteral("Ostrand"));
    peluccaLogo = logo("name_pe", QStringLiteral("Pelucca"));
    kavrinLogo = logo("name_ka", QStringLiteral("Kavrin"));
    velmoraLogo = logo("name_df", QStringLiteral("Velmora"));
    for (QLabel* l : {ostrandLogo, peluccaLogo, kavrinLogo, velmoraLogo}) root->addWidget(l);

    hiddenTitle = new QLabel(QStringLiteral("Velmora酒店客房管理系统"), this);
    hiddenTitle->setObjectName(QStringLiteral("LabTitle"));
    hiddenTitle->hide();
    root->addWidget(hiddenTitle);
    root->addStretch(1);

    auto* grid = new QGridLayout;
    auto* lab1 = new QLabel(QStringLiteral("用户名"), this);
    codeEdit = new QLineEdit(QStringLiteral("888"), this);
    codeEdit->setObjectName(QStringLiteral("edit1"));
    auto* lab2 = new QLabel(QStringLiteral("密  码"), this);
    passwordEdit = new QLineEdit(this);
    passwordEdit->setObjectName(QStringLiteral("Edit2"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    lab1->setBuddy(codeEdit);
    lab2->setBuddy(passwordEdit);
    grid->addWidget(lab1, 0, 0);
    grid->addWidget(codeEdit, 0, 1);
    grid->addWidget(lab2, 1, 0);
    grid->addWidget(passwordEdit, 1, 1);
    root->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    loginButton = new QPushButton(QStringLiteral("登录"), this);
    loginButton->setObjectName(QStringLiteral("BtnDl"));
    settingsButton = new QPushButton(QStringLiteral("设置"), this);
    settingsButton->setObjectName(QStringLiteral("BtnSz"));
    for (QPushButton* b : {loginButton, settingsButton}) {
        // A dialog lets Enter press an auto-default button; here the event filter decides what
        // Enter does in the two fields.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->insertStretch(0, 1);
    root->addLayout(buttons);

    connect(loginButton, &QPushButton::clicked, this, &LoginWindow::logIn);
    connect(settingsButton, &QPushButton::clicked, this, &LoginWindow::openSettings);
    codeEdit->installEventFilter(this);
    passwordEdit->installEventFilter(this);

    // Default opener; assigning another function replaces it, and an empty one makes the settings
    // button do nothing.
    openConnectionWindow = [this](QWidget* parent) {
        ConnectionWindow w(m_db, m_connection, parent);
        w.exec();
    };

    showLogoFor(ReadOEMTitle());
    setTabOrder(codeEdit, passwordEdit);
    codeEdit->setFocus();
}

LoginWindow::~LoginWindow() = default;

// The match is exact and case-sensitive; a title that is none of the three, an empty one included,
// gets name_df.
QString LoginWindow::logoNameFor(const QString& oemTitle)
{
    if (oemTitle == u"Ostrand") return QStringLiteral("name_os");
    if (oemTitle == u"Pelucca") return QStringLiteral("name_pe");
    if (oemTitle == u"Kavrin") return QStringLiteral("name_ka");
    return QStringLiteral("name_df");
}

void LoginWindow::showLogoFor(const QString& oemTitle)
{
    const QString shown = logoNameFor(oemTitle);
    for (QLabel* l : {ostrandLogo, peluccaLogo, kavrinLogo, velmoraLogo}) l->setVisible(l->objectName() == shown);
}

void LoginWindow::openSettings()
{
    if (openConnectionWindow) openConnectionWindow(this);
}

void LoginWindow::logIn()
{
    // The probe's wait handles events: a second click or a close must not
    // start another attempt or decide before this one has.
    if (m_busy || m_outcome != LoginOutcome::Open) return;
    m_busy = true;
    bool close = false;
    try {
        close = attempt();
    } catch (const DbError& e) {
        // attempt()'s WaitCursor is already destroyed when this handler runs, so the failure is
        // shown with the normal cursor.
        showFailure(e, kReadFailed);
    }
    // Must be cleared before done() below, which would otherwise only note a pending close and
    // leave the window open.
    m_busy = false;
    // After a failed attempt the window closes only if a close was asked for meanwhile. If
    // wrongAttempt() has already finished the window, the outcome is no longer Open and nothing
    // more happens here.
    if ((close || m_closePending) && m_outcome == LoginOutcome::Open) {
        m_closePending = false;
        done(close ? QDialog::Accepted : QDialog::Rejected);
    }
}

// A step that stops the login shows its message and returns false, which leaves the window open
// for another try unless too many failures or a pending close end it. The cursor is released
// before each message box opens.
bool LoginWindow::attempt()
{
    WaitCursor cursor;
    if (m_host) m_host->setSiteLabel(QStringLiteral("当前营业点[") + m_connection.siteCode + u']');

    const QString code = codeEdit->text().trimmed();
    switch (m_login.check(code, passwordEdit->text())) {
    case OperatorLogin::Step::WrongCodeOrPassword:
        cursor.release();
        wrongAttempt();
        return false;
    case OperatorLogin::Step::Disabled:
        cursor.release();
        tell(QStringLiteral("此用户已禁用，请联系管理员！"));
        return false;
    case OperatorLogin::Step::AskOtherStations:
        break;
    }

    // The question goes out before the rights are loaded, so the loading time also counts towards
    // the answer; the reply is read only after the wait below.
    if (m_host) {
        m_host->setOperatorLabel(QStringLiteral("当前操作员[") + code + u']');
        try {
            m_host->probeDuplicateLogin(code);
        } catch (...) {
            // a failed broadcast does not stop the login
        }
    }
    if (!m_login.loadRights()) {
        cursor.release();
        tell(QStringLiteral("登录失败，请重新登录！"));
        return false;
    }
    const QStringList unreadable = m_login.candidate().unreadableRights;
    if (unreadable.contains(login::kModulesColumn)) {
        // Which programs the group opens cannot be told: no login.
        cursor.release();
        tell(kUnreadableModules);
        return false;
    }
    if (!unreadable.isEmpty()) {
        cursor.release();
        tell(kUnreadableRights + unreadable.join(QStringLiteral("、")));
    }

    // The local event loop keeps events handled during the wait, so clicks and closes can arrive
    // here, where m_busy holds them off. With a wait of zero or less, pending events are processed
    // once instead.
    if (m_settings.probeWaitMs > 0) {
        QEventLoop loop;
        QTimer::singleShot(m_settings.probeWaitMs, &loop, &QEventLoop::quit);
        loop.exec();
    } else {
        QCoreApplication::processEvents();
    }

    if (!m_login.conclude(m_host ? m_host->duplicateLoginReply() : QString(), m_connection.siteCode)) {
        cursor.release();
        tell(QStringLiteral("此用户名已经有人在用，不能重复登陆！"), MsgIcon::Information);
        return false;
    }
    return true;
}

void LoginWindow::wrongAttempt()
{
    tell(QStringLiteral("您输入的登录编号或密码错误，请检查！"));
    passwordEdit->clear();
    passwordEdit->setFocus();
    // This runs inside attempt() with m_busy set, so it calls finishWith() directly; done() would
    // only mark the close as pending. Closing m_db closes the connection for every QSqlDatabase
    // copy that shares it.
    if (m_login.tooManyFailures()) {
        m_db.close();
        finishWith(LoginOutcome::TooManyAttempts, QDialog::Rejected);
    }
}

std::optional<OperatorAccount> LoginWindow::account() const
{
    if (m_outcome != LoginOutcome::Granted) return std::nullopt;
    return m_login.account();
}

// accept(), reject() and the close box all end up here. While the outcome is Open, r is not used:
// outcomeOnClose() picks the result, Accepted for Granted and Rejected for the rest.
void LoginWindow::done(int r)
{
    if (m_outcome != LoginOutcome::Open) {
        QDialog::done(r);
        return;
    }
    if (m_busy) {
        m_closePending = true;
        return;
    }
    switch (m_login.outcomeOnClose()) {
    case LoginOutcome::Granted:
        finishWith(LoginOutcome::Granted, QDialog::Accepted);
        return;
    case LoginOutcome::NoModuleRight:
        tell(QStringLiteral("您没有操作此模块的权限！"));
        finishWith(LoginOutcome::NoModuleRight, QDialog::Rejected);
        return;
    default:
        finishWith(LoginOutcome::NoLogin, QDialog::Rejected);
        return;
    }
}

// The outcome is set before the signal goes out, so a slot reading outcome() gets the final value,
// and a close made from that slot goes straight to QDialog::done().
void LoginWindow::finishWith(LoginOutcome outcome, int r)
{
    m_outcome = outcome;
    if (mustEndProgram()) Q_EMIT programEndRequested(outcome);
    QDialog::done(r);
}

// Return or keypad Enter moves from the code to the password, and from the password starts the
// login. Returning true stops the key there, so the field and the dialog do not handle it too.
bool LoginWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            if (watched == codeEdit) {
                passwordEdit->setFocus();
                return true;
            }
            if (watched == passwordEdit) {
                logIn();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, e);
}

void LoginWindow::keyPressEvent(QKeyEvent* e)
{
    // Esc does not close the login; only its close box does.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace lume
