// The top-up receipt ("充  值  单") of the membership program, raw ESC/POS
// text in GBK for the business line's receipt printer, printed after the
// top-up has been committed.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "foundation/base/money.h"
#include "membership/domain/membersession.h"

namespace lume {
class RawPrinter;
}

namespace lume::membership {

namespace receiptMsg {
inline const QString NoPrinter = QStringLiteral("没有设置打印机,请到【系统设置\\账单打印设置】中设置！");
inline const QString NoLayout = QStringLiteral("账单打印设置中【打印样式】不存在！");
inline const QString PrinterFailed = QStringLiteral("启动打印机失败！");
} // namespace receiptMsg

struct TopUpReceipt {
    QString member, name, level, method;
    Money balance;    // on the card after the top-up
    QString paid;     // as typed
    QString credited;
    QString operatorCode;
    QDateTime at;
};

// The receipt's bytes for a paper `width` characters wide.
QByteArray topUpReceiptBytes(const TopUpReceipt& r, int width, const QString& header, const QString& footer);

// Whether the operator asked for top-up receipts (printbill.ini, section
// "hycz", key "print"), and keeping that choice.
bool topUpReceiptWanted();
void setTopUpReceiptWanted(bool wanted);

// Prints the receipt on the printer of the business line's receipt settings;
// empty when printed, else what to tell.
QString printTopUpReceipt(const MemberSession& s, const TopUpReceipt& r, RawPrinter& printer);

} // namespace lume::membership
