// The cash desk's windows from the main window as a receptionist reaches
// them (tool bar, menu, F6), with and without their right; the handover
// through its window switching the whole desk to the next operator; the
// takings and petty-cash windows writing and printing.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

#include "desk/cashdesk/shiftrecords.h"
#include "desk/cashdesk/ui/handoverreport.h"
#include "desk/cashdesk/ui/pettycashwindow.h"
#include "desk/cashdesk/ui/shifthandoverwindow.h"
#include "desk/cashdesk/ui/takingswindow.h"
#include "desk/cashdesk/tests/shiftfixture.h"
#include "desk/printing/tests/printfixture.h"
#include "desk/shell/mainwindow.h"
#include "foundation/base/clock.h"
#include "foundation/base/gbk.h"
#include "foundation/ui/picturebutton.h"
#include "testsupport/controls.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/fixtures.h"
#include "testsupport/pdftext.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace lume::desk::cashdesk;
using shiftfixture::kPassword;

namespace {

// Works the cash desk windows as an operator would and checks what reaches the database, the
// printer and the messages. Each test opens its own database, seeds it through takings and acts as
// operator 888 under a set clock. Where a MainWindow is used, its modalShower hook receives the
// window about to be shown; the hook reads or operates it, then schedules its deletion. What the
// hook sees is gathered in local variables and compared after the call that opened the window
// returns.
const QString kDenied = QStringLiteral("操作权限受限！");

QString one(const QSqlDatabase& db, const char* sql, const QStringList& params = {})
{
    return test::scalar(db, QString::fromUtf8(sql), params);
}

// 888 took 500 in cash at 08:00 and 120 by bank card at 09:00.
bool takings(const QSqlDatabase& db)
{
    if (!shiftfixture::seedOperators(db)) return false;
    int i = 0;
    const std::pair<int, const char*> deposits[] = {{50000, "现金"}, {12000, "银行卡"}};
    // The counter picks both room and hour, and moves on only when openedAt is set, after the room
    // is chosen. The first pass gives B301 at 08:00 with 50000 fen, which is 500.00; the second
    // gives B302 at 09:00 with 12000 fen, which is 120.00.
    for (auto [amount, method] : deposits) {
        test::StayOptions o;
        o.rooms = {test::StayRoom{.room = i == 0 ? "B301" : "B302"}};
        o.deposit = Money::fromFen(amount);
        o.paymentMethod = QString::fromUtf8(method);
        o.openedAt = QDateTime(QDate(2024, 3, 5), QTime(8 + i++, 0));
        o.openingLines = false;
        if (!test::registerStay(db, o).ok) return false;
    }
    return true;
}

// Brings the main window to the front for the tests that send F6 as a key press. A failed QVERIFY
// leaves only this helper: the test is marked as failed, but the caller runs on.
void activate(MainWindow& main)
{
    main.show();
    QApplication::setActiveWindow(&main);
    QVERIFY(QTest::qWaitForWindowActive(&main));
}

} // namespace

class FromTheMenuTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        // Set once before the first test, so every window built here finds a temporary folder as
        // its home. The clock is shared by the whole process, so a test that moves it must set it
        // back for those that follow.
        qputenv("LUME_HOME", m_home.path().toLocal8Bit());
        Clock::set(shiftfixture::kNow);
    }
    void cleanupTestCase() { Clock::reset(); }

    void windowsFromTheMainWindow_data()
    {
        QTest::addColumn<QString>("how");       // "menu", "tool" or "F6"
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("digits");    // kf_zwgl
        QTest::addColumn<QString>("opens");     // empty: refused
        // Each way in has a row with the right and one without, and their digits are opposites.
        // 1112111 opens the handover because its fourth digit is 2, and 2221222 is refused because
        // only that digit is 1. So each pair proves that a single position decides: the fourth for
        // the handover, the first for the takings, the second for petty cash.
        QTest::newRow("交班管理 tool button") << "tool" << "butjbgl" << "1112111" << "Tfjbgl";
        QTest::newRow("交班管理 tool button refused") << "tool" << "butjbgl" << "2221222" << "";
        QTest::newRow("交班管理 F6") << "F6" << "butjbgl" << "1112111" << "Tfjbgl";
        QTest::newRow("交班管理 F6 refused") << "F6" << "butjbgl" << "2221222" << "";
        QTest::newRow("交班管理 menu") << "menu" << "mJbgl" << "1112111" << "Tfjbgl";
        QTest::newRow("交班管理 menu refused") << "menu" << "mJbgl" << "2221222" << "";
        QTest::newRow("上交营业款") << "menu" << "mSjyyk" << "2111111" << "Tfsjyyk";
        QTest::newRow("上交营业款 refused") << "menu" << "mSjyyk" << "1222222" << "";
        QTest::newRow("下放备用金") << "menu" << "mXfbyj" << "1211111" << "Tfxfbyj";
        QTest::newRow("下放备用金 refused") << "menu" << "mXfbyj" << "2122222" << "";
    }
    void windowsFromTheMainWindow()
    {
        QFETCH(QString, how);
        QFETCH(QString, key);
        QFETCH(QString, digits);
        QFETCH(QString, opens);
        test::TestDatabase db;
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        QVERIFY(takings(db.db()));
        test::FakeMessages messages;
        auto here = test::deskSession(db.db());
        here->account.code = QStringLiteral("888");
        here->account.rightFlags.insert(QStringLiteral("kf_zwgl"), digits);
        MainWindow main(*here);
        QStringList opened;
        QString takingsShown;
        main.modalShower = [&](QWidget* w) {
            opened << w->objectName();
            // The two windows hold their takings in different widgets, a model view named
            // takingsGrid and a table widget named View_jk. Both are brought to the same form,
            // method and amount of the first row, so that one comparison at the end serves both.
            if (auto* grid = w->findChild<QTableView*>(QStringLiteral("takingsGrid")))
                takingsShown = test::cellText(*grid, 0, 0) + u':' + test::cellText(*grid, 0, 1);
            if (auto* grid = w->findChild<QTableWidget*>(QStringLiteral("View_jk")))
                takingsShown = grid->item(0, 0)->text() + u':' + grid->item(0, 1)->text();
            // Deletion is deferred, so the window still exists when control returns to the code
            // that called the hook.
            w->deleteLater();
        };
        if (how == u"menu") {
            QAction* item = main.findChild<QAction*>(key);
            QVERIFY(item);
            // Holds for the refused rows too: a missing right does not grey the entry out, it
            // shows only in the message after the click.
            QVERIFY(item->isEnabled());
            // Drops whatever was said while the main window was built, so that the comparison
            // below sees only what this action says.
            messages.clear();
            item->trigger();
        } else if (how == u"tool") {
            auto* button = main.findChild<PictureButton*>(key);
            QVERIFY(button);
            QVERIFY(button->isEnabled());
            messages.clear();
            button->Click();
        } else {
            activate(main);
            messages.clear();
            QTest::keyClick(&main, Qt::Key_F6);
        }
        // Opening and refusing exclude each other: a granted row opens exactly one window and says
        // nothing, a refused row opens none and says kDenied once.
        QCOMPARE(opened, opens.isEmpty() ? QStringList() : QStringList{opens});
        QCOMPARE(messages.texts(), opens.isEmpty() ? QStringList{kDenied} : QStringList());
        // The petty-cash rows are left out, as the takings are compared only for the handover and
        // takings windows.
        if (opens != u"Tfxfbyj" && !opens.isEmpty()) QCOMPARE(takingsShown, QStringLiteral("现金:500.00"));
    }

    // F6, the next operator and his password, Yes: the desk is his; the
    // window open for the previous operator is closed; his rights now
    // refuse the handover; the slip went to the printer.
    void handoverSwitchesTheDesk()
    {
        test::TestDatabase db;
        QVERIFY(takings(db.db()));
        test::FakeMessages messages;
        printfixture::PrinterFolder printer;
        printfixture::ProgramFolder home;
        home.receiptSettings(printfixture::receiptPrinter());
        auto here = test::deskSession(db.db());
        here->account.code = QStringLiteral("888");
        // These rights belong to 888's session only. The last step of the test relies on the
        // handover replacing them, since with 2222222 still in place F6 would open the window
        // again.
        here->account.rightFlags.insert(QStringLiteral("kf_zwgl"), QStringLiteral("2222222"));
        MainWindow main(*here);
        // Declared after the main window, so it is destroyed first. In the other order the parent
        // would try to delete an object that lives on the stack.
        QDialog leftOpen(&main);
        leftOpen.show();
        // Carries a failure out of the hook: a QVERIFY inside the lambda would leave only the
        // lambda, while this text is checked in the test itself.
        QString error;
        main.modalShower = [&](QWidget* w) {
            auto* window = qobject_cast<ShiftHandoverWindow*>(w);
            if (!window) {
                error = w->objectName();
                w->deleteLater();
                return;
            }
            window->nextOperatorCombo->setCurrentText(QStringLiteral("801"));
            // The entries show code and name together, so the operator is found by the code stored
            // as the item's data.
            window->nextOperatorCombo->setCurrentIndex(window->nextOperatorCombo->findData(QStringLiteral("801")));
            // an empty box first
            window->confirmButton->click();
            if (messages.last() != shiftMsg::WrongPassword) error = messages.last();
            window->passwordEdit->setText(kPassword);
            window->printSlipCheck->setChecked(true);
            window->confirmButton->click();
            // Read straight after the click, because the window is already due for deletion when
            // the hook ends.
            if (window->result() != QDialog::Accepted) error = QStringLiteral("not accepted: ") + messages.last();
            w->deleteLater();
        };
        activate(main);
        messages.clear();
        QTest::keyClick(&main, Qt::Key_F6);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The question comes before the password check. The click with the empty box therefore
        // gives the question and the refusal, and the second click gives the question alone.
        QCOMPARE(messages.texts(), (QStringList{shiftMsg::AskHandover, shiftMsg::WrongPassword, shiftMsg::AskHandover}));
        // The session object given to the main window is changed in place, so the new operator can
        // be read from it here.
        QCOMPARE(here->account.code, QStringLiteral("801"));
        QCOMPARE(here->account.name, QStringLiteral("李四"));
        QCOMPARE(main.findChild<QLabel*>(QStringLiteral("labuse"))->text(), QStringLiteral("当前操作员[801]"));
        QVERIFY(!leftOpen.isVisible());
        // The row names who handed over, who took over and the takings: 500.00 in cash plus 120.00
        // by card make 620.00.
        QCOMPARE(one(db.db(), "select kcjb_yg1||'|'||kcjb_yg2||'|'||kcjb_yyje from kfjb"), QStringLiteral("888|801|620.00"));
        QCOMPARE(printer.jobs().size(), 1);
        // The job holds the bytes sent to the printer in GBK, so they are decoded before being
        // compared with Unicode text.
        const QString slip = gbk::decode(printer.jobs()[0]);
        QVERIFY2(slip.contains(QStringLiteral("交班员工:888\n")) && slip.contains(QStringLiteral("营 业 款:620.00\n"))
                     && slip.contains(QStringLiteral("收款方式:银行卡  收款金额:120.00\n"))
                     && slip.contains(QStringLiteral("接班员工:801\n")),
                 qPrintable(slip));

        // 801 has no handover right: F6 now refuses
        messages.clear();
        QTest::keyClick(&main, Qt::Key_F6);
        QCOMPARE(messages.texts(), QStringList{kDenied});
    }

    // The handover window as it opens: the period, the takings with their
    // total to the fen, the other operators to choose; its report.
    void handoverWindowAndReport()
    {
        test::TestDatabase db;
        QVERIFY(takings(db.db()));
        test::FakeMessages messages;
        auto here = test::deskSession(db.db());
        here->account.code = QStringLiteral("888");
        DeskServices services;
        ShiftHandoverWindow w(*here, services);
        QCOMPARE(w.operatorLabel->text(), QStringLiteral("888"));
        // This test writes no handover for 888 beforehand, and the period then starts at
        // 2000-01-01 00:00:00. It ends at the set clock, 12:30:00.
        QCOMPARE(w.dateLabel->text(), QStringLiteral("2000-01-01 00:00:00 至 2024-03-05 12:30:00"));
        QCOMPARE(test::rowCount(*w.takingsGrid), 2);
        QCOMPARE(test::cellText(*w.takingsGrid, 1, "收款方式") + u':' + test::cellText(*w.takingsGrid, 1, "营业款"),
                 QStringLiteral("银行卡:120.00"));
        QCOMPARE(w.takingsLabel->text(), QStringLiteral("620.00"));
        // The window is never shown in this test, so isVisible would be false for every label.
        // isVisibleTo asks whether the label would appear once the window does.
        QVERIFY(w.takingsLabel->isVisibleTo(&w));   // the total is shown
        QCOMPARE(w.leftOverLabel->text(), QStringLiteral("0.00"));
        QCOMPARE(w.nextOperatorCombo->currentIndex(), -1);
        QCOMPARE(w.nextOperatorCombo->count(), 5);   // every other operator, disabled ones too
        // each by code and name
        QCOMPARE(w.nextOperatorCombo->itemText(w.nextOperatorCombo->findData(QStringLiteral("801"))),
                 QStringLiteral("801 李四"));
        // The two stays registered by takings are the guests in house. The second row is the 09:00
        // stay in B302, with its deposit of 120.00.
        QCOMPARE(test::rowCount(*w.guestsGrid), 2);
        QCOMPARE(test::cellText(*w.guestsGrid, 1, "房间号") + u'|' + test::cellText(*w.guestsGrid, 1, "进店时间") + u'|'
                     + test::cellText(*w.guestsGrid, 1, "预付押金"),
                 QStringLiteral("B302|2024-03-05 09:00:00|120.00"));
        // every page's columns, in their order
        const auto captions = [](const QTableView* grid) {
            QStringList out;
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                out << grid->model()->headerData(c, Qt::Horizontal).toString();
            return out.join(u',');
        };
        QCOMPARE(QStringList({captions(w.takingsGrid), captions(w.billsGrid), captions(w.debtBillsGrid),
                              captions(w.guestsGrid), captions(w.salesLinesGrid), captions(w.salesSummaryGrid)}),
                 QStringList({"收款方式,营业款", "单号,消费时间,消费金额,优惠金额,会员姓名,收款人",
                              "账单号,客户卡号,客户名称,消费金额,应收金额,优惠金额,欠款金额,部分回款,收银员,挂账时间,结账备注",
                              "房间号,主客姓名,进店时间,应付款,预付押金,预付款余额",
                              "商品编号,商品名称,单位,单价,数量,金额", "商品编号,商品名称,数量,金额"}));
        // Chosen before the report data is taken, because the report names the next operator;
        // until now the box had no choice.
        w.nextOperatorCombo->setCurrentIndex(w.nextOperatorCombo->findData(QStringLiteral("801")));
        // The pages are joined, and simplified turns page breaks and runs of blanks into single
        // spaces. A part is thus found on whichever page it was printed, and the parts themselves
        // hold no more than single spaces.
        const QString text =
            test::renderedReportPages(handoverReportTemplate(), w.reportData()).join(u'\f').simplified();
        for (const QString& part : {QStringLiteral("交班员工：888"), QStringLiteral("接班员工：801"),
                                    QStringLiteral("银行卡"), QStringLiteral("120.00"), QStringLiteral("620.00"),
                                    QStringLiteral("2000-01-01 00:00:00 至 2024-03-05 12:30:00")})
            QVERIFY2(text.contains(part), qPrintable(part + u'\n' + text));
        QVERIFY(messages.shown().isEmpty());
    }

    // An amount typed into the grid is handed in exactly or not taken: places
    // beyond fen leave the line as it was, more digits than any bill holds are
    // named as well.
    void takingsTypedExactly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("shown");     // the cell and the footer's total handed in
        QTest::addColumn<QString>("written");   // in hand and handed in
        // The refused rows still end in a hand-in of 0.00. The bad text is out of the cell before
        // the confirm click, so 300.005 can reach the record neither as 300.00 nor as 300.01.
        QTest::newRow("places beyond fen") << "300.005" << QStringList{} << "0.00|0.00" << "620.00:0.00";
        // The limit allows ten digits before the point; 12345678901 has eleven, so this row alone
        // expects a message.
        QTest::newRow("eleven digits") << "12345678901" << QStringList{"上交金额不能大于9999999999.99！"} << "0.00|0.00"
                                       << "620.00:0.00";
        // One decimal place is enough: 300.5 is taken as 300.50, and the cell, the footer and the
        // record all show it so.
        QTest::newRow("exact") << "300.5" << QStringList{} << "300.50|300.50" << "620.00:300.50";
    }
    void takingsTypedExactly()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, messages);
        test::TestDatabase db;
        QVERIFY(takings(db.db()));
        QVERIFY(test::exec(db.db(), "update czy set czy_mm=:a1 where czy_bh='888'", {PasswordDigest(kPassword)}));
        test::FakeMessages said;
        auto here = test::deskSession(db.db());
        here->account.code = QStringLiteral("888");
        here->account.rightFlags.insert(QStringLiteral("kf_zwgl"), QStringLiteral("2222222"));
        DeskServices services;
        TakingsWindow t(*here, services);
        QCOMPARE(t.takingsTable->item(0, 0)->text(), QStringLiteral("现金"));
        // Setting the item's text goes round the column's editor and its typing limit, so this
        // exercises the check in amountEdited itself.
        t.takingsTable->item(0, 2)->setText(typed);
        QCOMPARE(said.texts(), messages);
        QTEST(t.takingsTable->item(0, 2)->text() + u'|' + t.footHandedIn->text(), "shown");
        t.nextOperatorCombo->setCurrentIndex(t.nextOperatorCombo->findData(QStringLiteral("801")));
        t.passwordEdit->setText(kPassword);
        // No printer folder is set up in this test, so the slip is kept off.
        t.printSlipCheck->setChecked(false);
        t.confirmButton->click();
        QCOMPARE(t.result(), int(QDialog::Accepted));
        // Compared with the same list a second time: handing in adds no message of its own, not
        // even for an amount of 0.00.
        QCOMPARE(said.texts(), messages);
        QTEST(one(db.db(), "select kcjb_yyje||':'||kcjb_sjje from kfjb"), "written");
    }

    // The takings window: 300 of the cash typed into the grid, the finance
    // operator's password, the slip ticked; then the petty-cash window.
    void takingsAndPettyCashWindows()
    {
        test::TestDatabase db;
        QVERIFY(takings(db.db()));
        QVERIFY(test::exec(db.db(), "update czy set czy_mm=:a1 where czy_bh='888'", {PasswordDigest(kPassword)}));
        test::FakeMessages messages;
        printfixture::PrinterFolder printer;
        printfixture::ProgramFolder home;
        home.receiptSettings(printfixture::receiptPrinter());
        auto here = test::deskSession(db.db());
        here->account.code = QStringLiteral("888");
        here->account.rightFlags.insert(QStringLiteral("kf_zwgl"), QStringLiteral("2222222"));
        MainWindow main(*here);
        messages.clear();
        QStringList seen;
        // One hook serves both windows, and the cast tells which of them has been opened.
        main.modalShower = [&](QWidget* w) {
            if (auto* t = qobject_cast<TakingsWindow*>(w)) {
                // A failure here leaves only the lambda. The list seen then stays too short, and
                // the comparison after both windows fails as well.
                QCOMPARE(t->takingsTable->rowCount(), 2);
                QVERIFY(!(t->takingsTable->item(0, 1)->flags() & Qt::ItemIsEditable));
                t->takingsTable->item(0, 2)->setText(QStringLiteral("300"));
                t->takingsTable->item(1, 2)->setText(QStringLiteral("abc"));   // not an amount: stays 0.00
                // Read before confirming: two lines, 620.00 in hand, and a total handed in of
                // 300.00 that comes from the first line alone, because the refused text counts as
                // 0.00.
                seen << t->footCount->text() + u'|' + t->footInHand->text() + u'|' + t->footHandedIn->text() + u'|'
                            + t->takingsTable->item(0, 2)->text() + u'|' + t->takingsTable->item(1, 2)->text();
                t->nextOperatorCombo->setCurrentIndex(t->nextOperatorCombo->findData(QStringLiteral("801")));
                t->passwordEdit->setText(kPassword);
                t->printSlipCheck->setChecked(true);
                t->confirmButton->click();
                seen << QString::number(t->result());
            } else if (auto* p = qobject_cast<PettyCashWindow*>(w)) {
                seen << p->operatorLabel->text() + u'|' + p->amountEdit->text();
                p->passwordEdit->setText(kPassword);
                p->amountEdit->setText(QStringLiteral("200"));
                p->confirmButton->click();
                seen << QString::number(p->result());
            }
            w->deleteLater();
        };
        main.findChild<QAction*>(QStringLiteral("mSjyyk"))->trigger();
        // The second record needs a later time than the first, since the query below sorts by
        // kcjb_date; at the same instant their order would be open. The clock is set back right
        // after the second window.
        Clock::set(shiftfixture::kNow.addSecs(60));
        main.findChild<QAction*>(QStringLiteral("mXfbyj"))->trigger();
        Clock::set(shiftfixture::kNow);
        // Each window adds what it showed and then its dialog result, where 1 is
        // QDialog::Accepted. The petty-cash window opens for 888 with an amount of 0.
        QCOMPARE(seen, (QStringList{"记录数:2|620.00|300.00|300.00|0.00", "1", "888|0", "1"}));
        QVERIFY(messages.shown().isEmpty());
        // Both records are joined in order of time. The takings record goes to 801 with 620.00 in
        // hand and 300.00 handed in; the petty-cash record names 888, with 0.00 in hand and 200.00
        // given out.
        QCOMPARE(one(db.db(), "select string_agg(kcjb_lx||':'||kcjb_yg2||':'||kcjb_yyje||':'||kcjb_sjje, ',' order by "
                              "kcjb_date) from kfjb"),
                 QStringLiteral("上交营业款:801:620.00:300.00,下放备用金:888:0.00:200.00"));
        // The slip box is ticked in the takings window alone, and one job is expected for the two
        // windows.
        QCOMPARE(printer.jobs().size(), 1);
        const QString slip = gbk::decode(printer.jobs()[0]);
        QVERIFY2(slip.contains(QStringLiteral("收款方式:现金  当前在手金额:500.00\n交款金额:300.00\n"))
                     && slip.contains(QStringLiteral("交款员工:801\n")),
                 qPrintable(slip));
    }
};

// The test class carries Q_OBJECT inside a .cpp file, so its moc output has to be included here,
// after the class is complete.
LUME_TEST_MAIN(FromTheMenuTest)
#include "test_fromthemenu.moc"
