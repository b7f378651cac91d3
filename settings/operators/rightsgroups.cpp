// Rights groups and their guards.
#include "settings/operators/rightsgroups.h"

#include <QSqlQuery>

#include "foundation/auth/rights.h"
#include "foundation/base/typedtext.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/onetransaction.h"
#include "foundation/db/routines.h"
#include "hotel/numbering/numbers.h"
#include "hotel/rights/rightsmap.h"
#include "settings/domain/settingssession.h"

namespace lume::settings {

namespace {

// Every column the editor writes after code and name, the module string first.
QStringList writtenColumns()
{
    QStringList cols;
    for (const RightsColumn& c : rightsMap()) cols << c.column.toLower();
    return cols;
}

bool raises(const QString& before, const QString& after)
{
    for (int i = 0; i < after.size(); ++i)
        if (after.at(i) == u'2' && !rightGranted(before, i + 1)) return true;
    return false;
}

int countOperatorsPageHolders(const QSqlDatabase& db)
{
    // The operators page is position 16 of the basic settings, and the
    // program itself needs digit 1 of the module string.
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select count(*) from czy, czqx where czy_qx=czqx_bh "
                               "and coalesce(trim(czy_zt),'') <> 'N' "
                               "and substr(czqx_fun,1,1)='2' and substr(xtsz_jcsz,16,1)='2'"));
    return q.next() ? q.value(0).toInt() : 0;
}

} // namespace

int moduleDigitOf(const QString& column)
{
    const QString c = column.toLower();
    if (c.startsWith(QLatin1String("xtsz_"))) return 1;
    if (c.startsWith(QLatin1String("cy_"))) return 2;
    if (c.startsWith(QLatin1String("kf_"))) return 3;
    if (c.startsWith(QLatin1String("kc_"))) return 4;
    if (c.startsWith(QLatin1String("rs_"))) return 5;
    if (c == u"pos_qx") return 6;
    if (c.startsWith(QLatin1String("xy_"))) return 7;
    return 0;
}

QString moduleStringFor(const RightsStrings& strings)
{
    QString digits(7, u'1');
    for (auto it = strings.begin(); it != strings.end(); ++it) {
        const int d = moduleDigitOf(it.key());
        if (d > 0 && it.value().contains(u'2')) digits[d - 1] = u'2';
    }
    return digits;
}

QString fullLengthRights(const QString& column, const QString& digits)
{
    const RightsColumn* c = rightsColumn(column);
    const int n = c ? c->length() : int(digits.size());
    QString out(n, u'1');
    for (int i = 0; i < n; ++i)
        if (rightGranted(digits, i + 1)) out[i] = u'2';
    return out;
}

bool readGroup(const QSqlDatabase& db, const QString& code, RightsGroup* group)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select * from czqx where czqx_bh=:a1"), {code});
    if (!q.next()) return false;
    group->code = fieldText(q, QStringLiteral("czqx_bh"));
    group->name = fieldText(q, QStringLiteral("czqx_mc"));
    group->modules = fieldText(q, kModuleColumn);
    group->strings.clear();
    for (const RightsColumn& c : rightsMap()) {
        if (c.column == kModuleColumn) continue;
        group->strings.insert(c.column.toLower(), fieldText(q, c.column).trimmed());
    }
    return true;
}

void lockRightsTables(const QSqlDatabase& db)
{
    QSqlQuery q = newQuery(db);
    mustExec(q, QStringLiteral("lock table czqx in share row exclusive mode"));
    mustExec(q, QStringLiteral("lock table czy in share row exclusive mode"));
}

bool operatorsPageStillHeld(const QSqlDatabase& db)
{
    return countOperatorsPageHolders(db) > 0;
}

GroupSave saveGroup(const QSqlDatabase& db, const Editor& editor, const QString& code, const QString& name,
                    const RightsStrings& strings)
{
    GroupSave r;
    const QString n = name.trimmed();
    if (n.isEmpty()) {
        r.kind = GroupSave::EmptyName;
        r.message = QStringLiteral("权限组名称不能为空！");
        return r;
    }
    if (const TypedTextProblem p = checkTypedTexts({{QStringLiteral("权限组名称"), n, 50, QStringLiteral("emc")}});
        !p.ok()) {
        r.kind = GroupSave::BadName;
        r.message = p.message;
        return r;
    }
    const bool adding = code.trimmed().isEmpty();
    if (!adding && code.trimmed() == kSystemGroupCode) {
        r.kind = GroupSave::SystemGroup;
        r.message = QStringLiteral("系统级权限组不能修改！");
        return r;
    }
    RightsStrings full;
    for (const RightsColumn& c : rightsMap()) {
        if (c.column == kModuleColumn) continue;
        const QString col = c.column.toLower();
        full.insert(col, fullLengthRights(col, strings.value(col)));
    }
    const QString modules = moduleStringFor(full);
    const QStringList cols = writtenColumns();
    QStringList values;
    for (const QString& col : cols) values << (col == kModuleColumn.toLower() ? modules : full.value(col));

    QString failure;
    const TxEnd end = runTransaction(db, "rights group save", [&] {
        lockRightsTables(db);
        const int holdersBefore = countOperatorsPageHolders(db);
        QSqlQuery q = newQuery(db);
        if (adding) {
            mustOpen(q, QStringLiteral("select * from czqx where upper(trim(czqx_mc))=upper(:a1)"), {n});
            if (q.next()) {
                r.kind = GroupSave::DuplicateName;
                r.message = QStringLiteral("此权限组名称已存在！");
                return false;
            }
            r.code = NewId(db);
            QStringList params;
            for (int i = 1; i <= cols.size() + 2; ++i) params << QStringLiteral(":a%1").arg(i);
            mustExec(q,
                     QStringLiteral("insert into czqx(czqx_bh,czqx_mc,%1) values(%2)")
                         .arg(cols.join(u','), params.join(u',')),
                     QStringList{r.code, n} + values);
            return true;
        }
        r.code = code.trimmed();
        RightsGroup before;
        if (!readGroup(db, r.code, &before)) {
            r.kind = GroupSave::Missing;
            r.message = QStringLiteral("此权限组已不存在，请刷新后重试！");
            return false;
        }
        mustOpen(q, QStringLiteral("select czqx_mc from czqx where upper(trim(czqx_mc))=upper(:a1) and czqx_bh<>:a2"),
                 {n, r.code});
        if (q.next()) {
            r.kind = GroupSave::DuplicateName;
            r.message = QStringLiteral("此权限组名称已存在！");
            return false;
        }
        mustOpen(q, QStringLiteral("select czy_qx from czy where upper(czy_bh)=upper(:a1)"), {editor.operatorCode});
        const bool ownGroup = q.next() && q.value(0).toString().trimmed() == r.code;
        if (ownGroup) {
            bool raised = raises(before.modules, modules);
            for (auto it = full.begin(); it != full.end() && !raised; ++it)
                raised = raises(before.strings.value(it.key()), it.value());
            if (raised) {
                r.kind = GroupSave::OwnGroupRaised;
                r.message = kOwnRightsRaised;
                return false;
            }
        }
        QStringList sets = {QStringLiteral("czqx_mc=:a2")};
        for (int i = 0; i < cols.size(); ++i) sets << QStringLiteral("%1=:a%2").arg(cols[i]).arg(i + 3);
        mustExec(q, QStringLiteral("update czqx set %1 where czqx_bh=:a1").arg(sets.join(u',')),
                 QStringList{r.code, n} + values);
        if (holdersBefore > 0 && countOperatorsPageHolders(db) == 0) {
            r.kind = GroupSave::LastAdministrator;
            r.message = kLastAdministrator;
            return false;
        }
        return true;
    }, {}, &failure);
    if (end == TxEnd::Committed) {
        r.kind = GroupSave::Saved;
        r.message.clear();
    } else if (end == TxEnd::Failed) {
        r.kind = GroupSave::Failed;
        r.message = shownFailure(failure, QStringLiteral("保存失败！"));
    }
    return r;
}

GroupDelete deleteGroup(const QSqlDatabase& db, const Editor& editor, const QString& code, const QString& name)
{
    GroupDelete r;
    if (code.trimmed() == kSystemGroupCode) {
        r.kind = GroupDelete::SystemGroup;
        r.message = QStringLiteral("系统级权限组不能删除！");
        return r;
    }
    QString failure;
    const TxEnd end = runTransaction(db, "rights group delete", [&] {
        lockRightsTables(db);
        QSqlQuery q = newQuery(db);
        mustOpen(q, QStringLiteral("select count(*) from czy where czy_qx=:a1"), {code});
        const int members = q.next() ? q.value(0).toInt() : 0;
        if (members > 0) {
            r.kind = GroupDelete::HasOperators;
            r.message = QStringLiteral("目前有%1个操作员属于此权限组，不能删除！").arg(members);
            return false;
        }
        WriteLog(q, editor.operatorCode, QStringLiteral("删除操作"), editor.siteCode, kLogProgram,
                 editor.operatorCode + QStringLiteral("删除了名称为\"") + name + QStringLiteral("\"的权限组."),
                 QStringLiteral("N"));
        mustExec(q, QStringLiteral("delete from czqx where czqx_bh=:a1"), {code});
        return true;
    }, {}, &failure);
    if (end == TxEnd::Committed) {
        r.kind = GroupDelete::Deleted;
    } else if (end == TxEnd::Failed) {
        r.kind = GroupDelete::Failed;
        r.message = shownFailure(failure, QStringLiteral("删除失败！"));
    }
    return r;
}

} // namespace lume::settings
