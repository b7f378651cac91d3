// Turning an open hourly stay into a whole-day stay: the hourly rooms listed,
// the chosen room's type and stay shown, and the conversion of the stay and
// its time-billed lines to the whole-day price, in one transaction.
#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

#include "foundation/db/onetransaction.h"
#include "foundation/base/money.h"

namespace lume::desk {
class Session;
}

namespace lume::desk::settlement {

// The one-transaction runner's terms, as this area's writes report them.
using lume::BeforeCommit;
using lume::WriteOutcome;

namespace hourlyMsg {
inline const QString BadPrice = QStringLiteral("请输入正确的全天房价！");
inline const QString NoLongerHourly = QStringLiteral("此房间已不是在住的钟点房，请重新选择！");
inline const QString Failed = QStringLiteral("操作失败！");
} // namespace hourlyMsg

// An open stay charged by the hour.
struct HourlyStay {
    QString stayKey;      // ktdjxx_xh
    QString room;         // ctxx_bh
    QString guest;        // Ktdjxx_bkxm
    QDateTime arrival;    // Ktdjxx_jdsj
    Money deposit;        // Ktdjxx_yfk
    Money roomAmount;     // Ctxx_xfje
};

// The room type of a room.
struct RoomTypeFacts {
    QString typeName;     // Ctlx_mc
    Money listPrice;      // Ctlx_fj
    Money deposit;        // Ctlx_yj
};

// Every open hourly stay. Throws DbError.
QList<HourlyStay> hourlyStays(const QSqlDatabase& db);
// The room's open hourly stay, when it has exactly one. Throws DbError.
std::optional<HourlyStay> hourlyStayOfRoom(const QSqlDatabase& db, const QString& room);
// The room's type, when the room has one. Throws DbError.
std::optional<RoomTypeFacts> roomTypeOf(const QSqlDatabase& db, const QString& room);

// The whole-day price typed: a number above zero, else nothing.
std::optional<Money> wholeDayPrice(const QString& text);

// Converts the open hourly stay `stayKey`: its time-billed lines (pricing
// mode not "0": ordered items keep theirs) get the price as list and charged
// price, rate 1, mode "2", amount price × quantity and no discount, so the
// line describes one sale; the stay becomes "2" "全天房". Refused when the stay is
// no longer open and hourly (another station converted or settled it), and
// before anything is written when the session's operator lacks the right
// (`refusal` then says so).
WriteOutcome convertToWholeDay(const Session& session, const QString& stayKey, Money price,
                               const BeforeCommit& beforeCommit = {});

} // namespace lume::desk::settlement
