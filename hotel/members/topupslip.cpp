// The top-up slip's bytes.
#include "hotel/members/topupslip.h"

#include "foundation/base/appdir.h"
#include "foundation/base/escpostext.h"
#include "foundation/base/inifile.h"

namespace lume::hotel::members {

// Builds the slip as one run of printer commands and text lines, and keeps the operator's choice
// to print it in an ini file. The header and title go out in double height, the details in normal
// size, and the cut comes last, after the footer and its feeds. A renewal skips the balance and
// credited lines.
QByteArray topUpSlipBytes(const TopUpSlip& s, int width, const QString& header, const QString& footer,
                          int trailingFeeds)
{
    static const QByteArray doubleHeight("\x1b\x21\x10", 3);
    // The length is given because the last byte is zero: read as a C string the command would lose
    // it, and the printer would take the next text byte as its argument.
    static const QByteArray normal("\x1b\x21\x00", 3);
    EscPosText t;
    t.bytes(doubleHeight).line(header);
    t.repeat(' ', width / 5).line(QStringLiteral("充  值  单")).feed(1);
    t.repeat('-', width).feed(1);
    t.bytes(normal);
    t.line(QStringLiteral("会员编号:") + s.member);
    t.line(QStringLiteral("会员姓名:") + s.name);
    t.line(QStringLiteral("会员级别:") + s.level);
    if (!s.renewal) t.line(QStringLiteral("卡内余额:") + s.balance.toString());
    t.line(QStringLiteral("收款方式:") + s.method);
    t.line(QStringLiteral("充值金额:") + s.paid);
    if (!s.renewal) t.line(QStringLiteral("折兑金额:") + s.credited);
    t.bytes(doubleHeight).repeat('-', width).feed(1).bytes(normal);
    t.line(QStringLiteral("充值时间:") + s.at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    t.line(QStringLiteral("收 款 人:") + s.operatorCode).feed(2);
    t.line(footer).feed(trailingFeeds);
    t.bytes(QByteArray("\x1d\x56\x31", 3));
    return t.data();
}

bool topUpSlipWanted()
{
    // Only an exact "Y" counts as yes; any other stored text means no slip.
    return IniFile(appPath(QStringLiteral("printbill.ini"))).readString(QStringLiteral("hycz"), QStringLiteral("print"))
           == QStringLiteral("Y");
}

void setTopUpSlipWanted(bool wanted)
{
    IniFile(appPath(QStringLiteral("printbill.ini")))
        .writeString(QStringLiteral("hycz"), QStringLiteral("print"), wanted ? QStringLiteral("Y") : QStringLiteral("N"));
}

} // namespace lume::hotel::members
