// The check-in receipt printed again.
#include "desk/queries/checkinreprint.h"

#include "desk/queries/stayqueries.h"

namespace lume::desk::queries {

// Copies the receipt's fields from one stay row the caller has already read, then looks up the
// rooms by the registration taken from that row.
printing::CheckInToPrint recordedCheckIn(const QSqlDatabase& db, const ResultRows& stays, int row)
{
    auto field = [&](const char* name) { return stays.text(row, QLatin1String(name)); };
    printing::CheckInToPrint c;
    c.registration = field("Ktdjxx_detailbh");
    c.guestName = field("Ktdjxx_bkxm");
    c.sex = field("Ktdjxx_xb");
    c.idType = field("Ktdjxx_zjlx");
    c.idNumber = field("Ktdjxx_zjbh");
    // The deposit passes through Money, so the receipt gets Money's own text form and not the raw
    // column text.
    c.deposit = stays.money(row, QStringLiteral("Ktdjxx_yfk")).toString();
    c.voucher = field("Ktdjxx_fkdh");
    c.paymentMethod = field("Ktdjxx_fkfs");
    c.salesManager = field("Ktdjxx_xsyg");
    c.remark = field("Ktdjxx_bz");
    c.arrival = stays.value(row, QStringLiteral("Ktdjxx_jdsj")).toDateTime();
    // Needs c.registration, so it has to come after that field is filled; with no rooms found the
    // list stays empty.
    const ResultRows rooms = registrationRooms(db, c.registration);
    QList<printing::ReceiptRoom> list;
    for (int r = 0; r < rooms.size(); ++r)
        list << printing::ReceiptRoom{rooms.text(r, QStringLiteral("kfzl_fjh")), rooms.money(r, QStringLiteral("kfzl_zkfj")),
                                      rooms.text(r, QStringLiteral("kfzl_ts")).toInt()};
    c.rooms = list;
    return c;
}

} // namespace lume::desk::queries
