// The operator login without its window: code and password against czy, the
// rights group, the verdict after the duplicate-login probe, the log row and
// what closing the login means. The account is handed out only once granted.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

#include "foundation/auth/operatoraccount.h"

namespace lume {

// What the program does after the login.
enum class LoginOutcome {
    Open,               // still open
    Granted,            // the main window may show
    TooManyAttempts,    // third wrong code or password: end the program
    NoLogin,            // closed without a login: end the program silently
    NoModuleRight,      // the group's module string refuses the program's module
};

// What the program tells the login about itself.
struct LoginSettings {
    // How long the login waits for answers to its duplicate-login probe.
    int probeWaitMs = 2000;
    // The digit of the group's module string (from 1) that must be "2" for
    // this program; 0 asks for none.
    int requiredModule = 0;
    // Program and text of the login's log row.
    QString logProgram;
    QString logText;
};

namespace login {

enum class Check { Ok, WrongCodeOrPassword, Disabled };
struct OperatorCheck {
    Check check = Check::WrongCodeOrPassword;
    QString name;   // czy_mc when found
};
// Code and password (both trimmed) against czy. A password GBK cannot
// represent matches no stored digest. Throws DbError.
OperatorCheck checkOperator(QSqlDatabase db, const QString& code, const QString& password);
// The module string's column, as unreadableRights names it.
inline const QString kModulesColumn = QStringLiteral("czqx_fun");
// Loads the group of `account.code` into the account (module string, rights
// strings, credit limit, maximum discount), each string read by
// readRightsString; the columns it could not read are named in
// unreadableRights and grant nothing. False without exactly one group row.
// Throws DbError.
bool loadOperatorRights(QSqlDatabase db, OperatorAccount& account);

} // namespace login

// One station's login, attempt by attempt. The window reads its controls,
// drives the duplicate-login probe and its wait, and shows what this decides.
class OperatorLogin {
public:
    OperatorLogin(QSqlDatabase db, const LoginSettings& settings);

    enum class Step {
        WrongCodeOrPassword,   // counted; see tooManyFailures()
        Disabled,              // "此用户已禁用，请联系管理员！"
        AskOtherStations,      // probe for candidate().code, then loadRights()
    };
    // Checks the code and password (trimmed here); a valid operator becomes
    // the candidate. Throws DbError.
    Step check(const QString& code, const QString& password);
    // The candidate's group; false ("登录失败，请重新登录！") without exactly
    // one group row. Then wait for the probe's answers. Throws DbError.
    bool loadRights();
    // The operator waiting for the probe's answers.
    const OperatorAccount& candidate() const { return m_candidate; }

    // The answer to the probe: the candidate's code followed by "||" means
    // another station has the operator, and the candidate is dropped (false).
    // Otherwise the login's log row is written for `siteCode` and true.
    bool conclude(const QString& duplicateReply, const QString& siteCode);

    int failedAttempts() const { return m_failed; }
    bool tooManyFailures() const { return m_failed >= 3; }

    // What closing the login means now: NoLogin before a concluded attempt,
    // NoModuleRight when the group lacks the required module, else Granted.
    LoginOutcome outcomeOnClose() const;
    // The account of a concluded attempt; nothing before one.
    const std::optional<OperatorAccount>& account() const { return m_account; }

private:
    QSqlDatabase m_db;
    LoginSettings m_settings;
    OperatorAccount m_candidate;
    bool m_pending = false;
    std::optional<OperatorAccount> m_account;
    int m_failed = 0;
};

} // namespace lume
