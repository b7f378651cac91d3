// Cardlume's upload queue in a chain carries its top-ups: a bill's row found
// in it (a checkout, its reversal) leaves it without reaching the head
// office, whether Cardlume uploads it or the desk's chain monitor does.
#include "desk/domain/session.h"
#include "hotel/chain/chainlink.h"
#include "membership/domain/membersession.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/headoffice.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::hotel::chain;
using lume::test::insertRow;
using lume::test::scalar;
using lume::test::TestDatabase;

namespace {

// Base time of the queue rows. In the reversal case the bill's checkout is queued at 09:00:00 and
// the row under test at 09:01:00, so the reversal is later than the checkout it undoes.
const QDateTime kNow(QDate(2024, 3, 5), QTime(9, 0, 0));

// The level G1 goes in first, then card VIP8 that refers to it; `&&` stops at the first insert
// that fails. The balance is a parameter so that branch and head office can hold the same card
// with different balances.
bool seedCard(const QSqlDatabase& db, const QString& balance)
{
    return insertRow(db, "hyjb", {{"hyjb_bh", "G1"}, {"hyjb_mc", "金卡"}})
           && insertRow(db, "hy",
                        {{"hy_bh", "VIP8"}, {"hy_mc", "周会员"}, {"hy_lxbh", "cz"}, {"hy_zt", "正常"}, {"hy_jb", "金卡"},
                         {"hy_jbbh", "G1"}, {"hy_kye", balance}, {"hy_ljcz", "0"}});
}

// Bill ZD1 of 100.00 paid from card VIP8.
bool seedBill(const QSqlDatabase& db)
{
    // The bill and its single payment line both name VIP8 and carry the full 100, so the whole
    // bill falls on the card.
    return insertRow(db, "zdjlkf",
                     {{"zdjl_zdh", "ZD1"}, {"zdjl_xfje", "100"}, {"zdjl_ssje", "100"}, {"zdjl_hybh", "VIP8"}})
           && insertRow(db, "zdfkmxkf",
                        {{"zdfkmx_bh", "ZD1-1"}, {"zdfkmx_zdh", "ZD1"}, {"zdfkmx_fkfs", "储值卡"}, {"zdfkmx_fkje", "100"},
                         {"zdfkmx_hybh", "VIP8"}});
}

} // namespace

class CardlumeQueueSuiteTest : public QObject {
    Q_OBJECT

private slots:
    // Four cases, each uploader with each kind. The kind travels as an int, which QTest can store
    // without the enum being registered as a metatype, and is cast back where the row is queued.
    void billRowsInCardlumesQueueAreNotCopied_data()
    {
        QTest::addColumn<QString>("uploader");
        QTest::addColumn<int>("kind");
        for (const char* uploader : {"Cardlume", "desk"}) {
            QTest::addRow("%s, checkout", uploader) << QString::fromLatin1(uploader) << int(UploadKind::Checkout);
            QTest::addRow("%s, reversal", uploader) << QString::fromLatin1(uploader) << int(UploadKind::Reverse);
        }
    }
    void billRowsInCardlumesQueueAreNotCopied()
    {
        QFETCH(QString, uploader);
        QFETCH(int, kind);
        TestDatabase branch(QStringLiteral("queue-branch"));
        TestDatabase office(QStringLiteral("queue-office"));
        QVERIFY(branch.isValid() && office.isValid());
        QVERIFY(seedCard(branch.db(), "0") && seedCard(office.db(), "500"));
        QVERIFY(seedBill(branch.db()));
        // Both sessions below get these same settings, so either uploader would reach the same
        // head office database.
        const ChainSettings chain{QStringLiteral("Y"), test::officeServerSetting(office), test::testServer().password,
                                  QStringLiteral("SH02")};
        test::FakeMessages messages;

        auto desk = test::deskSession(branch.db());
        desk->chain = chain;
        membership::MemberSession card;
        // `local` is the branch, `db` the head office. The desk session has the branch as its
        // database.
        card.local = branch.db();
        card.db = office.db();
        card.chain = chain;
        card.line = membership::businessLineFor(QStringLiteral("kf"));
        QSqlQuery q(branch.db());
        if (kind == int(UploadKind::Reverse)) {
            // the desk sent the bill, then reversed it
            queueUpload(q, desk::chainQueue(*desk), QStringLiteral("ZD1"), QStringLiteral("801"), UploadKind::Checkout,
                        kNow);
            QCOMPARE(uploadChainAction(desk::chainUpload(*desk), QStringLiteral("ZD1")), Uploaded);
            QVERIFY(test::exec(branch.db(), "delete from zdfkmxkf where zdfkmx_zdh='ZD1'"));
            QVERIFY(test::exec(branch.db(), "delete from zdjlkf where zdjl_zdh='ZD1'"));
        }
        const auto officeState = [&] {
            return scalar(office.db(), "select hy_kye||'/'||(select count(*) from zdjlkf) from hy where hy_bh='VIP8'");
        };
        // Taken after the preparation above, so the checkout the desk sent for the reversal case
        // is part of the baseline and only the queue row under test could change it.
        const QString before = officeState();
        queueUpload(q, membership::topUpQueue(card), QStringLiteral("ZD1"), QStringLiteral("801"), UploadKind(kind),
                    kNow.addSecs(60));
        QCOMPARE(queuedRows(branch.db(), kMembershipQueue), 1);
        const UploadContext c = uploader == u"desk" ? desk::membershipChainUpload(*desk) : membership::topUpUpload(card);
        // The row counts as uploaded and the queue is empty, yet the card's balance and the number
        // of bills at the head office are as before: the row was consumed, not copied.
        QCOMPARE(uploadChainAction(c, QStringLiteral("ZD1")), Uploaded);
        QCOMPARE(queuedRows(branch.db(), kMembershipQueue), 0);
        QCOMPARE(officeState(), before);
        QCOMPARE(messages.texts(), QStringList());

        // The head office connection is named after the branch's database, so it is dropped while
        // `branch` and `office` still exist.
        test::dropConnection(headOfficeConnectionName(branch.db()));
    }
};

LUME_TEST_MAIN(CardlumeQueueSuiteTest)
#include "test_cardlumequeue.moc"
