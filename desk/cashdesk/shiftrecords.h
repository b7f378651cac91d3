// The shift money records (kfjb with its lines in jbmxkf): the handover to
// the next operator, takings handed to finance and petty cash issued, each
// written in one transaction that re-reads the money it was decided on.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include "desk/cashdesk/shiftmoney.h"
#include "foundation/db/onetransaction.h"
#include "foundation/auth/operatoraccount.h"

namespace lume::desk {
class Session;
}

namespace lume::desk::cashdesk {

namespace shiftMsg {
inline const QString Caption = QStringLiteral("系统提示");
inline const QString ChooseNext = QStringLiteral("请选择接班员工！");
inline const QString AskHandover = QStringLiteral("确定交班吗？");
inline const QString WrongPassword = QStringLiteral("登录密码错误！");
inline const QString Disabled = QStringLiteral("此用户已禁用，请联系管理员！");
inline const QString NoRightsGroup = QStringLiteral("登录失败，请重新登录！");
inline const QString ChooseFinance = QStringLiteral("请选择经手财务！");
inline const QString OverInHand = QStringLiteral("每种收款方式的上交金额都不能大于当前在手金额！");
inline const QString BadAmount = QStringLiteral("请输入正确的下放金额！");
inline const QString Changed = QStringLiteral("当班收款情况已变动，请重新打开窗口后再操作！");
inline const QString HandoverFailed = QStringLiteral("交班失败！");
inline const QString TakingsFailed = QStringLiteral("上交营业款失败！");
inline const QString PettyCashFailed = QStringLiteral("下放备用金失败！");
} // namespace shiftMsg

// What a write ended with. On a refusal `message` is shown and `focus` names
// the control to return to (an object name), nothing was written.
struct ShiftWrite {
    bool ok = false;
    QString message;
    QString focus;
    QString recordKey;            // kcjb_bh written
    QDateTime at;                 // kcjb_date written
    QList<MethodMoney> lines;     // the lines written
};

struct HandoverRequest {
    QString nextOperator;             // comyg
    QString password;                 // emm, as typed
    QList<MethodMoney> shown;         // the takings the window showed
    BeforeCommit beforeCommit{};      // tests fail here to prove the rollback
};

// Hands the session's shift over: the next operator must exist, be enabled,
// hold a rights group and confirm with his password (an empty box is
// refused); the takings re-read at the handover must be those shown. One
// transaction writes the handover row and one line per method; only after
// its commit does the session act as the next operator (code, name,
// password as typed, rights and limits).
ShiftWrite handOver(Session& session, const HandoverRequest& request);

struct TakingsRequest {
    QString financeOperator;          // comyg
    QString password;                 // emm
    QList<MethodMoney> lines;         // in hand as shown, with the amounts handed in
    BeforeCommit beforeCommit{};
};

// Hands part of the takings to a finance operator confirming with his
// password: no method may hand in more than it holds (nor less than
// nothing), and the amounts in hand must still be those shown. Writes the
// record and every method's line.
ShiftWrite handInTakings(Session& session, const TakingsRequest& request);

struct PettyCashRequest {
    QString password;                 // the session operator's, emm
    QString amount;                   // eje: whole yuan
    BeforeCommit beforeCommit{};
};

// Records petty cash issued to the session's operator, in cash.
ShiftWrite issuePettyCash(Session& session, const PettyCashRequest& request);

} // namespace lume::desk::cashdesk
