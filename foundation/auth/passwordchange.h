// The logged-in operator changes his password: the checks, the statements of
// the two password windows and the update, without a window.
#pragma once

#include <QSqlDatabase>
#include <QString>

#include "foundation/auth/operatoraccount.h"

namespace lume::password {

enum class Check {
    Ok,
    OldMissing,     // "请输入旧密码！"
    OldWrong,       // "您输入的旧密码不正确,请重新输入！"
    Mismatch,       // "新密码与确认新密码不一致,请重新输入！"
    Unencodable,    // "密码中含有无法识别的字符！"
};
// All texts trimmed; `current` is the password typed at login. A new
// password GBK cannot represent is refused: its digest would collide.
Check checkChange(const QString& current, const QString& oldPassword, const QString& newPassword,
                  const QString& confirm);

struct Statements {
    QString empty;   // a2 = code
    QString digest;  // a1 = digest, a2 = code
};
// The statements of the window of F2 (TFupdpass) and of the menu item and
// F8 (Tfghmm).
Statements f2WindowStatements();
Statements ownWindowStatements();

// An empty password is stored as a single blank, any other as its digest.
// Throws DbError.
void store(QSqlDatabase db, const Statements& sql, const QString& code, const QString& newPassword);

// The whole change for the operator `code` (trimmed here): the checks against
// `account`'s password, the update, and the account's new password. Answers
// the check; the update ran only for Ok. Throws DbError.
Check change(QSqlDatabase db, const Statements& sql, OperatorAccount& account, const QString& code,
             const QString& oldPassword, const QString& newPassword, const QString& confirm);

// The same change, with the old password checked against the digest stored
// for `code` (read under a row lock in the update's transaction) instead of
// the password remembered from the login: a password changed meanwhile at
// another station is the one asked for. Throws DbError.
Check changeAgainstStored(QSqlDatabase db, const Statements& sql, OperatorAccount& account, const QString& code,
                          const QString& oldPassword, const QString& newPassword, const QString& confirm);

} // namespace lume::password
