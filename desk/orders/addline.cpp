// Adding a consumption line and the ad-hoc item.
#include "desk/orders/addline.h"

#include <QMap>
#include <QSqlQuery>
#include <QVariant>

#include "hotel/numbering/numbers.h"
#include "desk/domain/recipes.h"
#include "desk/domain/rowlocks.h"
#include "desk/domain/session.h"
#include "foundation/base/messageservice.h"
#include "foundation/base/typedtext.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "hotel/edits/references.h"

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

// Stock of one material in the line's warehouse, as the recipe read finds it.
struct MaterialStock {
    QString name;           // Wl_mc, the code without a wl row
    bool present = false;   // a stock row in the warehouse
    int64_t quantity = 0;   // thousandths
};

// The item's recipe (one level, or two for a package) with the stock of each
// material in `warehouse`, in one statement.
QList<RecipeRow> recipeWithStock(QSqlQuery& q, const QString& item, bool package, const QString& warehouse,
                                 QMap<QString, MaterialStock>* stock)
{
    mustOpenKept(q,
                 QStringLiteral("with r as (") + recipeSql(package)
                     + QStringLiteral(") select r.*,coalesce(w.Wl_mc,r.YclCf),k.Ckkc_kcsl is not null,k.Ckkc_kcsl "
                                      "from r left join wl w on w.Wl_bh=r.YclCf "
                                      "left join ckkc k on k.Ckkc_wlbh=r.YclCf and k.Ckkc_ckbh=:a2"),
                 {textArrayLiteral({item}), warehouse});
    QList<RecipeRow> rows;
    while (q.next()) {
        const RecipeRow r = readRecipeRow(q);
        rows << r;
        if (!r.material.isEmpty())
            stock->insert(r.material, MaterialStock{q.value(7).toString(), q.value(8).toBool(),
                                                    quantityOf(q.value(9).toString())});
    }
    return rows;
}

// A material without stock in the warehouse refuses with its name; a
// shortage asks whether to sell anyway.
bool checkMaterials(const QMap<QString, int64_t>& taken, const QMap<QString, MaterialStock>& stock,
                    const QString& warehouse)
{
    QString missing, short_;
    for (auto it = taken.cbegin(); it != taken.cend(); ++it) {
        const MaterialStock m = stock.value(it.key());
        if (!m.present)
            missing += m.name + u' ';
        else if (m.quantity - it.value() < 0)
            short_ += m.name + u' ';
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

// The quantity typed; false after showing why not, with where the focus goes.
bool acceptQuantity(const QString& text, int64_t* quantity, AddResult* r)
{
    switch (readQuantity(text, quantity)) {
    case QuantityCheck::Ok: return true;
    case QuantityCheck::Empty:
        showInfo(addMsg::NoQuantity);
        r->focus = AddFocus::QuantityBox;
        return false;
    case QuantityCheck::Overflow:
        showInfo(addMsg::Overflow);
        r->focus = AddFocus::QuantityBox;
        return false;
    case QuantityCheck::NotNumber:
        showError(addMsg::BadQuantity);
        r->focus = AddFocus::SelectQuantity;
        return false;
    case QuantityCheck::Zero:
        showInfo(addMsg::NoQuantity);
        r->focus = AddFocus::SelectQuantity;
        return false;
    case QuantityCheck::Negative:   // a refund is only ever a return with its record
        showInfo(addMsg::NotPositive);
        r->focus = AddFocus::SelectQuantity;
        return false;
    }
    return false;
}

// A market-priced item's price and quantity as the operator gives them;
// false when he cancels or gives one that is not positive.
bool askPriceAndQuantity(const CatalogueItem& item, const QString& quantityText_, const MarketPriceAsk& askMarketPrice,
                         Money* price, int64_t* quantity)
{
    if (!askMarketPrice) return false;
    const std::optional<MarketPrice> answer = askMarketPrice(item, quantityText_);
    if (!answer) return false;
    if (answer->price.fen() <= 0) {
        showInfo(addMsg::BadPrice);
        return false;
    }
    if (answer->quantity <= 0) {
        showInfo(addMsg::NotPositive);
        return false;
    }
    *price = answer->price;
    *quantity = answer->quantity;
    return true;
}

// The plan's one line of the category, "1001" for both without exactly one.
ProductionPlace placeOf(const PlannedItem& fresh, const QString& plan)
{
    ProductionPlace place;
    place.planned = !plan.isEmpty();
    if (fresh.planLines == 1) {
        place.department = fresh.department;
        place.warehouse = fresh.warehouse;
    }
    return place;
}

LineValues newLineValues(const QString& key, const CatalogueItem& item, Money price, int64_t quantity,
                         const ProductionPlace& place, CataloguePage page)
{
    LineValues v;
    v.key = key;
    v.item = item.code;
    v.name = item.name;
    v.category = item.category;
    v.categoryName = item.categoryName;
    v.unit = item.unit;
    v.price = price;
    v.quantity = quantity;
    v.amount = price.multipliedBy(quantityText(quantity));
    v.production = place.department;
    v.warehouse = place.warehouse;
    v.cost = item.cost;
    v.chargeMode = item.chargeMode;
    v.plan = item.plan;
    v.duration = item.chargeMode.trimmed() == u"1" ? QStringLiteral("0小时0分") : kBlank;
    v.staff = QString();   // set later through the staff dialog
    v.special = page == CataloguePage::Specials;
    v.recommended = page == CataloguePage::Recommended;
    return v;
}

// The line, its recipe rows and the stock they take in one statement, the
// stock rows locked already. Throws DbError, also when a material has lost
// its stock row: none may go uncounted.
void insertLineWithRecipe(QSqlQuery& q, const RowValues& line, const QList<RecipeRow>& recipe,
                          const QMap<QString, int64_t>& taken, const QString& key, const QString& stayKey,
                          int64_t quantity, const QString& warehouse)
{
    QStringList names, lineMarks, values;
    for (const auto& [name, value] : line) {
        names << name;
        values << value;
        lineMarks << QStringLiteral(":a%1").arg(values.size());
    }
    const QStringList cols = recipeRowColumns();
    QList<QStringList> rowValues(cols.size());
    for (const RecipeRow& row : recipe) {
        const QStringList v = recipeRowValues(row, key, stayKey, quantity);
        for (int i = 0; i < cols.size(); ++i) rowValues[i] << v[i];
    }
    QStringList arrays, aliases;
    for (int i = 0; i < cols.size(); ++i) {
        values << textArrayLiteral(rowValues[i]);
        arrays << QStringLiteral("cast(:a%1 as text[])").arg(values.size());
        aliases << QStringLiteral("c%1").arg(i);
    }
    QStringList materials, amounts;
    for (auto it = taken.cbegin(); it != taken.cend(); ++it) {
        materials << it.key();
        amounts << quantityText(it.value());
    }
    values << textArrayLiteral(materials) << textArrayLiteral(amounts) << warehouse;
    const int m = values.size() - 2;
    mustOpenKept(q,
                 QStringLiteral("with line as (insert into Xfxxkf(") + names.join(u',') + QStringLiteral(") values(")
                     + lineMarks.join(u',') + QStringLiteral(")), rows as (insert into XfxxCfkf(") + cols.join(u',')
                     + QStringLiteral(") select c0,c1,c2,cast(c3 as numeric),c4,c5,c6,cast(c7 as numeric),c8,"
                                      "cast(c9 as numeric) from unnest(")
                     + arrays.join(u',') + QStringLiteral(") as u(") + aliases.join(u',')
                     + QStringLiteral(")), stock as (update ckkc set Ckkc_kcsl=Ckkc_kcsl-cast(s.q as numeric) "
                                      "from unnest(cast(:a%1 as text[]),cast(:a%2 as text[])) as s(m,q) "
                                      "where Ckkc_wlbh=s.m and Ckkc_ckbh=:a%3 returning 1) "
                                      "select count(*) from stock")
                           .arg(m)
                           .arg(m + 1)
                           .arg(m + 2),
                 values);
    if (!q.next() || q.value(0).toInt() != materials.size())
        throw DbError(QStringLiteral("stock rows missing in warehouse ") + warehouse);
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
    QMap<QString, MaterialStock> stock;
    const QList<RecipeRow> rows = recipeWithStock(q, itemCode, package, warehouse, &stock);
    return checkMaterials(materialsTaken(rows, package, quantity), stock, warehouse);
}

namespace {

// One line being added: what its steps share. A checking step shows why it
// refuses and answers false; a failed statement throws DbError.
struct AddingLine {
    const OrderContext& ctx;
    const Session& s;
    AddResult& r;
    QSqlQuery& q;
    int statements = 0;   // sent, for the benchmark
    QString plan = s.site.productionPlanCode.trimmed();
    std::optional<PlannedItem> fresh{};
    CatalogueItem item{};
    int64_t quantity = 0;
    Money price{};
    ProductionPlace place{};
    QList<RecipeRow> recipe{};
    QMap<QString, int64_t> taken{};
    QString key{};
    RowValues line{};

    // The item as it stands now: sold out since the list was read refuses it too.
    bool readItem(const CatalogueItem& chosen, CataloguePage page)
    {
        ++statements;
        fresh = plannedMenuItem(s.db, ctx.menuCode, chosen.code, plan);
        if (!fresh) {
            showInfo(addMsg::NotOnMenu);
            return false;
        }
        item = fresh->item;
        if (page == CataloguePage::Specials) item.price = chosen.price;   // the standard special price
        if (item.soldOut) {
            showInfo(addMsg::SoldOut);
            return false;
        }
        return true;
    }

    bool readQuantityAndPrice(const QString& text, const MarketPriceAsk& askMarketPrice)
    {
        if (!acceptQuantity(text, &quantity, &r)) return false;
        price = item.price;
        return !item.marketPrice || askPriceAndQuantity(item, text, askMarketPrice, &price, &quantity);
    }

    bool findWarehouse()
    {
        place = placeOf(*fresh, plan);
        if (place.planned && !place.warehouse.trimmed().isEmpty()) return true;
        showInfo(addMsg::NoWarehouse);
        return false;
    }

    // The recipe is read whatever the recipe flag: the check covers it either way.
    bool checkStock()
    {
        ++statements;
        QMap<QString, MaterialStock> stock;
        recipe = recipeWithStock(q, item.code, item.package, place.warehouse, &stock);
        taken = materialsTaken(recipe, item.package, quantity);
        return checkMaterials(taken, stock, place.warehouse);
    }

    // Drawn before the transaction: inside one the draw runs under a savepoint of its own.
    void drawKey(CataloguePage page)
    {
        key = NewId(s.db);
        line = lineRow(ctx, newLineValues(key, item, price, quantity, place, page));
        statements += 3;   // the key, begin, the writes
    }

    bool takesStock() const { return item.recipe && !recipe.isEmpty(); }

    // The stay still open, held so that no settlement or completion closes
    // it before this line is in; then the stock rows the line takes.
    bool holdStay()
    {
        ++statements;
        const QStringList materials = takesStock() ? taken.keys() : QStringList();
        return holdOpenStaysLockingStock(q, {ctx.stayKey}, place.warehouse, materials) == 1;
    }

    void writeLine()
    {
        if (takesStock())
            insertLineWithRecipe(q, line, recipe, taken, key, ctx.stayKey, quantity, place.warehouse);
        else
            insertRow(q, QStringLiteral("Xfxxkf"), line);
    }

    // Every row the line names (its item and the item's hourly plan, its
    // kitchen, warehouse and department), held until the commit so a delete
    // of one waits and then sees the line; the refusal when one is gone.
    QString holdNamed()
    {
        ++statements;
        QString gone = namedByLineGone(q, key);
        if (gone.isEmpty() && takesStock()) {
            ++statements;
            gone = hotel::edits::namedRowGone(q, QStringLiteral("XfxxCfkf"), QStringLiteral("XfxxCf_xfxx_xh"), key);
        }
        return gone;
    }
};

} // namespace

AddResult addLine(const OrderContext& ctx, const CatalogueItem& chosen, CataloguePage page,
                  const QString& quantityText_, const MarketPriceAsk& askMarketPrice, const AddHooks& hooks)
{
    AddResult r;
    if (!ctx.hasStay() || !ctx.session) return r;
    QSqlQuery q = newQuery(ctx.session->db);
    AddingLine add{ctx, *ctx.session, r, q};
    try {
        const bool checked = add.readItem(chosen, page) && add.readQuantityAndPrice(quantityText_, askMarketPrice)
                             && add.findWarehouse() && add.checkStock();
        if (checked && hooks.afterChecks) hooks.afterChecks();
        if (checked) add.drawKey(page);
        if (!checked) {
            r.statements = add.statements;
            return r;
        }
    } catch (const std::exception& e) {
        showError(failureMessage(e, addMsg::Failed));
        r.statements = add.statements;
        return r;
    }
    QString gone;
    const auto work = [&] {
        if (!add.holdStay()) return false;
        add.writeLine();
        // Deleted since it was read, an item is no longer offered.
        gone = add.holdNamed();
        return gone.isEmpty();
    };
    QString error;
    switch (runTransaction(add.s.db, "adding a line", work, hooks.beforeCommit, &error)) {
    case TxEnd::Committed:
        ++add.statements;
        r.added = true;
        r.lineKey = add.key;
        break;
    case TxEnd::Refused: showInfo(gone.isEmpty() ? addMsg::StayClosed : gone); break;
    case TxEnd::Failed: showError(shownFailure(error, addMsg::Failed)); break;
    }
    r.statements = add.statements;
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
    // a price below nothing is told as such below; a cost is never negative
    const std::optional<Money> typedPrice = typedAmount(f.price, true);
    if (!typedPrice) {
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
    const std::optional<Money> typedCost = typedAmount(costText);
    if (!typedCost) {
        showError(QStringLiteral("请输入合法的成本价!"));
        r.focus = QStringLiteral("EtCost");
        return r;
    }
    const Money price = *typedPrice;
    const Money cost = *typedCost;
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
    QSqlQuery q = newQuery(s.db);
    QString key;
    bool stayClosed = false;
    QString gone;
    QString error;
    const auto work = [&] {
        if (holdOpenStays(q, {ctx.stayKey}) != 1) {
            stayClosed = true;
            return false;
        }
        const ProductionPlace place = productionPlace(s.db, s.site.productionPlanCode, f.categoryCode.trimmed());
        key = NewId(s.db);
        LineValues v;
        v.key = key;
        v.item = kAdHocItemCode;
        v.name = f.name.trimmed();
        v.category = f.categoryCode.trimmed();
        v.categoryName = f.categoryName.trimmed();
        v.unit = f.unit.trimmed();
        v.price = price;
        v.quantity = quantity;
        v.amount = price.multipliedBy(quantityText(quantity));
        v.production = place.department;
        v.warehouse = place.warehouse;
        v.cost = cost;
        v.note = f.remark;
        insertRow(q, QStringLiteral("Xfxxkf"), lineRow(ctx, v));
        gone = namedByLineGone(q, key);
        return gone.isEmpty();
    };
    switch (runTransaction(s.db, "adding an ad-hoc item", work, {}, &error)) {
    case TxEnd::Committed:
        r.added = true;
        r.lineKey = key;
        break;
    case TxEnd::Refused:
        if (stayClosed) showInfo(addMsg::StayClosed);
        else if (!gone.isEmpty()) showInfo(gone);
        break;
    case TxEnd::Failed: showError(shownFailure(error, QStringLiteral("临时菜消费失败!"))); break;
    }
    return r;
}

QString namedByLineGone(QSqlQuery& q, const QString& lineKey)
{
    return hotel::edits::namedRowGone(q, QStringLiteral("Xfxxkf"), QStringLiteral("Xfxx_xh"), lineKey,
                                      {{QStringLiteral("xfxx_xmbh"), QString(), addMsg::NotOnMenu}});
}

bool writeInTransaction(const QSqlDatabase& db, const char* what, const QString& failure,
                        const std::function<void(QSqlQuery&)>& work, const BeforeCommit& beforeCommit)
{
    QSqlQuery q = newQuery(db);
    const auto writeAll = [&] {
        work(q);
        return true;
    };
    QString error;
    if (runTransaction(db, what, writeAll, beforeCommit, &error) == TxEnd::Committed) return true;
    showError(shownFailure(error, failure));
    return false;
}

} // namespace lume::desk::orders
