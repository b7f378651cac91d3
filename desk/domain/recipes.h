// Quantities, recipe rows and stock use of ordered items: what the check-in's
// automatic lines and the order window's lines both write into XfxxCfkf and
// take off ckkc, written once so the two cannot drift.
#pragma once

#include <QMultiMap>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "foundation/db/textarray.h"

namespace lume::desk {

// Quantities are numeric(18,3): held as whole thousandths.
constexpr int kQuantityScale = 3;

// A quantity text to thousandths (half up beyond three decimals); false for
// a text that is not a number.
bool parseQuantity(const QString& text, int64_t* thousandths);
// The same, with blanks and malformed texts read as 0.
int64_t quantityOf(const QString& text);
// a × b of two thousandths values, back to thousandths, half away from zero.
int64_t quantityTimes(int64_t a, int64_t b);
// "2.500": the column's form.
QString quantityText(int64_t thousandths);
// "2.5", "3", "-0.25": the shortest decimal form the windows show.
QString shortQuantityText(int64_t thousandths);

using lume::textArrayLiteral;

// One recipe row of an item: what goes into XfxxCfkf and the stock.
struct RecipeRow {
    QString item;            // the ordered item
    QString setFlag;         // its Cpzl_tcbj
    QString materialFlag;    // its Cpzl_yclbj
    QString component;       // a package's component; empty otherwise
    QString material;        // the material booked; empty for a component without a recipe
    int64_t componentQty = 0;   // thousandths
    int64_t materialQty = 0;    // thousandths, per unit (per component for a package)
};

// The statement readRecipes runs (:a1 the plain items, :a2 the packages, as
// text arrays), for callers that join more to its rows; readRecipeRow reads
// its first seven columns.
QString recipeSql();
// The same for one kind of item (:a1 its codes): the server plans only its branch.
QString recipeSql(bool packages);
RecipeRow readRecipeRow(const QSqlQuery& query);

// Recipe rows of the given plain items (one level) and packages (two levels),
// by item code, in one statement; nothing runs when both lists are empty.
// Throws DbError.
QMultiMap<QString, RecipeRow> readRecipes(QSqlQuery& query, const QStringList& plainItems,
                                          const QStringList& packages);

// The material a recipe row takes for `lineQty` of its item, in thousandths.
int64_t stockUsed(const RecipeRow& row, bool isPackage, int64_t lineQty);

// The XfxxCfkf columns in the order recipeRowValues gives them.
QStringList recipeRowColumns();
// One XfxxCfkf row of line `lineKey` of stay `stayKey` for `lineQty`.
QStringList recipeRowValues(const RecipeRow& row, const QString& lineKey, const QString& stayKey, int64_t lineQty);

} // namespace lume::desk
