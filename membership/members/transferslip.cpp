// The transfer slip's bytes and its printing.
#include "membership/members/transferslip.h"

#include "foundation/base/appdir.h"
#include "foundation/base/escpostext.h"
#include "foundation/base/inifile.h"
#include "foundation/platform/rawprinter.h"

namespace lume::membership {

// Lays out and prints the transfer slip. The paper code from posprint.ini is turned into a dash
// count and an indent, these shape the ESC/POS bytes, and the bytes go to the named printer as one
// job. A missing printer or unusable paper code ends the work with a message before any bytes are
// built. The wish to print at all is kept apart, in printbill.ini, and printTransferSlip does not
// look at it.
std::optional<TransferPaper> transferPaper(int code)
{
    switch (code) {
    case 58: return TransferPaper{32, 11};
    case 80: return TransferPaper{42, 16};
    case 100: return TransferPaper{51, 20};
    case 120: return TransferPaper{59, 24};
    case 176: return TransferPaper{81, 35};
    default: return std::nullopt;
    }
}

QByteArray transferSlipBytes(const TransferSlip& s, const TransferPaper& paper, const QString& title,
                             const QString& closing)
{
    // The length is given because the normal command ends in a zero byte; built from the plain
    // literal it would stop there and lose its last byte.
    static const QByteArray doubleHeight("\x1b\x21\x10", 3);
    static const QByteArray normal("\x1b\x21\x00", 3);
    EscPosText t;
    t.bytes(doubleHeight).line(title);
    // The indent centres the title. With two columns for a Chinese character the title takes 10,
    // so on 58 mm paper 11 + 10 + 11 fills the 32 columns of the dashes.
    t.repeat(' ', paper.indent).line(QStringLiteral("转  账  单")).feed(1);
    t.repeat('-', paper.dashes).feed(1);
    t.bytes(normal);
    t.line(QStringLiteral("转账会员编号:") + s.payer);
    t.line(QStringLiteral("转账会员姓名:") + s.payerName);
    t.line(QStringLiteral("接收转账会员编号:") + s.receiver);
    t.line(QStringLiteral("接收转账会员姓名:") + s.receiverName).feed(1);
    t.line(QStringLiteral("转账金额:") + s.amount).feed(1);
    t.line(QStringLiteral("会员确认:")).feed(1);
    // The print mode stays in force until the next command, so normal has to follow the dashes or
    // the time and operator lines would come out double height too.
    t.bytes(doubleHeight).repeat('-', paper.dashes).feed(1).bytes(normal);
    t.line(QStringLiteral("转账时间:") + s.at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    t.line(QStringLiteral("操 作 员:") + s.operatorCode).feed(2);
    t.line(closing).feed(3);
    // The cut comes last, after the feed, so that the closing line has moved on before the paper
    // is cut.
    t.bytes(QByteArray("\x1d\x56\x31", 3));
    return t.data();
}

bool transferSlipWanted()
{
    // Only a capital Y counts as yes, so the setter must keep writing exactly that.
    return IniFile(appPath(QStringLiteral("printbill.ini"))).readString(QStringLiteral("hyzz"), QStringLiteral("print"))
           == QStringLiteral("Y");
}

void setTransferSlipWanted(bool wanted)
{
    IniFile(appPath(QStringLiteral("printbill.ini")))
        .writeString(QStringLiteral("hyzz"), QStringLiteral("print"), wanted ? QStringLiteral("Y") : QStringLiteral("N"));
}

QString printTransferSlip(const TransferSlip& slip, RawPrinter& printer)
{
    const IniFile ini(appPath(QStringLiteral("posprint.ini")));
    const QString name = ini.readString(QStringLiteral("pos"), QStringLiteral("posname"));
    if (name.trimmed().isEmpty()) return QStringLiteral("没有配置打印机！");
    bool ok = false;
    // Blanks around the number are allowed, so " 58 " reads as 58. Empty text or "58mm" leaves ok
    // false and is told the same way as a number without a layout, such as 76.
    const int code = ini.readString(QStringLiteral("pos"), QStringLiteral("posFM")).trimmed().toInt(&ok);
    const std::optional<TransferPaper> paper = ok ? transferPaper(code) : std::nullopt;
    // a width the slip cannot be laid out for is said, not guessed
    if (!paper) return QStringLiteral("打印纸宽度设置有误！");
    // The bill section supplies the texts around the slip: bt is the title at the top, jz the
    // closing line before the cut.
    const QByteArray bytes = transferSlipBytes(slip, *paper, ini.readString(QStringLiteral("bill"), QStringLiteral("bt")),
                                               ini.readString(QStringLiteral("bill"), QStringLiteral("jz")));
    return printer.print(name, bytes).ok ? QString() : QStringLiteral("不能启动打印机！");
}

} // namespace lume::membership
