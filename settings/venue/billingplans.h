// The room billing plans as the settings program edits them: hourly plans
// (jsfa), whole-day plans (qtjf) and the midnight-room window (wyf), which
// the desk's check-in and room charging read.
#pragma once

#include <QSqlDatabase>
#include <QString>

#include "foundation/db/resultrows.h"
#include "settings/venue/editoutcome.h"
#include "settings/venue/venuelayout.h"

namespace lume::settings {

struct SettingsSession;

// The page window that keeps the plans: every change below is refused
// unless the operator holds it.
inline const QString kBillingPlansPage = QStringLiteral("Tfjffs");

// An hourly plan as its dialog holds it: every number as typed.
struct HourlyPlan {
    QString key;                       // jsfa_bh; empty when adding
    QString name;
    QString cap = QStringLiteral("0");                 // Jsfa_zgxf
    int state = -1;                                   // jsfa_zt
    QString firstMinutes = QStringLiteral("0");        // Jsfa_fz1
    QString firstAmount = QStringLiteral("0");         // Jsfa_je1
    QString secondMinutes = QStringLiteral("0");       // Jsfa_fz2
    QString secondAmount = QStringLiteral("0");        // Jsfa_je2
    QString unitMinutes = QStringLiteral("0");         // Jsfa_dw
    QString unitAmount = QStringLiteral("0");          // Jsfa_jg
    QString basicUnit = QStringLiteral("1");           // Jsfa_jbdw
    bool shortAsHour = true;                           // Jsfa_bzjf "Y"
    bool cyclic = false;                               // Jsfa_xhjf
    QString cycleMinutes = QStringLiteral("0");        // Jsfa_xhfz
    QString cycleCap = QStringLiteral("0");            // Jsfa_fdje
    bool toWholeDay = false;                           // Jsfa_zqtbj
    QString toWholeDayMinutes = QStringLiteral("0");   // Jsfa_zqtfz
    QString toWholeDayTime = QStringLiteral("00:00:00");   // Jsfa_zqtsj
};

// The caption a plan's numeric box is known by (its objectName given), which
// its refusals name: "首段分钟数" for "efz1".
QString planFieldCaption(const QString& field);

ResultRows hourlyPlanRows(const QSqlDatabase& db);
// The plan as stored; key empty when it is gone. Throws DbError.
HourlyPlan loadHourlyPlan(const QSqlDatabase& db, const QString& key);
EditOutcome saveHourlyPlan(const SettingsSession& session, EditMode mode, const HourlyPlan& plan);
// Refused while a room type or a timed item names the plan.
EditOutcome deleteHourlyPlan(const SettingsSession& session, const QString& key, const QString& name);

struct WholeDayPlan {
    QString key;   // qtjf_bh; empty when adding
    QString name;
    QString newDayAfter = QStringLiteral("06:00:00");     // qtjf_sj1
    QString halfDayAfter = QStringLiteral("12:00:00");    // qtjf_sj2
    QString fullDayAfter = QStringLiteral("18:00:00");    // qtjf_sj4
    int halfDayBy = 0;                                    // qtjf_halfhour: 0 by half a day, 1 by the hour
    QString halfDayAmount = QStringLiteral("0");          // qtjf_je5
    QString graceMinutes = QStringLiteral("0");           // qtjf_fz5
    bool partDayAsDay = false;                            // qtjf_dayhalf
    QString startAfterMinutes = QStringLiteral("0");      // qtjf_ksjf
};

// The plan in words, as the page shows it.
QString wholeDayDescription(const WholeDayPlan& plan);
ResultRows wholeDayPlanRows(const QSqlDatabase& db);
WholeDayPlan loadWholeDayPlan(const QSqlDatabase& db, const QString& key);
EditOutcome saveWholeDayPlan(const SettingsSession& session, EditMode mode, const WholeDayPlan& plan);
// Refused while a room type names the plan.
EditOutcome deleteWholeDayPlan(const SettingsSession& session, const QString& key, const QString& name);

// The midnight-room window, "HH:mm:ss" each; the defaults when none is stored.
struct MidnightWindow {
    QString from = QStringLiteral("00:00:01");
    QString to = QStringLiteral("12:00:01");
};
MidnightWindow midnightWindow(const QSqlDatabase& db);
// Replaces the one row; refused when a time is not a time of day.
EditOutcome saveMidnightWindow(const SettingsSession& session, const MidnightWindow& window);

} // namespace lume::settings
