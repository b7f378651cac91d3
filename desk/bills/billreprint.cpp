// The reprint of a settled bill.
#include "desk/bills/billreprint.h"

#include <QSqlQuery>
#include <QVariant>

#include "desk/bills/reversecheckout.h"
#include "desk/printing/billfacts.h"
#include "desk/settlement/payments.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk::bills {

// Rebuilds the printable form of a settled bill from its stored row, or returns nothing when the
// number is unknown. The row gives customer, amounts and remark; the deposit is looked up
// separately, and addSettledFacts completes the bill last, when these fields are filled.
std::optional<printing::BillToPrint> reprintOf(const QSqlDatabase& db, const QString& number,
                                               const std::optional<QSqlDatabase>& headOffice)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q,
             QStringLiteral("select zdjl_ctbh,trim(coalesce(zdjl_hybh,'')),trim(coalesce(zdjl_hyxm,'')),"
                            "coalesce(zdjl_xfje,0),coalesce(zdjl_Allyhje,0),coalesce(zdjl_bkzf,0),"
                            "coalesce(zdjl_zlje,0),coalesce(zdjl_qkje,0),coalesce(zdjl_jzbz,'') from zdjlkf "
                            "where zdjl_zdh=:a1"),
             {number});
    if (!q.next()) return std::nullopt;
    printing::BillToPrint bill;
    bill.lines = printing::BillLines::SettledBill;
    bill.billNumber = number;
    bill.room = q.value(0).toString();
    const QString card = q.value(1).toString();
    const QString name = q.value(2).toString();
    // Card and name count only as a pair: if either is empty or "*", or the name is the ordinary
    // guest's, both print as "*" and addSettledFacts gets an empty card.
    const bool member = !name.isEmpty() && name != settlement::kOrdinaryGuest && name != u"*" && !card.isEmpty()
                        && card != u"*";
    bill.memberCard = member ? card : QStringLiteral("*");
    bill.memberName = member ? name : QStringLiteral("*");
    bill.consumption = Money::fromVariant(q.value(3));
    bill.discount = Money::fromVariant(q.value(4));
    const Money paidIn = Money::fromVariant(q.value(5));
    bill.change = Money::fromVariant(q.value(6));
    bill.onAccount = Money::fromVariant(q.value(7));
    bill.remark = q.value(8).toString();
    // the settlement zeroes the stay's deposit; the bill keeps what it took
    bill.deposit = depositOfBill(db, number);
    // The stored amount includes the deposit, so it is taken off: 500 paid in with a deposit of
    // 200 prints 300 cash.
    bill.cash = paidIn - bill.deposit;
    printing::addSettledFacts(db, bill, member ? card : QString(), headOffice);
    return bill;
}

} // namespace lume::desk::bills
