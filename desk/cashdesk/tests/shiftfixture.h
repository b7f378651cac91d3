// Operators of the cash-desk tests beside the seeded administrator 888: a
// cashier group without the handover right, and cashiers with and without a
// password, disabled, or without a rights group.
#pragma once

#include <QDateTime>
#include <QSqlDatabase>

#include "foundation/auth/passworddigest.h"
#include "testsupport/sqlfixture.h"

namespace shiftfixture {

inline const QDateTime kNow(QDate(2024, 3, 5), QTime(12, 30, 0));
inline const QString kPassword = QStringLiteral("abc");

// Group 1002 收银员: checkout (kf_skcz), takings and petty cash but not the
// handover (kf_zwgl position 4). 801 李四 and 805 周八 with the password
// "abc", 802 王五 without one, 803 赵六 disabled, 804 钱七 in no rights
// group (the map keeps an operator from naming a group that does not exist).
inline bool seedOperators(const QSqlDatabase& db)
{
    using lume::test::insertRow;
    const QString digest = lume::PasswordDigest(kPassword);
    auto op = [&](const char* code, const char* name, const QString& password, const char* group, const char* state) {
        return insertRow(db, "czy",
                         {{"czy_bh", code}, {"czy_mc", QString::fromUtf8(name)}, {"czy_mm", password}, {"czy_qx", group},
                          {"czy_zt", state}, {"czy_qd", "500"}, {"czy_dz", "0.8"}});
    };
    return insertRow(db, "czqx",
                     {{"czqx_bh", "1002"}, {"czqx_mc", "收银员"}, {"czqx_fun", "222222"},
                      {"kf_ctcz", "22222222"}, {"kf_xfcz", "22222"}, {"kf_skcz", "22222222222"},
                      {"kf_zwgl", "2221222"}})
           && op("801", "李四", digest, "1002", "Y") && op("802", "王五", "", "1002", "Y")
           && op("803", "赵六", digest, "1002", "N") && op("804", "钱七", digest, "", "Y")
           && op("805", "周八", digest, "1002", "Y");
}

// Group 1002 given the handover too, for shifts 801 hands back.
inline bool grantHandover(const QSqlDatabase& db)
{
    return lume::test::exec(db, "update czqx set kf_zwgl='2222222' where czqx_bh='1002'");
}

} // namespace shiftfixture
