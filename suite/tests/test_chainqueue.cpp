// The upload queues of a chain's branches against a head office that fails
// some rows or goes back in time: a row the head office cannot take stays
// with why, the rows behind it of other cards go on and those of its card
// wait behind it, and it goes once mended; a head office restored from a
// backup is sent again every row it lost, and every member's balance there
// comes back to the branches' books, each row applied once.
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>

#include "desk/accounts/ui/chainmonitorwindow.h"
#include "desk/domain/session.h"
#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/onetransaction.h"
#include "hotel/chain/chainlink.h"
#include "hotel/members/membermoney.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/headoffice.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using lume::test::exec;
using lume::test::insertRow;
using lume::test::scalar;
using lume::test::TestDatabase;

namespace {

const QDateTime kNow(QDate(2024, 3, 5), QTime(9, 0, 0));
const QString kBranchIds[] = {QStringLiteral("BJ01"), QStringLiteral("SH02")};
const char* const kCards[] = {"M1", "M2"};

bool seedMember(const QSqlDatabase& db, const char* card, const char* balance)
{
    return exec(db, "insert into hyjb (hyjb_bh,hyjb_mc) values ('G1','金卡') on conflict do nothing")
           && insertRow(db, "hy",
                     {{"hy_bh", card}, {"hy_mc", "会员"}, {"hy_lxbh", "cz"}, {"hy_zt", "正常"}, {"hy_jb", "金卡"},
                      {"hy_jbbh", "G1"}, {"hy_kye", balance}, {"hy_ljcz", "0"}});
}

} // namespace

class ChainQueueSuiteTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_office;
    std::unique_ptr<TestDatabase> m_branches[2];
    std::unique_ptr<desk::Session> m_desks[2];
    int m_bills = 0;

    QSqlDatabase office() const { return m_office->db(); }
    QSqlDatabase branch(int i) const { return m_branches[i]->db(); }
    hotel::chain::UploadContext upload(int i) const { return desk::chainUpload(*m_desks[i]); }

    // A card payment at branch `i` as a settlement commits it in a chain:
    // the member's lock, the head office's decision holding the debit, the
    // bill and its card line, the queue row. The bill's number; empty when refused.
    QString payFromCard(int i, const QString& card, const char* amount)
    {
        const QString bill = QStringLiteral("ZD%1_").arg(++m_bills) + kBranchIds[i];
        const hotel::chain::ChainQueue chain = desk::chainQueue(*m_desks[i]);
        const WriteOutcome w = runInOneTransaction(branch(i), "a card payment", [&](QSqlQuery& q) {
            hotel::members::lockMember(q, card);
            if (!hotel::chain::spendFromHeadOffice(q, chain, hotel::chain::headOfficeConnectionName(branch(i)), card,
                                                   Money::parse(amount)))
                return false;
            mustExec(q, QStringLiteral("insert into zdjlkf (zdjl_zdh,zdjl_xfje,zdjl_ssje,zdjl_hybh) values(:a1,:a2,:a2,:a3)"),
                     {bill, QString::fromLatin1(amount), card});
            mustExec(q, QStringLiteral("insert into zdfkmxkf (zdfkmx_bh,zdfkmx_zdh,zdfkmx_fkfs,zdfkmx_fkje,zdfkmx_hybh) "
                                       "values(:a1,:a1,'储值卡',:a2,:a3)"),
                     {bill, QString::fromLatin1(amount), card});
            hotel::chain::queueUpload(q, chain, bill, m_desks[i]->account.code, hotel::chain::UploadKind::Checkout,
                                      Clock::now());
            return true;
        });
        return w.ok() ? bill : QString();
    }
    // A top-up at branch `i`'s desk, queued with it; its id, empty when refused.
    QString topUp(int i, const QString& card, const char* amount)
    {
        const Money m = Money::parse(amount);
        const hotel::members::MoneyResult r = hotel::members::topUpMember(
            branch(i), {card, m, m, QStringLiteral("现金"), m_desks[i]->account.code, QStringLiteral("zdfkmxkf"),
                        Clock::now(), desk::chainQueue(*m_desks[i])});
        return r.done ? r.id : QString();
    }
    // A reverse checkout of a settled bill as the branch commits it: the
    // bill and its lines gone, a row queued.
    bool reverse(int i, const QString& bill)
    {
        const WriteOutcome w = runInOneTransaction(branch(i), "a reverse checkout", [&](QSqlQuery& q) {
            mustExec(q, QStringLiteral("delete from zdfkmxkf where zdfkmx_zdh=:a1"), {bill});
            mustExec(q, QStringLiteral("delete from zdjlkf where zdjl_zdh=:a1"), {bill});
            hotel::chain::queueUpload(q, desk::chainQueue(*m_desks[i]), bill, m_desks[i]->account.code,
                                      hotel::chain::UploadKind::Reverse, Clock::now());
            return true;
        });
        return w.ok();
    }
    // The next minute: rows queued in turn go in that order.
    void tick() { Clock::set(Clock::now().addSecs(60), true); }

    // Each card's balance at the head office, "card:balance,…".
    QString officeBalances() const
    {
        return scalar(office(), "select string_agg(hy_bh||':'||hy_kye,',' order by hy_bh) from hy");
    }
    // What the branches' books give each card at the head office: its
    // opening 1,000.00, and every branch's top-ups less its card payments.
    QString booksBalances() const
    {
        QStringList out;
        for (const char* card : kCards) {
            Money m = Money::fromFen(100000);
            for (int i = 0; i < 2; ++i)
                m += Money::parse(scalar(branch(i), "select coalesce((select sum(hycz_czje) from hycz where hycz_bh=:a1),0)"
                                                    "-coalesce((select sum(zdfkmx_fkje) from zdfkmxkf where "
                                                    "zdfkmx_fkfs='储值卡' and zdfkmx_hybh=:a1),0)",
                                         {QString::fromLatin1(card)}));
            out << QString::fromLatin1(card) + u':' + m.toString();
        }
        return out.join(u',');
    }
    int queued(int i) const { return hotel::chain::queuedRows(branch(i), hotel::chain::kDeskQueue); }
    QString pending() const
    {
        return scalar(office(), "select coalesce(string_agg(cp_fdbs||':'||cp_card||':'||cp_amount,',' order by "
                                "cp_fdbs,cp_card),'') from ChainPending");
    }

    // The head office's database copied, as a backup is taken or restored
    // in place, the test's and the stations' connections to it closed first.
    bool copyOffice(const QString& from, const QString& to)
    {
        QSqlDatabase own = office();
        own.close();
        for (int i = 0; i < 2; ++i) test::dropConnection(hotel::chain::headOfficeConnectionName(branch(i)));
        const bool copied = test::copyServerDatabase(from, to);
        return own.open() && copied;
    }
    QString backupName() const { return m_office->name() + QStringLiteral("_backup"); }

private slots:
    void init()
    {
        Clock::set(kNow, true);
        m_bills = 0;
        m_office = std::make_unique<TestDatabase>(QStringLiteral("queue-office"));
        QVERIFY(m_office->isValid());
        for (const char* card : kCards) QVERIFY(seedMember(office(), card, "1000"));
        for (int i = 0; i < 2; ++i) {
            m_branches[i] = std::make_unique<TestDatabase>(QStringLiteral("queue-branch%1").arg(i));
            QVERIFY(m_branches[i]->isValid());
            // the branch's own copies of the members, which a top-up reads
            for (const char* card : kCards) QVERIFY(seedMember(branch(i), card, "0"));
            QVERIFY(test::pointAtHeadOffice(branch(i), *m_office, kBranchIds[i]));
            m_desks[i] = test::deskSession(branch(i));
            m_desks[i]->account.code = QStringLiteral("80%1").arg(i + 1);
            desk::loadChain(*m_desks[i]);
            QVERIFY(m_desks[i]->chain.on());
        }
    }
    void cleanup()
    {
        Clock::reset();
        if (m_office) test::dropServerDatabase(backupName());
        for (int i = 0; i < 2; ++i) {
            if (m_branches[i]) test::dropConnection(hotel::chain::headOfficeConnectionName(branch(i)));
            m_desks[i].reset();
            m_branches[i].reset();
        }
        m_office.reset();
    }

    // A card payment of M1 whose replay fails (the head office has no
    // member M1 any more) stays with why; behind it, a row of M2 (a top-up
    // or a card payment) goes at its operation's upload and at the
    // monitor's, and a row of M1 waits behind the failed one. Once M1 is
    // back, the next upload takes the failed row and those behind it, each
    // once, and the head office holds the branch's books to the fen.
    void failedRowDoesNotStallTheQueue_data()
    {
        QTest::addColumn<QString>("behind");   // the kind of the rows behind the failed one
        QTest::newRow("top-ups behind") << QStringLiteral("top-up");
        QTest::newRow("card payments behind") << QStringLiteral("payment");
    }
    void failedRowDoesNotStallTheQueue()
    {
        using namespace hotel::chain;
        QFETCH(QString, behind);
        test::FakeMessages messages;
        const auto queueBehind = [&](const QString& card) {
            tick();
            return behind == u"top-up" ? topUp(0, card, "30") : payFromCard(0, card, "30");
        };
        const QString failing = payFromCard(0, QStringLiteral("M1"), "100");
        QVERIFY(!failing.isEmpty());
        const QString sameCard = queueBehind(QStringLiteral("M1"));
        QVERIFY(!sameCard.isEmpty());
        // the head office no longer has M1
        QVERIFY(test::exec(office(), "update hy set hy_bh='M1-gone' where hy_bh='M1'"));
        const QString otherCard = queueBehind(QStringLiteral("M2"));
        QVERIFY(!otherCard.isEmpty());
        const QString missing = chainMsg::MemberMissing.arg(QStringLiteral("M1"));

        // the operation's own upload: the other card's row goes, the same card's waits
        QCOMPARE(uploadChainAction(upload(0), otherCard), Uploaded);
        QCOMPARE(uploadChainAction(upload(0), sameCard), OlderWaiting);
        QCOMPARE(queued(0), 2);
        QCOMPARE(uploadChainAction(upload(0), failing), UploadFailed);
        QCOMPARE(messages.texts().count(missing), 1);

        // the monitor: the failed row shown with why, the row behind it waiting
        tick();
        const QString later = queueBehind(QStringLiteral("M2"));
        messages.clear();
        auto* monitor = new desk::ChainMonitorWindow(*m_desks[0]);
        monitor->show();
        QCOMPARE(monitor->countLabel->text(), QStringLiteral("3"));
        QTest::mouseClick(monitor->uploadButton, Qt::LeftButton);
        QCOMPARE(messages.texts(), (QStringList{missing, QStringLiteral("上传失败，请重试！")}));
        QCOMPARE(monitor->countLabel->text(), QStringLiteral("2"));
        QVERIFY2(monitor->oldestLabel->text().contains(failing) && monitor->oldestLabel->text().endsWith(missing),
                 qPrintable(monitor->oldestLabel->text()));
        QCOMPARE(scalar(branch(0), "select string_agg(VA_zdh,',' order by VA_datetime,VA_id) from VirtualActionkf"),
                 failing + u',' + sameCard);
        QCOMPARE(scalar(office(), "select hy_kye from hy where hy_bh='M2'"),
                 behind == u"top-up" ? QStringLiteral("1060.00") : QStringLiteral("940.00"));
        QVERIFY(!later.isEmpty());

        // mended: the next upload takes the failed row and the one behind it
        QVERIFY(test::exec(office(), "update hy set hy_bh='M1' where hy_bh='M1-gone'"));
        messages.clear();
        QTest::mouseClick(monitor->uploadButton, Qt::LeftButton);
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("上传完成！")});
        QCOMPARE(monitor->countLabel->text(), QStringLiteral("0"));
        monitor->close();
        QCOMPARE(officeBalances(), booksBalances());
        QCOMPARE(officeBalances(), behind == u"top-up" ? QStringLiteral("M1:930.00,M2:1060.00")
                                                       : QStringLiteral("M1:870.00,M2:940.00"));
        QCOMPARE(scalar(office(), "select count(*)||'/'||count(distinct ca_zdh) from ChainApplied"),
                 QStringLiteral("4/4"));
        QCOMPARE(scalar(office(), "select count(*) from ChainPending"), QStringLiteral("0"));
    }

    // The head office restored from a backup taken between two branches'
    // uploads: the next upload of each branch (an operation's own, the
    // monitor's) sends again every row it lost — top-ups, card payments, a
    // reversal of a bill sent before the backup, a bill and its reversal
    // both sent after it — and each member's balance there is the
    // branches' books to the fen, each row applied once; a debit held there
    // at the backup and uploaded since is held until its row is sent again,
    // and the monitor tells how many rows went again.
    void restoredHeadOfficeIsMadeWhole()
    {
        test::FakeMessages messages;
        using hotel::chain::uploadChainAction;
        using hotel::chain::Uploaded;
        const auto sent = [this](int i, const QString& number) {
            return !number.isEmpty() && uploadChainAction(upload(i), number) == Uploaded;
        };
        // before the backup
        QVERIFY(sent(0, topUp(0, "M1", "200")));
        tick();
        QVERIFY(sent(0, payFromCard(0, "M2", "100")));
        tick();
        const QString reversedLater = payFromCard(0, "M1", "40");
        QVERIFY(sent(0, reversedLater));
        QVERIFY(sent(1, payFromCard(1, "M1", "50")));
        tick();
        // held at the head office, uploaded after the backup
        const QString heldAtBackup = payFromCard(1, "M2", "80");
        QVERIFY(!heldAtBackup.isEmpty());
        QCOMPARE(pending(), QStringLiteral("SH02:M2:80.00"));
        QVERIFY(copyOffice(m_office->name(), backupName()));
        const QString atBackup = officeBalances();
        const QString appliedAtBackup = scalar(office(), "select count(*) from ChainApplied");

        // after it
        tick();
        QVERIFY(sent(1, heldAtBackup));
        QVERIFY(sent(0, payFromCard(0, "M1", "70")));
        tick();
        QVERIFY(sent(0, topUp(0, "M2", "300")));
        tick();
        QVERIFY(reverse(0, reversedLater));
        QVERIFY(sent(0, reversedLater));
        QVERIFY(sent(1, topUp(1, "M1", "25.50")));
        tick();
        const QString sentAndReversed = payFromCard(1, "M2", "10");
        QVERIFY(sent(1, sentAndReversed));
        QVERIFY(reverse(1, sentAndReversed));
        QVERIFY(sent(1, sentAndReversed));
        QCOMPARE(officeBalances(), booksBalances());
        QCOMPARE(pending(), QString());

        // restored in place
        QVERIFY(copyOffice(backupName(), m_office->name()));
        QCOMPARE(officeBalances(), atBackup);
        QCOMPARE(pending(), QStringLiteral("SH02:M2:80.00"));
        // a decision of the branch before its next upload keeps the hold
        tick();
        const QString decidedBefore = payFromCard(1, "M1", "1");
        QVERIFY(!decidedBefore.isEmpty());
        QCOMPARE(pending(), QStringLiteral("SH02:M1:1.00,SH02:M2:80.00"));

        // the next uploads: an operation's at one branch, the monitor's at the other
        tick();
        QVERIFY(sent(0, topUp(0, "M1", "10")));
        QCOMPARE(queued(0), 0);
        messages.clear();
        auto* monitor = new desk::ChainMonitorWindow(*m_desks[1]);
        monitor->show();
        QTest::mouseClick(monitor->uploadButton, Qt::LeftButton);
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("上传完成！")});
        QCOMPARE(monitor->countLabel->text(), QStringLiteral("0"));
        // the held payment, the top-up, the bill and its reversal
        QVERIFY2(monitor->sentAgainLabel->text().startsWith(QStringLiteral("4 条")),
                 qPrintable(monitor->sentAgainLabel->text()));
        monitor->close();
        QCOMPARE(hotel::chain::sentAgain(branch(0)).rows, 3);

        QCOMPARE(officeBalances(), booksBalances());
        QCOMPARE(officeBalances(), QStringLiteral("M1:1114.50,M2:1120.00"));
        QCOMPARE(pending(), QString());
        // each row once: as many as the branches uploaded, none twice
        const QString uploaded = QString::number(
            scalar(branch(0), "select count(*) from ChainUploaded").toInt()
            + scalar(branch(1), "select count(*) from ChainUploaded").toInt());
        QCOMPARE(uploaded, QStringLiteral("13"));
        QCOMPARE(scalar(office(), "select count(*) from ChainApplied"), uploaded);
        QVERIFY(appliedAtBackup.toInt() < uploaded.toInt());
        QCOMPARE(scalar(office(), "select (select count(*) from hycz)||'/'||(select count(*) from zdjlkf)"),
                 QString::number(scalar(branch(0), "select count(*) from hycz").toInt()
                                 + scalar(branch(1), "select count(*) from hycz").toInt())
                     + u'/'
                     + QString::number(scalar(branch(0), "select count(*) from zdjlkf").toInt()
                                       + scalar(branch(1), "select count(*) from zdjlkf").toInt()));

        // and nothing goes again once whole
        QVERIFY(hotel::chain::drainQueue(upload(0)) && hotel::chain::drainQueue(upload(1)));
        QCOMPARE(officeBalances(), booksBalances());
        QCOMPARE(scalar(office(), "select count(*) from ChainApplied"), uploaded);
    }
};

LUME_TEST_MAIN(ChainQueueSuiteTest)
#include "test_chainqueue.moc"
