// A chain's member card, decided at the head office: two branches and their
// head office, each a database of its own. A member only the head office
// holds pays at a branch's checkout; a card lost there is refused at every
// branch's commit; a head office out of reach, refused, cut, stopped or
// holding the member's row past the time limit stops every card command
// of the desk and of Cardlume with the chain's message and writes nothing
// anywhere, nor holds a second station on the same card past the limit; a
// debit that died between its hold and its commit is released
// by that database's next decision or upload of any card, and the chain
// monitor lists a hold older than an hour with its branch.
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSet>
#include <QLabel>
#include <QSqlQuery>

#include <algorithm>
#include <csignal>
#include <stdexcept>

#include "desk/accounts/repayment.h"
#include "desk/accounts/tests/debtfixture.h"
#include "desk/accounts/ui/chainmonitorwindow.h"
#include "desk/domain/session.h"
#include "desk/settlement/checkout.h"
#include "desk/settlement/payments.h"
#include "desk/settlement/settlementdraft.h"
#include "desk/settlement/tests/settlementfixture.h"
#include "foundation/auth/passworddigest.h"
#include "foundation/base/clock.h"
#include "hotel/chain/chainlink.h"
#include "hotel/members/membermoney.h"
#include "hotel/members/storedvalue.h"
#include "membership/domain/membersession.h"
#include "membership/members/memberrecord.h"
#include "membership/shell/cardstart.h"
#include "testsupport/chainbranches.h"
#include "testsupport/fakemessages.h"
#include "testsupport/headoffice.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using lume::test::insertRow;
using lume::test::scalar;
using lume::test::TestDatabase;
using namespace lume::desk::settlement;
namespace accounts = lume::desk::accounts;

namespace {

// the station's time limit on the head office in these tests
constexpr int kLimitMs = 2000;

} // namespace

class ChainCardsSuiteTest : public QObject {
    Q_OBJECT

    test::TestChain m_chain;
    QStringList m_connections;
    QList<qint64> m_stopped;   // head-office server processes stopped, let go in cleanup
    bool m_locking = false;   // a second connection holds a member row at the head office
    membership::MemberSession m_cards[2];   // Cardlume at each branch, when a case starts it
    LoadResult m_load[2];                   // the checkout a case pays at each branch
    accounts::RepaymentRequest m_repayment[2];

    QSqlDatabase office() const { return m_chain.office->db(); }
    QSqlDatabase branch(int i) const { return m_chain.branches[i]->db(); }
    QString officeConnection(int i) const { return hotel::chain::headOfficeConnectionName(branch(i)); }

    // Branch `i`'s checkout of room B306 paying `amount` from `card`;
    // `beforeCommit` runs last inside its transaction.
    CheckoutResult payAtCheckout(int i, const QString& card, Money amount,
                                 const std::function<void(QSqlQuery&)>& beforeCommit = {})
    {
        desk::Session& s = *m_chain.desks[i];
        LoadResult load = loadSettlement(s, QStringLiteral("B306"));
        if (!load.ok) return CheckoutResult{};
        addPaymentLine(branch(i), PaymentTarget{load.draft.mainStay, s.account.code, "B306", "会员"},
                       PaymentLine{QStringLiteral("储值卡"), amount, card, {}, {}});
        return settleLoaded(i, load, card, beforeCommit);
    }
    CheckoutResult settleLoaded(int i, LoadResult& load, const QString& card,
                                const std::function<void(QSqlQuery&)>& beforeCommit = {})
    {
        CheckoutRequest req;
        req.cash = Money::fromFen(100000);
        req.memberCard = card;
        req.memberName = QStringLiteral("会员");
        req.beforeCommit = beforeCommit;
        return settle(*m_chain.desks[i], load.draft, req);
    }

    // What a card command may have written: at branch `i`, and at the head office.
    QString branchWrites(int i) const
    {
        return settlementfixture::snapshot(branch(i)) + u'\n'
               + scalar(branch(i), "select (select count(*) from hycz)||'/'||(select count(*) from VirtualActionkf)||'/'||"
                                   "(select count(*) from ChainHold)");
    }
    QString officeWrites() const
    {
        return scalar(office(), "select string_agg(hy_bh||':'||hy_zt||':'||hy_kye,',' order by hy_bh) from hy") + u'/'
               + scalar(office(), "select (select count(*) from ChainPending)||'/'||(select count(*) from hycz)||'/'||"
                                  "(select count(*) from zdjlkf)");
    }
    QString pending() const
    {
        return scalar(office(), "select coalesce(string_agg(cp_fdbs||':'||cp_card||':'||cp_amount,',' order by "
                                "cp_fdbs,cp_card),'') from ChainPending");
    }

    // Stops the server process behind the station's head-office connection
    // `connection` (made first when there is none), as a host that hangs does.
    bool stopOfficeProcess(const hotel::chain::ChainSettings& settings, const QString& connection)
    {
        hotel::chain::HeadOffice head(settings, connection);
        if (!head.connect()) return false;
        const qint64 pid = scalar(head.db(), "select pg_backend_pid()").toLongLong();
        if (pid <= 0 || ::kill(pid_t(pid), SIGSTOP) != 0) return false;
        m_stopped << pid;
        return true;
    }

    // Branch `i`'s checkout paying 100.00 from `card` that dies after the
    // head office held the debit and before its commit.
    bool killedDebit(int i, const QString& card)
    {
        const CheckoutResult r = payAtCheckout(i, card, Money::fromFen(10000), [](QSqlQuery&) {
            throw std::runtime_error("the station dies before its commit");
        });
        return !r.ok && test::exec(branch(i), "delete from zdfkmxkftemp");
    }

    // A connection of its own that holds `member`'s row at the head office
    // (without a member, the member table against new rows), as another
    // station's transaction stuck there does.
    bool lockMemberAtOffice(const QString& member = QStringLiteral("VIP8"))
    {
        QSqlDatabase db = m_chain.office->openSecondConnection(QStringLiteral("office-locker"));
        m_locking = true;
        return db.transaction()
               && (member.isEmpty() ? test::exec(db, "lock table hy in share mode")
                                    : test::exec(db, "select 1 from hy where hy_bh=:a1 for update", {member}));
    }
    void unlockMemberAtOffice()
    {
        if (m_locking) test::dropConnection(QStringLiteral("office-locker"));
        m_locking = false;
    }

    // A card command of the desk or of Cardlume at branch `at` (the first,
    // or the second station on the same card), on a card of 500.00 at the
    // head office.
    struct CardOutcome {
        bool done = false;
        QString message;
    };
    struct CardCommand {
        QString name;
        int right = 0;                       // Cardlume's right for it; 0: the desk's command
        QString member;                      // the member row it works on; empty: a new member
        std::function<bool(int)> prepare;    // at a branch, before the head office fails
        std::function<CardOutcome(int)> run; // at a branch
        // what it says with the head office failing, and once it is back (empty: done)
        QString refusal = hotel::chain::chainMsg::Disconnected;
        QString again;
        QString held;       // the debit each branch that did it holds at the head office ("VIP8:100.00")
        QString repeated;   // what it says run again right after another station did it (empty: done)
    };
    QList<CardCommand> cardCommands()
    {
        const auto desk = [](const QString& name, std::function<bool(int)> prepare, std::function<CardOutcome(int)> run,
                             const QString& held = {}, const QString& refusal = hotel::chain::chainMsg::Disconnected) {
            return CardCommand{name,    0,       QStringLiteral("VIP8"), std::move(prepare), std::move(run),
                               refusal, refusal == hotel::chain::chainMsg::Disconnected ? QString() : refusal, held,
                               refusal == hotel::chain::chainMsg::Disconnected ? QString() : refusal};
        };
        // a command refused for a reason of its own says so again once the head office is back
        const auto cardlume = [this](const QString& name, int right, const QString& member,
                                     std::function<CardOutcome(int)> run, const QString& held = {},
                                     const QString& refusal = hotel::chain::chainMsg::Disconnected,
                                     const QString& repeated = {}) {
            const QString again = refusal == hotel::chain::chainMsg::Disconnected ? QString() : refusal;
            return CardCommand{name,    right, member, [this, right](int at) { return startCardlume(at, right); },
                               std::move(run), refusal, again, held, again.isEmpty() ? repeated : again};
        };
        // the desk's window's top-up: the member asked at the head office, then the top-up decided there
        const auto topUpAtDesk = [this](int at, Money amount) {
            desk::Session& s = *m_chain.desks[at];
            const hotel::members::MoneyResult r = hotel::members::topUpAtStation(
                branch(at), hotel::members::TopUpRequest{"VIP8", amount, amount, "现金", s.account.code, "zdfkmxkf",
                                                         Clock::now(), desk::chainQueue(s)});
            return CardOutcome{r.done, r.message};
        };
        const auto topUpInCardlume = [this](int at, Money amount) {
            const membership::MemberSession& card = m_cards[at];
            const hotel::members::MoneyResult r = membership::topUp(
                card, hotel::members::TopUpRequest{"VIP8", amount, amount, "现金", card.operatorCode,
                                                   card.line.paymentTable, Clock::now(), membership::topUpQueue(card)});
            return CardOutcome{r.done, r.message};
        };
        // done, or what it said instead (a command done may say so, as the password's clearing does)
        const auto saved = [](const membership::SaveResult& r) {
            const bool done = r.saved && (r.message.isEmpty() || r.message == membership::memberMsg::PasswordCleared);
            return CardOutcome{done, done ? QString() : r.message};
        };
        const auto moved = [](const hotel::members::MoneyResult& r) {
            return CardOutcome{r.done, r.done ? QString() : r.message};
        };
        const auto renewal = [](const QString& operatorCode, const QString& paymentTable, const QDateTime& at) {
            return hotel::members::RenewalRequest{"VIP8", Money::fromFen(5000), Money::fromFen(5000), "现金",
                                                  operatorCode, paymentTable, at};
        };
        const QDateTime now = Clock::now();
        QList<CardCommand> out{
            desk(QStringLiteral("checkout"), [this](int at) { return loadCardPayment(at); },
                 [this](int at) {
                     const CheckoutResult r = settleLoaded(at, m_load[at], QStringLiteral("VIP8"));
                     return CardOutcome{r.ok, r.message};
                 },
                 QStringLiteral("VIP8:100.00")),
            desk(QStringLiteral("repayment"), [this](int at) { return loadCardRepayment(at); },
                 [this](int at) {
                     const accounts::RepaymentResult r = accounts::repayDebts(*m_chain.desks[at], m_repayment[at]);
                     return CardOutcome{r.ok, r.message};
                 },
                 QStringLiteral("VIP8:100.00")),
            desk(QStringLiteral("top-up"), [](int) { return true; },
                 [=](int at) { return topUpAtDesk(at, Money::fromFen(5000)); }),
            desk(QStringLiteral("negative top-up"), [](int) { return true; },
                 [=](int at) { return topUpAtDesk(at, Money::fromFen(-5000)); }, QStringLiteral("VIP8:50.00")),
            // count cards stay with each branch: in a chain a renewal is refused before the head office is asked
            desk(QStringLiteral("count-card renewal"), [](int) { return true; },
                 [=, this](int at) {
                     const desk::Session& s = *m_chain.desks[at];
                     return moved(hotel::members::renewCountCard(branch(at), s.chain,
                                                                 renewal(s.account.code, "zdfkmxkf", now)));
                 },
                 {}, hotel::members::moneyMsg::ChainCountCards),
            cardlume(QStringLiteral("Cardlume's member add"), membership::right::Add, {},
                     [=, this](int at) { return saved(membership::addMember(m_cards[at], newMember())); }, {},
                     hotel::chain::chainMsg::Disconnected, membership::memberMsg::Exists),
            cardlume(QStringLiteral("Cardlume's member change"), membership::right::Modify, QStringLiteral("VIP8"),
                     [=, this](int at) { return saved(membership::changeMember(m_cards[at], changedMember(), false)); }),
            cardlume(QStringLiteral("Cardlume's member delete"), membership::right::Delete, QStringLiteral("VIP0"),
                     [=, this](int at) { return saved(membership::deleteMember(m_cards[at], QStringLiteral("VIP0"))); },
                     {}, hotel::chain::chainMsg::Disconnected, membership::memberMsg::Gone),
            cardlume(QStringLiteral("Cardlume's top-up"), membership::right::TopUp, QStringLiteral("VIP8"),
                     [=](int at) { return topUpInCardlume(at, Money::fromFen(5000)); }),
            cardlume(QStringLiteral("Cardlume's negative top-up"), membership::right::TopUp, QStringLiteral("VIP8"),
                     [=](int at) { return topUpInCardlume(at, Money::fromFen(-5000)); }, QStringLiteral("VIP8:50.00")),
            cardlume(QStringLiteral("Cardlume's count-card renewal"), membership::right::TopUp, QStringLiteral("VIP8"),
                     [=, this](int at) {
                         const membership::MemberSession& card = m_cards[at];
                         return moved(membership::renewCountCard(
                             card, renewal(card.operatorCode, card.line.paymentTable, now)));
                     },
                     {}, hotel::members::moneyMsg::ChainCountCards),
            cardlume(QStringLiteral("Cardlume's password change"), membership::right::Password, QStringLiteral("VIP8"),
                     [=, this](int at) {
                         return moved(membership::changePassword(m_cards[at], "VIP8", "123456", "654321", "654321"));
                     },
                     {}, hotel::chain::chainMsg::Disconnected, hotel::members::moneyMsg::OldPasswordWrong),
            cardlume(QStringLiteral("Cardlume's password clearing"), membership::right::Password, QStringLiteral("VIP8"),
                     [=, this](int at) { return saved(membership::clearPassword(m_cards[at], QStringLiteral("VIP8"))); }),
            cardlume(QStringLiteral("Cardlume's transfer"), membership::right::Transfer, QStringLiteral("VIP8"),
                     [=, this](int at) {
                         return moved(membership::transfer(
                             m_cards[at], hotel::members::TransferRequest{"VIP8", "VIP9", Money::fromFen(10000), "123456",
                                                                          m_cards[at].operatorCode, now}));
                     }),
            cardlume(QStringLiteral("Cardlume's loss report"), membership::right::Loss, QStringLiteral("VIP8"),
                     [=, this](int at) {
                         return saved(membership::toggleLoss(m_cards[at], QStringLiteral("VIP8"), membership::kStateNormal));
                     },
                     {}, hotel::chain::chainMsg::Disconnected, membership::memberMsg::StateChanged),
            cardlume(QStringLiteral("Cardlume's card change"), membership::right::CardChange, QStringLiteral("VIP8"),
                     [=, this](int at) {
                         return moved(membership::changeCard(
                             m_cards[at], hotel::members::CardChangeRequest{"VIP8", "VIP8N", "123456",
                                                                            m_cards[at].operatorCode, now}));
                     },
                     {}, hotel::chain::chainMsg::Disconnected, hotel::members::moneyMsg::NotFound),
        };
        return out;
    }

    // The checkout of B306 with 100.00 of the card among its payments.
    bool loadCardPayment(int at)
    {
        desk::Session& s = *m_chain.desks[at];
        m_load[at] = loadSettlement(s, QStringLiteral("B306"));
        if (!m_load[at].ok) return false;
        addPaymentLine(branch(at), PaymentTarget{m_load[at].draft.mainStay, s.account.code, "B306", "会员"},
                       PaymentLine{kStoredValueMethod, Money::fromFen(10000), "VIP8", {}, {}});
        return true;
    }
    // The repayment of the card's own debt bill of 100.00, paid from the card.
    bool loadCardRepayment(int at)
    {
        desk::Session& s = *m_chain.desks[at];
        const QString debt = debtfixture::debtBill(branch(at), "B301", Money::fromFen(10000), Money::fromFen(10000),
                                                   QStringLiteral("VIP8"), QStringLiteral("周会员"));
        if (debt.isEmpty()) return false;
        const accounts::RepaymentOpening opening = accounts::openRepayment(s, {debt});
        if (!opening.ok) return false;
        addPaymentLine(branch(at), accounts::repaymentTarget(s, opening.workKey, opening.customer),
                       PaymentLine{kStoredValueMethod, Money::fromFen(10000), "VIP8", {}, {}});
        accounts::RepaymentRequest& r = m_repayment[at];
        r = {};
        r.bills = {debt};
        r.workKey = opening.workKey;
        r.owedShown = opening.owed;
        return true;
    }
    // Cardlume at branch `at`, started as its desk starts it, its operator
    // granted only `right` (and what it needs besides); at the first, the
    // card's password 123456 and a member VIP0 with nothing on the card at
    // the head office.
    bool startCardlume(int at, int right)
    {
        const QStringList arguments = m_chain.cardlumeArguments(at);
        m_connections << QStringLiteral("cardlume_station%1").arg(at);
        membership::MemberSession& card = m_cards[at];
        if (membership::startMembership(arguments, m_connections.last(), card).verdict != membership::StartVerdict::Run)
            return false;
        card.rights = QString(12, u'0');
        card.rights[right - 1] = u'2';
        // a new member's opening amount is a top-up of its own
        if (right == membership::right::Add) card.rights[membership::right::TopUp - 1] = u'2';
        if (at > 0) return true;
        return test::exec(office(), "update hy set hy_mm=:a1 where hy_bh='VIP8'", {PasswordDigest(QStringLiteral("123456"))})
               && insertRow(office(), "hy",
                            {{"hy_bh", "VIP0"}, {"hy_mc", "郑会员"}, {"hy_lxbh", "cz"}, {"hy_zt", "正常"}, {"hy_jb", "金卡"},
                             {"hy_jbbh", "G1"}, {"hy_kye", "0"}, {"hy_ljcz", "0"}, {"hy_mm", " "}});
    }
    static membership::MemberDraft newMember()
    {
        return test::storedValueMember("N100", "200", settlementfixture::kNow.date());
    }
    // VIP8 as the editor opened it, renamed.
    static membership::MemberDraft changedMember()
    {
        membership::MemberDraft d = newMember();
        d.number = QStringLiteral("VIP8");
        d.name = QStringLiteral("周会员二");
        d.amount = QStringLiteral("0");
        d.loadedState = membership::kStateNormal;
        d.loadedPoints = QStringLiteral("0");
        return d;
    }

private slots:
    void init()
    {
        Clock::set(settlementfixture::kNow, true);
        qputenv("LUME_CHAIN_TIMEOUT_MS", QByteArray::number(kLimitMs));
        QVERIFY(m_chain.open(QStringLiteral("cards")));
        for (int i = 0; i < 2; ++i) QVERIFY(settlementfixture::stayWithTwoOrders(branch(i), "B306", Money()).ok);
        QVERIFY(insertRow(office(), "hyjb", {{"hyjb_bh", "G1"}, {"hyjb_mc", "金卡"}}));
        for (const char* card : {"VIP8", "VIP9"})
            QVERIFY(insertRow(office(), "hy",
                              {{"hy_bh", card}, {"hy_mc", "周会员"}, {"hy_lxbh", "cz"}, {"hy_zt", "正常"}, {"hy_jb", "金卡"},
                               {"hy_jbbh", "G1"}, {"hy_kye", "500"}, {"hy_ljcz", "500"}, {"hy_mm", " "}}));
    }

    void cleanup()
    {
        for (const qint64 pid : m_stopped) ::kill(pid_t(pid), SIGCONT);
        m_stopped.clear();
        unlockMemberAtOffice();
        for (int i = 0; i < 2; ++i) {
            m_cards[i] = membership::MemberSession();
            m_load[i] = LoadResult();
        }
        Clock::reset();
        qunsetenv("LUME_CHAIN_TIMEOUT_MS");
        qunsetenv(PasswordVariable);
        for (const QString& name : m_connections) {
            test::dropConnection(hotel::chain::headOfficeConnectionName(QSqlDatabase::database(name, false)));
            test::dropConnection(name);
        }
        m_connections.clear();
        if (m_chain.office) test::setOfficeReachable(*m_chain.office, true);
        m_chain.close();
    }

    // A member Cardlume adds at the head office (no branch holds a row of
    // it) pays at either branch's checkout; its balance there is right to
    // the fen once the bill is uploaded, and nothing stays held.
    void memberOnlyTheHeadOfficeHoldsPays()
    {
        test::FakeMessages messages;
        const QStringList arguments = m_chain.cardlumeArguments(0);
        membership::MemberSession card;
        m_connections << QStringLiteral("cardlume_cards");
        QVERIFY(membership::startMembership(arguments, m_connections.last(), card).verdict
                == membership::StartVerdict::Run);
        const membership::MemberDraft d = test::storedValueMember("M001", "500", settlementfixture::kNow.date());
        const membership::SaveResult added = membership::addMember(card, d);
        QVERIFY2(added.saved, qPrintable(added.message));
        QCOMPARE(scalar(branch(1), "select count(*) from hy where hy_bh='M001'"), QStringLiteral("0"));

        const CheckoutResult r = payAtCheckout(1, QStringLiteral("M001"), Money::fromFen(12345));
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(pending(), QStringLiteral("SH02:M001:123.45"));
        QCOMPARE(hotel::chain::uploadChainAction(desk::chainUpload(*m_chain.desks[1]), r.billNumber), hotel::chain::Uploaded);
        QCOMPARE(scalar(office(), "select hy_kye from hy where hy_bh='M001'"), QStringLiteral("376.55"));
        QCOMPARE(pending(), QString());
        QCOMPARE(scalar(office(), "select sum(zdfkmx_fkje) from zdfkmxkf where zdfkmx_hybh='M001' and zdfkmx_fkfs='储值卡'"),
                 QStringLiteral("123.45"));
    }

    // A card reported lost at the head office after the branch's window
    // took the payment is refused at that branch's commit, whichever
    // branch: nothing written at the branch or the head office.
    void lostCardIsRefusedAtEveryBranch_data()
    {
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("state");
        QTest::newRow("lost, first branch") << 0 << QStringLiteral("挂失");
        QTest::newRow("lost, second branch") << 1 << QStringLiteral("挂失");
        QTest::newRow("disabled, second branch") << 1 << QStringLiteral("停用");
    }
    void lostCardIsRefusedAtEveryBranch()
    {
        QFETCH(int, at);
        QFETCH(QString, state);
        desk::Session& s = *m_chain.desks[at];
        LoadResult load = loadSettlement(s, QStringLiteral("B306"));
        QVERIFY(load.ok);
        addPaymentLine(branch(at), PaymentTarget{load.draft.mainStay, s.account.code, "B306", "会员"},
                       PaymentLine{QStringLiteral("储值卡"), Money::fromFen(10000), "VIP8", {}, {}});
        QVERIFY(test::exec(office(), "update hy set hy_zt=:a1 where hy_bh='VIP8'", {state}));
        const QString branchBefore = branchWrites(at);
        const QString officeBefore = officeWrites();
        test::FakeMessages messages;
        const CheckoutResult r = settleLoaded(at, load, QStringLiteral("VIP8"));
        QVERIFY(!r.ok);
        QCOMPARE(r.message, hotel::members::unusableCardMessage("VIP8", state));
        QCOMPARE(branchWrites(at), branchBefore);
        QCOMPARE(officeWrites(), officeBefore);
    }

    // Every card command of both programs (the rights map names Cardlume's:
    // a right without a command in the table fails everyMemberRightHasACase)
    // under every way the head office fails: out of reach (connections
    // refused), the link cut while the command waits at the head office,
    // the server process behind the station's connection stopped, and the
    // member's row (for a new member, the member table) held there past the
    // limit. Each stops with the chain's message, writing nothing at the
    // branch or the head office. While the first station is held (stopped
    // or locked), a second station, at the other branch, runs the same
    // command on the same card: a held row refuses it too, writing nothing,
    // while a server process stopped holds only the station it serves, so
    // the second's command goes through. The first station is usable at
    // once, the same command then going through (a stopped server process
    // holds nothing: a new connection answers), or saying what it says
    // right after the second station did it. The time each refusal took is
    // told, not asserted.
    void headOfficeFailingStopsEveryCardCommand_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("command");
        for (const char* way : {"refused", "cut", "stopped", "locked"})
            for (const CardCommand& c : cardCommands())
                QTest::addRow("%s, %s", way, qPrintable(c.name)) << QString::fromLatin1(way) << c.name;
    }
    void headOfficeFailingStopsEveryCardCommand()
    {
        QFETCH(QString, way);
        QFETCH(QString, command);
        test::FakeMessages messages;
        const QList<CardCommand> commands = cardCommands();
        const auto c = std::find_if(commands.cbegin(), commands.cend(), [&](const CardCommand& k) { return k.name == command; });
        QVERIFY(c != commands.cend());
        const bool second = way == u"stopped" || way == u"locked";
        // each station has spoken with its head office before
        const auto station = [&](int at) { return c->right ? m_cards[at].db.connectionName() : officeConnection(at); };
        for (int at = 0; at < (second ? 2 : 1); ++at) {
            QVERIFY(c->prepare(at));
            QVERIFY(hotel::chain::HeadOffice(m_chain.desks[at]->chain, station(at)).connect());
        }
        const auto branchBefore = test::tableDigests(branch(0));
        const auto secondBefore = test::tableDigests(branch(1));
        const auto officeBefore = test::tableDigests(office());
        std::unique_ptr<test::OfficeCut> cut;
        if (way == u"refused") QVERIFY(test::setOfficeReachable(*m_chain.office, false));
        if (way == u"stopped") QVERIFY(stopOfficeProcess(m_chain.desks[0]->chain, station(0)));
        if (way == u"locked" || way == u"cut") QVERIFY(lockMemberAtOffice(c->member));
        if (way == u"cut") cut = std::make_unique<test::OfficeCut>(*m_chain.office);
        QElapsedTimer took;
        took.start();
        const CardOutcome refused = c->run(0);
        qInfo("%s, %s: refused after %lld ms (limit %d ms)", qPrintable(way), qPrintable(command), took.elapsed(),
              kLimitMs);
        // a command that never asks the head office is not cut
        if (cut) QCOMPARE(cut->stop(), c->refusal == hotel::chain::chainMsg::Disconnected);
        QVERIFY(!refused.done);
        QCOMPARE(refused.message, c->refusal);
        QCOMPARE(test::changedTables(branchBefore, test::tableDigests(branch(0))), QStringList());
        QCOMPARE(test::changedTables(officeBefore, test::tableDigests(office())), QStringList());

        QStringList heldBy;   // the branches whose command holds its debit at the head office
        bool secondDone = false;
        if (second) {
            took.restart();
            const CardOutcome other = c->run(1);
            qInfo("%s, %s: the second station's %s after %lld ms (limit %d ms)", qPrintable(way), qPrintable(command),
                  other.done ? "success" : "refusal", took.elapsed(), kLimitMs);
            const QString expected = way == u"locked" ? c->refusal : c->again;
            QCOMPARE(other.message, expected);
            QCOMPARE(other.done, expected.isEmpty());
            secondDone = other.done;
            if (!secondDone) {
                QCOMPARE(test::changedTables(secondBefore, test::tableDigests(branch(1))), QStringList());
                QCOMPARE(test::changedTables(officeBefore, test::tableDigests(office())), QStringList());
            } else if (!c->held.isEmpty()) {
                heldBy << test::TestChain::branchIds[1];
            }
        }
        if (way == u"refused" || way == u"cut") QVERIFY(test::setOfficeReachable(*m_chain.office, true));
        unlockMemberAtOffice();

        // usable at once: the same command goes through, a stopped process still stopped
        took.restart();
        const CardOutcome again = c->run(0);
        qInfo("%s: the next %s took %lld ms", qPrintable(way), qPrintable(command), took.elapsed());
        const QString expected = secondDone ? c->repeated : c->again;
        QCOMPARE(again.message, expected);
        QCOMPARE(again.done, expected.isEmpty());
        if (again.done && !c->held.isEmpty()) heldBy.prepend(test::TestChain::branchIds[0]);
        QStringList held;
        for (const QString& b : heldBy) held << b + u':' + c->held;
        QCOMPARE(pending(), held.join(u','));
    }

    // A top-up's decision at the head office keeps the limit its question
    // there began: one whose question used it all is refused, though the
    // head office would answer, writing nothing; with a limit of its own
    // the same top-up goes through.
    void topUpIsDecidedWithinItsQuestionsLimit()
    {
        test::FakeMessages messages;
        desk::Session& s = *m_chain.desks[0];
        QVERIFY(hotel::chain::HeadOffice(s.chain, officeConnection(0)).connect());
        // one that takes money back, which the head office's decision holds there
        hotel::members::TopUpRequest request{"VIP8", Money::fromFen(-5000), Money::fromFen(-5000), "现金",
                                             s.account.code, "zdfkmxkf", Clock::now(), desk::chainQueue(s)};
        request.members = QSqlDatabase::database(officeConnection(0), false);
        request.deadline = QDeadlineTimer(0);
        const auto branchBefore = test::tableDigests(branch(0));
        const auto officeBefore = test::tableDigests(office());
        const hotel::members::MoneyResult refused = hotel::members::topUpMember(branch(0), request);
        QVERIFY(!refused.done);
        QCOMPARE(refused.message, hotel::chain::chainMsg::Disconnected);
        QCOMPARE(test::changedTables(branchBefore, test::tableDigests(branch(0))), QStringList());
        QCOMPARE(test::changedTables(officeBefore, test::tableDigests(office())), QStringList());
        request.deadline.reset();
        const hotel::members::MoneyResult done = hotel::members::topUpMember(branch(0), request);
        QVERIFY2(done.done, qPrintable(done.message));
        QCOMPARE(pending(), QStringLiteral("BJ01:VIP8:50.00"));
    }

    // Every right of a member command in Cardlume's rights map (those before
    // the record lists') has a command in the table above.
    void everyMemberRightHasACase()
    {
        QSet<int> covered;
        for (const CardCommand& c : cardCommands()) covered << c.right;
        for (int right = 1; right < membership::right::TopUpList; ++right)
            QVERIFY2(covered.contains(right), qPrintable(QStringLiteral("no card command of right %1").arg(right)));
    }

    // A debit that died after the head office held it and before the
    // branch's commit: the branch's next decision of another card, or its
    // next upload of any row, releases it.
    void deadHoldIsReleasedByTheNextCommandOfAnyCard_data()
    {
        QTest::addColumn<QString>("next");
        QTest::newRow("a decision of another card") << QStringLiteral("decision");
        QTest::newRow("an upload of a row of no card") << QStringLiteral("upload");
    }
    void deadHoldIsReleasedByTheNextCommandOfAnyCard()
    {
        QFETCH(QString, next);
        test::FakeMessages messages;
        QVERIFY(killedDebit(0, QStringLiteral("VIP8")));
        QCOMPARE(pending(), QStringLiteral("BJ01:VIP8:100.00"));
        if (next == u"decision") {
            const CheckoutResult r = payAtCheckout(0, QStringLiteral("VIP9"), Money::fromFen(2000));
            QVERIFY2(r.ok, qPrintable(r.message));
            QCOMPARE(pending(), QStringLiteral("BJ01:VIP9:20.00"));
        } else {
            // a bill of an ordinary guest waiting for its upload
            QVERIFY(insertRow(branch(0), "zdjlkf", {{"zdjl_zdh", "ZDX_BJ01"}, {"zdjl_xfje", "10"}, {"zdjl_ssje", "10"}}));
            QSqlQuery q(branch(0));
            hotel::chain::queueUpload(q, desk::chainQueue(*m_chain.desks[0]), "ZDX_BJ01", m_chain.desks[0]->account.code,
                                      hotel::chain::UploadKind::Checkout, Clock::now());
            QCOMPARE(pending(), QStringLiteral("BJ01:VIP8:100.00"));
            QCOMPARE(hotel::chain::uploadChainAction(desk::chainUpload(*m_chain.desks[0]), "ZDX_BJ01"), hotel::chain::Uploaded);
            QCOMPARE(scalar(office(), "select count(*) from zdjlkf"), QStringLiteral("1"));
            QCOMPARE(pending(), QString());
        }
        QCOMPARE(scalar(office(), "select hy_kye from hy where hy_bh='VIP8'"), QStringLiteral("500.00"));
    }

    // The chain monitor, at any branch, lists every debit held at the head
    // office for more than an hour, with its branch.
    void monitorListsHoldsOlderThanAnHour()
    {
        test::FakeMessages messages;
        // a clock that stands: the holds are an hour old to the second
        Clock::set(settlementfixture::kNow);
        QVERIFY(killedDebit(0, QStringLiteral("VIP8")));
        Clock::set(settlementfixture::kNow.addSecs(600));
        QVERIFY(killedDebit(1, QStringLiteral("VIP9")));
        Clock::set(settlementfixture::kNow.addSecs(3599));
        auto* monitor = new desk::ChainMonitorWindow(*m_chain.desks[1]);
        monitor->show();
        const auto* held = monitor->findChild<QLabel*>(QStringLiteral("LblGqcs"));
        QVERIFY(held);
        QCOMPARE(held->text(), QStringLiteral("无"));
        Clock::set(settlementfixture::kNow.addSecs(3601));
        monitor->refresh();
        QCOMPARE(held->text(), QStringLiteral("BJ01 VIP8 100.00 2024-03-05 12:30:00"));
        Clock::set(settlementfixture::kNow.addSecs(4201));
        monitor->refresh();
        QCOMPARE(held->text(), QStringLiteral("BJ01 VIP8 100.00 2024-03-05 12:30:00\n"
                                              "SH02 VIP9 100.00 2024-03-05 12:40:00"));
        monitor->close();
    }
};

LUME_TEST_MAIN(ChainCardsSuiteTest)
#include "test_chaincards.moc"
