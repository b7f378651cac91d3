// One station of the simulated day: its own connection and operator, picking
// weighted random operations on rooms the way receptionists pick them from
// the board, each run through the desk's logic and logged with its time.
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTextStream>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

#include "desk/accounts/repayment.h"
#include "desk/bills/reversecheckout.h"
#include "desk/board/boarddata.h"
#include "desk/cashdesk/shiftmoney.h"
#include "desk/cashdesk/shiftrecords.h"
#include "desk/checkin/arrival.h"
#include "desk/checkin/cancelcheckin.h"
#include "desk/checkin/checkincommit.h"
#include "desk/checkin/deposits.h"
#include "desk/checkin/roompricing.h"
#include "desk/checkin/staymoves.h"
#include "desk/domain/recipes.h"
#include "desk/guestservices/storage.h"
#include "desk/domain/session.h"
#include "desk/orders/addline.h"
#include "desk/orders/kitchenjobs.h"
#include "desk/orders/lineedits.h"
#include "desk/orders/movelines.h"
#include "desk/orders/servingstates.h"
#include "desk/settlement/billgroups.h"
#include "desk/settlement/discounts.h"
#include "desk/orders/orderentry.h"
#include "desk/settlement/checkout.h"
#include "desk/settlement/completion.h"
#include "desk/settlement/nightaudit.h"
#include "desk/settlement/payments.h"
#include "desk/settlement/settlementdraft.h"
#include "desk/simulation/hotelday.h"
#include "foundation/auth/operatorlogin.h"
#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "hotel/members/membermoney.h"
#include "testsupport/testdatabase.h"

namespace lume::simulation {

namespace {

using namespace lume::desk;

// What a user would have been told: kept until the operation ends, the
// questions answered Yes.
class DayMessages final : public MessageService {
public:
    // Answering Yes at once keeps a station from waiting on a question. The texts serve twice: run
    // joins them into the message of a refusal that has none, and noteUpload searches them for the
    // reason an upload stayed behind.
    int show(const MessageRequest& request) override
    {
        texts << request.text;
        return MsgYes;
    }
    QStringList texts;
};

// The card every station of a chain's branch spends down at once.
const QString kSharedCard = QStringLiteral("M012");

// Skipped means that nothing suitable was found to work on, Refused that the desk's logic
// declined. Failed covers an exception, a connection lost on the way, or an answer the day does
// not accept.
enum class Status { Done, Refused, Skipped, Failed };

// A default result is Done, so an operation that ends with an empty pair of braces reports
// success.
struct OpResult {
    Status status = Status::Done;
    QString message;
    QString note;   // numbers given back on purpose: "reversed=…", "cancelled=…"
    static OpResult refused(const QString& m) { return {Status::Refused, m, {}}; }
    static OpResult skipped() { return {Status::Skipped, {}, {}}; }
};

const char* statusText(Status s)
{
    switch (s) {
    case Status::Done: return "done";
    case Status::Refused: return "refused";
    case Status::Skipped: return "skipped";
    case Status::Failed: return "failed";
    }
    return "?";
}

// The log is tab-separated with one operation to a line, so a tab or line break inside a message
// would shift the columns or split the record.
QString oneLine(QString text)
{
    return text.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ').trimmed();
}

// After a server restart the foundation reopens the connection; until the
// server answers again the station waits, as a receptionist would. A
// connection never opened yet is opened the same way.
void waitForServer(QSqlDatabase db)
{
    // The 600 tries with a pause of 100 ms add up to at least a minute. The function returns
    // without telling whether the server came back, so a caller must check the connection or be
    // ready for the next statement to fail.
    for (int tries = 0; tries < 600 && (connectionLost(db) || !db.isOpen()); ++tries) {
        if (reconnect(db) || (!db.isOpen() && db.open())) break;
        QThread::msleep(100);
        // the desk's window runs its event loop while it waits
        QCoreApplication::processEvents();
    }
}

// Runs one station's share of the day. The constructor signs the operator on and loads what the
// session needs; run then goes through the operation numbers, draws an operation for each and
// writes one log line. An operation looks at the rooms as they stand without reserving them, so a
// refusal because another station was faster is an ordinary result. The session, the random
// generator and the message list are shared by the operations, and the last two are reset before
// each one.
class Station {
public:
    Station(const StationRun& run, QSqlDatabase db) : m_run(run), m_db(db)
    {
        // The steps depend on one another: the account code must be set before its rights are
        // loaded, and loadChain must run before the head-office sessions are prepared and before
        // m_chain is read from the session.
        m_session = std::make_unique<Session>(db);
        m_session->connection.siteCode = QStringLiteral("1001");
        m_session->account.code = firstOperator(run.station);
        // After a kill the shift may already have been handed over.
        if (run.from > 0) {
            // A handover row written by the first operator means that the shift has passed on, so
            // station 0 goes on as 801 instead of 701. handOver then sees that the account is not
            // the first operator's and skips a second handover.
            QSqlQuery q(db);
            q.prepare(QStringLiteral("select 1 from kfjb where kcjb_yg1=:a1 and kcjb_lx=:a2"));
            q.bindValue(QStringLiteral(":a1"), firstOperator(run.station));
            q.bindValue(QStringLiteral(":a2"), cashdesk::kHandoverKind);
            if (q.exec() && q.next()) m_session->account.code = secondOperator(run.station);
        }
        m_session->account.password = kOperatorPassword;
        login::loadOperatorRights(db, m_session->account);
        loadBusinessPoint(*m_session);
        // as the desk does at start: a branch of a chain learns it here
        loadChain(*m_session);
        settlement::prepareDeskSessions(db);
        prepareHeadOfficeSessions(*m_session);
        m_chain = m_session->chain.on();
        m_session->currentTimeSlot = QString::fromLatin1(kBookedSlot);
        m_session->currentTimeSlotDate = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
        // The list is read once and kept for the whole run. roomsIn limits its query to it, so a
        // day of 20 rooms stays on those 20 even if the hotel has more.
        m_rooms = dayRooms(db, run.rooms);
    }

    int run()
    {
        // The file is opened for appending, so a station started again after a kill adds to the
        // lines written before it. A log that cannot be opened ends the run with code 2 before any
        // operation.
        QFile log(m_run.logPath);
        if (!log.open(QIODevice::Append | QIODevice::Text)) return 2;
        QTextStream out(&log);
        setMessageService(&m_messages);
        for (int i = m_run.from; i < m_run.from + m_run.count; ++i) {
            m_op = i;
            // Seeding by operation number makes the draws of operation i independent of where the
            // run began, so a station restarted in the middle draws what it would have drawn
            // anyway. With seed 1, station 1 and operation 5 the sum is 1007927. The generator
            // takes 32 bits of it. What the draws lead to still depends on the state the other
            // stations left.
            m_rng.seed(m_run.seed * 1000003u + quint64(m_run.station) * 7919u + quint64(i));
            // between two operations the desk's event loop runs: what was
            // posted to it (a head office found back in reach) is done here
            QCoreApplication::processEvents();
            // The wait comes before the timer starts, so time spent waiting for the server here is
            // not counted as the operation's.
            waitForServer(m_db);
            m_messages.texts.clear();
            m_roomsPicked.clear();
            m_upload.clear();
            QString name;
            QElapsedTimer timer;
            timer.start();
            const qint64 startedAt = QDateTime::currentMSecsSinceEpoch();
            // a reopened connection has a new handle: the server went away meanwhile
            const QVariant handle = m_db.driver()->handle();
            // the first operation of its kind on a server session meets cold caches
            if (handle != m_sessionHandle) {
                // A new handle means a new server session, on which no kind of operation has been
                // done yet. The stored handle is empty at the start, so the first operation of the
                // run comes through here too.
                m_sessionHandle = handle;
                m_doneOnSession.clear();
            }
            OpResult r;
            try {
                // The audit replaces the random operation of its number. The comma expression sets
                // the name before the audit runs, and pickAndRun does the same, so an operation
                // that throws is still logged under its name.
                r = (i == m_run.auditAt) ? (name = QStringLiteral("night_audit"), nightAudit()) : pickAndRun(&name);
            } catch (const std::exception& e) {
                // The exception becomes a log line and the loop goes on with the next number, so
                // one failed operation does not end the station's day.
                r = OpResult{Status::Failed, QString::fromUtf8(e.what()), {}};
            }
            // The time is taken before the result is examined and the line written, so the logging
            // does not count. Nanoseconds divided by 1000 give whole microseconds.
            const qint64 us = timer.nsecsElapsed() / 1000;
            // Several operations refuse with an empty message because the desk's logic has already
            // shown its reason. Those texts, joined with a slash, become the logged message.
            if (r.status == Status::Refused && r.message.isEmpty()) r.message = m_messages.texts.join(u'/');
            // whatever it was told, an operation that lost the server is no receptionist's refusal
            if (r.status != Status::Skipped && (connectionLost(m_db) || m_db.driver()->handle() != handle))
                r.status = Status::Failed;
            // This is read before the name is added, so the first attempt counts as first. Only a
            // Done operation adds its name; after a refused or failed one, the next of the same
            // kind is marked first again.
            const bool first = !m_doneOnSession.contains(name);
            if (r.status == Status::Done) m_doneOnSession.insert(name);
            // The line has ten columns: number, name, microseconds, status, message, note, rooms,
            // start in milliseconds, upload and the first mark. Empty ones keep their tab, so a
            // reader can go by position.
            out << i << '\t' << name << '\t' << us << '\t' << statusText(r.status) << '\t' << oneLine(r.message)
                << '\t' << r.note << '\t' << m_roomsPicked.join(u',') << '\t' << startedAt << '\t' << m_upload << '\t'
                << (first ? "first" : "") << '\n';
            // Flushing after each line means that a later kill cannot lose the operations already
            // finished. The operation killed in its transaction leaves no line, since its line
            // would be written after it returns.
            out.flush();
        }
        // The handover takes the number after the last operation: a run from 0 with 150 operations
        // logs it as 150.
        if (m_run.handOverAtEnd) {
            waitForServer(m_db);
            m_messages.texts.clear();
            QElapsedTimer timer;
            timer.start();
            const OpResult r = handOver();
            out << m_run.from + m_run.count << '\t' << "handover" << '\t' << timer.nsecsElapsed() / 1000 << '\t'
                << statusText(r.status) << '\t' << oneLine(r.message) << '\t' << '\n';
        }
        // This line begins with the word board instead of a number. Nothing after the tab means
        // that no difference was found.
        if (m_run.handOverAtEnd) out << "board\t" << boardDifferences().join(u';') << '\n';
        out.flush();
        // The message service points at a member of this object, so it is unset before the station
        // is destroyed.
        setMessageService(nullptr);
        return 0;
    }

private:
    // Gives 0 to n-1, or -1 for an empty range. Since -1 is no valid index, callers check that a
    // list has entries before they use the result with at().
    int pick(int n) { return n <= 0 ? -1 : int(m_rng.bounded(n)); }
    bool chance(int percent) { return int(m_rng.bounded(100)) < percent; }

    // Why an operation's upload to the head office was left waiting, for
    // the log: an older row waits, the head office was out of reach, or the
    // replay failed. Told by the messages the upload showed.
    void noteUpload(bool uploaded)
    {
        // A waiting older row is looked for first and wins over a failed step. If the texts hold
        // neither, the head office is taken to have been out of reach. After a successful upload
        // m_upload keeps the empty value run gave it.
        if (uploaded) return;
        using namespace hotel::chain;
        if (m_messages.texts.contains(chainMsg::Waiting)) {
            m_upload = QStringLiteral("waiting");
            return;
        }
        static const QStringList stepFailures = {chainMsg::BillFailed,      chainMsg::PointsFailed,
                                                 chainMsg::StoredValueFailed, chainMsg::RepaymentFailed,
                                                 chainMsg::TopUpFailed,     chainMsg::ReverseFailed,
                                                 chainMsg::UnknownKindFailed, kServerUnreachable};
        for (const QString& t : m_messages.texts)
            if (stepFailures.contains(t)) {
                m_upload = QStringLiteral("failed");
                return;
            }
        m_upload = QStringLiteral("unreachable");
    }
    void noteUpload(hotel::chain::UploadResult r)
    {
        switch (r) {
        case hotel::chain::Uploaded: return;
        case hotel::chain::OlderWaiting: m_upload = QStringLiteral("waiting"); return;
        case hotel::chain::UploadFailed: m_upload = QStringLiteral("failed"); return;
        case hotel::chain::Unreachable: m_upload = QStringLiteral("unreachable"); return;
        }
    }

    // Rooms in `state` of the day; receptionists favour the first few on the
    // board, so stations meet on the same rooms.
    QStringList roomsIn(const QString& state)
    {
        // The order by code gives the stations the same first rooms, which the favouring of the
        // front of the list relies on. No lock is taken, so a room may change state before the
        // operation reaches it, and the desk's logic has to decide then.
        QSqlQuery q = newQuery(m_db);
        mustOpen(q, QStringLiteral("select ctxx_bh from ctxxkf where ctxx_zt=:a1 and ctxx_bh=any(cast(:a2 as text[])) "
                                   "order by ctxx_bh"),
                 {state, textArrayLiteral(m_rooms)});
        QStringList out;
        while (q.next()) out << q.value(0).toString();
        return out;
    }
    QString roomIn(const QString& state)
    {
        const QStringList rooms = roomsIn(state);
        if (rooms.isEmpty()) return {};
        // Of 100 draws, 40 go to the first four rooms and 60 to the whole list. With 20 rooms in
        // the list, one of the first four comes up with 10 + 3 = 13 percent, a later one with 3.
        // The qMin keeps the index valid when fewer than four rooms are left.
        const QString room = rooms.at(chance(40) ? pick(qMin<int>(4, rooms.size())) : pick(rooms.size()));
        m_roomsPicked << room;
        return room;
    }

    // Returns the first column of the first row. No row and a null value both come back as an
    // empty string, so a caller cannot tell them apart.
    QString value(const QString& sql, const QStringList& params = {})
    {
        QSqlQuery q = newQuery(m_db);
        mustOpen(q, sql, params);
        return q.next() ? q.value(0).toString() : QString();
    }
    QStringList column(const QString& sql, const QStringList& params = {})
    {
        QSqlQuery q = newQuery(m_db);
        mustOpen(q, sql, params);
        QStringList out;
        while (q.next()) out << q.value(0).toString();
        return out;
    }

    // The hook that kills this station inside a transaction, after its
    // statements ran and before its commit.
    BeforeCommit killHook()
    {
        // the first operation from the chosen one on that reaches a commit
        if (m_run.killAt < 0 || m_op < m_run.killAt) return {};
        // The hook keeps its own copy of the operation number. The line is flushed before the
        // signal because SIGKILL ends the process without emptying its buffers. The server then
        // rolls the open transaction back, and that is the case the kill is there to produce.
        return [op = m_op] {
            std::fprintf(stdout, "KILL %d\n", op);
            std::fflush(stdout);
            ::kill(::getpid(), SIGKILL);
        };
    }

    OpResult pickAndRun(QString* name)
    {
        struct Choice {
            const char* name;
            int weight;
            OpResult (Station::*run)();
        };
        // The weights add up to 118, so settle with 16 comes up in about 14 of 100 operations. In
        // a chain the sum is 116, because transfer counts as 0.
        static const Choice choices[] = {
            {"check_in", 15, &Station::checkIn},      {"order", 22, &Station::order},
            {"take_back", 5, &Station::takeBack},     {"gift", 3, &Station::gift},
            {"deposit", 6, &Station::deposit},        {"settle", 16, &Station::settle},
            {"complete", 8, &Station::complete},      {"cancel", 3, &Station::cancel},
            {"reverse", 3, &Station::reverse},        {"repay", 3, &Station::repay},
            {"move_stay", 3, &Station::moveStayOp},   {"change_quantity", 3, &Station::changeQuantityOp},
            {"change_room", 2, &Station::changeRoomOp}, {"move_lines", 3, &Station::moveLinesOp},
            {"merge", 3, &Station::merge},            {"split", 2, &Station::split},
            {"hold", 2, &Station::hold},              {"release", 3, &Station::release},
            {"kitchen_state", 2, &Station::kitchenState}, {"booked_check_in", 2, &Station::bookedCheckIn},
            {"storage", 2, &Station::storage},
            {"top_up", 3, &Station::topUp},           {"transfer", 2, &Station::transfer},
            {"renew", 2, &Station::renew},
        };
        // A branch of a chain moves no money between members: its members'
        // balances are the head office's, which learns no transfer.
        const auto weight = [this](const Choice& c) {
            return m_chain && c.run == &Station::transfer ? 0 : c.weight;
        };
        int total = 0;
        for (const Choice& c : choices) total += weight(c);
        // The draw is walked down the table by subtracting weights. With 40, check_in leaves 25,
        // order leaves 3, and 3 is below the 5 of take_back, which runs. An entry of weight 0 can
        // never be hit, since what is left is not negative.
        int r = pick(total);
        for (const Choice& c : choices) {
            if (r < weight(c)) {
                *name = QString::fromLatin1(c.name);
                return (this->*c.run)();
            }
            r -= weight(c);
        }
        return OpResult::skipped();
    }

    static OpResult fromOutcome(const checkin::Outcome& o)
    {
        return o.ok ? OpResult{} : OpResult::refused(o.message);
    }

    // Registers one or two free rooms under a new number, prices them by the kind of guest, and
    // commits. The rows written before the commit are work rows under that number, so a refused
    // commit has to clear them again.
    OpResult checkIn()
    {
        const QStringList free = roomsIn(QStringLiteral("1"));
        if (free.isEmpty()) return OpResult::skipped();
        QStringList rooms{free.at(chance(40) ? pick(qMin<int>(4, free.size())) : pick(free.size()))};
        // The second room is drawn from the whole list and may turn out to be the first one again;
        // the check-in then stays with one room.
        if (chance(25) && free.size() > 1) {
            const QString second = free.at(pick(free.size()));
            if (second != rooms.first()) rooms << second;
        }
        const checkin::CheckInContext ctx = checkin::checkInContext(*m_session);
        checkin::RegistrationFields f;
        f.registrationNo = checkin::newRegistrationNumber(ctx);
        QList<checkin::ArrivalRoom> more;
        for (int i = 1; i < rooms.size(); ++i)
            more << checkin::ArrivalRoom{rooms.at(i), rooms.at(i),
                                         value(QStringLiteral("select ctxx_lx from ctxxkf where ctxx_bh=:a1"), {rooms.at(i)}),
                                         QString()};
        const QString type = value(QStringLiteral("select ctxx_lx from ctxxkf where ctxx_bh=:a1"), {rooms.first()});
        checkin::startNewRegistration(ctx, f.registrationNo, checkin::BoardRoom{rooms.first(), rooms.first(), type}, {});
        // The further rooms go in by a second call with the same registration number and an empty
        // main room, so the main room is not entered twice.
        if (!more.isEmpty()) checkin::startNewRegistration(ctx, f.registrationNo, checkin::BoardRoom{}, more);
        checkin::GuestEntry guest;
        guest.name = QStringLiteral("客人%1").arg(m_op);
        guest.idNumber = QStringLiteral("ID%1%2").arg(m_run.station).arg(m_op);
        guest.phone = QStringLiteral("1380%1").arg(m_op);
        checkin::addGuest(ctx, f.registrationNo, guest);
        f.mainGuest = guest;
        f.guestCount = QStringLiteral("1");
        // Values 0 and 1 make a member, 2 and 3 a guest of the unit, and the remaining six keep
        // the prices as they are: 20, 20 and 60 percent.
        const int kind = pick(10);
        if (kind < 2) {
            const QString member = QStringLiteral("M%1").arg(1 + pick(12), 3, 10, QLatin1Char('0'));
            const checkin::PriceTerms terms = checkin::memberTerms(m_db, member, QStringLiteral("会员"));
            checkin::applyPrices(ctx, f.registrationNo, terms);
            f.guestType = checkin::kMember;
            f.payerCode = terms.payerCode;
            f.payerName = terms.payerName;
        } else if (kind < 4) {
            const checkin::PriceTerms terms = checkin::unitTerms(m_db, QStringLiteral("U01"), QStringLiteral("甲公司"));
            checkin::applyPrices(ctx, f.registrationNo, terms);
            f.guestType = checkin::kUnit;
            f.payerCode = terms.payerCode;
            f.payerName = terms.payerName;
        }
        static const char* const deposits[] = {"0", "100", "300", "500"};
        f.deposit = QString::fromLatin1(deposits[pick(4)]);
        f.paymentMethod = chance(70) ? settlement::kCashMethod : settlement::kBankCardMethod;
        f.source = QStringLiteral("散客");
        const checkin::CommitResult r = checkin::commitNewCheckIn(ctx, f, killHook());
        // A refused commit leaves the rows prepared above under a number that never became a
        // registration, so they are removed here.
        if (!r.outcome.ok) checkin::clearRegistrationWorkRows(m_db, f.registrationNo);
        return fromOutcome(r.outcome);
    }

    // A booked guest arrives: the booking's rooms of the slot become one
    // registration with the booking's guest.
    OpResult bookedCheckIn()
    {
        const QStringList bookings = column(QStringLiteral(
            "select distinct Ydjl_PydBh from ydjlkf where Ydjl_ctzt='1' order by 1"));
        if (bookings.isEmpty()) return OpResult::skipped();
        const checkin::CheckInContext ctx = checkin::checkInContext(*m_session);
        // The booking was chosen from a list read a moment ago. If another station has let the
        // guest in since, there may be no rows left, which counts as skipped and not as a refusal.
        const QList<checkin::BookingRow> rows =
            checkin::bookingOfSlot(m_db, bookings.at(pick(bookings.size())), ctx.timeSlotDate, ctx.timeSlot);
        if (rows.isEmpty()) return OpResult::skipped();
        const checkin::ArrivalDecision decision = checkin::decideArrival(m_db, rows, false, {});
        if (!decision.proceed) return fromOutcome(decision.outcome);
        checkin::RegistrationFields f = checkin::fieldsFromBooking(rows, decision.rooms);
        f.registrationNo = checkin::newRegistrationNumber(ctx);
        const checkin::ArrivalRoom& first = decision.rooms.first();
        checkin::startNewRegistration(ctx, f.registrationNo, checkin::BoardRoom{first.room, first.roomName, first.type},
                                      f.arrival);
        checkin::GuestEntry guest = f.mainGuest;
        guest.idNumber = QStringLiteral("BK%1%2").arg(m_run.station).arg(m_op);
        checkin::addGuest(ctx, f.registrationNo, guest);
        f.deposit = QStringLiteral("200");
        f.paymentMethod = settlement::kCashMethod;
        const checkin::CommitResult r = checkin::commitNewCheckIn(ctx, f, killHook());
        if (!r.outcome.ok) checkin::clearRegistrationWorkRows(m_db, f.registrationNo);
        return fromOutcome(r.outcome);
    }

    // A guest's belongings kept, or an open voucher taken away.
    // A member of the day, M001…M012.
    QString dayMember() { return QStringLiteral("M%1").arg(1 + pick(12), 3, 10, QLatin1Char('0')); }

    OpResult fromMoney(const hotel::members::MoneyResult& r)
    {
        return r.done ? OpResult{} : OpResult::refused(r.message);
    }

    // A top-up at the desk, now and then one that takes money back.
    OpResult topUp()
    {
        QString problem;
        // A bonus rule that cannot be read is logged as Failed, because it is a fault of the day
        // and not an answer the desk would give a guest.
        const std::optional<hotel::members::BonusRule> rule = hotel::members::readBonusRule(m_db, &problem);
        if (!rule) return OpResult{Status::Failed, problem, {}};
        // Three in ten are exactly 500.00, the amount the seeded bonus row is for. The others run
        // from 50.00 to 349.99. One in ten is then turned negative, the 500.00 included.
        Money paid = chance(30) ? Money::fromFen(50000) : Money::fromFen((50 + pick(300)) * 100 + pick(100));
        if (chance(10)) paid = -paid;
        const std::optional<Money> credited = rule->credited(paid);
        if (!credited) return OpResult::refused(hotel::members::moneyMsg::CreditTooLarge);
        const hotel::members::MoneyResult r = hotel::members::topUpMember(
            m_db,
            hotel::members::TopUpRequest{dayMember(), paid, *credited, QStringLiteral("现金"),
                                         m_session->account.code, QStringLiteral("zdfkmxkf"), Clock::now(),
                                         chainQueue(*m_session)},
            killHook());
        // the top-up stands either way, as at the desk's top-up window
        if (r.done && m_chain) noteUpload(hotel::chain::uploadChainAction(chainUpload(*m_session), r.id));
        return fromMoney(r);
    }

    // A transfer between two members; one larger than the balance is refused.
    OpResult transfer()
    {
        const QString payer = dayMember();
        QString receiver = dayMember();
        // A receiver equal to the payer is replaced: M001 pays M002, and any other member pays
        // M001. The two are therefore different in each request.
        if (receiver == payer) receiver = payer == u"M001" ? QStringLiteral("M002") : QStringLiteral("M001");
        // The amount lies between 1.00 and 900.99. Against a starting balance of 5000, refusals
        // come up once a member has paid out a good part of it.
        const Money amount = Money::fromFen((1 + pick(900)) * 100 + pick(100));
        return fromMoney(hotel::members::transferBalance(
            m_db,
            hotel::members::TransferRequest{payer, receiver, amount, QString(), m_session->account.code, Clock::now()},
            killHook()));
    }

    // A count-card renewal of one to three units, now and then an amount no
    // multiple of the unit; a branch of a chain renews none (count cards stay
    // with each branch), which the renewal must refuse there, writing nothing.
    OpResult renew()
    {
        // One in ten pays 150.00, which is no multiple of the 100.00 unit passed below. The rest
        // pay 100.00, 200.00 or 300.00.
        const Money paid = chance(10) ? Money::fromFen(15000) : Money::fromFen((1 + pick(3)) * 10000);
        const hotel::members::MoneyResult r = hotel::members::renewCountCard(
            m_db, m_session->chain,
            hotel::members::RenewalRequest{dayMember(), paid, Money::fromFen(10000), QStringLiteral("现金"),
                                           m_session->account.code, QStringLiteral("zdfkmxkf"), Clock::now()},
            killHook());
        // In a chain just one answer is right, the refusal with the ChainCountCards message. A
        // completed renewal, or a refusal for another reason, is logged as Failed so that it
        // stands out from ordinary refusals.
        if (m_chain && (r.done || r.message != hotel::members::moneyMsg::ChainCountCards))
            return OpResult{Status::Failed, QStringLiteral("a renewal in a chain was not refused: ") + r.message, {}};
        return fromMoney(r);
    }

    OpResult storage()
    {
        // Four in ten try to hand something back, chosen among the first five open entries so that
        // stations meet on the same ones. With nothing open the operation goes on to a deposit
        // instead of being skipped. The hand-back takes no kill hook, so a kill that is due waits
        // for a later commit.
        if (chance(40)) {
            const QStringList open = column(QStringLiteral(
                "select jcgl_xh from jcglkf where jcgl_lx='wp' and coalesce(Jcgl_YnQz,'N')<>'Y' order by jcgl_djh limit 5"));
            if (!open.isEmpty()) {
                const guestservices::StorageResult r =
                    guestservices::takeAwayBelongings(*m_session, open.at(pick(open.size())));
                return r.ok ? OpResult{} : OpResult::refused(r.message);
            }
        }
        guestservices::BelongingsDeposit d;
        d.cabinet = QStringLiteral("柜%1").arg(1 + pick(30));
        d.guest = QStringLiteral("寄存人%1").arg(m_op);
        d.phone = QStringLiteral("139%1").arg(m_op);
        BeforeCommit hook = killHook();
        // An unset hook is passed on as nullptr, so the storage code gets no hook at all unless a
        // kill is due.
        const guestservices::StorageResult r =
            guestservices::depositBelongings(*m_session, d, hook ? guestservices::BeforeStorageCommit(hook) : nullptr);
        return r.ok ? OpResult{} : OpResult::refused(r.message);
    }

    // The order context of an occupied room, or nothing when none is.
    std::optional<orders::OrderContext> orderContext()
    {
        // One context in four is given an opening time an hour back. Lines ordered within that
        // hour then count as new in the window, while in the other three they are old ones.
        const QString room = roomIn(QStringLiteral("0"));
        if (room.isEmpty()) return std::nullopt;
        const QString type = value(QStringLiteral("select ctxx_lx from ctxxkf where ctxx_bh=:a1"), {room});
        orders::OrderContext ctx = orders::openOrderContext(*m_session, room, type);
        // the window opened a moment ago: lines ordered before are old ones
        ctx.openedAt = Clock::now().addSecs(chance(25) ? -3600 : 0);
        return ctx;
    }

    OpResult order()
    {
        const auto ctx = orderContext();
        if (!ctx) return OpResult::skipped();
        // The room was read as occupied, but its stay has gone by the time the context is opened.
        // The note keeps both facts as they stand now, for example 1/0 for a room in state 1
        // without an open stay.
        if (!ctx->hasStay()) {
            // what the board showed against what stands now, for the log
            const QString found = value(QStringLiteral("select ctxx_zt||'/'||(select count(*) from kfdjxx where "
                                                       "ktdjxx_ctbh=:a1 and Ktdjxx_xfzt_e='true') from ctxxkf "
                                                       "where ctxx_bh=:a1"),
                                        {ctx->room});
            return OpResult{Status::Refused, {}, QStringLiteral("room state/open stays ") + found};
        }
        static const char* const items[] = {"1009", "1010", "1011", "1012", "1016", "1013"};
        // The 6 is the length of the list above and must change with it. Items 1011, 1012 and 1016
        // have recipes, so ordering them draws on the seeded stock.
        const auto item = orders::menuItem(m_db, ctx->menuCode, QString::fromLatin1(items[pick(6)]));
        if (!item) return OpResult::refused(QStringLiteral("no such item"));
        orders::AddHooks hooks;
        hooks.beforeCommit = killHook();
        const orders::AddResult r = orders::addLine(*ctx, *item, orders::CataloguePage::Catalogue,
                                                    QString::number(1 + pick(3)), {}, hooks);
        if (!r.added) return OpResult::refused({});
        // closing the window sends the new lines to the kitchen
        if (chance(60)) orders::closeOrder(*ctx, true);
        return {};
    }

    // An unsettled ordered line of an occupied room that can still be taken back.
    std::optional<std::pair<orders::OrderContext, orders::OrderLine>> someLine()
    {
        const auto ctx = orderContext();
        if (!ctx || !ctx->hasStay()) return std::nullopt;
        QList<orders::OrderLine> lines;
        // Kept are lines neither settled nor returned that still have something to return, and
        // whose item is a four-character code beginning with 1 other than 1001. takeBack, gift,
        // changeQuantityOp and kitchenState take their line from here.
        for (const orders::OrderLine& l : orders::loadStayLines(m_db, ctx->stayKey))
            if (!l.settled && !l.returnFlag && l.returnable() > 0 && l.item.size() == 4 && l.item.startsWith(u'1')
                && l.item != u"1001")
                lines << l;
        if (lines.isEmpty()) return std::nullopt;
        return std::make_pair(*ctx, lines.at(pick(lines.size())));
    }

    OpResult takeBack()
    {
        const auto found = someLine();
        if (!found) return OpResult::skipped();
        const auto& [ctx, line] = *found;
        const auto mode = orders::takeBackMode(ctx, line);
        if (!mode) return OpResult::refused({});
        orders::ReturnAnswer answer;
        // Takes back 1000, or what is left if that is less: a line with 500 still returnable gives
        // 500.
        answer.quantity = qMin<int64_t>(1000, line.returnable());
        answer.reason = QStringLiteral("客人退");
        return orders::takeBack(ctx, line, *mode, answer, killHook()) ? OpResult{} : OpResult::refused({});
    }

    OpResult gift()
    {
        const auto found = someLine();
        if (!found) return OpResult::skipped();
        return orders::toggleGift(found->first, found->second) ? OpResult{} : OpResult::refused({});
    }

    OpResult changeQuantityOp()
    {
        const auto found = someLine();
        if (!found) return OpResult::skipped();
        const int64_t delta = chance(60) ? 1000 : -1000;
        // A line of 1000 lowered by 1000 would reach zero, so the change is skipped; taking a line
        // off altogether is left to take_back.
        if (found->second.quantity + delta <= 0) return OpResult::skipped();
        return orders::changeQuantity(found->first, found->second, delta, killHook()) ? OpResult{}
                                                                                      : OpResult::refused({});
    }

    OpResult deposit()
    {
        const QString room = roomIn(QStringLiteral("0"));
        if (room.isEmpty()) return OpResult::skipped();
        QSqlQuery q = newQuery(m_db);
        mustOpen(q, QStringLiteral("select ktdjxx_xh,coalesce(Ktdjxx_yfk,0) from kfdjxx where ktdjxx_ctbh=:a1 and "
                                   "Ktdjxx_xfzt_e='true'"),
                 {room});
        if (!q.next()) return OpResult::skipped();
        checkin::DepositEntry e;
        e.stayKey = q.value(0).toString();
        e.room = room;
        const Money held = Money::fromVariant(q.value(1));
        // With nothing held there is nothing to give back, so the entry must take money. Otherwise
        // 65 in 100 take some and the rest pay some back.
        e.take = held.isZero() || chance(65);
        e.days = QStringLiteral("1");
        e.method = chance(70) ? settlement::kCashMethod : settlement::kBankCardMethod;
        // Money taken is 50 to 300 in steps of 50. Money given back is half of what is held, cut
        // to whole units and at least 1.00: 75.50 held gives 3775 fen, cut to 37.00, and 1.50 held
        // is raised from 0 to 1.00.
        e.amount = e.take ? QString::number(50 * (1 + pick(6)))
                          : Money::fromFen(qMax<qint64>(100, held.fen() / 2 / 100 * 100)).toString();
        return fromOutcome(checkin::recordDeposit(checkin::checkInContext(*m_session), e, killHook()));
    }

    // Settles an occupied room: loads the draft, sometimes applies a plan or a free discount,
    // chooses a way to pay, covers what is left in cash, and often completes the stays at once.
    // settle itself gets no kill hook; a kill that falls here strikes in the completion.
    OpResult settle()
    {
        const QString room = roomIn(QStringLiteral("0"));
        if (room.isEmpty()) return OpResult::skipped();
        settlement::LoadResult load = settlement::loadSettlement(*m_session, room);
        if (!load.ok) return OpResult::refused(load.message);
        settlement::SettlementDraft& d = load.draft;
        if (chance(10)) settlement::applyPlan(*m_session, d, QStringLiteral("P9"), QString(), d.mainStay);
        if (chance(10)) {
            QStringList keys;
            for (const settlement::DiscountableLine& l : settlement::discountableLines(m_db))
                if (keys.size() < 2) keys << l.key;
            const settlement::FreeDiscountOutcome o =
                settlement::applyFreeDiscount(*m_session, d, keys, QStringLiteral("0.85"), Money());
            // NothingChosen is accepted because a bill may have no line that can be discounted.
            // The settlement then goes on without the discount.
            if (o != settlement::FreeDiscountOutcome::Done && o != settlement::FreeDiscountOutcome::NothingChosen)
                return OpResult::refused(settlement::freeDiscountMessage(o));
        }
        // This is computed after the plan and the discount, since both work on the draft it reads.
        // A deposit larger than the bill makes it negative, for example 268 - 300 = -32; no way to
        // pay is chosen then and no cash is asked for.
        const Money due = d.consumption - d.lineDiscounts - d.deposit;
        const settlement::PaymentTarget target =
            settlement::settlementPaymentTarget(*m_session, d, settlement::kOrdinaryGuest);
        settlement::CheckoutRequest req;
        const QString member = QStringLiteral("M%1").arg(1 + pick(12), 3, 10, QLatin1Char('0'));
        const int way = pick(100);
        Money rest = due;
        // Enters a payment line and takes its amount off rest, so whatever the chosen way leaves
        // open is paid in cash further down.
        auto payOther = [&](const QString& method, Money amount, const QString& card = {}, const QString& voucher = {}) {
            settlement::PaymentLine line;
            line.method = method;
            line.amount = amount;
            line.memberCard = card;
            line.voucher = voucher;
            settlement::addPaymentLine(m_db, target, line);
            rest -= amount;
        };
        if (due > Money()) {
            // Below 15 pays by bank card, below 30 from stored value, below 40 by voucher, below
            // 50 on account, below 58 with a part waived and below 66 half by card; the others pay
            // in cash. A draw of 30 to 39 with less than 50.00 due fails the voucher test and
            // drops into the on-account branch.
            if (way < 15) {
                payOther(settlement::kBankCardMethod, due);
            } else if (way < 30 && m_chain && chance(50)) {
                // The overspend race: every station spends the one shared
                // card down to what it may still pay, as the card dialog
                // shows it; stations that read it at once race at commit.
                std::optional<Money> available;
                // The head office may be out of reach at this moment. The amount then stays empty,
                // no card line is entered, and the guest pays the bill in cash.
                try {
                    QSqlQuery q = newQuery(m_db);
                    available = hotel::chain::availableAtHeadOffice(
                        q, chainQueue(*m_session), hotel::chain::headOfficeConnectionName(m_db), kSharedCard);
                } catch (const DbError&) {
                }
                // The card pays what it can: with 300 due and 120 available, 120 goes on the card
                // and 180 stays in rest for cash.
                if (available && *available > Money()) {
                    payOther(settlement::kStoredValueMethod, qMin(due, *available), kSharedCard);
                    req.memberCard = kSharedCard;
                    req.memberName = QStringLiteral("会员");
                }
            } else if (way < 30) {
                // The full amount is entered without a look at the member's balance, so a card
                // that has run low leads to a refusal when the bill is settled.
                payOther(settlement::kStoredValueMethod, due, member);
                req.memberCard = member;
                req.memberName = QStringLiteral("会员");
            } else if (way < 40 && due >= Money::fromFen(5000)) {
                const QString voucher = QStringLiteral("V%1").arg(1 + pick(400), 4, 10, QLatin1Char('0'));
                // Stations draw from the same 400 vouchers, so one may have been used already and
                // is refused here. The seeded face value is 50 and the branch needs at least 50.00
                // due, so the voucher cannot push rest below zero.
                const settlement::VoucherCheck check = settlement::checkVoucher(m_db, target, voucher, Clock::today());
                if (check.verdict != settlement::VoucherVerdict::Usable) return OpResult::refused(check.message);
                payOther(settlement::kVoucherMethod, check.faceValue, {}, voucher);
            } else if (way < 50) {
                // The whole amount becomes the member's debt, so rest is set to zero to keep cash
                // out of it. Such debts are what repay works on later.
                req.onAccount = due;
                req.memberCard = member;
                req.memberName = QStringLiteral("会员");
                rest = Money();
            } else if (way < 58) {
                req.waived = qMin(due, Money::fromFen(2000));
                rest -= req.waived;
            } else if (way < 66) {
                // The division drops an odd fen, which stays in rest: of 268.01 the card pays
                // 134.00 and cash covers 134.01.
                payOther(settlement::kBankCardMethod, Money::fromFen(due.fen() / 2));
            }
        }
        // Rounds up to the next hundred: 13401 fen plus 9999 gives 23400, which comes to 200.00.
        // An even 200.00 stays 200.00, since 29999 divides down to 2.
        if (rest > Money())
            req.cash = Money::fromFen((rest.fen() + 9999) / 10000 * 10000);   // tendered in hundreds, change given
        const settlement::CheckoutResult r = settlement::settle(*m_session, d, req);
        if (!r.ok) return OpResult::refused(r.message);
        // a branch of a chain completes at once, as the settlement window
        // always does: the completion uploads the bill
        if (chance(50) || m_chain) {
            // The bill is settled by now, so the result is Done even if the completion was
            // refused. The completion's note is passed on, because it may name a registration
            // given back.
            const OpResult completed = completeStays(r.settledStays);
            return OpResult{Status::Done, {}, completed.note};
        }
        return {};
    }

    OpResult complete()
    {
        const QString room = roomIn(QStringLiteral("5"));
        if (room.isEmpty()) return OpResult::skipped();
        // Reads the open stays that share a bill number with the room's stay, so a merged bill is
        // completed as a whole. The room's own stay is sorted first, and completeStays takes the
        // registration number from that one.
        const QStringList stays =
            column(QStringLiteral("select ktdjxx_xh from kfdjxx where Ktdjxx_xfzt_e='true' and Ktdjxx_jzdh=(select "
                                  "Ktdjxx_jzdh from kfdjxx where ktdjxx_ctbh=:a1 and Ktdjxx_xfzt_e='true' limit 1) "
                                  "order by (ktdjxx_ctbh=:a1) desc, ktdjxx_xh"),
                   {room});
        if (stays.isEmpty()) return OpResult::skipped();
        return completeStays(stays);
    }

    // Completes the stays; a stay that never consumed is removed instead,
    // giving its check-in number back.
    OpResult completeStays(const QStringList& stays)
    {
        // The number is read before the completion, because a stay that is removed could not be
        // looked up afterwards.
        const QString registration =
            value(QStringLiteral("select Ktdjxx_bh from kfdjxx where ktdjxx_xh=:a1"), {stays.first()});
        const settlement::CompletionOutcome o = settlement::completeCheckout(*m_session, false, stays, killHook());
        // The completion reports a missed upload by a message alone, so the reason is worked out
        // from the texts shown.
        if (m_chain && m_messages.texts.contains(settlement::completionMsg::NotUploaded)) noteUpload(false);
        if (o == settlement::CompletionOutcome::RoomFreed)
            return OpResult{Status::Done, {}, QStringLiteral("cancelled=") + registration};
        return o == settlement::CompletionOutcome::Completed ? OpResult{} : OpResult::refused({});
    }

    OpResult cancel()
    {
        const QString room = roomIn(QStringLiteral("0"));
        if (room.isEmpty()) return OpResult::skipped();
        // the number of the stay the cancel found under the room's lock: the
        // room may have been given to another guest since it was picked
        QString registration;
        // A plain refusal returns without a note, so only a cancel that went through puts its
        // number among those given back on purpose. checkBooks needs that list to accept the gaps.
        const checkin::Outcome o =
            checkin::cancelCheckIn(checkin::checkInContext(*m_session), room, killHook(), &registration);
        if (!o.ok) return OpResult::refused(o.message);
        return OpResult{Status::Done, {}, QStringLiteral("cancelled=") + registration};
    }

    OpResult reverse()
    {
        // The eight bills with the highest numbers are offered, so stations often reach for the
        // same one.
        const QStringList bills = column(QStringLiteral(
            "select zdjl_zdh from zdjlkf where zdjl_zdh like 'ZD%' order by zdjl_zdh desc limit 8"));
        if (bills.isEmpty()) return OpResult::skipped();
        const QString bill = bills.at(pick(bills.size()));
        const bills::ReversalResult r = bills::reverseCheckout(*m_session, bill, killHook());
        if (!r.ok) return OpResult::refused(r.message);
        // The upload follows the reversal and cannot undo it: the operation is Done with its note,
        // whatever noteUpload records.
        if (m_chain) noteUpload(bills::uploadReversal(*m_session, bill));
        return OpResult{Status::Done, {}, QStringLiteral("reversed=") + bill};
    }

    OpResult repay()
    {
        // Picks among the first six bills on account that still owe something. As a repaid bill
        // leaves the list, stations keep meeting at its front.
        const QStringList bills = column(QStringLiteral(
            "select zdjl_zdh from zdjlkf where zdjl_zdlx_E='gz' and zdjl_qkje>0 order by zdjl_zdh limit 6"));
        if (bills.isEmpty()) return OpResult::skipped();
        const QString bill = bills.at(pick(bills.size()));
        const accounts::RepaymentOpening opening = accounts::openRepayment(*m_session, {bill});
        if (!opening.ok) return OpResult::refused(opening.message);
        accounts::RepaymentRequest req;
        req.bills = {bill};
        req.workKey = opening.workKey;
        // The amount shown at opening goes along with the request, as the figure the cashier saw
        // when agreeing to it. The payment below covers exactly this amount, by card in 30 of 100
        // cases and otherwise in cash.
        req.owedShown = opening.owed;
        if (chance(30)) {
            settlement::PaymentLine line;
            line.method = settlement::kBankCardMethod;
            line.amount = opening.owed;
            settlement::addPaymentLine(m_db, accounts::repaymentTarget(*m_session, req.workKey, opening.customer), line);
        } else {
            req.cash = opening.owed;
        }
        const BeforeCommit hook = killHook();
        // The request's hook is handed a query while the kill hook takes nothing, so it is
        // wrapped. The field stays unset when no kill is due.
        if (hook) req.beforeCommit = [hook](QSqlQuery&) { hook(); };
        const accounts::RepaymentResult r = accounts::repayDebts(*m_session, req);
        if (!r.ok) return OpResult::refused(r.message);
        if (m_chain) noteUpload(accounts::uploadRepayment(*m_session, r.number));
        return {};
    }

    OpResult moveStayOp()
    {
        // The two rooms come from two separate queries, one for the occupied and one for the free
        // rooms, and both appear in the log line even if one of them turns out to be missing.
        const QString from = roomIn(QStringLiteral("0"));
        const QString to = roomIn(QStringLiteral("1"));
        if (from.isEmpty() || to.isEmpty()) return OpResult::skipped();
        return fromOutcome(checkin::moveStay(checkin::checkInContext(*m_session), from, to, false, killHook()));
    }

    OpResult changeRoomOp()
    {
        const QString from = roomIn(QStringLiteral("0"));
        const QString to = roomIn(QStringLiteral("1"));
        if (from.isEmpty() || to.isEmpty()) return OpResult::skipped();
        checkin::RoomChange change;
        change.oldRoom = from;
        change.newRoom = to;
        change.price = QStringLiteral("268");
        change.chargeFrom = Clock::now();
        // Half the changes return the old room's charge and half keep it, so both ways are
        // exercised.
        change.returnOldCharge = chance(50);
        return fromOutcome(checkin::changeRoom(checkin::checkInContext(*m_session), change, killHook()));
    }

    OpResult moveLinesOp()
    {
        const auto ctx = orderContext();
        if (!ctx || !ctx->hasStay()) return OpResult::skipped();
        const QList<orders::OrderLine> lines = orders::movableLines(*ctx);
        const QString target = roomIn(QStringLiteral("0"));
        if (lines.isEmpty() || target.isEmpty() || target == ctx->room) return OpResult::skipped();
        QStringList keys{lines.at(pick(lines.size())).key};
        // The second draw may hit the same line again; the duplicate is removed below, so a line's
        // key is handed over once.
        if (lines.size() > 1 && chance(40)) keys << lines.at(pick(lines.size())).key;
        keys.removeDuplicates();
        const orders::MoveOutcome o = orders::moveLines(*ctx, keys, target, killHook());
        return o == orders::MoveOutcome::Moved ? OpResult{} : OpResult::refused({});
    }

    OpResult merge()
    {
        const QList<settlement::GroupStay> open = settlement::mergeableStays(m_db);
        QList<settlement::GroupStay> ours;
        // The mergeable stays are those of the whole hotel, so they are cut down to the rooms of
        // this day.
        for (const settlement::GroupStay& g : open)
            if (m_rooms.contains(g.room)) ours << g;
        if (ours.size() < 2) return OpResult::skipped();
        const int a = chance(50) ? pick(qMin<int>(3, ours.size())) : pick(ours.size());
        int b = pick(ours.size());
        // A repeated index moves on to the next one and wraps at the end: with five stays, a
        // second 4 becomes 0. With at least two stays the pair is always different. The first of
        // the pair is passed as the main stay.
        if (b == a) b = (a + 1) % ours.size();
        const QList<settlement::GroupStay> stays{ours.at(a), ours.at(b)};
        const settlement::WriteOutcome o = settlement::mergeBills(*m_session, stays, stays.first().stayKey, killHook());
        return o.ok() ? OpResult{} : OpResult::refused(o.error.isEmpty() ? settlement::billGroupMsg::Failed : o.error);
    }

    OpResult split()
    {
        const QList<settlement::StayGroup> groups = settlement::mergedGroups(m_db);
        if (groups.isEmpty()) return OpResult::skipped();
        const settlement::StayGroup& g = groups.at(pick(groups.size()));
        if (g.merged.isEmpty()) return OpResult::skipped();
        const QList<settlement::GroupStay> picked{g.merged.at(pick(g.merged.size()))};
        // When the group has a single merged stay, splitting it off leaves the main stay alone, so
        // the main stay is named as emptied. With two or more merged stays the group goes on and
        // the list is empty.
        const QStringList emptied = g.merged.size() == 1 ? QStringList{g.main.stayKey} : QStringList{};
        const settlement::WriteOutcome o = settlement::splitBills(*m_session, emptied, picked, g.main.room, killHook());
        return o.ok() ? OpResult{} : OpResult::refused(o.error.isEmpty() ? settlement::billGroupMsg::Failed : o.error);
    }

    // Only lines ordered since the window opened can be held: the ones the
    // hold dialog offers.
    OpResult hold()
    {
        auto ctx = orderContext();
        if (!ctx || !ctx->hasStay()) return OpResult::skipped();
        // Most contexts open at the present moment and would find no new lines. Setting the
        // opening an hour back brings the lines of the last hour into newLinesToHold.
        ctx->openedAt = Clock::now().addSecs(-3600);   // the window the lines were ordered in
        const QList<orders::OrderLine> fresh = orders::newLinesToHold(*ctx);
        if (fresh.isEmpty()) return OpResult::skipped();
        const orders::OrderLine& line = fresh.at(pick(fresh.size()));
        return orders::holdLine(*ctx, line) ? OpResult{} : OpResult::refused({});
    }

    OpResult release()
    {
        const auto ctx = orderContext();
        if (!ctx || !ctx->hasStay()) return OpResult::skipped();
        const QList<orders::OrderLine> held = orders::heldLines(*ctx);
        if (held.isEmpty()) return OpResult::skipped();
        return orders::releaseLine(*ctx, held.at(pick(held.size()))) ? OpResult{} : OpResult::refused({});
    }

    // The new state is drawn without regard to the one the line has, so the same state may be set
    // again or an earlier one may follow a later one.
    OpResult kitchenState()
    {
        const auto found = someLine();
        if (!found) return OpResult::skipped();
        const QString state = orders::kKitchenStates.at(pick(orders::kKitchenStates.size()));
        return orders::setLineState(found->first, found->second, state) ? OpResult{} : OpResult::refused({});
    }

    OpResult nightAudit()
    {
        const settlement::WriteOutcome o = settlement::runNightAudit(m_db, Clock::today(), killHook());
        if (o.result == settlement::WriteOutcome::Done) return {};
        // Refused and the remaining results are kept apart, so a write that went wrong shows as
        // Failed in the log. A result without a text of its own is logged as audited already.
        return OpResult{o.result == settlement::WriteOutcome::Refused ? Status::Refused : Status::Failed,
                        o.error.isEmpty() ? QStringLiteral("audited already") : o.error, {}};
    }

    OpResult handOver()
    {
        const QString op = m_session->account.code;
        // A station that came back under the second operator has its handover behind it and skips
        // this one.
        if (op != firstOperator(m_run.station)) return OpResult::skipped();
        cashdesk::HandoverRequest req;
        req.nextOperator = secondOperator(m_run.station);
        req.password = kOperatorPassword;
        // The money in hand is computed directly before the handover, as the figure the operator
        // sees on the screen and signs for.
        req.shown = cashdesk::moneyInHand(m_db, op, cashdesk::dutyPeriod(m_db, op, Clock::now()));
        const cashdesk::ShiftWrite w = cashdesk::handOver(*m_session, req);
        return w.ok ? OpResult{} : OpResult::refused(w.message);
    }

    // What this station's board shows against the rooms as stored.
    QStringList boardDifferences()
    {
        // The stored rooms are read after the board was filled, so a change made by another
        // station in between would appear as a difference. That is why the comparison runs after
        // the station's last operation.
        QStringList out;
        const BoardFill fill =
            fillBoard(m_db, currentBoardContext(*m_session), BoardFilter{});
        if (!fill.ok) return {QStringLiteral("the board could not be read")};
        QSqlQuery q = newQuery(m_db);
        mustOpen(q, QStringLiteral("select r.ctxx_bh,r.ctxx_zt,(select count(*) from kfdjxx s where s.ktdjxx_ctbh="
                                   "r.ctxx_bh and s.Ktdjxx_xfzt_e='true') from ctxxkf r"));
        QMap<QString, QPair<QString, int>> stored;
        while (q.next()) stored.insert(q.value(0).toString(), {q.value(1).toString(), q.value(2).toInt()});
        for (const BoardTile& t : fill.tiles) {
            // The tests go from coarse to fine and report one difference per room: the room is
            // missing, its state differs, or, for state 0, a guest label and an open stay do not
            // go together. A room with one open stay and a blank label is reported.
            const auto it = stored.constFind(t.roomNo);
            if (it == stored.cend())
                out << QStringLiteral("房间%1在库中不存在").arg(t.roomNo);
            else if (t.roomState != it->first)
                out << QStringLiteral("房间%1 看板状态%2 库中%3").arg(t.roomNo, t.roomState, it->first);
            else if ((it->second > 0) != !t.label1.trimmed().isEmpty() && it->first == u"0")
                out << QStringLiteral("房间%1 看板宾客\"%2\" 在住%3").arg(t.roomNo, t.label1).arg(it->second);
        }
        return out;
    }

    StationRun m_run;
    QSqlDatabase m_db;
    std::unique_ptr<Session> m_session;
    QStringList m_rooms;
    DayMessages m_messages;
    QRandomGenerator m_rng;
    // Besides the log and the kill hook, the number goes into the names and phone numbers of
    // guests, so a row can be traced back to its operation.
    int m_op = 0;
    bool m_chain = false;
    QString m_upload;   // for the log: why the operation's upload was left waiting
    QStringList m_roomsPicked;   // for the log: the rooms the operation picked
    QVariant m_sessionHandle;      // the connection the operations below were done on
    QSet<QString> m_doneOnSession;   // the kinds of operation done on it
};

} // namespace

// Opens the station's connection, builds the Station and runs it. Returns 0 after a full run, 2
// when the log cannot be opened and 3 when no station could be set up.
int runStation(const StationRun& run)
{
    const QString name = QStringLiteral("station");
    // the server's activity and log name the station, also after a reconnect
    qputenv("PGAPPNAME", run.solo ? QByteArray("solo") : "station" + QByteArray::number(run.station));
    // Kept outside the block because the connection object and the station, which holds a copy of
    // it, must be gone before removeDatabase is called.
    int rc = 0;
    {
        // A station started again while the server restarts waits for it, as
        // the desk would be started again by hand: the login's reads meet the
        // server gone as often as they run before it is back.
        QSqlDatabase db = lume::test::openAdminConnection(name, run.database);
        std::unique_ptr<Station> station;
        for (int tries = 0; !station && tries < 600; ++tries) {
            waitForServer(db);
            try {
                if (db.isOpen()) {
                    // what it read is whole only when the connection lasted throughout
                    const QVariant handle = db.driver()->handle();
                    station = std::make_unique<Station>(run, db);
                    // A changed handle means that the server went away while the constructor was
                    // reading, so rights, chain settings or rooms may be incomplete. The station
                    // is thrown away and built anew.
                    if (connectionLost(db) || db.driver()->handle() != handle) station.reset();
                }
            } catch (const DbError&) {
                // An error on a connection that still stands has nothing to do with a restart, and
                // trying again would not help, so it is passed on.
                if (!connectionLost(db)) throw;
            }
            if (!station) QThread::msleep(100);
        }
        if (!station) return 3;
        rc = station->run();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rc;
}

} // namespace lume::simulation
