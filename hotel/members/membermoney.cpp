// Top-up, count-card renewal, balance transfer, card change and card password change.
#include "hotel/members/membermoney.h"

#include <QMap>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <algorithm>

#include "foundation/auth/passworddigest.h"
#include "foundation/base/typedtext.h"
#include "foundation/db/connectiondeadline.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "hotel/catalogue/paymentmethods.h"
#include "hotel/chain/headofficewatch.h"
#include "hotel/members/memberlookup.h"
#include "hotel/members/rules/settingnumbers.h"
#include "hotel/members/storedvalue.h"
#include "hotel/members/topups.h"
#include "hotel/numbering/numbers.h"

namespace lume::hotel::members {

namespace {
// The typed-amount checks for top-ups and renewals share these flags and the limit of 2; they
// differ in caption, field and notice. A change here reaches all three wrappers. The returned
// problem's ok() tells whether the text was accepted, and the value goes out through amount.
TypedTextProblem typedMemberAmount(const QString& caption, const QString& text, const QString& field,
                                   const QString& notice, Money* amount)
{
    return checkTypedAmount(TypedAmount{caption, text, field, true, true, 2, notice}, amount);
}
} // namespace

// creditedText parses its text through this check too, so the bonus preview and the top-up form
// accept the same input.
TypedTextProblem typedTopUpPaid(const QString& text, Money* paid)
{
    return typedMemberAmount(QStringLiteral("充值金额"), text, QStringLiteral("eje"), moneyMsg::BadPaid, paid);
}

TypedTextProblem typedTopUpCredited(const QString& text, Money* credited)
{
    return typedMemberAmount(QStringLiteral("折兑金额"), text, QStringLiteral("ezd"), moneyMsg::BadCredited, credited);
}

// Field and notice come from the caller here, while the two top-up checks fix theirs.
TypedTextProblem typedRenewalPaid(const QString& text, const QString& field, Money* paid, const QString& notice)
{
    return typedMemberAmount(QStringLiteral("续费金额"), text, field, notice, paid);
}

namespace {

// Renewal, transfer and card change records store their time in this form: 24-hour clock, whole
// seconds, no time zone.
QString timeText(const QDateTime& at) { return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// A card password's digest as hy_mm compares it: empty for none (a stored
// single blank is none), else the digest of the trimmed text.
QString typedDigest(const QString& typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty()) return QString();
    // A text GBK cannot hold would digest its "?" stand-ins: it matches nothing.
    if (!passwordEncodable(t)) return QStringLiteral("-");
    return PasswordDigest(t);
}

// A whole number stored as text in the plan rows ("" is 0).
bool wholeNumber(const QString& text, int* out)
{
    // On a text that is not a count, *out keeps its former value, so callers must test the result
    // before using the number.
    const std::optional<int> n = settingCount(text);
    if (n) *out = *n;
    return n.has_value();
}

// numeric(18,2) holds less than 10^16 yuan: an amount beyond is refused, not failed
constexpr int64_t kAmountColumnLimitFen = 1000000000000000000LL;
// 10^16 yuan is 10^18 fen. The bound itself is excluded, since the largest value the column holds
// is 9999999999999999.99. The negative side is tested as well because a top-up's credited amount
// may be a debit.
bool fitsAmountColumn(Money m) { return m.fen() > -kAmountColumnLimitFen && m.fen() < kAmountColumnLimitFen; }
// numeric(18,3) holds less than 10^15 uses
constexpr int64_t kCountColumnLimit = 1000000000000000LL;
// hyckxf_bccz is an integer column
constexpr qint64 kMostRenewalUnits = 2147483647;

// Builds a fresh result, so nothing set earlier in the operation is carried along. Inside the
// transactions it is assigned to out just before the step returns false; the method then hands out
// to its caller unless the outcome is Failed. focus names the input field to return to, and stays
// blank where no field is at fault.
MoneyResult refused(const QString& message, const QString& focus = QString())
{
    MoneyResult r;
    r.message = message;
    r.focus = focus;
    return r;
}

// The tables and columns that name a member by its card number, in the
// order a card change moves them; the member row itself comes last.
struct MemberReference {
    // Both names are pasted into SQL text by changeCard, since identifiers cannot be bound as
    // parameters. They must therefore be fixed names from the table below and never come from
    // input.
    const char* table;
    const char* column;
};
// hyzz appears twice because a transfer row names both cards. The column prefix does not always
// follow the table name: zdfkmxkf uses zdfkmx_hybh. A new table that stores a member's card number
// needs an entry here, or a card change leaves its rows under the old number.
constexpr MemberReference kMemberReferences[] = {
    {"hycz", "hycz_bh"},           {"hyckxf", "hyckxf_hybh"},     {"hyjcmx", "hyjcmx_hybh"},
    {"hyzp", "hyzp_bh"},           {"hyzz", "hyzz_zzbh"},         {"hyzz", "hyzz_bzzbh"},
    {"zdfkmx", "zdfkmx_hybh"},     {"zdfkmxkf", "zdfkmx_hybh"},   {"zdfkmxxy", "zdfkmx_hybh"},
    {"zdjl", "zdjl_hybh"},         {"zdjlkf", "zdjl_hybh"},       {"zdjlxy", "zdjl_hybh"},
    {"ktdjxx", "ktdjxx_hybh"},     {"kfdjxx", "ktdjxx_hybh"},     {"xydjxx", "ktdjxx_hybh"},
};

} // namespace

std::optional<Money> BonusRule::credited(Money paid) const
{
    if (mode == u"A") return ratio.applied(paid);
    if (mode == u"B") {
        Money out = paid;
        // The loop has no early exit, so among steps with equal paid amounts the last one wins.
        // The order readBonusRule leaves the steps in therefore matters.
        for (const Step& s : steps)
            if (s.paid == paid) out = s.credited;
        return out;
    }
    return paid;
}

// A blank answer covers three cases alike: no rule, a paid text that typedTopUpPaid refuses, and a
// rule that yields no amount.
QString creditedText(const std::optional<BonusRule>& rule, const QString& paidText)
{
    Money paid;
    if (!rule || !typedTopUpPaid(paidText, &paid).ok()) return {};
    const std::optional<Money> credited = rule->credited(paid);
    return credited ? credited->toString() : QString();
}

// Nothing is returned when a setting in use cannot be read, and problem, which may be null, then
// receives the message with the offending text. Settings of a mode not in force are not examined,
// so a bad ratio does no harm while mode B is on.
std::optional<BonusRule> readBonusRule(const QSqlDatabase& db, QString* problem)
{
    BonusRule rule;
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select coalesce(param_zdff,''),coalesce(param_zdbl,''),coalesce(param_xg,'') from param "
                               "limit 1"));
    // A missing param row is not an error: the caller gets a default-built rule.
    if (!q.next()) return rule;
    rule.mode = q.value(0).toString().trimmed();
    rule.editable = q.value(2).toString().trimmed() == u"Y";
    if (rule.mode == u"A") {
        // at the precision it was written with: 1.125 credits 112.50 for 100.00
        const std::optional<SettingRate> ratio = settingRate(q.value(1).toString());
        // A negative ratio is refused like an unreadable one; zero is accepted.
        if (!ratio || ratio->units < 0) {
            if (problem) *problem = moneyMsg::BadBonus.arg(q.value(1).toString());
            return std::nullopt;
        }
        rule.ratio = *ratio;
    }
    if (rule.mode == u"B") {
        mustOpen(q, QStringLiteral("select coalesce(zdff_czje,''),coalesce(zdff_zdjj,'') from zdff "
                                   "order by zdff_czje,zdff_bh"));
        while (q.next()) {
            const std::optional<Money> paid = settingAmount(q.value(0).toString());
            const std::optional<Money> credited = settingAmount(q.value(1).toString());
            if (!paid || !credited) {
                // If the paid amount was readable, the credited column must be the bad one, so the
                // message quotes column 1; otherwise it quotes column 0.
                if (problem) *problem = moneyMsg::BadBonus.arg(q.value(paid ? 1 : 0).toString());
                return std::nullopt;
            }
            rule.steps << BonusRule::Step{*paid, *credited};
        }
        // The query orders the paid amounts as text, where "1000" comes before "200", so the steps
        // are sorted again by value. The sort is stable to keep equal amounts in the order they
        // were read, on which the choice in credited() depends.
        std::stable_sort(rule.steps.begin(), rule.steps.end(),
                         [](const BonusRule::Step& a, const BonusRule::Step& b) { return a.paid < b.paid; });
    }
    return rule;
}

QStringList topUpMethods(const QSqlDatabase& db)
{
    QSqlQuery q = newQuery(db);
    // The coalesce keeps methods whose code is null: "null not in (...)" is unknown in SQL, and
    // such rows would vanish from the list.
    mustOpen(q, QStringLiteral("select fkfs_mc from fkfs where coalesce(fkfs_bh,'') not in ('czk','djq','hygz','mdje') "
                               "order by ")
                    + catalogue::kPaymentMethodOrder);
    QStringList out;
    while (q.next()) out << q.value(0).toString().trimmed();
    return out;
}

namespace {

// The member row as a money change reads it, once its lock is held.
std::optional<LockedMember> readMember(QSqlQuery& q, const QString& number)
{
    mustOpen(q,
             QStringLiteral("select hy_bh,coalesce(hy_mc,''),coalesce(hy_jb,''),coalesce(hy_jbbh,''),coalesce(hy_zt,''),"
                            "coalesce(hy_lxbh,''),coalesce(hy_ckbh,''),trim(coalesce(hy_mm,'')),coalesce(hy_kye,0),"
                            "coalesce(hy_jf,0),coalesce(hy_xfcs,0) from hy where hy_bh=:a1"),
             {number});
    if (!q.next()) return std::nullopt;
    LockedMember m;
    // The number stays exactly as stored, unlike the trimmed texts around it, because later
    // updates find the row by comparing hy_bh with it. usable is not filled in here; callers that
    // need it set it after reading.
    m.number = q.value(0).toString();
    m.name = q.value(1).toString().trimmed();
    m.level = q.value(2).toString().trimmed();
    m.levelCode = q.value(3).toString().trimmed();
    m.state = q.value(4).toString().trimmed();
    m.cardType = q.value(5).toString().trimmed();
    m.countCard = q.value(6).toString().trimmed();
    m.passwordDigest = q.value(7).toString();
    m.balance = Money::fromVariant(q.value(8));
    m.points = Money::fromVariant(q.value(9));
    m.visits = q.value(10).toInt();
    return m;
}

} // namespace

// The lock comes before the read, so the balance and digest returned cannot be changed by another
// holder of this lock until the transaction ends. An unusable card still gives a member, with
// usable false; nothing is returned only when the row is missing.
std::optional<LockedMember> lockMember(QSqlQuery& q, const QString& number)
{
    // the member tier's one lock, which also says whether the card may move money
    const QString unusable = lockUsableCards(q, {number});
    std::optional<LockedMember> m = readMember(q, number);
    if (m) m->usable = unusable.isEmpty();
    return m;
}

// The member comes from one of three places: the connection in r.members if given, else the local
// row under its lock, or in a chain the local row without that lock because the head office has
// already decided. The checks after that are shared, and recordTopUp writes only once they pass. A
// negative credited amount is a debit and takes the same path.
MoneyResult topUpMember(const QSqlDatabase& db, const TopUpRequest& r, const BeforeCommit& beforeCommit)
{
    if (r.member.trimmed().isEmpty()) return refused(moneyMsg::NotFound, QStringLiteral("ebh"));
    if (!fitsAmountColumn(r.paid)) return refused(moneyMsg::AmountTooLarge.arg(QStringLiteral("充值金额")), QStringLiteral("eje"));
    if (!fitsAmountColumn(r.credited))
        return refused(moneyMsg::AmountTooLarge.arg(QStringLiteral("折兑金额")), QStringLiteral("ezd"));
    MoneyResult out;
    const WriteOutcome w = runInOneTransaction(db, "member top-up", [&](QSqlQuery& q) {
        std::optional<LockedMember> m;
        if (r.chain.on() || r.members) {
            // the branch's own top-ups and debits of the card take turns, its row here or not
            lockCardNumbers(q, {r.member});
        }
        // In a chain the member lies at the head office, not in the local
        // row: every top-up is decided there first (the card there and in
        // use, under its lock; a negative one is a debit it holds), or
        // refused out of its reach.
        if (r.chain.on()) {
            QString why;
            // The call takes an amount to spend, so the credited amount is negated: a top-up
            // crediting 120.00 is passed as -120.00, and a debit arrives as a positive amount.
            if (!chain::spendFromHeadOffice(q, r.chain, chain::headOfficeConnectionName(db), r.member.trimmed(),
                                            -r.credited, &why, r.deadline)) {
                // The reason comes back as text and is told apart by comparing it with the known
                // messages. A blank reason means the balance does not cover the debit, and
                // connection or database trouble is passed on in its own words. Any other text
                // ends as CardNotUsable, so a new message that deserves its own answer needs a
                // branch here.
                if (why == missingCardMessage(r.member)) out = refused(moneyMsg::NotFound, QStringLiteral("ebh"));
                else if (why.isEmpty()) out = refused(moneyMsg::BelowZero, QStringLiteral("eje"));
                else if (why == chain::chainMsg::Disconnected
                         || why == chain::chainMsg::OtherDatabase.arg(r.chain.settings.branchId))
                    out = refused(why);
                else out = refused(moneyMsg::CardNotUsable);
                return false;
            }
        }
        if (r.members) {
            // within what is left of the command's limit, whatever the head office does
            const ConnectionDeadline watch(*r.members, r.deadline.value_or(chain::headOfficeDeadline()));
            // watch is declared outside the try so that it still exists in the handler, which asks
            // it whether the time ran out.
            try {
                QSqlQuery there = newQuery(*r.members);
                m = readMember(there, r.member.trimmed());
            } catch (const DbError& e) {
                // Only a lost or timed-out link within a chain is reported as Disconnected. Other
                // database errors are thrown on and end the transaction as a failure.
                if (!r.chain.on() || !(e.connectionLost() || watch.expired())) throw;
                out = refused(chain::chainMsg::Disconnected);
                return false;
            }
            // This row was read over the other connection without lockMember, so usability is
            // taken from its state.
            if (m) m->usable = m->state == kUsableState;
        } else if (!r.chain.on()) {
            m = lockMember(q, r.member.trimmed());
        } else {
            // the head office decided on the card; its name and type as the branch holds them
            m = readMember(q, r.member.trimmed());
            if (m) m->usable = true;
        }
        if (!m) {
            out = refused(moneyMsg::NotFound, QStringLiteral("ebh"));
            return false;
        }
        if (m->cardType != kStoredValueCardType) {
            out = refused(moneyMsg::DiscountCardTopUp);
            return false;
        }
        if (!m->usable) {
            out = refused(moneyMsg::CardNotUsable);
            return false;
        }
        // In a chain the head office has made this test already, against its own balance. Outside
        // one, a balance of 50.00 lets a debit of 50.00 through and refuses 60.00.
        if (!r.chain.on() && m->balance + r.credited < Money()) {
            out = refused(moneyMsg::BelowZero, QStringLiteral("eje"));
            return false;
        }
        // both below 10^18 fen, so the sum is exact; the balance column must hold it
        if (!fitsAmountColumn(m->balance + r.credited)) {
            out = refused(moneyMsg::AmountTooLarge.arg(QStringLiteral("会员储值")), QStringLiteral("eje"));
            return false;
        }
        TopUp t;
        t.member = m->number;
        t.memberName = m->name;
        t.level = m->level;
        t.levelCode = m->levelCode;
        t.paid = r.paid;
        t.credited = r.credited;
        t.method = r.method;
        t.operatorCode = r.operatorCode;
        t.at = r.at;
        t.paymentTable = r.paymentTable;
        t.chain = r.chain;
        out.id = recordTopUp(db, t);
        // The new balance is computed from the one read above and not fetched again after the
        // write.
        out.balance = m->balance + r.credited;
        out.done = true;
        return true;
    }, beforeCommit);
    // out may already say done when the transaction fails afterwards, for instance at commit. The
    // failure therefore replaces the whole result; the other operations below end the same way.
    if (w.result == WriteOutcome::Failed) return refused(shownFailure(w.error, moneyMsg::TopUpFailed));
    return out;
}

// Opens the head-office connection for a chain station and passes it on in the request, which is
// taken by value because it is filled in here. One deadline is set before connecting and reused
// for the top-up, so a slow connect shortens the time left for the rest. office must outlive the
// call to topUpMember, which works on its connection.
MoneyResult topUpAtStation(const QSqlDatabase& db, TopUpRequest r, const BeforeCommit& beforeCommit)
{
    if (r.chain.on()) {
        const QDeadlineTimer deadline = chain::headOfficeDeadline();
        chain::HeadOffice office(r.chain.settings, chain::headOfficeConnectionName(db));
        if (!office.connect(deadline)) return refused(chain::chainMsg::Disconnected);
        r.members = office.db();
        r.deadline = deadline;
    }
    return topUpMember(db, r, beforeCommit);
}

// Turns the payment into units of the plan's minimum, then applies each plan line to the card's
// items. With a minimum of 100.00, paying 300.00 makes 3 units, and a line of 10 uses adds 30. The
// plan, the units and the count limits are all checked before the first update, so a refusal
// leaves nothing half written.
MoneyResult renewCountCard(const QSqlDatabase& db, const chain::ChainSettings& chain, const RenewalRequest& r,
                           const BeforeCommit& beforeCommit)
{
    if (chain.on()) return refused(moneyMsg::ChainCountCards);
    if (r.member.trimmed().isEmpty()) return refused(moneyMsg::NotFound, QStringLiteral("ebh"));
    // Zero is allowed through, for a renewal that takes no money; a negative amount is not.
    if (r.paid < Money() || !fitsAmountColumn(r.paid))
        return refused(QStringLiteral("续费金额有误！"), QStringLiteral("eje1"));
    MoneyResult out;
    const WriteOutcome w = runInOneTransaction(db, "count-card renewal", [&](QSqlQuery& q) {
        const std::optional<LockedMember> m = lockMember(q, r.member.trimmed());
        if (!m) {
            out = refused(moneyMsg::NotFound, QStringLiteral("ebh"));
            return false;
        }
        if (!m->usable) {
            out = refused(moneyMsg::CardNotUsable);
            return false;
        }
        // A card whose plan row is missing keeps a minimum of zero, which below means one unit
        // whatever is paid.
        mustOpen(q, QStringLiteral("select coalesce(Jsjc_kkje,'') from jsjc where jsjc_bh=:a1"), {m->countCard});
        Money minimum;
        if (q.next()) {
            const std::optional<Money> read = settingAmount(q.value(0).toString(), true);
            if (!read) {
                out = refused(moneyMsg::BadPlan.arg(q.value(0).toString().trimmed()));
                return false;
            }
            minimum = *read;
        }
        // The payment was entered against the minimum the screen showed. If the plan has changed
        // since, the same money would buy a different number of units, so the renewal stops here.
        if (minimum != r.shownMinimum) {
            out = refused(moneyMsg::MinimumChanged);
            return false;
        }
        mustOpen(q, QStringLiteral("select count(*) from hyjcmx where hyjcmx_hybh=:a1"), {m->number});
        if (!q.next() || q.value(0).toInt() == 0) {
            out = refused(moneyMsg::NoCountItems);
            return false;
        }
        // Without a minimum the renewal counts as one unit. With a minimum of 100.00, 250.00
        // leaves a remainder and is refused, 300.00 gives 3 units, and 0.00 gives 0 units, which
        // adds no uses but still lets the validity lines run.
        qint64 units = 1;
        if (minimum > Money()) {
            if (r.paid.fen() % minimum.fen() != 0) {
                out = refused(moneyMsg::RenewalMultiple.arg(minimum.toString()), QStringLiteral("eje1"));
                return false;
            }
            units = r.paid.fen() / minimum.fen();
        }
        // the record keeps the units in an integer column: more is refused, never wrapped
        if (units > kMostRenewalUnits) {
            out = refused(moneyMsg::RenewalTooLarge, QStringLiteral("eje1"));
            return false;
        }
        struct Line {
            QString item, kind;
            int days = 0, quantity = 0;
        };
        // The lines are collected first because the same query object runs the checks and updates
        // further down, and a new statement on it ends the result being read.
        QList<Line> lines;
        mustOpen(q, QStringLiteral("select coalesce(jsjcmx_cpbh,''),coalesce(Jsjcmx_xsxc,''),coalesce(Jsjcmx_ts,''),"
                                   "coalesce(Jsjcmx_zsl,'') from jsjcmx where jsjcmx_bh=:a1 order by jsjcmx_xh"),
                 {m->countCard});
        while (q.next()) {
            Line l{q.value(0).toString().trimmed(), q.value(1).toString().trimmed()};
            if (!wholeNumber(q.value(2).toString(), &l.days)) {
                out = refused(moneyMsg::BadPlan.arg(q.value(2).toString()));
                return false;
            }
            if (!wholeNumber(q.value(3).toString(), &l.quantity)) {
                out = refused(moneyMsg::BadPlan.arg(q.value(3).toString()));
                return false;
            }
            // the uses added must fit the count column (numeric(18,3))
            if (__int128(l.quantity) * units >= kCountColumnLimit) {
                out = refused(moneyMsg::RenewalTooLarge, QStringLiteral("eje1"));
                return false;
            }
            lines << l;
        }
        // with what the card holds already, re-read under the member's lock: the column refuses a total beyond it
        QMap<QString, qint64> addedTo;
        // Several lines may name the same item, so their uses are summed per item: two lines of 6
        // x 10^14 each pass the single-line test but together exceed the limit. Only "Y" lines
        // count here, since the other kinds set the uses to zero.
        for (const Line& l : lines) {
            if (l.kind != u"Y") continue;
            qint64& added = addedTo[l.item];
            added += qint64(l.quantity) * units;   // each below the limit, so the sum stays far inside 64 bits
            if (added >= kCountColumnLimit) {
                out = refused(moneyMsg::RenewalTooLarge, QStringLiteral("eje1"));
                return false;
            }
        }
        for (auto it = addedTo.cbegin(); it != addedTo.cend(); ++it) {
            // The comparison runs in SQL on the numeric column, so fractions already on the card
            // are not lost. A card holding 999999999999990 uses is refused 10 more, because the
            // sum reaches the limit exactly.
            mustOpen(q,
                     QStringLiteral("select count(*) from hyjcmx where hyjcmx_hybh=:a1 and hyjcmx_xmbm=:a2 and "
                                    "coalesce(hyjcmx_total,0)+cast(:a3 as numeric)>=cast(:a4 as numeric)"),
                     {m->number, it.key(), QString::number(it.value()), QString::number(kCountColumnLimit)});
            if (!q.next() || q.value(0).toInt() != 0) {
                out = refused(moneyMsg::RenewalTooLarge, QStringLiteral("eje1"));
                return false;
            }
        }
        // The day is taken from the request's time and not from the database clock, so the
        // validity dates agree with the time written in the renewal record.
        const QDate today = r.at.date();
        const QString todayText = today.toString(QStringLiteral("yyyy-MM-dd"));
        for (const Line& l : lines) {
            // "Y" lines add uses, multiplied by the units. Other lines clear the uses and extend
            // the validity by the line's days, without multiplying: with 30 days, an end 10 days
            // ahead moves to 40 days from today, and an expired one to 30 days from today.
            if (l.kind == u"Y") {
                const QString added = QString::number(qint64(l.quantity) * units);
                // The right-hand sides of an update see the row as it was, so hyjcmx_scrq receives
                // the old hyjcmx_bcrq in the same statement that sets the latter to today.
                mustExec(q,
                         QStringLiteral("update hyjcmx set hyjcmx_total=coalesce(hyjcmx_total,0)+cast(:a1 as numeric),"
                                        "hyjcmx_bccs=cast(:a2 as numeric),hyjcmx_YNcx=:a5,hyjcmx_scrq=hyjcmx_bcrq,"
                                        "hyjcmx_bcrq=cast(:a6 as date) where hyjcmx_hybh=:a3 and hyjcmx_xmbm=:a4"),
                         {added, added, m->number, l.item, l.kind, todayText});
            } else {
                // the validity runs on from its end while it lasts, else from today, once per renewal
                mustExec(q,
                         QStringLiteral("update hyjcmx set hyjcmx_total=0,hyjcmx_bccs=0,hyjcmx_YNcx=:a1,"
                                        "hyjcmx_scrq=hyjcmx_bcrq,hyjcmx_bcrq=(case when hyjcmx_bcrq>cast(:a2 as date) "
                                        "then hyjcmx_bcrq+cast(:a3 as integer) else cast(:a4 as date) end) "
                                        "where hyjcmx_hybh=:a5 and hyjcmx_xmbm=:a6"),
                         {l.kind, todayText, QString::number(l.days),
                          today.addDays(l.days).toString(QStringLiteral("yyyy-MM-dd")), m->number, l.item});
            }
        }
        const QString id = NewId(db);
        // hyckxf_totcs gets the balance plus 1.00 per unit: 20.00 and 3 units are written as
        // 23.00. The member's hy_kye is not updated by a renewal, so the result reports the
        // balance as it was read. The id also goes into the payment line and ties the two records
        // together.
        mustExec(q,
                 QStringLiteral("insert into hyckxf (hyckxf_bh,hyckxf_hybh,hyckxf_name,hyckxf_totcs,hyckxf_bccz,"
                                "hyckxf_jsr,hyckxf_date,hyckxf_bcje) values(:a1,:a2,:a3,:a4,:a5,:a6,:a7,:a8)"),
                 {id, m->number, m->name, (m->balance + Money::fromFen(qint64(units) * 100)).toString(),
                  QString::number(units), r.operatorCode, timeText(r.at), r.paid.toString()});
        // a renewal of nothing (a gift, or the validity alone) takes no money: no money line
        if (!r.paid.isZero())
            writeMemberPaymentLine(q, db,
                                   MemberPaymentLine{r.paymentTable, id, r.method, r.paid, m->number, m->name,
                                                     kRenewalKind, r.operatorCode, r.at});
        out.id = id;
        out.units = units;
        out.balance = m->balance;
        out.done = true;
        return true;
    }, beforeCommit);
    if (w.result == WriteOutcome::Failed) return refused(shownFailure(w.error, moneyMsg::RenewalFailed));
    return out;
}

// Moves money between two cards in one transaction: lock both rows, check the payer, then debit,
// credit and write one hyzz row for each side. The amount must be positive, as a negative one
// would pull money out of the receiver's card.
MoneyResult transferBalance(const QSqlDatabase& db, const TransferRequest& r, const BeforeCommit& beforeCommit)
{
    const QString receiver = r.receiver.trimmed();
    if (r.amount <= Money()) return refused(moneyMsg::TransferAmount, QStringLiteral("eje"));
    if (receiver.isEmpty()) return refused(moneyMsg::NoReceiver, QStringLiteral("ekh"));
    MoneyResult out;
    const WriteOutcome w = runInOneTransaction(db, "member transfer", [&](QSqlQuery& q) {
        // both rows locked in one statement in card-number order, so two opposite transfers wait, never deadlock
        const bool payerUsable = lockUsableCards(q, {r.payer}, {receiver}).isEmpty();
        std::optional<LockedMember> payer = readMember(q, r.payer);
        // A missing receiver is reported only after the payer's type, state, password and funds
        // have been checked, so those messages take precedence.
        const std::optional<LockedMember> other = readMember(q, receiver);
        if (payer) payer->usable = payerUsable;
        if (!payer) {
            out = refused(moneyMsg::NotFound);
            return false;
        }
        if (payer->cardType != kStoredValueCardType) {
            out = refused(moneyMsg::DiscountCardTransfer);
            return false;
        }
        if (!payer->usable) {
            out = refused(moneyMsg::CardNotUsable);
            return false;
        }
        // A card without a password passes only if none was typed, unlike memberPasswordMatches,
        // which then accepts any text.
        if (typedDigest(r.password) != payer->passwordDigest) {
            out = refused(moneyMsg::WrongTransferPassword, QStringLiteral("emm"));
            return false;
        }
        // in a chain's head office, the debits branches hold on the card are spent too
        mustOpen(q, QStringLiteral("select coalesce(sum(cp_amount),0) from ChainPending where cp_card=:a1"), {r.payer});
        const Money pending = q.next() ? Money::fromVariant(q.value(0)) : Money();
        // Pending debits and the caller's reserved amount both reduce what may leave the card:
        // with a balance of 100.00, 20.00 pending and 30.00 reserved, at most 50.00 can be
        // transferred.
        if (r.amount > payer->balance - pending - r.reserved) {
            out = refused(moneyMsg::TransferAmount, QStringLiteral("eje"));
            return false;
        }
        if (!other) {
            out = refused(moneyMsg::ReceiverMissing, QStringLiteral("ekh"));
            return false;
        }
        const QString amount = r.amount.toString();
        // The where clause repeats the balance test in the database, so the debit cannot take the
        // stored balance below zero. When it matches no row, the throw below stops the transfer
        // before the receiver is credited.
        mustExec(q,
                 QStringLiteral("update hy set hy_kye=hy_kye-cast(:a1 as numeric) where hy_bh=:a2 and "
                                "hy_kye>=cast(:a1 as numeric)"),
                 {amount, payer->number});
        if (q.numRowsAffected() != 1) throw DbError(QStringLiteral("transfer would take the balance below zero"));
        mustExec(q, QStringLiteral("update hy set hy_kye=coalesce(hy_kye,0)+cast(:a1 as numeric) where hy_bh=:a2"),
                 {amount, other->number});
        // Each transfer is written twice, once from each card's side, with the amount negative for
        // the payer. hyzz_bz joins the two numbers with the other card first: when A pays B, the
        // payer's row holds B then A and the receiver's row A then B.
        const QString insert = QStringLiteral(
            "insert into hyzz(hyzz_zzbh,hyzz_bzzbh,hyzz_zzname,hyzz_bzzname,hyzz_je,hyzz_rq,hyzz_jsr,hyzz_bz,hyzz_zzfs,"
            "hyzz_zzfsbj) values(:a1,:a2,:a3,:a4,:a5,:a6,:a7,:a8,:a9,:a10)");
        mustExec(q, insert,
                 {payer->number, other->number, payer->name, other->name, (-r.amount).toString(), timeText(r.at),
                  r.operatorCode, other->number + payer->number, QStringLiteral("转出"), QStringLiteral("zc")});
        mustExec(q, insert,
                 {other->number, payer->number, other->name, payer->name, amount, timeText(r.at), r.operatorCode,
                  payer->number + other->number, QStringLiteral("转入"), QStringLiteral("zr")});
        // When both numbers are the same card, the debit and the credit cancel out, so the balance
        // read at the start still holds.
        out.balance = payer->number == other->number ? payer->balance : payer->balance - r.amount;
        out.done = true;
        return true;
    }, beforeCommit);
    if (w.result == WriteOutcome::Failed) return refused(shownFailure(w.error, moneyMsg::TransferFailed));
    return out;
}

// The caller must already hold the member's lock, or a debit could be added right after the
// answer. Just the existence of a row counts, while transferBalance needs the sum.
bool branchDebitHeld(QSqlQuery& q, const QString& number)
{
    // a decision holds a debit under its lock of the member, which the caller holds now
    mustOpen(q, QStringLiteral("select exists(select 1 from ChainPending where cp_card=:a1)"), {number.trimmed()});
    return q.next() && q.value(0).toBool();
}

// Gives a member a new card number and carries its history along. The new number is reserved
// first, then the member is locked and checked, the change is recorded in hyhk, and the referring
// tables and finally the member row are updated. It is one transaction, so a failure midway does
// not leave rows split between two numbers.
MoneyResult changeCard(const QSqlDatabase& db, const CardChangeRequest& r, const BeforeCommit& beforeCommit)
{
    const QString newNumber = r.newNumber.trimmed();
    if (newNumber.isEmpty()) return refused(moneyMsg::NoReceiver, QStringLiteral("ekh"));
    // every money table names the member by it, and slips print it
    if (const TypedTextProblem p = checkTypedTexts({{QStringLiteral("换卡后卡号"), newNumber, 30, QStringLiteral("ekh")}});
        !p.ok())
        return refused(p.message, p.field);
    MoneyResult out;
    const WriteOutcome w = runInOneTransaction(db, "member card change", [&](QSqlQuery& q) {
        // the same lock a member add takes on its number: neither can take the number the other checked
        mustOpen(q, QStringLiteral("select pg_advisory_xact_lock(hashtext('hy:'||upper(:a1)))"), {newNumber});
        const std::optional<LockedMember> m = lockMember(q, r.oldNumber);
        if (!m) {
            out = refused(moneyMsg::NotFound);
            return false;
        }
        if (typedDigest(r.password) != m->passwordDigest) {
            out = refused(moneyMsg::WrongTransferPassword, QStringLiteral("emm"));
            return false;
        }
        // the held debit's upload names the card it was decided on
        if (branchDebitHeld(q, m->number)) {
            out = refused(moneyMsg::BranchDebitWaiting);
            return false;
        }
        // The comparison ignores case, in line with the upper-cased lock key above, so "ab1" is
        // taken if "AB1" exists. It also finds the member's own row, which means a change of
        // letter case alone is refused.
        mustOpen(q, QStringLiteral("select 1 from hy where upper(hy_bh)=upper(:a1)"), {newNumber});
        if (q.next()) {
            out = refused(moneyMsg::NewNumberTaken, QStringLiteral("ekh"));
            return false;
        }
        // The record keeps the balance, points and visits as they stood under the lock, together
        // with both numbers, and is written while the member still has the old one.
        mustExec(q,
                 QStringLiteral("insert into hyhk(hyhk_bh,hyhk_newbh,hyhk_oldbh,hyhk_name,hyhk_date,hyhk_kye,hyhk_kjf,"
                                "hyzz_jsr,hyhk_xfcs) values(:a1,:a2,:a3,:a4,:a5,:a6,:a7,:a8,:a9)"),
                 {NewId(db), newNumber, m->number, m->name, timeText(r.at), m->balance.toString(), m->points.toString(),
                  r.operatorCode, QString::number(m->visits)});
        // Each entry is a separate update, so hyzz is updated once for each of its two card
        // columns. Stored numbers are trimmed for the comparison, which catches rows where the old
        // number was saved with blanks around it.
        for (const MemberReference& ref : kMemberReferences) {
            const QString column = QString::fromLatin1(ref.column);
            mustExec(q,
                     QStringLiteral("update ") + QString::fromLatin1(ref.table) + QStringLiteral(" set ") + column
                         + QStringLiteral("=:a1 where trim(") + column + QStringLiteral(")=:a2"),
                     {newNumber, m->number.trimmed()});
        }
        // The match uses the number exactly as read from the row, without trimming, so a number
        // stored with blanks is still found.
        mustExec(q, QStringLiteral("update hy set hy_bh=:a1 where hy_bh=:a2"), {newNumber, m->number});
        out.balance = m->balance;
        out.done = true;
        return true;
    }, beforeCommit);
    if (w.result == WriteOutcome::Failed) return refused(shownFailure(w.error, moneyMsg::CardChangeFailed));
    return out;
}

// Checks the old password under the member's lock before looking at the new one, so the digest
// compared is the one being replaced. A card without a password must have the old field left
// blank; any text typed there counts as wrong.
MoneyResult changeCardPassword(const QSqlDatabase& db, const QString& number, const QString& oldPassword,
                               const QString& newPassword, const QString& confirmation)
{
    MoneyResult out;
    const WriteOutcome w = runInOneTransaction(db, "member password change", [&](QSqlQuery& q) {
        const std::optional<LockedMember> m = lockMember(q, number.trimmed());
        if (!m) {
            out = refused(moneyMsg::NotFound);
            return false;
        }
        // A blank old password on a card that has one would fail the next test anyway; it is
        // caught here to give its own message.
        if (oldPassword.trimmed().isEmpty() && !m->passwordDigest.isEmpty()) {
            out = refused(moneyMsg::OldPasswordMissing, QStringLiteral("eold"));
            return false;
        }
        if (typedDigest(oldPassword) != m->passwordDigest) {
            out = refused(moneyMsg::OldPasswordWrong, QStringLiteral("eold"));
            return false;
        }
        const QString fresh = newPassword.trimmed();
        if (fresh != confirmation.trimmed()) {
            out = refused(moneyMsg::NewPasswordsDiffer, QStringLiteral("enew"));
            return false;
        }
        // The length is counted after trimming, so blanks around the text do not help to reach
        // six. Text that cannot be encoded is refused because typedDigest would never match it
        // later.
        if (fresh.size() != 6 || !passwordEncodable(fresh)) {
            out = refused(moneyMsg::NewPasswordLength, QStringLiteral("enew"));
            return false;
        }
        // The digest is made from the trimmed text, as typedDigest does for later entries, so the
        // two compare equal.
        mustExec(q, QStringLiteral("update hy set hy_mm=:a1 where hy_bh=:a2"), {PasswordDigest(fresh), m->number});
        out.done = true;
        out.message = moneyMsg::PasswordChanged;
        return true;
    });
    if (w.result == WriteOutcome::Failed) return refused(shownFailure(w.error, kChangeFailed));
    return out;
}

} // namespace lume::hotel::members
