// A settlement being prepared: the room's stay group, its open lines copied
// into this connection's work table, the plan discount, service fee and
// minimum-spend lines, and the sums the totals start from.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include "desk/domain/session.h"
#include "desk/domain/worktables.h"
#include "foundation/base/money.h"
#include "hotel/catalogue/discountplans.h"

namespace lume::desk::settlement {

// The work table of the lines being settled (desk/domain/worktables.h).
inline const QString& kWorkTable = kSettlementWorkTable;

// The facts of each line as the load found it in Xfxxkf (key, lineFactsSql),
// which the settlement compares under its locks with the lines as they stand.
inline const QString kLoadedLines = QStringLiteral("pg_temp.jzloaded");

// Line state of a held line ("挂起"): never settled.
inline const QString kHeldLine = QStringLiteral("挂起");

using hotel::catalogue::generalNumber;

// The priced columns of a work line at ratio `ratio` (an SQL expression):
// the net price and amount rounded to the fen, and the discount as the rest
// of the list amount, so amount + discount is always the list amount.
// `line` is the table's alias, or empty.
QString pricedAt(const QString& ratio, const QString& line = QString());

// " = any(<list>)" over the stay keys bound as one comma-separated text.
QString anyOfKeys(const QString& param);

// The lines a settlement takes: not settled by an earlier bill and not held,
// binding "Y" and kHeldLine as `settledParam` and `heldParam`.
QString linesToSettleCondition(const QString& settledParam, const QString& heldParam);

// What a stay's deposit has left once the lines still to settle are paid, as
// the settlement computes it: the deposit less the amount due.
struct StayBalance {
    Money deposit;       // Ktdjxx_yfk
    Money due;           // the lines to settle, after their line discounts
    Money balance;       // deposit - due; negative when the deposit falls short
};
// The balance of each stay of `stayKeys`, by stay key. Throws DbError.
QMap<QString, StayBalance> stayBalances(const QSqlDatabase& db, const QStringList& stayKeys);

struct SettlementDraft {
    QString room;                 // the room the window was opened on
    QString mainStay;             // MainStayId: the key of the payment work rows
    QStringList stays;            // StayIds: the main stay first
    QMap<QString, QString> billOf;   // each stay's bill number as loaded ("" none)
    QMap<QString, QString> roomOf;   // each stay's room as loaded
    QString billNumber;           // the main stay's existing bill, when BillExists
    bool billExists = false;
    int guestCount = 0;
    QDateTime checkInTime;
    QDate checkInDate;
    QString remark;               // "[开单备注:…]" from the check-in remark
    bool agentBooked = false;
    QString agentName;
    QString agentPhone;
    QString planText;             // PlanText
    QString planRatio;            // the ratio applied, for LblDzbl
    QString freeDiscountText;     // FreeDiscountText
    QStringList extraMethods;     // payment methods beyond the six built in, in display order
    // What the free discount gave away, per line key: it counts against the
    // operator's waiver limit.
    QMap<QString, Money> freeDiscountGiven;
    Money deposit;                // LblYfxj
    Money consumption;            // LblXfje: before line discounts
    Money lineDiscounts;          // LblYhje

    QString stayList() const { return stays.join(u','); }
    Money freeDiscountTotal() const
    {
        Money sum;
        for (Money m : freeDiscountGiven) sum += m;
        return sum;
    }
};

struct LoadResult {
    bool ok = false;
    QString message;              // why the load stopped
    SettlementDraft draft;
};

// Loads the settlement of `room`: its one open stay and the stays merged with
// it, the deposit, the bill it already has, the open lines (held ones stay
// out) into the work table, each stay's room-type plan, the service-fee and
// minimum-spend lines, and the sums; deletes payment work rows an unfinished
// settlement of the group left. Stops at the first error with its message.
LoadResult loadSettlement(Session& session, const QString& room);

// The work tables of the settlement, made once per server session.
void makeWorkTables(QSqlQuery& query);
// The desk's server sessions made ready after its login (prepareSession of
// foundation/db), the settlement's work tables among it, also when the
// connection is opened again after a loss.
void prepareDeskSessions(const QSqlDatabase& db);

// Applies discount plan `plan` to `stayKey`'s unsettled lines in the work
// table: `ratio` empty for the plan's own whole ratio, then its item,
// minor- and major-category rules on the same stay's lines (gift lines keep
// their price); then the fee lines and the sums. False (draft unchanged but
// for the plan text) when the plan is missing or inactive. Throws DbError.
bool applyPlan(Session& session, SettlementDraft& draft, const QString& plan, const QString& ratio,
               const QString& stayKey);

// Replaces `stayKey`'s service-fee and minimum-spend lines in the work table
// by what it still owes. Throws DbError.
void replaceExtraChargeLines(Session& session, const QString& stayKey);
// The same where the work table holds none of them yet (as the load leaves it).
void addExtraChargeLines(Session& session, const QString& stayKey);

// Re-reads the work table's sums into the draft. Throws DbError.
void refreshSums(const QSqlDatabase& db, SettlementDraft& draft);

// The payment work rows' total (other payment methods than cash).
Money otherPaymentsTotal(const QSqlDatabase& db, const QString& mainStay, const QString& operatorCode);

// A payment work row as the window lists it.
struct PaymentRow {
    QString method, amount, card, voucher, remark;
};
QList<PaymentRow> paymentRows(const QSqlDatabase& db, const QString& mainStay, const QString& operatorCode);

// A line of the work table as the window lists it.
struct WorkLine {
    QString state, roomName, item, unit, price, ratio, quantity, amount, kind;
};
QList<WorkLine> workLines(const QSqlDatabase& db);

} // namespace lume::desk::settlement
