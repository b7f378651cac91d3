// The housekeeping registers (cleaning, matters, lost property, lending,
// self-use and maintenance rooms): their lists with the filters, deleting a
// record, and the writes of their registration dialogs.
#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <optional>

#include "foundation/auth/operatoraccount.h"
#include "foundation/db/onetransaction.h"
#include "hotel/rooms/roomstates.h"

namespace lume::desk::housekeeping {

enum class Register { Cleaning, Matters, LostProperty, Lending, SelfUse, Maintenance };

struct GridColumn {
    QString caption;
    QString column;
};

struct RegisterSpec {
    QString table;
    QString key;                   // the key column
    QString dateColumn;            // the column the period filters
    QList<GridColumn> columns;     // the grid's, in order
    QString countColumn;           // the column whose footer counts the rows
    QStringList states;            // the state filter's items; item 0 is "all"
    QStringList stateCodes;        // what each item filters on (empty: the item's text)
    QString exportName;            // the file name offered
    QString deleteQuestion;
};
const RegisterSpec& registerSpec(Register r);

struct RegisterFilter {
    QDateTime begin;
    QDateTime end;
    int state = 0;        // item of the state filter; 0 all
    int matterState = 0;  // matters only: item of its second filter (ezt1)
    QString search;       // the first search box
    QString search2;      // the second (lost property: enr; lending: emc)
};

struct RegisterRows {
    bool ok = false;
    QString error;
    QList<QSqlRecord> rows;
};
// The register's records of the period passing the filter, in the list's order.
RegisterRows findRegister(const QSqlDatabase& db, Register r, const RegisterFilter& filter);

// "将…删除!" and the like: the operation log's text for deleting `row`.
QString deleteLogText(Register r, const QSqlRecord& row);
// Deletes the record by its key and logs it, in one transaction. False when
// it failed (`error` says why) or the record was gone already.
bool deleteRecord(const QSqlDatabase& db, Register r, const QSqlRecord& row, const QString& operatorCode,
                  const QString& site, QString* error = nullptr);

// ---- Writes of the registration dialogs -------------------------------------------

// A typed text of a registration dialog bound for `column` ("fjql_bz"), as
// its field shows it: one line, or several where the field takes them.
struct RegisterText {
    QString caption;
    QString text;
    QString column;
    bool lines = false;
};
// The first of `texts` that cannot be stored (a character no column keeps,
// a tab or line break in a one-line field, text GBK has no bytes for, more
// characters than its column as the schema declares it), with a message
// naming its caption; empty when each can. `index` receives its place.
QString registerTextProblem(const QSqlDatabase& db, const QList<RegisterText>& texts, int* index = nullptr);

// Who writes, and when (the program's clock); his rights are checked by the
// writes the rights table guards (the cleaning register's).
struct Writer {
    QString operatorCode;
    QDateTime now;
    OperatorAccount account;
};

struct CleaningEntry {
    QString room, type, staffName, staffCode, remark;
    // the guest of the room's open stay, written when registering only
    QString guestRegistration, guestIdType, guestIdNumber, guestName, guestPhone;
};
struct MatterEntry {
    QString type, state, room, staffCode, staffName, text;
};
struct LostEntry {
    QString room, bill, idType, idNumber, guestName, phone, staffCode, staffName, info;
    QDate date;
};
struct ClaimEntry {
    QString idType, idNumber, name, phone, staffCode, staffName;
    QDate date;
};
struct LoanEntry {
    QString room, kind, idType, idNumber, name, phone, staffCode, staffName, item, remark;
    QDate lent, due;
};
struct ReturnEntry {
    QString idType, idNumber, name, phone, staffCode, staffName;
    QDate date;
};

// Each writes one row: a new one (its key returned) when `key` is empty,
// otherwise only the columns its dialog shows of the row `key`. Empty on
// failure, with `error` set (a cleaning without its right: the refusal).
QString saveCleaning(const QSqlDatabase& db, const CleaningEntry& e, const QString& key, const Writer& w,
                     QString* error = nullptr);
QString saveMatter(const QSqlDatabase& db, const MatterEntry& e, const QString& key, const Writer& w,
                   QString* error = nullptr);
QString saveLost(const QSqlDatabase& db, const LostEntry& e, const QString& key, const Writer& w,
                 QString* error = nullptr);
QString saveLoan(const QSqlDatabase& db, const LoanEntry& e, const QString& key, const Writer& w,
                 QString* error = nullptr);

// Refused: a typed text that cannot be stored, the message in `error`.
enum class Outcome { Saved, OpenStay, NoSuchRoom, StateMoved, AlreadyDone, Refused, Failed };

// The claim of a lost item and the return of a lent one: only while it is
// still unclaimed or out (AlreadyDone otherwise).
Outcome claimLost(const QSqlDatabase& db, const ClaimEntry& e, const QString& key, const Writer& w,
                  QString* error = nullptr);
Outcome returnLoan(const QSqlDatabase& db, const ReturnEntry& e, const QString& key, const Writer& w,
                   QString* error = nullptr);

// ---- Self-use and maintenance --------------------------------------------------------

struct RoomEntry {
    QString number;       // 登记单号
    QString room;
    QString reason;
    QString remark;
    QString staff;        // maintenance: who reported it
    QDateTime reportedAt; // maintenance: the report time
};

// Registers (`key` empty) or modifies a self-use or maintenance record. A
// registration puts the room into own use ('6') or out of service ('4') in
// the same transaction, only from the states that allow it (from `shown`
// alone when the board decided on it) and without an open stay; refused
// otherwise with nothing written. A modification changes the record only.
// `key` receives a new record's key.
Outcome saveRoomRecord(const QSqlDatabase& db, Register r, const RoomEntry& e, QString* key,
                       std::optional<RoomState> shown, const Writer& w, QString* error = nullptr,
                       const BeforeCommit& beforeCommit = {});

// Ends a running self-use, or completes a repair with `result`: once only
// (AlreadyDone for a record already ended); the room goes back to available
// only while it is still in own use or out of service and has no open stay.
// `roomChanged` tells whether it did.
Outcome endSelfUse(const QSqlDatabase& db, const QString& key, const Writer& w, bool* roomChanged,
                   QString* error = nullptr);
Outcome completeRepair(const QSqlDatabase& db, const QString& key, const QString& result, const Writer& w,
                       bool* roomChanged, QString* error = nullptr, const BeforeCommit& beforeCommit = {});

// The messages of the outcomes that refuse.
namespace registerMsg {
// "房间 [" + room + "] 已开房，不能进行自用登记！" / "…维修登记！"
QString openStay(Register r, const QString& room);
QString noSuchRoom(const QString& room);
QString stateMoved(const QString& room);
inline const QString SelfUseEnded = QStringLiteral("此自用房已结束自用!");
inline const QString RepairDone = QStringLiteral("此维修房已维修完工!");
inline const QString Claimed = QStringLiteral("此失物已认领!");
inline const QString Returned = QStringLiteral("此物品已归还!");
} // namespace registerMsg

// ---- Choice lists ---------------------------------------------------------------------

// The guest-room department's staff (Ygxx_kf "Y") whose code or name holds
// `filter` (all for an empty one): (code, name). Empty when the query failed.
QList<QPair<QString, QString>> roomStaff(const QSqlDatabase& db, const QString& filter);
// The identity-document types as the check-in window lists them; empty
// when the read failed.
QStringList idTypes(const QSqlDatabase& db);

// ---- Period presets -------------------------------------------------------------------

// The find button's menu: 今天, 昨天, 前天, 最近七天, 最近一月, 本月, 上月, 所有时间.
const QStringList& periodPresets();
// The dates of preset `item` (0 … 7) seen from `today`.
QPair<QDate, QDate> presetDates(int item, const QDate& today);

} // namespace lume::desk::housekeeping
