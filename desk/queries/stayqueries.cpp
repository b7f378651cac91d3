// The stay and guest lists.
#include "desk/queries/stayqueries.h"

namespace lume::desk::queries {

namespace {

// A statement and its values, each outside value bound as the next :aN.
struct Statement {
    QString sql;
    QStringList values;

    // Stores the value and hands back its marker for the caller to put in the text. Each marker
    // belongs to its value from that moment, so it does not matter in which order one expression
    // evaluates several binds.
    QString bind(const QString& value)
    {
        values << value;
        return QStringLiteral(":a%1").arg(values.size());
    }
    // Callers test for blank text first: a blank one would bind "%%", which still drops rows whose
    // column is null.
    QString anywhere(const QString& text) { return bind(u'%' + text.trimmed() + u'%'); }
    ResultRows read(const QSqlDatabase& db) const { return readRows(db, sql, values); }
};

// Bound as text like the other values; addState uses "false" as its counterpart for departed
// stays.
const QString kOpen = QStringLiteral("true");

void addBalance(Statement& s, BalanceFilter balance)
{
    // Balance here is deposit less spend. Exactly 0 counts as not negative, and a stay with either
    // amount null passes neither test; All adds no condition.
    if (balance == BalanceFilter::Negative) s.sql += QStringLiteral(" and Ktdjxx_yfk-Ktdjxx_xfje<0");
    if (balance == BalanceFilter::NotNegative) s.sql += QStringLiteral(" and Ktdjxx_yfk-Ktdjxx_xfje>=0");
}

// Ends the statement with its order clause, so it has to come last, after the caller has written
// the where clause these conditions extend.
void addDepartureFilters(Statement& s, const DepartureFilter& f)
{
    addBalance(s, f.balance);
    if (!f.salesManager.trimmed().isEmpty()) s.sql += QStringLiteral(" and ktdjxx_xsyg ilike ") + s.anywhere(f.salesManager);
    if (!f.room.trimmed().isEmpty()) s.sql += QStringLiteral(" and ktdjxx_ctbh ilike ") + s.anywhere(f.room);
    s.sql += QStringLiteral(" order by Ktdjxx_ylsj,ktdjxx_xh");
}

void addState(Statement& s, int item)
{
    // Item 1 binds "true", 2 and above bind "false", and 0 leaves the state open.
    if (item > 0) s.sql += QStringLiteral(" and Ktdjxx_xfzt_e=") + s.bind(item == 1 ? kOpen : QStringLiteral("false"));
}

} // namespace

ResultRows expectedDepartures(const QSqlDatabase& db, const DepartureFilter& f)
{
    Statement s;
    // The range applies to the planned departure, with its end excluded.
    s.sql = QStringLiteral("select * from kfdjxx where Ktdjxx_xfzt_e=") + s.bind(kOpen)
            + QStringLiteral(" and Ktdjxx_ylsj>=") + s.bind(f.range.fromText()) + QStringLiteral(" and Ktdjxx_ylsj<")
            + s.bind(f.range.untilText());
    addDepartureFilters(s, f);
    return s.read(db);
}

ResultRows overdueStays(const QSqlDatabase& db, const DepartureFilter& f, const QDateTime& now)
{
    Statement s;
    // Here the range limits the arrival, unlike in expectedDepartures; the planned departure is
    // only compared with the given moment, and one falling exactly on it is not yet overdue.
    s.sql = QStringLiteral("select * from kfdjxx where Ktdjxx_xfzt_e=") + s.bind(kOpen)
            + QStringLiteral(" and Ktdjxx_ylsj<") + s.bind(sqlDateTime(now)) + QStringLiteral(" and Ktdjxx_jdsj>=")
            + s.bind(f.range.fromText()) + QStringLiteral(" and Ktdjxx_jdsj<") + s.bind(f.range.untilText());
    addDepartureFilters(s, f);
    return s.read(db);
}

ResultRows breakfastStays(const QSqlDatabase& db, const RegistrationFilter& f)
{
    Statement s;
    s.sql = QStringLiteral("select * from kfdjxx where Ktdjxx_jdsj>=") + s.bind(f.range.fromText())
            + QStringLiteral(" and Ktdjxx_jdsj<") + s.bind(f.range.untilText()) + QStringLiteral(" and Ktdjxx_hzc=")
            + s.bind(QStringLiteral("Y"));
    addState(s, f.stateItem);
    if (!f.text.trimmed().isEmpty()) {
        // The same text is bound once per column. Without a state filter three values precede it,
        // so the name gets :a4 and the room :a5. The parentheses below keep the "or" from
        // loosening the range and breakfast conditions.
        const QString name = s.anywhere(f.text);
        const QString room = s.anywhere(f.text);
        s.sql += QStringLiteral(" and (Ktdjxx_bkxm ilike %1 or ktdjxx_ctbh ilike %2)").arg(name, room);
    }
    s.sql += QStringLiteral(" order by Ktdjxx_jdsj desc,ktdjxx_xh");
    return s.read(db);
}

ResultRows checkInRecords(const QSqlDatabase& db, const RegistrationFilter& f)
{
    Statement s;
    s.sql = QStringLiteral("select * from kfdjxx where Ktdjxx_jdsj>=") + s.bind(f.range.fromText())
            + QStringLiteral(" and Ktdjxx_jdsj<") + s.bind(f.range.untilText());
    // Conditions are added in the order the filters are tested, so the marker numbers that follow
    // depend on which filters are set.
    addState(s, f.stateItem);
    if (!f.salesManager.trimmed().isEmpty()) s.sql += QStringLiteral(" and ktdjxx_xsyg ilike ") + s.anywhere(f.salesManager);
    if (!f.text.trimmed().isEmpty()) {
        QStringList marks;
        // One marker for each of the four columns searched; with neither state nor sales manager
        // set they are :a3 to :a6.
        for (int i = 0; i < 4; ++i) marks << s.anywhere(f.text);
        s.sql += QStringLiteral(" and (Ktdjxx_bkxm ilike %1 or Ktdjxx_lxdh ilike %2 or Ktdjxx_zjbh ilike %3 or "
                                "Ktdjxx_dwmc ilike %4)")
                     .arg(marks[0], marks[1], marks[2], marks[3]);
    }
    s.sql += QStringLiteral(" order by Ktdjxx_jdsj desc,ktdjxx_xh");
    return s.read(db);
}

ResultRows inHouseBalances(const QSqlDatabase& db, const InHouseFilter& f)
{
    Statement s;
    // The amount comes from the room's row, not from the stay, and a null one counts as 0: a
    // deposit of 500 against 320 gives ye 180. The join is an inner one, so a stay whose room has
    // no row in ctxxkf is not listed.
    s.sql = QStringLiteral("select kfdjxx.*,Ctxx_xfje,(Ktdjxx_yfk-coalesce(Ctxx_xfje,0)) as ye from ctxxkf,kfdjxx "
                           "where Ctxx_bh=ktdjxx_ctbh and Ktdjxx_xfzt_e=")
            + s.bind(kOpen) + QStringLiteral(" and Ktdjxx_jdsj>=") + s.bind(f.range.fromText())
            + QStringLiteral(" and Ktdjxx_jdsj<") + s.bind(f.range.untilText());
    const QString text = f.roomOrArea.trimmed();
    if (!text.isEmpty()) {
        // Room and area are matched whole, the room without regard to case. With areas on, the
        // text is bound a second time for the area's name, which is resolved to its code in the
        // subquery.
        const QString room = s.bind(text);
        if (f.areas)
            s.sql += QStringLiteral(" and (upper(ctxx_bh)=upper(%1) or ctxx_qy in (select Ctqy_bh from ctqykf where ctqy_mc=%2))")
                         .arg(room, s.bind(text));
        else
            s.sql += QStringLiteral(" and upper(ctxx_bh)=upper(%1)").arg(room);
    }
    // The where clause cannot refer to the alias ye, so its expression is repeated and must be
    // kept the same as in the select list. Both comparisons are strict: a balance equal to the
    // amount appears under neither Above nor Below.
    if (f.compare != BalanceCompare::Any) {
        s.sql += QStringLiteral(" and (Ktdjxx_yfk-coalesce(Ctxx_xfje,0))")
                 + (f.compare == BalanceCompare::Above ? QStringLiteral(">") : QStringLiteral("<"))
                 + s.bind(f.amount.trimmed());
    }
    s.sql += QStringLiteral(" order by ktdjxx_ctbh,ktdjxx_xh");
    return s.read(db);
}

// The room number fills both the number and the name column, and a room type without a row in
// ctlxkf shows its code instead of a name. Stay numbers that agree in their first 25 characters
// are sorted by length before text, so one ending in 9 comes ahead of one ending in 10.
ResultRows registrationRooms(const QSqlDatabase& db, const QString& registration)
{
    // The check-in's work rows stay untouched: a row there would hide the
    // room from the check-in's room picker.
    return readRows(db,
                    QStringLiteral("select ktdjxx_xh as kfzl_bh,Ktdjxx_detailbh as kfzl_khbh,ktdjxx_ctbh as kfzl_fjh,"
                                   "ktdjxx_ctbh as kfzl_fjmc,Ktdjxx_ctlx as kfzl_fjlx,coalesce(Ctlx_mc,Ktdjxx_ctlx) as kfzl_fjlxmc,"
                                   "Ktdjxx_zdf as kfzl_kffs,Ktdjxx_zdfmc as kfzl_kffsmc,Ktdjxx_ysfj as kfzl_ysfj,"
                                   "Ktdjxx_zkblmc as kfzl_dzblmc,Ktdjxx_zkbl as kfzl_dzbl,Ktdjxx_dzfj as kfzl_zkfj,"
                                   "Ktdjxx_jffs as kfzl_jffs,Ktdjxx_jffsbh as kfzl_jffsbh,Ktdjxx_yzts as kfzl_ts,"
                                   "Ktdjxx_yfk as kfzl_ygyj,Ktdjxx_ylsj as kfzl_ylsj,Ktdjxx_mrf as kfzl_mrf,"
                                   "Ktdjxx_bmf as kfzl_bmf,Ktdjxx_pf as kfzl_pf,Ktdjxx_hzc as kfzl_hzc,Ktdjxx_czy as kfzl_user,"
                                   "Ktdjxx_jdsj as kfzl_now,Ktdjxx_jcf as kfzl_jcf "
                                   "from kfdjxx left join ctlxkf on ctlx_bh=Ktdjxx_ctlx where Ktdjxx_detailbh=:a1 "
                                   "order by left(ktdjxx_xh, 25), length(ktdjxx_xh), ktdjxx_xh"),
                    {registration});
}

ResultRows registrationGuests(const QSqlDatabase& db, const QString& registration)
{
    return readRows(db,
                    QStringLiteral("select cust_bh,cust_xm,cust_xb,cust_zj,cust_zjbh,cust_dwmc,cust_lxdh,cust_dz,cust_lx "
                                   "from cust where cust_khbh=:a1 order by cust_bh"),
                    {registration});
}

ResultRows roomStateSummary(const QSqlDatabase& db)
{
    // Ctxx_lx is part of the grouping because f_strUnite takes it as an argument; two types that
    // share a name therefore get a row each. Rooms whose type has no row in ctlxkf are left out by
    // the join.
    return readRows(db, QStringLiteral("select Ctxx_zt,Ctlx_mc,count(Ctlx_mc) as sl,f_strUnite(Ctxx_zt,Ctxx_lx) as value "
                                       "from ctxxkf,ctlxkf where ctlx_bh=Ctxx_lx group by Ctxx_zt,Ctlx_mc,Ctxx_lx "
                                       "order by Ctxx_zt,Ctlx_mc,Ctxx_lx"));
}

QString roomStateText(const QString& code)
{
    static const QStringList texts = {QStringLiteral("占用"), QStringLiteral("可供"), QStringLiteral("清理"),
                                      QStringLiteral("预订"), QStringLiteral("停用"), QStringLiteral("预结"),
                                      QStringLiteral("自用")};
    bool ok = false;
    const int i = code.toInt(&ok);
    // The length test turns away texts such as "01" or "+3" that toInt would accept. "5" gives 预结,
    // while "7" lies past the list and comes back unchanged.
    return ok && code.size() == 1 && i >= 0 && i < texts.size() ? texts[i] : code;
}

// The audit lines are summed in the subquery before the join, so several lines cannot multiply a
// stay's row. With 200 of kind F and 30 of kind S, fj is 200, sp 30, tel 0 and xfje 230. xfje adds
// up the day's lines whatever their kind, and a stay without lines on that day has no row.
ResultRows nightAuditReport(const QSqlDatabase& db, const QDate& day)
{
    // One row per stay: its spend taken once, the day's audit lines summed by kind.
    return readRows(db,
                    QStringLiteral("select ktdjxx_ctbh,Ktdjxx_bkxm,Ktdjxx_jdsj,Ktdjxx_ylsj,Ktdjxx_yfk,"
                                   "Ktdjxx_xfje as xftotal,a.xfje,a.fj,a.sp,a.tel from kfdjxx join "
                                   "(select Xfxx_ktlsh,sum(Xfxx_xfje) as xfje,"
                                   "sum(case xfxx_xflx when :a1 then Xfxx_xfje else 0 end) as fj,"
                                   "sum(case xfxx_xflx when :a2 then Xfxx_xfje else 0 end) as sp,"
                                   "sum(case xfxx_xflx when :a3 then Xfxx_xfje else 0 end) as tel "
                                   "from ysrecord where xfxx_ysdate=:a4 group by Xfxx_ktlsh) a on a.Xfxx_ktlsh=ktdjxx_xh "
                                   "order by ktdjxx_ctbh,ktdjxx_xh"),
                    {QStringLiteral("F"), QStringLiteral("S"), QStringLiteral("T"), day.toString(QStringLiteral("yyyy-MM-dd"))});
}

ResultRows doorCards(const QSqlDatabase& db, const DoorCardFilter& f)
{
    Statement s;
    s.sql = QStringLiteral("select * from zzmkrecord where Zzmkrecord_begin>=") + s.bind(f.range.fromText())
            + QStringLiteral(" and Zzmkrecord_begin<") + s.bind(f.range.untilText());
    // The kind is compared as given, while the issuer is trimmed first; both must match exactly.
    if (!f.kind.isEmpty()) s.sql += QStringLiteral(" and Zzmkrecord_klx=") + s.bind(f.kind);
    if (!f.issuer.trimmed().isEmpty()) s.sql += QStringLiteral(" and zzmkrecord_czy=") + s.bind(f.issuer.trimmed());
    if (!f.roomOrIssuer.trimmed().isEmpty()) {
        // Bound in its own statement so that the room takes the lower marker and the operator the
        // next one.
        const QString room = s.anywhere(f.roomOrIssuer);
        s.sql += QStringLiteral(" and (Zzmkrecord_fjh ilike %1 or Zzmkrecord_czy ilike %2)").arg(room, s.anywhere(f.roomOrIssuer));
    }
    s.sql += QStringLiteral(" order by Zzmkrecord_begin desc,Zzmkrecord_bh");
    return s.read(db);
}

ResultRows phoneCalls(const QSqlDatabase& db, const PhoneCallFilter& f)
{
    Statement s;
    s.sql = QStringLiteral("select * from telrecord where telrecord_begin>=") + s.bind(f.range.fromText())
            + QStringLiteral(" and telrecord_begin<") + s.bind(f.range.untilText());
    // The optional filters narrow the range one after another; an empty one adds neither text nor
    // value.
    if (!f.kind.isEmpty()) s.sql += QStringLiteral(" and telrecord_lx=") + s.bind(f.kind);
    if (!f.phoneOrRoom.trimmed().isEmpty()) {
        // Both columns are searched for the same text, each with its own marker; the parentheses
        // hold the "or" together within the range.
        const QString phone = s.anywhere(f.phoneOrRoom);
        s.sql += QStringLiteral(" and (telrecord_fjdh ilike %1 or telrecord_fjh ilike %2)").arg(phone, s.anywhere(f.phoneOrRoom));
    }
    // the call records have no key: every column tells them apart
    s.sql += QStringLiteral(" order by telrecord_begin desc,telrecord_fjh,telrecord_dh1,telrecord_end,telrecord_je");
    return s.read(db);
}

} // namespace lume::desk::queries
