// The read-only lists of the bills area: settled bills of a period, the
// repayment bills with the debts each one cleared, and the business of
// customers with a member or agreement-unit code, bill by bill or per unit.
#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include "foundation/base/money.h"

namespace lume::desk::bills {

// One bill of zdjlkf as the lists show it.
struct BillRow {
    QString number;        // zdjl_zdh
    QString room;          // zdjl_ctbh
    int guests = 0;        // zdjl_rs
    QString plan;          // zdjl_yhfa
    Money consumption;     // zdjl_xfje
    Money due;             // zdjl_ssje
    Money lineDiscounts;   // zdjl_yhje
    Money discounts;       // zdjl_Allyhje
    Money owed;            // zdjl_qkje
    Money waived;          // zdjl_mdje
    QString customerCode;  // zdjl_hybh
    QString customerName;  // zdjl_hyxm
    QString cashier;       // zdjl_czy
    QDateTime arrivedAt;   // zdjl_jdsj
    QDateTime settledAt;   // zdjl_ldsj
    QString remark;        // zdjl_jzbz
    QString type;          // zdjl_zdlx_E
};

enum class BillKind { All, Waived, Owing };

struct BillSearch {
    QDateTime from;
    QDateTime to;
    BillKind kind = BillKind::All;
    QString text;          // bill number, remark or room part; empty: no condition
};

// Completed bills settled within the range (pre-settled ones are left out),
// latest first. Throws DbError.
QList<BillRow> searchBills(const QSqlDatabase& db, const BillSearch& search);

enum class RepaymentSearchMode { None, BillNumber, Customer, Remark };

struct RepaymentSearch {
    QDateTime from;
    QDateTime to;
    RepaymentSearchMode mode = RepaymentSearchMode::None;
    QString text;          // number or remark part; the customer's code in the customer mode
};

// Completed repayment bills ("gzhk") of the range, latest first. Throws DbError.
QList<BillRow> searchRepayments(const QSqlDatabase& db, const RepaymentSearch& search);

// A debt bill one repayment paid (Gzdhkmxkf).
struct RepaidDebt {
    QString number;        // zdjl_zdh of the debt bill
    QString customerCode;
    QString customerName;
    Money owed;            // Gzdhkmx_qkje
    Money repaid;          // Gzdhkmx_hkje
    Money discount;        // Gzdhkmx_yhdhk
};
QList<RepaidDebt> debtsOfRepayment(const QSqlDatabase& db, const QString& repayment);

// The unit statistics' filter, one for both views: the range, the text on
// the customer's code or name, and completed bills only. The bill kind
// narrows the detail view, the unit type the summary.
struct UnitBusinessSearch {
    QDateTime from;
    QDateTime to;
    QString text;
    BillKind kind = BillKind::All;
    QString unitType;      // dwlx_bh; empty: every unit
};

// Bills whose customer is a member or a unit. Throws DbError.
QList<BillRow> unitBusinessBills(const QSqlDatabase& db, const UnitBusinessSearch& search);

// One agreement unit's sums, grouped by its code.
struct UnitBusinessSum {
    QString unitCode;      // Xydw_bh
    QString unitName;      // Xydw_dwmc
    Money consumption, due, lineDiscounts, owed, waived;
};
// Per unit, by name then code; the bill kind plays no part. Throws DbError.
QList<UnitBusinessSum> unitBusinessSums(const QSqlDatabase& db, const UnitBusinessSearch& search);

} // namespace lume::desk::bills
