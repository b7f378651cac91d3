// Password change of the logged-in operator.
#include "foundation/auth/passwordchange.h"

#include <QSqlQuery>

#include "foundation/auth/passworddigest.h"
#include "foundation/db/datacontrol.h"

namespace lume::password {

Check checkChange(const QString& current, const QString& oldPassword, const QString& newPassword,
                  const QString& confirm)
{
    if (oldPassword.isEmpty() && !current.isEmpty()) return Check::OldMissing;
    if (oldPassword != current) return Check::OldWrong;
    if (newPassword != confirm) return Check::Mismatch;
    if (!passwordEncodable(newPassword)) return Check::Unencodable;
    return Check::Ok;
}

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
    account.password = next;
    return Check::Ok;
}

} // namespace lume::password
