// The bills area's windows reached from the main window as a receptionist
// reaches them, with and without their rights: bill management with its
// reverse checkout and export, the agreement units with the editor and the
// type dialog, the debt-bill list's repayment query, the hidden 退未结管理,
// the main menu's door card, and the unit statistics other areas open.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

#include "desk/accounts/repayment.h"
#include "desk/accounts/tests/debtfixture.h"
#include "desk/domain/billrequests.h"
#include "desk/bills/ui/agreementunitswindow.h"
#include "desk/bills/ui/billswindow.h"
#include "desk/bills/ui/repaymentquerywindow.h"
#include "desk/bills/ui/unitstatisticswindow.h"
#include "desk/shell/mainwindow.h"
#include "foundation/base/clock.h"
#include "foundation/ui/picturebutton.h"
#include "testsupport/controls.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"
#include "testsupport/xlsxcontent.h"

using namespace lume;
using namespace lume::desk;
using lume::test::scalar;

namespace {

// The refusal tests compare the full list of messages with this one text, so an extra message
// fails them just as a missing one does.
const QString kDenied = QStringLiteral("操作权限受限！");

// Cells of a grid's column, top to bottom.
QStringList column(const QTableView* g, int c)
{
    // The texts are read as the grid displays them, so an amount compares as "40.00" and not as a
    // number. A grid without rows gives an empty list.
    QStringList out;
    for (int r = 0; r < test::rowCount(*g); ++r) out << test::cellText(*g, r, c);
    return out;
}

// The first sheet's first column below its header.
QStringList sheetColumn(const QString& path)
{
    // Row 0 is the header, so reading starts at 1. A sheet with nothing below its header gives an
    // empty list, and a row without cells gives an empty string.
    QStringList out;
    const QList<QVariantList> rows = test::xlsxSheetCells(path);
    for (int r = 1; r < rows.size(); ++r) out << rows[r].value(0).toString();
    return out;
}

} // namespace

// Each test builds its own database, session and main window, so only the temporary home and the
// clock carry over from one to the next. Most tests set the main window's modalShower to a lambda
// that receives each window in place of showing it and does the user's part there. A failed
// QCOMPARE or QVERIFY inside such a lambda leaves the lambda alone and the test body runs on,
// which is why the bodies check again afterwards what was opened.
class FromTheMainTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        // Set before the first test runs, so whatever is kept under LUME_HOME lands in a directory
        // that goes away with this object.
        qputenv("LUME_HOME", m_home.path().toLocal8Bit());
        // The windows under test list today's records, so the clock is held at the fixture's time
        // and the result does not depend on the day of the run.
        Clock::set(debtfixture::kNow, true);
    }
    void cleanupTestCase() { Clock::reset(); }

    // A digit 2 grants and a 1 refuses, counted from the left: the fifth opens the window and the
    // eighth allows the reversal. The two refusing rows hold 2 everywhere but in the digit they
    // are about, so a check of the wrong position would let them through.
    void billsFromTheMenu_data()
    {
        QTest::addColumn<QString>("digits");   // kf_zwgl
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("reverses");
        QTest::newRow("bills and reversal at 5 and 8") << "11112112" << true << true;
        QTest::newRow("bills without reversal") << "22222221" << true << false;
        QTest::newRow("refused at 5") << "22221222" << false << false;
    }
    // 账单管理 lists today's completed bills; 反结帐 shows only with its
    // right, and the click asks it again; the list exports.
    void billsFromTheMenu()
    {
        QFETCH(QString, digits);
        QFETCH(bool, opens);
        QFETCH(bool, reverses);
        test::TestDatabase db;
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        QVERIFY(debtfixture::seedMembers(db.db()));
        // The bill is 123.45 with nothing owed. It is the only one in this test's database, so the
        // grid and the sheet can be compared with it alone.
        const QString bill = debtfixture::debtBill(db.db(), "B301", Money::fromFen(12345), Money());
        QVERIFY(!bill.isEmpty());
        test::FakeMessages messages;
        auto here = test::deskSession(db.db());
        here->account.code = QStringLiteral("888");
        here->account.rightFlags.insert(QStringLiteral("kf_zwgl"), digits);
        MainWindow main(*here);
        // The checks in the lambda run only if the window arrives. Without this flag a window that
        // never opened would pass unnoticed.
        bool shown = false;
        main.modalShower = [&](QWidget* w) {
            // The deletion is asked for first so that every way out of the lambda, a failed check
            // included, still frees the window. It only takes effect later from the event loop, so
            // the window can be used until the lambda ends.
            w->deleteLater();
            // The object name decides which window this is, and the static_cast below relies on
            // it.
            if (w->objectName() != u"TFdjxx") return;
            shown = true;
            auto* window = static_cast<BillsWindow*>(w);
            auto* grid = w->findChild<QTableView*>(QStringLiteral("cxGridDBTableView4"));
            QCOMPARE(column(grid, 0), QStringList{bill});
            QCOMPARE(test::cellText(*grid, 0, "消费金额"), QStringLiteral("123.45"));
            auto* reverse = w->findChild<QPushButton*>(QStringLiteral("BtnFjz"));
            // isHidden reads the button's own state. isVisible would also depend on the window
            // being on screen, and this lambda never shows it.
            QCOMPARE(!reverse->isHidden(), reverses);

            // The chooser answers with an .xls name, but the content is read back from bills.xlsx,
            // so the export has to write under the other suffix.
            const QString path = m_home.filePath(QStringLiteral("bills.xls"));
            QString offered;
            window->setExportFileChooser([&](const QString& name) -> QString {
                offered = name;
                return path;
            });
            w->findChild<QPushButton*>(QStringLiteral("BtnDc"))->click();
            QCOMPARE(offered, QStringLiteral("账单信息.xls"));
            const QList<QVariantList> cells = test::xlsxSheetCells(m_home.filePath(QStringLiteral("bills.xlsx")));
            // One header row and the one bill.
            QCOMPARE(cells.size(), 2);
            QCOMPARE(cells[1].value(0).toString(), bill);
            QCOMPARE(cells[1].value(4).toDouble(), 123.45);

            messages.clear();
            // Called directly and not through the button, because the refused case has that button
            // hidden and must still be turned down by the right itself.
            window->reverseCurrent();
            if (!reverses) {
                QCOMPARE(messages.texts(), QStringList{kDenied});
                return;
            }
            // The question comes first and the success text second, so the reversal runs only
            // after the confirmation.
            QCOMPARE(messages.texts(), QStringList({QStringLiteral("确定要对选中的账单进行反结帐操作吗?"),
                                                    QStringLiteral("反结账成功")}));
            // The list has to be read again after the reversal, otherwise the reversed bill would
            // still stand in it.
            QCOMPARE(test::rowCount(*grid), 0);
        };
        QAction* item = main.findChild<QAction*>(QStringLiteral("mZdgl"));
        QVERIFY(item && item->isEnabled());
        messages.clear();
        item->trigger();
        QCOMPARE(shown, opens);
        if (!opens) QCOMPARE(messages.texts(), QStringList{kDenied});
        // Checked for every row, also where the window never opened. A reversal takes the bill out
        // of zdjlkf and puts B301 back from state 1 to 0, and a refusal leaves both as they were.
        QCOMPARE(scalar(db.db(), "select count(*) from zdjlkf"), reverses ? "0" : "1");
        QCOMPARE(scalar(db.db(), "select ctxx_zt from ctxxkf where ctxx_bh='B301'"), reverses ? "0" : "1");
    }

    // The first digit is the right to add and the second the right to change. Either of them is
    // enough to open the window, while 111 is refused at the button.
    void unitsFromTheToolBar_data()
    {
        QTest::addColumn<QString>("digits");   // kf_xydw
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("adds");
        QTest::addColumn<bool>("changes");
        QTest::newRow("all three") << "222" << true << true << true;
        QTest::newRow("add only") << "211" << true << true << false;
        QTest::newRow("change only") << "121" << true << false << true;
        QTest::newRow("none") << "111" << false << false << false;
    }
    // 协议单位: a type through the type dialog, a unit through the editor,
    // a change of it, each under its right; the list exports.
    void unitsFromTheToolBar()
    {
        QFETCH(QString, digits);
        QFETCH(bool, opens);
        QFETCH(bool, adds);
        QFETCH(bool, changes);
        test::TestDatabase db;
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        test::FakeMessages messages;
        auto here = test::deskSession(db.db());
        here->account.code = QStringLiteral("888");
        here->account.rightFlags.insert(QStringLiteral("kf_xydw"), digits);
        MainWindow main(*here);
        bool shown = false;
        QStringList opened;
        // The type dialog and the unit editor opened from the list come through this same lambda,
        // nested inside the call that handles the list. Each click below therefore returns only
        // after its dialog has been filled in and confirmed, and the next line can check the
        // result.
        main.modalShower = [&](QWidget* w) {
            w->deleteLater();
            opened << w->objectName();
            if (auto* dialog = qobject_cast<UnitTypeDialog*>(w)) {
                dialog->nameEdit->setText(QStringLiteral("企业"));
                dialog->orderEdit->setText(QStringLiteral("1"));
                dialog->showByDefaultCheck->setChecked(true);
                dialog->confirmButton->click();
                return;
            }
            if (auto* editor = qobject_cast<UnitEditor*>(w)) {
                if (editor->isNew()) {
                    QVERIFY(editor->priceGrid->rowCount() > 0);
                    // Column 2 holds the agreed price and starts out equal to column 1, so a row
                    // nobody edits keeps that price.
                    QCOMPARE(editor->priceGrid->item(0, 2)->text(), editor->priceGrid->item(0, 1)->text());
                    // The refusal leaves the editor usable: the same one is filled in next and
                    // then saved.
                    editor->confirmButton->click();   // no number yet
                    QCOMPARE(messages.last(), QStringLiteral("协议编号不能为空!"));
                    editor->codeEdit->setText(QStringLiteral("XY01"));
                    editor->nameEdit->setText(QStringLiteral("华联公司"));
                    editor->contactEdit->setText(QStringLiteral("刘经理"));
                    editor->priceGrid->item(0, 2)->setText(QStringLiteral("199.50"));
                } else {
                    // An existing unit keeps its number, and only its other fields can be edited.
                    QVERIFY(editor->codeEdit->isReadOnly());
                    editor->nameEdit->setText(QStringLiteral("华联集团"));
                }
                // Both the new unit and the changed one are saved by F9, so the shortcut is
                // covered as well as the button clicked above.
                QTest::keyClick(editor, Qt::Key_F9);
                return;
            }
            if (w->objectName() != u"Tfxydw") return;
            shown = true;
            auto* list = static_cast<AgreementUnitsWindow*>(w);
            // Page 1 holds the types and page 0 the units. The type goes in first and the editor
            // steps never pick one, so the unit gets the only type there is, which the refused
            // deletion at the end depends on.
            QCOMPARE(list->pages->currentIndex(), 1);
            list->addTypeButton->click();
            // This is checked before the add right matters, so a type can be added with the digits
            // 121 too.
            QCOMPARE(column(list->typeGrid, 0), QStringList{QStringLiteral("企业")});
            list->pages->setCurrentIndex(0);
            messages.clear();
            list->addUnitButton->click();
            if (!adds) {
                QCOMPARE(messages.texts(), QStringList{kDenied});
                // The right is asked before the editor is built, so a refused user never gets to
                // fill it in. The test stops here for this row, as there is no unit to change.
                QVERIFY(!opened.contains(QStringLiteral("Tfzjxydw")));
                return;
            }
            QCOMPARE(column(list->unitGrid, 0), QStringList{QStringLiteral("XY01")});
            // Only the first row's price was typed, so only that one is compared.
            QCOMPARE(column(list->priceGrid, 2).value(0), QStringLiteral("199.50"));
            messages.clear();
            list->modifyUnitButton->click();
            // With the digits 211 the change is refused and the next line still finds the first
            // name.
            if (!changes) QCOMPARE(messages.texts(), QStringList{kDenied});
            QCOMPARE(column(list->unitGrid, 2), QStringList{changes ? QStringLiteral("华联集团") : QStringLiteral("华联公司")});

            const QString path = m_home.filePath(QStringLiteral("units.xls"));
            QString offered;
            list->setExportFileChooser([&](const QString& name) -> QString {
                offered = name;
                return path;
            });
            list->exportButton->click();
            QCOMPARE(offered, QStringLiteral("协议单位信息.xls"));
            QCOMPARE(sheetColumn(m_home.filePath(QStringLiteral("units.xlsx"))), QStringList{QStringLiteral("XY01")});

            // a type a unit has stays
            list->pages->setCurrentIndex(1);
            // The deletion needs a chosen type, so the only one is made current before the click.
            list->typeGrid->setCurrentIndex(list->typeGrid->model()->index(0, 0));
            messages.clear();
            list->deleteTypeButton->click();
            QCOMPARE(messages.last(), QStringLiteral("协议单位中已存在此类型的单位，不能删除!"));
        };
        auto* button = main.findChild<PictureButton*>(QStringLiteral("butxydw"));
        QVERIFY(button && button->isEnabled());
        messages.clear();
        button->Click();
        QCOMPARE(shown, opens);
        if (!opens) QCOMPARE(messages.texts(), QStringList{kDenied});
        // The change must rewrite the unit and not add another, so the count stays 1 with all the
        // rights.
        QCOMPARE(scalar(db.db(), "select count(*) from xydw"), adds ? "1" : "0");
    }

    // 199.505 carries half a fen, which no stored amount could hold exactly. 12345678901 is well
    // formed but over the accepted range, so the refusal covers size as well as form.
    void unitPriceTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("saved");
        QTest::newRow("exact") << "199.50" << true;
        QTest::newRow("beyond the fen") << "199.505" << false;
        QTest::newRow("beyond any bill") << "12345678901" << false;
    }
    // The agreed price typed in the editor's grid is read exactly, or refused
    // with the grid's message before anything is written.
    void unitPriceTyped()
    {
        QFETCH(QString, text);
        QFETCH(bool, saved);
        test::TestDatabase db;
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        test::FakeMessages messages;
        auto here = test::deskSession(db.db());
        here->account.code = QStringLiteral("888");
        // An empty text means the type was saved. It goes in first so that the editor has a type
        // to give the unit.
        QCOMPARE(bills::saveUnitType(*here, {}, QStringLiteral("企业"), QStringLiteral("1"), true), QString());
        // No existing unit is passed, so the editor works on a new one. It is built directly,
        // without the main window, because only its saving matters here.
        UnitEditor editor(*here, std::nullopt);
        // The cell set below exists only if the grid has a row.
        QVERIFY(editor.priceGrid->rowCount() > 0);
        editor.codeEdit->setText(QStringLiteral("XY01"));
        editor.nameEdit->setText(QStringLiteral("华联公司"));
        editor.contactEdit->setText(QStringLiteral("刘经理"));
        editor.priceGrid->item(0, 2)->setText(text);
        QCOMPARE(editor.save(), saved);
        if (!saved) QCOMPARE(messages.last(), QStringLiteral("协议房价输入有误!"));
        // A refused price must stop the whole unit and not just its price row.
        QCOMPARE(scalar(db.db(), "select count(*) from xydw"), saved ? "1" : "0");
        // Cutting 199.505 down to 199.50 would show up here as a row, and rounding it up would
        // show up in the count of units above.
        QCOMPARE(scalar(db.db(), "select count(*) from xyfj where Xyfj_xyfj=199.50"), saved ? "1" : "0");
    }

    // The sixth digit opens 挂账单管理 and the seventh 退未结管理. The refused row has 2 in every place but
    // the seventh, so no other digit can stand in for it.
    void debtListsFromTheMenu_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("digits");   // kf_zwgl
        QTest::addColumn<bool>("opens");
        QTest::newRow("挂账单管理") << "mGzdgl" << "11111211" << true;
        QTest::newRow("退未结管理") << "mTwjgl" << "11111121" << true;
        QTest::newRow("退未结管理 refused") << "mTwjgl" << "22222212" << false;
    }
    // Both items open the debt-bill list, whose 回款查询 opens today's
    // repayments; the query exports.
    void debtListsFromTheMenu()
    {
        QFETCH(QString, item);
        QFETCH(QString, digits);
        QFETCH(bool, opens);
        test::TestDatabase db;
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        QVERIFY(debtfixture::seedMembers(db.db()));
        const QString debt = debtfixture::debtBill(db.db(), "B301", Money::fromFen(10000), Money::fromFen(10000));
        QVERIFY(!debt.isEmpty());
        test::FakeMessages messages;
        auto here = test::deskSession(db.db());
        here->account.code = QStringLiteral("888");
        {
            // a repayment made today, by an operator holding the debt bills' right
            const auto opening = accounts::openRepayment(*here, {debt});
            // The repayment hands back the work key and the owed sum that the opening returned. It
            // pays 40.00 of the 100.00, so the paid sum differs from the debt and showing one for
            // the other would fail below.
            QVERIFY(accounts::repayDebts(*here, {.bills = {debt}, .workKey = opening.workKey,
                                                 .owedShown = opening.owed, .cash = Money::fromFen(4000)})
                        .ok);
        }
        // The row's digits come in only after the repayment is made, so the refused row does not
        // block its own preparation.
        here->account.rightFlags.insert(QStringLiteral("kf_zwgl"), digits);
        MainWindow main(*here);
        QStringList opened;
        // Collected in the lambda and compared at the end of the test, so a window that never
        // opened leaves these lists empty and fails there.
        QStringList repayments, debts;
        main.modalShower = [&](QWidget* w) {
            w->deleteLater();
            opened << w->objectName();
            if (w->objectName() == u"TFqkdjgl") {
                auto* query = w->findChild<QPushButton*>(QStringLiteral("BtnHkcx"));
                QVERIFY(query->isEnabled());
                // The repayment query opens inside this click and passes through the same lambda,
                // which gives the order of names expected at the end.
                query->click();
                return;
            }
            if (w->objectName() != u"TFqkhktj") return;
            auto* window = static_cast<RepaymentQueryWindow*>(w);
            auto* grid = w->findChild<QTableView*>(QStringLiteral("cxGridDBTableView4"));
            repayments = column(grid, 3);
            // visualRect gives viewport coordinates, so the click goes to the viewport. A real
            // click is used because making a cell current would not send the clicked signal.
            const QRect cell = grid->visualRect(grid->model()->index(0, 0));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            debts = column(w->findChild<QTableView*>(QStringLiteral("cxGridDBTableView1")), 0);
            const QString path = m_home.filePath(QStringLiteral("repayments.xls"));
            window->setExportFileChooser([&](const QString&) -> QString { return path; });
            w->findChild<QPushButton*>(QStringLiteral("BtnDc"))->click();
            // The sheet is compared with the grid, so the test need not know what the repayment's
            // first column holds.
            QCOMPARE(sheetColumn(m_home.filePath(QStringLiteral("repayments.xlsx"))), column(grid, 0));
        };
        QAction* action = main.findChild<QAction*>(item);
        QVERIFY(action);
        messages.clear();
        if (action->isVisible()) {
            QVERIFY(action->isEnabled());
            action->trigger();
        } else {
            // a hidden item only its command reaches
            QVERIFY(main.commands().available(item));
            main.commands().run(item);
        }
        if (!opens) {
            QVERIFY(opened.isEmpty());
            QCOMPARE(messages.texts(), QStringList{kDenied});
            return;
        }
        QCOMPARE(opened, QStringList({QStringLiteral("TFqkdjgl"), QStringLiteral("TFqkhktj")}));
        QCOMPARE(repayments, QStringList{QStringLiteral("40.00")});
        QCOMPARE(debts, QStringList{debt});
    }

    // The lock-kind message is the sign that the door card was reached. In the other two rows the
    // click must end without a word.
    void doorCardFromTheMenu_data()
    {
        QTest::addColumn<QString>("lock");    // QyMS
        QTest::addColumn<QString>("state");   // the selected tile's state text
        QTest::addColumn<QStringList>("messages");
        const QStringList noKind{QStringLiteral("没有设置门锁类型，不能制作门卡！")};
        QTest::newRow("lock on, occupied") << "Y" << "占用" << noKind;
        QTest::newRow("lock on, free room") << "Y" << "可供" << QStringList();
        QTest::newRow("lock off") << "N" << "占用" << QStringList();
    }
    // 制作房卡 reaches the door card only with the lock on and an occupied
    // room (here the station has no lock kind, which the card then says).
    void doorCardFromTheMenu()
    {
        QFETCH(QString, lock);
        QFETCH(QString, state);
        QFETCH(QStringList, messages);
        test::TestDatabase db;
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        test::FakeMessages shown;
        auto here = test::deskSession(db.db());
        MainWindow main(*here);
        // The devices are changed after the main window is built, so the command has to read them
        // at the click and not keep what it saw at the start.
        here->devices.QyMS = lock;
        here->devices.QyMSLX.clear();
        // Stands in for a room picked on the board. The state is captured by value, so the
        // function does not depend on this test's variable.
        here->selection = [state] { return std::optional<SelectedRoom>(SelectedRoom{.room = "B301", .stateText = state, .typeCode = {}, .typeName = {}}); };
        QAction* item = main.findChild<QAction*>(QStringLiteral("mZzfk"));
        // The item is enabled with the lock off as well, so the lock is looked at only after the
        // click.
        QVERIFY(item && item->isEnabled());
        shown.clear();
        item->trigger();
        QCOMPARE(shown.texts(), messages);
    }

    // The statistics other areas open by request: the detail view, the
    // summary per unit, the export of the detail.
    void unitStatisticsByRequest()
    {
        test::TestDatabase db;
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        // The bill names unit XY01 and the unit names type T1. That chain is what lets the summary
        // find the unit's sums and offer its type in the box.
        QVERIFY(test::insertRow(db.db(), "dwlx", {{"dwlx_bh", "T1"}, {"dwlx_mc", "企业"}, {"dwlx_xx", "1"}}));
        QVERIFY(test::insertRow(db.db(), "xydw",
                                {{"xydw_xh", "1"}, {"Xydw_bh", "XY01"}, {"Xydw_dwmc", "华联公司"}, {"Xydw_dwlxbh", "T1"}}));
        const QString bill =
            debtfixture::debtBill(db.db(), "B301", Money::fromFen(10000), Money::fromFen(3000), "XY01", "华联公司");
        QVERIFY(!bill.isEmpty());
        test::FakeMessages messages;
        auto here = test::deskSession(db.db());
        MainWindow main(*here);
        bool shown = false;
        main.modalShower = [&](QWidget* w) {
            w->deleteLater();
            if (w->objectName() != u"Tfxydwyw") return;
            shown = true;
            auto* window = static_cast<UnitStatisticsWindow*>(w);
            auto* grid = w->findChild<QTableView*>(QStringLiteral("cxGridDBTableView4"));
            // No search is started here, so the window must come up with today's bills already
            // listed.
            QCOMPARE(column(grid, 0), QStringList{bill});
            auto* kinds = w->findChild<QComboBox*>(QStringLiteral("CbxZdlx"));
            // The detail view offers all bills, those with a waiver and those signed for.
            QCOMPARE(kinds->count(), 3);
            const QString path = m_home.filePath(QStringLiteral("stats.xls"));
            QString offered;
            window->setExportFileChooser([&](const QString& name) -> QString {
                offered = name;
                return path;
            });
            w->findChild<QPushButton*>(QStringLiteral("BtnDc"))->click();
            QCOMPARE(offered, QStringLiteral("协议单位业务统计.xls"));
            QCOMPARE(sheetColumn(m_home.filePath(QStringLiteral("stats.xlsx"))), QStringList{bill});

            // The box is refilled for the summary: all units and the one type, so 2 entries.
            w->findChild<QRadioButton*>(QStringLiteral("check2"))->setChecked(true);
            QCOMPARE(kinds->count(), 2);
            QCOMPARE(kinds->itemText(1), QStringLiteral("企业"));
            // Switching the view fills the box but not the grid, so the sums need a search of
            // their own.
            window->search();
            auto* sums = w->findChild<QTableView*>(QStringLiteral("cxGridDBTableView2"));
            QCOMPARE(column(sums, 0), QStringList{QStringLiteral("华联公司")});
            QCOMPARE(column(sums, 1), QStringList{QStringLiteral("100.00")});
            // Column 4 is the owed sum: 30.00 of the bill's 100.00.
            QCOMPARE(column(sums, 4), QStringList{QStringLiteral("30.00")});
            w->findChild<QRadioButton*>(QStringLiteral("check1"))->setChecked(true);
            QCOMPARE(kinds->count(), 3);
        };
        // Checked first, so that a request nobody registered fails here and not as a window that
        // did not open.
        QVERIFY(main.commands().hasWindow<bills::UnitStatisticsRequest>());
        messages.clear();
        main.commands().openWindow(bills::UnitStatisticsRequest{});
        QVERIFY(shown);
        QCOMPARE(messages.texts(), QStringList());
    }
};

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included at the end
// of this same file.
LUME_TEST_MAIN(FromTheMainTest)
#include "test_fromthemain.moc"
