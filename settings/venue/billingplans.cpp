// Reads and writes of the room billing plans.
#include "settings/venue/billingplans.h"

#include <QHash>
#include <QSqlQuery>
#include <QTime>

#include "foundation/base/money.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/onetransaction.h"
#include "foundation/db/routines.h"
#include "hotel/numbering/numbers.h"
#include "settings/domain/pages.h"
#include "settings/domain/settingssession.h"

namespace lume::settings {

namespace {

// Surrounding blanks are allowed, but empty text, a fraction such as "1.5" or a negative number is
// refused, while "0" passes. Callers store the trimmed text itself, not the number parsed here.
bool isMinutes(const QString& t)
{
    bool ok = false;
    const int n = t.trimmed().toInt(&ok);
    return ok && n >= 0;
}

// An amount of a plan: any bad text gets the plan's own notice, a number
// too large the message naming its field.
EditResult checkPlanAmount(const QString& text, const QString& notice, const QString& caption, const QString& field)
{
    // The parsed amount is thrown away, since only the verdict matters here. The save functions
    // parse the same text again when they build the values to store.
    Money amount;
    return checkAmount({caption, text, field, true, false, 2, notice}, &amount);
}

// Seconds are required: "08:30:00" passes, while "08:30", "24:00:00" and empty text are refused.
bool isTimeOfDay(const QString& t)
{
    return QTime::fromString(t.trimmed(), QStringLiteral("HH:mm:ss")).isValid();
}

// The loaders compare with "Y", so a column holding anything else, empty included, reads back as
// false.
QString yesNo(bool b) { return b ? QStringLiteral("Y") : QStringLiteral("N"); }

} // namespace

// Maps a dialog box's field name to its caption, for hourly and whole-day plans alike. A field
// that is not listed gives an empty string, so a new box whose refusal is built from its caption
// needs an entry here. The time boxes have none, as their refusals use a fixed text.
QString planFieldCaption(const QString& field)
{
    static const QHash<QString, QString> captions = {
        {QStringLiteral("emc"), QStringLiteral("方案名称")},       {QStringLiteral("efd"), QStringLiteral("封顶费用")},
        {QStringLiteral("efz1"), QStringLiteral("首段分钟数")},
        {QStringLiteral("eje1"), QStringLiteral("首段金额")},      {QStringLiteral("efz2"), QStringLiteral("次段分钟数")},
        {QStringLiteral("eje2"), QStringLiteral("次段金额")},      {QStringLiteral("edw"), QStringLiteral("每单位分钟数")},
        {QStringLiteral("ejg"), QStringLiteral("每单位金额")},     {QStringLiteral("ejbdw"), QStringLiteral("基本计费单位")},
        {QStringLiteral("exhfz"), QStringLiteral("循环计费分钟数")}, {QStringLiteral("efdje"), QStringLiteral("循环封顶金额")},
        {QStringLiteral("ezdfz"), QStringLiteral("转全天分钟数")}, {QStringLiteral("efz5"), QStringLiteral("宽限分钟数")},
        {QStringLiteral("eksjf"), QStringLiteral("开始计费分钟数")}, {QStringLiteral("eje5"), QStringLiteral("加收金额")}};
    return captions.value(field);
}

// ---- Hourly plans -----------------------------------------------------------------

ResultRows hourlyPlanRows(const QSqlDatabase& db)
{
    return readRows(db, QStringLiteral("select * from jsfa order by jsfa_bh"));
}

// Fills the plan with text ready for the dialog's boxes. If no row has this key, the plan comes
// back as constructed and no error is raised.
HourlyPlan loadHourlyPlan(const QSqlDatabase& db, const QString& key)
{
    HourlyPlan p;
    const ResultRows r = readRows(db, QStringLiteral("select * from jsfa where jsfa_bh=:a1"), {key});
    if (r.isEmpty()) return p;
    auto t = [&](const char* c) { return r.text(0, QString::fromLatin1(c)).trimmed(); };
    // Amounts come back as "12.00"; the dialog's fields take whole numbers.
    auto a = [&](const char* c) {
        // The text goes through Money first so that every stored form ends up with the same
        // decimals before the ending is tested. Only an exact ".00" is cut: "12.00" becomes "12",
        // but "12.50" stays as it is.
        QString s = Money::parse(t(c)).toString();
        if (s.endsWith(QStringLiteral(".00"))) s.chop(3);
        return s;
    };
    p.key = t("jsfa_bh");
    p.name = t("jsfa_mc");
    p.cap = a("Jsfa_zgxf");
    // An empty state becomes -1 to keep it apart from a stored 0, which toInt alone would not do.
    // The save writes the number as it stands, so a -1 left unchanged is stored as -1.
    p.state = t("jsfa_zt").isEmpty() ? -1 : t("jsfa_zt").toInt();
    p.firstMinutes = t("Jsfa_fz1");
    p.firstAmount = a("Jsfa_je1");
    p.secondMinutes = t("Jsfa_fz2");
    p.secondAmount = a("Jsfa_je2");
    p.unitMinutes = t("Jsfa_dw");
    p.unitAmount = a("Jsfa_jg");
    p.basicUnit = t("Jsfa_jbdw");
    p.shortAsHour = t("Jsfa_bzjf") == u"Y";
    p.cyclic = t("Jsfa_xhjf") == u"Y";
    p.cycleMinutes = t("Jsfa_xhfz");
    p.cycleCap = a("Jsfa_fdje");
    p.toWholeDay = t("Jsfa_zqtbj") == u"Y";
    p.toWholeDayMinutes = t("Jsfa_zqtfz");
    // The save refuses an empty time, so a row without one is shown as midnight, which the save in
    // turn counts as no time condition.
    p.toWholeDayTime = t("Jsfa_zqtsj").isEmpty() ? QStringLiteral("00:00:00") : t("Jsfa_zqtsj");
    return p;
}

// Checks all the typed text first and opens the database edit only when it is sound. The name
// comparison has to wait for the edit, because it is valid only under the table lock. A refusal
// carries the field name of the box at fault where there is one.
EditOutcome saveHourlyPlan(const SettingsSession& session, EditMode mode, const HourlyPlan& p)
{
    // The right to the page is tested again on each save and delete, so these functions do not
    // depend on the caller having done it.
    if (const QString no = pageRefusal(kBillingPlansPage, session.account); !no.isEmpty())
        return EditResult::refused(no);
    const QSqlDatabase& db = session.db;
    const QString name = p.name.trimmed();
    if (name.isEmpty()) return EditResult::refused(QStringLiteral("方案名称不能为空!"), QStringLiteral("emc"));
    if (EditResult typed = checkTexts({{QStringLiteral("方案名称"), name, 100, QStringLiteral("emc")}}); !typed.ok())
        return typed;
    // Each refusal names its field by the caption its box carries.
    struct Check { const QString& text; bool amount; const char* field; };
    // The order of the rows decides which box is reported when several are wrong. The texts are
    // held by reference into the plan, which outlives this array. Minutes listed here may not be
    // blank, because isMinutes refuses empty text.
    const Check checks[] = {
        {p.cap, true, "efd"},           {p.firstMinutes, false, "efz1"}, {p.firstAmount, true, "eje1"},
        {p.secondMinutes, false, "efz2"}, {p.secondAmount, true, "eje2"}, {p.unitMinutes, false, "edw"},
        {p.unitAmount, true, "ejg"},    {p.basicUnit, false, "ejbdw"},   {p.cycleMinutes, false, "exhfz"},
        {p.cycleCap, true, "efdje"},
    };
    for (const Check& c : checks) {
        const QString field = QString::fromLatin1(c.field);
        // The message is the caption plus a fixed ending, so a bad "efd" gives "封顶费用有误!".
        const QString wrong = planFieldCaption(field) + QStringLiteral("有误!");
        if (!c.amount && !isMinutes(c.text)) return EditResult::refused(wrong, field);
        if (c.amount)
            if (EditResult a = checkPlanAmount(c.text, wrong, planFieldCaption(field), field); !a.ok()) return a;
    }
    // Unlike the other minutes, these may be left blank and then count as 0. The substitution must
    // come before the isMinutes test, and the substituted text is also what gets stored.
    const QString conversionMinutes = p.toWholeDayMinutes.trimmed().isEmpty() ? QStringLiteral("0")
                                                                                : p.toWholeDayMinutes.trimmed();
    if (!isMinutes(conversionMinutes))
        return EditResult::refused(planFieldCaption(QStringLiteral("ezdfz")) + QStringLiteral("有误!"), QStringLiteral("ezdfz"));
    const QString time = p.toWholeDayTime.trimmed();
    if (!isTimeOfDay(time)) return EditResult::refused(QStringLiteral("时间有误!"), QStringLiteral("ezdsj"));
    // Derived on each save and not read back by loadHourlyPlan: "0" with 00:00:00 gives N, while
    // "90" with 00:00:00, or "0" with 12:00:00, gives Y. It does not look at the toWholeDay flag,
    // which is stored separately.
    const bool anyCondition = conversionMinutes.toInt() != 0 || time != u"00:00:00";
    // A plan being added has no key yet, so a new one is drawn. It is needed before the edit
    // starts, as both the edit and the name comparison take it.
    const QString key = mode == EditMode::Add ? NewId(db) : p.key;
    auto m = [](const QString& t) { return Money::parse(t).toString(); };
    // These 18 values must keep the column order of both statements below. Note that the two
    // segment minutes stand together before the two segment amounts. The key is left out because
    // the insert wants it first and the update wants it last.
    const QStringList values = {
        name, m(p.cap), QString::number(p.state), p.firstMinutes.trimmed(), p.secondMinutes.trimmed(),
        m(p.firstAmount), m(p.secondAmount), p.unitMinutes.trimmed(), m(p.unitAmount), p.basicUnit.trimmed(),
        yesNo(p.shortAsHour), yesNo(p.cyclic), p.cycleMinutes.trimmed(), m(p.cycleCap), yesNo(p.toWholeDay),
        yesNo(anyCondition), conversionMinutes, time};
    return runEdit(db, "hourly plan save", QStringLiteral("操作失败"), key, [&](QSqlQuery& q, EditResult& out) {
        // This lock mode conflicts with itself and with ordinary writes, but lets plain reads go
        // on. Without it, two stations could both find a name free and then both store it.
        mustExec(q, QStringLiteral("lock table jsfa in share row exclusive mode"));
        // Upper and lower case count as the same name. The plan's own row is left out, otherwise
        // saving a plan without renaming it would be refused as a duplicate.
        mustOpen(q, QStringLiteral("select * from jsfa where jsfa_bh<>:a1 and upper(jsfa_mc)=upper(:a2)"), {key, name});
        if (q.next()) {
            out = EditResult::refused(QStringLiteral("计时方案名称重复！"), QStringLiteral("emc"));
            return false;
        }
        if (mode == EditMode::Add) {
            // The key goes in front, so it becomes :a1 and the 18 values follow as :a2 to :a19.
            mustExec(q, QStringLiteral(
                "insert into jsfa(jsfa_bh,jsfa_mc,Jsfa_zgxf,jsfa_zt,Jsfa_fz1,Jsfa_fz2,Jsfa_je1,Jsfa_je2,Jsfa_dw,Jsfa_jg,"
                "Jsfa_jbdw,Jsfa_bzjf, Jsfa_xhjf,Jsfa_xhfz,Jsfa_fdje,Jsfa_zqtbj,Jsfa_zqttj,Jsfa_zqtfz,Jsfa_zqtsj) "
                "values(:a1,:a2,:a3,:a4,:a5,:a6,:a7,:a8,:a9,:a10,:a11,:a12,:a13,:a14,:a15,:a16,:a17,:a18,:a19)"),
                QStringList{key} + values);
            return true;
        }
        // Here the key is appended and becomes :a19, so the values are numbered one lower than in
        // the insert: the name is :a1, not :a2. A new column means renumbering both statements.
        mustExec(q, QStringLiteral(
            "update jsfa set jsfa_mc=:a1,Jsfa_zgxf=:a2,jsfa_zt=:a3,Jsfa_fz1=:a4,Jsfa_fz2=:a5,Jsfa_je1=:a6,Jsfa_je2=:a7,"
            "Jsfa_dw=:a8,Jsfa_jg=:a9,Jsfa_jbdw=:a10,Jsfa_bzjf=:a11, Jsfa_xhjf=:a12,Jsfa_xhfz=:a13,Jsfa_fdje=:a14,"
            "Jsfa_zqtbj=:a15,Jsfa_zqttj=:a16,Jsfa_zqtfz=:a17,Jsfa_zqtsj=:a18 where jsfa_bh=:a19"),
            values + QStringList{key});
        // No row matched, so the plan was deleted while it was being edited. Saving without
        // changes is not caught by this, as the database counts matched rows even when their
        // values stay the same.
        if (q.numRowsAffected() != 1) {
            out = EditResult::refused(QStringLiteral("此计费方式已不存在！"));
            return false;
        }
        return true;
    });
}

// The key alone picks the row; the name serves only for the text of the log entry.
EditOutcome deleteHourlyPlan(const SettingsSession& session, const QString& key, const QString& name)
{
    if (const QString no = pageRefusal(kBillingPlansPage, session.account); !no.isEmpty())
        return EditResult::refused(no);
    const QSqlDatabase& db = session.db;
    return runEdit(db, "hourly plan delete", QStringLiteral("删除失败！"), key, [&](QSqlQuery& q, EditResult& out) {
        // When this check says no, it has filled in the refusal itself, so the edit just stops. It
        // runs in the same edit as the delete.
        if (!mayDelete(q, QStringLiteral("jsfa"), QStringLiteral("jsfa_bh"), key, out)) return false;
        mustExec(q, QStringLiteral("delete from jsfa where jsfa_bh = :a1"), {key});
        // Written within the same edit as the delete, so it must stay inside this callback.
        logDeletion(q, session.editor(), QStringLiteral("删除名称为") + name + QStringLiteral("的钟点计费."));
        return true;
    });
}

// ---- Whole-day plans ---------------------------------------------------------------

QString wholeDayDescription(const WholeDayPlan& p)
{
    // Only 1 means a surcharge by the hour; every other value, 0 included, is worded as by the
    // half day.
    const QString by = p.halfDayBy == 1 ? QStringLiteral("按小时加收") : QStringLiteral("按半天加收");
    return QStringLiteral("进店时间在") + p.newDayAfter + QStringLiteral("这后按新的一天,离店时间在") + p.halfDayAfter
           + QStringLiteral("之后的") + by + p.halfDayAmount + QStringLiteral("元,离店时间在") + p.fullDayAfter
           + QStringLiteral("点后的追加一天费用.");
}

ResultRows wholeDayPlanRows(const QSqlDatabase& db)
{
    return readRows(db, QStringLiteral("select * from  qtjf order by qtjf_bh"));
}

// Works like loadHourlyPlan, including the plan left as constructed when the key has no row.
WholeDayPlan loadWholeDayPlan(const QSqlDatabase& db, const QString& key)
{
    WholeDayPlan p;
    const ResultRows r = readRows(db, QStringLiteral("select * from qtjf where qtjf_bh=:a1"), {key});
    if (r.isEmpty()) return p;
    auto t = [&](const char* c) { return r.text(0, QString::fromLatin1(c)).trimmed(); };
    p.key = t("qtjf_bh");
    p.name = t("qtjf_mc");
    p.newDayAfter = t("qtjf_sj1");
    p.halfDayAfter = t("qtjf_sj2");
    p.fullDayAfter = t("qtjf_sj4");
    // Empty text turns into 0 here, which wholeDayDescription words as the half-day surcharge.
    p.halfDayBy = t("qtjf_halfhour").toInt();
    QString amount = Money::parse(t("qtjf_je5")).toString();
    // As for hourly plans, "30.00" is shown as "30" and "30.50" is left alone.
    if (amount.endsWith(QStringLiteral(".00"))) amount.chop(3);
    p.halfDayAmount = amount;
    // A blank would be refused by isMinutes on the next save, so an empty column is shown as "0".
    // The same holds for the start minutes below.
    p.graceMinutes = t("qtjf_fz5").isEmpty() ? QStringLiteral("0") : t("qtjf_fz5");
    p.partDayAsDay = t("qtjf_dayhalf") == u"Y";
    p.startAfterMinutes = t("qtjf_ksjf").isEmpty() ? QStringLiteral("0") : t("qtjf_ksjf");
    return p;
}

// Follows the same pattern as saveHourlyPlan: the right to the page, then the typed text, then the
// edit. The description is built anew from the plan on each save, so its wording follows the times
// and the amount.
EditOutcome saveWholeDayPlan(const SettingsSession& session, EditMode mode, const WholeDayPlan& p)
{
    if (const QString no = pageRefusal(kBillingPlansPage, session.account); !no.isEmpty())
        return EditResult::refused(no);
    const QSqlDatabase& db = session.db;
    const QString name = p.name.trimmed();
    if (name.isEmpty()) return EditResult::refused(QStringLiteral("方案名称不能为空!"), QStringLiteral("emc"));
    // The desk charges by these times and minutes; a malformed one would
    // stop its room charging, so it is refused here.
    const struct { const QString& text; const char* field; } times[] = {
        {p.newDayAfter, "esj1"}, {p.halfDayAfter, "esj2"}, {p.fullDayAfter, "esj4"}};
    // The message is the same for all three times, so only the field name tells the dialog which
    // box is meant.
    for (const auto& t : times)
        if (!isTimeOfDay(t.text)) return EditResult::refused(QStringLiteral("时间有误!"), QString::fromLatin1(t.field));
    // The pairs hold copies of the texts, so nothing here refers back to the plan. Both boxes must
    // be filled in; "0" is the way to say none.
    for (const auto& [text, field] : {std::pair{p.graceMinutes, QStringLiteral("efz5")}, std::pair{p.startAfterMinutes, QStringLiteral("eksjf")}})
        if (!isMinutes(text)) return EditResult::refused(planFieldCaption(field) + QStringLiteral("有误!"), field);
    if (EditResult typed = checkTexts({{QStringLiteral("方案名称"), name, 100, QStringLiteral("emc")}}); !typed.ok())
        return typed;
    if (EditResult a = checkPlanAmount(p.halfDayAmount, planFieldCaption(QStringLiteral("eje5")) + QStringLiteral("有误!"),
                                       planFieldCaption(QStringLiteral("eje5")), QStringLiteral("eje5"));
        !a.ok())
        return a;
    const QString key = mode == EditMode::Add ? NewId(db) : p.key;
    // Eleven values with the key first, used unchanged by both statements. Their order must match
    // the numbers :a1 to :a11.
    const QStringList values = {
        key, name, p.newDayAfter.trimmed(), p.halfDayAfter.trimmed(), p.fullDayAfter.trimmed(),
        QString::number(p.halfDayBy), Money::parse(p.halfDayAmount).toString(), p.graceMinutes.trimmed(),
        yesNo(p.partDayAsDay), wholeDayDescription(p), p.startAfterMinutes.trimmed()};
    return runEdit(db, "whole-day plan save", QStringLiteral("操作失败"), key, [&](QSqlQuery& q, EditResult& out) {
        if (mode == EditMode::Add) {
            mustExec(q, QStringLiteral("insert into qtjf(qtjf_bh,qtjf_mc,qtjf_sj1,qtjf_sj2,qtjf_sj4,qtjf_halfhour,qtjf_je5,"
                                       "qtjf_fz5,qtjf_dayhalf,qtjf_bz,qtjf_ksjf)values(:a1,:a2,:a3,:a4,:a5,:a6,:a7,:a8,:a9,"
                                       ":a10,:a11)"),
                     values);
            return true;
        }
        // The key is :a1 here too, although it stands last in the statement, so the values go by
        // the placeholder's number and not by its place in the text.
        mustExec(q, QStringLiteral("update qtjf set qtjf_mc=:a2,qtjf_sj1=:a3,qtjf_sj2=:a4,qtjf_sj4=:a5,qtjf_halfhour=:a6,"
                                   "qtjf_je5=:a7,qtjf_fz5=:a8,qtjf_dayhalf=:a9,qtjf_bz=:a10,qtjf_ksjf=:a11 "
                                   "where qtjf_bh=:a1"),
                 values);
        // As in the hourly save, no matching row means the plan was deleted in the meantime.
        if (q.numRowsAffected() != 1) {
            out = EditResult::refused(QStringLiteral("此计费方式已不存在！"));
            return false;
        }
        return true;
    });
}

// Same course as deleteHourlyPlan, on the whole-day table: right, check, delete, log entry.
EditOutcome deleteWholeDayPlan(const SettingsSession& session, const QString& key, const QString& name)
{
    if (const QString no = pageRefusal(kBillingPlansPage, session.account); !no.isEmpty())
        return EditResult::refused(no);
    const QSqlDatabase& db = session.db;
    return runEdit(db, "whole-day plan delete", QStringLiteral("删除失败！"), key, [&](QSqlQuery& q, EditResult& out) {
        if (!mayDelete(q, QStringLiteral("qtjf"), QStringLiteral("qtjf_bh"), key, out)) return false;
        mustExec(q, QStringLiteral("delete from qtjf where qtjf_bh=:a1"), {key});
        logDeletion(q, session.editor(), QStringLiteral("删除名称为") + name + QStringLiteral("的全天计费."));
        return true;
    });
}

// ---- Midnight window ---------------------------------------------------------------------

MidnightWindow midnightWindow(const QSqlDatabase& db)
{
    // The table is kept to a single row by saveMidnightWindow, so the first row is the whole
    // setting. With no row the window comes back as constructed.
    MidnightWindow w;
    const ResultRows r = readRows(db, QStringLiteral("select * from wyf"));
    if (r.isEmpty()) return w;
    w.from = r.text(0, QStringLiteral("wyf_sd1")).trimmed();
    w.to = r.text(0, QStringLiteral("wyf_sd2")).trimmed();
    return w;
}

// Only the form of each time is checked, not their order, so a window across midnight such as
// 23:00:00 to 06:00:00 is accepted.
EditOutcome saveMidnightWindow(const SettingsSession& session, const MidnightWindow& w)
{
    if (const QString no = pageRefusal(kBillingPlansPage, session.account); !no.isEmpty())
        return EditResult::refused(no);
    const QSqlDatabase& db = session.db;
    if (!isTimeOfDay(w.from)) return EditResult::refused(QStringLiteral("时间有误!"), QStringLiteral("esd1"));
    if (!isTimeOfDay(w.to)) return EditResult::refused(QStringLiteral("时间有误!"), QStringLiteral("esd2"));
    return runEdit(db, "midnight window save", QStringLiteral("保存失败！"), QStringLiteral("1"),
                       [&](QSqlQuery& q, EditResult&) {
        // Keeps two saves from mixing. Without it both could delete the old row before either
        // inserts its own.
        mustExec(q, QStringLiteral("lock table wyf in share row exclusive mode"));
        // Deleting and inserting afresh also covers the first save, when there is no row an update
        // could change.
        mustExec(q, QStringLiteral("delete from wyf"));
        mustExec(q, QStringLiteral("insert into wyf(wyf_bh,wyf_sd1,wyf_sd2) values(:a1,:a2,:a3)"),
                 {QStringLiteral("1"), w.from.trimmed(), w.to.trimmed()});
        return true;
    });
}

} // namespace lume::settings
