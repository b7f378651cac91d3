// Quantities, recipe rows and stock use of ordered items.
#include "desk/domain/recipes.h"

#include <QVariant>

#include "foundation/base/money.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk {

// Turns quantity texts into whole thousandths and back, reads recipe rows from the database and
// works out the stock an ordered line takes. readRecipes runs the two-branch recipeSql and passes
// each row through readRecipeRow; the resulting RecipeRow can then feed stockUsed and
// recipeRowValues. Columns are matched by position throughout, so a select and its reader, or the
// column names and their values, must change together.
bool parseQuantity(const QString& text, int64_t* thousandths)
{
    return parseScaledDecimal(text.trimmed(), kQuantityScale, thousandths);
}

int64_t quantityOf(const QString& text)
{
    int64_t v = 0;
    return parseQuantity(text, &v) ? v : 0;
}

int64_t quantityTimes(int64_t a, int64_t b)
{
    // The raw product carries six decimals and must fit in 64 bits. Adding 500 before the division
    // rounds half up: 1500 × 333 = 499500 gives 500. Negatives are mirrored because integer
    // division cuts toward zero.
    const int64_t p = a * b;
    return p >= 0 ? (p + 500) / 1000 : -((-p + 500) / 1000);
}

QString quantityText(int64_t thousandths) { return formatScaledDecimal(thousandths, kQuantityScale); }

QString shortQuantityText(int64_t thousandths)
{
    // The decimal point stops the loop, so zeros of the whole part survive: "10.000" becomes "10."
    // and then "10".
    QString s = quantityText(thousandths);
    while (s.endsWith(u'0')) s.chop(1);
    if (s.endsWith(u'.')) s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

namespace {

// One level for plain items, two for packages; the item codes as a text array in `param`.
QString plainRecipeSql(const char* param)
{
    return QStringLiteral("select Cpzl_bm,Cpzl_tcbj,Cpzl_yclbj,' ' as CpCf,0 as CpCfSl,Cpcf_cfbh as YclCf,"
                          "Cpcf_sl as YclCfSl from cpcf,cpzl where Cpzl_bm=Cpcf_cpbh "
                          "and Cpcf_cpbh = any(cast(%1 as text[]))")
        .arg(QLatin1String(param));
}

QString packageRecipeSql(const char* param)
{
    // The left join keeps a component that has no recipe; its material columns come back null,
    // read as an empty code and quantity 0, and stockUsed then takes nothing.
    return QStringLiteral("select c.Cpzl_bm,c.Cpzl_tcbj,c.Cpzl_yclbj,a.Cpcf_cfbh as CpCf,a.Cpcf_sl as CpCfSl,"
                          "b.Cpcf_cfbh as YclCf,b.Cpcf_sl as YclCfSl "
                          "from cpcf a left join cpcf b on a.Cpcf_cfbh=b.Cpcf_cpbh "
                          "join cpzl c on c.Cpzl_bm=a.Cpcf_cpbh "
                          "where a.Cpcf_cpbh = any(cast(%1 as text[]))")
        .arg(QLatin1String(param));
}

} // namespace

QString recipeSql() { return plainRecipeSql(":a1") + QStringLiteral(" union all ") + packageRecipeSql(":a2"); }

QString recipeSql(bool packages) { return packages ? packageRecipeSql(":a1") : plainRecipeSql(":a1"); }

RecipeRow readRecipeRow(const QSqlQuery& q)
{
    RecipeRow r;
    r.item = q.value(0).toString();
    r.setFlag = q.value(1).toString();
    r.materialFlag = q.value(2).toString();
    // The plain branch selects a blank as component; trimming makes it empty, and recipeRowValues
    // writes the blank back.
    r.component = q.value(3).toString().trimmed();
    r.componentQty = quantityOf(q.value(4).toString());
    r.material = q.value(5).toString();
    r.materialQty = quantityOf(q.value(6).toString());
    return r;
}

QMultiMap<QString, RecipeRow> readRecipes(QSqlQuery& q, const QStringList& plain, const QStringList& sets)
{
    QMultiMap<QString, RecipeRow> out;
    if (plain.isEmpty() && sets.isEmpty()) return out;
    mustOpen(q, recipeSql(), {textArrayLiteral(plain), textArrayLiteral(sets)});
    while (q.next()) {
        const RecipeRow r = readRecipeRow(q);
        out.insert(r.item, r);
    }
    return out;
}

int64_t stockUsed(const RecipeRow& r, bool isPackage, int64_t lineQty)
{
    if (r.materialQty == 0 || r.material.isEmpty()) return 0;
    // For a package, 2.000 components each × 3.000 ordered gives 6.000, times 0.050 of material
    // gives 0.300, held as 300. Each step rounds to thousandths.
    return isPackage ? quantityTimes(quantityTimes(r.componentQty, lineQty), r.materialQty)
                     : quantityTimes(r.materialQty, lineQty);
}

QStringList recipeRowColumns()
{
    return {QStringLiteral("XfxxCf_xfxx_xh"), QStringLiteral("XfxxCf_ktlsh"), QStringLiteral("XfxxCf_xmbh"),
            QStringLiteral("XfxxCf_xfsl"),    QStringLiteral("XfxxCf_tcbs"),  QStringLiteral("XfxxCf_Ynck"),
            QStringLiteral("XfxxCf_cfbh"),    QStringLiteral("XfxxCf_CfSl"),  QStringLiteral("XfxxCf_YlCf"),
            QStringLiteral("XfxxCf_Ylcfsl")};
}

QStringList recipeRowValues(const RecipeRow& r, const QString& lineKey, const QString& stayKey, int64_t lineQty)
{
    // Same order as recipeRowColumns.
    return {lineKey,
            stayKey,
            r.item,
            quantityText(lineQty),
            r.setFlag,
            r.materialFlag,
            r.component.isEmpty() ? QStringLiteral(" ") : r.component,
            quantityText(r.componentQty),
            r.material,
            quantityText(r.materialQty)};
}

} // namespace lume::desk
