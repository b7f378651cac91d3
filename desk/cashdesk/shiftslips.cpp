// The handover and takings slips.
#include "desk/cashdesk/shiftslips.h"

#include <functional>

#include "desk/printing/receiptprinter.h"
#include "foundation/base/clock.h"
#include "foundation/base/escpostext.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"

namespace lume::desk::cashdesk {

namespace {

// The frame every shift slip shares: drawer, title, the body, sign-off, cut.
printing::ReceiptJob slipJob(const QSqlDatabase& db, const printing::ReceiptSettings& s, const QString& confirm,
                             const std::function<void(EscPosText&)>& body)
{
    printing::ReceiptJob job;
    job.printer = s.Dyjmc;
    // The printer is tested before the layout, so a station with neither reports NoPrinter. Both
    // early returns leave the job without documents and the body is not run.
    if (s.Dyjmc.isEmpty()) {
        job.refusal = printing::printMsg::NoPrinter;
        return job;
    }
    // Used only to learn whether the layout exists; the width itself is dropped, since the slip's
    // lines are fixed text.
    if (!layoutWidth(db, s.Dyys)) {
        job.refusal = printing::printMsg::NoLayout;
        return job;
    }
    EscPosText t;
    // one drawer switch for every receipt
    if (s.Qyqx == u"Y") t.bytes(QByteArray("\x1b\x70\x00\x3c\xff", 5));
    t.line();
    // ESC ! 0x30 switches to double height and width for the heading, and ESC ! 0 switches back;
    // without the reset the body would print large too. The explicit length 3 keeps the trailing
    // zero byte, which a plain C string would lose.
    t.bytes(QByteArray("\x1b\x21\x30", 3)).line(s.et1).bytes(QByteArray("\x1b\x21\x00", 3));
    body(t);
    t.line(confirm + QStringLiteral(":")).feed(1);
    t.feed(6);
    if (s.Qyqz == u"Y") t.cut();
    job.documents << t.data();
    return job;
}

// The build runs inside the try, so a DbError from the layout lookup becomes a refusal and reaches
// sendReceipt like the others. Other exceptions pass through to the caller.
bool sendSlip(const std::function<printing::ReceiptJob()>& build)
{
    printing::ReceiptJob job;
    try {
        job = build();
    } catch (const DbError& e) {
        job.refusal = failureMessage(e, kReadFailed);
    }
    return printing::sendReceipt(job);
}

} // namespace

printing::ReceiptJob handoverSlip(const QSqlDatabase& db, const printing::ReceiptSettings& s, const ShiftSlip& slip)
{
    // The lambda may hold slip by reference because slipJob runs it before returning and does not
    // store it.
    return slipJob(db, s, QStringLiteral("交班确认"), [&](EscPosText& t) {
        t.line(QStringLiteral("------------交班信息------------"));
        t.line(QStringLiteral("================================"));
        t.line(QStringLiteral("交班员工:") + slip.operatorCode);
        t.line(QStringLiteral("当班时间:") + slip.period);
        // The total comes from the same lines that are listed below it: 500.00 in cash and 120.05
        // by card print as 620.05. The moved amounts do not appear on this slip.
        t.line(QStringLiteral("营 业 款:") + totalInHand(slip.lines).toString());
        for (const MethodMoney& l : slip.lines)
            t.text(QStringLiteral("收款方式:") + l.method + QStringLiteral("  "))
                .line(QStringLiteral("收款金额:") + l.inHand.toString());
        t.line(QStringLiteral("接班员工:") + slip.counterpart);
        t.line(QStringLiteral("交接时间:") + dateTimeText(slip.at)).feed(1);
    });
}

printing::ReceiptJob takingsSlip(const QSqlDatabase& db, const printing::ReceiptSettings& s, const ShiftSlip& slip)
{
    return slipJob(db, s, QStringLiteral("交款确认"), [&](EscPosText& t) {
        t.line(QStringLiteral("------------交款信息------------"));
        t.line(QStringLiteral("================================"));
        t.line(QStringLiteral("交款员工:") + slip.operatorCode);
        t.line(QStringLiteral("当班时间:") + slip.period);
        // A method with nothing moved still gets both its lines, with 0.00 as the second amount.
        for (const MethodMoney& l : slip.lines) {
            t.text(QStringLiteral("收款方式:") + l.method + QStringLiteral("  "))
                .line(QStringLiteral("当前在手金额:") + l.inHand.toString());
            t.line(QStringLiteral("交款金额:") + l.moved.toString());
        }
        t.line(QStringLiteral("交款员工:") + slip.counterpart);
        t.line(QStringLiteral("交款时间:") + dateTimeText(slip.at)).feed(1);
    });
}

bool printHandoverSlip(const QSqlDatabase& db, const ShiftSlip& slip)
{
    // Settings are read once per slip, at the time of printing, and outside the DbError handling
    // of sendSlip.
    const printing::ReceiptSettings s = printing::readReceiptSettings();
    return sendSlip([&] { return handoverSlip(db, s, slip); });
}

bool printTakingsSlip(const QSqlDatabase& db, const ShiftSlip& slip)
{
    const printing::ReceiptSettings s = printing::readReceiptSettings();
    return sendSlip([&] { return takingsSlip(db, s, slip); });
}

} // namespace lume::desk::cashdesk
