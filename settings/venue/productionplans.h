// Production plans: for every minor category the kitchen that prepares its
// items and the warehouse that supplies them. The desk routes each ordered
// item by the lines (cpfamx) of its business point's plan, so a save writes
// the plan and its lines together.
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include "foundation/db/resultrows.h"
#include "settings/venue/editoutcome.h"
#include "settings/venue/venuelayout.h"

namespace lume::settings {

struct SettingsSession;

// The page window whose link edits the plans (its plan list Tfcpfa has no
// link of its own): the changes below are refused unless the operator holds it.
inline const QString kProductionPlansPage = QStringLiteral("Tfzjcpfa");

// The plan every database starts with; it is never deleted.
inline const QString kBuiltInPlan = QStringLiteral("1001");

struct PlanLine {
    QString category;       // Cpxl_bh
    QString categoryName;
    QString kitchen;        // cphc_bh; empty: none chosen
    QString kitchenName;
    QString warehouse;      // ck_bh; empty: none chosen
    QString warehouseName;
    bool operator==(const PlanLine&) const = default;
};

struct ProductionPlan {
    QString code;   // Cpfa_bh; empty when adding
    QString name;
    bool isDefault = false;
    QString description;
    QList<PlanLine> lines;   // one per minor category
    // The stored lines as they were loaded: an edit is refused when another
    // station changed them since.
    LineRows loadedLines;
};

// The plans in code order. Throws DbError.
ResultRows productionPlanRows(const QSqlDatabase& db);
// The lines of a plan as its list shows them (names of every line, also one
// whose category, kitchen or warehouse is gone). Throws DbError.
ResultRows productionPlanLineRows(const QSqlDatabase& db, const QString& plan);
// The plan with one line per minor category of the catalogue, in category
// order: the category's stored kitchen and warehouse, or none. An empty
// `code` gives the lines of a new plan. Throws DbError.
ProductionPlan loadProductionPlan(const QSqlDatabase& db, const QString& code);

// Writes the plan and replaces its lines in one transaction (refused when a
// category, kitchen or warehouse a line names is gone, or, editing, when the
// stored lines are no longer those loaded): a line is
// stored for every category given a kitchen (the desk refuses to order an
// item whose line has no warehouse, and routes a category without a line to
// the first kitchen and warehouse).
EditOutcome saveProductionPlan(const SettingsSession& session, EditMode mode, const ProductionPlan& plan);
// Deletes a plan and its lines: refused for the built-in plan and while any
// business point of any department names it.
EditOutcome deleteProductionPlan(const SettingsSession& session, const QString& code, const QString& name);

} // namespace lume::settings
