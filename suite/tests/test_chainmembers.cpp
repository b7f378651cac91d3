// Two branches of a chain and their head office, each a database of its own:
// Cardlume, started at a branch as its desk starts it, lists the head
// office's members and makes every member change there, so what one branch
// changes the other sees, in its Cardlume and at its desk's member card; a
// top-up stays the branch's, uploaded at once. Without the head office
// Cardlume does not start.
#include <QLabel>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QThread>

#include <atomic>
#include <latch>

#include "desk/domain/session.h"
#include "desk/settlement/payments.h"
#include "desk/settlement/ui/membercarddialog.h"
#include "desk/settlement/ui/paymenthost.h"
#include "foundation/auth/passworddigest.h"
#include "foundation/base/clock.h"
#include "hotel/chain/chainlink.h"
#include "hotel/members/membermoney.h"
#include "membership/domain/membersession.h"
#include "membership/members/memberrecord.h"
#include "membership/members/ui/advancedquery.h"
#include "membership/members/ui/balancelist.h"
#include "membership/members/ui/carddialogs.h"
#include "membership/members/ui/memberwindow.h"
#include "membership/members/ui/recordpage.h"
#include "membership/members/ui/topupdialog.h"
#include "membership/shell/cardstart.h"
#include "testsupport/chainbranches.h"
#include "testsupport/fakemessages.h"
#include "testsupport/headoffice.h"
#include "testsupport/modaldriver.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/stations.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using lume::test::insertRow;
using lume::test::scalar;
using lume::test::TestDatabase;

namespace {

const QDateTime kNow(QDate(2024, 3, 5), QTime(9, 0, 0));

// A desk's member-card payment for an ordinary guest's repayment.
class CardPaymentHost final : public desk::PaymentHost {
public:
    explicit CardPaymentHost(desk::Session& s) : session(s) {}
    desk::Session& session;
    desk::Session& paymentSession() override { return session; }
    desk::settlement::PaymentTarget paymentTarget() const override
    {
        return {QStringLiteral("HK202403050001"), session.account.code, QStringLiteral("无"), QStringLiteral("普通宾客"),
                QStringLiteral("挂账回款")};
    }
    Money amountDue() const override { return Money::fromFen(1000); }
    Money stillDue() const override { return Money::fromFen(1000); }
    bool hasMember() const override { return false; }
    QString memberNumber() const override { return {}; }
    void attachMember(const hotel::members::Member&) override {}
    void paymentAdded(const desk::settlement::PaymentLine&) override {}
    void setWaived(Money) override {}
};

template <class T>
T* child(QObject* parent, const char* name)
{
    T* c = parent->findChild<T*>(QLatin1String(name));
    if (!c) qWarning("no %s", name);
    return c;
}

} // namespace

class ChainMembersSuiteTest : public QObject {
    Q_OBJECT

    test::TestChain m_chain;
    QStringList m_connections;   // the Cardlume connections started

    QSqlDatabase office() const { return m_chain.office->db(); }
    QSqlDatabase branch(int i) const { return m_chain.branches[i]->db(); }

    // Cardlume started at branch `i` as its desk starts it.
    bool startCardlume(int i, membership::MemberSession& card)
    {
        const QStringList arguments = m_chain.cardlumeArguments(i);
        const QString name = QStringLiteral("cardlume_branch%1").arg(i);
        m_connections << name;
        return membership::startMembership(arguments, name, card).verdict == membership::StartVerdict::Run;
    }

    // The member card as branch `i`'s desk reads it: the page it reaches and
    // what it says (the balance it offers, or its message).
    std::pair<int, QString> cardAtDesk(int i, const QString& card)
    {
        test::FakeMessages messages;
        CardPaymentHost host(*m_chain.desks[i]);
        desk::MemberCardDialog dialog(host, desk::MemberCardDialog::Mode::FindAndPay);
        dialog.show();
        dialog.setCard(card);
        auto* ok = child<QPushButton>(&dialog, "BtnOk");
        QTest::mouseClick(ok, Qt::LeftButton);
        auto* pages = child<QStackedWidget>(&dialog, "Notebook");
        if (pages->currentIndex() == 1) {
            // the card's password, as the head office keeps it
            child<QLineEdit>(&dialog, "EtPass")->setText(QStringLiteral("123456"));
            QTest::mouseClick(ok, Qt::LeftButton);
        }
        const int page = pages->currentIndex();
        return {page, messages.texts().isEmpty() ? child<QLabel>(&dialog, "LblKje")->text() : messages.last()};
    }

    QString officeMembers() const
    {
        return scalar(office(), "select string_agg(hy_bh||':'||hy_zt||':'||hy_kye,',' order by hy_bh) from hy");
    }

    // The member list's own search box (the balance list has one too).
    static QLineEdit* searchBox(membership::MemberWindow& w)
    {
        return w.grid()->parentWidget()->findChild<QLineEdit*>(QStringLiteral("ebh"), Qt::FindDirectChildrenOnly);
    }

    static QString listed(membership::MemberWindow& w)
    {
        QStringList out;
        const ResultRows& rows = w.members().rows();
        for (int r = 0; r < rows.size(); ++r)
            out << rows.text(r, QStringLiteral("hy_bh")) + u':' + rows.text(r, QStringLiteral("hy_kye"));
        return out.join(u',');
    }

private slots:
    void init()
    {
        Clock::set(kNow, true);
        QVERIFY(m_chain.open(QStringLiteral("chain")));
        // the first branch's own copy of a member, as it stood before the chain
        QVERIFY(insertRow(branch(0), "hy", {{"hy_bh", "VIP8"}, {"hy_mc", "周会员"}, {"hy_lxbh", "cz"}, {"hy_zt", "正常"},
                                            {"hy_jb", "金卡"}, {"hy_jbbh", "G1"}, {"hy_kye", "0"}}));
        QVERIFY(insertRow(office(), "hyjb", {{"hyjb_bh", "G1"}, {"hyjb_mc", "金卡"}}));
        QVERIFY(insertRow(office(), "hy",
                          {{"hy_bh", "VIP8"}, {"hy_mc", "周会员"}, {"hy_lxbh", "cz"}, {"hy_zt", "正常"}, {"hy_jb", "金卡"},
                           {"hy_jbbh", "G1"}, {"hy_kye", "500"}, {"hy_ljcz", "500"},
                           {"hy_mm", PasswordDigest(QStringLiteral("123456"))}}));
        QVERIFY(insertRow(office(), "hy",
                          {{"hy_bh", "VIP9"}, {"hy_mc", "吴会员"}, {"hy_lxbh", "cz"}, {"hy_zt", "正常"}, {"hy_jb", "金卡"},
                           {"hy_jbbh", "G1"}, {"hy_kye", "100"}, {"hy_ljcz", "100"}, {"hy_mm", " "}}));
    }

    void cleanup()
    {
        Clock::reset();
        qunsetenv(PasswordVariable);
        for (const QString& name : m_connections) {
            test::dropConnection(hotel::chain::headOfficeConnectionName(QSqlDatabase::database(name, false)));
            test::dropConnection(name);
        }
        m_connections.clear();
        m_chain.close();
    }

    // Cardlume at a branch lists the head office's members with their
    // balances there, not the branch's own copy; its search, balance list
    // and advanced query read the same members.
    void cardlumeListsTheHeadOfficesMembers()
    {
        test::FakeMessages messages;
        membership::MemberSession card;
        QVERIFY(startCardlume(0, card));
        QVERIFY(card.chain.on());
        QCOMPARE(card.db.databaseName(), m_chain.office->name());
        membership::CardMainWindow main(card);
        membership::MemberWindow& w = *main.memberWindow();
        QCOMPARE(listed(w), QStringLiteral("VIP8:500.00,VIP9:100.00"));
        searchBox(w)->setText(QStringLiteral("吴"));
        w.search();
        QCOMPARE(listed(w), QStringLiteral("VIP9:100.00"));
        w.balanceList()->search();
        QCOMPARE(listed(w), QStringLiteral("VIP8:500.00,VIP9:100.00"));
        w.setOpener([](QWidget* dialog) { qobject_cast<membership::AdvancedQueryDialog*>(dialog)->confirm(); });
        w.search();
        QCOMPARE(listed(w), QStringLiteral("VIP9:100.00"));
        w.openAdvancedQuery();
        QCOMPARE(listed(w), QStringLiteral("VIP8:500.00,VIP9:100.00"));
        QCOMPARE(messages.texts(), QStringList());
    }

    // A card reported lost in one branch's Cardlume is the head office's:
    // the other branch's desk no longer finds it, until the loss is undone.
    void lossAtOneBranchIsRefusedAtAnother()
    {
        test::FakeMessages messages;
        QCOMPARE(cardAtDesk(1, QStringLiteral("VIP8")), std::pair(2, QStringLiteral("500.00")));
        membership::MemberSession card;
        QVERIFY(startCardlume(0, card));
        membership::MemberWindow w(card);
        QCOMPARE(w.currentNumber(), QStringLiteral("VIP8"));
        w.toggleLoss();
        QCOMPARE(officeMembers(), QStringLiteral("VIP8:挂失:500.00,VIP9:正常:100.00"));
        QCOMPARE(cardAtDesk(1, QStringLiteral("VIP8")), std::pair(0, desk::settlement::paymentMsg::NoMember));
        QCOMPARE(cardAtDesk(0, QStringLiteral("VIP8")), std::pair(0, desk::settlement::paymentMsg::NoMember));
        // the branch's own copy says nothing: it stands as it was
        QCOMPARE(scalar(branch(0), "select hy_zt from hy where hy_bh='VIP8'"), QStringLiteral("正常"));
        w.toggleLoss();
        QCOMPARE(cardAtDesk(1, QStringLiteral("VIP8")), std::pair(2, QStringLiteral("500.00")));
    }

    // A transfer and a card change in one branch's Cardlume move the head
    // office's balances and write its history, to the fen; the other branch
    // lists the card under its new number.
    void transferAndCardChangeAtTheHeadOffice()
    {
        test::FakeMessages messages;
        membership::MemberSession card;
        QVERIFY(startCardlume(0, card));
        membership::MemberWindow w(card);
        w.setOpener([](QWidget* dialog) {
            if (auto* transfer = qobject_cast<membership::TransferDialog*>(dialog)) {
                child<QLineEdit>(transfer, "emm")->setText(QStringLiteral("123456"));
                child<QLineEdit>(transfer, "eje")->setText(QStringLiteral("123.45"));
                child<QLineEdit>(transfer, "ekh")->setText(QStringLiteral("VIP9"));
                // the slip's wish is the station's setting, which other tests may leave ticked
                child<QCheckBox>(transfer, "check_print")->setChecked(false);
                QVERIFY(transfer->confirm());
            }
            if (auto* change = qobject_cast<membership::CardChangeDialog*>(dialog)) {
                child<QLineEdit>(change, "emm")->setText(QStringLiteral("123456"));
                child<QLineEdit>(change, "ekh")->setText(QStringLiteral("VIP8N"));
                QVERIFY(change->confirm());
            }
        });
        w.transfer();
        QCOMPARE(officeMembers(), QStringLiteral("VIP8:正常:376.55,VIP9:正常:223.45"));
        w.changeCard();
        QCOMPARE(w.currentNumber(), QStringLiteral("VIP8N"));
        // joined, so a failure shows what was said
        QCOMPARE(messages.texts().join(u'|'), QStringLiteral("确定转账吗？|确定换卡吗？"));
        QCOMPARE(officeMembers(), QStringLiteral("VIP8N:正常:376.55,VIP9:正常:223.45"));
        QCOMPARE(scalar(office(), "select string_agg(hyzz_zzbh||'>'||hyzz_bzzbh||':'||hyzz_je||':'||hyzz_zzfsbj||':'||"
                                  "hyzz_jsr,',' order by hyzz_zzfsbj) from hyzz"),
                 QStringLiteral("VIP8N>VIP9:-123.45:zc:801,VIP9>VIP8N:123.45:zr:801"));
        QCOMPARE(scalar(office(), "select hyhk_oldbh||'>'||hyhk_newbh||':'||hyhk_kye||':'||hyzz_jsr from hyhk"),
                 QStringLiteral("VIP8>VIP8N:376.55:801"));
        // the member pages read the head office's history too
        for (membership::RecordPage* page : {w.transfers(), w.cardChanges()}) {
            page->search();
            QCOMPARE(page->rows().rowCount(), page == w.transfers() ? 2 : 1);
        }
        for (int i = 0; i < 2; ++i)
            QCOMPARE(scalar(branch(i), "select (select count(*) from hyzz)||'/'||(select count(*) from hyhk)||'/'||"
                                       "coalesce((select hy_bh||':'||hy_kye from hy),'')"),
                     i == 0 ? QStringLiteral("0/0/VIP8:0.00") : QStringLiteral("0/0/"));
        membership::MemberSession other;
        QVERIFY(startCardlume(1, other));
        membership::MemberWindow there(other);
        QCOMPARE(listed(there), QStringLiteral("VIP8N:376.55,VIP9:223.45"));
    }

    // A member added at one branch, with its opening amount, is found at the
    // other: in its Cardlume, at its desk, and for a top-up there, which the
    // head office takes at once under that branch.
    void memberAddedAtOneBranchIsFoundAtAnother()
    {
        test::FakeMessages messages;
        membership::MemberSession card;
        QVERIFY(startCardlume(0, card));
        const membership::MemberDraft d = test::storedValueMember("N100", "200", kNow.date());
        const membership::SaveResult added = membership::addMember(card, d);
        QVERIFY2(added.saved && added.message.isEmpty(), qPrintable(added.message));
        QCOMPARE(scalar(office(), "select hy_kye||'/'||hy_ljcz||'/'||hy_name from hy where hy_bh='N100'"),
                 QStringLiteral("200.00/200.00/801"));
        QCOMPARE(scalar(branch(0), "select count(*) from hy where hy_bh='N100'"), QStringLiteral("0"));

        membership::MemberSession other;
        QVERIFY(startCardlume(1, other));
        membership::MemberWindow there(other);
        searchBox(there)->setText(QStringLiteral("N100"));
        there.search();
        QCOMPARE(listed(there), QStringLiteral("N100:200.00"));
        QCOMPARE(cardAtDesk(1, QStringLiteral("N100")), std::pair(2, QStringLiteral("200.00")));

        membership::TopUpDialog topUp(other, membership::SelectedMember{"N100", "新会员", "金卡", "G1", {}, {}});
        child<QLineEdit>(&topUp, "eje")->setText(QStringLiteral("50"));
        topUp.workOutCredited();
        QVERIFY(topUp.confirm());
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(scalar(office(), "select hy_kye from hy where hy_bh='N100'"), QStringLiteral("250.00"));
        QCOMPARE(scalar(office(), "select string_agg(hycz_fdbs||':'||hycz_czje||':'||hycz_czye,',' order by hycz_czye) "
                                  "from hycz where hycz_bh='N100'"),
                 QStringLiteral("BJ01:200.00:200.00,SH02:50.00:250.00"));
        for (int i = 0; i < 2; ++i)
            QCOMPARE(scalar(branch(i), "select (select count(*) from hycz)||'/'||(select count(*) from VirtualAction)"),
                     QStringLiteral("1/0"));
    }

    // Two branches transferring from one card at once, each in its own
    // Cardlume: the head office's row lock makes the second read the first's
    // result, so the card never goes below nothing.
    void twoBranchesTransferFromOneCard()
    {
        test::StationMessages messages;
        QVERIFY(test::exec(office(), "update hy set hy_kye=100 where hy_bh='VIP8'"));
        std::latch ready(2);
        std::atomic_bool holding{false};
        hotel::members::MoneyResult results[2];
        QList<QThread*> threads;
        for (int i = 0; i < 2; ++i)
            threads << QThread::create([&, i] {
                const QString name = QStringLiteral("racing_branch%1").arg(i);
                {
                    membership::MemberSession s;
                    s.local = m_chain.branches[i]->openSecondConnection(name);
                    s.operatorCode = QStringLiteral("80%1").arg(i + 1);
                    s.line = membership::businessLineFor(QStringLiteral("kf"));
                    s.chain = membership::readChainSettings(s.local, QStringLiteral("kf"));
                    hotel::chain::HeadOffice head(s.chain, hotel::chain::headOfficeConnectionName(s.local));
                    const bool reached = head.connect();
                    s.db = head.db();
                    ready.arrive_and_wait();
                    if (reached)
                        results[i] = membership::transfer(
                            s, hotel::members::TransferRequest{"VIP8", "VIP9", Money::fromFen(7000), "123456",
                                                               s.operatorCode, kNow},
                            // the first to reach its commit holds it until the other waits on the card's lock
                            [&holding, db = s.db] {
                                if (!holding.exchange(true)) test::holdUntilAnotherWaits(db);
                            });
                    s.local.close();
                    const QString office = s.db.connectionName();
                    s.db = QSqlDatabase();
                    test::dropConnection(office);
                }
                QSqlDatabase::removeDatabase(name);
            });
        for (QThread* t : threads) t->start();
        for (QThread* t : threads) QVERIFY(t->wait(30000));
        qDeleteAll(threads);
        QCOMPARE(int(results[0].done) + int(results[1].done), 1);
        QCOMPARE(results[0].message + results[1].message, hotel::members::moneyMsg::TransferAmount);
        QCOMPARE(officeMembers(), QStringLiteral("VIP8:正常:30.00,VIP9:正常:170.00"));
        QCOMPARE(scalar(office(), "select count(*) from hyzz"), QStringLiteral("2"));
    }

    // With the head office out of reach Cardlume says so and ends, before
    // its window: a branch's own members are not the chain's.
    void headOfficeOutOfReachEndsTheStart()
    {
        QVERIFY(test::setOfficeReachable(*m_chain.office, false));
        const QStringList arguments = m_chain.cardlumeArguments(0);
        QStringList told;
        test::ModalDriver driver([&](QWidget* w) {
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                told << box->text();
                box->button(QMessageBox::Ok)->click();
            }
        });
        QCOMPARE(membership::runCardlume(arguments), 1);
        QCOMPARE(told, QStringList{membership::startMsg::HeadOfficeUnreachable});
        m_connections << QString::fromLatin1(membership::kCardConnection);
        QVERIFY(test::setOfficeReachable(*m_chain.office, true));
    }
};

LUME_TEST_MAIN(ChainMembersSuiteTest)
#include "test_chainmembers.moc"
