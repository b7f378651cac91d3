// Reminders and wake-up calls.
#include "desk/queries/reminders.h"

#include <QSqlQuery>

#include "desk/domain/reminderschedule.h"
#include "foundation/db/datacontrol.h"
#include "hotel/numbering/numbers.h"

namespace lume::desk::queries {

QStringList reminderKindNames()
{
    // Must stay in step with the codes in reminderKindCode: saveReminder stores the name and the
    // code from the same index.
    return {QStringLiteral("当次提醒"), QStringLiteral("每天提醒"), QStringLiteral("每月提醒"), QStringLiteral("每年提醒")};
}

QString reminderKindCode(int index)
{
    static const QStringList codes = {reminderKind::Once, reminderKind::Daily, reminderKind::Monthly,
                                      reminderKind::Yearly};
    // An index outside the list, such as the -1 of an entry without a kind, gives an empty string,
    // which saveReminder turns into the NoKind refusal.
    return codes.value(index);
}

ResultRows reminderList(const QSqlDatabase& db, const ReminderFilter& f)
{
    // Each day of the range (at most a year and a day after a reminder's
    // first day in it, enough for any kind to fall due once) is tried.
    QStringList values = {f.range.fromText(), f.range.untilText()};
    // The lateral part starts at the later of the range's first day and the reminder's own date,
    // adds the reminder's time of day and keeps the first moment in the half-open range. A
    // reminder stored for 1 March 08:00 is thus tried from 10 March when the range starts there,
    // and if the range starts at noon that day, 08:00 is passed over. A reminder with no such
    // moment drops out through the cross join.
    QString sql = QStringLiteral(
                      "select k.*,to_char(o.due,'YYYY-MM-DD HH24:MI:SS') as due from khtx k "
                      "cross join (select cast(:a1 as timestamp) as f,cast(:a2 as timestamp) as u) p "
                      "cross join lateral (select s.d+cast(k.khtx_txdatetime as time) as due from "
                      "(select greatest(cast(p.f as date),cast(k.khtx_txdatetime as date))+i as d "
                      "from generate_series(0,367) i) s where s.d<=cast(p.u as date) and %1 "
                      "and s.d+cast(k.khtx_txdatetime as time)>=p.f and s.d+cast(k.khtx_txdatetime as time)<p.u "
                      "order by s.d limit 1) o where k.khtx_txdatetime<p.u")
                      .arg(reminderDueOnSql(QStringLiteral("s.d"), QStringLiteral("k.")));
    if (!f.target.trimmed().isEmpty()) {
        values << u'%' + f.target.trimmed() + u'%';
        // The two range bounds are always bound first, so this marker is fixed.
        sql += QStringLiteral(" and k.khtx_txdx ilike :a3");
    }
    if (f.state > 0) {
        values << (f.state == 1 ? QStringLiteral("Y") : QStringLiteral("N"));
        // Numbered by the list's size because the target filter may be absent: :a3 without it, :a4
        // with it.
        sql += QStringLiteral(" and k.Khtx_txbj=:a%1").arg(values.size());
    }
    sql += QStringLiteral(" order by o.due,k.khtx_bh");
    ResultRows rows = readRows(db, sql, values);
    // the date shown is the day it falls due
    const int date = rows.column(QStringLiteral("khtx_date"));
    const int due = rows.column(QStringLiteral("due"));
    // The first ten characters of the text that to_char built are its YYYY-MM-DD part; this
    // replaces the stored date in the result, not in the table.
    for (QVariantList& r : rows.rows) r[date] = r[due].toString().left(10);
    return rows;
}

ResultRows reminderRow(const QSqlDatabase& db, const QString& key)
{
    return readRows(db, QStringLiteral("select * from khtx where khtx_bh=:a1"), {key});
}

// The checks run before anything touches the database, and the first that fails decides both the
// message and the editor named for the focus.
ReminderSave saveReminder(const QSqlDatabase& db, const ReminderEntry& e, const QString& operatorCode,
                          const QDate& today)
{
    ReminderSave out;
    if (e.target.trimmed().isEmpty()) return {{}, reminderMsg::NoTarget, QStringLiteral("exm")};
    if (e.text.trimmed().isEmpty()) return {{}, reminderMsg::NoText, QStringLiteral("enr")};
    const QString kind = reminderKindCode(e.kind);
    if (kind.isEmpty()) return {{}, reminderMsg::NoKind, QStringLiteral("com_lx")};
    QDate date = e.date;
    // These two kinds ignore the date picker; their date is worked out from month and day, and the
    // validity check below then covers both sources.
    if (kind == reminderKind::Monthly || kind == reminderKind::Yearly)
        date = storedReminderDate(kind, e.month, e.day, today);
    if (!date.isValid() || !e.time.isValid()) return {{}, reminderMsg::BadDate, QStringLiteral("eday")};
    const QString phone = e.phone.trimmed().isEmpty() ? QStringLiteral("*") : e.phone.trimmed();
    const QString dateText = date.toString(QStringLiteral("yyyy-MM-dd"));
    const QString timeText = e.time.toString(QStringLiteral("HH:mm:ss"));
    // The order is that of :a1 to :a11, which insert and update share. The "Y" makes an edited
    // reminder pending again, even if it had already been given.
    QStringList values = {e.key, e.target.trimmed(), phone, e.text.trimmed(), reminderKindNames().value(e.kind), kind,
                          dateText, timeText, today.toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral("Y"),
                          dateText + u' ' + timeText};
    QSqlQuery q = newQuery(db);
    if (e.key.isEmpty()) {
        // A new row puts its fresh key in the empty first slot and adds the operator as :a12; the
        // update has no such marker, which is how the creator survives an edit.
        values[0] = NewId(db);
        values << operatorCode;
        mustExec(q,
                 QStringLiteral("insert into khtx(khtx_bh,khtx_txdx,Khtx_dh,khtx_txnr,khtx_txlxmc,khtx_txlx,khtx_date,"
                                "khtx_time,khtx_sysdate,Khtx_txbj,khtx_txdatetime,khtx_czy) "
                                "values(:a1,:a2,:a3,:a4,:a5,:a6,:a7,:a8,:a9,:a10,:a11,:a12)"),
                 values);
    } else {
        mustExec(q,
                 QStringLiteral("update khtx set khtx_txdx=:a2,Khtx_dh=:a3,khtx_txnr=:a4,khtx_txlxmc=:a5,khtx_txlx=:a6,"
                                "khtx_date=:a7,khtx_time=:a8,khtx_sysdate=:a9,Khtx_txbj=:a10,khtx_txdatetime=:a11 "
                                "where khtx_bh=:a1"),
                 values);
        // No row matched the key, so the reminder went away while it was being edited; no editor
        // can mend that, hence the empty focus.
        if (q.numRowsAffected() != 1) return {{}, reminderMsg::Gone, QString()};
    }
    out.key = values[0];
    return out;
}

bool deleteReminder(const QSqlDatabase& db, const QString& key)
{
    QSqlQuery q = newQuery(db);
    mustExec(q, QStringLiteral("delete from khtx where khtx_bh=:a1"), {key});
    // Deleting a key that is already gone is no error for the server; the row count is what tells
    // the caller.
    return q.numRowsAffected() == 1;
}

} // namespace lume::desk::queries
