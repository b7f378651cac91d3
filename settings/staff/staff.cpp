// Reads and writes of departments, staff types and staff.
#include "settings/staff/staff.h"

#include <QSqlQuery>

#include "foundation/db/datacontrol.h"
#include "foundation/db/onetransaction.h"
#include "foundation/db/routines.h"
#include "hotel/numbering/numbers.h"
#include "settings/domain/pages.h"
#include "settings/domain/settingssession.h"

namespace lume::settings {

namespace {

// Reads and writes departments (bm), staff types (yglb) and staff members (ygxx) for the settings
// pages. Each write follows one path: the page right is checked, then the trimmed input, and only
// then does runEdit run a callback with the SQL. The callback returns true when the edit is done,
// or false after putting the reason into its result, often with the name of the input field
// concerned. Adds lock the table before looking for duplicates, and updates count the changed rows
// to notice a record that has vanished. Deletes ask mayDelete first and write a log entry in the
// same callback.
QString yn(bool b) { return b ? QStringLiteral("Y") : QStringLiteral("N"); }

} // namespace

ResultRows departmentRows(const QSqlDatabase& db)
{
    return readRows(db, QStringLiteral("select * from bm order by bm_bh"));
}

ResultRows staffTypeRows(const QSqlDatabase& db)
{
    return readRows(db, QStringLiteral("select * from yglb order by yglb_bh"));
}

ResultRows staffRows(const QSqlDatabase& db)
{
    // An inner join on both codes: a member whose type or department row is missing drops out of
    // the list. This is why saveStaffMember holds those two rows.
    return readRows(db, QStringLiteral("select * from ygxx,yglb,bm where  ygxx_lb=yglb_bh and ygxx_bm=bm_bh "
                                       "order by ygxx_lb,ygxx_bh"));
}

// The code is the key and is typed by the user. In Add mode it must be new; in the other mode it
// only selects the row, so a department's code cannot be changed here.
EditOutcome saveDepartment(const SettingsSession& session, EditMode mode, const QString& code, const QString& name,
                           const QString& description)
{
    if (const QString no = pageRefusal(kDepartmentsPage, session.account); !no.isEmpty())
        return EditResult::refused(no);
    const QSqlDatabase& db = session.db;
    // The trimmed copies are used for the checks and the SQL alike, so a name of blanks counts as
    // empty and no outer blanks are stored.
    const QString c = code.trimmed(), n = name.trimmed();
    if (c.isEmpty()) return EditResult::refused(QStringLiteral("部门编号不能为空！"), QStringLiteral("ebm"));
    if (n.isEmpty()) return EditResult::refused(QStringLiteral("部门名称不能为空！"), QStringLiteral("emc"));
    if (EditResult typed = checkTexts({{QStringLiteral("部门编码"), c, 20, QStringLiteral("ebm")},
                                       {QStringLiteral("部门名称"), n, 100, QStringLiteral("emc")},
                                       {QStringLiteral("部门说明"), description.trimmed(), 255, QStringLiteral("ememo")}});
        !typed.ok())
        return typed;
    return runEdit(db, "department save", QStringLiteral("操作失败"), c, [&](QSqlQuery& q, EditResult& out) {
        if (mode == EditMode::Add) {
            // This lock mode conflicts with itself and with writes, so two adds cannot both find
            // the code free and then both insert it. It has to be taken before the select.
            mustExec(q, QStringLiteral("lock table bm in share row exclusive mode"));
            // Compared without regard to case: with a department \"a1\" present, adding \"A1\" is
            // refused.
            mustOpen(q, QStringLiteral("select * from bm where upper(bm_bh)=upper(:a1)"), {c});
            if (q.next()) {
                out = EditResult::refused(QStringLiteral("此部门编号已存在！"), QStringLiteral("ebm"));
                return false;
            }
            mustExec(q, QStringLiteral("insert into bm (bm_bh,bm_mc,bm_sm)values(:a1,:a2,:a3)"), {c, n, description.trimmed()});
            return true;
        }
        mustExec(q, QStringLiteral("update bm set bm_mc=:a1,bm_sm=:a2 where bm_bh=:a3"), {n, description.trimmed(), c});
        // No row matches when the department was deleted while its dialog was open. The user is
        // told so instead of seeing a save that changed nothing.
        if (q.numRowsAffected() != 1) {
            out = EditResult::refused(QStringLiteral("此部门已不存在！"));
            return false;
        }
        return true;
    });
}

EditOutcome deleteDepartment(const SettingsSession& session, const QString& code, const QString& name)
{
    if (const QString no = pageRefusal(kDepartmentsPage, session.account); !no.isEmpty())
        return EditResult::refused(no);
    const QSqlDatabase& db = session.db;
    return runEdit(db, "department delete", QStringLiteral("删除部门失败！"), code, [&](QSqlQuery& q, EditResult& out) {
        // On a refusal mayDelete is given the result to fill, so the callback only has to stop
        // before the delete.
        if (!mayDelete(q, QStringLiteral("bm"), QStringLiteral("bm_bh"), code, out)) return false;
        mustExec(q, QStringLiteral("delete from bm where bm_bh=:a1"), {code});
        // The name serves the log text only; the row to delete is found by its code.
        logDeletion(q, session.editor(), QStringLiteral("删除名称为") + name + QStringLiteral("的部门."));
        return true;
    });
}

// Unlike a department, a type has a generated key, and its name is what must be unique.
EditOutcome saveStaffType(const SettingsSession& session, EditMode mode, const QString& key, const QString& name,
                          const QString& remark)
{
    if (const QString no = pageRefusal(kStaffPage, session.account); !no.isEmpty()) return EditResult::refused(no);
    const QSqlDatabase& db = session.db;
    const QString n = name.trimmed();
    if (n.isEmpty()) return EditResult::refused(QStringLiteral("员工类型不能为空！"), QStringLiteral("emc"));
    if (EditResult typed = checkTexts({{QStringLiteral("员工类别"), n, 50, QStringLiteral("emc")},
                                       {QStringLiteral("备注信息"), remark.trimmed(), 255, QStringLiteral("ememo"),
                                        TypedCharset::GbkLines}});
        !typed.ok())
        return typed;
    // In Add mode the key passed in is ignored and a new one is drawn. It is fixed before runEdit,
    // so the duplicate test and the insert use the same value.
    const QString k = mode == EditMode::Add ? NewId(db) : key;
    return runEdit(db, "staff type save", QStringLiteral("操作失败"), k, [&](QSqlQuery& q, EditResult& out) {
        // Taken in both modes, because renaming a type can collide with another name just as
        // adding one can.
        mustExec(q, QStringLiteral("lock table yglb in share row exclusive mode"));
        // The row's own key is left out, so a type can be saved with its name unchanged or with
        // only the case altered, as from \"cook\" to \"Cook\". When adding, the new key belongs to
        // no existing row and the test covers the whole table.
        mustOpen(q, QStringLiteral("select * from yglb where upper(yglb_mc)=upper(:a1) and yglb_bh<>:a2"), {n, k});
        if (q.next()) {
            out = EditResult::refused(QStringLiteral("此员工类别已经存在！"), QStringLiteral("emc"));
            return false;
        }
        if (mode == EditMode::Add) {
            mustExec(q, QStringLiteral("insert into yglb (Yglb_bh,Yglb_mc,Yglb_bz)values(:a1,:a2,:a3)"), {k, n, remark.trimmed()});
            return true;
        }
        mustExec(q, QStringLiteral("update yglb set yglb_mc=:a1,yglb_bz=:a2 where yglb_bh=:a3"), {n, remark.trimmed(), k});
        // Zero rows means the type was deleted after the dialog had loaded it.
        if (q.numRowsAffected() != 1) {
            out = EditResult::refused(QStringLiteral("此员工类别已不存在！"));
            return false;
        }
        return true;
    });
}

EditOutcome deleteStaffType(const SettingsSession& session, const QString& key, const QString& name)
{
    if (const QString no = pageRefusal(kStaffPage, session.account); !no.isEmpty()) return EditResult::refused(no);
    const QSqlDatabase& db = session.db;
    return runEdit(db, "staff type delete", QStringLiteral("操作失败！"), key, [&](QSqlQuery& q, EditResult& out) {
        // The check runs on the same query object and in the same callback as the delete that
        // depends on it.
        if (!mayDelete(q, QStringLiteral("yglb"), QStringLiteral("yglb_bh"), key, out)) return false;
        mustExec(q, QStringLiteral("delete from yglb where yglb_bh=:a1"), {key});
        logDeletion(q, session.editor(), QStringLiteral("删除类别为") + name + QStringLiteral("的员工类别."));
        return true;
    });
}

// Returns a default StaffMember when the number is unknown, so callers can tell by the empty
// number.
StaffMember loadStaffMember(const QSqlDatabase& db, const QString& number)
{
    StaffMember m;
    const ResultRows r = readRows(db, QStringLiteral("select * from ygxx where ygxx_bh=:a1"), {number});
    if (r.isEmpty()) return m;
    // Reads a column of the single row found and trims it, so padding in the stored text does not
    // reach the comparisons below.
    auto t = [&](const char* c) { return r.text(0, QString::fromLatin1(c)).trimmed(); };
    m.number = t("Ygxx_bh");
    m.name = t("Ygxx_xm");
    m.type = t("Ygxx_lb");
    m.department = t("Ygxx_bm");
    m.state = t("Ygxx_zt");
    m.position = t("Ygxx_zw");
    m.sex = t("Ygxx_xb");
    // Empty or differently written text gives an invalid date, which saveStaffMember writes back
    // as an empty string.
    m.birthday = QDate::fromString(t("Ygxx_sr"), QStringLiteral("yyyy-MM-dd"));
    m.phone = t("Ygxx_tel");
    m.idNumber = t("Ygxx_sfz");
    m.address = t("Ygxx_dz");
    m.remark = t("Ygxx_bz");
    // Exactly \"Y\" counts as set; an empty column or any other text reads as false. Saving writes
    // the flags back through yn as \"Y\" or \"N\".
    m.allDepartments = t("Ygxx_all") == u"Y";
    m.dining = t("Ygxx_cy") == u"Y";
    m.rooms = t("Ygxx_kf") == u"Y";
    m.recreation = t("Ygxx_xy") == u"Y";
    return m;
}

namespace {

// The type and department are held until the commit: the staff list shows
// only members whose type and department exist.
const QList<NamedField> kMemberFields = {
    {QStringLiteral("ygxx_lb"), QStringLiteral("elx"), QStringLiteral("员工类型已被删除，请重新选择！")},
    {QStringLiteral("ygxx_bm"), QStringLiteral("ebm"), QStringLiteral("所属部门已被删除，请重新选择！")}};

} // namespace

// Adds or updates one member. The number is the key: Add requires it to be unused, while an update
// uses it to find the row and leaves it as it is.
EditOutcome saveStaffMember(const SettingsSession& session, EditMode mode, const StaffMember& m)
{
    if (const QString no = pageRefusal(kStaffPage, session.account); !no.isEmpty()) return EditResult::refused(no);
    const QSqlDatabase& db = session.db;
    const QString number = m.number.trimmed(), name = m.name.trimmed();
    if (number.isEmpty()) return EditResult::refused(QStringLiteral("员工工号不能为空！"), QStringLiteral("ebh"));
    if (name.isEmpty()) return EditResult::refused(QStringLiteral("员工姓名不能为空！"), QStringLiteral("exm"));
    if (m.type.isEmpty()) return EditResult::refused(QStringLiteral("员工类型不能为空！"), QStringLiteral("elx"));
    if (m.department.isEmpty()) return EditResult::refused(QStringLiteral("所属部门不能为空！"), QStringLiteral("ebm"));
    // Only these two states are accepted, which covers the empty case and also keeps the flag
    // derived from the state below unambiguous.
    if (m.state != u"正常" && m.state != u"停用")
        return EditResult::refused(QStringLiteral("当前状态不能为空！"), QStringLiteral("ezt"));
    if (EditResult typed = checkTexts({{QStringLiteral("员工工号"), number, 20, QStringLiteral("ebh")},
                                       {QStringLiteral("员工姓名"), name, 50, QStringLiteral("exm")},
                                       {QStringLiteral("员工职务"), m.position.trimmed(), 50, QStringLiteral("ezw")},
                                       {QStringLiteral("联系电话"), m.phone.trimmed(), 30, QStringLiteral("edh")},
                                       {QStringLiteral("身份证号"), m.idNumber.trimmed(), 50, QStringLiteral("esfz")},
                                       {QStringLiteral("联系地址"), m.address.trimmed(), 255, QStringLiteral("edz")},
                                       {QStringLiteral("备注"), m.remark.trimmed(), 255, QStringLiteral("esm")}});
        !typed.ok())
        return typed;
    // Sixteen values in the column order shared by both statements. The insert puts the number in
    // front and the update puts it at the end for the where clause, giving seventeen parameters
    // each. A new column must be added at the same position here and in both statements.
    const QStringList values = {
        name, m.type, m.department, m.state, m.state == u"正常" ? QStringLiteral("TRUE") : QStringLiteral("FALSE"),
        m.position.trimmed(), m.sex, m.birthday.isValid() ? m.birthday.toString(QStringLiteral("yyyy-MM-dd")) : QString(),
        m.phone.trimmed(), m.idNumber.trimmed(), m.address.trimmed(), m.remark.trimmed(), yn(m.allDepartments),
        yn(m.dining), yn(m.rooms), yn(m.recreation)};
    return runEdit(db, "staff save", QStringLiteral("操作失败"), number, [&](QSqlQuery& q, EditResult& out) {
        if (mode == EditMode::Add) {
            // Held from before the duplicate test until after the insert, so that another add
            // cannot take the same number in between. The comparison ignores case.
            mustExec(q, QStringLiteral("lock table ygxx in share row exclusive mode"));
            mustOpen(q, QStringLiteral("select * from ygxx where upper(ygxx_bh)=upper(:a1)"), {number});
            if (q.next()) {
                out = EditResult::refused(QStringLiteral("员工工号重复！"), QStringLiteral("ebh"));
                return false;
            }
            mustExec(q, QStringLiteral("insert into ygxx (Ygxx_bh,Ygxx_xm,Ygxx_lb,Ygxx_bm,Ygxx_zt,Ygxx_ztbj,Ygxx_zw,Ygxx_xb"
                                       ",Ygxx_sr,Ygxx_tel,Ygxx_sfz,Ygxx_dz,Ygxx_bz,Ygxx_all,Ygxx_cy,Ygxx_kf,Ygxx_xy)"
                                       " values(:a1,:a2,:a3,:a4,:a5,:a6,:a7,:a8,:a9,:a10,:a11,:a12,:a13,:a14,:a15,:a16,:a17)"),
                     QStringList{number} + values);
            // Runs after the insert because it works from the row just written. Its answer becomes
            // the callback's answer, so a type or department that has been deleted meanwhile
            // refuses the save and names the field to choose again.
            return holdNamedRows(q, QStringLiteral("ygxx"), QStringLiteral("ygxx_bh"), number, out, kMemberFields);
        }
        mustExec(q, QStringLiteral("update ygxx set Ygxx_xm=:a1,Ygxx_lb=:a2,Ygxx_bm=:a3,Ygxx_zt=:a4,Ygxx_ztbj=:a5,Ygxx_zw=:a6,"
                                   "Ygxx_xb=:a7,Ygxx_sr=:a8,Ygxx_tel=:a9,Ygxx_sfz=:a10,Ygxx_dz=:a11,Ygxx_bz=:a12,Ygxx_all=:a13,"
                                   "Ygxx_cy=:a14,Ygxx_kf=:a15,Ygxx_xy=:a16 where ygxx_bh=:a17"),
                 values + QStringList{number});
        // Tested before the named rows are held, since there is no member row to take them from if
        // the update matched nothing.
        if (q.numRowsAffected() != 1) {
            out = EditResult::refused(QStringLiteral("此员工已不存在！"));
            return false;
        }
        return holdNamedRows(q, QStringLiteral("ygxx"), QStringLiteral("ygxx_bh"), number, out, kMemberFields);
    });
}

EditOutcome deleteStaffMember(const SettingsSession& session, const QString& number, const QString& name)
{
    if (const QString no = pageRefusal(kStaffPage, session.account); !no.isEmpty()) return EditResult::refused(no);
    const QSqlDatabase& db = session.db;
    return runEdit(db, "staff delete", QStringLiteral("删除员工失败！"), number, [&](QSqlQuery& q, EditResult& out) {
        // Must come before the delete, and a refusal here leaves both the member and the log
        // untouched.
        if (!mayDelete(q, QStringLiteral("ygxx"), QStringLiteral("ygxx_bh"), number, out)) return false;
        mustExec(q, QStringLiteral("delete from ygxx where ygxx_bh=:a1"), {number});
        logDeletion(q, session.editor(), QStringLiteral("删除姓名为") + name + QStringLiteral("的员工."));
        return true;
    });
}

} // namespace lume::settings
