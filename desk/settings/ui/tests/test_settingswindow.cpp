// The settings window driven through its controls: the receipt options by
// mode, F9 from any page, the layout designer with its built-in layouts,
// the business rules the desk follows at once, and a category's tickets.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "desk/domain/deskservices.h"
#include "desk/domain/session.h"
#include "desk/settings/ui/categoryticketwindow.h"
#include "desk/settings/ui/devicepages.h"
#include "desk/settings/ui/receiptpage.h"
#include "desk/settings/ui/settingswindow.h"
#include "desk/settings/ui/ticketpage.h"
#include "foundation/base/inifile.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/fulldisk.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using namespace lume::desk::settings;
using lume::test::exec;
using lume::test::FakeMessages;
using lume::test::scalar;
using lume::test::TestDatabase;

namespace {

// The name is also the key of the layout's rows in ZdStyle, so it must match to the character,
// including the two blanks after 58.
const QString kBuiltIn = QStringLiteral("58  mm小票样式");

// Sends activated by hand after setting the index, because setCurrentIndex alone does not send it.
// The signal goes out even when the index was already the current one, as when a user picks the
// same entry again.
void choose(QComboBox* c, int index)
{
    c->setCurrentIndex(index);
    Q_EMIT c->activated(index);
}
// Fails the test when the text is not in the list. The check returns from this helper only, so the
// box keeps its entry and the test's next lines still run.
void chooseText(QComboBox* c, const QString& text)
{
    const int i = c->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    choose(c, i);
}

QString receiptKey(const QString& home, const char* key)
{
    return IniFile(home + QStringLiteral("/kfQtdysz.ini")).readString("Qtdysz", QLatin1String(key), "<none>");
}

} // namespace

class SettingsWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_home;

private slots:
    // Each test and each data row gets an empty home directory, so a window built without further
    // preparation finds no settings file. The full disk test points LUME_HOME elsewhere; this puts
    // it back for the next one.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("LUME_HOME", m_home->path().toUtf8());
    }

    void aNewStationStartsOffWithTheDesignTexts()
    {
        TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        FakeMessages messages;
        auto s = test::deskSession(t.db());
        // The printer list is passed in, so the result does not depend on the printers the machine
        // has. DeskServices{} leaves the callbacks empty, and the window must work without them.
        SettingsWindow w(*s, DeskServices{}, nullptr, {"pos80"});
        w.show();
        QCOMPARE(w.pages->currentIndex(), 0);
        QCOMPARE(w.receipt->printModeBox->currentIndex(), 0);
        // isHidden asks about the panel's own state. isVisible would also be false because a
        // parent is not shown, and could not tell the two modes apart so clearly.
        QVERIFY(w.receipt->settingsPanel->isHidden());
        choose(w.receipt->printModeBox, 1);
        QVERIFY(!w.receipt->settingsPanel->isHidden());
        QCOMPARE(w.receipt->headerEdit->text(), QStringLiteral("        ##大酒楼"));
        QCOMPARE(w.receipt->feedLinesEdit->text(), QStringLiteral("6"));
        // the first layout, narrowest, is chosen and previewed
        QCOMPARE(w.receipt->layoutBox->currentText(), kBuiltIn);
        // The hint and the preview follow the chosen layout: 32 characters and a rule of 32 dashes
        // for the 58 mm layout. The 80 mm layout gives 42 in the next test.
        QCOMPARE(w.receipt->headerHint->text(), QStringLiteral("(不超过32个字符)"));
        QVERIFY(w.receipt->previewText->toPlainText().contains(QString(32, u'-')));
        QVERIFY(messages.texts().isEmpty());
    }

    void f9SavesTheReceiptOptionsFromAnyPage()
    {
        TestDatabase t;
        FakeMessages messages;
        auto s = test::deskSession(t.db());
        SettingsWindow w(*s, DeskServices{}, nullptr, {"pos58", "pos80"});
        w.show();
        choose(w.receipt->printModeBox, 1);
        chooseText(w.receipt->layoutBox, QStringLiteral("80  mm小票样式"));
        // Index 1 is pos80, the second name in the list passed above, so a save that fell back to
        // the first printer would be noticed.
        w.receipt->printerBox->setCurrentIndex(1);
        w.receipt->openDrawerBox->setChecked(true);
        w.pages->setCurrentWidget(w.kitchen);
        // The key goes to an input field on the kitchen page, not to the window. It has to pass up
        // from the field through its parents until the window handles it, so a widget on the way
        // that consumes F9 would break the shortcut.
        QTest::keyClick(w.kitchen->alias, Qt::Key_F9);
        QCOMPARE(messages.last(), QStringLiteral("保存成功！"));
        QCOMPARE(messages.shown().last().caption, QStringLiteral("信息提示"));
        QCOMPARE(receiptKey(m_home->path(), "Dykg"), QStringLiteral("1"));
        QCOMPARE(receiptKey(m_home->path(), "Dyys"), QStringLiteral("80  mm小票样式"));
        QCOMPARE(receiptKey(m_home->path(), "Dyjmc"), QStringLiteral("pos80"));
        QCOMPARE(receiptKey(m_home->path(), "Qyqx"), QStringLiteral("Y"));
        // The text is stored behind a dot, so its eight leading blanks do not directly follow the
        // equals sign. The dot belongs to the file only; the edit shows the text without it.
        QCOMPARE(receiptKey(m_home->path(), "et1"), QStringLiteral(".        ##大酒楼"));
        // The kitchen page is in front, yet its file must not come into being: F9 saves the
        // receipt options and nothing of the page that shows.
        QVERIFY(!QFileInfo::exists(m_home->path() + QStringLiteral("/kfHcdySet.ini")));
        // the window opens again on what was saved
        SettingsWindow again(*s, DeskServices{}, nullptr, {"pos58", "pos80"});
        again.show();
        QCOMPARE(again.receipt->layoutBox->currentText(), QStringLiteral("80  mm小票样式"));
        // Proves that the reopened window applied the stored layout and did not merely show its
        // name: the limit is the 42 characters of 80 mm, not the 32 of the first layout.
        QCOMPARE(again.receipt->footerHint1->text(), QStringLiteral("(不超过42个字符)"));
        QVERIFY(again.receipt->openDrawerBox->isChecked());
    }

    // The window fits a 1366×768 screen; every page's save button can be
    // brought into view inside it.
    void fitsA1366x768Screen()
    {
        TestDatabase t;
        FakeMessages messages;
        auto s = test::deskSession(t.db());
        SettingsWindow w(*s, DeskServices{}, nullptr, {"pos80"});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // 768 less 80 leaves 688 pixels, so the window's own limit kMaxHeight of 680 fits with 8
        // to spare. Raising that limit above 688 can fail here.
        QVERIFY2(w.width() <= 1366 && w.height() <= 768 - 80,
                 qPrintable(QStringLiteral("%1×%2").arg(w.width()).arg(w.height())));
        // A layout whose minimum is taller than the screen would force the window to grow whatever
        // size it was given, so the minimum is checked as well.
        QVERIFY(w.minimumSizeHint().height() <= 768 - 80);
        auto* scroll = w.findChild<QScrollArea*>(QStringLiteral("PagesScroll"));
        QVERIFY(scroll);
        for (int i = 0; i < w.pages->count(); ++i) {
            w.pages->setCurrentIndex(i);
            // Lets the new page be laid out before its buttons are measured; otherwise their
            // positions could still be those from before the change.
            QApplication::processEvents();
            for (QPushButton* b : w.pages->widget(i)->findChildren<QPushButton*>()) {
                // Only save buttons are of interest, known by the start of their text. Those in
                // panels that the current mode hides cannot be scrolled to and are passed over.
                if (!b->text().startsWith(QStringLiteral("保存")) || !b->isVisible()) continue;
                scroll->ensureWidgetVisible(b);
                QApplication::processEvents();
                // The button's rectangle is taken over into the window's coordinates, and all of
                // it must lie inside, not just a corner.
                const QRect at(b->mapTo(&w, QPoint()), b->size());
                QVERIFY2(w.rect().contains(at), qPrintable(w.pages->tabText(i) + u' ' + b->text()));
            }
        }
    }

    // A receipt printer that no CUPS queue names (a network printer, a
    // device, what the file holds) is shown as set, and one typed is saved.
    void receiptPrinterTypedByName_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::newRow("network printer") << "socket://127.0.0.1:9100" << "/dev/usb/lp0";
        QTest::newRow("job folder name") << "receipts" << "socket://192.0.2.1:9100";
    }
    void receiptPrinterTypedByName()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        {
            // The file must be complete before the window is built, since the window reads it
            // then; the block closes it in time.
            QFile f(m_home->filePath("kfQtdysz.ini"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("[Qtdysz]\nDykg=1\nDyjmc=%1\nDyys=80  mm小票样式\n").arg(stored).toUtf8());
        }
        TestDatabase t;
        FakeMessages messages;
        auto s = test::deskSession(t.db());
        SettingsWindow w(*s, DeskServices{}, nullptr, {});   // no CUPS queue at all
        w.show();
        // The printer list is empty, so the name can only come from the file. A box limited to
        // listed names would show nothing here, and the next save would lose the printer.
        QCOMPARE(w.receipt->printerBox->currentText(), stored);
        w.receipt->printerBox->setFocus();
        // Selected first, so that the typed name replaces the stored one and is not appended to
        // it.
        w.receipt->printerBox->lineEdit()->selectAll();
        QTest::keyClicks(w.receipt->printerBox->lineEdit(), typed);
        w.receipt->saveButton->click();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("保存成功！")});
        QCOMPARE(receiptKey(m_home->path(), "Dyjmc"), typed);
        // Opened with a list that does not hold the typed name, to show that it survives beside
        // known printers too and is not replaced by the first of them.
        SettingsWindow again(*s, DeskServices{}, nullptr, {"pos80"});
        again.show();
        QCOMPARE(again.receipt->printerBox->currentText(), typed);
    }

    // Each row breaks one rule and keeps the other: the first has a printer but no finished
    // layout, the second a layout but no printer. The message therefore tells which check refused
    // the save.
    void receiptSaveRefusals_data()
    {
        QTest::addColumn<bool>("custom");
        QTest::addColumn<bool>("printer");
        QTest::addColumn<QString>("message");
        QTest::newRow("custom layout") << true << true << "请选择打印样式！";
        QTest::newRow("no printer") << false << false << "请选择收银小票打印机！";
    }
    void receiptSaveRefusals()
    {
        QFETCH(bool, custom);
        QFETCH(bool, printer);
        QFETCH(QString, message);
        TestDatabase t;
        FakeMessages messages;
        auto s = test::deskSession(t.db());
        SettingsWindow w(*s, DeskServices{}, nullptr, printer ? QStringList{"pos80"} : QStringList{});
        w.show();
        choose(w.receipt->printModeBox, 1);
        if (printer) w.receipt->printerBox->setCurrentIndex(0);
        // Puts the box on its last entry, the one for a custom layout, without the activated
        // signal of a user's pick. That entry is not a layout, so a save must not accept it as
        // one.
        if (custom) w.receipt->layoutBox->setCurrentIndex(w.receipt->layoutBox->count() - 1);
        w.receipt->saveButton->click();
        QCOMPARE(messages.texts(), QStringList{message});
        // The on/off key is missing altogether, so the refusal came before anything was written.
        QCOMPARE(receiptKey(m_home->path(), "Dykg"), QStringLiteral("<none>"));
    }

    void aSaveOnAFullDiskSaysSoAndKeepsTheFile_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("receipt options") << "receipt" << "kfQtdysz.ini" << "保存失败！";
        QTest::newRow("kitchen tickets") << "kitchen" << "kfHcdySet.ini" << "后厨单打印设置保存失败！";
        QTest::newRow("devices") << "devices" << "kfSysSet.ini" << "保存【客显】设置失败！";
    }
    void aSaveOnAFullDiskSaysSoAndKeepsTheFile()
    {
        QFETCH(QString, page);
        QFETCH(QString, file);
        QFETCH(QString, message);
        TestDatabase t;
        FakeMessages messages;
        test::FullDisk disk;
        QVERIFY2(disk.isValid(), qPrintable(disk.error()));
        qputenv("LUME_HOME", disk.path().toUtf8());
        // One text holds the sections of all three pages, so the same bytes serve whichever file
        // the row names, and each page finds its own section in it.
        const QByteArray before = "[Qtdysz]\nDykg=0\n[HcdySet]\nHcdyQy=0\n[xtsz]\nQyKx=N\n";
        {
            QFile f(disk.filePath(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(before), before.size());
        }
        auto s = test::deskSession(t.db());
        int reloaded = 0;
        DeskServices services;
        // Counts how often the ticket settings are reloaded. A save that failed must not call it,
        // as there is nothing new to load.
        services.reloadTicketSettings = [&] { ++reloaded; };
        SettingsWindow w(*s, services, nullptr, {"pos80"});
        w.show();
        // Filled only after the file is written and the window is open, so the save is the step
        // that meets the full disk.
        QVERIFY2(disk.fill(), qPrintable(disk.error()));
        // Each branch changes a setting before it saves, so the page has something to write that
        // differs from the file.
        if (page == u"receipt") {
            choose(w.receipt->printModeBox, 2);
            w.receipt->saveButton->click();
        } else if (page == u"kitchen") {
            w.kitchen->mode->setCurrentIndex(2);
            w.kitchen->saveButton->click();
        } else {
            w.externalDevices->poleDisplayBox->setChecked(true);
            w.externalDevices->saveButton->click();
        }
        disk.release();
        // value(0) yields an empty string when there was no message at all, so a silent failure
        // ends in a failed comparison and not in an access out of range.
        QCOMPARE(messages.texts().value(0), message);
        QVERIFY(!messages.saw(QStringLiteral("保存成功！")));
        QCOMPARE(reloaded, 0);
        QFile f(disk.filePath(file));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Compared byte for byte. A save that emptied or partly overwrote the file before running
        // out of space would fail here.
        QCOMPARE(f.readAll(), before);
    }

    void theDesignerKeepsBuiltInLayouts()
    {
        TestDatabase t;
        FakeMessages messages;
        auto s = test::deskSession(t.db());
        SettingsWindow w(*s, DeskServices{}, nullptr, {"pos80"});
        w.show();
        ReceiptPage* r = w.receipt;
        // Every item of the built-in layout with its value, joined in a fixed order, so one
        // comparison after the save shows whether any of them changed.
        const QString before = scalar(t.db(), "select string_agg(ZdStyle_nr||ZdStyle_nrcd, ',' order by ZdStyle_nr) "
                                              "from ZdStyle where ZdStyle_ycmc='58  mm小票样式'");
        choose(r->layoutBox, r->layoutBox->count() - 1);   // 自定义打印样式: the designer
        QCOMPARE(r->subPages->currentWidget(), r->designerSubPage);
        // The designer opens on the layout that was current before, here the built-in one, so the
        // edit below is made on a layout that may not be overwritten.
        QCOMPARE(r->designerLayoutBox->currentText(), kBuiltIn);
        r->itemEdit("zdbs", "Len")->setText("20");
        int asked = 0;
        // Answers with a blank on each side of the name. The query below finds the layout without
        // them, so the name is trimmed before it is stored.
        r->setNameAsker([&] {
            ++asked;
            return QStringLiteral(" 前台票样 ");
        });
        // 保存 on a built-in layout saves under a new name
        r->saveLayoutButton->click();
        QCOMPARE(asked, 1);
        QCOMPARE(messages.last(), QStringLiteral("样式保存成功！"));
        QCOMPARE(scalar(t.db(), "select ZdStyle_nrcd from ZdStyle where ZdStyle_ycmc='前台票样' and ZdStyle_nr='zdbs'"),
                 QStringLiteral("20"));
        QCOMPARE(scalar(t.db(), "select string_agg(ZdStyle_nr||ZdStyle_nrcd, ',' order by ZdStyle_nr) "
                                "from ZdStyle where ZdStyle_ycmc='58  mm小票样式'"),
                 before);
        QVERIFY(r->layoutBox->findText(QStringLiteral("前台票样")) >= 0);
        // The designer still stands on the 58 mm layout after the copy was saved, so this asks to
        // delete the built-in one and is refused by name.
        r->deleteLayoutButton->click();
        QCOMPARE(messages.last(), QStringLiteral("【58  mm小票样式】是系统内置样式不允许删除！"));
        chooseText(r->designerLayoutBox, QStringLiteral("前台票样"));
        QCOMPARE(r->itemEdit("zdbs", "Len")->text(), QStringLiteral("20"));
        // Deleting a layout of one's own asks first, so the answer has to be queued before the
        // click.
        messages.queueAnswers({MsgYes});
        r->deleteLayoutButton->click();
        QCOMPARE(messages.last(), QStringLiteral("删除【前台票样】成功！"));
        QCOMPARE(scalar(t.db(), "select count(*) from ZdStyle where ZdStyle_ycmc='前台票样'"), QStringLiteral("0"));
    }

    void aTickedItemEnablesItsEdits()
    {
        TestDatabase t;
        FakeMessages messages;
        auto s = test::deskSession(t.db());
        SettingsWindow w(*s, DeskServices{}, nullptr, {});
        w.show();
        ReceiptPage* r = w.receipt;
        QCheckBox* box = r->itemBox("begintime");
        // itemBox hands back a pointer, which is checked before use so that an unknown item name
        // fails the test instead of crashing it. The item must start unticked, or the click below
        // would turn it off.
        QVERIFY(box && !box->isChecked());
        QVERIFY(!r->itemEdit("begintime", "Hang")->isEnabled());
        box->click();
        QVERIFY(r->itemEdit("begintime", "Len")->isEnabled());
        QVERIFY(r->itemEdit("begintime", "Hang")->isEnabled());
        QVERIFY(r->itemEdit("begintime", "Sx")->isEnabled());
    }

    void theRulesShowAtOnceAndKeepTheSettingsProgramsColumns()
    {
        TestDatabase t;
        FakeMessages messages;
        QVERIFY(exec(t.db(), "delete from kfxtsz"));
        // True is stored as -1 here, and both roundings are set although the page allows one.
        // cyxtsz_jz_qxd and cyxtsz_gy_min are there to show that the save keeps what it does not
        // change.
        QVERIFY(exec(t.db(), "insert into kfxtsz(cyxtsz_jz_round,cyxtsz_jz_trunc,cyxtsz_jz_qxd,cyxtsz_gy_min) "
                             "values(-1,-1,-1,'90')"));
        auto s = test::deskSession(t.db());
        int followed = 0;
        DeskServices services;
        services.optionsReloaded = [&] { ++followed; };
        SettingsWindow w(*s, services, nullptr, {});
        w.show();
        RulesPage* rules = w.rules;
        // both roundings stored: only truncation shows
        QVERIFY(rules->truncateAmountBox->isChecked());
        QVERIFY(!rules->roundAmountBox->isChecked());
        QVERIFY(rules->truncateDigitBox->isEnabled());
        // The two roundings exclude each other: ticking one must untick the other, so the state
        // with both set cannot be saved back.
        rules->roundAmountBox->click();
        QVERIFY(!rules->truncateAmountBox->isChecked());
        rules->cleaningAfterCheckoutBox->click();
        rules->manualAuditButton->click();
        rules->saveButton->click();
        QCOMPARE(messages.last(), QStringLiteral("保存成功！"));
        // The desk is told exactly once per save, and the session's options already hold the new
        // values when the test reads them, without a new login.
        QCOMPARE(followed, 1);
        QCOMPARE(s->options.cyxtsz_jz_ctzt, 1);
        QCOMPARE(s->options.cyxtsz_jz_round, 1);
        QCOMPARE(s->options.cyxtsz_jz_trunc, 0);
        QCOMPARE(s->options.cyxtsz_ys_fs, 0);
        // The window function adds the number of rows to the result. A save that inserted a second
        // row would give 2, and one that replaced the row would lose the -1 and the 90.
        QCOMPARE(scalar(t.db(), "select cyxtsz_jz_qxd||','||cyxtsz_gy_min||','||count(*) over () from kfxtsz"),
                 QStringLiteral("-1,90,1"));
    }

    void enterOnACategoryOpensItsWindow()
    {
        TestDatabase t;
        FakeMessages messages;
        // only categories 101 热菜 and 102 凉菜: the others' items and kitchen rules go to 101 first
        QVERIFY(exec(t.db(), "update cpzl set cpzl_lx='101' where cpzl_lx not in ('101','102')"));
        QVERIFY(exec(t.db(), "delete from cpfamx where cpfamx_cpxl not in ('101','102')"));
        QVERIFY(exec(t.db(), "delete from cpxl where cpxl_bh not in ('101','102')"));
        QVERIFY(exec(t.db(), "update cpxl set cpxl_mc=case cpxl_bh when '101' then '热菜' else '凉菜' end"));
        // Each category has a section named by its code. Only the switch and the printer are
        // stored for 102, so the summary must fill in the rest from its defaults: the whole ticket
        // printed, the single items not.
        QVERIFY(IniFile(m_home->path() + "/kfFlCcdySet.ini").writeValues({{"102", "QyCcLxDy", "Y"}, {"102", "CcDyjmc", "cold"}}));
        auto s = test::deskSession(t.db());
        SettingsWindow w(*s, DeskServices{}, nullptr, {"cold"});
        w.show();
        TicketPage* page = w.dishCheck;
        QStringList opened;
        // Replaces the modal display and takes over the window, so it has to delete it. The texts
        // are noted first, since the labels go with the window.
        page->setWindowOpener([&](QWidget* window) {
            auto* c = qobject_cast<CategoryTicketWindow*>(window);
            opened << window->windowTitle() << c->codeLabel->text() << c->nameLabel->text();
            delete window;
        });
        page->mode->setCurrentIndex(2);
        QCOMPARE(page->categories->rowCount(), 2);
        // Row 1 is category 102, the one with stored settings. Moving the current cell is enough
        // to refresh the summary beside the table.
        page->categories->setCurrentCell(1, 0);
        QCOMPARE(page->summaryPrinted->text(), QStringLiteral("打印"));
        QCOMPARE(page->summaryPrinter->text(), QStringLiteral("cold"));
        QCOMPARE(page->summaryWhole->text(), QStringLiteral("打印"));
        QCOMPARE(page->summaryItems->text(), QStringLiteral("不打印"));
        QTest::keyClick(page->categories, Qt::Key_Return);
        // Exactly three texts also means that Return opened the window once and not twice.
        QCOMPARE(opened, QStringList({"划菜单分类打印设置", "102", "凉菜"}));
    }

    void aCategorysBarcodeIsWrittenBackAsRead()
    {
        TestDatabase t;
        FakeMessages messages;
        // The settings are written before the window is built, as it reads them then. The printer
        // model is stored too, and with it the barcode box must be offered and not hidden.
        QVERIFY(IniFile(m_home->path() + "/kfFlHcdySet.ini")
                    .writeValues({{"101", "QyHcLxDy", "Y"}, {"101", "HcDyjmc", "hot"}, {"101", "HcDyPpxh", "厨宝CB-800"},
                                  {"101", "HcDyTm", "Y"}}));
        CategoryTicketWindow w(TicketKind::Kitchen, "101", "热菜", t.db(), {"hot", "cold"});
        w.show();
        QVERIFY(w.optionsPanel->isEnabled());
        QVERIFY(!w.barcodeBox->isHidden());
        QVERIFY(w.barcodeBox->isChecked());
        // In this window F9 saves and closes: the result turns to Accepted and no message appears.
        QTest::keyClick(&w, Qt::Key_F9);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        const IniFile ini(m_home->path() + "/kfFlHcdySet.ini");
        QCOMPARE(ini.readString("101", "HcDyTm"), QStringLiteral("Y"));
        // Four keys went in and fourteen come out, so a save writes the category's full set and
        // not only what was there. A new option changes this number.
        QCOMPARE(ini.readSection("101").size(), 14);
        QVERIFY(messages.texts().isEmpty());
    }

    void aCategoryWindowClosedWithEscWritesNothing()
    {
        TestDatabase t;
        FakeMessages messages;
        CategoryTicketWindow w(TicketKind::DishCheck, "101", "热菜", t.db(), {});
        w.show();
        // The options are locked while printing is off for the category, as it is here without a
        // file. In the test before, the stored Y unlocked them.
        QVERIFY(!w.optionsPanel->isEnabled());
        QCOMPARE(w.feedLinesEdit->text(), QStringLiteral("6"));
        w.printingBox->click();
        // F9 is refused because printing is now on and there is no printer to name. The window
        // must stay open, so Esc below still has something to close.
        QTest::keyClick(&w, Qt::Key_F9);
        // no printer to choose: refused
        QCOMPARE(messages.texts(), QStringList{"请指定打印机！"});
        QTest::keyClick(&w, Qt::Key_Escape);
        QCOMPARE(w.result(), int(QDialog::Rejected));
        // A dialog's result is Rejected until it is accepted, so the missing file is what shows
        // that neither the refused F9 nor Esc wrote anything.
        QVERIFY(!QFileInfo::exists(m_home->path() + "/kfFlCcdySet.ini"));
    }

    void theCopiesAreCheckedOnLeaving()
    {
        TestDatabase t;
        FakeMessages messages;
        auto s = test::deskSession(t.db());
        SettingsWindow w(*s, DeskServices{}, nullptr, {});
        w.show();
        // Focus changes reach the fields only while their window is active. Without the wait,
        // leaving the copies field might not be noticed and the check would never run.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The field lies in the panel that mode 0 hides, and a hidden field cannot take the focus.
        choose(w.receipt->printModeBox, 1);
        w.receipt->copiesEdit->setFocus();
        w.receipt->copiesEdit->setText("0");
        // Moving on sets off the check: 0 copies is refused and the focus goes back to the field,
        // so the header never keeps it.
        w.receipt->headerEdit->setFocus();
        QCOMPARE(messages.texts(), QStringList{"【打印份数】请输入大于零的整数数字！"});
        QVERIFY(w.receipt->copiesEdit->hasFocus());
        messages.clear();
        // A valid number is needed first, otherwise the focus would be sent back again and the
        // feed lines could not be tried.
        w.receipt->copiesEdit->setText("2");
        w.receipt->feedLinesEdit->setFocus();
        // Zero is a proper value for the feed lines, unlike for the copies, so leaving this field
        // must stay silent.
        w.receipt->feedLinesEdit->setText("0");
        w.receipt->headerEdit->setFocus();
        QVERIFY(messages.texts().isEmpty());
    }
};

// As the test class is declared in this source file, the moc output included below must stay,
// after the class, for its meta-object code to be compiled.
LUME_TEST_MAIN(SettingsWindowTest)
#include "test_settingswindow.moc"
