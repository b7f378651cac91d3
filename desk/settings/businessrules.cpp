// Reading and saving the desk's business rules.
#include "desk/settings/businessrules.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "foundation/db/datacontrol.h"
#include "hotel/venue/departmentsettings.h"

namespace lume::desk::settings {

namespace {

// The values in the order of frontDeskRuleColumns().
QStringList valuesOf(const BusinessRules& r)
{
    // Yes and no are stored as the text 1 and 0, which the yes test in readBusinessRules turns
    // back into the same flags. Saving pairs these values with the columns by position alone, so a
    // new rule must take the same place in both lists; one swapped entry would write a rule into
    // another rule's column.
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    return {flag(r.salesManagerAtOpening), flag(r.singleClickOpens), flag(r.changeOrderedItems),
            flag(r.roundAmount),           flag(r.truncateAmount),   QString::number(r.truncateDigit),
            flag(r.cleanAfterCheckout),    flag(r.speakAmount),      flag(r.noTypedCardNumbers),
            flag(r.automaticAudit),        r.auditTime};
}

} // namespace

BusinessRules readBusinessRules(const QSqlDatabase& db)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select * from kfxtsz"));
    BusinessRules r;
    if (!q.next()) return r;
    // Text that is not a whole number converts to 0 and so reads as no, while 2 or -1 reads as
    // yes.
    const auto yes = [&](const char* column) { return fieldText(q, QLatin1String(column)).trimmed().toInt() != 0; };
    r.salesManagerAtOpening = yes("cyxtsz_kt_fws");
    r.singleClickOpens = yes("cyxtsz_kt_click");
    r.changeOrderedItems = yes("cyxtsz_jd_xgsl");
    r.roundAmount = yes("cyxtsz_jz_round");
    r.truncateAmount = yes("cyxtsz_jz_trunc");
    // Anything but 1 falls back to units, so a stored 2 reads as 0 and callers see 0 or 1 alone.
    r.truncateDigit = fieldText(q, QStringLiteral("cyxtsz_jz_truncws")).trimmed().toInt() == 1 ? 1 : 0;
    r.cleanAfterCheckout = yes("cyxtsz_jz_ctzt");
    r.speakAmount = yes("cyxtsz_jz_sound");
    r.noTypedCardNumbers = yes("cyxtsz_hy_sk");
    r.automaticAudit = yes("cyxtsz_ys_fs");
    const QString time = fieldText(q, QStringLiteral("cyxtsz_ys_sj")).trimmed();
    // A blank time keeps the struct's 00:00:00.
    if (!time.isEmpty()) r.auditTime = time;
    return r;
}

WriteOutcome saveBusinessRules(const QSqlDatabase& db, const BusinessRules& rules, const BeforeCommit& beforeCommit)
{
    const QStringList values = valuesOf(rules);
    QString sets;
    QString names;
    QString params;
    const QStringList& columns = frontDeskRuleColumns();
    for (int i = 0; i < columns.size(); ++i) {
        // Placeholders count from 1 while the loop counts from 0: column 0 gets :a1. The update
        // and the insert use the same names, so one value list serves both.
        const QString p = QStringLiteral(":a") + QString::number(i + 1);
        sets += (i ? QStringLiteral(",") : QString()) + columns[i] + u'=' + p;
        names += (i ? QStringLiteral(",") : QString()) + columns[i];
        params += (i ? QStringLiteral(",") : QString()) + p;
    }
    return runInOneTransaction(
        db, "saving the business rules",
        [&](QSqlQuery& q) {
            // two stations creating the missing row at once would leave two
            mustExec(q, QStringLiteral("lock table kfxtsz in share row exclusive mode"));
            mustExec(q, QStringLiteral("update kfxtsz set ") + sets, values);
            // PostgreSQL counts matched rows even when no value changes, so 0 means the table has
            // no row. The lock above keeps that true until the insert.
            if (q.numRowsAffected() == 0)
                mustExec(q, QStringLiteral("insert into kfxtsz(") + names + QStringLiteral(") values(") + params + u')',
                         values);
            return true;
        },
        beforeCommit);
}

} // namespace lume::desk::settings
