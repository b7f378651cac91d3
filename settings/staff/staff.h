// Departments, staff types and staff members as the settings program edits
// them. The desk's staff pickers read the staff of their department by its
// flag (Ygxx_kf for the guest rooms).
#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include "foundation/db/resultrows.h"
#include "settings/venue/editoutcome.h"
#include "settings/venue/venuelayout.h"

namespace lume::settings {

struct SettingsSession;

// The page windows that keep the rows: the departments page (which has no
// rights position of its own) and the staff page. Every change below is
// refused unless the operator holds its page.
inline const QString kDepartmentsPage = QStringLiteral("Tfbmsz");
inline const QString kStaffPage = QStringLiteral("Tfyggl");

// The department every database starts with.
inline const QString kDefaultDepartment = QStringLiteral("1001");

ResultRows departmentRows(const QSqlDatabase& db);
ResultRows staffTypeRows(const QSqlDatabase& db);
// Staff with their type and department (staff whose type or department is
// gone are not listed).
ResultRows staffRows(const QSqlDatabase& db);

EditOutcome saveDepartment(const SettingsSession& session, EditMode mode, const QString& code, const QString& name,
                           const QString& description);
// Refused while staff or business points name the department.
EditOutcome deleteDepartment(const SettingsSession& session, const QString& code, const QString& name);

// `key` is the type's key when editing; a new one is drawn when adding.
EditOutcome saveStaffType(const SettingsSession& session, EditMode mode, const QString& key, const QString& name,
                          const QString& remark);
// Refused while staff members have the type.
EditOutcome deleteStaffType(const SettingsSession& session, const QString& key, const QString& name);

struct StaffMember {
    QString number;
    QString name;
    QString type;         // Yglb_bh
    QString department;   // bm_bh
    QString state = QStringLiteral("正常");   // "正常" or "停用"
    QString position;
    QString sex = QStringLiteral("男");
    QDate birthday;
    QString phone;
    QString idNumber;
    QString address;
    QString remark;
    bool allDepartments = false;
    bool dining = true;
    bool rooms = true;
    bool recreation = true;
};

StaffMember loadStaffMember(const QSqlDatabase& db, const QString& number);
EditOutcome saveStaffMember(const SettingsSession& session, EditMode mode, const StaffMember& member);
EditOutcome deleteStaffMember(const SettingsSession& session, const QString& number, const QString& name);

} // namespace lume::settings
