// A bill or consumption list as ESC/POS bytes for the receipt printer, laid
// out by a receipt layout in one of eight detail modes, and the
// booking-commission receipt.
#pragma once

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include "desk/printing/receiptsettings.h"
#include "foundation/base/money.h"

namespace lume::desk::printing {

// Where the lines of a bill are read from.
enum class BillLines {
    OpenStay,          // xfxxkf, the lines of the stay `stayKey`
    SettledBill,       // xfxxedkf, the lines of bill `billNumber`
    SettlementWork,    // the settlement's work table: exactly the lines to print
};

// A member on the bill, read after the settlement wrote its points.
struct BillMember {
    QString card;       // hy_bh; empty: left out
    QString name;
    QString typeCode;   // hy_lxbh; "cz" cards show their balance
    QString balance;    // hy_kye, decimal text
    QString points;     // hy_jf, decimal text
};

inline const QString kListNumber = QStringLiteral("*");

struct BillToPrint {
    BillLines lines = BillLines::OpenStay;
    QString stayKey;
    QString billNumber = kListNumber;   // "*": a consumption list
    QString room;
    QString remark;
    QString memberCard = QStringLiteral("*");
    QString memberName = QStringLiteral("*");
    Money discount, cash, deposit, onAccount, change, consumption;
    Money storedValue, voucher, bankCard;
    QList<BillMember> members;
    // The booking agent, printed as the guide's line when the commission
    // receipt is asked for with the bill.
    bool withGuide = false;
    QString guide;

    bool isList() const { return billNumber == kListNumber; }
};

// What every bill shows as due: the total less the discount and what goes on
// account, with or without a discount.
Money amountDue(const BillToPrint& bill);

// The stay facts a bill prints (empty for a list); false when no stay
// carries the bill's number.
bool stayFactsOf(const QSqlDatabase& db, const BillToPrint& bill, BillStayFacts& facts);

// "会员:" lines' text of each member with a card, as the receipt and the
// report print them (the report joins them).
QString memberText(const BillMember& member);

// The operator printed as the cashier.
struct Cashier {
    QString code;
    QString name;
};

// The documents of one bill print: one per copy, and whether the cash-drawer
// program is to be started (the drawer opened by its own program rather than
// by the printer). `refusal` is the message when nothing can be printed.
struct ReceiptJob {
    QString printer;
    QList<QByteArray> documents;
    bool startDrawerProgram = false;
    QString refusal;
    bool ok() const { return refusal.isEmpty(); }
};

// The bill or list as receipt documents. `drawerByPrinter`: the station opens
// its cash drawer with the printer command (QxOpenFs 0 of the devices).
// Throws DbError when the lines cannot be read.
ReceiptJob billReceipt(const QSqlDatabase& db, const ReceiptSettings& settings, const BillToPrint& bill,
                       const Cashier& cashier, bool drawerByPrinter);

// The booking-commission receipt: room, amount, agent and commission.
struct CommissionToPrint {
    QString room;
    QString amount;
    QString agent;
    QString commission;
};
ReceiptJob commissionReceipt(const QSqlDatabase& db, const ReceiptSettings& settings, const CommissionToPrint& c,
                             const Cashier& cashier);

namespace printMsg {
inline const QString NoPrinter = QStringLiteral("没有设置打印机,请到【系统设置\\账单打印设置】中设置！");
inline const QString NoLayout = QStringLiteral("账单打印设置中【打印样式】不存在！");
inline const QString PrinterFailed = QStringLiteral("启动打印机失败！");
inline const QString NoStayFacts = QStringLiteral("获取开台信息失败");
inline const QString NotConsuming = QStringLiteral("此房间处于非消费状态，不能打印清单！");
} // namespace printMsg

} // namespace lume::desk::printing
