// The handover window's lists of a shift.
#include "desk/cashdesk/shiftlists.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk::cashdesk {

namespace {

enum class Kind { Text, Amount, Quantity, Moment };

struct Column {
    const char* caption;
    const char* field;
    Kind kind = Kind::Text;
};

QString shown(const QVariant& v, Kind kind)
{
    if (v.isNull()) return kind == Kind::Amount ? Money().toString() : QString();
    switch (kind) {
    case Kind::Amount:
        return Money::fromVariant(v).toString();
    case Kind::Quantity: {
        QString t = v.toString();
        if (t.contains(u'.')) {
            while (t.endsWith(u'0')) t.chop(1);
            if (t.endsWith(u'.')) t.chop(1);
        }
        return t;
    }
    case Kind::Moment:
        return dateTimeText(v.toDateTime());
    case Kind::Text:
        break;
    }
    return v.toString().trimmed();
}

ShiftList readList(const QSqlDatabase& db, const QString& sql, const QStringList& params, const QList<Column>& columns)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, sql, params);
    ShiftList out;
    QList<int> at;
    for (const Column& c : columns) {
        out.captions << QString::fromUtf8(c.caption);
        at << q.record().indexOf(QString::fromLatin1(c.field));
    }
    while (q.next()) {
        QStringList row;
        for (qsizetype i = 0; i < columns.size(); ++i)
            row << (at[i] < 0 ? QString() : shown(q.value(at[i]), columns[i].kind));
        out.rows << row;
    }
    return out;
}

QStringList periodParams(const DutyPeriod& p) { return {dateTimeText(p.start), dateTimeText(p.end)}; }

} // namespace

ShiftList shiftBills(const QSqlDatabase& db, const QString& operatorCode, const DutyPeriod& period)
{
    return readList(db,
                    QStringLiteral("select * from zdjlkf where zdjl_ldsj>=cast(:a1 as timestamp) and "
                                   "zdjl_ldsj<cast(:a2 as timestamp) and zdjl_skr=:a3 order by zdjl_ldsj,zdjl_zdh"),
                    periodParams(period) << operatorCode,
                    {{"单号", "zdjl_zdh"},
                     {"消费时间", "zdjl_ldsj", Kind::Moment},
                     {"消费金额", "zdjl_xfje", Kind::Amount},
                     {"优惠金额", "zdjl_yhje", Kind::Amount},
                     {"会员姓名", "zdjl_hyxm"},
                     {"收款人", "zdjl_skr"}});
}

ShiftList shiftDebtBills(const QSqlDatabase& db, const DutyPeriod& period)
{
    return readList(db,
                    QStringLiteral("select * from zdjlkf left join (select Gzdhkmx_gzdh,"
                                   "sum(coalesce(Gzdhkmx_hkje,0)+coalesce(Gzdhkmx_yhdhk,0)) as hkje from Gzdhkmxkf "
                                   "group by Gzdhkmx_gzdh) tmp on zdjl_zdh=Gzdhkmx_gzdh where "
                                   "zdjl_ldsj>=cast(:a1 as timestamp) and zdjl_ldsj<cast(:a2 as timestamp) and "
                                   "zdjl_zdlx_E=:a3 and zdjl_yjzd=:a4 order by zdjl_ldrq desc,zdjl_zdh desc"),
                    periodParams(period) << QStringLiteral("gz") << QStringLiteral("0"),
                    {{"账单号", "zdjl_zdh"},
                     {"客户卡号", "zdjl_hybh"},
                     {"客户名称", "zdjl_hyxm"},
                     {"消费金额", "zdjl_xfje", Kind::Amount},
                     {"应收金额", "zdjl_ssje", Kind::Amount},
                     {"优惠金额", "zdjl_allyhje", Kind::Amount},
                     {"欠款金额", "zdjl_qkje", Kind::Amount},
                     {"部分回款", "hkje", Kind::Amount},
                     {"收银员", "zdjl_czy"},
                     {"挂账时间", "zdjl_ldsj", Kind::Moment},
                     {"结账备注", "zdjl_jzbz"}});
}

ShiftList guestsInHouse(const QSqlDatabase& db)
{
    return readList(db,
                    QStringLiteral("select kfdjxx.*,Ctxx_xfje,(coalesce(Ktdjxx_yfk,0)-coalesce(Ctxx_xfje,0)) as ye "
                                   "from ctxxkf,kfdjxx where Ctxx_bh=ktdjxx_ctbh and Ktdjxx_xfzt_e=:a1 "
                                   "order by ktdjxx_ctbh"),
                    {QStringLiteral("true")},
                    {{"房间号", "ktdjxx_ctbh"},
                     {"主客姓名", "ktdjxx_bkxm"},
                     {"进店时间", "ktdjxx_jdsj", Kind::Moment},
                     {"应付款", "ktdjxx_xfje", Kind::Amount},
                     {"预付押金", "ktdjxx_yfk", Kind::Amount},
                     {"预付款余额", "ye", Kind::Amount}});
}

ShiftList shiftSalesLines(const QSqlDatabase& db, const QString& operatorCode, const DutyPeriod& period)
{
    return readList(db,
                    QStringLiteral("select xfxxedkf.* from zdjlkf,xfxxedkf where Xfxx_jzdh=zdjl_zdh and "
                                   "zdjl_ldsj>=cast(:a1 as timestamp) and zdjl_ldsj<cast(:a2 as timestamp) and "
                                   "zdjl_skr=:a3 order by Xfxx_jzdh,Xfxx_xh"),
                    periodParams(period) << operatorCode,
                    {{"商品编号", "xfxx_xmbh"},
                     {"商品名称", "xfxx_xmmc"},
                     {"单位", "xfxx_dw"},
                     {"单价", "xfxx_dzdj", Kind::Amount},
                     {"数量", "xfxx_xfsl", Kind::Quantity},
                     {"金额", "xfxx_xfje", Kind::Amount}});
}

ShiftList shiftSalesSummary(const QSqlDatabase& db, const QString& operatorCode, const DutyPeriod& period)
{
    return readList(db,
                    QStringLiteral("select Xfxx_xmbh,Xfxx_xmmc,sum(Xfxx_xfsl) as xfxx_xfsl,sum(Xfxx_xfje) as xfxx_xfje "
                                   "from zdjlkf,xfxxedkf where Xfxx_jzdh=zdjl_zdh and zdjl_skr=:a3 and "
                                   "zdjl_ldsj>=cast(:a1 as timestamp) and zdjl_ldsj<cast(:a2 as timestamp) "
                                   "group by Xfxx_xmbh,Xfxx_xmmc order by Xfxx_xmbh"),
                    periodParams(period) << operatorCode,
                    {{"商品编号", "xfxx_xmbh"},
                     {"商品名称", "xfxx_xmmc"},
                     {"数量", "xfxx_xfsl", Kind::Quantity},
                     {"金额", "xfxx_xfje", Kind::Amount}});
}

} // namespace lume::desk::cashdesk
