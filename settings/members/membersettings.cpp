// Reads and writes of the member rules.
#include "settings/members/membersettings.h"

#include <QSqlQuery>
#include <functional>

#include "foundation/base/typedtext.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/onetransaction.h"
#include "foundation/db/routines.h"
#include "hotel/members/rules/settingnumbers.h"
#include "hotel/numbering/numbers.h"
#include "settings/domain/pages.h"
#include "settings/domain/settingssession.h"

namespace lume::settings {

namespace {

using hotel::members::settingAmount;

// Reads and changes member levels, points schemes, top-up bonus rules and count cards. A change
// first checks the page right; a save then checks the typed values, and the writing happens in the
// callback given to runEdit(), which returns false once a refusal is in `out`. Points schemes and
// count cards own line rows: a save compares the stored lines with those the editor loaded, then
// replaces them all. Amounts, ratios and counts are parsed only to check them and are stored as
// the text typed.
QString yesNo(bool b) { return b ? QStringLiteral("Y") : QStringLiteral("N"); }

// A number typed into a rule that must be above zero.
bool positive(const QString& text)
{
    // Text that can't be read as an amount gives no value and so counts as not positive; callers
    // need one refusal for both cases.
    const std::optional<Money> m = settingAmount(text);
    return m && *m > Money();
}

// The places of a top-up ratio the settings keep: 1.1255 is applied
// exactly; a ratio with more places is refused rather than rounded.
constexpr int kRatioPlaces = 4;

// Tells whether a ratio fits in kRatioPlaces without rounding. Units 112550 with 5 places give
// beyond = 10 and remainder 0, so the ratio is kept; units 112555 leave 5 and it is refused. With
// 4 places or fewer, beyond stays 1 and every ratio passes. Text that is no rate is refused as
// well.
bool keptExactly(const QString& ratio)
{
    const std::optional<hotel::members::SettingRate> rate = hotel::members::settingRate(ratio);
    if (!rate) return false;
    int64_t beyond = 1;   // the digits past the kept places must all be zeros
    for (int i = kRatioPlaces; i < rate->places; ++i) beyond *= 10;
    return rate->units % beyond == 0;
}

const QString kDeleteFailed = QStringLiteral("删除失败！");
// Passed to WriteLogOrThrow() by the deletes that leave a log entry; it is not a message to the
// user.
const QString kDeleted = QStringLiteral("删除");

// The member settings page's right, checked by every change as the page is
// only one way in.
bool mayEditMemberRules(const SettingsSession& session)
{
    // The saves and deletes below call this before they touch the database; the reads don't ask
    // for the right.
    return pageGranted(QStringLiteral("TFhysz"), session.account);
}

} // namespace

// ---- Member levels --------------------------------------------------------------------

ResultRows memberLevelRows(const QSqlDatabase& db)
{
    // Left joins keep a level in the list even when its discount plan or points scheme is unset or
    // no longer exists; the joined name is then null.
    return readRows(db, QStringLiteral("select hyjb.*,dzfa_mc,hyjf_mc from hyjb left join dzfa on hyjb_dzfa=dzfa_bh "
                                       "left join hyjf on hyjb_jffa=hyjf_bh   order by hyjb_bh"));
}

ResultRows discountPlanChoices(const QSqlDatabase& db)
{
    return readRows(db, QStringLiteral("select * from dzfa order by dzfa_bh"));
}

ResultRows pointsSchemeRows(const QSqlDatabase& db)
{
    return readRows(db, QStringLiteral("select * from hyjf order by hyjf_bh"));
}

namespace {

// The level's choices that name rows, for the hold's refusals.
const QList<NamedField> kLevelFields = {
    {QStringLiteral("hyjb_jffa"), QStringLiteral("comjffa"), QStringLiteral("所选积分方式已被删除，请重新选择！")},
    {QStringLiteral("hyjb_dzfa"), QStringLiteral("comyhfa"), QStringLiteral("所选优惠方案已被删除，请重新选择！")}};

} // namespace

// The code is the row's key and can't be changed here: an update looks for it exactly as given.
// Adding compares without case, so with "vip" stored, "VIP" is refused as a duplicate.
EditOutcome saveMemberLevel(const SettingsSession& session, EditMode mode, const MemberLevel& level)
{
    if (!mayEditMemberRules(session)) return EditResult::refused(kNoPageRight);
    const QSqlDatabase& db = session.db;
    const QString code = level.code.trimmed();
    const QString name = level.name.trimmed();
    if (code.isEmpty()) return EditResult::refused(QStringLiteral("级别编号不能为空！"), QStringLiteral("ebh"));
    if (name.isEmpty()) return EditResult::refused(QStringLiteral("级别名称不能为空！"), QStringLiteral("emc"));
    if (EditResult bad = checkTexts({{QStringLiteral("级别编号"), code, 20, QStringLiteral("ebh")},
                                     {QStringLiteral("级别名称"), name, 50, QStringLiteral("emc")}});
        !bad.ok())
        return bad;
    // The position in this list gives the placeholder: code is :a1, the default flag :a5. The
    // update names :a1 last in its text, so it is the numbers that must match, not the order in
    // the statement.
    const QStringList values = {code, name, level.scheme, level.plan, yesNo(level.isDefault)};
    return runEdit(db, "member level save", QStringLiteral("保存失败！"), code, [&](QSqlQuery& q, EditResult& out) {
        if (mode == EditMode::Add) {
            // This PostgreSQL lock conflicts with itself and with writes but lets plain reads
            // through, and it lasts until the transaction ends. Two stations adding the same code
            // therefore run one after the other, and the second finds the first one's row. Without
            // it both could find nothing and insert.
            mustExec(q, QStringLiteral("lock table hyjb in share row exclusive mode"));
            mustOpen(q, QStringLiteral("select 1 from hyjb where upper(hyjb_bh)=upper(:a1)"), {code});
            if (q.next()) {
                out = EditResult::refused(QStringLiteral("此会员类型已存在！不能重复添加。"), QStringLiteral("ebh"));
                return false;
            }
            mustExec(q, QStringLiteral("insert into hyjb (hyjb_bh,hyjb_mc,hyjb_jffa,hyjb_dzfa,hyjb_mr)values(:a1,:a2,:a3,"
                                       ":a4,:a5)"),
                     values);
            // kLevelFields gives, for each column that names another row, the control to focus and
            // the message for a scheme or plan that was deleted after the user chose it.
            return holdNamedRows(q, QStringLiteral("hyjb"), QStringLiteral("hyjb_bh"), code, out, kLevelFields);
        }
        mustExec(q, QStringLiteral("update hyjb set hyjb_mc=:a2,hyjb_jffa=:a3,hyjb_dzfa=:a4,hyjb_mr=:a5\n"
                                   "where hyjb_bh=:a1"),
                 values);
        // PostgreSQL counts a matched row even if its values stay the same, so 0 means that the
        // level is gone and not that nothing was changed.
        if (q.numRowsAffected() != 1) {
            out = EditResult::refused(QStringLiteral("此会员类型已不存在！"));
            return false;
        }
        return holdNamedRows(q, QStringLiteral("hyjb"), QStringLiteral("hyjb_bh"), code, out, kLevelFields);
    });
}

EditOutcome deleteMemberLevel(const SettingsSession& session, const QString& code, const QString& name)
{
    if (!mayEditMemberRules(session)) return EditResult::refused(kNoPageRight);
    const QSqlDatabase& db = session.db;
    return runEdit(db, "member level delete", kDeleteFailed, code, [&](QSqlQuery& q, EditResult& out) {
        // Asked before the delete, so that a refusal leaves the level as it was.
        if (!mayDelete(q, QStringLiteral("hyjb"), QStringLiteral("hyjb_bh"), code, out)) return false;
        mustExec(q, QStringLiteral("delete from hyjb where hyjb_bh=:a1"), {code});
        // Written through the same query, inside the callback: if logging throws, runEdit() sees
        // the failure before the delete counts as done. The name serves the log text only.
        WriteLogOrThrow(q, session.operatorCode(), kDeleted, session.siteCode(), kLogProgram,
                        QStringLiteral("删除名称为") + name + QStringLiteral("的会员类型."), QStringLiteral("N"));
        return true;
    });
}

// ---- Points schemes ---------------------------------------------------------------------

QString excludedKindText(int kind)
{
    // 1 is a dish; any other value is taken as a dish category.
    return kind == 1 ? QStringLiteral("对菜品不积分") : QStringLiteral("对菜类不积分");
}

QStringList pointsKindTexts()
{
    // The positions are the values of PointsScheme::kind and must line up with kPointsKinds: 0
    // amount spent (J), 1 number of visits (C), 2 amount after discount (Z). Reordering one list
    // alone would store a letter next to the wrong text.
    return {QStringLiteral("按消费金额"), QStringLiteral("按消费次数"), QStringLiteral("按折后金额")};
}

namespace {

// An excluded line holds only a code, so its name is looked up here: in cpxl for type '0', in cpzl
// otherwise. The limit keeps a subquery from failing when several rows share the code, and a code
// that matches none gives a null name.
const QString kExcludedSelect = QStringLiteral(
    "select b.Bjfsp_bh,b.Bjfsp_xh,b.Bjfsp_jflx,b.Bjfsp_xmlx,b.Bjfsp_xmbh,"
    "case when b.Bjfsp_xmlx='0' then (select cpxl_mc from cpxl where cpxl_bh=b.Bjfsp_xmbh limit 1) "
    "else (select cpzl_mc from cpzl where Cpzl_bm=b.Bjfsp_xmbh limit 1) end as cpname "
    "from bjfsp b where b.Bjfsp_bh=:a1 order by b.Bjfsp_xh");

// The letters stored in Hyjf_jffs, indexed by kind; loadPointsScheme() turns them back into the
// same index.
const char* const kPointsKinds[] = {"J", "C", "Z"};

} // namespace

PointsScheme loadPointsScheme(const QSqlDatabase& db, const QString& key)
{
    PointsScheme s;
    const ResultRows r = readRows(db, QStringLiteral("select * from hyjf where hyjf_bh=:a1"), {key});
    // An unknown key yields a default PointsScheme with nothing filled in, not an error.
    if (r.isEmpty()) return s;
    auto t = [&](const char* c) { return r.text(0, QString::fromLatin1(c)).trimmed(); };
    s.key = t("hyjf_bh");
    s.name = t("Hyjf_mc");
    s.usable = t("Hyjf_zt") == u"Y";
    const QString kind = t("Hyjf_jffs");
    // Whatever is neither J nor C, an empty column included, loads as 2.
    s.kind = kind == u"J" ? 0 : kind == u"C" ? 1 : 2;
    s.amount = t("Hyjf_je");
    // One column holds the points of either sort, and kind decides which field gets them. With C
    // and a stored 5, visitPoints becomes 5 and points stays unset; with J or Z it is the other
    // way round.
    if (s.kind == 1)
        s.visitPoints = t("Hyjf_cs");
    else
        s.points = t("Hyjf_cs");
    return s;
}

ResultRows excludedItemRows(const QSqlDatabase& db, const QString& scheme)
{
    return readRows(db, kExcludedSelect, {scheme.trimmed()});
}

QList<ExcludedItem> excludedItems(const QSqlDatabase& db, const QString& scheme)
{
    const ResultRows r = excludedItemRows(db, scheme);
    QList<ExcludedItem> out;
    // Each line carries its own key along, so saving it again keeps that key; only lines without
    // one are given a new id.
    for (int i = 0; i < r.size(); ++i)
        out << ExcludedItem{r.text(i, QStringLiteral("Bjfsp_xh")).trimmed(),
                            r.text(i, QStringLiteral("Bjfsp_xmlx")).trimmed() == u"1" ? 1 : 0,
                            r.text(i, QStringLiteral("Bjfsp_xmbh")).trimmed(), r.text(i, QStringLiteral("cpname"))};
    return out;
}

// Returns the message to show, or an empty string when the item may be added.
QString excludedItemRefusal(const QList<ExcludedItem>& lines, const ExcludedItem& item)
{
    if (item.code.trimmed().isEmpty()) return QStringLiteral("不积分项目不能为空！");
    // Only the new item's code is trimmed for the comparison. The codes in `lines` must already be
    // trimmed, as excludedItems() delivers them.
    for (const ExcludedItem& l : lines)
        if (l.code == item.code.trimmed()) return QStringLiteral("此不参与积分的项目已经存在！");
    return QString();
}

namespace {

// Used both for the lines as loaded and for the check at save, so the two results compare column
// by column. The sort by line key keeps unchanged lines in the same order; without it they could
// look changed.
const QString kExcludedLinesSql = QStringLiteral(
    "select Bjfsp_xh,Bjfsp_xmlx,Bjfsp_xmbh,Bjfsp_jflx from bjfsp where Bjfsp_bh=:a1 order by Bjfsp_xh");
// Plays the same double part for count cards. A column added to the card's lines belongs here too,
// or another station's change to it would go unnoticed.
const QString kCountCardLinesSql = QStringLiteral(
    "select jsjcmx_xh,jsjcmx_cpbh,jsjcmx_cpmc,Jsjcmx_jsjc,Jsjcmx_xsxc,Jsjcmx_dcsl,Jsjcmx_zsl,Jsjcmx_ts,Jsjcmx_dcxz "
    "from jsjcmx where jsjcmx_bh=:a1 order by jsjcmx_xh");

} // namespace

// The snapshot that savePointsScheme() takes as `loaded`. Read it no later than the lines shown in
// the editor: a change made between the two reads would otherwise be in the snapshot and escape
// the check.
LineRows excludedLinesAsLoaded(const QSqlDatabase& db, const QString& scheme)
{
    return readLineRows(db, kExcludedLinesSql, {scheme.trimmed()});
}

// The matching snapshot for saveCountCard(). The item name is part of it because a card line
// stores its own copy of that name.
LineRows countCardLinesAsLoaded(const QSqlDatabase& db, const QString& card)
{
    return readLineRows(db, kCountCardLinesSql, {card.trimmed()});
}

// For an existing scheme `loaded` must be what excludedLinesAsLoaded() gave when editing began;
// when adding, it is not looked at. The cheap checks on the typed fields come first, so a typing
// mistake is answered before any lock is taken.
EditOutcome savePointsScheme(const SettingsSession& session, EditMode mode, const PointsScheme& s,
                             const QList<ExcludedItem>& lines, const LineRows& loaded)
{
    if (!mayEditMemberRules(session)) return EditResult::refused(kNoPageRight);
    const QSqlDatabase& db = session.db;
    const QString name = s.name.trimmed();
    if (name.isEmpty()) return EditResult::refused(QStringLiteral("方式名称不能为空！"), QStringLiteral("emc"));
    const bool visits = s.kind == 1;
    if (EditResult bad = checkTexts({{QStringLiteral("方式名称"), name, 50, QStringLiteral("emc")}}); !bad.ok())
        return bad;
    // Kept as text, read by the desk as amounts to the fen: nothing typed is
    // rounded there unseen.
    Money typedNumber;
    // A scheme by visits awards points without regard to the sum, so the amount is checked for the
    // other two kinds alone. The parsed number is dropped, because the text is what gets stored.
    if (!visits)
        if (EditResult bad = checkAmount({QStringLiteral("消费金额"), s.amount.trimmed(), QStringLiteral("eje")}, &typedNumber);
            !bad.ok())
            return bad;
    // Visits and amounts have separate edit fields for the points; the one in use is checked, and
    // its control is named for the focus.
    if (EditResult bad = checkAmount({QStringLiteral("积分分值"), (visits ? s.visitPoints : s.points).trimmed(),
                                      visits ? QStringLiteral("efz1") : QStringLiteral("efz")},
                                     &typedNumber);
        !bad.ok())
        return bad;
    // A field that holds no number is refused like one that holds 0, so the
    // desk never meets a scheme it cannot read.
    if (visits && !positive(s.visitPoints))
        return EditResult::refused(QStringLiteral("积分分值有误！"), QStringLiteral("efz1"));
    // Kinds 0 and 2 award points per amount spent, so the amount and the points must both be above
    // zero.
    if (!visits && !positive(s.amount))
        return EditResult::refused(QStringLiteral("消费金额有误！"), QStringLiteral("eje"));
    if (!visits && !positive(s.points))
        return EditResult::refused(QStringLiteral("积分分值有误！"), QStringLiteral("efz"));
    // Keeps the index within the three entries of kPointsKinds and pointsKindTexts(): -1 becomes 0
    // and 7 becomes 2. It can't turn another kind into 1, so `visits` still agrees with it.
    const int kind = qBound(0, s.kind, 2);
    const QString points = (visits ? s.visitPoints : s.points).trimmed();
    const QString amount = s.amount.trimmed();
    // The readable form of the rule, stored beside its numbers. Amount 10 with points 1 gives
    // 每消费10元积1分; by visits, points 5 gives 每次消费积5分.
    const QString rule = visits ? QStringLiteral("每次消费积") + points + QStringLiteral("分")
                                : QStringLiteral("每消费") + amount + QStringLiteral("元积") + points + QStringLiteral("分");
    // Settled before the edit starts, because the name check, the lines and runEdit() itself all
    // need the key, for a new scheme too.
    const QString key = mode == EditMode::Add ? NewId(db) : s.key;
    // Works on a copy, as the caller's list is const. Lines that already have a key keep it,
    // though their rows are deleted and inserted again below.
    QList<ExcludedItem> keyed = lines;
    for (ExcludedItem& l : keyed)
        if (l.key.isEmpty()) l.key = NewId(db);
    // These are :a1 to :a8 for both the insert and the update; a column added to one statement
    // needs its place here and in the other. The letter and the text of the kind are both stored,
    // from the same index.
    const QStringList values = {key,
                                name,
                                yesNo(s.usable),
                                QString::fromLatin1(kPointsKinds[kind]),
                                pointsKindTexts().at(kind),
                                amount,
                                points,
                                rule};
    return runEdit(db, "points scheme save", QStringLiteral("添加积分方式失败！"), key, [&](QSqlQuery& q, EditResult& out) {
        // Taken when changing as well as when adding: a rename can collide with another scheme's
        // name just as a new one can, and the comparison of the lines below relies on saves
        // running one at a time.
        mustExec(q, QStringLiteral("lock table hyjf in share row exclusive mode"));
        // The scheme's own row is left out, so saving without a new name is no duplicate. When
        // adding, the key is fresh and leaves out nothing.
        mustOpen(q, QStringLiteral("select 1 from hyjf where Hyjf_mc=:a1 and hyjf_bh<>:a2"), {name, key});
        if (q.next()) {
            out = EditResult::refused(QStringLiteral("此积分方式名称已存在！"), QStringLiteral("emc"));
            return false;
        }
        if (mode == EditMode::Add) {
            mustExec(q, QStringLiteral("insert into hyjf (hyjf_bh,Hyjf_mc,Hyjf_zt,Hyjf_jffs,Hyjf_jffsmc,Hyjf_je,Hyjf_cs,"
                                       "Hyjf_bz) values(:a1,:a2,:a3,:a4,:a5,:a6,:a7,:a8)"),
                     values);
        } else {
            mustExec(q, QStringLiteral("update hyjf set hyjf_mc=:a2,hyjf_zt=:a3,Hyjf_jffs=:a4,Hyjf_jffsmc=:a5,Hyjf_je=:a6,"
                                       "Hyjf_cs=:a7,Hyjf_bz=:a8 where hyjf_bh=:a1"),
                     values);
            // Without this test a scheme deleted at another station would seem saved, and its
            // lines would be inserted with no scheme to belong to.
            if (q.numRowsAffected() != 1) {
                out = EditResult::refused(QStringLiteral("此积分方式已不存在！"));
                return false;
            }
            // the table lock above orders the saves: the lines are those the editor loaded, or another station's
            if (!linesAsLoaded(q, kExcludedLinesSql, {key}, loaded, QStringLiteral("积分方式"), out)) return false;
            // Has to follow the comparison with the loaded lines, which would otherwise find an
            // emptied table. A new scheme has a fresh key and so no lines to remove.
            mustExec(q, QStringLiteral("delete from bjfsp where Bjfsp_bh=:a1"), {key});
        }
        // The whole list is written again, so a line the user removed is simply not inserted. The
        // kind goes in twice, as its number and as its text.
        for (const ExcludedItem& l : keyed)
            mustExec(q, QStringLiteral("insert into bjfsp(Bjfsp_xh,Bjfsp_bh,Bjfsp_xmlx,Bjfsp_jflx,Bjfsp_xmbh) "
                                       "values(:a1,:a2,:a3,:a4,:a5)"),
                     {l.key, key, QString::number(l.kind), excludedKindText(l.kind), l.code});
        // Runs after the inserts because it looks the lines up by the scheme's key.
        return holdNamedRows(q, QStringLiteral("bjfsp"), QStringLiteral("bjfsp_bh"), key, out);
    });
}

EditOutcome deletePointsScheme(const SettingsSession& session, const QString& key, const QString& name)
{
    if (!mayEditMemberRules(session)) return EditResult::refused(kNoPageRight);
    const QSqlDatabase& db = session.db;
    return runEdit(db, "points scheme delete", QStringLiteral("删除积分信息失败！"), key,
                   [&](QSqlQuery& q, EditResult& out) {
        // Asked before either delete, so a refusal leaves both the scheme and its lines in place.
        if (!mayDelete(q, QStringLiteral("hyjf"), QStringLiteral("hyjf_bh"), key, out)) return false;
        // Lines go first, so at no step does a line refer to a scheme that is already gone.
        mustExec(q, QStringLiteral("delete from bjfsp where Bjfsp_bh=:a1"), {key});
        mustExec(q, QStringLiteral("delete from hyjf where hyjf_bh=:a1"), {key});
        WriteLogOrThrow(q, session.operatorCode(), kDeleted, session.siteCode(), kLogProgram,
                        QStringLiteral("删除名称为") + name + QStringLiteral("的服积分信息."), QStringLiteral("N"));
        return true;
    });
}

// ---- Top-up bonus -----------------------------------------------------------------------

BonusSettings loadBonusSettings(const QSqlDatabase& db)
{
    BonusSettings b;
    const ResultRows r = readRows(db, QStringLiteral("select * from param"));
    // Without a row in param the defaults of BonusSettings apply; saving creates the row.
    if (r.isEmpty()) return b;
    // A means one fixed ratio and B the stepped schemes. Any other value leaves both flags false,
    // which means no bonus, and is saved as N.
    const QString mode = r.text(0, QStringLiteral("param_zdff")).trimmed();
    b.fixedRatio = mode == u"A";
    b.schemes = mode == u"B";
    b.editable = r.text(0, QStringLiteral("param_xg")).trimmed() == u"Y";
    b.ratio = r.text(0, QStringLiteral("param_zdbl")).trimmed();
    return b;
}

EditOutcome saveBonusSettings(const SettingsSession& session, const BonusSettings& b)
{
    if (!mayEditMemberRules(session)) return EditResult::refused(kNoPageRight);
    const QSqlDatabase& db = session.db;
    // An empty ratio is stored as 1, which leaves a top-up unchanged when multiplied by it.
    const QString ratio = b.ratio.trimmed().isEmpty() ? QStringLiteral("1") : b.ratio.trimmed();
    // the desk and the membership program multiply by it: it must be a number
    if (EditResult bad = checkTexts({{QStringLiteral("折兑比例"), ratio, 20, QStringLiteral("EBL")}});
        !bad.ok())
        return bad;
    // Comes before the test of the places, so text that is no number gets the general message;
    // what reaches the next test is a readable ratio that may only be too fine.
    if (!positive(ratio)) return EditResult::refused(QStringLiteral("折兑比例有误！"), QStringLiteral("EBL"));
    if (!keptExactly(ratio))
        return EditResult::refused(QStringLiteral("折兑比例最多只能有%1位小数！").arg(kRatioPlaces), QStringLiteral("EBL"));
    // If both flags are set, the schemes win. loadBonusSettings() sets at most one of them.
    const QString mode = b.schemes ? QStringLiteral("B") : b.fixedRatio ? QStringLiteral("A") : QStringLiteral("N");
    const QStringList values = {mode, ratio, yesNo(b.editable)};
    return runEdit(db, "top-up bonus save", QStringLiteral("保存失败！"), mode, [&](QSqlQuery& q, EditResult&) {
        // Covers the update and the insert together: without it two stations could both find no
        // row and each insert one.
        mustExec(q, QStringLiteral("lock table param in share row exclusive mode"));
        // There is no where clause because param is used as a table of one row. Only these three
        // columns are set, so the other settings in that row stay as they are.
        mustExec(q, QStringLiteral("update param set param_zdff=:a1,param_zdbl=:a2,param_xg=:a3"), values);
        // Nothing updated means the table is still empty, so the row is created with the same
        // values.
        if (q.numRowsAffected() == 0)
            mustExec(q, QStringLiteral("insert into param(param_zdff,param_zdbl,param_xg)values(:a1,:a2,:a3)"), values);
        return true;
    });
}

ResultRows bonusSchemeRows(const QSqlDatabase& db)
{
    return readRows(db, QStringLiteral("select * from zdff order by zdff_bh"));
}

EditOutcome saveBonusScheme(const SettingsSession& session, EditMode mode, const BonusScheme& s)
{
    if (!mayEditMemberRules(session)) return EditResult::refused(kNoPageRight);
    const QSqlDatabase& db = session.db;
    const QString name = s.name.trimmed();
    // An empty field becomes "0", so it meets the refusal for a zero amount below.
    const QString paid = s.paid.trimmed().isEmpty() ? QStringLiteral("0") : s.paid.trimmed();
    const QString credited = s.credited.trimmed().isEmpty() ? QStringLiteral("0") : s.credited.trimmed();
    if (name.isEmpty()) return EditResult::refused(QStringLiteral("方案名称不能为空！"), QStringLiteral("emc"));
    if (EditResult bad = checkTexts({{QStringLiteral("方案名称"), name, 50, QStringLiteral("emc")}}); !bad.ok())
        return bad;
    // The desk compares a top-up with the step to the fen: a step is an
    // amount of money, never rounded into another.
    Money paidAmount, creditedAmount;
    if (EditResult bad = checkAmount({QStringLiteral("充值金额"), paid, QStringLiteral("eje")}, &paidAmount); !bad.ok())
        return bad;
    if (EditResult bad = checkAmount({QStringLiteral("折兑金额"), credited, QStringLiteral("ezd")}, &creditedAmount);
        !bad.ok())
        return bad;
    // "00" is as much 0 as "0": a step of nothing is refused whatever its spelling
    if (paidAmount <= Money()) return EditResult::refused(QStringLiteral("充值金额不能为0！"), QStringLiteral("eje"));
    // Tests the parsed amount, so 0.00 is refused like 0.
    if (creditedAmount <= Money()) return EditResult::refused(QStringLiteral("折兑金额不能为0！"), QStringLiteral("ezd"));
    // A new scheme gets its own id; when changing, s.key must name the stored row.
    const QString key = mode == EditMode::Add ? NewId(db) : s.key;
    // The texts are stored as typed, with "0" for an empty field ruled out by the checks above;
    // paidAmount and creditedAmount serve those checks alone.
    const QStringList values = {key, name, paid, credited};
    return runEdit(db, "bonus scheme save", QStringLiteral("操作失败"), key, [&](QSqlQuery& q, EditResult& out) {
        // Names of bonus schemes are not compared with each other, so there is no check that a
        // table lock would have to protect.
        if (mode == EditMode::Add) {
            mustExec(q, QStringLiteral("insert into zdff(zdff_bh,zdff_mc,zdff_czje,zdff_zdjj)values(:a1,:a2,:a3,:a4)"),
                     values);
            return true;
        }
        mustExec(q, QStringLiteral("update zdff set zdff_mc=:a2,zdff_czje=:a3,zdff_zdjj=:a4\nwhere zdff_bh=:a1"), values);
        // 0 rows means that the scheme was deleted elsewhere while it was being edited.
        if (q.numRowsAffected() != 1) {
            out = EditResult::refused(QStringLiteral("此折兑方案已不存在！"));
            return false;
        }
        return true;
    });
}

EditOutcome deleteBonusScheme(const SettingsSession& session, const QString& key)
{
    if (!mayEditMemberRules(session)) return EditResult::refused(kNoPageRight);
    const QSqlDatabase& db = session.db;
    return runEdit(db, "bonus scheme delete", kDeleteFailed, key, [&](QSqlQuery& q, EditResult&) {
        // The number of rows is not checked: a scheme already deleted at another station counts as
        // deleted here too.
        mustExec(q, QStringLiteral("delete from zdff where zdff_bh=:a1"), {key});
        return true;
    });
}

// ---- Count cards --------------------------------------------------------------------------

ResultRows countCardRows(const QSqlDatabase& db)
{
    return readRows(db, QStringLiteral("select * from jsjc order by jsjc_bh"));
}

ResultRows countCardItemRows(const QSqlDatabase& db, const QString& card)
{
    return readRows(db, QStringLiteral("select * from jsjcmx where jsjcmx_bh=:a1 order by jsjcmx_bh,jsjcmx_xh"), {card});
}

QList<CountCardItem> countCardItems(const QSqlDatabase& db, const QString& card)
{
    const ResultRows r = countCardItemRows(db, card);
    QList<CountCardItem> out;
    for (int i = 0; i < r.size(); ++i) {
        auto t = [&](const char* c) { return r.text(i, QString::fromLatin1(c)).trimmed(); };
        CountCardItem l;
        l.key = t("jsjcmx_xh");
        l.itemCode = t("jsjcmx_cpbh");
        l.itemName = t("jsjcmx_cpmc");
        // JS marks a timed item, and saving writes JC for the rest; whatever isn't JS loads as
        // counted.
        l.timed = t("Jsjcmx_jsjc") == u"JS";
        l.limited = t("Jsjcmx_xsxc") == u"Y";
        l.quantity = t("Jsjcmx_zsl");
        l.days = t("Jsjcmx_ts");
        l.perSwipeLimit = t("Jsjcmx_dcxz") == u"Y";
        // With the limit off, saving stores 0 here, so such a line comes back with 0 and not with
        // what was once typed.
        l.perSwipe = t("Jsjcmx_dcsl");
        out << l;
    }
    return out;
}

// The code is the key of the card and of its lines, so an edit can't change it. `loaded` must come
// from countCardLinesAsLoaded() for the same card and matters only when changing. The items are
// checked before any lock is taken, and the first bad one ends the save.
EditOutcome saveCountCard(const SettingsSession& session, EditMode mode, const CountCard& card,
                          const QList<CountCardItem>& items, const LineRows& loaded)
{
    if (!mayEditMemberRules(session)) return EditResult::refused(kNoPageRight);
    const QSqlDatabase& db = session.db;
    const QString code = card.code.trimmed();
    const QString name = card.name.trimmed();
    const QString minimum = card.minimum.trimmed();
    if (code.isEmpty()) return EditResult::refused(QStringLiteral("卡类编号不能为空"), QStringLiteral("ebh"));
    if (name.isEmpty()) return EditResult::refused(QStringLiteral("卡类名称不能为空"), QStringLiteral("emc"));
    if (minimum.isEmpty()) return EditResult::refused(QStringLiteral("开卡金额不能为空"), QStringLiteral("eje"));
    if (EditResult bad = checkTexts({{QStringLiteral("次卡编码"), code, 20, QStringLiteral("ebh")},
                                     {QStringLiteral("次卡名称"), name, 50, QStringLiteral("emc")}});
        !bad.ok())
        return bad;
    // the renewal reads these as whole counts: what it could not read is refused here
    for (const CountCardItem& l : items) {
        // Starts the message with the item's name, since a card can hold many lines: a bad number
        // of days reads 次卡项目“…”的有效天数有误！
        const QString line = QStringLiteral("次卡项目“%1”的").arg(l.itemName.trimmed());
        // With the limit off, an empty text stands in for the per-swipe count, so leftovers in
        // that field can't block the save. This relies on settingCount() accepting an empty text;
        // otherwise every line without the limit would be refused.
        const std::pair<QString, QString> counts[] = {{QStringLiteral("可刷数量"), l.quantity},
                                                      {QStringLiteral("有效天数"), l.days},
                                                      {QStringLiteral("单次刷卡可扣数量"), l.perSwipeLimit ? l.perSwipe : QString()}};
        for (const auto& [caption, text] : counts) {
            // The control name is empty because the value sits in a line and not in a field of its
            // own; tellRefusal() then leaves the focus alone.
            if (EditResult bad = checkTexts({{line + caption, text.trimmed(), 20, QString()}}); !bad.ok())
                return bad;
            if (!hotel::members::settingCount(text))
                return EditResult::refused(line + caption + QStringLiteral("有误！"));
        }
    }
    // renewals are made in multiples of it: it must be an amount
    // kept as text, read as an amount to the fen: nothing typed is rounded there
    Money min;
    // The parsed value is used no further; what is stored is the trimmed text.
    if (EditResult bad = checkAmount({QStringLiteral("最低充值"), minimum, QStringLiteral("eje"), true, false, 2,
                                      QStringLiteral("最低充值有误！")},
                                     &min);
        !bad.ok())
        return bad;
    // Any state but 1 becomes 0, usable. The stored number and text both come from this one value,
    // so they can't disagree.
    const int state = card.state == 1 ? 1 : 0;
    const QString stateText = state == 1 ? QStringLiteral("停用") : QStringLiteral("可用");
    // As with points schemes, lines that have a key keep it and new ones get an id before the edit
    // starts.
    QList<CountCardItem> keyed = items;
    for (CountCardItem& l : keyed)
        if (l.key.isEmpty()) l.key = NewId(db);
    return runEdit(db, "count card save", QStringLiteral("保存计次计时卡失败！"), code, [&](QSqlQuery& q, EditResult& out) {
        // Needed in both modes: codes and names are compared with the other cards below, and the
        // lines with those loaded, so no other save may come in between.
        mustExec(q, QStringLiteral("lock table jsjc in share row exclusive mode"));
        if (mode == EditMode::Add) {
            // A new card is refused when its code is taken, whatever the case, or when its name is
            // taken exactly as written.
            mustOpen(q, QStringLiteral("select 1 from jsjc where upper(jsjc_bh)=upper(:a1) or jsjc_mc=:a2"), {code, name});
            if (q.next()) {
                out = EditResult::refused(QStringLiteral("卡类编号不能重复！"), QStringLiteral("ebh"));
                return false;
            }
            mustExec(q, QStringLiteral("insert into jsjc (jsjc_bh,jsjc_mc,Jsjc_kkje,Jsjc_zt,Jsjc_ztbj)values(:a1,:a2,:a3,:a4,"
                                       ":a5)"),
                     {code, name, minimum, stateText, QString::number(state)});
        } else {
            // names are unique among the cards, so the desk's lists never show two alike
            mustOpen(q, QStringLiteral("select 1 from jsjc where jsjc_mc=:a1 and jsjc_bh<>:a2"), {name, code});
            if (q.next()) {
                out = EditResult::refused(QStringLiteral("卡类名称不能重复！"), QStringLiteral("emc"));
                return false;
            }
            // The values are numbered afresh: the code is :a5 here but :a1 in the insert, so the
            // two lists can't be swapped or shared.
            mustExec(q, QStringLiteral("update jsjc set jsjc_mc=:a1,Jsjc_kkje=:a2,Jsjc_zt=:a3,Jsjc_ztbj=:a4 where "
                                       "jsjc_bh=:a5"),
                     {name, minimum, stateText, QString::number(state), code});
            // Returning here keeps the lines below from being written for a card that no longer
            // exists.
            if (q.numRowsAffected() != 1) {
                out = EditResult::refused(QStringLiteral("此计次计时卡已不存在！"));
                return false;
            }
            // the table lock above orders the saves: the lines are those the editor loaded, or another station's
            if (!linesAsLoaded(q, kCountCardLinesSql, {code}, loaded, QStringLiteral("计次计时卡"), out)) return false;
        }
        // Runs for a new card too. Its code is typed and not generated, so lines left under the
        // same code would otherwise join the new card.
        mustExec(q, QStringLiteral("delete from jsjcmx where jsjcmx_bh=:a1"), {code});
        // The values follow the column list, where the per-swipe count comes before the total
        // quantity and the days. Without the limit, 0 is stored for the per-swipe count whatever
        // the field holds. countCardItems() reads the same marks back: JS or JC, Y or N.
        for (const CountCardItem& l : keyed)
            mustExec(q, QStringLiteral("insert into jsjcmx (jsjcmx_xh,jsjcmx_bh,jsjcmx_cpbh,jsjcmx_cpmc,Jsjcmx_jsjc,"
                                       "Jsjcmx_xsxc,Jsjcmx_dcsl,Jsjcmx_zsl,Jsjcmx_ts,Jsjcmx_dcxz)values(:a1,:a2,:a3,:a4,"
                                       ":a5,:a6,:a7,:a8,:a9,:a10)"),
                     {l.key, code, l.itemCode, l.itemName, l.timed ? QStringLiteral("JS") : QStringLiteral("JC"),
                      yesNo(l.limited), l.perSwipeLimit ? l.perSwipe.trimmed() : QStringLiteral("0"),
                      l.quantity.trimmed(), l.days.trimmed(), yesNo(l.perSwipeLimit)});
        // Comes last, since it finds the lines by the card's code and they must be in the table by
        // then.
        return holdNamedRows(q, QStringLiteral("jsjcmx"), QStringLiteral("jsjcmx_bh"), code, out);
    });
}

EditOutcome deleteCountCard(const SettingsSession& session, const QString& code, const QString& name)
{
    if (!mayEditMemberRules(session)) return EditResult::refused(kNoPageRight);
    const QSqlDatabase& db = session.db;
    return runEdit(db, "count card delete", QStringLiteral("删除计次计时信息失败！"), code,
                   [&](QSqlQuery& q, EditResult& out) {
        // Has to pass before anything is removed, so a refused card keeps all its lines.
        if (!mayDelete(q, QStringLiteral("jsjc"), QStringLiteral("jsjc_bh"), code, out)) return false;
        // The lines are found by the card's code and go before the card, so none is left pointing
        // at a missing one.
        mustExec(q, QStringLiteral("delete from jsjcmx where jsjcmx_bh=:a1"), {code});
        mustExec(q, QStringLiteral("delete from jsjc where jsjc_bh=:a1"), {code});
        // Records the name passed in by the caller, as the card's row has been deleted by now.
        WriteLogOrThrow(q, session.operatorCode(), kDeleted, session.siteCode(), kLogProgram,
                        QStringLiteral("删除名称为") + name + QStringLiteral("的计次计时信息."), QStringLiteral("N"));
        return true;
    });
}

} // namespace lume::settings
