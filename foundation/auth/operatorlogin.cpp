// The operator login without its window.
#include "foundation/auth/operatorlogin.h"

#include <QSqlQuery>

#include "foundation/auth/passworddigest.h"
#include "foundation/auth/rights.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/routines.h"

namespace lume {

namespace login {

// Admits an operator by code and password and hands out the account once the duplicate-login probe
// has been answered. OperatorLogin carries one candidate through check, loadRights and conclude,
// in that order; the free functions beneath it do the reading from czy and czqx. The candidate
// stays apart from the granted account until conclude copies it over, and m_pending ties that copy
// to a successful loadRights.
OperatorCheck checkOperator(QSqlDatabase db, const QString& code, const QString& password)
{
    OperatorCheck r;
    // Its digest would be that of "?" in place of each unknown character, so
    // two different passwords could open the same account.
    if (!passwordEncodable(password)) return r;
    // Codes compare as the old server did: without regard to case.
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select * from czy where upper(czy_bh)=upper(:a1) "), {code});
    // A stored password of blanks trims to nothing and counts as no password; an empty typed
    // password is then enough, and the lookup goes by code alone.
    const QString stored = q.next() ? fieldText(q, QStringLiteral("czy_mm")).trimmed() : QString();
    if (stored.isEmpty() && password.isEmpty()) {
        mustOpen(q, QStringLiteral("select * from czy where upper(czy_bh)=upper(:a1)"), {code});
    } else {
        const QString digest = password.isEmpty() ? QStringLiteral("") : PasswordDigest(password);
        mustOpen(q, QStringLiteral("select * from czy  where upper(czy_bh)=upper(:a1) and upper(czy_mm)=upper(:a2)"),
                 {code, digest});
    }
    // Exactly one row is required. As codes ignore case, rows "ab" and "AB" that both match give
    // size 2 and the login is refused.
    if (q.size() != 1 || !q.next()) return r;
    r.name = fieldText(q, QStringLiteral("czy_mc"));
    // Disabled is reported only after the password matched; a wrong password on a disabled account
    // still reads as WrongCodeOrPassword.
    r.check = fieldText(q, QStringLiteral("czy_zt")).trimmed() == u"N" ? Check::Disabled : Check::Ok;
    return r;
}

bool loadOperatorRights(QSqlDatabase db, OperatorAccount& account)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select * from czy,czqx where czy_qx=czqx_bh and upper(czy_bh)=upper(:a1)"),
             {account.code});
    // An operator whose czy_qx matches no group joins to zero rows. Returning before the clears
    // leaves the account as it was.
    if (q.size() != 1 || !q.next()) return false;
    account.rightFlags.clear();
    account.unreadableRights.clear();
    const StoredRights modules = readRightsString(fieldText(q, QStringLiteral("czqx_fun")));
    account.modules = modules.digits;
    if (!modules.readable) account.unreadableRights << kModulesColumn;
    for (const QString& col : rightsColumns()) {
        const StoredRights r = readRightsString(fieldText(q, col));
        account.rightFlags.insert(col, r.digits);
        if (!r.readable) account.unreadableRights << col;
    }
    account.creditLimit = Money::parse(fieldText(q, QStringLiteral("czy_qd")));
    account.maxDiscount = Money::parse(fieldText(q, QStringLiteral("czy_dz")));
    return true;
}

} // namespace login

OperatorLogin::OperatorLogin(QSqlDatabase db, const LoginSettings& settings) : m_db(db), m_settings(settings) {}

OperatorLogin::Step OperatorLogin::check(const QString& code, const QString& password)
{
    // Dropping the previous candidate first means a failed attempt leaves nothing that conclude
    // could grant.
    m_candidate = OperatorAccount();
    m_pending = false;
    OperatorAccount a;
    a.code = code.trimmed();
    a.password = password.trimmed();
    const login::OperatorCheck found = login::checkOperator(m_db, a.code, a.password);
    if (found.check == login::Check::WrongCodeOrPassword) {
        // Wrong entries alone add to the count; a disabled operator does not, and a later success
        // does not reset it.
        ++m_failed;
        return Step::WrongCodeOrPassword;
    }
    if (found.check == login::Check::Disabled) return Step::Disabled;
    a.name = found.name;
    m_candidate = a;
    return Step::AskOtherStations;
}

bool OperatorLogin::loadRights()
{
    m_pending = login::loadOperatorRights(m_db, m_candidate);
    return m_pending;
}

// Works once per loadRights, since m_pending is cleared before the reply is judged. For candidate
// "007" the reply "007||" drops the login; any other reply, an empty one included, grants it.
bool OperatorLogin::conclude(const QString& duplicateReply, const QString& siteCode)
{
    if (!m_pending) return false;
    m_pending = false;
    if (duplicateReply == m_candidate.code + QStringLiteral("||")) {
        m_candidate = OperatorAccount();
        return false;
    }
    QSqlQuery log = newQuery(m_db);
    WriteLog(log, m_candidate.code, QStringLiteral("登录"), siteCode, m_settings.logProgram, m_settings.logText,
             QStringLiteral("N"));
    // Set after the log call, so an exception there leaves no account granted.
    m_account = m_candidate;
    return true;
}

LoginOutcome OperatorLogin::outcomeOnClose() const
{
    const int module = m_settings.requiredModule;
    // Once an operator has logged in, a short module string is read like any
    // other rights string: a missing digit does not grant, and he is told so.
    if (!m_account) return LoginOutcome::NoLogin;
    // A requiredModule of 0 skips this test, as module digits count from 1.
    if (module > 0 && !rightGranted(m_account->modules, module)) return LoginOutcome::NoModuleRight;
    return LoginOutcome::Granted;
}

} // namespace lume
