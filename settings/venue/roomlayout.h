// The guest-room layout as the settings program edits it: areas, rooms (one
// or a numbered run at a time) and room types with their automatically added
// items. Every change runs in one transaction; nothing a stay, a booking or
// a bill names is removed, and a room's state stays the desk's.
#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "foundation/db/resultrows.h"
#include "hotel/venue/layout.h"
#include "settings/venue/editoutcome.h"

namespace lume::settings {

enum class EditMode { Add, Edit };

// ---- Lists ---------------------------------------------------------------

// Areas in code order. Throws DbError.
ResultRows roomAreaRows(const QSqlDatabase& db);
// Types joined with the names of their menu and plans, in code order.
ResultRows roomTypeRows(const QSqlDatabase& db);
// Rooms with their type and area (rooms whose type or area is gone are not
// listed): of `type` unless it is empty or "*", and whose number or name
// contains `search` unless it is blank. Throws DbError.
ResultRows roomRows(const QSqlDatabase& db, const QString& type = QString(), const QString& search = QString());

// (name, code) pairs of a list, read by `sql` (the code's own text).
using Choices = QList<QPair<QString, QString>>;
Choices readChoices(const QSqlDatabase& db, const QString& sql);

// ---- Areas ---------------------------------------------------------------

// Adds an area (granted to the first business point) or renames one.
EditOutcome saveRoomArea(const QSqlDatabase& db, EditMode mode, const QString& code, const QString& name);
// Whether any room names the area; the page asks nothing then.
bool roomAreaInUse(const QSqlDatabase& db, const QString& code);
EditOutcome deleteRoomArea(const QSqlDatabase& db, const QString& code, const QString& name,
                           const QString& operatorCode, const QString& siteCode);

// ---- Rooms ---------------------------------------------------------------

struct RoomFields {
    QString number;
    QString name;
    QString type;    // Ctlx_bh
    QString area;    // ctqy_bh
    QString phone;
    QString lock;
};

// Adds one room (state available) or changes its name, type, area, phone
// and door-lock code; never its number, state or stay columns.
EditOutcome saveRoom(const QSqlDatabase& db, EditMode mode, const RoomFields& fields);

// A numbered run of rooms: `count` rooms from `start` on, skipping every
// number whose digits contain `skip`, each numbered prefix + number.
struct RoomBatch {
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
// The numbers of a batch; a refusal when a field is not a whole number, the
// count is below 1 or above kLargestBatch.
BatchNumbers batchNumbers(const RoomBatch& batch);
inline constexpr int kLargestBatch = 999;

// Adds the batch's rooms, each named after its number, with the fields'
// type, area, phone and lock, all or none: a number or name already taken
// refuses the whole batch.
EditOutcome addRoomBatch(const QSqlDatabase& db, const RoomBatch& batch, const RoomFields& fields);

// Deletes a room nobody uses: refused while the desk holds it (not available)
// or while a stay, booking, bill or line names it.
EditOutcome deleteRoom(const QSqlDatabase& db, const QString& number, const QString& operatorCode,
                       const QString& siteCode);

// ---- Room types ------------------------------------------------------------

// The "none" entries of the type dialog's plan lists.
inline const QString kNoPlan = QStringLiteral("无");
inline const QString kNoBilling = QStringLiteral("*");
inline const QString kAllowed = QStringLiteral("允许");
inline const QString kNotAllowed = QStringLiteral("不允许");

struct RoomTypeFields {
    QString code;            // empty when adding: a new key is drawn
    QString name;
    QString menu;            // cpxx_bh; empty: none chosen
    QString beds;
    QString minimumCharge = QStringLiteral("0.00");
    QString minimumBasis = QStringLiteral("每桌");   // "每桌" or "每人"
    QString serviceFee = kNoPlan;      // fwfy_bh or "无"; empty: none chosen
    bool perGuest = false;             // items per guest, else per room
    QString discount = kNoPlan;        // Dzfa_bh or "无"; empty: none chosen
    QString price = QStringLiteral("0");
    QString deposit = QStringLiteral("0");
    QString hourlyStays = kAllowed;
    QString wholeDayPlan = kNoBilling;   // qtjf_bh or "*"; empty: none chosen
    QString hourlyPlan = kNoBilling;     // jsfa_bh or "*"; empty: none chosen
    QString midnightStays = kNotAllowed;
    QString midnightPrice = QStringLiteral("0");
    QList<TypeAutoItem> items;
};

// The type as stored, with its items; `found` false when it is gone.
struct LoadedRoomType {
    bool found = false;
    RoomTypeFields fields;
};
LoadedRoomType loadRoomType(const QSqlDatabase& db, const QString& code);

// Adds or changes a type with its items as a whole, in one transaction.
EditOutcome saveRoomType(const QSqlDatabase& db, EditMode mode, const RoomTypeFields& fields);
// Deletes a type and its items; refused while a room, stay or booking names it.
EditOutcome deleteRoomType(const QSqlDatabase& db, const QString& code, const QString& name,
                           const QString& operatorCode, const QString& siteCode);

// An item of the catalogue as the item dialog shows it; `code` empty when
// there is none.
TypeAutoItem catalogueItem(const QSqlDatabase& db, const QString& code);

} // namespace lume::settings
