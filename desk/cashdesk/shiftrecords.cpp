// The shift money records: handover, takings to finance, petty cash.
#include "desk/cashdesk/shiftrecords.h"

#include <QSqlQuery>

#include <algorithm>

#include "hotel/numbering/numbers.h"
#include "desk/domain/rightstable.h"
#include "desk/domain/session.h"
#include "foundation/auth/operatorlogin.h"
#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk::cashdesk {

namespace {

// Writes the three kinds of shift record, all along the same path. Rights and typed input are
// checked first, without a transaction; then the work runs inside one through written(). There the
// operators' rows are locked, the confirming password is checked, and for handover and takings the
// money is read again and compared with what the window showed. Only then is a key drawn and one
// kfjb row written with its jbmxkf lines under that key. A refusal inside the work sets the
// message and returns false; the caller gets either a full result or just a message and focus.
const QString kPasswordBox = QStringLiteral("emm");
const QString kOperatorBox = QStringLiteral("comyg");

// The moment a record is written, to the second its columns keep.
QDateTime recordMoment()
{
    // Cutting 14:05:09.730 to 14:05:09 makes the period end at the start of that second, so a
    // payment stamped within it falls to the next shift, as moneyInHand expects.
    QDateTime now = Clock::now();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return now;
}

ShiftWrite refused(const QString& message, const QString& focus = QString())
{
    ShiftWrite out;
    out.message = message;
    out.focus = focus;
    return out;
}

// The operator confirms with his login password, as he logs in: an empty box
// passes only for an operator without a password; a disabled one never does.
// The refusal's text, or empty.
QString confirmOperator(const QSqlDatabase& db, const QString& code, const QString& password, QString* name = nullptr)
{
    // The password is trimmed before the check, so blanks around it never matter. handOver stores
    // it in the session trimmed the same way.
    const QString typed = password.trimmed();
    const login::OperatorCheck c = login::checkOperator(db, code, typed);
    if (c.check == login::Check::WrongCodeOrPassword) return shiftMsg::WrongPassword;
    if (c.check == login::Check::Disabled) return shiftMsg::Disabled;
    // The name is filled in only once the check has passed; a refusal leaves the caller's string
    // as it was.
    if (name) *name = c.name;
    return {};
}

// The operators' rows under lock, so two records of one operator's shift
// never read the same money.
void lockOperators(QSqlQuery& q, const QString& a, const QString& b)
{
    // The fixed order matters: A handing over to B while B hands over to A lock the two rows in
    // the same sequence, so one waits for the other instead of both deadlocking. The locks last
    // until the transaction ends, so they must be taken before the money is read.
    mustOpen(q, QStringLiteral("select czy_bh from czy where czy_bh=:a1 or czy_bh=:a2 order by czy_bh for update"), {a, b});
}

// For a handover `from` is the operator's code, and dutyPeriod later finds the row by it and by
// `kind`. The other kinds pass "*", so they never start a new period. kcjb_xbje is always written
// as zero.
void writeRecord(QSqlQuery& q, const QString& key, const QString& from, const QDateTime& at, const QString& to,
                 Money takings, Money handed, const QString& kind)
{
    mustExec(q,
             QStringLiteral("insert into kfjb(kcjb_bh,kcjb_yg1,kcjb_date,kcjb_yg2,kcjb_yyje,kcjb_sjje,kcjb_xbje,kcjb_lx)"
                            "values(:a1,:a2,:a3,:a4,:a5,:a6,:a7,:a8)"),
             {key, from, dateTimeText(at), to, takings.toString(), handed.toString(), Money().toString(), kind});
}

// Every line carries the record's key in jbmx_bh, the value moneyInHand compares with the last
// handover's key to decide whether the line belongs to the current shift. An empty list writes no
// lines.
void writeLines(QSqlQuery& q, const QString& key, const QString& operatorCode, const QDateTime& at,
                const QString& kind, const QList<MethodMoney>& lines)
{
    for (const MethodMoney& l : lines)
        mustExec(q,
                 QStringLiteral("insert into jbmxkf(jbmx_fkfs,jbmx_fkje,jbmx_jkje,jbmx_czy,jbmx_now,jbmx_lx,jbmx_bh)"
                                "values(:a1,:a2,:a3,:a4,:a5,:a6,:a7)"),
                 {l.method, l.inHand.toString(), l.moved.toString(), operatorCode, dateTimeText(at), kind, key});
}

// Runs `work` in one transaction; a failure becomes `failed`.
ShiftWrite written(const QSqlDatabase& db, const char* what, ShiftWrite& out, const std::function<bool(QSqlQuery&)>& work,
                   const BeforeCommit& beforeCommit, const QString& failed)
{
    const TxEnd end = runTransaction(
        db, what,
        [&] {
            QSqlQuery q = newQuery(db);
            return work(q);
        },
        beforeCommit);
    if (end == TxEnd::Committed) {
        out.ok = true;
        return out;
    }
    // Built afresh rather than returning `out`, because the work may already have put the key,
    // time and lines there before the commit failed. A failed transaction shows the general text
    // without focus; a refusal by the work keeps its own.
    ShiftWrite r = refused(end == TxEnd::Failed ? failed : out.message, end == TxEnd::Failed ? QString() : out.focus);
    return r;
}

} // namespace

ShiftWrite handOver(Session& session, const HandoverRequest& request)
{
    if (QString right = rightRefusal(session.account, GuardedAction::ShiftHandover); !right.isEmpty())
        return refused(right);
    const QString op = session.account.code;
    const QString next = request.nextOperator.trimmed();
    // Compared without regard to case, so the operator cannot name himself by typing his code in
    // other letters.
    if (next.isEmpty() || next.compare(op, Qt::CaseInsensitive) == 0) return refused(shiftMsg::ChooseNext, kOperatorBox);

    // Filled step by step inside the transaction but kept apart from the session, so a refusal
    // halfway leaves the current operator signed in unchanged.
    OperatorAccount account;
    ShiftWrite out;
    out = written(
        session.db, "shift handover", out,
        [&](QSqlQuery& q) {
            // Locking comes before the password check and the reading of money, so a second record
            // for this operator waits here and then sees what the first one wrote.
            lockOperators(q, op, next);
            const QString refusal = confirmOperator(session.db, next, request.password, &account.name);
            if (!refusal.isEmpty()) {
                out.message = refusal;
                out.focus = kPasswordBox;
                return false;
            }
            account.code = next;
            account.password = request.password.trimmed();
            // Without a rights group the login refuses him; so does the handover.
            if (!login::loadOperatorRights(session.db, account)) {
                out.message = shiftMsg::NoRightsGroup;
                return false;
            }
            // never before the shift began: a station whose clock is behind
            // would otherwise count lines of the shift handed over before
            const DutyPeriod period = dutyPeriod(session.db, op, recordMoment());
            // With the last handover at 14:00:00 and a station clock at 13:58:00, `at` becomes
            // 14:00:00 and the payment span is empty. The period is then read again so that it
            // ends at the corrected time.
            const QDateTime at = std::max(period.start, period.end);
            const QList<MethodMoney> lines = moneyInHand(session.db, op, dutyPeriod(session.db, op, at));
            // Catches a payment, hand-in or petty cash recorded since the window was opened: the
            // next operator must confirm the amounts that are really passed on.
            if (!sameInHand(lines, request.shown)) {
                out.message = shiftMsg::Changed;
                return false;
            }
            const QString key = NewId(session.db);
            const Money takings = totalInHand(lines);
            // Taken and handed amounts are the same here, since a handover passes on everything in
            // hand.
            writeRecord(q, key, op, at, next, takings, takings, kHandoverKind);
            // The row's kind is handover but its lines are of the takings kind. Their moved amount
            // is zero, as moneyInHand returned it, so later readings do not count them as money
            // handed to finance.
            writeLines(q, key, op, at, kTakingsKind, lines);
            out.recordKey = key;
            out.at = at;
            out.lines = lines;
            return true;
        },
        request.beforeCommit, shiftMsg::HandoverFailed);
    // Only a committed handover changes who works the desk.
    if (out.ok) session.account = account;
    return out;
}

ShiftWrite handInTakings(Session& session, const TakingsRequest& request)
{
    if (QString right = rightRefusal(session.account, GuardedAction::HandInTakings); !right.isEmpty())
        return refused(right);
    const QString op = session.account.code;
    const QString finance = request.financeOperator.trimmed();
    if (finance.isEmpty() || finance.compare(op, Qt::CaseInsensitive) == 0)
        return refused(shiftMsg::ChooseFinance, kOperatorBox);

    ShiftWrite out;
    return written(
        session.db, "takings to finance", out,
        [&](QSqlQuery& q) {
            lockOperators(q, op, finance);
            const QString refusal = confirmOperator(session.db, finance, request.password);
            if (!refusal.isEmpty()) {
                out.message = refusal;
                out.focus = kPasswordBox;
                return false;
            }
            // With 500 in hand, 0 to 500 is accepted, 500.01 or -1 is not. This tests the amounts
            // the window sent; the comparison below proves they match the database, so both checks
            // are needed to bound what is handed in.
            for (const MethodMoney& l : request.lines)
                if (l.moved > l.inHand || l.moved < Money()) {
                    out.message = shiftMsg::OverInHand;
                    return false;
                }
            const QDateTime at = recordMoment();
            if (!sameInHand(moneyInHand(session.db, op, dutyPeriod(session.db, op, at)), request.lines)) {
                out.message = shiftMsg::Changed;
                return false;
            }
            const QString key = NewId(session.db);
            writeRecord(q, key, QStringLiteral("*"), at, finance, totalInHand(request.lines), totalMoved(request.lines),
                        kTakingsKind);
            // Methods with nothing handed in get a line too, which moneyInHand skips. If 300 of
            // 800 cash is handed in, the next reading gives 500.
            writeLines(q, key, op, at, kTakingsKind, request.lines);
            out.recordKey = key;
            out.at = at;
            out.lines = request.lines;
            return true;
        },
        request.beforeCommit, shiftMsg::TakingsFailed);
}

ShiftWrite issuePettyCash(Session& session, const PettyCashRequest& request)
{
    if (QString right = rightRefusal(session.account, GuardedAction::IssuePettyCash); !right.isEmpty())
        return refused(right);
    const QString op = session.account.code;
    const QString typed = request.amount.trimmed();
    // Nine digits at most keeps the conversion to fen far inside 64 bits: 999999999 yuan is
    // 99999999900 fen. Signs, decimal points and inner blanks are refused.
    bool digits = !typed.isEmpty() && typed.size() <= 9;
    // ASCII digits only: QChar::isDigit takes full-width ones, which toLongLong reads as nothing
    for (const QChar c : typed) digits = digits && c >= u'0' && c <= u'9';
    if (!digits) return refused(shiftMsg::BadAmount, QStringLiteral("eje"));
    const Money amount = Money::fromFen(typed.toLongLong() * 100);

    ShiftWrite out;
    return written(
        session.db, "petty cash", out,
        [&](QSqlQuery& q) {
            // One operator is both receiver and confirmer, so the same code fills both places and
            // a single row is locked.
            lockOperators(q, op, op);
            const QString refusal = confirmOperator(session.db, op, request.password);
            if (!refusal.isEmpty()) {
                out.message = refusal;
                out.focus = kPasswordBox;
                return false;
            }
            const QDateTime at = recordMoment();
            const QString key = NewId(session.db);
            // The money in hand is neither read nor compared, because the amount issued does not
            // depend on it; the line therefore records zero in hand.
            const QList<MethodMoney> lines{MethodMoney{kPettyCashMethod, Money(), amount}};
            writeRecord(q, key, QStringLiteral("*"), at, op, Money(), amount, kPettyCashKind);
            // This line raises the operator's cash: moneyInHand adds petty cash of the current
            // shift, so 200 issued on top of 500 reads as 700.
            writeLines(q, key, op, at, kPettyCashKind, lines);
            out.recordKey = key;
            out.at = at;
            out.lines = lines;
            return true;
        },
        request.beforeCommit, shiftMsg::PettyCashFailed);
}

} // namespace lume::desk::cashdesk
