// The "+" beside a list of an editor: it opens the add dialog of that list's
// table, the list is read again, and the row just made is the one chosen.
// A "+" whose dialog saves nothing leaves the list on its first entry.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

#include "settings/catalogue/ui/itemeditor.h"
#include "settings/catalogue/ui/materialspage.h"
#include "settings/catalogue/ui/menuspage.h"
#include "settings/domain/settingssession.h"
#include "settings/members/ui/membersettingspage.h"
#include "settings/shell/settingsstart.h"
#include "settings/staff/ui/businesspointspage.h"
#include "settings/staff/ui/staffpages.h"
#include "settings/venue/ui/venuelayoutpage.h"
#include "settings/tests/settingsfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::settings;

// Drives the "+" buttons of the editors without a user. Each data row carries a Host that builds
// an editor, the object names of its button and list, and the texts for the add dialog. The editor
// passes that dialog to its opener, where the test fills and saves it, or deletes it unsaved,
// before the click returns; the list is checked afterwards. Both metatype declarations let their
// types be held in a QVariant, which QtTest needs of a type used as a data column.
Q_DECLARE_METATYPE(lume::Department)

using Fields = QMap<QString, QString>;
using PlusOpener = std::function<void(QWidget*)>;
// An editor with a "+", made with the opener its add dialogs go through.
using Host = std::function<QDialog*(SettingsSession&, const PlusOpener&)>;
Q_DECLARE_METATYPE(Host)

template <class Dialog, class... Args>
Host host(Args... args)
{
    // The arguments are captured by copy because the Host outlives this call: it is stored in a
    // data row and run later, when the test function fetches it.
    return [=](SettingsSession& s, const PlusOpener& opener) -> QDialog* {
        auto* d = new Dialog(s, args...);
        d->opener = opener;
        return d;
    };
}

namespace {

// The add dialog's fields filled (objectName -> text) and saved; a menu
// gets the item `menuItem`, since a menu is saved with one item at least.
void fillAndSave(QWidget* dialog, const Fields& fields, const QString& menuItem = {})
{
    // A failed check leaves only this helper, not the test that called it. The dialog then stays
    // unsaved, and the caller goes on to delete it and run its own checks.
    for (auto f = fields.begin(); f != fields.end(); ++f) {
        auto* edit = dialog->findChild<QLineEdit*>(f.key());
        QVERIFY2(edit, qPrintable(f.key()));
        edit->setText(f.value());
    }
    // For a dialog other than a menu the cast gives null and `menuItem` is ignored.
    if (auto* menu = qobject_cast<MenuDialog*>(dialog)) {
        QVERIFY2(menu->tickItem(menuItem), qPrintable(menuItem));
        menu->addTicked();
    }
    // The dialog is known here only as a QWidget, so the slot is called by name. The check fails
    // when there is no such slot; a save that refuses its input still passes and shows up in the
    // messages the test reads later.
    QVERIFY(QMetaObject::invokeMethod(dialog, "save"));
}

} // namespace

// QtTest runs init() and cleanup() around every data row, so each row starts on its own database
// and a name added by one row cannot be a duplicate in the next.
class TestAddDialogs : public lume::settings::testing::SettingsTestCase {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void plusChoosesTheRowJustMade_data();
    void plusChoosesTheRowJustMade();
    void itemPlanPlusFollowsTheTimedBox();
    void cancelledAddLeavesTheFirstEntry();
};

void TestAddDialogs::init()
{
    // A failed openSession() has already failed the test and leaves m_session null, so it must not
    // be dereferenced below.
    if (!openSession()) return;
    installAddDialogs(*m_session);
}

void TestAddDialogs::cleanup()
{
    closeSession();
}

void TestAddDialogs::plusChoosesTheRowJustMade_data()
{
    QTest::addColumn<Host>("editor");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QString>("shown");
    // The field sets differ in where the code goes (none, ebh, ebm or EtCpbh), as the dialogs name
    // their edits differently. The new row's name is the same in all of them, so every row expects
    // the same text.
    const Fields named = {{QStringLiteral("emc"), QStringLiteral("新增项")}};
    const Fields coded = {{QStringLiteral("ebh"), QStringLiteral("99")}, {QStringLiteral("emc"), QStringLiteral("新增项")}};
    const Fields department = {{QStringLiteral("ebm"), QStringLiteral("99")}, {QStringLiteral("emc"), QStringLiteral("新增项")}};
    const Fields menu = {{QStringLiteral("EtCpbh"), QStringLiteral("9001")}, {QStringLiteral("EtCpmc"), QStringLiteral("新增项")}};
    // Shared by several rows, yet each run gets its own dialog, since a Host is a factory and not
    // an editor.
    const Host roomType = host<VenueTypeDialog>(Department::Rooms, EditMode::Add);
    QTest::newRow("room type's menu") << roomType << "Button5" << "ecp" << "TFzjcp" << menu << "新增项";
    QTest::newRow("table type's menu") << host<VenueTypeDialog>(Department::Dining, EditMode::Add) << "Button5" << "ecp"
                                       << "TFzjcp" << menu << "新增项";
    QTest::newRow("room type's discount plan") << roomType << "Button10" << "eyhfa" << "Tfzjyh" << named << "新增项";
    QTest::newRow("tag type's discount plan") << host<VenueTypeDialog>(Department::Recreation, EditMode::Add) << "Button10"
                                              << "eyhfa" << "Tfzjyh" << named << "新增项";
    QTest::newRow("room type's service fee")
        << roomType << "Button7" << "efwf" << "Tfzjfwfy"
        << Fields{{QStringLiteral("emc"), QStringLiteral("新增项")}, {QStringLiteral("eje"), QStringLiteral("10")}} << "新增项";
    QTest::newRow("room type's hourly plan") << roomType << "Button9" << "ezdjf" << "Tfzdjf" << named << "新增项";
    QTest::newRow("room type's whole-day plan") << roomType << "Button8" << "eqtjf" << "Tfqtjf" << named << "新增项";
    // Written out rather than made by host() because the timed box has to be ticked: the hourly
    // plan's "+" is disabled without it and the click would do nothing.
    const Host item = [](SettingsSession& s, const PlusOpener& opener) -> QDialog* {
        auto* d = new ItemEditor(s, nullptr);
        d->opener = opener;
        d->timedBox->setChecked(true);
        return d;
    };
    QTest::newRow("item's unit") << item << "BtnAddDw" << "edw" << "Tfzjdw" << named << "新增项";
    QTest::newRow("item's hourly plan") << item << "BtnAddJffa" << "CBjffa" << "Tfzdjf" << named << "新增项";
    QTest::newRow("room's area") << host<VenueUnitDialog>(Department::Rooms, EditMode::Add) << "btnAddArea" << "eqy"
                                 << "Tfzjkfqy" << coded << "新增项";
    QTest::newRow("table's type") << host<VenueUnitDialog>(Department::Dining, EditMode::Add) << "btnAddType" << "elx"
                                  << "Tfctlx" << named << "新增项";
    QTest::newRow("staff type") << host<StaffDialog>(EditMode::Add) << "btnAddType" << "elx" << "Tfyglb" << named << "新增项";
    QTest::newRow("staff department") << host<StaffDialog>(EditMode::Add) << "btnAddDepartment" << "ebm" << "Tfzjbm"
                                      << department << "新增项";
    const Host point = host<BusinessPointDialog>(Department::Rooms, EditMode::Add);
    QTest::newRow("business point's department") << point << "btnAddDepartment" << "exzb" << "Tfzjbm" << department
                                                 << "新增项";
    QTest::newRow("business point's plan") << point << "btnAddPlan" << "ecp" << "Tfzjcpfa" << named << "新增项";
    QTest::newRow("member level's plan") << host<MemberLevelDialog>(EditMode::Add) << "Button1" << "comyhfa" << "Tfzjyh"
                                         << named << "新增项";
    const Host material = host<MaterialDialog>(true);
    QTest::newRow("material type") << material << "BtnAddLx" << "ComboBoxYllx" << "Tfzjwllx" << coded << "新增项";
    QTest::newRow("material unit") << material << "BtnAddDw" << "ComboBoxDw" << "Tfzjdw" << named << "新增项";
}

void TestAddDialogs::plusChoosesTheRowJustMade()
{
    QFETCH(Host, editor);
    QFETCH(QString, button);
    QFETCH(QString, list);
    QFETCH(QString, dialog);
    QFETCH(Fields, fields);
    QFETCH(QString, shown);
    QSqlQuery q(m_db->db());
    // Rows before the new one, so the first entry is not it (the demo may hold them already).
    QVERIFY(q.exec(QStringLiteral("insert into jjdw (jjdw_mc,jjdw_fw,jjdw_sx) values ('份','0',0),('瓶','0',1) "
                                  "on conflict (jjdw_mc) do nothing")));
    // Code 01 keeps clear of the 99 that the material type dialog is filled with.
    QVERIFY(q.exec(QStringLiteral("insert into wllx (wllx_bh,wllx_mc) values ('01','原料')")));
    // Fetched for every row, but used only by the menu dialogs; the lowest code will do, as any
    // existing item serves.
    const QString item = test::scalar(m_db->db(), QStringLiteral("select min(cpzl_bm) from cpzl"));
    QString opened;
    // The opener captures `opened`, `fields` and `item` by reference. They are declared before the
    // editor and so outlive it, and the editor is gone before cleanup() deletes the session, even
    // when a check returns early.
    std::unique_ptr<QDialog> host(editor(*m_session, [&](QWidget* w) {
        opened = w->objectName();
        fillAndSave(w, fields, item);
        delete w;
    }));
    auto* plus = host->findChild<QPushButton*>(button);
    QVERIFY(plus);
    // QPushButton::click() does nothing on a disabled button, so this tells a disabled "+" apart
    // from one that opens no dialog.
    QVERIFY(plus->isEnabled());
    plus->click();
    // `opened` stays empty when the opener was not called, which fails here too.
    QCOMPARE(opened, dialog);
    // Nothing refused (a production plan tells of its save).
    QStringList told = m_messages->texts();
    told.removeAll(QStringLiteral("保存成功！"));
    QVERIFY2(told.isEmpty(), qPrintable(told.join(u'\n')));
    // For this text to show, the list must have been read after the save and then moved to the new
    // row, so one comparison covers both steps.
    QCOMPARE(host->findChild<QComboBox*>(list)->currentText().trimmed(), shown);
}

// The plan's "+" follows the timed-item box, as the plan list does.
void TestAddDialogs::itemPlanPlusFollowsTheTimedBox()
{
    ItemEditor editor(*m_session, nullptr);
    auto* plus = editor.findChild<QPushButton*>(QStringLiteral("BtnAddJffa"));
    QVERIFY(plus);
    // Checked before the box is touched: the button must start out disabled and not merely react
    // to a change of the box.
    QVERIFY(!plus->isEnabled());
    editor.timedBox->setChecked(true);
    QVERIFY(plus->isEnabled());
    editor.timedBox->setChecked(false);
    QVERIFY(!plus->isEnabled());
}

void TestAddDialogs::cancelledAddLeavesTheFirstEntry()
{
    VenueTypeDialog types(*m_session, Department::Rooms, EditMode::Add);
    types.opener = [](QWidget* w) { delete w; };
    auto* box = types.findChild<QComboBox*>(QStringLiteral("eyhfa"));
    // Starting from the last entry makes the result mean something: with four entries the index
    // has to go from 3 back to 0. Left on the first entry, the list would pass without being
    // reset.
    box->setCurrentIndex(box->count() - 1);
    types.findChild<QPushButton*>(QStringLiteral("Button10"))->click();
    QCOMPARE(box->currentIndex(), 0);
}

LUME_TEST_MAIN(TestAddDialogs)
#include "test_adddialogs.moc"
