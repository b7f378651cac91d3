// The consumption list of a room's open stay.
#include "desk/printing/roomlist.h"

#include <QSqlQuery>

#include "foundation/db/datacontrol.h"

namespace lume::desk::printing {

// Finds the room's open stay and builds from it a bill that carries the stay key and two sums but
// sets no bill number. Zero or several matching stays end in the refusal, whose pointer may be
// null.
std::optional<BillToPrint> openStayList(const QSqlDatabase& db, const QString& room, QString* refusal)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select ktdjxx_xh from kfdjxx where ktdjxx_ctbh=:a1 and Ktdjxx_xfzt_e=:a2"),
             {room, QStringLiteral("true")});
    QStringList stays;
    while (q.next()) stays << q.value(0).toString();
    if (stays.size() != 1) {
        if (refusal) *refusal = printMsg::NotConsuming;
        return std::nullopt;
    }
    BillToPrint bill;
    bill.lines = BillLines::OpenStay;
    bill.stayKey = stays.first();
    bill.room = room;
    // The total is before discount: a line charged 79.20 with 8.80 off counts as 88.00. Coalesce
    // turns a stay without lines into zeros.
    mustOpen(q,
             QStringLiteral("select coalesce(sum(Xfxx_xfje+Xfxx_yfje),0) as xfje,coalesce(sum(Xfxx_yfje),0) as yhje "
                            "from xfxxkf where Xfxx_ktlsh=:a1"),
             {bill.stayKey});
    if (q.next()) {
        bill.consumption = Money::fromVariant(q.value(0));
        bill.discount = Money::fromVariant(q.value(1));
    }
    return bill;
}

} // namespace lume::desk::printing
