// Operator login window: code and password against czy, the rights group,
// the duplicate-login probe on the LAN, the login's log row.
#pragma once

#include <QDialog>
#include <QSqlDatabase>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace lume {

class LoginHost;

// What the program does after the login window.
enum class LoginOutcome {
    Open,               // still open
    Granted,            // the main window may show
    TooManyAttempts,    // third wrong code or password: end the program
    NoLogin,            // closed without a login: end the program silently
    NoModuleRight,      // the group's module string refuses the room front desk
};

struct LoginSettings {
    // How long the login waits for answers to its duplicate-login probe.
    int probeWaitMs = 2000;
    // Program and text of the login's log row.
    QString logProgram = QStringLiteral("客房前台");
    QString logText = QStringLiteral("登录客房前台.");
};

// Checks of the login that need no window.
namespace login {

enum class Check { Ok, WrongCodeOrPassword, Disabled };
struct OperatorCheck {
    Check check = Check::WrongCodeOrPassword;
    QString name;   // czy_mc when found
};
// Code and password (both trimmed) against czy. Throws DbError.
OperatorCheck checkOperator(QSqlDatabase db, const QString& code, const QString& password);
// Loads the operator's group into the run values; false without exactly one
// group row. Throws DbError.
bool loadOperatorRights(QSqlDatabase db, const QString& code);
// Empties the module string and the rights strings.
void clearOperatorRights();

} // namespace login

class LoginWindow : public QDialog {
    Q_OBJECT
public:
    // `host` (not owned) is the main window; it must outlive the window.
    LoginWindow(QSqlDatabase db, LoginHost* host, const LoginSettings& settings = {}, QWidget* parent = nullptr);
    ~LoginWindow() override;

    LoginOutcome outcome() const { return m_outcome; }
    bool mustEndProgram() const
    {
        return m_outcome != LoginOutcome::Open && m_outcome != LoginOutcome::Granted;
    }
    int failedAttempts() const { return m_failed; }

    // Shows the logo of the OEM title (read at creation).
    void showLogoFor(const QString& oemTitle);
    static QString logoNameFor(const QString& oemTitle);

    // Opens the connection window; replaceable (tests).
    std::function<void(QWidget* parent)> openConnectionWindow;

public Q_SLOTS:
    void BtnDlClick();
    void BtnSzClick();

Q_SIGNALS:
    // The program must end with exit code 0 (see outcome()).
    void programEndRequested(lume::LoginOutcome why);

protected:
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool attempt();   // true: logged in, close
    void wrongAttempt();
    void finishWith(LoginOutcome outcome, int r);

    QSqlDatabase m_db;
    LoginHost* m_host;
    LoginSettings m_settings;
    int m_failed = 0;
    bool m_mainMayShow = false;
    bool m_busy = false;
    bool m_closePending = false;
    LoginOutcome m_outcome = LoginOutcome::Open;

public:
    QLineEdit* edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* BtnDl = nullptr;   // "登录"
    QPushButton* BtnSz = nullptr;   // "设置"
    QLabel* name_os = nullptr;
    QLabel* name_pe = nullptr;
    QLabel* name_ka = nullptr;
    QLabel* name_df = nullptr;
    QLabel* LabTitle = nullptr;     // hidden title
};

} // namespace lume
