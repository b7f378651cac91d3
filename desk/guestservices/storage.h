// The storage desk's data: guests' belongings kept in a cabinet and taken
// away in one go ("wp"), goods of the catalogue kept in quantities and taken
// out in parts ("xfxm"), their voucher numbers, searches and writes.
#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <functional>

namespace lume::desk {
class Session;
}

namespace lume::desk::guestservices {

namespace storageMsg {
inline const QString ClockBehind = QStringLiteral("日期出错，当前日期小于数据库中最后一次寄存信息的日期！");
inline const QString NumberFailed = QStringLiteral("生成寄存单号时异常!");
inline const QString BelongingsFailed = QStringLiteral("物品存入失败，请重试！");
inline const QString BelongingsDone = QStringLiteral("物品存入成功！");
inline const QString GoodsFailed = QStringLiteral("商品存入失败，请重试！");
inline const QString GoodsDone = QStringLiteral("商品存入成功！");
inline const QString NoGoods = QStringLiteral("请先添加要寄存的商品！");
inline const QString AlreadyTaken = QStringLiteral("此寄存商品已经取走");
inline const QString BelongingsTaken = QStringLiteral("此寄存单据中的物品已经取走！");
inline const QString TakeAwayFailed = QStringLiteral("操作失败！");
inline const QString RemainingChanged = QStringLiteral("此寄存商品的剩余数量已经改变，请重新查询后再取出！");
inline const QString TakeOutFailed = QStringLiteral("商品取出操作失败！");
inline const QString TakeOutDone = QStringLiteral("商品取出成功！");
inline const QString QuantityInvalid = QStringLiteral("数量输入不合法！");
inline const QString QuantityNotPositive = QStringLiteral("数量请必须大于零！");
inline const QString QuantityTooLarge = QStringLiteral("取出数量不能大于剩余商品数量！");
inline const QString DepositQuantityInvalid = QStringLiteral("寄存数量输入不合法！");
inline const QString DepositQuantityNotPositive = QStringLiteral("寄存数量请必须大于零！");
inline const QString PendingFailed = QStringLiteral("操作异常退出！");
} // namespace storageMsg

enum class StorageKind { Belongings, Goods };

// "wp" or "xfxm", as jcgl_lx holds it.
QString storageKindCode(StorageKind kind);

// A voucher number ("CW"/"CS" + yyyyMMdd + four digits), or why there is none.
struct VoucherNumber {
    QString number;
    QString message;   // empty with a number
};

// Draws the next voucher number of `kind` from the per-day counter, inside
// the caller's transaction (a rollback gives it back). No number while the
// station's date is behind the latest voucher day, nor after 9999 in a day.
VoucherNumber drawVoucherNumber(QSqlQuery& query, StorageKind kind);
// The number the next deposit would get now, without taking it.
VoucherNumber nextVoucherNumber(const QSqlDatabase& db, StorageKind kind);

// Quantities are kept to the thousandth (numeric(18,3)).
using Quantity = qint64;
// "1.5" -> 1500; false for a text that is not a number.
bool parseQuantity(const QString& text, Quantity* out);
QString quantityText(Quantity q);

// One row of jcglkf.
struct StoredRow {
    QString key;             // jcgl_xh
    QString voucher;         // jcgl_djh
    QString cabinet;         // jcgl_jcgh
    QString guest;           // jcgl_xm
    QString phone;           // jcgl_dh
    QString remark;          // jcgl_bz
    QDate depositDate;       // jcgl_jcrq
    QDate takenAwayDate;     // jcgl_qzrq: belongings taken away
    QString operatorCode;    // jcgl_czy
    bool takenAway = false;  // Jcgl_YnQz = "Y"
    QString itemCode;        // jcgl_xmbh
    QString itemName;        // jcgl_xmmc
    QString unit;            // jcgl_dw
    Quantity deposited = 0;  // jcgl_jcsl
    Quantity remaining = 0;  // jcgl_sysl
    QDate expiry;            // jcgl_dqrq while jcgl_YNdqrq is "Y"; null otherwise
};

struct BelongingsSearch {
    QDate from;
    QDate to;
    bool takenAway = false;  // "已经取走": by the day taken away; else open vouchers by deposit day
    QString text;            // in voucher, cabinet, guest or phone
};
// By voucher number. Throws DbError.
QList<StoredRow> searchBelongings(const QSqlDatabase& db, const BelongingsSearch& search);

enum class GoodsFilter { Remaining, Empty, Expiring };   // "剩余寄存数量 > 0", "= 0", "到期的商品(提前七天)"

struct GoodsSearch {
    QDate from;
    QDate to;
    GoodsFilter filter = GoodsFilter::Remaining;
    QString text;
    QDate today;             // the expiring goods: expiry within seven days of it
};
QList<StoredRow> searchGoods(const QSqlDatabase& db, const GoodsSearch& search);

// One goods take-out (jcglkf_qcmx).
struct TakeOutRecord {
    QString voucher;
    QString guest;
    QString itemName;
    QString unit;
    Quantity quantity = 0;
    QDate date;
    QString operatorCode;
};
// The take-outs of one item of a voucher. Throws DbError.
QList<TakeOutRecord> takeOutsOf(const QSqlDatabase& db, const QString& voucher, const QString& itemCode);

struct StorageResult {
    bool ok = false;
    QString message;         // the refusal or failure
    QString voucher;         // the voucher written
    QString key;             // the row written
};

// Runs after every statement of a write succeeded, just before its commit
// (tests throw there to prove the rollback).
using BeforeStorageCommit = std::function<void()>;

struct BelongingsDeposit {
    QString cabinet;
    QString guest;
    QString phone;
    QString remark;
};
// One belongings voucher, numbered inside its transaction.
StorageResult depositBelongings(Session& session, const BelongingsDeposit& deposit,
                                const BeforeStorageCommit& beforeCommit = {});
// Marks an open voucher taken away today, keeping its deposit day; refused
// when it was taken away already.
StorageResult takeAwayBelongings(Session& session, const QString& key);

// The goods deposit dialog's list, kept in jcglkf_spjc_tmp under the
// dialog's own key.
struct PendingGoods {
    QString key;             // jst_xh
    QString itemCode;
    QString itemName;
    QString unit;
    Quantity quantity = 0;
    bool hasExpiry = false;  // jst_YnDate
    QDate expiry;            // stored even when it does not apply
};
// Throws DbError.
void addPendingGoods(const QSqlDatabase& db, const QString& dialogKey, const PendingGoods& goods);
void removePendingGoods(const QSqlDatabase& db, const QString& key);
void clearPendingGoods(const QSqlDatabase& db, const QString& dialogKey);
QList<PendingGoods> pendingGoods(const QSqlDatabase& db, const QString& dialogKey);

struct GoodsDeposit {
    QString dialogKey;
    QString cabinet;
    QString guest;
    QString phone;
};
// Moves the dialog's list into one goods voucher, numbered inside the same
// transaction; refused when the list is empty.
StorageResult depositGoods(Session& session, const GoodsDeposit& deposit,
                           const BeforeStorageCommit& beforeCommit = {});

// Why a typed take-out quantity is refused against the remaining one shown,
// or empty; `quantity` receives it.
QString takeOutQuantityRefusal(const QString& typed, Quantity remainingShown, Quantity* quantity);

struct GoodsTakeOut {
    QString key;             // jcgl_xh of the goods row
    Quantity remainingShown = 0;
    Quantity quantity = 0;
};
// Takes `quantity` out of one goods row with its take-out record, under the
// row's lock: refused, writing nothing, when the row is gone, emptied or its
// remaining quantity is no longer the one shown.
StorageResult takeOutGoods(Session& session, const GoodsTakeOut& takeOut,
                           const BeforeStorageCommit& beforeCommit = {});

// The catalogue the goods deposit picks from.
struct CatalogueItem {
    QString code;            // Cpzl_bm
    QString name;            // Cpzl_mc
    QString unit;            // Cpzl_jjdw
};
enum class CatalogueScope { Major = 0, Minor = 1, All = 2 };
struct CatalogueNode {
    CatalogueScope scope = CatalogueScope::All;
    QString code;            // Cpdl_bh or Cpxl_bh; "AllCplx" for the root
    QString name;
    QList<CatalogueNode> children;
};
// The root "所有项目类型", its major categories and their minor ones.
CatalogueNode catalogueTree(const QSqlDatabase& db);
// The items still supplied and not sold out, of a category and matching
// `text` in code, name or initials. Throws DbError.
QList<CatalogueItem> findCatalogueItems(const QSqlDatabase& db, CatalogueScope scope, const QString& code,
                                        const QString& text);

} // namespace lume::desk::guestservices
