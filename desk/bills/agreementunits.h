// Agreement units and their types: the list's search, the agreed prices per
// room type, and saving and deleting units and types, each change in one
// transaction.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "foundation/base/money.h"
#include "hotel/edits/edits.h"

namespace lume::desk {
class Session;
}

namespace lume::desk::bills {

namespace unitMsg {
inline const QString NoNumber = QStringLiteral("协议编号不能为空!");
inline const QString NoType = QStringLiteral("单位类型不能为空!");
inline const QString NoName = QStringLiteral("单位名称不能为空!");
inline const QString NoContact = QStringLiteral("联系人不能为空!");
inline const QString NoPrices = QStringLiteral("协议房价不能为空!");
inline const QString DuplicateNumber = QStringLiteral("协议编号不能重复!");
inline const QString SaveFailed = QStringLiteral("保存失败！");
inline const QString DeleteQuestion = QStringLiteral("确定要删除此协议单位吗？");
inline const QString InUse = QStringLiteral("此协议单位存在在住宾客或未结清的挂账，不能删除!");
inline const QString Gone = QStringLiteral("此协议单位已不存在!");
inline const QString TypeNameEmpty = QStringLiteral("单位类型不能为空！");
inline const QString TypeOrderEmpty = QStringLiteral("显示不能为空！");
inline const QString TypeExists = QStringLiteral("此单位类型已存在！");
inline const QString Failed = QStringLiteral("操作失败!");
inline const QString TypeDeleteQuestion = QStringLiteral("删除后将不能恢复，真的要删除吗？");
inline const QString TypeInUse = QStringLiteral("协议单位中已存在此类型的单位，不能删除!");
} // namespace unitMsg

struct UnitType {
    QString code;      // dwlx_bh
    QString name;      // dwlx_mc
    QString order;     // dwlx_xx
    bool isDefault = false;   // dwlx_mr "Y"
};

// In the order every list shows them: default first, then by order.
QList<UnitType> unitTypes(const QSqlDatabase& db);

struct AgreementUnit {
    QString number;        // Xydw_bh
    QString typeCode;      // Xydw_dwlxbh
    QString typeName;      // Xydw_dwlxmc
    QString name;          // Xydw_dwmc
    QDate begin, end;      // Xydw_begindate, Xydw_enddate
    QString state;         // Xydw_zt
    QString credit;        // Xydw_xyed
    QString termDays;      // Xydw_zqts
    int priceMode = 0;     // Xydw_yhfsbj: 0 agreed prices, 1 discount ratio
    QString priceModeText; // Xydw_yhfs
    QString contact;       // Xydw_lxr
    QString sex;           // Xydw_xb
    QDate birthday;        // Xydw_csrq
    QString phone;         // Xydw_tel
    QString mobile;        // Xydw_mobile
    QString email;         // Xydw_email
    QString address;       // Xydw_dz
    QString remark;        // Xydw_bz
    QString staff;         // Xydw_xsyg
};

struct UnitSearch {
    QDateTime from, to;    // by the start of the agreement
    QString typeCode;      // empty: every type
    QString staff;         // part of the sales staff's name
    QString state;         // empty: any
    QString text;          // part of number, name, contact, phone or mobile
};

// Units whose agreement starts within the range, latest start first.
// Throws DbError.
QList<AgreementUnit> searchUnits(const QSqlDatabase& db, const UnitSearch& search);

// The agreed price of one room type.
struct UnitPrice {
    QString roomType;      // Xyfj_fjlxbh
    QString roomTypeName;  // Xyfj_fjlxmc
    Money listPrice;       // Xyfj_yfj
    Money agreedPrice;     // Xyfj_xyfj
    QString ratio;         // Xyfj_dzbl, a decimal text
};

// A unit's stored prices. Throws DbError.
QList<UnitPrice> unitPrices(const QSqlDatabase& db, const QString& unitNumber);
// A new unit's prices: every room type at its list price, ratio 1. Throws DbError.
QList<UnitPrice> roomTypePrices(const QSqlDatabase& db);
// Names of the rooms department's staff, by code. Throws DbError.
QStringList roomStaffNames(const QSqlDatabase& db);

// The first missing field's message (unitMsg), empty when complete.
QString missingField(const AgreementUnit& unit, const QList<UnitPrice>& prices);

// A unit's stored prices as its editor loads them, to compare at the save.
hotel::edits::LineRows unitPricesAsLoaded(const QSqlDatabase& db, const QString& unitNumber);
// Saves a new unit (`isNew`) or changes the one of `unit.number` with its
// prices replaced, in one transaction; a change is refused when another
// station changed the prices since `loaded`. Empty on success, else the message.
QString saveUnit(Session& session, const AgreementUnit& unit, const QList<UnitPrice>& prices, bool isNew,
                 const hotel::edits::LineRows& loaded = {});

// Deletes a unit with its prices in one transaction and logs it; refused
// while an open stay names it or a debt of it is not fully repaid. Empty on
// success, else the message. Throws nothing.
QString deleteUnit(Session& session, const QString& unitNumber);

// Adds (`code` empty) or changes a type. Empty on success, else the message.
QString saveUnitType(Session& session, const QString& code, const QString& name, const QString& order,
                     bool isDefault, QString* savedCode = nullptr);
// Deletes a type no unit has, and logs it. Empty on success, else the message.
QString deleteUnitType(Session& session, const QString& code);

} // namespace lume::desk::bills
