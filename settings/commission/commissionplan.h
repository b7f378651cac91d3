// The staff commission plan: one plan (tcfa) with its rules per bill (billtc)
// and per item (foodtc) by staff type; the desk's commission statistics read
// them. Rules are written at once under the plan's key; the plan's row when
// it is saved.
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include "foundation/db/onetransaction.h"
#include "foundation/db/resultrows.h"

namespace lume::settings {

struct SettingsSession;

inline const QString kCommissionWindow = QStringLiteral("Tfzjygtc");

struct CommissionPlan {
    QString key;
    QString name;
    bool isNew = true;   // no tcfa row yet: the key is a fresh one
};
// The first plan, or a new key when there is none. Throws DbError.
CommissionPlan openCommissionPlan(const QSqlDatabase& db);

// The plan's rules with their staff type's name (and item's). Throws DbError.
ResultRows billRules(const QSqlDatabase& db, const QString& planKey);
ResultRows itemRules(const QSqlDatabase& db, const QString& planKey);

struct StaffType {
    QString code, name;
};
QList<StaffType> staffTypes(const QSqlDatabase& db);

// How a commission is computed, and how a service was booked.
enum class CommissionMode { PerUse, ShareOfAmount };   // "C", "J"
const QStringList& commissionModeNames();              // "按消费次数", "按消费金额"
const QStringList& bookingNames();                     // "轮钟", "点钟", "加钟", "叫钟"
const QStringList& bookingCodes();                     // "lz", "dz", "gz", "jz"

struct RuleEntry {
    QString staffType;   // Yglb_bh; empty: none chosen
    int mode = -1;       // index of commissionModeNames(); -1: none
    QString value;       // amount per use, or the share (0.1 is one tenth)
    QString item;        // item rules: the item's code
    int booking = 0;     // item rules: index of bookingNames()
};

struct CommissionChange {
    bool done = false;
    QString message;   // what the user is told when not done
    QString control;   // the control to focus
};

// Tests and adds a bill or an item rule of the plan, in one transaction.
CommissionChange addBillRule(const SettingsSession& session, const QString& planKey, const RuleEntry& entry,
                             const BeforeCommit& beforeCommit = {});
CommissionChange addItemRule(const SettingsSession& session, const QString& planKey, const RuleEntry& entry,
                             const BeforeCommit& beforeCommit = {});
// Deletes a rule with its log row, in one transaction.
CommissionChange deleteBillRule(const SettingsSession& session, const QString& ruleKey,
                                const BeforeCommit& beforeCommit = {});
CommissionChange deleteItemRule(const SettingsSession& session, const QString& ruleKey,
                                const BeforeCommit& beforeCommit = {});

// Saves the plan's row (added when `plan.isNew`) with its name and which
// rules it has, in one transaction; refused without a name, without any
// rule, and for a name another plan holds. On success the plan is no longer new.
CommissionChange saveCommissionPlan(const SettingsSession& session, CommissionPlan& plan, const QString& name,
                                    const BeforeCommit& beforeCommit = {});

} // namespace lume::settings
