// A member top-up: the top-up record (hycz), its payment line in the business
// line's payment table, so the shift's takings count the money, and the
// member's raised balance, written together inside the caller's transaction.
#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include "foundation/base/money.h"
#include "hotel/chain/chainlink.h"

namespace lume::hotel::members {

// The payment-line kind (zdfkmx_lx) and remark of a top-up.
inline const QString kTopUpKind = QStringLiteral("会员充值");

struct TopUp {
    QString member;         // hy_bh
    QString memberName;     // hy_mc
    QString level;          // level name
    QString levelCode;      // hyjb_bh
    Money paid;             // money taken (hycz_ssje, the payment line, hy_ljcz)
    Money credited;         // money on the card (hycz_czje, hy_kye)
    QString method;         // payment method name (fkfs_mc)
    QString operatorCode;
    QDateTime at;
    QString paymentTable;   // zdfkmx, zdfkmxkf or zdfkmxxy: a name the code chooses
    // On: the top-up is queued for the head office (its id carries the
    // branch) and the local balance is left as it is.
    chain::ChainQueue chain{};
};

// A payment line of member money outside a bill (a top-up, a renewal): its
// bill number is the record's id, so the shift's takings count the money.
struct MemberPaymentLine {
    QString paymentTable;   // zdfkmx, zdfkmxkf or zdfkmxxy
    QString recordId;       // zdfkmx_zdh
    QString method;
    Money paid;
    QString member;
    QString memberName;
    QString kind;           // zdfkmx_lx and zdfkmx_fksm
    QString operatorCode;
    QDateTime at;
};
// Inside the caller's transaction. Throws DbError, also when the payment
// table is not one of the three.
void writeMemberPaymentLine(QSqlQuery& query, const QSqlDatabase& db, const MemberPaymentLine& line);

// Inside the caller's transaction: writes the top-up, its payment line and
// raises the member's balance and cumulative top-up (or queues it for the
// head office); the top-up's id. Throws
// DbError, also when the member is gone, a negative top-up would take the
// balance below zero, or the payment table is not one of the three.
QString recordTopUp(const QSqlDatabase& db, const TopUp& topUp);

} // namespace lume::hotel::members
