// The top-up window's reads.
#include "desk/accounts/membertopup.h"

#include <QSqlQuery>
#include <QVariant>

#include "foundation/base/typedtext.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk::accounts {

namespace {

// The one member of `from` (a fixed text of this file) whose name, initials
// or number contains the text; its columns as TopUpMember lists them.
std::optional<TopUpMember> findOne(const QSqlDatabase& db, const QString& columnsAndFrom, const QString& text,
                                   bool cardIdMode)
{
    // A text that searchableText turns down counts as no member found, and no query is run.
    if (!searchableText(text)) return std::nullopt;
    const QString like = u'%' + text.trimmed() + u'%';
    QSqlQuery q = newQuery(db);
    // columnsAndFrom must end in "where " or "and ". The brackets hold the three alternatives
    // together; without them a join condition before them would bind only to the name test. Two
    // rows are enough to tell one match from several.
    mustOpen(q,
             columnsAndFrom + QStringLiteral("(hy_mc like :a1 or hy_jp like :a2 or ")
                 + (cardIdMode ? QStringLiteral("hy_id") : QStringLiteral("hy_bh"))
                 + QStringLiteral(" like :a3) order by hy_bh limit 2"),
             {like, like, like});
    // Two members sharing the typed text give a size of 2 and so no result, which keeps a top-up
    // from landing on whichever came first.
    if (q.size() != 1 || !q.next()) return std::nullopt;
    return TopUpMember{q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed(),
                       q.value(3).toString().trimmed(), q.value(4).toString().trimmed(), Money::fromVariant(q.value(5))};
}

} // namespace

// The join with hyjb means a member whose level code has no row there is not found.
std::optional<TopUpMember> findTopUpMember(const QSqlDatabase& db, const QString& text, bool cardIdMode)
{
    return findOne(db,
                   QStringLiteral("select hy_bh,coalesce(hy_mc,''),coalesce(hyjb_mc,''),coalesce(hyjb_bh,''),"
                                  "coalesce(hy_ckbh,''),coalesce(hy_kye,0) from hy,hyjb where (hy_jbbh=hyjb_bh) and "),
                   text, cardIdMode);
}

// Reads hy alone, so a member without a level is still found, with empty level texts. The column
// order must match the local query, as findOne reads both by position.
std::optional<TopUpMember> findHeadOfficeTopUpMember(const QSqlDatabase& office, const QString& text, bool cardIdMode)
{
    return findOne(office,
                   QStringLiteral("select hy_bh,coalesce(hy_mc,''),coalesce(hy_jb,''),coalesce(hy_jbbh,''),"
                                  "coalesce(hy_ckbh,''),coalesce(hy_kye,0) from hy where "),
                   text, cardIdMode);
}

// Keeps "no minimum" apart from "unknown": a plan with a null or blank amount gives zero, while a
// missing plan or an unreadable amount gives nothing.
std::optional<Money> renewalMinimum(const QSqlDatabase& db, const QString& plan)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select coalesce(Jsjc_kkje,'') from jsjc where jsjc_bh=:a1"), {plan.trimmed()});
    if (!q.next()) return std::nullopt;
    const QString text = q.value(0).toString().trimmed();
    if (text.isEmpty()) return Money();
    bool ok = false;
    const Money m = Money::parse(text, &ok);
    if (!ok) return std::nullopt;
    return m;
}

} // namespace lume::desk::accounts
