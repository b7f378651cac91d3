// Rights groups (czqx): reading one group's strings, the module string that
// follows from them, and the saves and deletion of a group, with the guards
// that keep the administrators able to administer.
#pragma once

#include <QMap>
#include <QSqlDatabase>
#include <QString>

#include "foundation/auth/operatoraccount.h"

namespace lume::settings {

// The group the database is set up with; nobody edits or deletes it.
inline const QString kSystemGroupCode = QStringLiteral("1001");

// Rights column (lower case) -> digits, for every column of the rights map
// but the module string.
using RightsStrings = QMap<QString, QString>;

// The program digit (1 to 7) of the module string a rights column belongs to.
int moduleDigitOf(const QString& column);
// Seven digits: "2" where any position of that program's columns is "2".
QString moduleStringFor(const RightsStrings& strings);
// `digits` made exactly as long as the column of the map, "1" wherever it
// does not hold "2".
QString fullLengthRights(const QString& column, const QString& digits);

struct RightsGroup {
    QString code;
    QString name;
    QString modules;
    RightsStrings strings;   // as stored, keyed by lower-case column
};
// The group `code`; false when there is none. Throws DbError.
bool readGroup(const QSqlDatabase& db, const QString& code, RightsGroup* group);

// Who is making a change: the logged-in operator and his work station.
struct Editor {
    QString operatorCode;
    QString siteCode;
};

struct GroupSave {
    enum Kind {
        Saved,
        EmptyName,        // "权限组名称不能为空！"
        BadName,          // longer than the column, or control characters
        DuplicateName,    // "此权限组名称已存在！"
        SystemGroup,      // "系统级权限组不能修改！"
        OwnGroupRaised,   // the editor's own group would gain a right
        LastAdministrator,// nobody usable would keep the operators page
        Missing,          // the group went away meanwhile
        Failed,
    };
    Kind kind = Failed;
    QString message;
    QString code;   // the saved group's code
};

// Adds (empty `code`) or changes a group; `strings` are made full length.
// The checks and the write run in one transaction.
GroupSave saveGroup(const QSqlDatabase& db, const Editor& editor, const QString& code, const QString& name,
                    const RightsStrings& strings);

struct GroupDelete {
    enum Kind { Deleted, SystemGroup, HasOperators, Failed };
    Kind kind = Failed;
    QString message;
};
// Deletes a group that no operator belongs to, with its log row, in one
// transaction.
GroupDelete deleteGroup(const QSqlDatabase& db, const Editor& editor, const QString& code, const QString& name);

// Inside a change's transaction: locks the groups and operators against
// other stations' rights changes until it ends.
void lockRightsTables(const QSqlDatabase& db);
// Inside the same transaction, after the change: true while at least one
// usable operator's group still opens the operators page.
bool operatorsPageStillHeld(const QSqlDatabase& db);

// The message of a refusal to raise one's own rights.
inline const QString kOwnRightsRaised = QStringLiteral("不能提高自己或自己所属权限组的权限！");
// The message of a change that would leave nobody able to open the operators page.
inline const QString kLastAdministrator = QStringLiteral("必须至少保留一个可用的操作员拥有操作员设置权限！");

} // namespace lume::settings
