// A member made in the membership program, started with the front desk's
// own arguments, pays at the desk's settlement from its stored value, and
// the membership program shows the balance that is left.
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>

#include "desk/settlement/checkout.h"
#include "desk/settlement/payments.h"
#include "desk/settlement/settlementdraft.h"
#include "desk/settlement/tests/settlementfixture.h"
#include "desk/shell/programlaunches.h"
#include "foundation/auth/passworddigest.h"
#include "foundation/base/clock.h"
#include "membership/domain/membersession.h"
#include "membership/members/tests/memberfixture.h"
#include "membership/members/ui/advancedquery.h"
#include "membership/members/ui/balancelist.h"
#include "membership/members/ui/membereditor.h"
#include "membership/members/ui/memberwindow.h"
#include "membership/shell/cardstart.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using lume::test::TestDatabase;

// Follows one member's stored value through both programs inside one process and one test
// database. A desk session is filled with the test server's connection and operator 801, and the
// launch command built from it starts a membership session on a connection of its own. The member
// window is then driven through its dialogs by a callback that fills and confirms them, and the
// desk's settlement code debits the same member. The database is what the two sides share, so the
// window has to read again before it can show the new balance.
class MemberSettlementTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::set(settlementfixture::kNow, true); }
    void cleanup()
    {
        Clock::reset();
        // The test puts the launch's environment into its own process, so the password is taken
        // out again here; Qt Test runs this also when a check ended the test early.
        qunsetenv(PasswordVariable);
    }

    void deskDebitsWhatCardlumeOpened()
    {
        TestDatabase t;
        QVERIFY(memberfixture::seedLevelsAndCards(t.db()));
        QVERIFY(settlementfixture::stayWithTwoOrders(t.db(), "B305", Money()).ok);
        lume::test::FakeMessages messages;

        // The desk's launch of Cardlume, as its command line and environment.
        auto desk = lume::test::deskSession(t.db());
        const lume::test::TestServer server = lume::test::testServer();
        desk->connection.server = server.serverName();
        desk->connection.password = server.password;
        desk->connection.catalogue = t.name();
        desk->account.code = QStringLiteral("801");
        QVERIFY(lume::test::insertRow(t.db(), "czy",
                                      {{"czy_bh", "801"}, {"czy_mc", "收银员"}, {"czy_qx", "1001"}, {"czy_zt", "Y"}}));
        desk->account.rightFlags.insert(QStringLiteral("kf_hygl"), QStringLiteral("222222222222"));
        const LaunchCommand launch = desk::membershipCommand(*desk);
        // The password travels in the environment copied below, because a command line can be read
        // by other processes on the machine.
        QVERIFY(!launch.arguments.join(u' ').contains(server.password));
        for (auto it = launch.environment.cbegin(); it != launch.environment.cend(); ++it)
            qputenv(qPrintable(it.key()), it.value().toUtf8());

        membership::MemberSession card;
        const membership::StartResult start =
            membership::startMembership(launch.arguments, QStringLiteral("cardlume_suite"), card);
        QCOMPARE(int(start.verdict), int(membership::StartVerdict::Run));
        QCOMPARE(card.operatorCode, QStringLiteral("801"));
        QCOMPARE(card.line.paymentTable, QStringLiteral("zdfkmxkf"));
        {
            // The window works with the card session, so this block ends its life before the
            // session's connection is closed.
            membership::CardMainWindow main(card);
            membership::MemberWindow* w = main.memberWindow();
            // a small picture the editor can show, kept as it is
            QImage picture(24, 30, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            QByteArray photo;
            QBuffer buffer(&photo);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(picture.save(&buffer, "JPG"));
            // Takes the user's part at the dialogs: addMember brings the editor and
            // openAdvancedQuery the query, and the cast tells which one to fill. The photo is
            // captured by reference, so its bytes are declared outside the callback and outlive
            // these calls.
            w->setOpener([&](QWidget* dialog) {
                if (auto* editor = qobject_cast<membership::MemberEditor*>(dialog)) {
                    editor->findChild<QLineEdit*>("ebh")->setText(QStringLiteral("VIP8"));
                    editor->findChild<QLineEdit*>("emc")->setText(QStringLiteral("周会员"));
                    auto* type = editor->findChild<QComboBox*>("clx");
                    // findText gives -1 for a text the box does not hold, which would leave no
                    // card type chosen.
                    type->setCurrentIndex(type->findText(membership::kStoredValueCard));
                    editor->findChild<QLineEdit*>("eje")->setText(QStringLiteral("500"));
                    editor->findChild<QLineEdit*>("emm")->setText(QStringLiteral("135790"));
                    editor->findChild<QLineEdit*>("emm1")->setText(QStringLiteral("135790"));
                    editor->findChild<QLineEdit*>("esj")->setText(QStringLiteral("13812345678"));
                    auto* cards = editor->findChild<QComboBox*>("eck");
                    cards->setCurrentIndex(1);
                    editor->setPhoto(photo);
                    editor->findChild<QPushButton*>("butok")->click();
                } else if (auto* query = qobject_cast<membership::AdvancedQueryDialog*>(dialog)) {
                    query->findChild<QLineEdit*>("esj")->setText(QStringLiteral("13812345678"));
                    query->findChild<QPushButton*>("butok")->click();
                }
            });
            w->addMember();
            QVERIFY2(messages.shown().isEmpty(), qPrintable(messages.texts().join(u'|')));
            QCOMPARE(w->currentNumber(), QStringLiteral("VIP8"));
            // The columns are joined into one text, so a single comparison covers the password's
            // digest, the opening 500.00 and the level.
            QCOMPARE(memberfixture::one(t.db(), "select hy_mm||'|'||hy_kye||'|'||hy_jb from hy where hy_bh='VIP8'"),
                     PasswordDigest(QStringLiteral("135790")) + QStringLiteral("|500.00|金卡"));
            QCOMPARE(memberfixture::one(t.db(), "select count(*) from hyjcmx where hyjcmx_hybh='VIP8'"), QStringLiteral("3"));
            // Compared with the bytes acceptedPhoto returns rather than with the raw input, so the
            // check follows the form the program accepts.
            QCOMPARE(memberfixture::one(t.db(), "select encode(hyzp_zp,'hex') from hyzp where hyzp_bh='VIP8'"),
                     QString::fromLatin1(membership::acceptedPhoto(photo).bytes.toHex()));

            // The advanced query and the balance list find it.
            w->search();
            w->openAdvancedQuery();
            QCOMPARE(w->members().rowCount(), 1);
            QCOMPARE(w->currentNumber(), QStringLiteral("VIP8"));
            // The list is emptied first, so that the VIP8 found by the query cannot satisfy the
            // check after the balance search.
            w->members().clear();
            w->balanceList()->search();
            QCOMPARE(w->currentNumber(), QStringLiteral("VIP8"));

            // The desk settles room B305 with 200.00 from the card.
            using namespace desk::settlement;
            LoadResult load = loadSettlement(*desk, "B305");
            QVERIFY2(load.ok, qPrintable(load.message));
            // The card's line has to be stored before settle runs. It records 20000 fen, which is
            // 200.00, against VIP8.
            addPaymentLine(t.db(), PaymentTarget{load.draft.mainStay, desk->account.code, load.draft.room, QStringLiteral("普通宾客")},
                           PaymentLine{kStoredValueMethod, Money::fromFen(20000), QStringLiteral("VIP8"), {}, {}});
            CheckoutRequest cash;
            // Cash covers the rest, so the two payments together equal the consumption.
            cash.cash = load.draft.consumption - Money::fromFen(20000);
            const CheckoutResult r = settle(*desk, load.draft, cash);
            QVERIFY2(r.ok, qPrintable(r.message));

            // Cardlume shows what is left.
            w->refresh(QStringLiteral("VIP8"));
            // 500.00 less 200.00 leaves 300.00. The row is looked up after the refresh, since the
            // debit was written by the desk's code and not through this window.
            const int row = w->currentRow();
            QCOMPARE(w->members().text(row, w->members().columnOf(QStringLiteral("hy_kye"))), QStringLiteral("300.00"));
        }
        card.db.close();
    }
};

LUME_TEST_MAIN(MemberSettlementTest)
#include "test_membersettlement.moc"
