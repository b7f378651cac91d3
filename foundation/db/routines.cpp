// Shared routines: the operation log and work-station registration.
#include "foundation/db/routines.h"

#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"
#include "foundation/platform/netaddress.h"

namespace lume {

namespace {

// Writes the operation log and the Clintlink rows through a query the caller supplies. WriteLog
// and WriteLogOrThrow share this statement and the same seven values, and differ only in the
// helper that runs it. The values are bound by position, so both lists must keep the order of the
// columns named here. The log's time comes from Clock::now(), while Clintlink's times are taken by
// the database.
const QString kLogInsert = QStringLiteral("insert into log (log_time,log_czy,log_lx,log_czd,log_soft,log_nr,log_xtbj) "
                                          "values (:a1,:a2,:a3,:a4,:a5,:a6,:a7)");

} // namespace

void WriteLog(QSqlQuery& query, const QString& operatorCode, const QString& kind, const QString& site,
              const QString& program, const QString& text, const QString& flag)
{
    ExecTolerated(query, kLogInsert, {dateTimeText(Clock::now()), operatorCode, kind, site, program, text, flag});
}

void WriteLogOrThrow(QSqlQuery& query, const QString& operatorCode, const QString& kind, const QString& site,
                     const QString& program, const QString& text, const QString& flag)
{
    mustExec(query, kLogInsert, {dateTimeText(Clock::now()), operatorCode, kind, site, program, text, flag});
}

void RegisterClient(QSqlQuery& query, const QString& siteCode, const QString& siteName, const QString& operatorCode,
                    const QString& moduleText)
{
    // The fifth and sixth values only hold their places, so that moduleText is the seventh and
    // meets :a7; the statement fills those two columns with localtimestamp(0).
    mustExec(query,
             QStringLiteral("insert into Clintlink(Clintlink_bh,Clintlink_gzzd,Clintlink_ip,Clintlink_czy,"
                            "Clintlink_longtime,Clintlink_time,Clintlink_mk) "
                            "values (:a1,:a2,:a3,:a4,localtimestamp(0),localtimestamp(0),:a7) "),
             {siteCode, siteName, LocalIPAddress(), operatorCode, QString(), QString(), moduleText});
}

void UnregisterClient(QSqlQuery& query, const QString& operatorCode)
{
    // Matches on the operator alone, so the operator's rows go for every station.
    mustExec(query, QStringLiteral("delete from Clintlink where Clintlink_czy= :a1"), {operatorCode});
}


} // namespace lume
