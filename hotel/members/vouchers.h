// Vouchers (Djqgl): whether one may pay today, using each once, and making
// them usable again when a settlement is undone.
#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include "foundation/base/money.h"

namespace lume::hotel::members {

namespace voucherMsg {
inline const QString EnterVoucher = QStringLiteral("请输入代金券号！");
inline const QString Unusable = QStringLiteral("代金券不可用");
inline const QString Expired = QStringLiteral("此代金券已过期作废");
} // namespace voucherMsg

enum class VoucherVerdict { Usable, Missing, InUse, Unusable, Expired };

struct VoucherCheck {
    VoucherVerdict verdict = VoucherVerdict::Missing;
    Money faceValue;
    QString message;   // empty when usable
};

// Whether voucher `number` (trimmed) may pay on `today`: it must be named,
// usable in the register and not past its last valid day. Throws DbError.
VoucherCheck lookUpVoucher(const QSqlDatabase& db, const QString& number, const QDate& today);

// Inside the caller's transaction: marks the vouchers `numbers` used on
// `today` in one conditional update; false (the caller rolls back) when one
// of them is no longer usable (another payment took it). Throws DbError.
bool useVouchers(QSqlQuery& query, const QStringList& numbers, const QDate& today, int* statements = nullptr);

// Inside the caller's transaction: the vouchers `numbers` usable again, their
// day of use cleared. Throws DbError.
void releaseVouchers(QSqlQuery& query, const QStringList& numbers);

} // namespace lume::hotel::members
