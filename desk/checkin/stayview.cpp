// Reading a room's open stay for the stay windows.
#include "desk/checkin/stayview.h"

#include <QSqlRecord>
#include <QVariant>

#include "hotel/rooms/roomstatements.h"
#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"
#include "hotel/stays/openstays.h"

namespace lume::desk::checkin {

// Reads the stay and its room type as one row, then looks up the newest order time by the stay's
// key. With no open stay, or more than one, the view goes back with found false and the rest at
// its defaults. The left join keeps a stay whose type has no row in ctlxkf.
StayView loadStayView(const QSqlDatabase& db, const QString& room)
{
    StayView v;
    QSqlQuery q = newQuery(db);
    mustOpen(q,
             hotel::roomOpenStaysSql(QStringLiteral("*"), QStringLiteral(" left join ctlxkf on Ktdjxx_ctlx=ctlx_bh")),
             hotel::roomOpenStayParams(room));
    // a room with two open stays has none to show
    if (q.size() != 1 || !q.next()) return v;
    // Both helpers read whatever row q stands on, so all stay fields must be taken before q is
    // reused for the second query below.
    auto value = [&](const char* c) { return q.value(q.record().indexOf(QString::fromLatin1(c))); };
    auto text = [&](const char* c) { return fieldText(q, QString::fromLatin1(c)); };
    v.found = true;
    v.stayKey = text("ktdjxx_xh");
    const QString key = v.stayKey;
    v.billNumber = text("ktdjxx_bh");
    v.room = room;
    const QDateTime opened = value("ktdjxx_jdsj").toDateTime();
    v.openedAt = dateTimeText(opened);
    v.manager = text("ktdjxx_xsyg");
    v.guest = text("ktdjxx_bkxm");
    v.sex = text("ktdjxx_xb");
    v.guestType = text("ktdjxx_bklx");
    v.deposit = Money::fromVariant(value("ktdjxx_yfk"));
    v.typeCode = text("ktdjxx_ctlx");
    v.typeName = text("ctlx_mc");
    v.typeDeposit = Money::fromVariant(value("ctlx_yj"));
    v.history = text("ktdjxx_thfj");
    v.price = Money::fromVariant(value("ktdjxx_dzfj"));
    v.rateName = text("ktdjxx_zkblmc");
    v.planName = text("ktdjxx_jffs");
    mustOpen(q, QStringLiteral("select max(Xfxx_dctime) from Xfxxkf where Xfxx_ktlsh=:a1"), {key});
    // max() gives one row even when no line matches, holding null, so the null test is what leaves
    // newestLine invalid.
    if (q.next() && !q.isNull(0)) v.newestLine = q.value(0).toDateTime();
    return v;
}

} // namespace lume::desk::checkin
