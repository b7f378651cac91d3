// Meal periods and shifts.
#include "hotel/catalogue/periods.h"

#include <QRegularExpression>

#include "hotel/catalogue/editsupport.h"

namespace lume::hotel::catalogue {

using namespace editsupport;

// Saves and deletes rows of three tables that share the columns cdxx_bh, cdxx_mc and cdxx_begin,
// and keeps the rotation setting in param. Checks on the input alone come before runEdit and name
// the field to correct; checks against stored rows run inside its callback, on the same query as
// the write they guard. A table name cannot be a bound parameter, so it is joined into the SQL
// from the fixed list here, while the values are bound.
QString periodTableName(PeriodTable t)
{
    switch (t) {
    case PeriodTable::MealPeriods: return QStringLiteral("cdxx");
    case PeriodTable::RoomShifts: return QStringLiteral("bcxxkf");
    case PeriodTable::RecreationShifts: return QStringLiteral("bcxxxy");
    }
    return {};
}

namespace {


QString nounOf(PeriodTable t) { return t == PeriodTable::MealPeriods ? QStringLiteral("餐段") : QStringLiteral("班次"); }

bool timeText(const QString& text)
{
    // Two digits are required on both sides: "09:30" and "23:59" pass, "9:30" and "24:00" do not.
    // The fixed width lets the duplicate check compare begin times as plain text.
    static const QRegularExpression hhmm(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
    return hhmm.match(text).hasMatch();
}

} // namespace

EditResult savePeriod(const QSqlDatabase& db, PeriodTable t, bool adding, const PeriodRecord& p)
{
    const QString noun = nounOf(t);
    const QString code = p.code.trimmed(), name = p.name.trimmed();
    if (code.isEmpty()) return refused(noun + QStringLiteral("编号不能为空！"), QStringLiteral("ebh"));
    if (name.isEmpty()) return refused(noun + QStringLiteral("名称不能为空！"), QStringLiteral("emc"));
    if (EditResult bad = checkTexts({{noun + QStringLiteral("编号"), code, 20, QStringLiteral("ebh")},
                                     {noun + QStringLiteral("名称"), name, 50, QStringLiteral("emc")}}); !bad.ok())
        return bad;
    if (!timeText(p.begin)) return refused(noun + QStringLiteral("时间有误！"), QStringLiteral("etime"));
    const bool recreation = t == PeriodTable::RecreationShifts;
    // Only the form of the end is checked, not its order after the begin, so a shift from "22:00"
    // to "06:00" is accepted. For the other two tables the end is neither checked nor written.
    if (recreation && !timeText(p.end)) return refused(noun + QStringLiteral("时间有误！"), QStringLiteral("etime1"));
    const QString table = periodTableName(t);
    return runEdit(db, "period save", QStringLiteral("操作失败！"), code, [&](QSqlQuery& q, EditResult& r) {
        // This lock mode conflicts with itself and with other writers but lets plain reads
        // through. Without it two stations could both find no duplicate and then both insert the
        // same code, name or time.
        mustExec(q, QStringLiteral("lock table ") + table + QStringLiteral(" in share row exclusive mode"));
        // A new code is compared without regard to case, so "a1" clashes with a stored "A1". A
        // change leaves out the row with its own code, otherwise an unchanged name or time would
        // clash with itself.
        if (adding)
            mustOpen(q, QStringLiteral("select cdxx_bh,cdxx_mc,cdxx_begin from ") + table
                            + QStringLiteral(" where upper(cdxx_bh)=upper(:a1) or cdxx_mc=:a2 or cdxx_begin=:a3"),
                     {code, name, p.begin});
        else
            mustOpen(q, QStringLiteral("select cdxx_bh,cdxx_mc,cdxx_begin from ") + table
                            + QStringLiteral(" where cdxx_bh<>:a1 and (cdxx_mc=:a2 or cdxx_begin=:a3)"),
                     {code, name, p.begin});
        if (q.next()) {
            // The first row found decides what is told.
            if (q.value(0).toString().trimmed().compare(code, Qt::CaseInsensitive) == 0)
                r = refused(noun + QStringLiteral("编号不能重复！"), QStringLiteral("ebh"));
            else if (q.value(1).toString().trimmed() == name)
                r = refused(noun + QStringLiteral("名称不能重复！"), QStringLiteral("emc"));
            else
                r = refused(noun + QStringLiteral("时间不能重复！"), QStringLiteral("emc"));
            return false;
        }
        if (adding) {
            if (recreation)
                mustExec(q, QStringLiteral("insert into bcxxxy (cdxx_bh,cdxx_mc,cdxx_begin,cdxx_end,cdxx_lb)values(:a1,:a2,:a3,:a4,:a5)"),
                         {code, name, p.begin, p.end, yn(p.rotates)});
            else
                mustExec(q, QStringLiteral("insert into ") + table + QStringLiteral(" (cdxx_bh,cdxx_mc,cdxx_begin)values(:a1,:a2,:a3)"),
                         {code, name, p.begin});
            return true;
        }
        // The code only finds the row and is never rewritten, so a change cannot renumber a
        // period.
        if (recreation)
            mustExec(q, QStringLiteral("update bcxxxy set cdxx_mc=:a1,cdxx_begin=:a2,cdxx_end=:a3,cdxx_lb=:a4 where cdxx_bh=:a5"),
                     {name, p.begin, p.end, yn(p.rotates), code});
        else
            mustExec(q, QStringLiteral("update ") + table + QStringLiteral(" set cdxx_mc=:a1,cdxx_begin=:a2 where cdxx_bh=:a3"),
                     {name, p.begin, code});
        // No row is matched when the period was deleted after the editor loaded it; the user is
        // then told of a failure instead of a save that changed nothing.
        if (q.numRowsAffected() != 1) {
            r = refused(QStringLiteral("操作失败！"));
            return false;
        }
        return true;
    });
}

EditResult deletePeriod(const QSqlDatabase& db, PeriodTable t, const QString& code, const QString& name, const Editor& by)
{
    const QString table = periodTableName(t);
    return runEdit(db, "period delete", QStringLiteral("操作失败！"), QString(), [&](QSqlQuery& q, EditResult& r) {
        // A booking or a stay keeps its slot; their saves hold the slot's row,
        // so this check runs after them and sees their rows.
        if (!mayDelete(q, table, QStringLiteral("cdxx_bh"), code, r)) return false;
        mustExec(q, QStringLiteral("delete from ") + table + QStringLiteral(" where cdxx_bh=:a1"), {code});
        // The row is found by its code alone; the name passed in serves only this log text.
        logDeletion(q, by, QStringLiteral("删除名称为") + name + nounOf(t) + u'.');
        return true;
    });
}

EditResult saveRotation(const QSqlDatabase& db, bool rotates, const QString& days)
{
    QString d = days.trimmed();
    if (d.isEmpty()) d = QStringLiteral("1");
    int n = 0;
    // n only receives the parsed number; what is stored is the trimmed text d, so "07" would be
    // written as typed if wholeOf accepts it.
    if (!wholeOf(d, &n)) return refused(QStringLiteral("轮班天数有误！"), QStringLiteral("ets"));
    return runEdit(db, "rotation save", QStringLiteral("操作失败！"), QString(), [&](QSqlQuery& q, EditResult& r) {
        // Taken before looking for a row, so two stations that both find param empty cannot each
        // insert one.
        mustExec(q, QStringLiteral("lock table param in share row exclusive mode"));
        if (found(q, QStringLiteral("select 1 from param"), {}))
            mustExec(q, QStringLiteral("update param set param_zdlb=:a1,param_lbts=:a2"), {yn(rotates), d});
        else
            mustExec(q, QStringLiteral("insert into param(param_zdlb,param_lbts)values(:a1,:a2)"), {yn(rotates), d});
        return true;
    });
}

} // namespace lume::hotel::catalogue
