// Meal periods (cdxx) and the shifts of the guest rooms (bcxxkf) and of
// recreation (bcxxxy), as the settings program keeps them. The guest-room
// shifts are the time slots every program finds through hotel/timeslots:
// their begin times are "hh:mm" and unique, so a slot never has two starts.
#pragma once

#include <QSqlDatabase>
#include <QString>

#include "hotel/catalogue/catalogueedits.h"

namespace lume::hotel::catalogue {

enum class PeriodTable { MealPeriods, RoomShifts, RecreationShifts };
// The table's name, chosen from this fixed list.
QString periodTableName(PeriodTable t);

struct PeriodRecord {
    QString code, name;
    QString begin;            // "hh:mm"
    QString end;              // recreation only
    bool rotates = false;     // recreation only
};

// Adds (code, name and begin unique) or changes a period, in one
// transaction; the first clash found names what clashes.
EditResult savePeriod(const QSqlDatabase& db, PeriodTable t, bool adding, const PeriodRecord& p);
// Refused for a meal period a discount plan applies to.
EditResult deletePeriod(const QSqlDatabase& db, PeriodTable t, const QString& code, const QString& name, const Editor& by);

// The recreation staff's rotation (param_zdlb, param_lbts): an empty day
// count becomes "1". Every param row receives the values.
EditResult saveRotation(const QSqlDatabase& db, bool rotates, const QString& days);

} // namespace lume::hotel::catalogue
