// The ticket-style designer driven through its controls against the seeded
// styles: loading, save, save as, delete, the checks before a write, and
// writes that fail or race leaving the rows whole.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <barrier>

#include "desk/printing/ticketstyles.h"
#include "desk/printing/ui/templatedesign.h"
#include "desk/printing/ui/ticketlayoutdesigner.h"
#include "foundation/db/failuremessage.h"
#include "hotel/layouts/layouts.h"
#include "testsupport/controls.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/stations.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk::printing;
using lume::test::exec;
using lume::test::clickButton;
using lume::test::control;
using lume::test::FakeMessages;
using lume::test::scalar;
using lume::test::TestDatabase;

namespace {

// The name has two blanks after 58. Styles are found by their exact name, so the spacing counts.
const QString k58 = QStringLiteral("58  mm小票样式");

// This helper and the next two find controls by object name and type, so renaming a control in the
// window breaks the tests that use it.
QLineEdit* edit(const QWidget& w, const char* name) { return control<QLineEdit>(w, name); }
QCheckBox* box(const QWidget& w, const char* name) { return control<QCheckBox>(w, name); }
TicketStyleList* list(const QWidget& w) { return control<TicketStyleList>(w, "cb_dyfm"); }

void choose(const QWidget& w, const QString& name)
{
    TicketStyleList* l = list(w);
    // An unknown name gives index -1, which clears the selection. A misspelt style therefore shows
    // up later as wrong values and not here.
    l->setCurrentIndex(l->findText(name));
}

// One style row as a text of every column, for comparing whole rows.
QString rowText(const QSqlDatabase& db, const QString& name)
{
    // The columns stand in a fixed order that the expected texts follow: the line length first,
    // then the Y/N switches, with a column's width right after its switch. Counted from 0, the
    // unit price is at 9 and its width at 10.
    return scalar(db, "select concat_ws('|', HcCcDyysHZFS, HcCcDyysDJLX, HcCcDyysXH, HcCcDyysZTH, HcCcDyysRS, "
                      "HcCcDyysSJ, HcCcDyysCZY, HcCcDyysXMMC, HcCcDyysXMKD, HcCcDyysDJ, HcCcDyysDJKD, HcCcDyysZHDJ, "
                      "HcCcDyysZHDJKD, HcCcDyysXFSL, HcCcDyysXFSLKD, HcCcDyysJE, HcCcDyysJEKD, HcCcDyysHHJE, "
                      "HcCcDyysHHJEKD, HcCcDyysKHYQ, HcCcDyysKHYQKD, HcCcDyysXTNZ, HcCcDyysMXBT, HcCcDyysDW, "
                      "HcCcDyysDWKD) from HcCcDyys where HcCcDyysYSMC = :a1",
                  {name});
}

QString logTexts(const QSqlDatabase& db)
{
    // The coalesce turns no rows into an empty text, which compares equal to QString(). Only
    // entries of this designer's type are read, so other log lines do not disturb the tests.
    return scalar(db, "select coalesce(string_agg(log_czy || '/' || log_lx || '/' || log_czd || '/' || log_soft || '/' "
                      "|| log_nr, ';' order by log_nr), '') from log where log_lx = '自定义幅面设置'");
}

// A style of the station's own: the 58 mm one's values with a line of 40.
void addOwnStyle(const QSqlDatabase& db, const QString& name)
{
    // The values go in by position and must follow the table's column order. A failed QVERIFY here
    // marks the test as failed but returns only from this helper, so the caller still runs on.
    QVERIFY(exec(db, "insert into HcCcDyys values (:a1, 40, 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 22, 'N', 0, 'N', 0, "
                     "'Y', 6, 'N', 0, 'N', 0, 'Y', 0, 'N', 'Y', 'Y', 4)",
                 {name}));
}

} // namespace

// Works mostly through the window: a test changes the seeded style table, opens the designer on
// it, operates the controls by name and compares messages, whole rows and log entries. Comparing
// the row, the log and the message together shows that a save either happened completely or not at
// all. The last tests call the save and delete functions directly where a window cannot provoke
// the case, as with an error just before the commit or two stations at once.
class TicketLayoutDesignerTest : public QObject {
    Q_OBJECT
private slots:
    // Opens on the first style with its values; choosing another loads it;
    // an unticked column's edit is empty and disabled until ticked.
    void opensAndLoadsStyles()
    {
        TestDatabase t;
        FakeMessages messages;
        // 888 and 01 are the account code and the site code, which turn up again in the log
        // entries of the later tests.
        TicketLayoutDesigner w(t.db(), "888", "01");
        QCOMPARE(w.windowTitle(), QStringLiteral("自定义打印幅面设计"));
        QStringList names;
        for (int i = 0; i < list(w)->count(); ++i) names << list(w)->itemText(i);
        QStringList expected = layoutNames();
        // Sorted on both sides, because this test asks only which styles are listed; their order
        // is checked in deleteStyle.
        names.sort();
        expected.sort();
        QCOMPARE(names, expected);
        QCOMPARE(list(w)->currentIndex(), 0);

        // Another style is chosen first, because choosing the one already current would cause no
        // change and load nothing.
        choose(w, QStringLiteral("120 mm小票样式"));
        choose(w, k58);
        QCOMPARE(edit(w, "E_dyzfgs")->text(), QStringLiteral("32"));
        QVERIFY(box(w, "CB_dyxmmc")->isChecked());
        QCOMPARE(edit(w, "E_dyxmmc")->text(), QStringLiteral("22"));
        QCOMPARE(edit(w, "E_dyxfsl")->text(), QStringLiteral("6"));
        QCOMPARE(edit(w, "Et_dw")->text(), QStringLiteral("4"));
        QVERIFY(!box(w, "CB_dydj")->isChecked());
        // The hidden column's edit is shown empty, not as the 0 that a hidden column stores for
        // its width.
        QCOMPARE(edit(w, "E_dydj")->text(), QString());
        QVERIFY(!edit(w, "E_dydj")->isEnabled());
        QVERIFY(box(w, "CB_dykhyq")->isChecked());
        QVERIFY(box(w, "CB_dymxbt")->isChecked());
        // Clicked near the left edge at half height, where the tick mark is. The centre of a wide
        // check box may lie beyond its text and miss.
        QTest::mouseClick(box(w, "CB_dydj"), Qt::LeftButton, {}, QPoint(4, box(w, "CB_dydj")->height() / 2));
        QVERIFY(edit(w, "E_dydj")->isEnabled());
        // widths take digits only
        edit(w, "E_dyzfgs")->clear();
        // Typed key by key, since setText would pass by any check on typing. Of 4a-0. only the 4
        // and the 0 get through, giving 40.
        QTest::keyClicks(edit(w, "E_dyzfgs"), "4a-0.");
        QCOMPARE(edit(w, "E_dyzfgs")->text(), QStringLiteral("40"));
        QVERIFY(messages.texts().isEmpty());
    }

    // Enter moves on in tab order: on a check box without ticking it, and
    // past a width edit that is disabled.
    void enterMovesOn()
    {
        TestDatabase t;
        FakeMessages messages;
        TicketLayoutDesigner w(t.db(), "888", "01");
        w.show();
        // Focus moves only in an active window, so the keys must wait for it.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        choose(w, k58);
        edit(w, "E_dyzfgs")->setFocus();
        QTest::keyClick(edit(w, "E_dyzfgs"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), box(w, "CB_dydjlx"));
        // The focus goes on to the next box, and the check further down shows that Enter left the
        // tick alone.
        QTest::keyClick(box(w, "CB_dydjlx"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), box(w, "CB_dysxh"));
        QVERIFY(box(w, "CB_dydjlx")->isChecked());
        // The 58 mm style hides the unit price, so its width edit is disabled and Enter has to
        // jump over it to the next check box.
        box(w, "CB_dydj")->setFocus();
        QTest::keyClick(box(w, "CB_dydj"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), box(w, "CB_dyzhdj"));
    }

    // The settings window's entry opens it on the session's database.
    void openedForTheSession()
    {
        TestDatabase t;
        FakeMessages messages;
        auto session = lume::test::deskSession(t.db());
        // Starts at -1, so that a callback that never found the window differs from an empty list.
        int listed = -1;
        // Queued before the call below blocks in exec(); it runs inside the dialog's own event
        // loop.
        QTimer::singleShot(0, [&listed] {
            auto* w = qobject_cast<TicketLayoutDesigner*>(QApplication::activeModalWidget());
            if (!w) return;
            listed = list(*w)->count();
            // Closes the dialog and so lets exec() return. The count is read first, as the window
            // is freed afterwards.
            clickButton(*w, "B_cx");
        });
        openTicketLayoutDesigner(nullptr, *session);
        QCOMPARE(listed, int(layoutNames().size()));
    }

    // Dropping the list down reads it again and keeps the name shown.
    void dropDownRefillsTheList()
    {
        TestDatabase t;
        FakeMessages messages;
        TicketLayoutDesigner w(t.db(), "888", "01");
        w.show();
        choose(w, QStringLiteral("80  mm小票样式"));
        // Added after the window has filled its list, so the name can appear only if the list is
        // read again.
        addOwnStyle(t.db(), QStringLiteral("新样式"));
        // Called directly in place of a click on the arrow; the refill has to happen inside this
        // call.
        list(w)->showPopup();
        list(w)->hidePopup();
        QVERIFY(list(w)->findText(QStringLiteral("新样式")) >= 0);
        QCOMPARE(list(w)->currentText(), QStringLiteral("80  mm小票样式"));
    }

    // With no style at all the save asks for a name.
    void emptyTableSaveAsksForAName()
    {
        TestDatabase t;
        FakeMessages messages;
        // Emptied before the window is built, because the constructor already reads the styles.
        QVERIFY(exec(t.db(), "delete from HcCcDyys"));
        TicketLayoutDesigner w(t.db(), "888", "01");
        w.show();
        QCOMPARE(list(w)->count(), 0);
        // The window is shown first, as a child of a hidden window always counts as not visible
        // and the check would prove nothing.
        QVERIFY(!control<QWidget>(w, "P_fmmc")->isVisible());
        // With no style chosen there is no row to update, so the click leads to the name panel and
        // not to an error.
        clickButton(w, "B_bc");
        QVERIFY(control<QWidget>(w, "P_fmmc")->isVisible());
        QVERIFY(messages.texts().isEmpty());
    }

    // A built-in style is never overwritten: its save opens the name panel.
    // A style of the station's own is updated in place; a hidden column's
    // width is stored as 0 whatever its edit holds; the cooking note's
    // width is always 0.
    void saveInPlace_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("updates");
        QTest::newRow("built in") << k58 << false;
        QTest::newRow("own style") << "我的样式" << true;
    }
    void saveInPlace()
    {
        QFETCH(QString, style);
        QFETCH(bool, updates);
        TestDatabase t;
        FakeMessages messages;
        addOwnStyle(t.db(), QStringLiteral("我的样式"));
        // Puts a width of 9 on the cooking note, so that the 0 expected after saving must have
        // been written by the save.
        QVERIFY(exec(t.db(), "update HcCcDyys set HcCcDyysKHYQKD = 9 where HcCcDyysYSMC = :a1", {style}));
        // Taken after that change, so for the built-in style the comparison also covers the 9
        // staying as it is.
        const QString before = rowText(t.db(), style);
        TicketLayoutDesigner w(t.db(), "888", "01");
        w.show();
        choose(w, style);
        edit(w, "E_dyzfgs")->setText(QStringLiteral("36"));
        // The style hides this column. Ticking the box and giving it a width must show up in the
        // row as Y|8.
        box(w, "CB_dyje")->setChecked(true);
        edit(w, "E_dyje")->setText(QStringLiteral("8"));
        box(w, "CB_dyxfsl")->setChecked(false);   // its edit still holds 6
        box(w, "CB_dysxh")->setChecked(false);
        clickButton(w, "B_bc");
        // For a built-in style the click must leave row and log alone and merely ask for a name.
        if (!updates) {
            QVERIFY(control<QWidget>(w, "P_fmmc")->isVisible());
            QVERIFY(messages.texts().isEmpty());
            QCOMPARE(rowText(t.db(), style), before);
            QCOMPARE(logTexts(t.db()), QString());
            return;
        }
        QCOMPARE(messages.texts(), QStringList{"保存成功"});
        // Traced from the own style: the length goes from 40 to 36, the third value is N for the
        // box unticked, the quantity is N|0 although its edit still held 6, the amount is Y|8, and
        // the cooking note is back at Y|0.
        QCOMPARE(rowText(t.db(), style),
                 QStringLiteral("36|Y|N|Y|Y|Y|Y|Y|22|N|0|N|0|N|0|Y|8|N|0|Y|0|N|Y|Y|4"));
        // The entry gives the account, the type, the site, the program and the text, joined with
        // slashes by logTexts.
        QCOMPARE(logTexts(t.db()), QStringLiteral("888/自定义幅面设置/01/客房前台/修改幅面[我的样式]"));
    }

    // The name typed is trimmed before it is used or checked. A name already taken, by a built-in
    // style or an own one, and a name of blanks alone are refused without writing, and the panel
    // stays open for another try.
    void saveAs_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");   // the new row's name; empty: none
        QTest::newRow("new name, blanks around") << "  小票48  " << "保存成功" << "小票48";
        QTest::newRow("a built-in name") << k58 << "打印样式【58  mm小票样式】已存在！" << "";
        QTest::newRow("an own style's name") << "我的样式" << "打印样式【我的样式】已存在！" << "";
        QTest::newRow("blanks only") << "   " << "请输入样式名称！" << "";
    }
    void saveAs()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        TestDatabase t;
        FakeMessages messages;
        addOwnStyle(t.db(), QStringLiteral("我的样式"));
        // The count shows a row added by mistake and the row text one overwritten, so a refused
        // name is checked against both.
        const QString rowsBefore = scalar(t.db(), "select count(*) from HcCcDyys");
        const QString ownBefore = rowText(t.db(), QStringLiteral("我的样式"));
        TicketLayoutDesigner w(t.db(), "888", "01");
        w.show();
        choose(w, k58);
        // Opens the name panel even though a style is chosen that could be copied from.
        clickButton(w, "B_lcw");
        QVERIFY(control<QWidget>(w, "P_fmmc")->isVisible());
        edit(w, "E_fmmc")->setText(typed);
        // Changed while the panel is already open: the new style must take the values shown at the
        // moment of confirming.
        box(w, "CB_dyhhje")->setChecked(true);
        edit(w, "E_dyhhje")->setText(QStringLiteral("7"));
        clickButton(w, "b_fmmcqd");
        QCOMPARE(messages.texts(), QStringList{message});
        QCOMPARE(rowText(t.db(), QStringLiteral("我的样式")), ownBefore);
        if (stored.isEmpty()) {
            QCOMPARE(scalar(t.db(), "select count(*) from HcCcDyys"), rowsBefore);
            QVERIFY(control<QWidget>(w, "P_fmmc")->isVisible());
            QCOMPARE(logTexts(t.db()), QString());
            return;
        }
        QVERIFY(!control<QWidget>(w, "P_fmmc")->isVisible());
        // The 58 mm style's own values, 32, 22, 6 and 4, with the net amount as Y|7 from the two
        // lines above. The built-in style itself serves only as the source.
        QCOMPARE(rowText(t.db(), stored), QStringLiteral("32|Y|Y|Y|Y|Y|Y|Y|22|N|0|N|0|Y|6|N|0|Y|7|Y|0|N|Y|Y|4"));
        QCOMPARE(logTexts(t.db()),
                 QStringLiteral("888/自定义幅面设置/01/客房前台/修改幅面[58  mm小票样式]另存为[小票48]"));
        // the panel's own cancel hides it again
        clickButton(w, "B_lcw");
        clickButton(w, "b_fmmcqx");
        QVERIFY(!control<QWidget>(w, "P_fmmc")->isVisible());
    }

    // The first failing check stops the save with its message and the focus
    // on its edit; an unticked column is not checked.
    void checksBeforeWriting_data()
    {
        QTest::addColumn<QString>("boxName");   // ticked first; empty: none
        QTest::addColumn<QString>("editName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // A single blank counts as empty, so it gets the message for a missing length and not the
        // one for a bad number.
        QTest::newRow("line length empty") << "" << "E_dyzfgs" << " " << "请设置打印样式每行总长度！";
        // 99999999999 consists of digits but is larger than a 32-bit integer can hold
        // (2147483647), so it fails as a number.
        QTest::newRow("line length too big") << "" << "E_dyzfgs" << "99999999999"
                                             << "样式每行打印字符个数必须为整数数值,请重新设置";
        QTest::newRow("unit price empty") << "CB_dydj" << "E_dydj" << "" << "请设置【单价】长度！";
        QTest::newRow("quantity empty") << "CB_dyxfsl" << "E_dyxfsl" << "" << "请设置【消费数量】长度！";
        QTest::newRow("unit not a number") << "CB_dydw" << "Et_dw" << "99999999999" << "【单位】长度设置必须为整数！";
        QTest::newRow("net amount empty") << "CB_dyhhje" << "E_dyhhje" << "" << "请设置【惠后金额】长度！";
        // The same empty edit that is refused when its box is ticked passes here, because the
        // column is hidden.
        QTest::newRow("unticked column empty") << "" << "E_dydj" << "" << "保存成功";
    }
    void checksBeforeWriting()
    {
        QFETCH(QString, boxName);
        QFETCH(QString, editName);
        QFETCH(QString, text);
        QFETCH(QString, message);
        TestDatabase t;
        FakeMessages messages;
        addOwnStyle(t.db(), QStringLiteral("我的样式"));
        const QString before = rowText(t.db(), QStringLiteral("我的样式"));
        TicketLayoutDesigner w(t.db(), "888", "01");
        w.show();
        w.activateWindow();
        // The last check asks for the focused control, which is dependable only while the window
        // is active.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        choose(w, QStringLiteral("我的样式"));
        // Ticked before the text is set, since the width of a hidden column is not checked at all.
        if (!boxName.isEmpty()) box(w, qPrintable(boxName))->setChecked(true);
        edit(w, qPrintable(editName))->setText(text);
        clickButton(w, "B_bc");
        QCOMPARE(messages.texts(), QStringList{message});
        if (message == u"保存成功") {
            // Sections 9 and 10 of the row text are the unit price's switch and width, stored as N
            // and 0.
            QCOMPARE(rowText(t.db(), QStringLiteral("我的样式")).section(u'|', 9, 10), QStringLiteral("N|0"));
            return;
        }
        QCOMPARE(messages.shown().first().icon, MsgIcon::Information);
        // The refusal must come before any part of the row is written.
        QCOMPARE(rowText(t.db(), QStringLiteral("我的样式")), before);
        QCOMPARE(QApplication::focusWidget(), edit(w, qPrintable(editName)));
    }

    // Built-in styles are refused after the question; No deletes nothing;
    // an own style goes and its neighbour (before it, or after the first)
    // is shown.
    void deleteStyle_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("deleted");
        // The question comes first even for a built-in style, and the refusal follows only after
        // Yes.
        QTest::newRow("built in") << k58 << int(MsgYes)
                                  << QStringList{"确定要删除打印样式【58  mm小票样式】吗？", "此打印样式为系统内置项,不允许删除"}
                                  << false;
        QTest::newRow("answered no") << "甲样式" << int(MsgNo) << QStringList{"确定要删除打印样式【甲样式】吗？"} << false;
        QTest::newRow("own, last in the list") << "甲样式" << int(MsgYes)
                                                << QStringList{"确定要删除打印样式【甲样式】吗？", "删除成功!"} << true;
        QTest::newRow("own, further up") << "乙样式" << int(MsgYes)
                                           << QStringList{"确定要删除打印样式【乙样式】吗？", "删除成功!"} << true;
    }
    void deleteStyle()
    {
        QFETCH(QString, style);
        QFETCH(int, answer);
        QFETCH(QStringList, messages);
        QFETCH(bool, deleted);
        TestDatabase t;
        FakeMessages shown;
        // The answer has to be waiting before the click, because the question is asked during it.
        shown.queueAnswers({answer});
        // Stored before the built-in ones, listed by name all the same
        QVERIFY(exec(t.db(), "create temporary table keep as select * from HcCcDyys"));
        // The table is emptied and filled again with the own styles first, so a list that merely
        // followed the order of insertion would differ from one ordered by name.
        QVERIFY(exec(t.db(), "delete from HcCcDyys"));
        addOwnStyle(t.db(), QStringLiteral("甲样式"));
        addOwnStyle(t.db(), QStringLiteral("乙样式"));
        QVERIFY(exec(t.db(), "insert into HcCcDyys select * from keep"));
        TicketLayoutDesigner w(t.db(), "888", "01");
        w.show();
        QStringList shownNames;
        for (int i = 0; i < list(w)->count(); ++i) shownNames << list(w)->itemText(i);
        // The expected order is asked of the database and not sorted in Qt, as the two may order
        // Chinese names differently.
        QCOMPARE(shownNames.join(u','),
                 scalar(t.db(), "select string_agg(HcCcDyysYSMC, ',' order by HcCcDyysYSMC) from HcCcDyys"));
        // The position before the deletion, needed below to work out which neighbour should be
        // shown.
        const int at = list(w)->findText(style);
        choose(w, style);
        // what the neighbour shows, to tell it was loaded
        QVERIFY(exec(t.db(), "update HcCcDyys set HcCcDyysHZFS = 44 where HcCcDyysYSMC <> :a1", {style}));
        clickButton(w, "B_sc");
        QCOMPARE(shown.texts(), messages);
        QCOMPARE(scalar(t.db(), "select count(*) from HcCcDyys where HcCcDyysYSMC = :a1", {style}),
                 deleted ? QStringLiteral("0") : QStringLiteral("1"));
        if (!deleted) {
            QCOMPARE(list(w)->currentText(), style);
            QCOMPARE(logTexts(t.db()), QString());
            return;
        }
        QCOMPARE(logTexts(t.db()), QStringLiteral("888/自定义幅面设置/01/客房前台/删除幅面[%1]").arg(style));
        QCOMPARE(list(w)->findText(style), -1);
        // The style above it is shown in its place (the next one when it was first).
        QCOMPARE(list(w)->currentText(), shownNames.value(at > 0 ? at - 1 : 1));
        QCOMPARE(edit(w, "E_dyzfgs")->text(), QStringLiteral("44"));
    }

    // A style deleted at another station since it was loaded is not saved
    // (nor recreated), and the operator is told.
    void savingAStyleDeletedElsewhereIsRefused()
    {
        TestDatabase t;
        FakeMessages messages;
        addOwnStyle(t.db(), QStringLiteral("我的样式"));
        TicketLayoutDesigner w(t.db(), "888", "01");
        w.show();
        // The style is loaded before its row is removed, so the window still holds values it could
        // save.
        choose(w, QStringLiteral("我的样式"));
        QVERIFY(exec(t.db(), "delete from HcCcDyys where HcCcDyysYSMC = :a1", {QStringLiteral("我的样式")}));
        clickButton(w, "B_bc");
        QCOMPARE(messages.texts(), QStringList{ticketMsg::gone(QStringLiteral("我的样式"))});
        // A count of 0 shows that the save did not put the row back by inserting it.
        QCOMPARE(scalar(t.db(), "select count(*) from HcCcDyys where HcCcDyysYSMC = :a1", {QStringLiteral("我的样式")}),
                 QStringLiteral("0"));
        QCOMPARE(logTexts(t.db()), QString());
    }

    // A write the database refuses, or a failure after its last statement,
    // leaves the rows and the log as they were and says so.
    void failedWritesKeepTheRows_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<bool>("throwAtEnd");   // else a statement is refused
        for (const char* write : {"save", "save as", "delete"}) {
            // Each of the three writes is tried in both ways, which makes six rows.
            QTest::addRow("%s, refused", write) << write << false;
            QTest::addRow("%s, thrown at the end", write) << write << true;
        }
    }
    void failedWritesKeepTheRows()
    {
        QFETCH(QString, write);
        QFETCH(bool, throwAtEnd);
        TestDatabase t;
        FakeMessages messages;
        addOwnStyle(t.db(), QStringLiteral("我的样式"));
        // Joins each style's name with its line length, so a row added, removed or given the new
        // length of 50 changes this text.
        const QString all = QStringLiteral("select string_agg(HcCcDyysYSMC || HcCcDyysHZFS, ',' order by 1) from HcCcDyys");
        const QString before = scalar(t.db(), all);
        // The rule replaces the chosen kind of statement with a division by zero, so the database
        // itself reports an error. It is made for the one statement the write under test depends
        // on.
        if (!throwAtEnd)
            QVERIFY(exec(t.db(), QStringLiteral("create rule refuse_style as on %1 to HcCcDyys do instead select 1/0")
                                     .arg(write == u"save" ? "update" : write == u"save as" ? "insert" : "delete")));
        // The hook runs after the last statement and throws. By then the row and the log have been
        // written within the transaction, so both must be rolled back.
        const auto beforeCommit = throwAtEnd ? lume::BeforeCommit([] { throw std::runtime_error("after the last"); })
                                             : lume::BeforeCommit();
        TicketStyleValues v;
        v.HZFS = 50;
        const TicketStyleAuthor author{"888", "01"};
        TicketStyleWrite w;
        // The functions are called directly, because this is where the hook can be handed in.
        if (write == u"save") w = saveTicketStyle(t.db(), author, QStringLiteral("我的样式"), v, beforeCommit);
        else if (write == u"save as") w = saveTicketStyleAs(t.db(), author, k58, QStringLiteral("新的"), v, beforeCommit);
        else w = deleteTicketStyle(t.db(), author, QStringLiteral("我的样式"), beforeCommit);
        QCOMPARE(w.result, TicketStyleWrite::Failed);
        // Both kinds of failure give the operator the same general text, not the database's or the
        // exception's own.
        QCOMPARE(w.error, kChangeFailed);
        QCOMPARE(scalar(t.db(), all), before);
        QCOMPARE(logTexts(t.db()), QString());
    }

    // Through the window a refused save says so and keeps the name panel.
    void failedSaveAsIsTold()
    {
        TestDatabase t;
        FakeMessages messages;
        // The same refusal as in the test before, this time met through the window's controls.
        QVERIFY(exec(t.db(), "create rule refuse_style as on insert to HcCcDyys do instead select 1/0"));
        TicketLayoutDesigner w(t.db(), "888", "01");
        w.show();
        clickButton(w, "B_lcw");
        edit(w, "E_fmmc")->setText(QStringLiteral("新的"));
        clickButton(w, "b_fmmcqd");
        QCOMPARE(messages.texts(), QStringList{kChangeFailed});
        // The panel stays open with the name in it, so the operator can try again.
        QVERIFY(control<QWidget>(w, "P_fmmc")->isVisible());
    }

    // Two stations saving a new style under one name at once: one saves, the
    // other is told the name exists; one row, one log line.
    void twoStationsSaveAsOneName()
    {
        TestDatabase t;
        // A race need not show at the first attempt, so it is repeated. The round's number goes
        // into the name, as a row left from an earlier round would make both stations fail.
        for (int round = 0; round < 5; ++round) {
            const QString name = QStringLiteral("同名%1").arg(round);
            // Holds both stations until the second has arrived, so that they save at nearly the
            // same time.
            std::barrier start(2);
            // Each station writes its own element, so no lock is needed. The results are read
            // after runStations has returned.
            TicketStyleWrite::Result results[2];
            lume::test::StationMessages messages;
            QVERIFY(lume::test::runStations(t, 2, [&](int i, QSqlDatabase db) {
                TicketStyleValues v;
                // The two stations send different lengths, 30 and 31, as two operators with
                // different designs would.
                v.HZFS = 30 + i;
                start.arrive_and_wait();
                results[i] = saveTicketStyleAs(db, {"88" + QString::number(i), "01"}, k58, name, v).result;
            }));
            QList<TicketStyleWrite::Result> got{results[0], results[1]};
            // Which station wins is open, so the results are sorted. The comparison relies on Done
            // coming before Exists in the enum.
            std::sort(got.begin(), got.end());
            QCOMPARE(got, (QList<TicketStyleWrite::Result>{TicketStyleWrite::Done, TicketStyleWrite::Exists}));
            QCOMPARE(scalar(t.db(), "select count(*) from HcCcDyys where HcCcDyysYSMC = :a1", {name}),
                     QStringLiteral("1"));
            // The pattern matches entries ending in the new name in brackets, as the save-as text
            // does. A second entry would mean that the losing station had logged a save it did not
            // make.
            QCOMPARE(scalar(t.db(), "select count(*) from log where log_nr like :a1", {"%[" + name + "]"}),
                     QStringLiteral("1"));
        }
    }
};

LUME_TEST_MAIN(TicketLayoutDesignerTest)
#include "test_ticketlayoutdesigner.moc"
