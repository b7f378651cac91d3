// Member points of a settled bill.
#include "hotel/members/memberpoints.h"

#include <QStringList>
#include <QVariant>

#include <algorithm>

#include "foundation/base/money.h"
#include "foundation/db/datacontrol.h"
#include "hotel/members/memberlookup.h"
#include "hotel/members/rules/pointsrule.h"

namespace lume::hotel::members {

// Credits a settled bill to its member and can take that credit back. The crediting path reads the
// bill, then the member, and lets cardPointsEarned decide the points; the member row and the bill
// are written only after that decision. Every statement runs on the one query q, so each result is
// copied into locals before the next statement replaces it.
void creditMemberPoints(QSqlQuery& q, const QString& bill, const QString& lineTable, int* statements)
{
    int unused = 0;
    int& n = statements ? *statements : unused;
    ++n;
    mustOpen(q, QStringLiteral("select zdjl_hybh,coalesce(zdjl_xfje,0),coalesce(zdjl_bcjf,0) from zdjlkf where zdjl_zdh=:a1"),
             {bill});
    if (q.size() != 1 || !q.next()) return;
    ++n;
    const QString card = q.value(0).toString().trimmed();
    const Money total = Money::fromVariant(q.value(1));
    const Money billPoints = Money::fromVariant(q.value(2));

    // The member row is already locked by the settlement's member tier, so
    // its state is the one the debit saw: a card lost meanwhile earns nothing.
    mustOpen(q,
             QStringLiteral("select coalesce(hy_jf,0),coalesce(hy_xfje,0),coalesce(hy_xfcs,0),coalesce(hy_jbbh,''),"
                            "coalesce(hy_zt,'') from hy where Hy_Bh=:a1"),
             {card});
    if (q.size() != 1 || !q.next()) return;
    const Money points = Money::fromVariant(q.value(0));
    const Money spend = Money::fromVariant(q.value(1));
    const QString visits = q.value(2).toString();
    const QString level = q.value(3).toString();
    const QString state = q.value(4).toString();
    // Nullopt and zero differ here: nullopt leaves both rows untouched, while zero points still
    // adds the bill's spend and one visit.
    const std::optional<Money> earned = cardPointsEarned(q, bill, level, state, lineTable, SchemeRead::Locked, &n);
    if (!earned) return;

    n += 2;
    bool ok = false;
    // The visit count is read as text and cut at the point, so "12.00" is written back as 13; text
    // that is no whole number counts as 0 and becomes 1.
    const qint64 v = visits.split(u'.').first().toLongLong(&ok);
    mustExec(q, QStringLiteral("update hy set hy_jf=:a1,hy_xfje=:a2,hy_xfcs=:a3 where Hy_Bh=:a4"),
             {(points + *earned).toString(), (spend + total).toString(), QString::number((ok ? v : 0) + 1), card});
    // Added to what the bill already holds: 5.00 stored and 8.00 earned leaves 13.00.
    mustExec(q, QStringLiteral("update zdjlkf set zdjl_bcjf=:a1 where zdjl_zdh=:a2"),
             {(billPoints + *earned).toString(), bill});
}

void withdrawMemberPoints(QSqlQuery& q, const QString& member, Money points, Money spend)
{
    // The subtraction happens inside the update, with no read first; coalesce keeps a null column
    // from turning the result null.
    mustExec(q,
             QStringLiteral("update hy set hy_jf=coalesce(hy_jf,0)-:a1,hy_xfje=coalesce(hy_xfje,0)-:a2,"
                            "hy_xfcs=coalesce(hy_xfcs,0)-1 where Hy_Bh=:a3"),
             {points.toString(), spend.toString(), member});
}

} // namespace lume::hotel::members
