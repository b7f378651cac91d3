// Rights groups (czqx): reading one group's strings, the module string that
// follows from them, and the saves and deletion of a group, with the guards
// that keep the administrators able to administer.
#pragma once

#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <optional>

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
    RightsStrings strings;     // read by readRightsString, keyed by lower-case column
    QStringList unreadable;    // columns whose stored strings could not be read
    QString stored;            // the row as stored, to tell whether it changed since
};
// The group `code`; false when there is none. Throws DbError.
bool readGroup(const QSqlDatabase& db, const QString& code, RightsGroup* group);

// Who is making a change: the logged-in operator of the session and his work
// station. Every change reads his rights anew inside its transaction.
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
        NoRight,          // the editor may not change operators and groups
        RightNotHeld,     // the group would gain a right the editor lacks
        Changed,          // another station changed the group since it was loaded
        LastAdministrator,// nobody usable would keep the operators page
        Missing,          // the group went away meanwhile
        Failed,
    };
    Kind kind = Failed;
    QString message;
    QString code;   // the saved group's code
};

// Adds (empty `code`) or changes a group; `strings` are made full length.
// A change compares the group with `loaded`, as the editor read it. The
// editor needs the operators page and grants no right he lacks himself. The
// checks, the write and its log row run in one transaction.
GroupSave saveGroup(const QSqlDatabase& db, const Editor& editor, const QString& code, const QString& name,
                    const RightsStrings& strings, const RightsGroup& loaded = {});

struct GroupDelete {
    enum Kind { Deleted, SystemGroup, HasOperators, NoRight, Failed };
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

// Whether a group's rights open the operators page (the settings program and
// its position "操作员设置").
bool opensOperatorsPage(const RightsGroup& rights);
// Inside a change's transaction, after lockRightsTables: the rights the
// editor holds now (his group, when he is usable); nothing otherwise.
std::optional<RightsGroup> rightsHeldBy(const QSqlDatabase& db, const Editor& editor);
// The first right that `after` grants, `before` (nullptr: nothing) did not,
// and `held` does not: "column caption-position caption"; empty when none.
QString rightNotHeld(const RightsGroup& held, const RightsGroup* before, const RightsGroup& after);
// Writes the log row of a change of rights; throws when it cannot, so the
// change is not made unrecorded.
void logRightsChange(QSqlQuery& q, const Editor& editor, const QString& kind, const QString& text);
// "column:old→new" for every rights string (and the module string) that
// differs between `before` (nullptr: a new group) and `after`.
QString rightsDifference(const RightsGroup* before, const RightsGroup& after);

// The message of a change made without the right to make it.
inline const QString kNoRight = QStringLiteral("操作权限受限！");
// Followed by the right's caption: a right the editor cannot grant.
inline const QString kRightNotHeld = QStringLiteral("不能授予自己没有的权限：");
// Two stations editing one group: the later save is refused.
inline const QString kGroupChanged = QStringLiteral("此权限组已被其他站点修改，请重新打开后再修改！");
// The stored strings of a group that the editor cannot read, followed by their columns.
inline const QString kUnreadableGroup =
    QStringLiteral("此权限组的以下权限无法读取，已显示为未授予，保存后将按显示的勾选重写：");
// The message of a refusal to raise one's own rights.
inline const QString kOwnRightsRaised = QStringLiteral("不能提高自己或自己所属权限组的权限！");
// The message of a change that would leave nobody able to open the operators page.
inline const QString kLastAdministrator = QStringLiteral("必须至少保留一个可用的操作员拥有操作员设置权限！");

} // namespace lume::settings
