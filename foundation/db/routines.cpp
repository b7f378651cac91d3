// Shared front-desk routines.
#include "foundation/db/routines.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QVariant>

#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/platform/netaddress.h"

namespace lume {

namespace {


// Counter tables are named by the code, never by the user; refuse anything
// that is not a plain identifier before it reaches the SQL text.
bool isPlainIdentifier(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

} // namespace

QString composeNewId(const QDateTime& moment, qint64 sequence)
{
    return moment.toString(QStringLiteral("yyMMddHHmmsszzz"))
           + QStringLiteral("%1").arg(sequence, 10, 10, QChar(u'0'));
}

QString NewId(const QSqlDatabase& db)
{
    const QDateTime moment = Clock::now();
    qint64 seq = -1;
    if (db.isOpen()) {
        QSqlQuery q(db);
        const bool tx = inTransaction(db);
        if (tx) q.exec(QStringLiteral("savepoint lume_newid"));
        if (q.exec(QStringLiteral("select nextval('newid_seq')")) && q.next()) {
            bool ok = false;
            seq = q.value(0).toLongLong(&ok);
            if (!ok) seq = -1;
        }
        if (tx)
            q.exec(seq >= 0 ? QStringLiteral("release savepoint lume_newid")
                            : QStringLiteral("rollback to savepoint lume_newid"));
    }
    if (seq < 0) seq = QRandomGenerator::system()->bounded(Q_INT64_C(10000000000));
    return composeNewId(moment, seq);
}

QString NextBillNumber(QSqlQuery& query, const QString& table, const QString& prefix)
{
    if (!isPlainIdentifier(table)) throw DbError(QStringLiteral("not a counter table: ") + table);
    const QDate today = Clock::today();
    const QString day = today.toString(QStringLiteral("yyyyMMdd"));
    const bool tx = inTransaction(query);
    // The row lock makes a second station wait until the first has saved its
    // number and committed; it then reads the saved counter.
    const QString select = QStringLiteral("select * from ") + table + (tx ? QStringLiteral(" for update") : QString());

    struct Row {
        bool found = false;
        QString number;
        QDate date;
    };
    auto readLast = [&]() {
        Row r;
        mustOpen(query, select);
        while (query.next()) {
            r.found = true;
            r.number = fieldText(query, QStringLiteral("zdh_bh"));
            r.date = query.value(query.record().indexOf(QStringLiteral("zdh_jsrq"))).toDate();
        }
        return r;
    };

    Row last = readLast();
    if (!last.found && tx) {
        // Nothing to lock yet: serialise the first insert through the table.
        mustExec(query, QStringLiteral("lock table ") + table + QStringLiteral(" in share row exclusive mode"));
        last = readLast();
    }
    if (!last.found) {
        const QString number = prefix + day + QStringLiteral("0001");
        mustExec(query, QStringLiteral("insert INTO ") + table + QStringLiteral(" (zdh_bh,zdh_jsrq)values(:a1,:a2)"),
                 {number, today.toString(QStringLiteral("yyyy-MM-dd"))});
        return number;
    }
    if (!last.date.isValid() || today > last.date) return prefix + day + QStringLiteral("0001");

    if (last.date > today)
        showInfo(QStringLiteral("您上次记账的时间为：") + last.date.toString(QStringLiteral("yyyy-MM-dd"))
                     + QStringLiteral("\r") + QStringLiteral("大于当前系统时间!)"),
                 QStringLiteral("提示"));
    bool ok = false;
    const int count = last.number.right(4).trimmed().toInt(&ok);
    if (!ok) throw DbError(QStringLiteral("damaged counter in ") + table + QStringLiteral(": ") + last.number);
    return prefix + day + (QStringLiteral("000") + QString::number(count + 1)).right(4);
}

bool SaveBillNumber(QSqlQuery& query, const QString& number, const QString& table)
{
    const bool ok = isPlainIdentifier(table)
                    && ExecTolerated(query,
                                     QStringLiteral("update ") + table + QStringLiteral(" set zdh_jsrq=:a1,zdh_bh=:a2"),
                                     {Clock::today().toString(QStringLiteral("yyyy-MM-dd")), number});
    if (!ok) showInfo(QStringLiteral("修改单号失败！"), QStringLiteral("提示"));
    return ok;
}

void WriteLog(QSqlQuery& query, const QString& operatorCode, const QString& kind, const QString& site,
              const QString& program, const QString& text, const QString& flag)
{
    ExecTolerated(query,
                  QStringLiteral("insert into log (log_time,log_czy,log_lx,log_czd,log_soft,log_nr,log_xtbj) "
                                 "values (:a1,:a2,:a3,:a4,:a5,:a6,:a7)"),
                  {Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), operatorCode, kind, site, program,
                   text, flag});
}

void RegisterClient(QSqlQuery& query, const QString& siteCode, const QString& siteName, const QString& operatorCode,
                    const QString& moduleText)
{
    mustExec(query,
             QStringLiteral("insert into Clintlink(Clintlink_bh,Clintlink_gzzd,Clintlink_ip,Clintlink_czy,"
                            "Clintlink_longtime,Clintlink_time,Clintlink_mk) "
                            "values (:a1,:a2,:a3,:a4,localtimestamp(0),localtimestamp(0),:a7) "),
             {siteCode, siteName, LocalIPAddress(), operatorCode, QString(), QString(), moduleText});
}

void UnregisterClient(QSqlQuery& query, const QString& operatorCode)
{
    mustExec(query, QStringLiteral("delete from Clintlink where Clintlink_czy= :a1"), {operatorCode});
}


} // namespace lume
