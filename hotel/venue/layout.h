// The venue layout of a department as every program stores and reads it:
// its areas, unit types and units, the areas each business point sees, and
// the items a unit type adds automatically when a unit is opened. The
// settings program's editors write the items through here and test here
// whether a stay, a booking or a bill still names what they would remove.
#pragma once

#include <QList>
#include <QSqlQuery>
#include <QString>

#include "hotel/venue/venue.h"

namespace lume {

struct LayoutTables {
    QString areas;        // ctqykf, ctqy, ctqyxy
    QString types;        // ctlxkf, ctlx, ctlxxy
    QString units;        // ctxxkf, ctxx, ctxxxy
    QString pointAreas;   // yydqykf, yydqy, yydqyxy: the areas a business point sees
    QString autoItems;    // zdjdspkf, zdjdsp, zdjdspxy
    QString pointItem;    // zdjdkf, zdjd, zdjdxy: the item a card swipe adds at a business point
    QString stays;        // kfdjxx, ktdjxx, xydjxx: the open stays or tabs of a unit
    QString bills;        // zdjlkf, zdjl, zdjlxy
    QString lines;        // Xfxxkf, xfxx, xfxxxy: open consumption lines
};
const LayoutTables& layoutTables(Department department);

// The business point every new area is granted to.
inline const QString kFirstBusinessPoint = QStringLiteral("1001");
// The state a unit is created in (available).
inline const QString kNewUnitState = QStringLiteral("1");
// What a unit type names for "no plan": no service-fee or discount plan, and
// no whole-day or hourly billing plan.
inline const QString kNoPlan = QStringLiteral("无");
inline const QString kNoBilling = QStringLiteral("*");

// One automatically added item of a unit type.
struct TypeAutoItem {
    QString code;       // Zdjdsp_bh, a cpzl.Cpzl_bm
    QString name;       // Zdjdsp_mc
    QString quantity;   // Zdjdsp_sl, an exact decimal text above 0
    QString unit;       // Zdjdsp_dw
    QString category;   // zdjdsp_cplx
    bool byDefault = true;   // Zdjdsp_mrjd "1"; "0" an optional item
    bool operator==(const TypeAutoItem&) const = default;
};

// The type's items in code order. Throws DbError.
QList<TypeAutoItem> typeAutoItems(QSqlQuery& query, Department department, const QString& type);
// Replaces the type's items as a whole, inside the caller's transaction.
// Throws DbError.
void replaceTypeAutoItems(QSqlQuery& query, Department department, const QString& type,
                          const QList<TypeAutoItem>& items);

// Whether units name an area, as its page asks before it offers the delete
// (the delete itself asks the map of references, hotel/edits/references.h).
enum class LayoutUse { None, Units };
// An area that units name. Throws DbError.
LayoutUse areaInUse(QSqlQuery& query, Department department, const QString& area);

} // namespace lume
