// Business points of a department: their department, production plan, the
// areas whose units their boards show, and the item a card swipe adds.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "foundation/db/resultrows.h"
#include "hotel/venue/layout.h"
#include "settings/venue/editoutcome.h"
#include "settings/venue/venuelayout.h"

namespace lume::settings {

struct SettingsSession;

// The page window that keeps a department's points: the changes below are
// refused unless the operator holds it.
QString businessPointsPage(Department department);

// The point every department starts with; it is never deleted.
inline const QString kBuiltInPoint = QStringLiteral("1001");

struct BusinessPoint {
    QString code;
    QString name;
    QString department;   // bm_bh
    QString plan;         // Cpfa_bh
    QString description;
    QStringList areas;    // area codes the point sees
    QString itemCode;     // the card-swipe item; empty: none
    QString itemName;
    // The areas and item as they were loaded: an edit is refused when
    // another station changed them since.
    LineRows loadedLines;
};

// Points with their plan's and department's names. Throws DbError.
ResultRows businessPointRows(const QSqlDatabase& db, Department department);
// The department's areas (name, code) in code order. Throws DbError.
Choices departmentAreas(const QSqlDatabase& db, Department department);
// The point as stored; code empty when it is gone. Throws DbError.
BusinessPoint loadBusinessPoint(const QSqlDatabase& db, Department department, const QString& code);
// Writes the point, its areas and its item in one transaction; refused when
// its department, plan, an area or the item is gone, or (editing) when its
// stored areas and item are no longer those loaded.
EditOutcome saveBusinessPoint(const SettingsSession& session, Department department, EditMode mode, const BusinessPoint& point);
// Deletes a point with its areas and its item; the built-in point is kept.
EditOutcome deleteBusinessPoint(const SettingsSession& session, Department department, const QString& code,
                                const QString& name);

} // namespace lume::settings
