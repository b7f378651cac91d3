// What the reservation tests share: a run on the test's database, time periods
// of their own, and a draft of a booking of some demonstration rooms.
#pragma once

#include <QDateTime>
#include <QSqlDatabase>

#include "foundation/base/money.h"
#include "reservations/bookings/bookingwrite.h"
#include "testsupport/sqlfixture.h"

namespace bookingfixture {

using namespace lume;
using namespace lume::reservations;

// The morning the tests' clock stands at.
inline const QDateTime kNow(QDate(2024, 3, 5), QTime(10, 0, 0));

// The desk hands over operator 801 with every booking right.
inline RunValues runOn(const QSqlDatabase& db, const QString& rights = QStringLiteral("2222222222222"))
{
    RunValues run;
    run.db = db;
    run.operatorCode = QStringLiteral("801");
    run.rights = rights;
    return run;
}

// Replaces the guest rooms' periods with (code, begin) pairs.
inline bool setSlots(const QSqlDatabase& db, const QList<QPair<QString, QString>>& periods)
{
    if (!lume::test::exec(db, QStringLiteral("delete from bcxxkf"))) return false;
    for (const auto& s : periods)
        if (!lume::test::exec(db, QStringLiteral("insert into bcxxkf(cdxx_bh,cdxx_mc,cdxx_begin) values(:a1,:a2,:a3)"),
                              {s.first, QStringLiteral("时段") + s.first, s.second}))
            return false;
    return true;
}

// Demonstration rooms B301 … of the standard type "1".
inline BookingRoom room(const QString& number) { return BookingRoom{number, number, QStringLiteral("1")}; }

inline BookingDraft draft(const QStringList& rooms, const QDate& date, const QString& time,
                          const QString& phone = QStringLiteral("13900000001"), const QString& name = QStringLiteral("李四"))
{
    BookingDraft d;
    d.phone = phone;
    d.name = name;
    d.date = date;
    d.time = time;
    for (const QString& r : rooms) d.rooms << room(r);
    return d;
}

} // namespace bookingfixture
