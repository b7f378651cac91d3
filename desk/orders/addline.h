// Adding a consumption line to the stay of the order window: the item's
// checks, the stock check, and one transaction writing the line, its recipe
// rows and the stock it takes; and the ad-hoc item that is not in the
// catalogue. No widgets: questions and refusals go through the message service.
#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "foundation/db/onetransaction.h"
#include "desk/orders/orderentry.h"

namespace lume::desk::orders {

namespace addMsg {
inline const QString SoldOut = QStringLiteral("此项目已沽清,暂停销售");
inline const QString NotOnMenu = QStringLiteral("菜单中查找不到当前消费商品！");
inline const QString NoQuantity = QStringLiteral("请输入消费数量！");
inline const QString Overflow = QStringLiteral("数据溢出,可能您输入的消费数量过大！");
inline const QString BadQuantity = QStringLiteral("输入数量异常,请使用整数数字!");
inline const QString NotPositive = QStringLiteral("消费数量必须大于零！");
inline const QString BadPrice = QStringLiteral("请输入合法的项目时价！");
inline const QString NoWarehouse = QStringLiteral("请到[系统设置\\出品方案]中为此商品设置相应的出品仓库！");
inline const QString Failed = QStringLiteral("点菜操作失败!");
inline const QString StayClosed = QStringLiteral("此房间已被其它操作员结账离店或已变动，本次点单未执行！");
} // namespace addMsg

// Production point and warehouse of a minor category in the site's plan:
// the plan's one line, "1001" for both without exactly one. `planned` is
// false when the site names no plan at all.
struct ProductionPlace {
    QString department = QStringLiteral("1001");
    QString warehouse = QStringLiteral("1001");
    bool planned = true;
};
// Throws DbError.
ProductionPlace productionPlace(const QSqlDatabase& db, const QString& plan, const QString& category);

// The stock check of `itemCode` for `quantity` (thousandths) in `warehouse`,
// over the materials its line would take: a material without stock there
// refuses with its name; a shortage asks whether to sell anyway. Throws
// DbError, which refuses the line (the check fails closed).
bool checkStock(const QSqlDatabase& db, const QString& itemCode, const QString& warehouse, int64_t quantity);

// The market-price dialog's answer: price and quantity, or nothing when cancelled.
struct MarketPrice {
    Money price;
    int64_t quantity = 0;   // thousandths
};
using MarketPriceAsk = std::function<std::optional<MarketPrice>(const CatalogueItem& item, const QString& quantityText)>;

// Where the window puts the focus after the add.
enum class AddFocus { SearchBox, QuantityBox, SelectQuantity };

struct AddResult {
    bool added = false;
    QString lineKey;
    AddFocus focus = AddFocus::SearchBox;
    int statements = 0;     // statements sent, for the benchmark
};

// Holds, until the commit, every row the open line `lineKey` names (its
// item and the item's hourly plan, kitchen, warehouse, department, staff):
// the refusal when one was deleted meanwhile, empty when all stand. Every
// writer of a line calls it after the write. Throws DbError.
QString namedByLineGone(QSqlQuery& query, const QString& lineKey);

// Runs `work` in one transaction on `db` and commits after `beforeCommit`.
// Any failure rolls everything back, is logged as `what` and shows `failure`.
// True when committed.
bool writeInTransaction(const QSqlDatabase& db, const char* what, const QString& failure,
                        const std::function<void(QSqlQuery&)>& work, const BeforeCommit& beforeCommit = {});

// Points where tests hold a station: after the checks have read the stock,
// and after every write succeeded, just before the commit.
struct AddHooks {
    std::function<void()> afterChecks;
    BeforeCommit beforeCommit;
};

// Adds `chosen` from `page` with the quantity text of the quantity box.
AddResult addLine(const OrderContext& ctx, const CatalogueItem& chosen, CataloguePage page,
                  const QString& quantityText, const MarketPriceAsk& askMarketPrice = {},
                  const AddHooks& hooks = {});

// ---- Ad-hoc items -------------------------------------------------------------------

inline const QString kAdHocItemCode = QStringLiteral("9999");

struct AdHocFields {
    QString name;           // Etmc
    QString price;          // EtDj
    QString quantity;       // EtSl
    QString categoryName;   // EtType
    QString categoryCode;   // LblXtype
    QString unit;           // CBunit
    QString cost;           // EtCost
    QString remark;         // EtZf, kept as the line's note
};

struct AdHocResult {
    bool added = false;
    QString lineKey;
    QString focus;          // the field to focus after a refusal (its object name)
};

// Checks the fields and writes the line in a transaction of its own.
AdHocResult addAdHocItem(const OrderContext& ctx, const AdHocFields& fields);

} // namespace lume::desk::orders
