// Operators and their guards.
#include "settings/operators/operators.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include "foundation/auth/passworddigest.h"
#include "foundation/base/typedtext.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/onetransaction.h"
#include "foundation/db/routines.h"
#include "hotel/edits/references.h"
#include "settings/domain/settingssession.h"

namespace lume::settings {

namespace {

} // namespace

// Typed fields are checked first, without the database and in a fixed order, so the message names
// the first field that fails. What depends on stored rows (the editor's rights, the target group,
// the existing operator, the last administrator) is checked inside one transaction, under the
// table locks. A refusal in there fills r and returns false; only a commit turns r into Saved.
OperatorSave saveOperator(const QSqlDatabase& db, const Editor& editor, bool adding, OperatorFields f)
{
    OperatorSave r;
    auto refuse = [&r](OperatorSave::Kind kind, const QString& message) {
        r.kind = kind;
        r.message = message;
        return r;
    };
    // Trimming comes before the empty checks, so a code of blanks alone counts as empty. The
    // trimmed code is also what is searched, stored and logged.
    f.code = f.code.trimmed();
    f.name = f.name.trimmed();
    f.creditLimit = f.creditLimit.trimmed();
    f.maxDiscount = f.maxDiscount.trimmed();
    // An empty amount gets its default before the amount checks, so these see text in any case:
    // credit limit "0.00", discount rate "1".
    if (f.creditLimit.isEmpty()) f.creditLimit = QStringLiteral("0.00");
    if (f.maxDiscount.isEmpty()) f.maxDiscount = QStringLiteral("1");
    if (f.code.isEmpty()) return refuse(OperatorSave::EmptyCode, QStringLiteral("登录编号不能为空！"));
    // Only an edit is stopped here; an added 888 meets the duplicate check in the transaction
    // instead.
    if (!adding && f.code == kSystemOperatorCode)
        return refuse(OperatorSave::SystemOperator, QStringLiteral("系统级操作员不能修改！"));
    if (f.name.isEmpty()) return refuse(OperatorSave::EmptyName, QStringLiteral("操作员姓名不能为空！"));
    // held to czy's columns
    if (const TypedTextProblem p = checkTypedTexts({{QStringLiteral("登录编号"), f.code, 20, QStringLiteral("ebh")},
                                                    {QStringLiteral("操作员姓名"), f.name, 50, QStringLiteral("exm")}});
        !p.ok())
        return refuse(p.field == u"ebh" ? OperatorSave::BadCode : OperatorSave::BadName, p.message);
    if (f.groupCode.trimmed().isEmpty()) return refuse(OperatorSave::NoGroup, QStringLiteral("拥有权限不能为空！"));
    // czy's amount column keeps two places, its rate four: more are refused,
    // never rounded
    int64_t scaled = 0;
    if (const TypedTextProblem p = checkTypedAmount({QStringLiteral("免单限额"), f.creditLimit, QStringLiteral("eje")}, &scaled);
        !p.ok())
        return refuse(OperatorSave::BadCreditLimit, p.message);
    if (const TypedTextProblem p =
            checkTypedAmount({QStringLiteral("任意打折上限"), f.maxDiscount, QStringLiteral("Etdzbl"), false, false, 4}, &scaled);
        !p.ok())
        return refuse(OperatorSave::BadDiscount, p.message);
    const QString password = f.password.trimmed();
    if (adding) {
        // Both entries are compared trimmed, so "abc " and "abc" agree, and two blank entries
        // agree as well: an operator may be added without a password.
        if (password != f.confirm.trimmed())
            return refuse(OperatorSave::PasswordMismatch, QStringLiteral("两次输入的密码不同，请重新输入！"));
        if (!passwordEncodable(password))
            return refuse(OperatorSave::BadPasswordCharacters, QStringLiteral("密码中含有无法识别的字符！"));
    }
    // The text must be one of the two captions, since the line below turns whatever is not "可用"
    // into N.
    if (f.state != u"可用" && f.state != u"停用")
        return refuse(OperatorSave::NoState, QStringLiteral("可用状态不能为空！"));
    // czy holds the state twice: this letter in czy_zt, which the rights checks read, and the
    // caption in czy_ztm. Both are written together so they agree.
    const QString zt = f.state == u"可用" ? QStringLiteral("Y") : QStringLiteral("N");

    QString failure;
    const TxEnd end = runTransaction(db, "operator save", [&] {
        // Must stay the first step: the rights and the holder count read below have to hold until
        // the commit.
        lockRightsTables(db);
        const std::optional<RightsGroup> held = rightsHeldBy(db, editor);
        if (!held || !opensOperatorsPage(*held)) {
            r.kind = OperatorSave::NoRight;
            r.message = kNoRight;
            return false;
        }
        // Taken before the write, so that the last-administrator check refuses only a change that
        // itself takes the page from its last holder.
        const bool heldBefore = operatorsPageStillHeld(db);
        QSqlQuery q = newQuery(db);
        RightsGroup target;
        // The group may have been deleted since the dialog listed it. Found here under the lock,
        // it stays until the operator row naming it is written.
        if (!readGroup(db, f.groupCode.trimmed(), &target)) {
            r.kind = OperatorSave::Missing;
            r.message = QStringLiteral("所选权限组已不存在，请刷新后重试！");
            return false;
        }
        const QString targetName = target.name.trimmed();
        if (adding) {
            // Codes are compared without case because rightsHeldBy looks an operator up that way
            // and wants exactly one row: with both "ab" and "AB" stored, neither would get any
            // rights.
            mustOpen(q, QStringLiteral("select * from czy where upper(czy_bh)=upper(:a1)"), {f.code});
            if (q.next()) {
                r.kind = OperatorSave::DuplicateCode;
                r.message = QStringLiteral("此登录编号已存在！");
                return false;
            }
            // A new operator had nothing before, hence the null: the editor must hold each right
            // the group grants.
            if (const QString right = rightNotHeld(*held, nullptr, target); !right.isEmpty()) {
                r.kind = OperatorSave::RightNotHeld;
                r.message = kRightNotHeld + right + QStringLiteral("！");
                return false;
            }
            // A blank password is stored as one space, not as a digest of empty text.
            mustExec(q,
                     QStringLiteral("insert into czy (czy_bh,czy_mc,czy_mm,czy_qx,czy_zt,czy_ztm,Czy_qd,czy_dz)"
                                    " values(:a1,:a2,:a3,:a4,:a5,:a6,:a7,:a8)"),
                     {f.code, f.name, password.isEmpty() ? QStringLiteral(" ") : PasswordDigest(password),
                      target.code, zt, f.state, f.creditLimit, f.maxDiscount});
            logRightsChange(q, editor, QStringLiteral("增加操作"),
                            editor.operatorCode + QStringLiteral("增加了编号为\"") + f.code
                                + QStringLiteral("\"的操作员:权限组\"") + targetName + QStringLiteral("\"(")
                                + target.code + QStringLiteral("),状态") + zt);
            return true;
        }
        mustOpen(q, QStringLiteral("select czy_qx, czy_zt from czy where czy_bh=:a1"), {f.code});
        if (!q.next()) {
            r.kind = OperatorSave::Missing;
            r.message = QStringLiteral("此操作员已不存在，请刷新后重试！");
            return false;
        }
        const QString currentGroup = q.value(0).toString().trimmed();
        // Whatever is not N counts as usable, null and blank included, the same reading
        // countOperatorsPageHolders uses.
        const QString currentState = q.value(1).toString().trimmed() == u"N" ? QStringLiteral("N") : QStringLiteral("Y");
        // The operator gets the group's rights when he is moved into it, or
        // when a disabled operator is made usable again.
        const bool grants = currentGroup != target.code || (currentState == u"N" && zt == u"Y");
        // Other edits skip the check. An editor can thus rename or disable an operator whose group
        // has rights he lacks himself, as long as the group stays the same.
        if (grants) {
            if (const QString right = rightNotHeld(*held, nullptr, target); !right.isEmpty()) {
                // The codes are compared without case, since the editor's own code may be spelled
                // otherwise than the stored one. For himself he gets the message about raising his
                // own rights, which does not name the right.
                const bool self = f.code.compare(editor.operatorCode.trimmed(), Qt::CaseInsensitive) == 0;
                r.kind = self ? OperatorSave::OwnRightsRaised : OperatorSave::RightNotHeld;
                r.message = self ? kOwnRightsRaised : kRightNotHeld + right + QStringLiteral("！");
                return false;
            }
        }
        // Read only for the old group's name in the log. A group that is gone leaves the name
        // empty and does not stop the save, so an operator can be moved out of it.
        RightsGroup current;
        const bool currentFound = readGroup(db, currentGroup, &current);
        mustExec(q,
                 QStringLiteral("update czy set czy_mc=:a2,czy_qx=:a3,czy_zt=:a4,czy_ztm=:a5,Czy_qd=:a6,czy_dz=:a7 "
                                " where czy_bh=:a1"),
                 {f.code, f.name, target.code, zt, f.state, f.creditLimit, f.maxDiscount});
        // Counted after the update, which this transaction already sees. Moving the last holder to
        // another group or disabling him gives zero, and returning false keeps the update from
        // being committed.
        if (heldBefore && !operatorsPageStillHeld(db)) {
            r.kind = OperatorSave::LastAdministrator;
            r.message = kLastAdministrator;
            return false;
        }
        const QString wasName = currentFound ? current.name.trimmed() : QString();
        logRightsChange(q, editor, QStringLiteral("修改操作"),
                        editor.operatorCode + QStringLiteral("修改了编号为\"") + f.code
                            + QStringLiteral("\"的操作员:权限组\"") + wasName + QStringLiteral("\"(")
                            + currentGroup + QStringLiteral(")→\"") + targetName + QStringLiteral("\"(") + target.code
                            + QStringLiteral("),状态") + currentState + QStringLiteral("→") + zt);
        return true;
    }, {}, &failure);
    // A refusal ends as neither Committed nor Failed, so the kind and message set inside the
    // transaction pass through unchanged.
    if (end == TxEnd::Committed) {
        r.kind = OperatorSave::Saved;
        r.message.clear();
    } else if (end == TxEnd::Failed) {
        r.kind = OperatorSave::Failed;
        r.message = shownFailure(failure, QStringLiteral("保存失败！"));
    }
    return r;
}

// Runs in the same order as saveOperator: lock, editor's rights, holder count, write, count again.
// The reference check comes before the log row and the delete, so a refused operator leaves
// neither.
OperatorDelete deleteOperator(const QSqlDatabase& db, const Editor& editor, const QString& code)
{
    OperatorDelete r;
    if (code.trimmed() == kSystemOperatorCode) {
        r.kind = OperatorDelete::SystemOperator;
        r.message = QStringLiteral("系统级操作员不能删除！");
        return r;
    }
    QString failure;
    const TxEnd end = runTransaction(db, "operator delete", [&] {
        lockRightsTables(db);
        const std::optional<RightsGroup> held = rightsHeldBy(db, editor);
        if (!held || !opensOperatorsPage(*held)) {
            r.kind = OperatorDelete::NoRight;
            r.message = kNoRight;
            return false;
        }
        const bool heldBefore = operatorsPageStillHeld(db);
        QSqlQuery q = newQuery(db);
        // The text returned says where the operator is still named; it is shown as it is, under
        // the kind Failed.
        if (const QString use = hotel::edits::stillNamed(q, QStringLiteral("czy"), QStringLiteral("czy_bh"), code);
            !use.isEmpty()) {
            r.kind = OperatorDelete::Failed;
            r.message = use;
            return false;
        }
        WriteLog(q, editor.operatorCode, QStringLiteral("删除操作"), editor.siteCode, kLogProgram,
                 editor.operatorCode + QStringLiteral("删除了编号为\"") + code + QStringLiteral("\"的操作员."),
                 QStringLiteral("N"));
        mustExec(q, QStringLiteral("delete from czy where czy_bh=:a1"), {code});
        // The deleted row is already out of this count, so deleting the last usable operator who
        // can open the page, which may be the editor himself, is refused.
        if (heldBefore && !operatorsPageStillHeld(db)) {
            r.kind = OperatorDelete::LastAdministrator;
            r.message = kLastAdministrator;
            return false;
        }
        return true;
    }, {}, &failure);
    if (end == TxEnd::Committed) {
        r.kind = OperatorDelete::Deleted;
    } else if (end == TxEnd::Failed) {
        r.kind = OperatorDelete::Failed;
        r.message = shownFailure(failure, QStringLiteral("删除失败！"));
    }
    return r;
}

} // namespace lume::settings
