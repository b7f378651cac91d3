// Member look-up, the usable-state check and the card password check.
#include "hotel/members/memberlookup.h"

#include <QSqlQuery>
#include <QVariant>

#include "foundation/auth/passworddigest.h"
#include "foundation/base/typedtext.h"
#include "foundation/db/datacontrol.h"

namespace lume::hotel::members {

namespace {

// The member query's condition on the card: its number, or with the card
// id mode its card id too.
QString cardCondition(bool cardIdMode)
{
    // Both forms use just :a1, so the callers can number their own conditions from :a2 in either
    // mode.
    return cardIdMode ? QStringLiteral("(Hy_Bh=:a1 or hy_id=:a1)") : QStringLiteral("Hy_Bh=:a1");
}

} // namespace

std::optional<Member> findMember(const QSqlDatabase& db, const QString& card, bool storedValueOnly, bool cardIdMode)
{
    if (!searchableText(card)) return std::nullopt;
    QSqlQuery q = newQuery(db);
    QStringList params{card.trimmed(), kUsableState};
    QString sql = QStringLiteral("select Hy_Bh,hy_mc,hy_lxbh,hy_jb,hy_jbbh,coalesce(hy_kye,0),"
                                 "trim(coalesce(hy_mm,''))<>'' from hy where ")
                  + cardCondition(cardIdMode) + QStringLiteral(" and hy_zt=:a2");
    // The condition and its value are added together, because :a3 exists in the statement only in
    // this case.
    if (storedValueOnly) {
        sql += QStringLiteral(" and hy_lxbh=:a3");
        params << kStoredValueCardType;
    }
    mustOpen(q, sql + QStringLiteral(" order by Hy_Bh"), params);
    // In card id mode one member's number can equal another's card id. Two hits are refused here
    // instead of taking the first.
    if (q.size() != 1 || !q.next()) return std::nullopt;
    Member m;
    m.number = q.value(0).toString().trimmed();
    m.name = q.value(1).toString().trimmed();
    m.cardType = q.value(2).toString().trimmed();
    m.level = q.value(3).toString().trimmed();
    m.levelCode = q.value(4).toString().trimmed();
    // Columns are read by position, so the select list and these indexes must change together.
    // Column 6 is a yes or no worked out in SQL, which keeps the digest itself out of the result.
    m.balance = Money::fromVariant(q.value(5));
    m.hasPassword = q.value(6).toBool();
    return m;
}

bool memberPasswordMatches(const QSqlDatabase& db, const Member& m, const QString& password, bool cardIdMode)
{
    if (!m.hasPassword) return true;
    const QString typed = password.trimmed();
    if (typed.isEmpty() || !passwordEncodable(typed)) return false;
    QSqlQuery q = newQuery(db);
    mustOpen(q,
             QStringLiteral("select count(*) from hy where ") + cardCondition(cardIdMode)
                 + QStringLiteral(" and hy_zt=:a2 and trim(hy_mm)=:a3"),
             {m.number, kUsableState, PasswordDigest(typed)});
    // The count must be exactly one: in card id mode the number is also compared with card ids,
    // and two matching members with the same digest do not pass.
    return q.next() && q.value(0).toInt() == 1;
}

QString storedCardPassword(const QString& typed)
{
    // The single blank reads back as no password, because findMember trims hy_mm before testing
    // it.
    const QString t = typed.trimmed();
    return t.isEmpty() ? QStringLiteral(" ") : PasswordDigest(t);
}

std::optional<MemberStanding> memberStanding(const QSqlDatabase& db, const QString& number)
{
    if (!searchableText(number)) return std::nullopt;
    QSqlQuery q = newQuery(db);
    // The state is returned and not filtered on, so a caller can tell an unusable card from an
    // unknown one.
    mustOpen(q, QStringLiteral("select hy_bh,hy_mc,hy_zt from hy where upper(hy_bh)=upper(:a1)"), {number.trimmed()});
    if (!q.next()) return std::nullopt;
    return MemberStanding{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}

QList<MemberListing> searchMembers(const QSqlDatabase& db, const QString& text, const MemberSearch& how)
{
    const QString t = text.trimmed();
    if (!searchableText(t)) return {};
    QString sql = QStringLiteral("select Hy_Bh,hy_mc,hy_xb from hy");
    QStringList params;
    if (t.isEmpty()) {
        if (!how.everyStateWhenBlank) {
            // Here the state is the sole parameter and therefore :a1; with a search text it moves
            // to :a2.
            sql += QStringLiteral(" where hy_zt=:a1");
            params << kUsableState;
        }
    } else {
        const QString like = how.ignoreCase ? QStringLiteral(" ilike :a1") : QStringLiteral(" like :a1");
        // The parentheses hold the alternatives together. Without them "and" would bind to the
        // last one alone, and unusable members would match by number or name.
        sql += QStringLiteral(" where (Hy_Bh") + like + QStringLiteral(" or hy_mc") + like + QStringLiteral(" or hy_jp")
               + like + (how.byCardId ? QStringLiteral(" or hy_id") + like : QString())
               + QStringLiteral(") and hy_zt=:a2");
        params << u'%' + t + u'%' << kUsableState;
    }
    QSqlQuery q = newQuery(db);
    mustOpen(q, sql + QStringLiteral(" order by Hy_Bh"), params);
    QList<MemberListing> out;
    while (q.next()) out << MemberListing{q.value(0).toString().trimmed(), q.value(1).toString(), q.value(2).toString()};
    return out;
}

std::optional<QString> levelPlan(const QSqlDatabase& db, const QString& levelCode)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select coalesce(hyjb_Dzfa,'') from hyjb where hyjb_bh=:a1"), {levelCode.trimmed()});
    // Two rows with the same level code are treated like an unknown level.
    if (q.size() != 1 || !q.next()) return std::nullopt;
    return q.value(0).toString().trimmed();
}

} // namespace lume::hotel::members
