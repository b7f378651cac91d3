// The bill report's variables and lines.
#include "desk/printing/billreport.h"

#include "desk/printing/billlines.h"

namespace lume::desk::printing {

// Collects what the designed bill report needs: item rows from the line query and named variables
// from the bill, the stay facts and the cashier. The preview flag is set first, then a missing
// stay ends in a refusal and a bill without lines in an empty job.
ReportJob billReport(const QSqlDatabase& db, const ReceiptSettings& s, const BillToPrint& bill,
                     const Cashier& cashier)
{
    ReportJob job;
    job.preview = s.PjdyYl == u"Y";
    BillStayFacts facts;
    if (!stayFactsOf(db, bill, facts)) {
        job.refusal = printMsg::NoStayFacts;
        return job;
    }
    job.rows = reportLines(db, bill, s.PjDyTc == u"Y");
    // The refusal stays empty here, so ok() is true and only the empty rows tell the caller there
    // is nothing to print.
    if (job.rows.isEmpty()) return job;

    QString members;
    for (const BillMember& m : bill.members)
        if (!m.card.isEmpty()) members += memberText(m) + QStringLiteral(";    ");
    // Amounts go in as text. Hyjf is a fixed "0"; the members' real points are in the joined text
    // of HyJfYe.
    job.variables = {
        {"Ztbh", bill.room},
        {"Zdbh", bill.billNumber},
        {"Syy", cashier.code + u'|' + cashier.name},
        {"Hykh", bill.memberCard},
        {"Hyxm", bill.memberName},
        {"Hyjf", QStringLiteral("0")},
        {"Bdatetime", facts.arrival},
        {"Edatetime", facts.departure},
        {"Bkrs", facts.guests},
        {"Fwsmc", facts.waiter},
        {"yj", bill.deposit.toString()},
        {"Xfje", bill.consumption.toString()},
        {"Yhje", bill.discount.toString()},
        {"Gzje", bill.onAccount.toString()},
        {"Ysje", amountDue(bill).toString()},
        {"Czzf", bill.storedValue.toString()},
        {"Djqzf", bill.voucher.toString()},
        {"Yhkzf", bill.bankCard.toString()},
        {"xjzf", bill.cash.toString()},
        {"zl", bill.change.toString()},
        {"bz", bill.remark},
        {"HyJfYe", members},
    };
    return job;
}

} // namespace lume::desk::printing
