// Discount plans (dzfa, Dzfamx): the active plans and the rules of each, as
// every program that offers or edits a plan reads them.
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace lume::hotel::catalogue {

// A ratio as a plan text shows it: "0.9000" → "0.9", "1.0000" → "1".
QString generalNumber(const QString& text);

// An active discount plan (dzfa) as the plan dialog offers it.
struct DiscountPlan {
    QString code;    // Dzfa_bh
    QString name;    // Dzfa_mc
    QString ratio;   // Dzfa_dzbl as a general number ("0.9")
};
// The active plans by code. Throws DbError.
QList<DiscountPlan> activePlans(const QSqlDatabase& db);

// One rule of a plan (Dzfamx) as its page lists it.
struct PlanRule {
    QString item, ratio, minimumSpend, requiredItem;
};
// The rules of `plan` of kind `kind` ("0" major, "1" minor category, "2"
// single item) in their order. Throws DbError.
QList<PlanRule> planRules(const QSqlDatabase& db, const QString& plan, const QString& kind);

} // namespace lume::hotel::catalogue
