// The statements of the member lists.
#include "membership/members/memberlists.h"

#include "foundation/db/datacontrol.h"
#include "foundation/db/likepattern.h"
#include "membership/domain/membersession.h"

namespace lume::membership {

namespace {

// The member lists' columns: those the list shows and those its commands
// read from the selected row. The editor reads its member whole (memberRow).
const QString kMemberListFields = QStringLiteral(
    "hy_bh,hy_mc,hy_xb,hy_lx,hy_jb,hy_zt,hy_kye,hy_jf,hy_xfje,hy_xfcs,hy_dh,hy_sj,hy_name,hy_sr,hy_je,hy_bate,hy_edate,"
    "hy_zjlx,hy_zjbh,hy_email,hy_gw,hy_jsr,hy_dz,hy_bz,hy_jbbh,hy_lxbh,hy_ckbh");

// The start of every member list, to which conditions are added with " and …".
QString membersFrom(MemberSource source)
{
    // The "(1=1)" gives the head office's statement a where clause as well, so both forms can be
    // extended with " and …" alike. The other form is an inner join: a member whose hy_jbbh
    // matches no hyjb row does not appear in it.
    return QStringLiteral("select ") + kMemberListFields
           + (source == MemberSource::HeadOffice ? QStringLiteral(" from hy where (1=1)")
                                                 : QStringLiteral(" from hy,hyjb where (hy_jbbh=hyjb_bh)"));
}

// Typed text anywhere in the column, case ignored, "%" and "_" as themselves.
QString contained(const QString& t) { return containsPattern(t); }

// " and (name, initials or number match)" with three values, case ignored.
void addTextMatch(ListQuery& q, const QString& t, bool exact)
{
    // Placeholders continue from the values already bound: with one value present these become
    // :a2, :a3 and :a4. The three values must be appended in the same call, or later conditions
    // would number themselves wrongly.
    const int n = int(q.params.size());
    if (exact)
        q.sql += QStringLiteral(" and (upper(hy_mc)=upper(:a%1) or upper(hy_jp)=upper(:a%2) or upper(hy_bh)=upper(:a%3))")
                     .arg(n + 1).arg(n + 2).arg(n + 3);
    else
        q.sql += QStringLiteral(" and (hy_mc ilike :a%1 or hy_jp ilike :a%2 or hy_bh ilike :a%3)").arg(n + 1).arg(n + 2).arg(n + 3);
    // Only the ilike form takes a pattern. The exact form compares the typed text itself, with
    // case removed by upper() on both sides.
    const QString v = exact ? t : contained(t);
    q.params << v << v << v;
}

// Both bounds are included, and a low bound above the high one matches no row. The bounds travel
// as text and are cast by the server, so a text that is no number fails when the query runs;
// advancedQuery checks its bounds before calling this. `column` goes into the statement as it
// stands and must be a name the code chose.
void addRange(ListQuery& q, const QString& column, const QString& low, const QString& high)
{
    const int n = int(q.params.size());
    q.sql += QStringLiteral(" and %1 between cast(:a%2 as numeric) and cast(:a%3 as numeric)").arg(column).arg(n + 1).arg(n + 2);
    q.params << low.trimmed() << high.trimmed();
}

QString dayText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// A sign is accepted, so "-5" passes. An empty text, "12.5" or a value beyond 64 bits does not.
bool wholeNumber(const QString& text)
{
    bool ok = false;
    text.trimmed().toLongLong(&ok);
    return ok;
}

bool isNumber(const QString& text)
{
    bool ok = false;
    Money::parse(text.trimmed(), &ok);
    return ok;
}

} // namespace

MemberSource memberSource(const MemberSession& session)
{
    return session.chain.on() ? MemberSource::HeadOffice : MemberSource::WithLevels;
}

ListQuery allMembers(MemberSource source) { return {membersFrom(source) + QStringLiteral(" order by hy_bh"), {}}; }

// The head office form does not join hyjb, so it gives the member's own hy_jb the name hyjb_mc,
// and the reader finds the level under the same column in both forms. The number must match
// exactly, case included, unlike in the searches.
ListQuery memberRow(MemberSource source, const QString& number)
{
    if (source == MemberSource::HeadOffice)
        return {QStringLiteral("select hy.*,hy_jb as hyjb_mc from hy where hy_bh=:a1"), {number}};
    return {QStringLiteral("select * from hy,hyjb where hy_jbbh=hyjb_bh and hy_bh=:a1"), {number}};
}

ListQuery searchMembers(MemberSource source, const QString& text, bool exact)
{
    ListQuery q{membersFrom(source), {}};
    const QString t = text.trimmed();
    if (!t.isEmpty()) addTextMatch(q, t, exact);
    q.sql += QStringLiteral(" order by hy_bh");
    return q;
}

// `level` is compared with the level name held in the member's row, not with the code. It is
// neither trimmed nor turned into a pattern. As the first condition added it can use :a1 outright.
ListQuery membersOfLevel(MemberSource source, const QString& level)
{
    ListQuery q{membersFrom(source), {}};
    if (!level.isEmpty()) {
        q.sql += QStringLiteral(" and hy_jb=:a1");
        q.params << level;
    }
    q.sql += QStringLiteral(" order by hy_jb,hy_bh");
    return q;
}

// An empty list matches no member rather than all of them. Numbers that are not found simply drop
// out, and a number given twice still yields one row.
ListQuery membersNumbered(MemberSource source, const QStringList& numbers)
{
    // One parameter however many: the numbers joined by a separator no
    // card number holds.
    return {membersFrom(source) + QStringLiteral(" and hy_bh=any(string_to_array(:a1,chr(31))) order by hy_bh"),
            {numbers.join(QChar(31))}};
}

// The low bound is tested first, so 1 is returned when both are bad. The order of the bounds is
// not checked: 500 to 100 passes here and then finds nothing.
int badBalanceBound(const BalanceRange& r)
{
    if (!r.on) return 0;
    if (!wholeNumber(r.low)) return 1;
    if (!wholeNumber(r.high)) return 2;
    return 0;
}

// The range is numbered after the text match: with a text it uses :a4 and :a5, with a blank one
// :a1 and :a2. The bounds are not checked here, so badBalanceBound has to be asked beforehand.
ListQuery balanceSearch(MemberSource source, const QString& text, const BalanceRange& range)
{
    ListQuery q{membersFrom(source), {}};
    const QString t = text.trimmed();
    if (!t.isEmpty()) addTextMatch(q, t, false);
    if (range.on) addRange(q, QStringLiteral("hy_kye"), range.low, range.high);
    q.sql += QStringLiteral(" order by hy_bh");
    return q;
}

// The level condition has :a1 written into it and must therefore stay ahead of the range, which
// takes the next two numbers, or :a1 and :a2 when no level is given.
ListQuery balanceLevel(MemberSource source, const QString& level, const BalanceRange& range)
{
    ListQuery q{membersFrom(source), {}};
    if (!level.isEmpty()) {
        q.sql += QStringLiteral(" and hy_jb=:a1");
        q.params << level;
    }
    if (range.on) addRange(q, QStringLiteral("hy_kye"), range.low, range.high);
    q.sql += QStringLiteral(" order by hy_jb,hy_bh");
    return q;
}

// Conditions are joined with "and" in a fixed order, each taking the next free placeholder. A bad
// number ends the build before anything is read, and `badField` is written only in that case.
std::optional<ListQuery> advancedQuery(MemberSource source, const AdvancedConditions& c, QString* badField)
{
    ListQuery q{membersFrom(source), {}};
    // `condition` carries a %1 that becomes the next placeholder number. It is worked out before
    // the value is appended, so the first condition gets :a1.
    auto add = [&](const QString& condition, const QString& value) {
        q.sql += QStringLiteral(" and ") + condition.arg(q.params.size() + 1);
        q.params << value;
    };
    auto equal = [&](const char* column, const QString& value) {
        if (!value.trimmed().isEmpty()) add(QString::fromLatin1(column) + QStringLiteral("=:a%1"), value.trimmed());
    };
    // No wildcards are added and none are escaped: "138" finds only the number "138", while "138%"
    // finds those beginning with it. Case counts here, unlike in the searches built on
    // addTextMatch.
    auto like = [&](const char* column, const QString& value) {
        if (!value.trimmed().isEmpty()) add(QString::fromLatin1(column) + QStringLiteral(" like :a%1"), value.trimmed());
    };
    equal("hy_zt", c.state);
    equal("hy_lx", c.cardType);
    equal("hy_jb", c.level);
    like("hy_dh", c.phone);
    like("hy_sj", c.mobile);
    like("hy_email", c.email);
    equal("hy_xb", c.sex);
    equal("hy_zjbh", c.idNumber);
    equal("hy_dz", c.address);
    // The order of this table is the order of the conditions, and `name` is what the caller gets
    // back in `badField`. The ranges are references into `c`, used only during this call.
    const struct {
        const char* name;
        const char* column;
        const AdvancedConditions::Range& range;
    } numbers[] = {{"balance", "hy_kye", c.balance},
                   {"toppedUp", "hy_ljcz", c.toppedUp},
                   {"points", "hy_jf", c.points},
                   {"spend", "hy_xfje", c.spend},
                   {"visits", "hy_xfcs", c.visits}};
    // Opening date comes between points and spend in the statement.
    auto dates = [&](const char* column, const AdvancedConditions::Dates& d) {
        // Both days are included and whole dates are compared, so a birthday range takes the year
        // of birth into account too.
        if (!d.on) return;
        const int n = int(q.params.size());
        q.sql += QStringLiteral(" and %1 between cast(:a%2 as date) and cast(:a%3 as date)")
                     .arg(QString::fromLatin1(column))
                     .arg(n + 1)
                     .arg(n + 2);
        q.params << d.low.toString(QStringLiteral("yyyy-MM-dd")) << d.high.toString(QStringLiteral("yyyy-MM-dd"));
    };
    for (const auto& r : numbers) {
        if (r.range.on) {
            // Both bounds must be numbers, an empty one being refused as well. With several bad
            // ranges the first in table order is named; a range that is off is not checked at all.
            if (!isNumber(r.range.low) || !isNumber(r.range.high)) {
                if (badField) *badField = QString::fromLatin1(r.name);
                return std::nullopt;
            }
            addRange(q, QString::fromLatin1(r.column), r.range.low, r.range.high);
        }
        // This stands outside the check above, so the opening date is added even when the points
        // range is off.
        if (QLatin1String(r.name) == QLatin1String("points")) dates("hy_bate", c.opened);
    }
    dates("hy_sr", c.birthday);
    dates("hy_edate", c.expires);
    q.sql += QStringLiteral(" order by hy_bh");
    return q;
}

namespace {

// " and (… like …)" on the member's name, initials and number, when `text` is not blank.
void addMemberText(ListQuery& q, const QString& text)
{
    const QString t = text.trimmed();
    if (!t.isEmpty()) addTextMatch(q, t, false);
}

// A day range as the record pages bound it: from the first moment of
// `from` to (not including) the day after `to`.
void addDays(ListQuery& q, const char* column, const QDate& from, const QDate& to)
{
    // For a single day, a record at 23:59:59.5 is found and one at the following midnight is not.
    // Comparing with "less than the next day" avoids having to name a last moment.
    const int n = int(q.params.size());
    q.sql += QStringLiteral(" and %1>=cast(:a%2 as timestamp) and %1<cast(:a%3 as timestamp)")
                 .arg(QString::fromLatin1(column))
                 .arg(n + 1)
                 .arg(n + 2);
    q.params << dayText(from) << dayText(to.addDays(1));
}

} // namespace

// The join with hy supplies the name and initials for the text match, and also drops top-ups whose
// card number is no longer in hy. Sorting by hycz_id last settles the order of top-ups made at the
// same moment.
ListQuery topUpSearch(const QString& text, const QDate& from, const QDate& to)
{
    ListQuery q{QStringLiteral("select hycz.* from hycz,hy where (hy_bh=hycz_bh)"), {}};
    addMemberText(q, text);
    addDays(q, "hycz_date", from, to);
    q.sql += QStringLiteral(" order by hy_bh,hycz_date,hycz_id");
    return q;
}

// The text is matched against the member in hyzz_zzbh only. A transfer is therefore not found by
// the name of the other member, hyzz_bzzbh, who serves just for sorting.
ListQuery transferSearch(const QString& text, const QDate& from, const QDate& to)
{
    ListQuery q{QStringLiteral("select hyzz.* from hyzz,hy where (hy_bh=hyzz_zzbh)"), {}};
    addMemberText(q, text);
    addDays(q, "hyzz_rq", from, to);
    // transfers have no key: the other member and the amount tell them apart
    q.sql += QStringLiteral(" order by hy_bh,hyzz_rq,hyzz_bzzbh,hyzz_je");
    return q;
}

ListQuery cardChangeSearch(const QString& text, const QDate& from, const QDate& to)
{
    ListQuery q{QStringLiteral("select hyhk.* from hyhk,hy where (hy_bh=hyhk_newbh)"), {}};
    addMemberText(q, text);
    addDays(q, "hyhk_date", from, to);
    q.sql += QStringLiteral(" order by hy_bh,hyhk_date,hyhk_bh");
    return q;
}

// The level is given by code here, not by name as in membersOfLevel, and `text` is looked for in
// the card number alone. Any of the three conditions may be absent, so each works out its own
// placeholder: `item` alone becomes :a1, with both others it is :a3.
ListQuery countBalances(const QString& levelCode, const QString& text, const QString& item)
{
    ListQuery q{QStringLiteral("select hyjcmx.*,hy_bh,hy_jb,hy_mc from hyjcmx,hy where hyjcmx_hybh=hy_bh"), {}};
    if (!levelCode.isEmpty()) {
        q.sql += QStringLiteral(" and hy_jbbh=:a%1").arg(q.params.size() + 1);
        q.params << levelCode;
    }
    if (!text.trimmed().isEmpty()) {
        q.sql += QStringLiteral(" and hyjcmx_hybh ilike :a%1").arg(q.params.size() + 1);
        q.params << contained(text.trimmed());
    }
    if (!item.trimmed().isEmpty()) {
        q.sql += QStringLiteral(" and hyjcmx_xmmc ilike :a%1").arg(q.params.size() + 1);
        q.params << contained(item.trimmed());
    }
    q.sql += QStringLiteral(" order by hyjcmx_hybh,hyjcmx_bh");
    return q;
}

ListQuery memberBills(const QString& billTable, const QString& text, bool mobileOnly, const QDate& from, const QDate& to)
{
    static const QStringList billTables = {QStringLiteral("zdjl"), QStringLiteral("zdjlkf"), QStringLiteral("zdjlxy")};
    // A table name cannot be bound as a value and is joined into the statement, so only the names
    // listed above are let through. Anything else throws before a query is built, and callers must
    // be ready for DbError.
    if (!billTables.contains(billTable)) throw DbError(QStringLiteral("no bill table for the business line: ") + billTable);
    ListQuery q{QStringLiteral("select * from ") + billTable + QStringLiteral(",hy where (hy_bh=zdjl_hybh)"), {}};
    const QString t = text.trimmed();
    // A blank text takes the other branch even with `mobileOnly`, where it adds no condition, so
    // all members' bills within the days are listed. The mobile number is the first condition,
    // which is why :a1 can be fixed; the days then become :a2 and :a3.
    if (!t.isEmpty() && mobileOnly) {
        q.sql += QStringLiteral(" and hy_sj ilike :a1");
        q.params << contained(t);
    } else {
        addMemberText(q, t);
    }
    addDays(q, "zdjl_ldsj", from, to);
    q.sql += QStringLiteral(" order by hy_bh,zdjl_ldsj,zdjl_zdh");
    return q;
}

ListQuery billLines(const QString& settledLineTable, const QString& billNumber)
{
    static const QStringList lineTables = {QStringLiteral("xfxxed"), QStringLiteral("xfxxedkf"), QStringLiteral("xfxxedxy")};
    // The same guard as in memberBills, for the same reason: the table name becomes part of the
    // statement, while the bill number is bound.
    if (!lineTables.contains(settledLineTable))
        throw DbError(QStringLiteral("no settled-line table for the business line: ") + settledLineTable);
    return {QStringLiteral("select * from ") + settledLineTable + QStringLiteral(" where xfxx_jzdh=:a1 order by xfxx_xh"), {billNumber}};
}

QList<Level> memberLevels(const QSqlDatabase& db)
{
    const ResultRows rows = readRows(db, QStringLiteral("select * from hyjb order by hyjb_bh"));
    QList<Level> out;
    for (int i = 0; i < rows.size(); ++i)
        out << Level{rows.text(i, QStringLiteral("hyjb_bh")), rows.text(i, QStringLiteral("hyjb_mc")),
                     rows.money(i, QStringLiteral("hyjb_je"))};
    return out;
}

// The opening amount stays text here, whereas memberLevels reads its amount as Money, so a caller
// that wants to calculate with it has to parse it first.
QList<CountCard> countCards(const QSqlDatabase& db)
{
    const ResultRows rows = readRows(db, QStringLiteral("select * from jsjc order by jsjc_bh"));
    QList<CountCard> out;
    for (int i = 0; i < rows.size(); ++i)
        out << CountCard{rows.text(i, QStringLiteral("jsjc_bh")), rows.text(i, QStringLiteral("jsjc_mc")),
                         rows.text(i, QStringLiteral("Jsjc_kkje"))};
    return out;
}

// insertCountCardRows in memberrecord.cpp makes one hyjcmx row for each line returned. A code
// without lines gives an empty result, and the member then gets no count rows.
ResultRows countCardLines(const QSqlDatabase& db, const QString& code)
{
    return readRows(db, QStringLiteral("select * from jsjcmx where jsjcmx_bh=:a1 order by jsjcmx_xh"), {code});
}

ResultRows staffList(const QSqlDatabase& db) { return readRows(db, QStringLiteral("select * from ygxx order by ygxx_bh")); }

} // namespace lume::membership
