// Adding a consumption line and the ad-hoc item.
#include "desk/orders/addline.h"

#include <QMap>
#include <algorithm>
#include <QSqlQuery>
#include <QVariant>

#include "desk/domain/recipes.h"
#include "desk/domain/session.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/routines.h"
#include "foundation/db/transaction.h"

namespace lume::desk::orders {

namespace {

const QString kBlank = QStringLiteral(" ");
const QString kNo = QStringLiteral("N");
const QString kYes = QStringLiteral("Y");
// A quantity of more characters than this is refused before it is read.
constexpr int kQuantityWidth = 8;

// The materials a line of `quantity` takes: material -> thousandths.
QMap<QString, int64_t> materialsTaken(const QList<RecipeRow>& rows, bool package, int64_t quantity)
{
    QMap<QString, int64_t> out;
    for (const RecipeRow& r : rows) {
        const int64_t used = stockUsed(r, package, quantity);
        if (used != 0) out[r.material] += used;
    }
    return out;
}

QList<RecipeRow> recipeOf(QSqlQuery& q, const QString& item, bool package)
{
    const QMultiMap<QString, RecipeRow> rows =
        readRecipes(q, package ? QStringList() : QStringList{item}, package ? QStringList{item} : QStringList());
    QList<RecipeRow> out = rows.values(item);
    std::reverse(out.begin(), out.end());   // QMultiMap hands equal keys back newest first
    return out;
}

bool checkMaterials(QSqlQuery& q, const QMap<QString, int64_t>& taken, const QString& warehouse)
{
    if (taken.isEmpty()) return true;
    QStringList materials, amounts;
    for (auto it = taken.cbegin(); it != taken.cend(); ++it) {
        materials << it.key();
        amounts << quantityText(it.value());
    }
    mustOpen(q,
             QStringLiteral("select u.m,coalesce(w.Wl_mc,u.m),k.Ckkc_kcsl is not null,"
                            "coalesce(k.Ckkc_kcsl,0)-cast(u.q as numeric) "
                            "from unnest(cast(:a1 as text[]),cast(:a2 as text[])) as u(m,q) "
                            "left join wl w on w.Wl_bh=u.m left join ckkc k on k.Ckkc_wlbh=u.m and k.Ckkc_ckbh=:a3 "
                            "order by u.m"),
             {textArrayLiteral(materials), textArrayLiteral(amounts), warehouse});
    QString missing, short_;
    while (q.next()) {
        const QString name = q.value(1).toString();
        if (!q.value(2).toBool())
            missing += name + u' ';
        else if (quantityOf(q.value(3).toString()) < 0)
            short_ += name + u' ';
    }
    if (!missing.trimmed().isEmpty()) {
        showInfo(QStringLiteral("以下物料在仓库[") + warehouse + QStringLiteral("]中不存在: ") + missing);
        return false;
    }
    if (!short_.trimmed().isEmpty())
        return askYesNo(QStringLiteral("以下物料在仓库[") + warehouse + QStringLiteral("]中库存不足: ") + short_
                        + QStringLiteral(",继续销售吗?"));
    return true;
}

// The stock a line takes or gives back in one relative update per call, so
// two stations changing one material both count. Every material must have
// its stock row: a row gone since the check refuses the whole change.
void moveStock(QSqlQuery& q, const QMap<QString, int64_t>& taken, const QString& warehouse, int sign)
{
    if (taken.isEmpty()) return;
    QStringList materials, amounts;
    for (auto it = taken.cbegin(); it != taken.cend(); ++it) {
        materials << it.key();
        amounts << quantityText(sign * it.value());
    }
    mustExec(q,
             QStringLiteral("update ckkc set Ckkc_kcsl=Ckkc_kcsl-cast(u.q as numeric) "
                            "from unnest(cast(:a1 as text[]),cast(:a2 as text[])) as u(m,q) "
                            "where Ckkc_wlbh=u.m and Ckkc_ckbh=:a3"),
             {textArrayLiteral(materials), textArrayLiteral(amounts), warehouse});
    if (q.numRowsAffected() != materials.size())
        throw DbError(QStringLiteral("stock rows missing in warehouse ") + warehouse);
}

enum class QuantityCheck { Ok, Empty, Overflow, NotNumber, Zero, Negative };
QuantityCheck readQuantity(const QString& text, int64_t* out)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return QuantityCheck::Empty;
    if (t.size() > kQuantityWidth) return QuantityCheck::Overflow;
    if (!parseQuantity(t, out)) return QuantityCheck::NotNumber;
    if (*out == 0) return QuantityCheck::Zero;
    if (*out < 0) return QuantityCheck::Negative;
    return QuantityCheck::Ok;
}

} // namespace

ProductionPlace productionPlace(const QSqlDatabase& db, const QString& plan, const QString& category)
{
    ProductionPlace p;
    if (plan.trimmed().isEmpty()) {
        p.planned = false;
        return p;
    }
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select Cpfamx_cphc,Cpfamx_ck from cpfamx where Cpfamx_bh=:a1 and Cpfamx_cpxl=:a2"),
             {plan, category});
    if (q.size() == 1 && q.next()) {
        p.department = q.value(0).toString();
        p.warehouse = q.value(1).toString();
    }
    return p;
}

bool checkStock(const QSqlDatabase& db, const QString& itemCode, const QString& warehouse, int64_t quantity)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select Cpzl_tcbj from cpzl where Cpzl_bm=:a1"), {itemCode});
    const bool package = q.next() && q.value(0).toString().trimmed() == kYes;
    const QList<RecipeRow> rows = recipeOf(q, itemCode, package);
    return checkMaterials(q, materialsTaken(rows, package, quantity), warehouse);
}

AddResult addLine(const OrderContext& ctx, const CatalogueItem& chosen, CataloguePage page,
                  const QString& quantityText_, const MarketPriceAsk& askMarketPrice, const AddHooks& hooks)
{
    AddResult r;
    if (!ctx.hasStay() || !ctx.session) return r;
    const Session& s = *ctx.session;
    QSqlQuery q = newQuery(s.db);
    int statements = 0;
    try {
        // The item as it stands now: sold out since the list was read refuses it too.
        ++statements;
        const std::optional<CatalogueItem> fresh = menuItem(s.db, ctx.menuCode, chosen.code);
        if (!fresh) {
            showInfo(addMsg::NotOnMenu);
            return r;
        }
        CatalogueItem item = *fresh;
        if (page == CataloguePage::Specials) item.price = chosen.price;   // the standard special price
        if (item.soldOut) {
            showInfo(addMsg::SoldOut);
            return r;
        }

        int64_t quantity = 0;
        switch (readQuantity(quantityText_, &quantity)) {
        case QuantityCheck::Ok: break;
        case QuantityCheck::Empty:
            showInfo(addMsg::NoQuantity);
            r.focus = AddFocus::QuantityBox;
            return r;
        case QuantityCheck::Overflow:
            showInfo(addMsg::Overflow);
            r.focus = AddFocus::QuantityBox;
            return r;
        case QuantityCheck::NotNumber:
            showError(addMsg::BadQuantity);
            r.focus = AddFocus::SelectQuantity;
            return r;
        case QuantityCheck::Zero:
            showInfo(addMsg::NoQuantity);
            r.focus = AddFocus::SelectQuantity;
            return r;
        case QuantityCheck::Negative:   // a refund is only ever a return with its record
            showInfo(addMsg::NotPositive);
            r.focus = AddFocus::SelectQuantity;
            return r;
        }

        Money price = item.price;
        if (item.marketPrice) {
            if (!askMarketPrice) return r;
            const std::optional<MarketPrice> answer = askMarketPrice(item, quantityText_);
            if (!answer) return r;
            if (answer->price.fen() <= 0) {
                showInfo(addMsg::BadPrice);
                return r;
            }
            if (answer->quantity <= 0) {
                showInfo(addMsg::NotPositive);
                return r;
            }
            price = answer->price;
            quantity = answer->quantity;
        }

        ++statements;
        const ProductionPlace place = productionPlace(s.db, s.site.productionPlanCode, item.category);
        if (!place.planned || place.warehouse.trimmed().isEmpty()) {
            showInfo(addMsg::NoWarehouse);
            return r;
        }
        // The recipe is read whatever the recipe flag: the check covers it either way.
        statements += 1;
        const QList<RecipeRow> recipe = recipeOf(q, item.code, item.package);
        const QMap<QString, int64_t> taken = materialsTaken(recipe, item.package, quantity);
        if (!taken.isEmpty()) ++statements;
        if (!checkMaterials(q, taken, place.warehouse)) return r;
        if (hooks.afterChecks) hooks.afterChecks();

        const QString now = nowText();
        Transaction tx(s.db);
        if (!tx.isActive()) throw tx.error();
        const QString key = NewId(s.db);
        const Money amount = price.multipliedBy(quantityText(quantity));
        insertRow(q, QStringLiteral("Xfxxkf"),
                  {{"Xfxx_xh", key},
                   {"Xfxx_ktlsh", ctx.stayKey},
                   {"Xfxx_ctbh", ctx.room},
                   {"Xfxx_xmbh", item.code},
                   {"Xfxx_xmmc", item.name},
                   {"Xfxx_xmlxbh", item.category},
                   {"Xfxx_xmlxmc", item.categoryName},
                   {"Xfxx_dw", item.unit},
                   {"Xfxx_xmdj", price.toString()},
                   {"Xfxx_dzbl", QStringLiteral("1")},
                   {"Xfxx_dzdj", price.toString()},
                   {"Xfxx_xfsl", quantityText(quantity)},
                   {"Xfxx_xfje", amount.toString()},
                   {"Xfxx_yfje", QStringLiteral("0")},
                   {"Xfxx_csbh", kBlank},
                   {"Xfxx_fwsbh", QString()},
                   {"Xfxx_yxygbh", kBlank},
                   {"Xfxx_dctime", now},
                   {"Xfxx_xfsc", item.chargeMode.trimmed() == u"1" ? QStringLiteral("0小时0分") : kBlank},
                   {"Xfxx_zcbs", kNo},
                   {"Xfxx_tcbs", kNo},
                   {"Xfxx_tcsl", QStringLiteral("0")},
                   {"Xfxx_xzbm", s.site.departmentCode},
                   {"Xfxx_cpbm", place.department},
                   {"Xfxx_cpck", place.warehouse},
                   {"Xfxx_llcb", item.cost.toString()},
                   {"Xfxx_xmzt", kBlank},
                   {"Xfxx_kwyq", kBlank},
                   {"Xfxx_gzzd", s.siteCode()},
                   {"Xfxx_czy", s.account.code},
                   {"Xfxx_jjfs", item.chargeMode},
                   {"Xfxx_jffa", item.plan},
                   {"Xfxx_tj", page == CataloguePage::Specials ? kYes : kNo},
                   {"Xfxx_tuiJ", page == CataloguePage::Recommended ? kYes : kNo},
                   {"Xfxx_cpzt", kBlank},
                   {"Xfxx_cpbz", kBlank},
                   {"Xfxx_yijie", kNo}});
        statements += 3;   // the key, begin, the line
        if (item.recipe && !recipe.isEmpty()) {
            // every recipe row in one statement
            const QStringList cols = recipeRowColumns();
            QList<QStringList> values(cols.size());
            for (const RecipeRow& row : recipe) {
                const QStringList v = recipeRowValues(row, key, ctx.stayKey, quantity);
                for (int i = 0; i < cols.size(); ++i) values[i] << v[i];
            }
            QStringList arrays, marks;
            for (int i = 0; i < cols.size(); ++i) {
                arrays << textArrayLiteral(values[i]);
                marks << QStringLiteral("cast(:a%1 as text[])").arg(i + 1);
            }
            QStringList casts;
            for (int i = 0; i < cols.size(); ++i) casts << QStringLiteral("c%1").arg(i);
            mustExec(q,
                     QStringLiteral("insert into XfxxCfkf(") + cols.join(u',')
                         + QStringLiteral(") select c0,c1,c2,cast(c3 as numeric),c4,c5,c6,cast(c7 as numeric),c8,"
                                          "cast(c9 as numeric) from unnest(")
                         + marks.join(u',') + QStringLiteral(") as u(") + casts.join(u',') + u')',
                     arrays);
            ++statements;
            if (!taken.isEmpty()) {
                moveStock(q, taken, place.warehouse, 1);
                ++statements;
            }
        }
        if (hooks.beforeCommit) hooks.beforeCommit();
        if (!tx.commit()) throw tx.error();
        ++statements;
        r.added = true;
        r.lineKey = key;
    } catch (const std::exception& e) {
        qWarning("adding a line failed: %s", e.what());
        showError(addMsg::Failed);
    }
    r.statements = statements;
    return r;
}

AdHocResult addAdHocItem(const OrderContext& ctx, const AdHocFields& f)
{
    AdHocResult r;
    if (!ctx.hasStay() || !ctx.session) return r;
    const Session& s = *ctx.session;
    const QList<std::pair<QString, std::pair<QString, QString>>> required = {
        {f.name, {QStringLiteral("Etmc"), QStringLiteral("请输入项目名称！")}},
        {f.price, {QStringLiteral("EtDj"), QStringLiteral("请输入项目单价！")}},
        {f.quantity, {QStringLiteral("EtSl"), QStringLiteral("请输入项目数量！")}},
        {f.categoryName, {QStringLiteral("EtType"), QStringLiteral("请选择项目类型！")}},
        {f.unit, {QStringLiteral("CBunit"), QStringLiteral("请选择计量单位！")}},
    };
    for (const auto& [value, where] : required) {
        if (value.trimmed().isEmpty()) {
            showInfo(where.second);
            r.focus = where.first;
            return r;
        }
    }
    const QString costText = f.cost.trimmed().isEmpty() ? QStringLiteral("0") : f.cost.trimmed();
    bool ok = false;
    const Money price = Money::parse(f.price.trimmed(), &ok);
    if (!ok) {
        showError(QStringLiteral("请输入合法的项目单价!"));
        r.focus = QStringLiteral("EtDj");
        return r;
    }
    int64_t quantity = 0;
    if (!parseQuantity(f.quantity, &quantity)) {
        showError(QStringLiteral("请输入合法的数量!"));
        r.focus = QStringLiteral("EtSl");
        return r;
    }
    const Money cost = Money::parse(costText, &ok);
    if (!ok) {
        showError(QStringLiteral("请输入合法的成本价!"));
        r.focus = QStringLiteral("EtCost");
        return r;
    }
    // a refund is only ever a return with its record
    if (price.fen() <= 0) {
        showInfo(QStringLiteral("项目单价必须大于零！"));
        r.focus = QStringLiteral("EtDj");
        return r;
    }
    if (quantity <= 0) {
        showInfo(addMsg::NotPositive);
        r.focus = QStringLiteral("EtSl");
        return r;
    }
    try {
        QSqlQuery q = newQuery(s.db);
        Transaction tx(s.db);
        if (!tx.isActive()) throw tx.error();
        const ProductionPlace place = productionPlace(s.db, s.site.productionPlanCode, f.categoryCode.trimmed());
        const QString key = NewId(s.db);
        insertRow(q, QStringLiteral("Xfxxkf"),
                  {{"Xfxx_xh", key},
                   {"Xfxx_ktlsh", ctx.stayKey},
                   {"Xfxx_ctbh", ctx.room},
                   {"Xfxx_xmbh", kAdHocItemCode},
                   {"Xfxx_xmmc", f.name.trimmed()},
                   {"Xfxx_xmlxbh", f.categoryCode.trimmed()},
                   {"Xfxx_xmlxmc", f.categoryName.trimmed()},
                   {"Xfxx_dw", f.unit.trimmed()},
                   {"Xfxx_xmdj", price.toString()},
                   {"Xfxx_dzbl", QStringLiteral("1")},
                   {"Xfxx_dzdj", price.toString()},
                   {"Xfxx_xfsl", quantityText(quantity)},
                   {"Xfxx_xfje", price.multipliedBy(quantityText(quantity)).toString()},
                   {"Xfxx_yfje", QStringLiteral("0")},
                   {"Xfxx_csbh", kBlank},
                   {"Xfxx_fwsbh", kBlank},
                   {"Xfxx_yxygbh", kBlank},
                   {"Xfxx_dctime", nowText()},
                   {"Xfxx_xfsc", kBlank},
                   {"Xfxx_zcbs", kNo},
                   {"Xfxx_tcbs", kNo},
                   {"Xfxx_tcsl", QStringLiteral("0")},
                   {"Xfxx_xzbm", s.site.departmentCode},
                   {"Xfxx_cpbm", place.department},
                   {"Xfxx_cpck", place.warehouse},
                   {"Xfxx_llcb", cost.toString()},
                   {"Xfxx_xmzt", kBlank},
                   {"Xfxx_kwyq", kBlank},
                   {"Xfxx_gzzd", s.siteCode()},
                   {"Xfxx_czy", s.account.code},
                   {"Xfxx_jjfs", QStringLiteral("0")},
                   {"Xfxx_jffa", kBlank},
                   {"Xfxx_cpzt", kBlank},
                   {"Xfxx_cpbz", kBlank},
                   {"Xfxx_yijie", kNo}});
        if (!tx.commit()) throw tx.error();
        r.added = true;
        r.lineKey = key;
    } catch (const std::exception& e) {
        qWarning("ad-hoc item failed: %s", e.what());
        showError(QStringLiteral("临时菜消费失败!"));
    }
    return r;
}

} // namespace lume::desk::orders
