// Reading the receipt and ticket layouts.
#include "hotel/layouts/layouts.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include "foundation/db/datacontrol.h"

namespace lume {

// The list is a local static, built on the first call and handed out by reference, so callers
// share one list. Two-digit widths have two blanks before "mm" and three-digit widths one. The
// queries below match a layout name by plain equality, so those blanks are part of the key.
const QStringList& layoutNames()
{
    static const QStringList names = {
        QStringLiteral("58  mm小票样式"), QStringLiteral("76  mm小票样式"), QStringLiteral("80  mm小票样式"),
        QStringLiteral("100 mm小票样式"), QStringLiteral("120 mm小票样式"),
    };
    return names;
}

QString receiptLine(const QString& stored)
{
    // The trimmed copy both decides the case and supplies the dotted result: "  . Hi " becomes "
    // Hi". Text without a leading dot comes back as stored, outer blanks included.
    const QString t = stored.trimmed();
    return t.startsWith(u'.') ? t.mid(1) : stored;
}

std::optional<int> layoutWidth(const QSqlDatabase& db, const QString& layout)
{
    try {
        QSqlQuery q = newQuery(db);
        mustOpen(q,
                 QStringLiteral("select * from ZdStyle where ZdStyle_ycmc=:a1 and zdstyle_show=:a2 "
                                "order by ZdStyle_wz,ZdStyle_hang,ZdStyle_sx,ZdStyle_nr"),
                 {layout, QStringLiteral("true")});
        if (!q.next()) return std::nullopt;
        // A null or non-numeric width reads as 0, so a caller can receive 0 as well as nothing.
        return q.value(q.record().indexOf(QStringLiteral("ZdStyle_Width"))).toInt();
    } catch (const DbError&) {
        return std::nullopt;
    }
}

QList<LayoutField> layoutFields(const QSqlDatabase& db, const QString& layout, int section)
{
    QList<LayoutField> out;
    try {
        QSqlQuery q = newQuery(db);
        mustOpen(q,
                 QStringLiteral("select * from ZdStyle where ZdStyle_ycmc=:a1 and zdstyle_show=:a2 and ZdStyle_wz=:a3 "
                                "order by ZdStyle_wz,ZdStyle_hang,ZdStyle_sx,ZdStyle_nr"),
                 {layout, QStringLiteral("true"), QString::number(section)});
        while (q.next())
            out << LayoutField{fieldText(q, QStringLiteral("ZdStyle_nr")),
                               fieldText(q, QStringLiteral("ZdStyle_nrcd")).toInt(),
                               fieldText(q, QStringLiteral("ZdStyle_hang")).toInt()};
    } catch (const DbError&) {
        // Fields read before the error are dropped, so the caller does not print part of a
        // section.
        out.clear();
    }
    return out;
}

bool loadTicketStyle(const QSqlDatabase& db, const QString& name, TicketStyle& style)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select * from HcCcDyys where HcCcDyysYSMC = :a1"));
    q.bindValue(QStringLiteral(":a1"), name);
    if (!q.exec() || !q.next()) return false;
    // The row is copied out before the second next(), which only tests for another row of the same
    // name. r keeps the first row's values after the query has moved on.
    const QSqlRecord r = q.record();
    if (q.next()) return false;
    // Both helpers add the column prefix, so text("ZTH") reads HcCcDyysZTH.
    auto text = [&](const char* column) { return r.value(QStringLiteral("HcCcDyys") + QLatin1String(column)).toString(); };
    auto width = [&](const char* column) { return r.value(QStringLiteral("HcCcDyys") + QLatin1String(column)).toInt(); };
    TicketStyle s;
    s.loaded = true;
    s.HZFS = width("HZFS");
    s.DJLX = text("DJLX");
    s.ZTH = text("ZTH");
    s.RS = text("RS");
    s.SJ = text("SJ");
    s.CZY = text("CZY");
    s.MXBT = text("MXBT");
    s.KHYQ = text("KHYQ");
    s.XMMC = text("XMMC");
    s.XMKD = width("XMKD");
    s.DJ = text("DJ");
    s.DJKD = width("DJKD");
    s.ZHDJ = text("ZHDJ");
    s.ZHDJKD = width("ZHDJKD");
    s.XFSL = text("XFSL");
    s.XFSLKD = width("XFSLKD");
    s.DW = text("DW");
    s.DWKD = width("DWKD");
    s.JE = text("JE");
    s.JEKD = width("JEKD");
    s.HHJE = text("HHJE");
    s.HHJEKD = width("HHJEKD");
    style = s;
    return true;
}

} // namespace lume
