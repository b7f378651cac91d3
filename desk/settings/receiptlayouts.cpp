// Designing the receipt layouts: rows of ZdStyle and the preview.
#include "desk/settings/receiptlayouts.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include "foundation/db/onetransaction.h"
#include "foundation/base/gbk.h"
#include "foundation/base/printercodes.h"
#include "foundation/db/datacontrol.h"
#include "hotel/layouts/layouts.h"

namespace lume::desk::settings {

namespace {

// Turns a designed receipt layout into database rows and back, and builds a sample of it as text
// lines. The item table in layoutItems() drives everything: defaultDraft() copies it, loadLayout()
// lays stored rows over that copy, and rowValues() pairs a draft with it by position before a
// write. saveLayout() and saveLayoutAs() put those rows into ZdStyle, while previewLines() puts
// them into a temporary table and reads the shown ones back sorted. The columns below must keep
// the order in which rowValues() lists its values, since the values carry no names.
const QString kInsertColumns = QStringLiteral(
    "(ZdStyle_ycmc, ZdStyle_Width, ZdStyle_wz, ZdStyle_show, ZdStyle_nr, ZdStyle_nrcd, ZdStyle_hang, ZdStyle_sx) "
    "values(:a1, :a2, :a3, :a4, :a5, :a6, :a7, :a8)");

// Blanks around the number are dropped and a leading plus is refused, but a minus passes, so "-3"
// yields -3. Empty text, letters and numbers beyond int give nothing.
std::optional<int> whole(const QString& text)
{
    bool ok = false;
    const QString t = text.trimmed();
    const int n = t.toInt(&ok);
    if (!ok || t.startsWith(u'+')) return std::nullopt;
    return n;
}

// The rows of a draft as the values of kInsertColumns; nothing when a number
// is not whole.
std::optional<QList<QStringList>> rowValues(const QString& name, const LayoutDraft& draft)
{
    const auto width = whole(draft.lineWidth);
    // Items are matched to the item table by index, not by key, so a draft of another length is
    // refused before at() could run past the end.
    if (!width || draft.items.size() != layoutItems().size()) return std::nullopt;
    QList<QStringList> rows;
    for (int i = 0; i < draft.items.size(); ++i) {
        const LayoutItemSpec& spec = layoutItems().at(i);
        const LayoutItem& item = draft.items.at(i);
        const auto w = whole(item.width);
        const auto order = whole(item.order);
        // Detail items share one printed line, so whatever is typed as their row is ignored and 0
        // is stored.
        const auto row = spec.section == 2 ? std::optional<int>(0) : whole(item.row);
        // Hidden items are checked as well, because their numbers are stored too. One bad number
        // drops the whole draft, so a caller never gets part of a layout.
        if (!w || !order || !row) return std::nullopt;
        // Numbers are written from the parsed value, so " 07 " is stored as 7.
        rows << QStringList{name.trimmed(),
                            QString::number(*width),
                            QString::number(spec.section),
                            item.shown ? QStringLiteral("true") : QStringLiteral("false"),
                            QLatin1String(spec.key),
                            QString::number(*w),
                            QString::number(*row),
                            QString::number(*order)};
    }
    return rows;
}

// The table name is joined into the SQL text, so it must be a fixed name from the code and never
// typed input. The rows go through the caller's query and so belong to its transaction.
void insertRows(QSqlQuery& q, const QString& table, const QList<QStringList>& rows)
{
    for (const QStringList& r : rows) mustExec(q, QStringLiteral("insert into ") + table + kInsertColumns, r);
}

// Widths count GBK bytes, in which a Chinese character takes two, so the fitted text has to be
// decoded again for display.
QString fitted(const QString& text, int width) { return gbk::decode(FitTextLeft(text, width)); }

// A subtotal sample: blanks in front up to the width when shorter.
QString subtotal(const QString& text, int width)
{
    return gbk::encode(text).size() < width ? gbk::decode(FitTextRight(text, width)) : text;
}

// The six sample item lines' values of a detail key.
QStringList itemSamples(const QString& key, int mode, bool returns)
{
    // The beer has to come to 5 bottles and 50.00 in modes 0 to 5. Unmerged it is 4 + 1, or 5 + 1
    // - 1 with the returned bottle; merged it is 5, or 6 - 1, because the fifth line is then left
    // out. With 30.00 + 40.00 + 58.00 this gives the 178.00 of the totals.
    const bool merged = mode >= 3 && mode <= 5;
    const QString fourthQty = merged ? (returns ? "6" : "5") : (returns ? "5" : "4");
    const QString fourthAmount = merged ? (returns ? "60.00" : "50.00") : (returns ? "50.00" : "40.00");
    if (key == u"xmmc") return {"沸腾羊肉", "红烧咕噜肉", "东安子鸡", "雪花啤酒", "雪花啤酒", "[退]雪花啤酒"};
    if (key == u"dj" || key == u"zhdj") return {"30.00", "20.00", "58.00", "10.00", "10.00", "10.00"};
    if (key == u"zk") return {"1", "1", "1", "1", "1", "1"};
    if (key == u"sl") return {"1", "2", "1", fourthQty, "1", "-1"};
    if (key == u"dw") return {"份", "份", "份", "瓶", "瓶", "瓶"};
    if (key == u"je" || key == u"hhje") return {"30.00", "40.00", "58.00", fourthAmount, "10.00", "-10.00"};
    if (key == u"yh") return {"0.00", "0.00", "0.00", "0.00", "0.00", "0.00"};
    // An unknown key still yields six values, as previewLines() reads indexes 0 to 5 unchecked.
    return QStringList(6, QString());
}

QString sampleOf(const QString& key)
{
    for (const LayoutItemSpec& s : layoutItems())
        if (key == QLatin1String(s.key)) return QString::fromUtf8(s.sample);
    return QString();
}

} // namespace

const QList<LayoutItemSpec>& layoutItems()
{
    // Built on the first call and shared by reference after that. An entry's position matters,
    // because drafts are paired with it by index. Header items on one row split the default 32
    // bytes: 20 + 12 on row 3, 16 + 16 on row 4.
    static const QList<LayoutItemSpec> items = {
        {"zdbs", 1, "账单标识", true, 32, 1, 1, "标识：结账单"},
        {"zdh", 1, "账单号", true, 32, 2, 2, "单号：ZD201012120001"},
        {"ztmc", 1, "桌台名称", true, 20, 3, 3, "房间：房间1号"},
        {"fwy", 1, "服务员", true, 16, 4, 4, "服务：小张"},
        {"rs", 1, "人数", true, 12, 3, 5, "人数：5人"},
        {"begintime", 1, "进店时间", false, 0, 5, 6, "进店：11月11日 12时00分"},
        {"endtime", 1, "离店时间", false, 0, 6, 7, "离店：11月11日 13时00分"},
        {"printtime", 1, "打印时间", true, 32, 7, 8, "打印：2010-11-11 13：02：10"},
        {"syy", 1, "收银员", true, 16, 4, 9, "收银：小李 "},
        {"xmmc", 2, "项目名称", true, 1, 0, 1, "项目名称"},
        {"dj", 2, "单    价", true, 1, 0, 2, "单价"},
        {"zhdj", 2, "折后单价", true, 1, 0, 3, "折单价"},
        {"zk", 2, "折    扣", false, 1, 0, 4, "折扣"},
        {"sl", 2, "数    量", true, 1, 0, 5, "数量"},
        {"dw", 2, "单    位", false, 1, 0, 6, "单位"},
        {"je", 2, "金    额", false, 1, 0, 7, "金额"},
        {"hhje", 2, "惠后金额", true, 1, 0, 8, "惠后"},
        {"yh", 2, "优    惠", false, 1, 0, 9, "优惠"},
        {"qianzi", 3, "签字", false, 1, 1, 1, "单位联系人/签名:"},
    };
    return items;
}

LayoutDraft defaultDraft()
{
    LayoutDraft d;
    d.lineWidth = QStringLiteral("32");
    for (const LayoutItemSpec& s : layoutItems())
        d.items << LayoutItem{QLatin1String(s.key), s.shown, QString::number(s.width), QString::number(s.row),
                              QString::number(s.order)};
    return d;
}

bool isBuiltInLayout(const QString& name) { return layoutNames().contains(name.trimmed()); }

QStringList layoutNamesByWidth(const QSqlDatabase& db)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select ZdStyle_ycmc, ZdStyle_Width from ZdStyle group by ZdStyle_ycmc, ZdStyle_Width "
                               "order by ZdStyle_Width, ZdStyle_ycmc"));
    QStringList names;
    while (q.next()) names << q.value(0).toString();
    return names;
}

std::optional<int> layoutRowWidth(const QSqlDatabase& db, const QString& name)
{
    QSqlQuery q = newQuery(db);
    // Sorted as in previewLines(), but hidden rows count too. The name is compared untrimmed,
    // unlike in layoutExists().
    mustOpen(q, QStringLiteral("select ZdStyle_Width from ZdStyle where ZdStyle_ycmc = :a1 "
                               "order by ZdStyle_wz, ZdStyle_hang, ZdStyle_sx, ZdStyle_nr limit 1"),
             {name});
    if (!q.next()) return std::nullopt;
    return q.value(0).toInt();
}

std::optional<LayoutDraft> loadLayout(const QSqlDatabase& db, const QString& name)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select * from ZdStyle where ZdStyle_ycmc = :a1"), {name});
    // Starting from the design values keeps all the items in table order: one without a stored row
    // keeps its default, and a stored key that matches none is passed over.
    LayoutDraft d = defaultDraft();
    bool any = false;
    while (q.next()) {
        const QString key = fieldText(q, QStringLiteral("ZdStyle_nr")).trimmed();
        if (!any) d.lineWidth = fieldText(q, QStringLiteral("ZdStyle_Width"));
        any = true;
        for (LayoutItem& item : d.items) {
            if (item.key.compare(key, Qt::CaseInsensitive) != 0) continue;
            item.shown = q.value(q.record().indexOf(QStringLiteral("ZdStyle_show"))).toBool();
            item.width = fieldText(q, QStringLiteral("ZdStyle_nrcd"));
            item.row = fieldText(q, QStringLiteral("ZdStyle_hang"));
            item.order = fieldText(q, QStringLiteral("ZdStyle_sx"));
        }
    }
    // Without this a missing layout would come back looking like the default one.
    if (!any) return std::nullopt;
    return d;
}

DraftCheck checkDetailWidths(const LayoutDraft& draft)
{
    const auto line = whole(draft.lineWidth);
    int sum = 0;
    for (int i = 0; i < draft.items.size() && i < layoutItems().size(); ++i) {
        // Only ticked detail items count. The default draft ticks five of width 1, so 5 is held
        // against 32 and passes; a sum equal to the line width passes too.
        if (layoutItems().at(i).section != 2 || !draft.items.at(i).shown) continue;
        const auto w = whole(draft.items.at(i).width);
        if (!w) return DraftCheck::NotNumber;
        sum += *w;
    }
    if (!line) return DraftCheck::NotNumber;
    return sum > *line ? DraftCheck::TooWide : DraftCheck::Ok;
}

bool layoutExists(const QSqlDatabase& db, const QString& name)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select ZdStyle_ycmc from ZdStyle where ZdStyle_ycmc = :a1 limit 1"), {name.trimmed()});
    return q.next();
}

LayoutWrite saveLayout(const QSqlDatabase& db, const QString& name, const LayoutDraft& draft)
{
    if (isBuiltInLayout(name)) return LayoutWrite::BuiltIn;
    // The rows are worked out before the transaction, so a bad number is refused while the old
    // rows still stand.
    const auto rows = rowValues(name, draft);
    if (!rows) return LayoutWrite::Failed;
    // The lambda can only answer true or false, so the reason for a refusal travels out through
    // this variable.
    LayoutWrite refusal = LayoutWrite::Failed;
    const WriteOutcome out = runInOneTransaction(db, "saving a receipt layout", [&](QSqlQuery& q) {
        mustExec(q, QStringLiteral("delete from ZdStyle where ZdStyle_ycmc = :a1"), {name.trimmed()});
        // another station deleted it since it was chosen
        if (q.numRowsAffected() <= 0) {
            refusal = LayoutWrite::Missing;
            return false;
        }
        insertRows(q, QStringLiteral("ZdStyle"), *rows);
        return true;
    });
    if (out.ok()) return LayoutWrite::Done;
    return out.result == WriteOutcome::Refused ? refusal : LayoutWrite::Failed;
}

LayoutWrite saveLayoutAs(const QSqlDatabase& db, const QString& name, const LayoutDraft& draft)
{
    const auto rows = rowValues(name, draft);
    if (!rows || name.trimmed().isEmpty()) return LayoutWrite::Failed;
    const WriteOutcome out = runInOneTransaction(db, "saving a receipt layout under a new name", [&](QSqlQuery& q) {
        mustOpen(q, QStringLiteral("select ZdStyle_ycmc from ZdStyle where ZdStyle_ycmc = :a1 limit 1"),
                 {name.trimmed()});
        // Returning false ends as Refused, which keeps a taken name apart from a database failure.
        if (q.next()) return false;
        insertRows(q, QStringLiteral("ZdStyle"), *rows);
        return true;
    });
    if (out.ok()) return LayoutWrite::Done;
    return out.result == WriteOutcome::Refused ? LayoutWrite::NameTaken : LayoutWrite::Failed;
}

LayoutWrite deleteLayout(const QSqlDatabase& db, const QString& name)
{
    if (isBuiltInLayout(name)) return LayoutWrite::BuiltIn;
    const WriteOutcome out = runInOneTransaction(db, "deleting a receipt layout", [&](QSqlQuery& q) {
        // The number of deleted rows is not looked at, so a layout that is already gone counts as
        // Done.
        mustExec(q, QStringLiteral("delete from ZdStyle where ZdStyle_ycmc = :a1"), {name.trimmed()});
        return true;
    });
    return out.ok() ? LayoutWrite::Done : LayoutWrite::Failed;
}

std::optional<QStringList> previewLines(const QSqlDatabase& db, const QString& operatorCode,
                                        const LayoutDraft& draft, const PreviewTexts& texts)
{
    const QString previewName = QStringLiteral("Ycmc") + operatorCode;
    const auto rows = rowValues(previewName, draft);
    if (!rows) return std::nullopt;
    // The connection's own work rows: a temporary table lives and dies with
    // this connection, so stations never see each other's preview.
    QSqlQuery make = newQuery(db);
    // The table has the columns of ZdStyle, so insertRows() works on it unchanged. From the second
    // preview on a connection it already exists.
    if (!make.exec(QStringLiteral("create temp table if not exists ZdStyleTemp (like ZdStyle including defaults)")))
        return std::nullopt;
    const WriteOutcome written = runInOneTransaction(db, "writing the layout preview", [&](QSqlQuery& q) {
        // The table outlives a single preview, so the rows of the previous one have to go first.
        mustExec(q, QStringLiteral("delete from ZdStyleTemp"));
        insertRows(q, QStringLiteral("ZdStyleTemp"), *rows);
        return true;
    });
    if (!written.ok()) return std::nullopt;

    struct Row {
        int section;
        int line;
        QString key;
        int width;
    };
    QList<Row> shown;
    int W = 0;
    try {
        QSqlQuery q = newQuery(db);
        mustOpen(q,
                 QStringLiteral("select * from ZdStyleTemp where ZdStyle_ycmc=:a1 and zdstyle_show=:a2 "
                                "order by ZdStyle_wz,ZdStyle_hang,ZdStyle_sx,ZdStyle_nr"),
                 {previewName, QStringLiteral("true")});
        while (q.next()) {
            // Each row of a draft carries the same line width, so the first is enough; with
            // nothing shown W stays 0.
            if (shown.isEmpty()) W = fieldText(q, QStringLiteral("ZdStyle_Width")).toInt();
            shown << Row{fieldText(q, QStringLiteral("ZdStyle_wz")).toInt(),
                         fieldText(q, QStringLiteral("ZdStyle_hang")).toInt(),
                         fieldText(q, QStringLiteral("ZdStyle_nr")).trimmed(),
                         fieldText(q, QStringLiteral("ZdStyle_nrcd")).toInt()};
        }
    } catch (const DbError&) {
        return std::nullopt;
    }

    const int M = texts.detailMode;
    const bool R = texts.printReturns;
    // Modes 6 and 7 print subtotals in place of the item lines, 1, 2, 4 and 5 add one after each
    // group, and 0 and 3 have none.
    const bool subtotalsOnly = M == 6 || M == 7;
    const bool withSubtotals = M == 1 || M == 2 || M == 4 || M == 5;
    const QString D = QString(W, u'-');
    const QStringList subtotals = {subtotal(QStringLiteral("川菜小计：70.00"), W),
                                   subtotal(QStringLiteral("湘菜小计：58.00"), W),
                                   subtotal(QStringLiteral("酒水类小计：50.00"), W)};
    QStringList out{QStringLiteral("  ") + texts.header};
    // The six item lines grow together with the heading in L, each detail item adding a column of
    // the same width to both, so values stand under their titles.
    QStringList I(6);
    auto put = [&](const QString& line) { out << QStringLiteral("  ") + line; };
    auto detailBlock = [&] {
        if (subtotalsOnly) {
            for (const QString& s : subtotals) put(s);
        } else {
            put(I[0]);
            put(I[1]);
            if (withSubtotals) put(subtotals[0]);
            put(I[2]);
            if (withSubtotals) put(subtotals[1]);
            put(I[3]);
            if (M >= 0 && M <= 2) put(I[4]);
            if (R) put(I[5]);
            if (withSubtotals) put(subtotals[2]);
        }
    };
    auto totalsBlock = [&] {
        put(D);
        // These texts bring their own two leading blanks, so they bypass put(), which would indent
        // them twice.
        for (const char* t : {"  总金额: 178.00", "  优惠额: 0.00", "  应收额: 178.00"})
            out << fitted(QString::fromUtf8(t), W);
        put(D);
        for (const char* t : {"  支付: 200.00    现金: 100.00", "                  储值: 50.00",
                              "                  餐券: 50.00", "  找零: 22.00"})
            out << fitted(QString::fromUtf8(t), W);
    };

    // Sections start at 1, so the first row always counts as a change; L is still empty then and
    // nothing is printed.
    int p = -1;
    int q = -1;
    QString L;
    for (int i = 0; i < shown.size(); ++i) {
        const Row& r = shown.at(i);
        if (r.section != p || r.line != q) {
            if (!L.trimmed().isEmpty()) {
                if (!(p == 2 && subtotalsOnly)) put(L);
                L.clear();
                // Here r is already the first row of the next section, while p is the one just
                // finished. Dashes part header and detail, but the item lines and totals have to
                // come out before a footer starts.
                if (r.section != p) {
                    if (r.section == 3) {
                        detailBlock();
                        totalsBlock();
                    } else {
                        put(D);
                    }
                }
            }
            p = r.section;
            q = r.line;
        }
        L += fitted(sampleOf(r.key), r.width);
        if (r.section == 2) {
            const QStringList values = itemSamples(r.key, M, R);
            for (int k = 0; k < 6; ++k) I[k] += fitted(values.at(k), r.width);
        }
        // A line is otherwise printed only when a later row starts another, so the last one is
        // printed here. Item lines and totals follow it if the layout ends with the detail, as the
        // default draft does; with a footer they are already out.
        if (i == shown.size() - 1) {
            if (r.section == 3) put(D);
            if (!(p == 2 && subtotalsOnly)) put(L);
            if (r.section == 2) {
                detailBlock();
                totalsBlock();
            }
        }
    }
    out << QString();
    for (const QString& f : texts.footers)
        if (!f.trimmed().isEmpty()) put(f);
    return out;
}

} // namespace lume::desk::settings
