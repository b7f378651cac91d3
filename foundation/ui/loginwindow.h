// Operator login window: reads code and password, runs the login's checks,
// drives the duplicate-login probe on the LAN and its wait, shows the result.
#pragma once

#include <QDialog>
#include <QSqlDatabase>
#include <functional>
#include <optional>

#include "foundation/auth/operatorlogin.h"
#include "foundation/db/datamodule.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace lume {

class LoginHost;

// A group whose module string cannot be read opens no program.
inline const QString kUnreadableModules =
    QStringLiteral("您所属权限组的模块权限无法读取，请联系管理员在系统设置中重新保存该权限组！");
// Followed by the columns whose strings cannot be read; they grant nothing.
inline const QString kUnreadableRights =
    QStringLiteral("您所属权限组的以下权限无法读取，暂按未授予处理，请联系管理员重新保存该权限组：");

// Operator login window (Tfyhdl).
class LoginWindow : public QDialog {
    Q_OBJECT
public:
    // `host` (not owned) is the main window and `connection` the values the
    // program connects with (the site code of the labels and the log row; the
    // connection window changes them); both must outlive the window.
    LoginWindow(QSqlDatabase db, ConnectionValues& connection, LoginHost* host, const LoginSettings& settings = {},
                QWidget* parent = nullptr);
    ~LoginWindow() override;

    LoginOutcome outcome() const { return m_outcome; }
    bool mustEndProgram() const
    {
        return m_outcome != LoginOutcome::Open && m_outcome != LoginOutcome::Granted;
    }
    int failedAttempts() const { return m_login.failedAttempts(); }
    // The operator once the outcome is Granted; nothing before.
    std::optional<OperatorAccount> account() const;

    // Shows the logo of the OEM title (read at creation).
    void showLogoFor(const QString& oemTitle);
    static QString logoNameFor(const QString& oemTitle);

    // Opens the connection window on the connection values; replaceable.
    std::function<void(QWidget* parent)> openConnectionWindow;

public Q_SLOTS:
    void logIn();
    void openSettings();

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
    ConnectionValues& m_connection;
    LoginHost* m_host;
    LoginSettings m_settings;
    OperatorLogin m_login;
    bool m_busy = false;
    bool m_closePending = false;
    LoginOutcome m_outcome = LoginOutcome::Open;

public:
    QLineEdit* codeEdit = nullptr;
    QLineEdit* passwordEdit = nullptr;
    QPushButton* loginButton = nullptr;   // "登录"
    QPushButton* settingsButton = nullptr;  // "设置"
    QLabel* ostrandLogo = nullptr;
    QLabel* peluccaLogo = nullptr;
    QLabel* kavrinLogo = nullptr;
    QLabel* velmoraLogo = nullptr;
    QLabel* hiddenTitle = nullptr;
};

} // namespace lume
