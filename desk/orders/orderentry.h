// The order window's data: the stay it orders for, the category tree, the
// catalogue of the room type's menu, the stay's lines and their totals, and
// the room's running amount written when the window closes. No widgets.
#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <optional>

#include "foundation/base/money.h"
#include "hotel/catalogue/catalogue.h"

namespace lume::desk {
class Session;
}

namespace lume::desk::orders {

namespace orderMsg {
inline const QString NoMenu = QStringLiteral("当前房间类型还没有设置可用的菜单,您将不能点单消费");
inline const QString NoStay = QStringLiteral("提取开房信息异常退出");
} // namespace orderMsg

// What the window works on while it is open (one window at a time).
struct OrderContext {
    Session* session = nullptr;   // connection, operator, site, options
    QString room;                 // the selected tile's room
    QString typeName;             // its room-type name
    QString stayKey;              // OrderStayId
    int guestCount = 1;           // OrderGuestCount
    QString menuCode;             // OrderMenuCode
    QString menuName;             // OrderMenuName
    QDateTime openedAt;           // OrderOpenedAt

    QSqlDatabase db() const;
    bool hasStay() const { return !stayKey.isEmpty(); }
};

// The menu of `typeCode` and the room's one open stay. A missing menu or
// not exactly one open stay shows the error box and leaves the part empty.
// `openedAt` is the caller's to set once the lists are shown.
OrderContext openOrderContext(Session& session, const QString& room, const QString& typeCode,
                              const QString& typeName = QString());

// ---- Category tree and catalogue: the hotel's; the order window's names for them.
using hotel::catalogue::CatalogueItem;
using hotel::catalogue::CataloguePage;
using hotel::catalogue::CategoryNode;
using hotel::catalogue::kAllCategories;
using hotel::catalogue::loadCatalogue;
using hotel::catalogue::loadCategoryTree;
using hotel::catalogue::menuItem;
using hotel::catalogue::PlannedItem;
using hotel::catalogue::plannedMenuItem;

// ---- The stay's lines ---------------------------------------------------------------

struct OrderLine {
    QString key;            // Xfxx_xh
    QString item;           // Xfxx_xmbh
    QString name;           // Xfxx_xmmc
    QString unit;           // Xfxx_dw
    int64_t quantity = 0;   // Xfxx_xfsl, thousandths
    int64_t returned = 0;   // Xfxx_tcsl, thousandths
    Money price;            // Xfxx_xmdj
    Money amount;           // Xfxx_xfje
    Money given;            // Xfxx_yfje
    QString categoryName;   // Xfxx_xmlxmc
    QString state;          // xfxx_xmzt
    QDateTime orderedAt;    // Xfxx_dctime
    QString operatorCode;   // Xfxx_czy
    QString department;     // Xfxx_xzbm
    QString warehouse;      // Xfxx_cpck
    QString note;           // Xfxx_kwyq
    QString staff;          // Xfxx_fwsbh
    bool settled = false;   // xfxx_yijie "Y"
    bool gift = false;      // Xfxx_zcbs "Y"
    bool returnFlag = false;   // Xfxx_tcbs "Y"
    bool package = false;   // Cpzl_tcbj "Y"
    QString room;           // Xfxx_ctbh
    QString category;       // Xfxx_xmlxbh
    QString production;     // Xfxx_cpbm
    Money cost;             // Xfxx_llcb
    QString stayKey;        // Xfxx_ktlsh

    bool held() const { return state == QStringLiteral("挂起"); }
    // Ordered since the window opened.
    bool isNewSince(const QDateTime& openedAt) const { return orderedAt > openedAt; }
    int64_t returnable() const { return quantity - returned; }
    // The facts a line command is decided on are the same in both (the
    // returned quantity only when `withReturned`): its stay, quantities,
    // price, amounts, gift, return and settled marks, and whether it is held.
    bool sameFacts(const OrderLine& other, bool withReturned = true) const
    {
        return key == other.key && stayKey == other.stayKey && quantity == other.quantity
               && (!withReturned || returned == other.returned) && price == other.price && amount == other.amount
               && given == other.given && gift == other.gift && returnFlag == other.returnFlag
               && settled == other.settled && held() == other.held();
    }
};

// The stay's lines of quantity 0 or more in order time; `search` (trimmed)
// must be found in the code, the name or the pinyin initials. Errors give an
// empty list.
QList<OrderLine> loadStayLines(const QSqlDatabase& db, const QString& stayKey, const QString& search = QString());
// The lines "where <condition>" (binding :a1… from `params`) in order time,
// for the selection lists of the line dialogs. Errors give an empty list.
QList<OrderLine> loadLinesWhere(const QSqlDatabase& db, const QString& condition, const QStringList& params);
// One line by its key. Throws DbError.
std::optional<OrderLine> loadLine(const QSqlDatabase& db, const QString& lineKey);

struct OrderTotals {
    QString quantity = QStringLiteral("0.00");   // LblDdsl
    QString amount = QStringLiteral("0.00");     // LblXfje
    QString perCategory;                         // MemoFl: "  酒水：3      …"
};
// Over every line of the stay, returns and gifts included. Errors give zeros.
OrderTotals loadTotals(const QSqlDatabase& db, const QString& stayKey);

// ---- Writing lines --------------------------------------------------------------------

// Column names and the texts bound to them, in the statement's order.
using RowValues = QList<QPair<QString, QString>>;
// "insert into <table>(names) values(:a1,…)"; throws DbError.
void insertRow(QSqlQuery& query, const QString& table, const RowValues& values);
// A consumption line of the stay as the order window writes it: what differs
// between an added line, an ad-hoc item and a return line.
struct LineValues {
    QString key;
    QString item, name, category, categoryName, unit;
    Money price;
    int64_t quantity = 0;       // thousandths; negative for a return line
    Money amount;
    QString production = QStringLiteral("1001");   // Xfxx_cpbm
    QString warehouse = QStringLiteral("1001");    // Xfxx_cpck
    Money cost;
    QString chargeMode = QStringLiteral("0");
    QString plan = QStringLiteral(" ");
    QString duration = QStringLiteral(" ");        // Xfxx_xfsc
    QString staff = QStringLiteral(" ");           // Xfxx_fwsbh
    QString room;                                  // empty: the order's room
    bool special = false;       // Xfxx_tj
    bool recommended = false;   // Xfxx_tuiJ
    bool returnLine = false;    // Xfxx_tcbs "Y", state "已退" and the reason
    QString reason;             // Xfxx_tcbz
    QString note = QStringLiteral(" ");   // Xfxx_kwyq
};
// Every column of the line, with the session's department, station and operator.
RowValues lineRow(const OrderContext& ctx, const LineValues& v);

// "yyyy-MM-dd HH:mm:ss" of the clock's now.
QString nowText();

// The room shows the stay's amount (writeRoomAmount of hotel/rooms) on its
// own, errors ignored (closing goes on).
void updateRoomAmount(const QSqlDatabase& db, const QString& room, const QString& stayKey);

// The condition of the operator's lines ordered since the window opened, for
// loadLinesWhere: binds the stay, the operator and the opening as :a1 to :a3.
QString newLinesCondition();
QStringList newLinesParams(const OrderContext& ctx);

} // namespace lume::desk::orders
