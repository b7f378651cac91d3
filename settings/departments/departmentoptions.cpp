// Reading and saving the departments' options.
#include "settings/departments/departmentoptions.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>

#include "foundation/base/money.h"
#include "foundation/base/typedtext.h"
#include "foundation/db/datacontrol.h"
#include "hotel/venue/departmentsettings.h"
#include "settings/domain/pages.h"
#include "settings/domain/settingssession.h"

namespace lume::settings {

// Keeps the business options of the three departments in one column table and derives from it what
// a page shows, what it writes and how each value is checked. The shown columns depend on the
// department, and the written ones are the shown ones minus the front desk's columns on the room
// page. readOptions() returns trimmed texts by column, and saveOptions() expects such a map,
// checks it, then updates the row or inserts it if there is none. Flags pass through flagText()
// and flagOn() to turn between yes or no and the stored text.
const QStringList& optionGroups()
{
    static const QStringList groups = {QStringLiteral("会员刷卡设置"),     QStringLiteral("开台换台设置"),
                                       QStringLiteral("点单加单设置"),     QStringLiteral("结账、反结账设置"),
                                       QStringLiteral("生成套票设置"),     QStringLiteral("过夜费设置")};
    return groups;
}

const QList<OptionColumn>& optionColumns()
{
    using K = OptionColumn;
    // The order matters: it fixes the order of the loaded and written columns and which bad value
    // is reported first. Of the 33 entries, 12 are marked as absent from the dining table, which
    // leaves 21 for that page. The roomCaption is left empty where both captions agree.
    static const QList<OptionColumn> columns = {
        {"cyxtsz_kt_jd", "check11", "开单后直接进入加单界面", {}, K::Flag, true, 1},
        {"cyxtsz_kt_fws", "check12", "开单时必须输入值台服务生", {}, K::Flag, true, 1},
        {"cyxtsz_kt_myz", "check13", "洗浴开房间时自动免浴资", {}, K::Flag, false, 1},
        {"cyxtsz_jd_dh", "check21", "加单时必须输入手工单号和下单员工", {}, K::Flag, true, 2},
        {"cyxtsz_jd_fws", "check22", "加单时必须输入促销服务生编号", "加单时必须输入技师、服务生编号", K::Flag, true, 2},
        {"cyxtsz_jd_jf", "check23", "允许手动停止计时项目", {}, K::Flag, true, 2},
        {"cyxtsz_jd_xf", "check24", "允许手动对停止计的时项目续时计费", {}, K::Flag, true, 2},
        {"cyxtsz_jd_bm", "check25", "加单时允许选择加单部门", {}, K::Flag, true, 2},
        {"cyxtsz_jd_td", "check26", "已转单项目不允许退单", {}, K::Flag, true, 2},
        {"cyxtsz_jd_zdtc", "check27", "赠单时免除赠单项目对应的促销服务生提成", "赠单时免除赠单项目对应的技师提成", K::Flag, true, 2},
        {"cyxtsz_jz_round", "check31", "结账金额自动四舍五入", {}, K::Flag, true, 3},
        {"cyxtsz_jz_trunc", "check32", "结账金额取整，精确到", {}, K::Flag, true, 3},
        {"cyxtsz_jz_truncws", "com_ws", "个位|十位", {}, K::Choice, true, 3},
        {"cyxtsz_jz_ctzt", "check33", "结账时房台变为", {}, K::Flag, true, 3},
        {"cyxtsz_jz_ctztkg", "com_zt", "可供|清理", {}, K::Choice, true, 3},
        {"cyxtsz_jz_djq", "check34", "代金券结账时必须验证其合法性", {}, K::Flag, true, 3},
        {"cyxtsz_jz_mctc", "check35", "免单或签单时免除对应的项目提成", {}, K::Flag, true, 3},
        {"cyxtsz_jz_tcdz", "check36", "项目打折时促销服务生提成做相应折扣", "打折时技师提成做相应折扣", K::Flag, true, 3},
        {"cyxtsz_jz_fjz", "check37", "反结账仅限于本班未交班前", {}, K::Flag, true, 3},
        {"cyxtsz_jz_sound", "check38", "结账时语单播报应收金额", {}, K::Flag, true, 3},
        {"cyxtsz_jz_rydz", "check39", "结账时允许任意打折", {}, K::Flag, true, 3},
        {"cyxtsz_jz_qxd", "check310", "结账时打印取鞋单", {}, K::Flag, false, 3},
        {"cyxtsz_hy_sk", "check41", "禁止手工输入会员卡号", {}, K::Flag, true, 0},
        {"cyxtsz_gy_zd", "check51", "对|点仍在店的客人加收过夜费", {}, K::Flag, false, 5},
        {"cyxtsz_gy_time", "etime", {}, {}, K::Time, false, 5},
        {"cyxtsz_gy_fz", "check52", "开单时间需大于|分钟的才加收过夜费", {}, K::Flag, false, 5},
        {"cyxtsz_gy_min", "efz", "60", {}, K::Minutes, false, 5},
        {"cyxtsz_gy_bj", "check53", "有包间消费的不再加过夜费", {}, K::Flag, false, 5},
        {"cyxtsz_gy_xf", "check54", "消费金额超过|不再加收过夜费", {}, K::Flag, false, 5},
        {"cyxtsz_gy_xfje", "eje", "100", {}, K::Amount, false, 5},
        {"cyxtsz_tp_zd", "check61", "自动形成套票", {}, K::Flag, false, 4},
        {"cyxtsz_tp_zdxm", "check62", "转单项目单独形成套票", {}, K::Flag, false, 4},
        {"cyxtsz_tp_sphzd", "check63", "合并账单的项目各自形成套票", {}, K::Flag, false, 4},
    };
    return columns;
}

const OptionsPageSpec& optionsPage(Department department)
{
    static const OptionsPageSpec pages[] = {
        {Department::Rooms, QStringLiteral("Tfkfxtsz"), QStringLiteral("客房系统设置"), QStringLiteral("kfxtsz")},
        {Department::Dining, QStringLiteral("Tfcyxtsz"), QStringLiteral("系统设置"), QStringLiteral("cyxtsz")},
        {Department::Recreation, QStringLiteral("Tfxyxtsz"), QStringLiteral("洗浴系统设置"), QStringLiteral("xyxtsz")},
    };
    // A department without an entry falls back to the first one, here the rooms.
    for (const OptionsPageSpec& p : pages)
        if (p.department == department) return p;
    return pages[0];
}

QStringList shownOptionColumns(Department department)
{
    QStringList out;
    for (const OptionColumn& c : optionColumns())
        if (c.everyTable || department != Department::Dining) out << c.column;
    return out;
}

QStringList writtenOptionColumns(Department department)
{
    QStringList out = shownOptionColumns(department);
    // Rooms share their table with the front desk, whose columns are still shown but must not be
    // written, or a save here would put back old values over the desk's. Removing them keeps the
    // order of the rest.
    if (department == Department::Rooms)
        for (const QString& c : frontDeskRuleColumns()) out.removeAll(c);
    return out;
}

QMap<QString, QString> readOptions(const QSqlDatabase& db, Department department)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select * from ") + optionsPage(department).table);
    QMap<QString, QString> out;
    // With no row the map stays empty, so a caller can tell a missing row from one whose values
    // are blank.
    if (!q.next()) return out;
    for (const QString& c : shownOptionColumns(department)) out.insert(c, fieldText(q, c).trimmed());
    return out;
}

QString flagText(bool yes) { return yes ? QStringLiteral("-1") : QStringLiteral("0"); }

// Text that is not a whole number counts as no. So "-1", "1" and " 2 " read as yes, while "0", an
// empty text and "abc" read as no.
bool flagOn(const QString& stored)
{
    bool ok = false;
    const int v = stored.trimmed().toInt(&ok);
    return ok && v != 0;
}

OptionsSave saveOptions(const SettingsSession& session, Department department, const QMap<QString, QString>& values,
                        const BeforeCommit& beforeCommit)
{
    OptionsSave out;
    const OptionsPageSpec& page = optionsPage(department);
    if (!pageGranted(page.window, session.account)) {
        out.message = kNoPageRight;
        return out;
    }
    // Checks and statement both use this list, so a column the page does not write can never cause
    // a refusal. The dining page has no time, minutes or amount columns, and none of the checks
    // below apply to it.
    const QStringList columns = writtenOptionColumns(department);
    QStringList bound;
    for (const OptionColumn& c : optionColumns()) {
        if (!columns.contains(c.column)) continue;
        // A column missing from the map counts as empty text, which the minutes and time checks
        // refuse; the caller must therefore supply every written column.
        const QString v = values.value(c.column).trimmed();
        // Numbers kept as text are held to what the readers can parse.
        if (c.kind == OptionColumn::Minutes) {
            // Zero is allowed. Nine characters is the limit, so the largest number is 999999999,
            // which fits an int; "-5", "1.5" and a ten-character text are refused.
            bool ok = false;
            const int minutes = v.toInt(&ok);
            if (!ok || minutes < 0 || v.size() > 9) {
                out.message = QStringLiteral("过夜费分钟数必须是整数！");
                out.control = c.control;
                return out;
            }
        } else if (c.kind == OptionColumn::Amount) {
            // read back as an amount to the fen: more places are refused, never rounded
            Money m;
            if (const TypedTextProblem p = checkTypedAmount({QStringLiteral("过夜费消费金额"), v, c.control, true, false, 2,
                                                             QStringLiteral("过夜费消费金额有误！")},
                                                            &m);
                !p.ok()) {
                out.message = p.message;
                out.control = c.control;
                return out;
            }
        } else if (c.kind == OptionColumn::Time && !QTime::fromString(v, QStringLiteral("HH:mm:ss")).isValid()) {
            out.message = QStringLiteral("过夜费时间有误！");
            out.control = c.control;
            return out;
        }
    }
    QString sets;
    QString params;
    for (int i = 0; i < columns.size(); ++i) {
        // Placeholders are numbered from 1 in column order. The first two columns give
        // "cyxtsz_kt_jd=:a1,cyxtsz_kt_fws=:a2" for the update and ":a1,:a2" for the insert, so the
        // one list of bound values fits both statements.
        const QString p = QStringLiteral(":a%1").arg(i + 1);
        sets += (i ? QStringLiteral(",") : QString()) + columns[i] + u'=' + p;
        params += (i ? QStringLiteral(",") : QString()) + p;
        bound << values.value(columns[i]).trimmed();
    }
    const WriteOutcome w = runInOneTransaction(
        session.db, "saving the department options",
        [&](QSqlQuery& q) {
            // two stations making the missing row at once would leave two
            mustExec(q, QStringLiteral("lock table %1 in share row exclusive mode").arg(page.table));
            // There is no where clause, because the table is meant to hold a single row. The count
            // of changed rows must be read before the query is used again: zero means there is no
            // row yet, and the insert then makes it from the same columns.
            mustExec(q, QStringLiteral("update %1 set %2").arg(page.table, sets), bound);
            if (q.numRowsAffected() == 0)
                mustExec(q, QStringLiteral("insert into %1(%2) values(%3)").arg(page.table, columns.join(u','), params),
                         bound);
            return true;
        },
        beforeCommit);
    out.saved = w.ok();
    // The message is filled in on success too, so the caller can show it either way.
    out.message = w.ok() ? kOptionsSaved : shownFailure(w.error, QStringLiteral("保存失败！"));
    return out;
}

} // namespace lume::settings
