// Password change of the logged-in operator.
#include "foundation/auth/passwordchange.h"

#include <QSqlQuery>

#include "foundation/auth/passworddigest.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/onetransaction.h"

namespace lume::password {

// Changes an operator's password by judging the old, new and repeated entries, then writing the
// digest or a blank to czy. Two paths share store: change compares the old password with the one
// kept in the account since login, while changeAgainstStored compares its digest with the row,
// locked in the same transaction as the update. Both refresh account.password after a successful
// write, so later comparisons use the new password.
Check checkChange(const QString& current, const QString& oldPassword, const QString& newPassword,
                  const QString& confirm)
{
    // Tested before the plain comparison, which would otherwise report an omitted old password as
    // OldWrong.
    if (oldPassword.isEmpty() && !current.isEmpty()) return Check::OldMissing;
    if (oldPassword != current) return Check::OldWrong;
    if (newPassword != confirm) return Check::Mismatch;
    // checkOperator refuses such a password outright, so storing its digest would lock the
    // operator out.
    if (!passwordEncodable(newPassword)) return Check::Unencodable;
    return Check::Ok;
}

// Both texts bind the code as :a2, which lets store pass the value list in the same order for
// either.
Statements f2WindowStatements()
{
    // Codes compare as the old server did: without regard to case.
    return {QStringLiteral("update czy set czy_mm=' ' where upper(czy_bh)=upper(:a2)"),
            QStringLiteral("update czy set czy_mm=:a1 where upper(czy_bh)=upper(:a2)")};
}

Statements ownWindowStatements()
{
    return {QStringLiteral("update Czy set Czy_mm=' ' where upper(Czy_bh)=upper(:a2)"),
            QStringLiteral("update Czy set Czy_mm=:a1 where upper(Czy_bh)=upper(:a2)")};
}

// Expects a new password already trimmed and found encodable, as both callers ensure.
void store(QSqlDatabase db, const Statements& sql, const QString& code, const QString& newPassword)
{
    QSqlQuery q = newQuery(db);
    if (newPassword.isEmpty())
        mustExec(q, sql.empty, {QString(), code});
    else
        mustExec(q, sql.digest, {PasswordDigest(newPassword), code});
}

Check change(QSqlDatabase db, const Statements& sql, OperatorAccount& account, const QString& code,
             const QString& oldPassword, const QString& newPassword, const QString& confirm)
{
    const QString next = newPassword.trimmed();
    const Check c = checkChange(account.password, oldPassword.trimmed(), next, confirm.trimmed());
    if (c != Check::Ok) return c;
    store(db, sql, code.trimmed(), next);
    // Follows the write, so a DbError from store leaves the account with the old password.
    account.password = next;
    return Check::Ok;
}

Check changeAgainstStored(QSqlDatabase db, const Statements& sql, OperatorAccount& account, const QString& code,
                          const QString& oldPassword, const QString& newPassword, const QString& confirm)
{
    const QString who = code.trimmed();
    const QString old = oldPassword.trimmed();
    const QString next = newPassword.trimmed();
    // Lives outside the transaction body, whose bool cannot say which check refused the change.
    Check result = Check::Ok;
    QString failure;
    const TxEnd end = runTransaction(db, "password change", [&] {
        QSqlQuery q = newQuery(db);
        // The row lock keeps another station from changing the password between this comparison
        // and the update.
        mustOpen(q, QStringLiteral("select czy_mm from czy where upper(czy_bh)=upper(:a1) for update"), {who});
        // A single blank is stored for "no password".
        const QString stored = q.next() ? q.value(0).toString().trimmed() : QString();
        // With nothing stored, typing "x" as the old password gives OldWrong. With a digest
        // stored, the typed text is digested and compared without regard to case, as at login.
        if (old.isEmpty() && !stored.isEmpty()) result = Check::OldMissing;
        else if (stored.isEmpty() ? !old.isEmpty()
                                  : !passwordEncodable(old) || PasswordDigest(old).compare(stored, Qt::CaseInsensitive) != 0)
            result = Check::OldWrong;
        else if (next != confirm.trimmed()) result = Check::Mismatch;
        else if (!passwordEncodable(next)) result = Check::Unencodable;
        if (result != Check::Ok) return false;
        store(db, sql, who, next);
        return true;
    }, {}, &failure);
    // Must precede the next line: a failed transaction can leave result at Ok, and the account
    // would take a password that was not stored.
    if (end == TxEnd::Failed) throw DbError(failure);
    if (result == Check::Ok) account.password = next;
    return result;
}

} // namespace lume::password
