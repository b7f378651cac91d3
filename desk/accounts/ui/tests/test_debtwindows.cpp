// The debt-bill list and the repayment window driven through their controls:
// which bills the list shows with their repaid amounts, ticking and the
// repayment from the list, the member search, and the repayment window's
// refusals.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>

#include "desk/accounts/tests/debtfixture.h"
#include <QTemporaryDir>
#include <QTimer>

#include "desk/accounts/ui/debtbillswindow.h"
#include "desk/accounts/ui/debtlistreport.h"
#include "desk/accounts/repayment.h"
#include "desk/accounts/ui/repaymentwindow.h"
#include "desk/bills/ui/repaymentquerywindow.h"
#include "desk/domain/deskservices.h"
#include "foundation/base/clock.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/pdftext.h"
#include "testsupport/xlsxcontent.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace debtfixture;
using lume::test::FakeMessages;
using lume::test::scalar;
using lume::test::TestDatabase;

namespace {

// The bill grid as text: number/owed/repaid per row.
QString gridText(QTableWidget* g)
{
    // Rows are joined in the order the grid shows them, so a comparison also fixes the sort order.
    // A bill with nothing repaid ends in a bare slash, as in "number/100.00/".
    QStringList rows;
    for (int r = 0; r < g->rowCount(); ++r)
        rows << g->item(r, 1)->text() + u'/' + g->item(r, 7)->text() + u'/' + g->item(r, 8)->text();
    return rows.join(u',');
}

// Matches the whole bill number in column 1 and gives -1 when no row has it. The row has to be
// looked up again after each search, since a refilled grid may place the bill elsewhere.
int rowOf(QTableWidget* g, const QString& bill)
{
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->item(r, 1)->text() == bill) return r;
    return -1;
}

// Sends a real mouse click, so the window's own click handling runs. visualRect answers in
// viewport coordinates, which is why the click goes to the viewport and not to the table itself.
void clickRow(QTableWidget* g, int row)
{
    const QRect cell = g->visualRect(g->model()->index(row, 1));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
}

// The windows are given this session by reference, so a test must keep the returned pointer in a
// variable declared before the window. The code 888 is what the printed list shows beside the
// operator's name.
std::unique_ptr<Session> session(const QSqlDatabase& db)
{
    auto s = lume::test::deskSession(db);
    s->account.code = QStringLiteral("888");
    return s;
}

// Two of M001's debts settled today: 100.00, and 50.00 of which 20.00 was
// repaid since; their numbers.
std::pair<QString, QString> partlyRepaidDebts(const QSqlDatabase& db)
{
    // The first bill is 100.00, all of it on account. The second is 80.00 with only 50.00 on
    // account, so the amount consumed and the amount owed differ and cannot be mistaken for each
    // other in the totals.
    const QString a = debtBill(db, "B301", Money::fromFen(10000), Money::fromFen(10000));
    const QString b = debtBill(db, "B302", Money::fromFen(8000), Money::fromFen(5000));
    auto s = session(db);
    // Opening the repayment yields the work key and the amount owed, here 50.00, and both are
    // handed back with the request. Cash of 20.00 leaves 30.00 owed. If the repayment fails the
    // pair comes back empty, so callers check the second number before going on.
    const auto opening = accounts::openRepayment(*s, {b});
    if (!accounts::repayDebts(*s, {.bills = {b}, .workKey = opening.workKey, .owedShown = opening.owed,
                                   .cash = Money::fromFen(2000)})
             .ok)
        return {};
    return {a, b};
}

} // namespace

// Qt Test runs each private slot as a test of its own, with init and cleanup around it. Every test
// builds its own database, message recorder and session, so none depends on what another left
// behind. Controls are found by object name, so renaming one in a window makes findChild return
// null here.
class DebtWindowsTest : public QObject {
    Q_OBJECT
private slots:
    // The clock is fixed because the tests rely on today being 2024-03-05: the list's default
    // range, the printed times and the repayment number HK202403050001 all come from it.
    void init() { Clock::set(kNow, true); }
    // Qt Test calls this even when a QVERIFY has left the test early, so the fixed clock does not
    // leak into the next test.
    void cleanup() { Clock::reset(); }

    // Today's completed on-account bills, the part repaid and what is left;
    // not a pre-settled one, not a settled one, not yesterday's.
    void listShowsTodaysDebts()
    {
        TestDatabase t;
        FakeMessages messages;
        QVERIFY(seedMembers(t.db()));
        const auto [a, b] = partlyRepaidDebts(t.db());
        QVERIFY(!b.isEmpty());
        // Nine o'clock on the day before the fixed date: outside the range the list starts with,
        // yet still an open debt, so it must come back once the range is lifted.
        const QString yesterday = debtBill(t.db(), "B303", Money::fromFen(3000), Money::fromFen(3000), "M001",
                                           "王会员", QDateTime(QDate(2024, 3, 4), QTime(9, 0)));
        QVERIFY(!yesterday.isEmpty());
        {
            // This stay is settled with its whole 40.00 on account but its checkout is never
            // completed, so it owes money and still does not belong in the list.
            lume::test::StayOptions o;
            o.rooms = {lume::test::StayRoom{.room = "B304", .price = Money::fromFen(4000)}};
            o.openedAt = QDateTime(QDate(2024, 3, 4), QTime(9, 0));
            const auto stay = lume::test::registerStay(t.db(), o);
            lume::test::BillOptions pre{.stays = {stay.stay()}, .onAccount = Money::fromFen(4000)};
            QVERIFY(lume::test::settleBill(t.db(), pre).ok);   // pre-settled, not completed
            // The second stay is the opposite case: settled without anything on account and then
            // completed, so it is finished but owes nothing.
            o.rooms = {lume::test::StayRoom{.room = "B305", .price = Money::fromFen(4000)}};
            o.openedAt = QDateTime(QDate(2024, 3, 4), QTime(9, 0));
            const auto paid = lume::test::registerStay(t.db(), o);
            const auto settled = lume::test::settleBill(t.db(), {.stays = {paid.stay()}});
            QVERIFY(settled.ok);
            QCOMPARE(settlement::completeCheckout(*session(t.db()), false, {paid.stay()}),
                     settlement::CompletionOutcome::Completed);
        }
        auto s = session(t.db());
        DeskServices services;
        DebtBillsWindow w(*s, services);
        auto* grid = w.findChild<QTableWidget*>("cxGridDBTableView4");
        // The bill made later comes first. Its 30.00 is the 50.00 put on account less the 20.00
        // repaid, while the untouched bill has an empty repaid cell and not 0.00.
        QCOMPARE(gridText(grid), b + "/30.00/20.00," + a + "/100.00/");
        // Consumption is 100.00 + 80.00 = 180.00. The debt total is what is still open, 100.00 +
        // 30.00 = 130.00, so the 20.00 repaid is already taken off it.
        QCOMPARE(w.findChild<QLabel*>("billFooter")->text(),
                 QStringLiteral("记录数:2    消费金额:180.00    应收金额:180.00    优惠金额:0.00    欠款金额:130.00    "
                                "部分回款:20.00"));

        // all time brings yesterday's back
        w.findChild<QAction*>("chx8")->trigger();
        // Exactly three rows: with no date limit left, the pre-settled and the fully paid bills
        // are still absent, which shows that their state keeps them out and not their date.
        QCOMPARE(grid->rowCount(), 3);
        QVERIFY(rowOf(grid, yesterday) >= 0);

        // a bill's settled lines below the list
        clickRow(grid, rowOf(grid, a));
        QCOMPARE(w.findChild<QLabel*>("LblTitle")->text(), QStringLiteral("［账单：") + a + QStringLiteral(" 消费明细］"));
        auto* lines = w.findChild<QTableWidget*>("cxGridDBTableView1");
        QCOMPARE(lines->rowCount(), 1);
        QCOMPARE(lines->item(0, 6)->text(), QStringLiteral("100.00"));
    }

    // Ticking is by click, one click ticks and the next unticks; 结帐 hands
    // the ticked bills to the repayment, which clears both, and the list is
    // searched again.
    void repaymentFromTheList()
    {
        TestDatabase t;
        FakeMessages messages;
        QVERIFY(seedMembers(t.db()));
        const QString a = debtBill(t.db(), "B301", Money::fromFen(10000), Money::fromFen(10000));
        const QString b = debtBill(t.db(), "B302", Money::fromFen(8000), Money::fromFen(5000));
        auto s = session(t.db());
        QString seenOwed, seenCustomer, change;
        DeskServices services;
        // Takes the place of showing the repayment window: the list hands the window over while
        // the settle button's click is still running, and the callback does the cashier's part at
        // once. It captures locals by reference, so they are declared ahead of the list window.
        services.openWindow = [&](QWidget* window) {
            // deleteLater only schedules the deletion, so the window can still be used for the
            // rest of the callback and is not leaked if a later step fails.
            window->deleteLater();
            seenOwed = window->findChild<QLineEdit*>("EtQkje")->text();
            seenCustomer = window->findChild<QLabel*>("LblXm")->text();
            QTest::keyClicks(window->findChild<QLineEdit*>("EtXj"), "200");
            // Read before Return is pressed, because Return in the cash box starts the repayment
            // itself.
            change = window->findChild<QLabel*>("LblZl")->text();
            QTest::keyClick(window->findChild<QLineEdit*>("EtXj"), Qt::Key_Return);
        };
        DebtBillsWindow w(*s, services);
        auto* grid = w.findChild<QTableWidget*>("cxGridDBTableView4");
        QCOMPARE(grid->rowCount(), 2);

        // Nothing is ticked yet, so the button answers with a message instead of starting a
        // repayment.
        w.findChild<QPushButton*>("BtnJz")->click();
        QCOMPARE(messages.last(), QStringLiteral("请先选中要进行结账的挂账单据!"));

        // One click on row 0 leaves it ticked; two clicks on row 1 tick and untick it. Only row 0
        // may be reported, with "1" in its tick column.
        clickRow(grid, 0);
        clickRow(grid, 1);
        clickRow(grid, 1);
        QCOMPARE(w.tickedBills(), QStringList{grid->item(0, 1)->text()});
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("1"));
        // A third click ticks row 1 again, so both bills go to the repayment and the sum owed is
        // 100.00 + 50.00 = 150.00.
        clickRow(grid, 1);
        // Drops the earlier prompt, so that the exact comparison below sees only what the
        // repayment asks.
        messages.clear();
        w.findChild<QPushButton*>("BtnJz")->click();
        QCOMPARE(seenOwed, QStringLiteral("150.00"));
        QCOMPARE(seenCustomer, QStringLiteral("王会员"));
        // 200 typed against 150.00 owed gives 50.00 back. As the debt is fully covered, the plain
        // confirmation is asked and not the one for a partial repayment.
        QCOMPARE(change, QStringLiteral("50.00"));
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("确定要对当前欠款账单进行回款吗？")});
        QCOMPARE(grid->rowCount(), 0);
        QCOMPARE(scalar(t.db(), "select string_agg(zdjl_zdlx_E, ',' order by zdjl_zdh) from zdjlkf where zdjl_zdh in "
                                "(:a1,:a2)", {a, b}),
                 QStringLiteral("yjz,yjz"));
        // The payment line holds the 150.00 that settled the debts, not the 200 handed over.
        QCOMPARE(scalar(t.db(), "select zdfkmx_fkje from zdfkmxkf where zdfkmx_lx='挂账回款'"), QStringLiteral("150.00"));
    }

    // In the customer mode typed initials list the members; picking one and
    // searching lists that member's bills only.
    void customerSearch()
    {
        TestDatabase t;
        FakeMessages messages;
        QVERIFY(seedMembers(t.db()));
        const QString a = debtBill(t.db(), "B301", Money::fromFen(10000), Money::fromFen(10000));
        const QString other = debtBill(t.db(), "B302", Money::fromFen(3000), Money::fromFen(3000), "M002", "李会员");
        QVERIFY(!other.isEmpty());
        auto s = session(t.db());
        DeskServices services;
        DebtBillsWindow w(*s, services);
        // isVisible is false for any child of a window that was not shown, so the visibility
        // checks below need this.
        w.show();
        auto* mode = w.findChild<QComboBox*>("CbxZdlx");
        mode->setCurrentIndex(1);
        // setCurrentIndex called from code does not emit activated, which Qt keeps for a choice
        // made by the user, so the test emits it to act as a real pick.
        emit mode->activated(1);
        QVERIFY(w.findChild<QPushButton*>("BtnFind2")->isVisible());
        auto* find = w.findChild<QLineEdit*>("EtFind");
        // Typed key by key, as a user would, since the member list has to follow the typing. "lhy"
        // fits 李会员 and not 王会员, so one row is left.
        QTest::keyClicks(find, "lhy");   // the initials
        auto* panel = w.findChild<QWidget*>("PnlHy");
        QVERIFY(panel->isVisible());
        auto* members = w.findChild<QTableWidget*>("cxGridDBTableView2");
        QCOMPARE(members->rowCount(), 1);
        QCOMPARE(members->item(0, 0)->text(), QStringLiteral("M002"));
        // one member: Enter picks it
        QTest::keyClick(find, Qt::Key_Return);
        // Picking closes the panel and replaces the initials with the member's name. The search
        // itself is started separately by the button below.
        QVERIFY(!panel->isVisible());
        QCOMPARE(find->text(), QStringLiteral("李会员"));
        w.findChild<QToolButton*>("BtnFind")->click();
        auto* grid = w.findChild<QTableWidget*>("cxGridDBTableView4");
        QCOMPARE(gridText(grid), other + "/30.00/");

        // the bill-number mode finds by part of the number
        mode->setCurrentIndex(0);
        find->setText(a.right(4));
        w.findChild<QToolButton*>("BtnFind")->click();
        QCOMPARE(gridText(grid), a + "/100.00/");
    }

    // In a chain the members are the head office's: the customer mode offers
    // no member list, and the number typed is the customer searched for, in
    // the debt-bill list and in the repayment query alike.
    void customerSearchInAChain()
    {
        TestDatabase t;
        FakeMessages messages;
        QVERIFY(seedMembers(t.db()));
        QVERIFY(!debtBill(t.db(), "B301", Money::fromFen(10000), Money::fromFen(10000)).isEmpty());
        const QString other = debtBill(t.db(), "B302", Money::fromFen(3000), Money::fromFen(3000), "M002", "李会员");
        QVERIFY(!other.isEmpty());
        auto s = session(t.db());
        // The chain settings are put into the session before either window is built from it; the
        // debts above were made without them.
        s->chain.mode = QStringLiteral("Y");
        s->chain.branchId = QStringLiteral("BJ01");
        DeskServices services;
        {
            DebtBillsWindow w(*s, services);
            w.show();
            auto* mode = w.findChild<QComboBox*>("CbxZdlx");
            mode->setCurrentIndex(1);
            emit mode->activated(1);
            // The same choice of mode shows this button outside a chain, so its being hidden here
            // comes from the chain settings alone.
            QVERIFY(w.findChild<QPushButton*>("BtnFind2")->isHidden());
            auto* find = w.findChild<QLineEdit*>("EtFind");
            // The leading blank is deliberate: the number must still be found as M002.
            QTest::keyClicks(find, " M002");
            QVERIFY(w.findChild<QWidget*>("PnlHy")->isHidden());
            // With no member list to pick from, Enter runs the search directly, whereas outside a
            // chain it first picked the member.
            QTest::keyClick(find, Qt::Key_Return);
            QCOMPARE(gridText(w.findChild<QTableWidget*>("cxGridDBTableView4")), other + "/30.00/");
        }

        // The 30.00 debt is repaid in full through the account functions, without a window, just
        // to give the repayment query one record to find.
        const accounts::RepaymentOpening opening = accounts::openRepayment(*s, {other});
        QVERIFY2(opening.ok, qPrintable(opening.message));
        accounts::RepaymentRequest req;
        req.bills = {other};
        req.workKey = opening.workKey;
        req.owedShown = opening.owed;
        req.cash = Money::fromFen(3000);
        const accounts::RepaymentResult repaid = accounts::repayDebts(*s, req);
        QVERIFY2(repaid.ok, qPrintable(repaid.message));
        RepaymentQueryWindow q(*s);
        q.show();
        auto* mode = q.findChild<QComboBox*>("CbxZdlx");
        mode->setCurrentIndex(1);
        emit mode->activated(1);
        QVERIFY(q.findChild<QPushButton*>("BtnFind2")->isHidden());
        auto* find = q.findChild<QLineEdit*>("EtFind");
        QTest::keyClicks(find, "M002");
        QVERIFY(q.findChild<QWidget*>("PnlHy")->isHidden());
        QTest::keyClick(find, Qt::Key_Return);
        // This grid is a plain QTableView without cell items, so its content is read through the
        // model. Column 0 holds the repayment number.
        auto* grid = q.findChild<QTableView*>("cxGridDBTableView4");
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->model()->index(0, 0).data().toString(), repaid.number);
        // In a chain the number carries the branch it was made at, here BJ01, as its suffix.
        QVERIFY(repaid.number.endsWith(QStringLiteral("_BJ01")));
        QVERIFY(messages.texts().isEmpty());
    }

    // 打印 previews the list's report: its range, a row per bill with what
    // was repaid, the totals and the operator.
    void printedList()
    {
        TestDatabase t;
        FakeMessages messages;
        QVERIFY(seedMembers(t.db()));
        const auto [a, b] = partlyRepaidDebts(t.db());
        QVERIFY(!b.isEmpty());
        auto s = session(t.db());
        s->account.name = QStringLiteral("收银甲");
        DeskServices services;
        DebtBillsWindow w(*s, services);

        // The report is rendered to text from the window's own data, with no printer or dialog.
        // Pages are joined by a form feed, so a value is found on whichever page it falls.
        const QString text = lume::test::renderedReportPages(debtListTemplate(), w.printData()).join(u'\f');
        for (const QString& expected :
             {QStringLiteral("挂账单信息"), QStringLiteral("起始时间：2024-03-05 00:00:00"),
              QStringLiteral("结束时间：2024-03-05 23:59:59"), a, b, QStringLiteral("20.00"), QStringLiteral("130.00"),
              QStringLiteral("180.00"), QStringLiteral("操 作 员：888 | 收银甲")})
            QVERIFY2(text.contains(expected), qPrintable(expected + "\n" + text));

        bool previewed = false;
        // The preview is modal, so the click below does not return until it closes. The timer is
        // therefore queued first: it fires inside the preview's own event loop, notes which window
        // is up and closes it.
        QTimer::singleShot(0, [&previewed] {
            QWidget* preview = QApplication::activeModalWidget();
            previewed = preview && preview->objectName() == u"ReportPreview";
            if (preview) preview->close();
        });
        w.findChild<QPushButton*>("TransparentButton1")->click();
        QVERIFY(previewed);
    }

    // 导出 writes the list's rows into a spreadsheet that reads back with the
    // same texts and amounts (as numbers) as the grid shows.
    void exportedList()
    {
        TestDatabase t;
        FakeMessages messages;
        QVERIFY(seedMembers(t.db()));
        QVERIFY(!partlyRepaidDebts(t.db()).second.isEmpty());
        auto s = session(t.db());
        DeskServices services;
        DebtBillsWindow w(*s, services);
        QTemporaryDir dir;
        QString offered;
        // Replaces the file dialog: it records the name the window suggests and sends the export
        // to the temporary directory, which is removed when the test ends.
        w.setExportFileChooser([&](const QString& name) {
            offered = name;
            return dir.filePath(name);
        });
        w.findChild<QPushButton*>("BtnDc")->click();
        QCOMPARE(offered, QStringLiteral("挂账单信息.xls"));
        // The chooser returned a path ending in .xls, but the file is written as .xlsx, so it must
        // be looked for under that name.
        const QString file = dir.filePath(QStringLiteral("挂账单信息.xlsx"));
        QVERIFY(QFile::exists(file));

        const QList<QVariantList> cells = lume::test::xlsxSheetCells(file);
        auto* grid = w.findChild<QTableWidget*>("cxGridDBTableView4");
        QCOMPARE(cells.size(), grid->rowCount() + 1);
        // Numbers come back as doubles, so 20.0 is turned into "20.00" to match the grid's text;
        // other cells are compared as they are.
        const auto text = [](const QVariant& v) {
            return v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 2) : v.toString();
        };
        // The tick column is not exported, so grid column c is sheet column c - 1. Sheet row 0
        // holds the headers, which puts grid row r at sheet row r + 1.
        for (int c = 1; c < grid->columnCount(); ++c)
            QCOMPARE(text(cells[0].value(c - 1)), grid->horizontalHeaderItem(c)->text());
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 1; c < grid->columnCount(); ++c)
                QCOMPARE(text(cells[r + 1].value(c - 1)), grid->item(r, c)->text());
        // the amounts are numbers
        QCOMPARE(cells[1].value(6).typeId(), int(QMetaType::Double));
        // Sheet row 1 is the partly repaid bill, first in the grid; its column 7 is the grid's
        // column 8, the repaid amount.
        QCOMPARE(cells[1].value(7).toDouble(), 20.0);
    }

    // The bank-card button opens the settlement's payment dialog on the
    // repayment window: the method's total, what is left and the list of
    // lines follow, and the repayment takes the line with the cash.
    void paymentFromADialog()
    {
        TestDatabase t;
        FakeMessages messages;
        QVERIFY(seedMembers(t.db()));
        const QString a = debtBill(t.db(), "B301", Money::fromFen(10000), Money::fromFen(10000));
        auto s = session(t.db());
        RepaymentWindow w(*s, {a});
        // The window is used here through the interface it offers the payment dialog: what is
        // still due and whose member number applies, both taken from the bill.
        PaymentHost& host = w;
        QCOMPARE(host.stillDue().toString(), QStringLiteral("100.00"));
        QVERIFY(host.hasMember());
        QCOMPARE(host.memberNumber(), QStringLiteral("M001"));
        bool dialogSeen = false;
        // The button's click blocks while its dialog is open, so a repeating timer does the typing
        // from inside the dialog's event loop. It ignores ticks until the expected dialog is the
        // active modal one, and stops before paying so that it cannot act twice.
        auto* timer = new QTimer(&w);
        timer->setInterval(5);
        connect(timer, &QTimer::timeout, timer, [timer, &dialogSeen] {
            QWidget* d = QApplication::activeModalWidget();
            if (!d || d->objectName() != QStringLiteral("FfkfsFk")) return;
            timer->stop();
            dialogSeen = true;
            auto* amount = d->findChild<QLineEdit*>(QStringLiteral("EtJe"));
            if (amount) amount->setText(QStringLiteral("30"));
            if (auto* pay = d->findChild<QPushButton*>(QStringLiteral("BtnPay"))) pay->click();
        });
        timer->start();
        w.findChild<QPushButton*>("BtnYhk")->click();
        QVERIFY(dialogSeen);
        QCOMPARE(w.findChild<QLabel*>("LblYhk")->text(), QStringLiteral("30.00"));
        QVERIFY(w.findChild<QLabel*>("LblYhk")->font().bold());
        // 100.00 owed less the 30.00 taken by card.
        QCOMPARE(w.findChild<QLabel*>("LblHys")->text(), QStringLiteral("70.00"));
        QCOMPARE(w.findChild<QTableWidget*>("cxGridDBTableView1")->rowCount(), 1);

        // Cash for the remaining 70.00 covers the debt exactly, so both payments are written as
        // separate lines of one repayment bill, each naming the customer.
        QTest::keyClicks(w.findChild<QLineEdit*>("EtXj"), "70");
        w.findChild<QPushButton*>("BtnOK")->click();
        QVERIFY(w.repaid());
        QCOMPARE(scalar(t.db(), "select string_agg(zdfkmx_fkfs||'/'||zdfkmx_fkje||'/'||zdfkmx_fjh||'/'||zdfkmx_bkmx, ',' "
                                "order by zdfkmx_fkfs) from zdfkmxkf where zdfkmx_zdh like 'HK%'"),
                 QStringLiteral("现金/70.00/无/王会员,银行卡/30.00/无/王会员"));
    }

    // A bill without a member: the member read with 会员卡[F3] becomes the
    // repayment's customer, shown and written with the repayment.
    void memberReadIsTheCustomer()
    {
        TestDatabase t;
        FakeMessages messages;
        QVERIFY(seedMembers(t.db()));
        // A member number of "*" marks a bill that belongs to no member.
        const QString a = debtBill(t.db(), "B301", Money::fromFen(10000), Money::fromFen(10000), "*", "普通宾客");
        QVERIFY(!a.isEmpty());
        auto s = session(t.db());
        RepaymentWindow w(*s, {a});
        QVERIFY(w.opened());
        QCOMPARE(w.findChild<QLabel*>("LblXm")->text(), QStringLiteral("普通宾客"));
        auto* card = w.findChild<QPushButton*>("BtnHyk");
        // The card button is open only while the repayment has no member: it is disabled again
        // once one was read, and from the start for a member's bill.
        QVERIFY(card->isEnabled());
        auto* timer = new QTimer(&w);
        timer->setInterval(5);
        connect(timer, &QTimer::timeout, timer, [timer] {
            QWidget* d = QApplication::activeModalWidget();
            if (!d || d->objectName() != QStringLiteral("Fhyjz")) return;
            timer->stop();
            d->findChild<QLineEdit*>(QStringLiteral("EtHykh"))->setText(QStringLiteral("M002"));
            d->findChild<QPushButton*>(QStringLiteral("BtnOk"))->click();
        });
        // Must run before F3 is pressed, because the key press does not return until the member
        // dialog is closed.
        timer->start();
        QTest::keyClick(&w, Qt::Key_F3);
        QCOMPARE(w.findChild<QLabel*>("LblHybh")->text() + u'/' + w.findChild<QLabel*>("LblXm")->text(),
                 QStringLiteral("M002/李会员"));
        QVERIFY(!card->isEnabled());
        QTest::keyClicks(w.findChild<QLineEdit*>("EtXj"), "100");
        messages.queueAnswers({MsgYes});
        w.findChild<QPushButton*>("BtnOK")->click();
        QVERIFY(w.repaid());
        // The member goes onto the repayment bill itself, and the payment line below carries the
        // name too.
        QCOMPARE(scalar(t.db(), "select zdjl_hybh||'/'||zdjl_hyxm from zdjlkf where zdjl_zdlx_E='gzhk'"),
                 QStringLiteral("M002/李会员"));
        QCOMPARE(scalar(t.db(), "select zdfkmx_bkmx from zdfkmxkf where zdfkmx_zdh like 'HK%'"),
                 QStringLiteral("李会员"));
    }

    // The cash typed is repaid exactly or refused at its box: places beyond
    // fen and more digits than any bill holds repay nothing.
    void typedCashReadExactly_data()
    {
        // An empty "written" value means the cash is refused: it stands both for no repayment row
        // in the database and for repaid() being false.
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("written");   // the cash line and the change of the repayment bill
        // 100.005 is neither rounded nor cut to fen but refused. Eleven digits exceed the limit of
        // 9999999999.99. 100.5 against a debt of 100.00 writes a cash line of 100.00 and 0.50
        // change.
        QTest::newRow("places beyond fen") << "100.005" << QStringList{"现金支付有误！"} << "";
        QTest::newRow("eleven digits") << "12345678901" << QStringList{"现金支付不能大于9999999999.99！"} << "";
        QTest::newRow("exact") << "100.5" << QStringList{"确定要对当前欠款账单进行回款吗？"} << "现金/100.00 0.50";
    }
    void typedCashReadExactly()
    {
        QFETCH(QString, cash);
        QFETCH(QStringList, messages);
        QFETCH(QString, written);
        TestDatabase t;
        FakeMessages said;
        QVERIFY(seedMembers(t.db()));
        const QString a = debtBill(t.db(), "B301", Money::fromFen(10000), Money::fromFen(10000));
        auto s = session(t.db());
        RepaymentWindow w(*s, {a});
        QVERIFY(w.opened());
        // setText puts the text in whole, so 100.005 gets into the box although typing a third
        // decimal is not accepted there. The check made on OK is what this test reaches.
        w.findChild<QLineEdit*>("EtXj")->setText(cash);
        // Queued for every row, but only the accepted amount gets as far as the question.
        said.queueAnswers({MsgYes});
        w.findChild<QPushButton*>("BtnOK")->click();
        QCOMPARE(said.texts(), messages);
        QCOMPARE(w.repaid(), !written.isEmpty());
        // coalesce turns "no rows" into an empty text, so that a refused row can be compared with
        // its empty expectation.
        QCOMPARE(scalar(t.db(), "select coalesce(string_agg(zdfkmx_fkfs||'/'||zdfkmx_fkje||' '||zdjl_zlje, ','), '') "
                                "from zdjlkf join zdfkmxkf on zdfkmx_zdh=zdjl_zdh where zdjl_zdlx_E='gzhk'"),
                 written);
    }

    // The window's refusals: a payment button with nothing left to collect,
    // the waiver without its right, a waiver while part is owed, and No to
    // the partial repayment.
    void repaymentRefusals()
    {
        TestDatabase t;
        FakeMessages messages;
        QVERIFY(seedMembers(t.db()));
        const QString a = debtBill(t.db(), "B301", Money::fromFen(10000), Money::fromFen(10000));
        auto s = session(t.db());
        s->account.rightFlags.insert(QStringLiteral("kf_skcz"), QStringLiteral("2222222212"));
        RepaymentWindow w(*s, {a});
        QVERIFY(w.opened());
        // The number is made of HK, the fixed date and a counter. It is shown as soon as the
        // window opens, though no repayment bill is written yet, as the count further down
        // confirms.
        QCOMPARE(w.findChild<QLabel*>("LblZdh")->text(), QStringLiteral("HK202403050001"));
        QVERIFY(!w.findChild<QPushButton*>("BtnHyk")->isEnabled());
        auto* cash = w.findChild<QLineEdit*>("EtXj");

        // F7 asks for the waiver, which the right flags set above do not allow.
        QTest::keyClick(&w, Qt::Key_F7);
        QCOMPARE(messages.last(), QStringLiteral("操作权限受限！"));

        QTest::keyClicks(cash, "60");
        QCOMPARE(w.findChild<QLabel*>("LblHys")->text(), QStringLiteral("40.00"));
        // Set directly, past the right that F7 checks, to reach the next rule: 60.00 paid and
        // 10.00 waived still fall short of 100.00, so the waiver is refused before any question is
        // asked.
        w.setWaived(Money::fromFen(1000));
        messages.clear();
        w.findChild<QPushButton*>("BtnOK")->click();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("付款金额不足时，不允许进行免单优惠！")});

        // With the waiver gone, the same 60.00 leads to the question about a partial repayment
        // instead.
        w.setWaived(Money());
        messages.clear();
        messages.queueAnswers({MsgNo});
        // The keypad plus in the cash box does the same as the OK button. Answering No leaves the
        // window unrepaid and the database without a repayment bill.
        QTest::keyClick(cash, Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("付款金额不足，是否继续对欠款金额进行部分回款？")});
        QVERIFY(!w.repaid());
        QCOMPARE(scalar(t.db(), "select count(*) from zdjlkf where zdjl_zdlx_E='gzhk'"), QStringLiteral("0"));

        // The full 100 in cash leaves nothing to collect, so the bank-card button gives a message
        // and opens no dialog; a modal one would hold up the test here.
        cash->setText("100");
        messages.clear();
        w.findChild<QPushButton*>("BtnYhk")->click();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("宾客已付款，可以直接结账!")});
        // two decimals at most
        cash->setText("1.23");
        QTest::keyClicks(cash, "4");
        QCOMPARE(cash->text(), QStringLiteral("1.23"));
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included here,
// after the class, for the test slots to be found.
LUME_TEST_MAIN(DebtWindowsTest)
#include "test_debtwindows.moc"
