// The top-up receipt's bytes and its printing.
#include "membership/members/topupreceipt.h"

#include "foundation/base/appdir.h"
#include "foundation/base/escpostext.h"
#include "foundation/base/inifile.h"
#include "foundation/base/printercodes.h"
#include "foundation/platform/rawprinter.h"
#include "hotel/layouts/layouts.h"

namespace lume::membership {

namespace {
const QString kReceiptSection = QStringLiteral("Qtdysz");
const QByteArray kDoubleHeight("\x1b\x21\x10", 3);
const QByteArray kNormal("\x1b\x21\x00", 3);
} // namespace

QByteArray topUpReceiptBytes(const TopUpReceipt& r, int width, const QString& header, const QString& footer)
{
    EscPosText t;
    t.bytes(kDoubleHeight).line(header);
    t.repeat(' ', width / 5).line(QStringLiteral("充  值  单")).feed(1);
    t.repeat('-', width).feed(1);
    t.bytes(kNormal);
    t.line(QStringLiteral("会员编号:") + r.member);
    t.line(QStringLiteral("会员姓名:") + r.name);
    t.line(QStringLiteral("会员级别:") + r.level);
    t.line(QStringLiteral("卡内余额:") + r.balance.toString());
    t.line(QStringLiteral("收款方式:") + r.method);
    t.line(QStringLiteral("充值金额:") + r.paid);
    t.line(QStringLiteral("折兑金额:") + r.credited);
    t.bytes(kDoubleHeight).repeat('-', width).feed(1).bytes(kNormal);
    t.line(QStringLiteral("充值时间:") + r.at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    t.line(QStringLiteral("收 款 人:") + r.operatorCode).feed(2);
    t.line(footer).feed(6);
    t.bytes(QByteArray("\x1d\x56\x31", 3));
    return t.data();
}

bool topUpReceiptWanted()
{
    return IniFile(appPath(QStringLiteral("printbill.ini"))).readString(QStringLiteral("hycz"), QStringLiteral("print"))
           == QStringLiteral("Y");
}

void setTopUpReceiptWanted(bool wanted)
{
    IniFile(appPath(QStringLiteral("printbill.ini")))
        .writeString(QStringLiteral("hycz"), QStringLiteral("print"), wanted ? QStringLiteral("Y") : QStringLiteral("N"));
}

QString printTopUpReceipt(const MemberSession& s, const TopUpReceipt& r, RawPrinter& printer)
{
    const IniFile ini(appPath(s.line.receiptIniFile));
    const QString printerName = ini.readString(kReceiptSection, QStringLiteral("Dyjmc"));
    if (printerName.trimmed().isEmpty()) return receiptMsg::NoPrinter;
    const std::optional<int> width = layoutWidth(s.db, ini.readString(kReceiptSection, QStringLiteral("Dyys")));
    if (!width) return receiptMsg::NoLayout;
    const QByteArray bytes = topUpReceiptBytes(r, *width, receiptLine(ini.readString(kReceiptSection, QStringLiteral("et1"))),
                                               receiptLine(ini.readString(kReceiptSection, QStringLiteral("et2"))));
    return printer.print(printerName, bytes).ok ? QString() : receiptMsg::PrinterFailed;
}

} // namespace lume::membership
