// Printing from the settlement window: the bill after the commit (and the
// commission receipt when asked), a printer that fails leaving the bill
// committed, and the list button.
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include "desk/domain/deskservices.h"
#include "desk/printing/tests/printfixture.h"
#include "desk/settlement/tests/settlementfixture.h"
#include "desk/settlement/ui/settlementwindow.h"
#include "foundation/base/clock.h"
#include "foundation/base/gbk.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using lume::test::FakeMessages;
using lume::test::TestDatabase;
using printfixture::ProgramFolder;
using settlementfixture::scalar;

namespace {

// Print jobs are raw bytes in GBK, while the literals here are UTF-8. Chinese text has to be
// converted before the search, or it would not be found even where it was printed.
bool contains(const QByteArray& bytes, const char* utf8) { return bytes.contains(gbk::encode(QString::fromUtf8(utf8))); }

} // namespace

class SettlementPrintingTest : public QObject {
    Q_OBJECT
private slots:
    // The bill number contains the date, so the clock must be pinned for ZD202403050001 to be the
    // expected number.
    void init() { Clock::set(printfixture::kNow, true); }
    void cleanup() { Clock::reset(); }

    // The bill prints after the commit; a printer that fails shows its
    // message and the bill stands. With the commission box ticked the
    // bill carries the guide's line and the commission receipt follows.
    void billAfterTheCommit_data()
    {
        QTest::addColumn<bool>("printerWorks");
        QTest::addColumn<bool>("commission");
        QTest::newRow("printer works") << true << false;
        QTest::newRow("with the commission receipt") << true << true;
        QTest::newRow("printer fails") << false << false;
    }
    void billAfterTheCommit()
    {
        QFETCH(bool, printerWorks);
        QFETCH(bool, commission);
        TestDatabase t;
        FakeMessages messages;
        ProgramFolder home;
        home.receiptSettings(printfixture::receiptPrinter());
        // The argument makes the printer fail, hence the negation. Settings and printer are
        // prepared before the window is built, as the print box is expected to be enabled and
        // ticked from the start.
        const printfixture::PrinterFolder printer(!printerWorks);
        lume::test::StayOptions o;
        // One room at 288.00 and no orders, so every amount on the receipt can be checked against
        // that single figure.
        o.rooms = {lume::test::StayRoom{.room = "B312", .price = Money::fromFen(28800)}};
        o.agentName = QStringLiteral("旅行社王导");
        QVERIFY(lume::test::registerStay(t.db(), o).ok);
        auto session = lume::test::deskSession(t.db());
        session->account.code = QStringLiteral("888");
        session->account.name = QStringLiteral("收银员");
        DeskServices services;

        SettlementWindow w(*session, services, QStringLiteral("B312"));
        QVERIFY(w.loaded());
        auto* print = w.findChild<QCheckBox*>(QStringLiteral("CbxPrint"));
        QVERIFY(print->isEnabled() && print->isChecked());
        auto* yj = w.findChild<QCheckBox*>(QStringLiteral("check_yj"));
        // The agent comes from the registered stay and is not typed in the window; it is what
        // makes the commission box available.
        QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("eddr"))->text(), QStringLiteral("旅行社王导"));
        QVERIFY(yj->isEnabled());
        yj->setChecked(commission);
        // The 20.00 is typed in every row, also where the box is not ticked. Those rows show that
        // the tick, and not the amount, decides about the second receipt.
        w.findChild<QLineEdit*>(QStringLiteral("eddtc"))->setText(QStringLiteral("20.00"));
        // settle() must return true even when the printer fails, because printing comes after the
        // commit and its outcome does not undo the bill.
        QVERIFY(w.settle());

        const QString bill = scalar(t.db(), "select zdjl_zdh from zdjlkf");
        QCOMPARE(bill, QStringLiteral("ZD202403050001"));
        // Checked before the split between working and failing printer, so the bill and the new
        // room status are proven for both.
        QCOMPARE(scalar(t.db(), "select ctxx_zt from ctxxkf where ctxx_bh='B312'"), QStringLiteral("5"));
        if (!printerWorks) {
            QCOMPARE(messages.texts(), QStringList{QStringLiteral("启动打印机失败！")});
            return;
        }
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'\n')));
        const QList<QByteArray> jobs = printer.jobs();
        // The order matters: the bill is the first job and the commission receipt, if there is
        // one, the last.
        QCOMPARE(jobs.size(), commission ? 2 : 1);
        const QByteArray& receipt = jobs.first();
        QVERIFY(contains(receipt, "单号:ZD202403050001"));
        QVERIFY(contains(receipt, "当前消费总额:288.00\n应收金额:288.00\n"));
        // No payment was entered, so the cash box's own proposal pays the full 288.00 and no
        // change is due.
        QVERIFY(contains(receipt, "现金支付:288.00   找零:0.00\n"));
        // The guide's line has to be present with the commission and absent without it, although
        // the stay has an agent in both cases.
        QCOMPARE(contains(receipt, "导游：旅行社王导\n"), commission);
        if (commission) {
            QVERIFY(contains(jobs.last(), "标识:代定佣金\n"));
            QVERIFY(contains(jobs.last(), "代定佣金:20.00\n"));
        }
    }

    // Emptying the agent unticks and disables the commission box.
    void commissionNeedsAnAgent()
    {
        TestDatabase t;
        FakeMessages messages;
        lume::test::StayOptions o;
        o.rooms = {lume::test::StayRoom{.room = "B312", .price = Money::fromFen(28800)}};
        o.agentName = QStringLiteral("王导");
        QVERIFY(lume::test::registerStay(t.db(), o).ok);
        auto session = lume::test::deskSession(t.db());
        DeskServices services;
        SettlementWindow w(*session, services, QStringLiteral("B312"));
        auto* yj = w.findChild<QCheckBox*>(QStringLiteral("check_yj"));
        // Ticked first, so that the last check proves the box was unticked by the change and was
        // not simply off from the beginning.
        yj->setChecked(true);
        // Only the agent's name is emptied; the window has to react to the text change at once,
        // without a further step.
        w.findChild<QLineEdit*>(QStringLiteral("eddr"))->clear();
        QVERIFY(!yj->isEnabled());
        QVERIFY(!yj->isChecked());
    }

    // The list button prints the work table's lines as a consumption list,
    // and settles nothing.
    void listButton()
    {
        TestDatabase t;
        FakeMessages messages;
        ProgramFolder home;
        home.receiptSettings(printfixture::receiptPrinter());
        const printfixture::PrinterFolder printer;
        // A stay with two orders, so the list has lines to show; both the water and the tea are
        // looked for below.
        QVERIFY(settlementfixture::stayWithTwoOrders(t.db(), "B312", Money()).ok);
        auto session = lume::test::deskSession(t.db());
        DeskServices services;
        SettlementWindow w(*session, services, QStringLiteral("B312"));
        QVERIFY(w.loaded());
        auto* button = w.findChild<QPushButton*>(QStringLiteral("BtnPrintQd"));
        QVERIFY(button->isEnabled());
        button->click();
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'\n')));
        const QList<QByteArray> jobs = printer.jobs();
        QCOMPARE(jobs.size(), 1);
        QVERIFY(contains(jobs.first(), "标识:消费清单"));
        QVERIFY(contains(jobs.first(), "矿泉水"));
        QVERIFY(contains(jobs.first(), "铁观音"));
        // The payment line belongs to the bill receipt. Its absence, with no row in zdjlkf, shows
        // that the button printed a list and did not go through a settlement.
        QVERIFY(!contains(jobs.first(), "现金支付:"));
        QCOMPARE(scalar(t.db(), "select count(*) from zdjlkf"), QStringLiteral("0"));
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'\n')));
    }
};

LUME_TEST_MAIN(SettlementPrintingTest)
#include "test_settlementprinting.moc"
