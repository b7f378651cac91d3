// The debt-bill list: the completed on-account bills of a time range with
// what repayments have taken off each, the settled lines of one bill, the
// members the customer search picks from, and the date presets.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <utility>

#include "foundation/base/dateperiods.h"
#include "foundation/base/money.h"

namespace lume::desk::accounts {

enum class DebtSearchMode { None, BillNumber, Customer, Remark };

struct DebtSearch {
    QDateTime from;
    QDateTime to;
    // None adds no condition (the window's search box is empty).
    DebtSearchMode mode = DebtSearchMode::None;
    QString text;          // bill number or remark part; the member's code in the customer mode
};

struct DebtBillRow {
    QString number;        // zdjl_zdh
    QString customerCode;  // zdjl_hybh
    QString customerName;  // zdjl_hyxm
    Money consumption;     // zdjl_xfje
    Money due;             // zdjl_ssje
    Money discounts;       // zdjl_Allyhje
    Money owed;            // zdjl_qkje
    QString repaid;        // hkje: empty for a bill never repaid
    QString cashier;       // zdjl_czy
    QDateTime departedAt;  // zdjl_ldsj
    QString remark;        // zdjl_jzbz
};

// The on-account bills ("gz") of completed stays that left within the range,
// latest first. Throws DbError.
QList<DebtBillRow> searchDebtBills(const QSqlDatabase& db, const DebtSearch& search);

struct SettledLine {
    QString room;          // Ctxx_mc
    QString item;          // Xfxx_xmmc
    QString unit;
    Money price;
    QString discountRate;
    QString quantity;
    Money amount;
    QString category;      // Xfxx_xmlxmc
};

// The settled consumption lines of one bill. Throws DbError.
QList<SettledLine> settledLinesOf(const QSqlDatabase& db, const QString& billNumber);

using lume::DatePreset;
using lume::presetRange;

} // namespace lume::desk::accounts
