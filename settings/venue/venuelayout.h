// A department's layout as the settings program edits it: areas, units (one
// or a numbered run at a time) and unit types with their automatically added
// items, for the guest rooms, the dining tables and the recreation hand tags
// alike. Every change runs in one transaction and needs the operator's right
// to the department's layout page; nothing a stay, a booking or a bill names
// is removed, and a unit's state stays the desk's.
#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "foundation/db/pagedrows.h"
#include "foundation/db/resultrows.h"
#include "hotel/venue/layout.h"
#include "settings/venue/editoutcome.h"

namespace lume::settings {

struct SettingsSession;

enum class EditMode { Add, Edit };

// What sets one department's layout apart from the others: its words, the
// notices built from them and the columns its units and types carry.
struct LayoutVariant {
    Department department;
    QString page;             // the layout page's window: Tfkfsz, Tfctsz, Tfspsz
    QString unit;             // 客房, 餐台, 手牌
    QString area;             // the area in the area dialog's notices: 区域, 餐区, 浴区
    QString areaTitle;        // the area in captions and logs: 客房区域, 餐区, 浴区
    QString type;             // the type in notices: 客房类型, 餐台类型, 手牌类型
    QString typeInLog;        // 客房类型, 餐台类型, 类型
    QString typeUnitsNotice;  // a type its units still have
    QString typeUsedNotice;   // a type a stay or booking names
    QString unitUsedNotice;   // a unit a stay, booking, bill or line names
    QString menuNotice;       // no menu chosen
    QString capacity;         // 床位数, 容纳人数
    QString batchPrefix;      // the batch's initial prefix
    bool areaNamesUnique = false;   // one notice for a code or name taken (the guest rooms)
    bool phoneAndLock = false;      // rooms carry a telephone and a door-lock code
    bool roomPricing = false;       // room types carry prices, stays and billing plans
    bool typeKind = false;          // hand-tag types carry a kind (男, 女, 包间)
};
const LayoutVariant& layoutVariant(Department department);

// The notice of an editor who lacks the right to the layout page.
inline const QString kLayoutNoRight = QStringLiteral("操作权限受限！");
// Whether the session's operator holds the department's layout page.
bool mayEditLayout(const SettingsSession& session, Department department);

// ---- Lists ---------------------------------------------------------------

// Areas in code order. Throws DbError.
ResultRows areaRows(const QSqlDatabase& db, Department department);
// Types joined with the names of their menu and plans, in code order.
ResultRows typeRows(const QSqlDatabase& db, Department department);
// Units with their type and area (units whose type or area is gone are not
// listed): of `type` unless it is empty or "*", and whose number or name
// contains `search` unless it is blank; read a page at a time and counted
// apart, so that a page shows the first rows at once. Throws DbError.
PagedRows unitRows(const QSqlDatabase& db, Department department, const QString& type = QString(),
                  const QString& search = QString());
// (name, code) pairs of a list, read by `sql` (the code's own text).
using Choices = QList<QPair<QString, QString>>;
Choices readChoices(const QSqlDatabase& db, const QString& sql);
// The department's types and areas as (name, code), in code order.
Choices typeChoices(const QSqlDatabase& db, Department department);
Choices areaChoices(const QSqlDatabase& db, Department department);

// ---- Areas ---------------------------------------------------------------

// Adds an area (granted to the first business point) or renames one.
EditOutcome saveArea(const SettingsSession& session, Department department, EditMode mode, const QString& code,
                     const QString& name);
// Whether any unit names the area; the page asks nothing then, and tells
// areaInUseNotice.
QString areaInUseNotice(Department department);
bool areaHasUnits(const QSqlDatabase& db, Department department, const QString& code);
EditOutcome deleteArea(const SettingsSession& session, Department department, const QString& code,
                       const QString& name);

// ---- Units ---------------------------------------------------------------

struct UnitFields {
    QString number;
    QString name;
    QString type;    // Ctlx_bh
    QString area;    // ctqy_bh
    QString phone;   // guest rooms only
    QString lock;    // guest rooms only
};

// Adds one unit (state available) or changes its name, type, area (and for
// rooms phone and door-lock code); never its number, state or stay columns.
EditOutcome saveUnit(const SettingsSession& session, Department department, EditMode mode, const UnitFields& fields);

// A numbered run of units: the numbers from `start` to `start` + `count`,
// both included (count + 1 numbers, none for a negative count), less every
// number whose digits contain `skip`, each numbered prefix + number.
struct UnitBatch {
    QString start;
    QString count;
    QString prefix;
    QString skip;
};
struct BatchNumbers {
    QStringList numbers;
    QString message;   // why the batch is refused; empty when numbered
    QString focus;
};
// The numbers of a batch; a refusal when a field is not a whole number or
// the count is above kLargestBatch.
BatchNumbers batchNumbers(Department department, const UnitBatch& batch);
inline constexpr int kLargestBatch = 999;

// Adds the batch's units, each named after its number, with the fields'
// type and area (and phone and lock), all or none: a number or name already
// taken refuses the whole batch. A run of no numbers writes nothing.
EditOutcome addUnitBatch(const SettingsSession& session, Department department, const UnitBatch& batch,
                         const UnitFields& fields);

// Deletes a unit nobody uses: refused while the desk holds it (not
// available) or while a stay, booking, bill or line names it.
EditOutcome deleteUnit(const SettingsSession& session, Department department, const QString& number);

// ---- Unit types ------------------------------------------------------------

// The type dialog's plan lists offer kNoPlan and kNoBilling as their "none".
inline const QString kAllowed = QStringLiteral("允许");
inline const QString kNotAllowed = QStringLiteral("不允许");

struct UnitTypeFields {
    QString code;            // empty when adding: a new key is drawn
    QString name;
    QString menu;            // cpxx_bh; empty: none chosen
    QString capacity;        // beds or seats
    QString minimumCharge = QStringLiteral("0.00");
    QString minimumBasis = QStringLiteral("每桌");   // "每桌" or "每人"
    QString serviceFee = kNoPlan;      // fwfy_bh or "无"; empty: none chosen
    bool perGuest = false;             // items per guest, else per unit
    QString discount = kNoPlan;        // Dzfa_bh or "无"; empty: none chosen
    // Guest rooms only.
    QString price = QStringLiteral("0");
    QString deposit = QStringLiteral("0");
    QString hourlyStays = kAllowed;
    QString wholeDayPlan = kNoBilling;   // qtjf_bh or "*"; empty: none chosen
    QString hourlyPlan = kNoBilling;     // jsfa_bh or "*"; empty: none chosen
    QString midnightStays = kNotAllowed;
    QString midnightPrice = QStringLiteral("0");
    // Hand tags only: "男", "女" or "包间".
    QString kind = QStringLiteral("男");
    QList<TypeAutoItem> items;
    // The items as they were loaded: an edit is refused when another station
    // changed them since.
    LineRows loadedItems;
};

// The type as stored, with its items; `found` false when it is gone.
struct LoadedUnitType {
    bool found = false;
    UnitTypeFields fields;
};
LoadedUnitType loadUnitType(const QSqlDatabase& db, Department department, const QString& code);

// Adds or changes a type with its items as a whole, in one transaction;
// refused when a menu, plan or item it names is gone, or (editing) when its
// stored items are no longer those loaded.
EditOutcome saveUnitType(const SettingsSession& session, Department department, EditMode mode,
                         const UnitTypeFields& fields);
// Deletes a type and its items; refused while a unit, stay or booking names it.
EditOutcome deleteUnitType(const SettingsSession& session, Department department, const QString& code,
                           const QString& name);

// An item of the catalogue as the item dialog shows it; `code` empty when
// there is none.
TypeAutoItem catalogueItem(const QSqlDatabase& db, const QString& code);

} // namespace lume::settings
