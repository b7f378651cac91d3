// Reading and saving the departments' devices.
#include "settings/departments/departmentdevices.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "foundation/base/typedtext.h"
#include "foundation/db/datacontrol.h"
#include "settings/domain/pages.h"
#include "settings/domain/settingssession.h"

namespace lume::settings {

// Describes the device settings once, as a table of columns, and drives reading and saving for the
// three departments from it. A column's group number and a page's shown groups both index the list
// of group captions, while devicesPage() supplies the database table and the window whose right is
// tested. readDevices() gives a map by column name, and saveDevices() takes the same kind of map
// and replaces the stored row with it. Since the whole row is replaced, the map should also carry
// the columns of groups the page does not show.
const QStringList& deviceGroups()
{
    static const QStringList groups = {QStringLiteral("会员卡读卡器"),   QStringLiteral("门锁发卡器"),
                                       QStringLiteral("电话计费"),       QStringLiteral("二代身份证阅读设备"),
                                       QStringLiteral("柜锁发卡器"),     QStringLiteral("客显设置"),
                                       QStringLiteral("智能电源控制器"), QStringLiteral("来电显示盒"),
                                       QStringLiteral("无线点菜宝")};
    return groups;
}

const QStringList& telephoneSystems()
{
    // The position in this list is what a stored choice refers to, so new names belong at the end;
    // reordering would change the meaning of saved rows.
    static const QStringList names = {QStringLiteral("中兴"), QStringLiteral("华为"), QStringLiteral("申瓯")};
    return names;
}

const QList<DeviceColumn>& deviceColumns()
{
    using K = DeviceColumn;
    // Each entry gives column, control, label, kind and group, then a width for texts only. All
    // three tables use these same column names, including the cywjsb_ prefix, so a new entry needs
    // a column in each table.
    static const QList<DeviceColumn> columns = {
        {"cywjsb_hy_mc", "com_hy", "卡机类型", K::CardKind, 0},
        {"cywjsb_hy_port", "com_hyport", "通讯端口", K::Port, 0},
        {"cywjsb_lock_mc", "com_mspp", "门锁品牌", K::CardKind, 1},
        {"cywjsb_lock_port", "com_msport", "通讯端口", K::Port, 1},
        {"cywjsb_lock_bs", "com_mslab", "门锁标识", K::Text, 1, 50},
        {"cywjsb_lock_pass", "com_mspass", "门锁密码", K::Secret, 1, 50},
        {"cywjsb_tel_mc", "com_dh", "电话系统", K::Choice, 2},
        {"cywjsb_tel_path", "com_dhpath", "话单存放路径", K::Text, 2, 255},
        {"cywjsb_sfz_usb", "com_sfz_dkq", "USB口二代身份证阅读器", K::Flag, 3},
        {"cywjsb_sfz_smy", "com_sfz_smy", "使用华紫光身份证扫描仪", K::Flag, 3},
        {"cywjsb_yg_mc", "com_yg", "柜锁品牌", K::CardKind, 4},
        {"cywjsb_yg_port", "com_ygport", "通讯端口", K::Port, 4},
        {"cywjsb_yg_bs", "com_yglab", "柜锁标识", K::Text, 4, 50},
        {"cywjsb_yg_pass", "com_ygpass", "柜锁密码", K::Secret, 4, 50},
        {"cywjsb_kx_port", "com_kxport", "通讯端口", K::Port, 5},
        {"cywjsb_kzq_mc", "com_power", "品牌型号", K::CardKind, 6},
        {"cywjsb_kzq_port", "com_powerport", "通讯端口", K::Port, 6},
        {"cywjsb_ld_port", "com_ldport", "通讯端口", K::Port, 7},
        {"cywjsb_dcb_mc", "com_dcb", "品牌型号", K::Port, 8},
        {"cywjsb_dcb_port", "com_dcbport", "通讯端口", K::Port, 8},
    };
    return columns;
}

const DevicesPageSpec& devicesPage(Department department)
{
    static const DevicesPageSpec pages[] = {
        {Department::Dining, QStringLiteral("Tfcywjsb"), QStringLiteral("餐饮外接设置"), QStringLiteral("cywjsb"),
         {0, 5, 6, 7, 8}, true},
        {Department::Rooms, QStringLiteral("Tfkfwjsb"), QStringLiteral("客房外接设备设置"), QStringLiteral("kfwjsb"),
         {0, 1, 2, 3, 5, 7}, true},
        {Department::Recreation, QStringLiteral("Tfxywjsb"), QStringLiteral("洗浴外接设备设置"),
         QStringLiteral("xywjsb"), {0, 4, 5, 7}, false},
    };
    // A department without an entry gets the first one, the dining page, so the returned reference
    // is valid for any value.
    for (const DevicesPageSpec& p : pages)
        if (p.department == department) return p;
    return pages[0];
}

QMap<QString, QVariant> readDevices(const QSqlDatabase& db, Department department)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select * from ") + devicesPage(department).table);
    QMap<QString, QVariant> out;
    // An empty map means the table has no row; a row with nothing chosen gives a map full of nulls
    // instead. Only the first row is read.
    if (!q.next()) return out;
    for (const DeviceColumn& c : deviceColumns()) {
        // Looking the column up by name lets a table that lacks it read as null instead of
        // failing.
        const int i = q.record().indexOf(c.column);
        out.insert(c.column, i < 0 || q.isNull(i) ? QVariant() : q.value(i));
    }
    return out;
}

DevicesSave saveDevices(const SettingsSession& session, Department department, const QMap<QString, QVariant>& values,
                        const BeforeCommit& beforeCommit)
{
    DevicesSave out;
    const DevicesPageSpec& page = devicesPage(department);
    if (!pageGranted(page.window, session.account)) {
        out.message = kNoPageRight;
        return out;
    }
    // Only the typed kinds are checked for length, before the transaction starts. The control name
    // travels with each text, so a refusal can point at the right field.
    QList<TypedText> typed;
    for (const DeviceColumn& c : deviceColumns())
        if (c.kind == DeviceColumn::Text || c.kind == DeviceColumn::Secret)
            typed << TypedText{c.label, values.value(c.column).toString(), c.chars, c.control};
    if (const TypedTextProblem p = checkTypedTexts(typed); !p.ok()) {
        out.message = p.message;
        out.control = p.field;
        return out;
    }
    QStringList names;
    QStringList params;
    QList<QVariant> bound;
    // The three lists grow in step, so one index always means the same column. For cywjsb_hy_port
    // the placeholder is :cywjsb_hy_port, and its value sits at the same position in bound.
    for (const DeviceColumn& c : deviceColumns()) {
        names << c.column;
        params << u':' + c.column;
        const QVariant v = values.value(c.column);
        // texts as typed; numbers as texts the server converts; null for none
        bound << (v.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v.toString()));
    }
    const WriteOutcome w = runInOneTransaction(
        session.db, "saving the department devices",
        [&](QSqlQuery& q) {
            // one row: another station's save waits, then replaces this one
            mustExec(q, QStringLiteral("lock table %1 in exclusive mode").arg(page.table));
            // Deleting first also clears surplus rows. Without the lock before it, two stations
            // saving together could each delete the old row and add their own, leaving two.
            mustExec(q, QStringLiteral("delete from ") + page.table);
            // Table and column names cannot be bound, so they are put into the text from the fixed
            // lists above; the values themselves go through placeholders.
            q.prepare(QStringLiteral("insert into %1(%2) values(%3)").arg(page.table, names.join(u','), params.join(u',')));
            for (int i = 0; i < params.size(); ++i) q.bindValue(params[i], bound[i]);
            if (!q.exec()) throw queryError(q);
            return true;
        },
        beforeCommit);
    out.saved = w.ok();
    out.message = w.ok() ? QStringLiteral("保存成功！") : shownFailure(w.error, QStringLiteral("保存失败！"));
    return out;
}

} // namespace lume::settings
