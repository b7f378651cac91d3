// The member settings page: levels, points schemes and their left-out items,
// the top-up bonus mode and schemes, count cards and their items, driven
// through the page's controls; refusals, rows still named elsewhere, and
// dialogs whose lines stay their own until saved.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "foundation/base/messageservice.h"
#include "foundation/ui/itempicker.h"
#include "foundation/ui/rowsmodel.h"
#include "hotel/rights/rightsmap.h"
#include "settings/domain/pages.h"
#include "settings/domain/settingssession.h"
#include "settings/members/membersettings.h"
#include "settings/members/ui/membersettingspage.h"
#include "settings/tests/settingsfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::settings;
using lume::test::exec;
using lume::test::insertRow;
using lume::test::scalar;

namespace {

// Looks a control up by its object name among all descendants of `w`. It warns with the name and
// returns null if there is none, so a caller has to check before using the result.
template <class T>
T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QLatin1String(name));
    if (!c) qWarning("no %s", name);
    return c;
}

// Chooses the picker's first item holding `search`.
void pickItem(ItemPicker* picker, const QString& search)
{
    picker->searchEdit->setText(search);
    // Fills the list for the new search text at once, so that `confirm` does not choose from the
    // list as it was before.
    picker->reload();
    picker->confirm();
}

} // namespace

// Tests the member rules from two sides. Some tests work the page as a user would, with an
// `opener` lambda that receives each dialog, fills it and presses its keys or buttons; others call
// the save and delete functions directly and check the returned `EditOutcome`. Both then read the
// tables with SQL, since a correct message alone does not prove that nothing was written. `init`
// leaves one discount plan and one points scheme in place before each test, and the expected
// counts and names depend on them.
class TestMemberSettings : public lume::settings::testing::SettingsTestCase {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void levelThroughThePage();
    // Supplies the rows for the slot of the same name without `_data`; Qt Test pairs the two by
    // name and runs `init` and `cleanup` around each row.
    void levelRefusals_data();
    void levelRefusals();
    void pointsSchemeWithLeftOutItems();
    void pointsRefusals_data();
    void pointsRefusals();
    void schemeLinesAreTheDialogsOwn();
    void namedRowsAreNotDeleted();
    void bonusMode();
    void bonusSchemes_data();
    void bonusSchemes();
    void countCardThroughThePage();
    void countCardRefusals();
    void countCardMinimum_data();
    void countCardMinimum();
    void typedFieldsRefused_data();
    void typedFieldsRefused();
    void bonusRatioPlaces_data();
    void bonusRatioPlaces();
    void keysFollowTheTab();
    void changesNeedTheMemberSettingsRight();
};

void TestMemberSettings::init()
{
    // Stops here if the session can't be opened, because the inserts below need its database.
    if (!openSession({.grant = lume::settings::testing::grantBasicSettings})) return;
    // The level test finds this plan by its name 九折 in the dialog and expects the key P9 in the
    // level's row.
    QVERIFY(insertRow(m_db->db(), "dzfa", {{"Dzfa_bh", "P9"}, {"Dzfa_mc", "九折"}, {"Dzfa_dzbl", "0.9"}}));
    // Because of this scheme, a test that refuses a new one expects a count of 1 in hyjf, not 0,
    // and 老积分 is a name already taken.
    QVERIFY(insertRow(m_db->db(), "hyjf", {{"hyjf_bh", "F1"}, {"Hyjf_mc", "老积分"}, {"Hyjf_zt", "Y"},
                                           {"Hyjf_jffs", "J"}, {"Hyjf_je", "100"}, {"Hyjf_cs", "1"}}));
}

void TestMemberSettings::cleanup()
{
    closeSession();
}

// Added with a plan and a scheme chosen by name; edited, the dialog shows
// them again and "不参与优惠" clears the plan.
void TestMemberSettings::levelThroughThePage()
{
    MemberSettingsPage page(*m_session);
    // Runs once for the addition and once for the edit. The code field is enabled only in the
    // first case, and that tells the two apart.
    page.opener = [&](QWidget* w) {
        auto* d = qobject_cast<MemberLevelDialog*>(w);
        QVERIFY(d);
        if (d->codeEdit->isEnabled()) {
            d->codeEdit->setText(QStringLiteral(" G1 "));
            d->nameEdit->setText(QStringLiteral("金卡"));
            // `findText` gives -1 when the name is missing, which would leave no choice in the
            // box; the check of the stored keys below would then fail.
            d->planBox->setCurrentIndex(d->planBox->findText(QStringLiteral("九折")));
            d->schemeBox->setCurrentIndex(d->schemeBox->findText(QStringLiteral("老积分")));
        } else {
            QCOMPARE(d->planBox->currentText(), QStringLiteral("九折"));
            QCOMPARE(d->schemeBox->currentText(), QStringLiteral("老积分"));
            // The first entry stands for taking no part, so index 0 in the boxes means none and
            // not the first real row.
            QCOMPARE(d->schemeBox->itemText(0), QStringLiteral("不参与积分"));
            d->planBox->setCurrentIndex(0);
        }
        QTest::keyClick(d->nameEdit, Qt::Key_F9);
    };
    page.buttons.value(QStringLiteral("Button1"))->click();
    // An empty list of messages shows that the save was not refused; it is checked first so that a
    // refusal is seen before the row is compared.
    QCOMPARE(m_messages->texts(), QStringList());
    // The dialog shows names but the row stores keys: 老积分 becomes F1 and 九折 becomes P9. The blanks
    // typed around G1 are gone.
    QCOMPARE(scalar(m_db->db(), "select hyjb_bh||'|'||hyjb_mc||'|'||hyjb_jffa||'|'||hyjb_dzfa||'|'||hyjb_mr from hyjb"),
             QStringLiteral("G1|金卡|F1|P9|N"));
    QCOMPARE(page.levelModel->rowCount(), 1);
    // The list shows the scheme's name, not the key F1 held in the row.
    QCOMPARE(page.levelModel->text(0, 2), QStringLiteral("老积分"));
    // No row is selected by the test, so this also relies on the page having the added level as
    // its current row.
    page.buttons.value(QStringLiteral("Button2"))->click();
    // Joining a null with `||` makes the whole text null in SQL, so `coalesce` lets a cleared plan
    // count as empty whether it is stored as null or as an empty text.
    QCOMPARE(scalar(m_db->db(), "select hyjb_jffa||'|'||coalesce(hyjb_dzfa,'') from hyjb"), QStringLiteral("F1|"));
    QCOMPARE(page.levelModel->text(0, 3), QString());
}

void TestMemberSettings::levelRefusals_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // Code and name of a single blank are treated as empty, and the message says which of the two
    // is missing.
    QTest::newRow("no code") << " " << "金卡" << "级别编号不能为空！";
    QTest::newRow("no name") << "G2" << " " << "级别名称不能为空！";
    // The name is new, so the refusal comes from the code alone: g1 is taken to be the same as the
    // saved G1.
    QTest::newRow("code taken, other case") << "g1" << "银卡" << "此会员类型已存在！不能重复添加。";
}

void TestMemberSettings::levelRefusals()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, message);
    // Gives the last row something to clash with, and makes 1 the expected count for all rows.
    QVERIFY(saveMemberLevel(*m_session, EditMode::Add, {QStringLiteral("G1"), QStringLiteral("金卡")}).ok());
    const EditOutcome r = saveMemberLevel(*m_session, EditMode::Add, {code, name});
    QCOMPARE(r.message, message);
    QCOMPARE(scalar(m_db->db(), "select count(*) from hyjb"), QStringLiteral("1"));
}

// A scheme of 1 point per 10.00 leaving out a category and an item: the
// same category twice is refused; removing a line and saving removes it.
void TestMemberSettings::pointsSchemeWithLeftOutItems()
{
    MemberSettingsPage page(*m_session);
    page.tabs->setCurrentIndex(MemberSettingsPage::Points);
    // Counts item dialogs over the whole test. The first two choose the same category and the
    // third chooses a single item, in step with the three clicks on the add button.
    int excludedDialogs = 0;
    // The scheme dialog opens item dialogs, and an item dialog opens the picker, while the outer
    // one is still being filled. The same lambda handles all three and is entered again from
    // within itself, so it sorts them by type.
    page.opener = [&](QWidget* w) {
        if (auto* d = qobject_cast<PointsSchemeDialog*>(w)) {
            // A new scheme has no name yet, while a scheme opened for editing shows the one it was
            // saved with.
            if (d->nameEdit->text().isEmpty()) {
                QCOMPARE(d->amountEdit->text(), QStringLiteral("100"));
                d->nameEdit->setText(QStringLiteral("十元一分"));
                d->amountEdit->setText(QStringLiteral("10"));
                d->pointsEdit->setText(QStringLiteral("1"));
                // Three clicks leave two lines, because the second repeats the first category and
                // is refused.
                for (int i = 0; i < 3; ++i) d->addLineButton->click();
                QCOMPARE(d->lineModel()->rowCount(), 2);
            } else {
                QCOMPARE(d->lineModel()->rowCount(), 2);
                // Row 1 is the item 1011, added after the category. Removing it must leave 115 as
                // the one line saved.
                d->lineGrid->selectRow(1);
                d->removeLineButton->click();
            }
            d->okButton->click();
        } else if (auto* d = qobject_cast<ExcludedItemDialog*>(w)) {
            ++excludedDialogs;
            if (excludedDialogs <= 2) {   // the category, then the same again
                d->categoryBox->setCurrentIndex(d->categoryBox->findText(QStringLiteral("小食品")));
            } else {
                // Switches from leaving out a category to leaving out a single item, which must
                // swap the category box for the item field.
                d->kindBox->setCurrentIndex(1);
                // `isVisibleTo` tells whether the field would show once the dialog does. Plain
                // `isVisible` would be false for a dialog that is not on screen.
                QVERIFY(!d->categoryBox->isVisibleTo(d) && d->itemEdit->isVisibleTo(d));
                d->pickButton->click();
                QCOMPARE(d->itemEdit->text(), QStringLiteral("毛巾"));
            }
            d->okButton->click();
            // After the refusal the dialog is still open and has added no line, so it has to be
            // dismissed for the outer dialog to go on.
            if (excludedDialogs == 2) {
                QCOMPARE(m_messages->last(), QStringLiteral("此不参与积分的项目已经存在！"));
                d->reject();
            }
        } else if (auto* picker = qobject_cast<ItemPicker*>(w)) {
            pickItem(picker, QStringLiteral("1011"));
        }
    };
    page.buttons.value(QStringLiteral("Button11"))->click();
    // The key is made when saving and isn't known beforehand, so the row is found by its name and
    // the key is used for the lines.
    const QString key = scalar(m_db->db(), "select hyjf_bh from hyjf where Hyjf_mc='十元一分'");
    QVERIFY(!key.isEmpty());
    // The last part is worked out from the typed numbers: an amount of 10 and 1 point give the
    // text 每消费10元积1分.
    QCOMPARE(scalar(m_db->db(), "select Hyjf_zt||'|'||Hyjf_jffs||'|'||Hyjf_jffsmc||'|'||Hyjf_je||'|'||Hyjf_cs||'|'||Hyjf_bz "
                                "from hyjf where hyjf_bh=:a1",
                    {key}),
             QStringLiteral("Y|J|按消费金额|10|1|每消费10元积1分"));
    // Sorted by Bjfsp_xmlx so that the order is fixed: the category line, type 0, comes before the
    // item line, type 1.
    QCOMPARE(scalar(m_db->db(), "select string_agg(Bjfsp_xmlx||'/'||Bjfsp_jflx||'/'||Bjfsp_xmbh, ',' order by Bjfsp_xmlx) "
                                "from bjfsp where Bjfsp_bh=:a1",
                    {key}),
             QStringLiteral("0/对菜类不积分/115,1/对菜品不积分/1011"));
    // The lines must not pass through the shared table bjfsptemp and be left there; the dialog
    // holds them until it is saved.
    QCOMPARE(scalar(m_db->db(), "select count(*) from bjfsptemp"), QStringLiteral("0"));
    // the page lists the scheme and, for the scheme clicked, what it leaves out
    QCOMPARE(page.schemeModel->rowCount(), 2);
    // The count belongs to the scheme current in the list. The older scheme has no lines, so 2
    // also shows that the new one is current.
    QCOMPARE(page.excludedCount->text(), QStringLiteral("不积分菜品数量:2"));
    QCOMPARE(page.excludedModel->text(0, 1), QStringLiteral("小食品"));

    page.buttons.value(QStringLiteral("Button12"))->click();
    QCOMPARE(scalar(m_db->db(), "select string_agg(Bjfsp_xmbh, ',') from bjfsp"), QStringLiteral("115"));
    QCOMPARE(page.excludedCount->text(), QStringLiteral("不积分菜品数量:1"));
    // Compares the whole list, so a further message from any step, the edit included, would fail
    // the test.
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("此不参与积分的项目已经存在！")});
}

void TestMemberSettings::pointsRefusals_data()
{
    // `kind` is the way points are earned and decides which fields are checked; `focus` names the
    // control the user is sent back to.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no name") << 0 << " " << "100" << "1" << "方式名称不能为空！" << "emc";
    QTest::newRow("amount 0") << 0 << "甲" << "0" << "1" << "消费金额有误！" << "eje";
    QTest::newRow("amount empty") << 2 << "甲" << "" << "1" << "消费金额有误！" << "eje";
    // 00 is refused like 0, so the check goes by the number and not by the text.
    QTest::newRow("points 0") << 2 << "甲" << "10" << "00" << "积分分值有误！" << "efz";
    // With kind 1 the points come from a field of their own, hence the focus on efz1 where the
    // other kinds give efz.
    QTest::newRow("visit points empty") << 1 << "甲" << "100" << "" << "积分分值有误！" << "efz1";
    // Everything but the name is acceptable here, and the name is that of the scheme put in by
    // `init`.
    QTest::newRow("name taken") << 1 << "老积分" << "100" << "6" << "此积分方式名称已存在！" << "emc";
}

void TestMemberSettings::pointsRefusals()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, amount);
    QFETCH(QString, points);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    PointsScheme s;
    s.kind = kind;
    s.name = name;
    s.amount = amount;
    s.points = points;
    // Both fields get the same value, so the row's kind alone decides which of them is examined.
    s.visitPoints = points;
    const EditOutcome r = savePointsScheme(*m_session, EditMode::Add, s, {});
    QCOMPARE(r.message, message);
    QCOMPARE(r.focus, focus);
    // The one scheme left is the one from `init`; none of the refused ones was added.
    QCOMPARE(scalar(m_db->db(), "select count(*) from hyjf"), QStringLiteral("1"));
}

// Two stations edit the same scheme: the first to save writes exactly the
// lines it shows; the other is told, and its lines do not replace them.
void TestMemberSettings::schemeLinesAreTheDialogsOwn()
{
    QVERIFY(insertRow(m_db->db(), "bjfsp", {{"Bjfsp_xh", "X1"}, {"Bjfsp_bh", "F1"}, {"Bjfsp_xmlx", "0"},
                                            {"Bjfsp_jflx", "对菜类不积分"}, {"Bjfsp_xmbh", "101"}}));
    PointsSchemeDialog first(*m_session, EditMode::Edit, QStringLiteral("F1"));
    // The dialog has an opener of its own, so it can be tested without the page.
    first.opener = [](QWidget* w) {
        auto* d = qobject_cast<ExcludedItemDialog*>(w);
        d->categoryBox->setCurrentIndex(d->categoryBox->findText(QStringLiteral("素菜")));
        d->okButton->click();
    };
    first.addLineButton->click();
    // The second line exists in this dialog alone; nothing has been saved yet.
    QCOMPARE(first.lineModel()->rowCount(), 2);
    // Opened while the first dialog holds an unsaved line. It must show the one saved line, and
    // opening it must not disturb the two lines of the first.
    PointsSchemeDialog second(*m_session, EditMode::Edit, QStringLiteral("F1"));
    QCOMPARE(second.lineModel()->rowCount(), 1);
    QCOMPARE(first.lineModel()->rowCount(), 2);
    second.lineGrid->selectRow(0);
    second.removeLineButton->click();
    // Saves an empty list, which removes the last line from the table and makes what the first
    // dialog loaded out of date.
    second.okButton->click();
    QCOMPARE(scalar(m_db->db(), "select count(*) from bjfsp"), QStringLiteral("0"));
    QCOMPARE(m_messages->texts(), QStringList());
    // The first dialog would write two lines. It is refused because the scheme has changed since
    // it was opened, and the count stays 0 instead of becoming 2.
    first.okButton->click();
    QCOMPARE(scalar(m_db->db(), "select count(*) from bjfsp"), QStringLiteral("0"));
    QCOMPARE(m_messages->last(), QStringLiteral("此积分方式已被其他站点修改，请重新打开后再修改！"));
}

// A level members hold, a scheme a level names and a count card a member
// holds are refused deletion; once free, each goes with its lines and one log row.
void TestMemberSettings::namedRowsAreNotDeleted()
{
    const QSqlDatabase db = m_db->db();
    QVERIFY(insertRow(db, "hyjb", {{"hyjb_bh", "G1"}, {"hyjb_mc", "金卡"}, {"hyjb_jffa", "F1"}}));
    QVERIFY(insertRow(db, "jsjc", {{"jsjc_bh", "C1"}, {"jsjc_mc", "十次卡"}, {"Jsjc_kkje", "100"}}));
    // One member holds both the level G1 and the card C1, so removing this row later frees the two
    // at once.
    QVERIFY(insertRow(db, "hy", {{"hy_bh", "M1"}, {"hy_mc", "王"}, {"hy_jbbh", "G1"}, {"hy_ckbh", "C1"}}));
    QVERIFY(insertRow(db, "jsjcmx", {{"jsjcmx_xh", "L1"}, {"jsjcmx_bh", "C1"}, {"jsjcmx_cpbh", "1018"}}));
    QVERIFY(insertRow(db, "bjfsp", {{"Bjfsp_xh", "X1"}, {"Bjfsp_bh", "F1"}, {"Bjfsp_xmlx", "0"}, {"Bjfsp_xmbh", "101"}}));

    QCOMPARE(deleteMemberLevel(*m_session, "G1", "金卡").message, QStringLiteral("此会员类型已有会员使用，不能删除！"));
    QCOMPARE(deletePointsScheme(*m_session, "F1", "老积分").message,
             QStringLiteral("此积分方式正在被会员级别使用，不能删除！"));
    QCOMPARE(deleteCountCard(*m_session, "C1", "十次卡").message,
             QStringLiteral("此计次计时卡已有会员使用，不能删除！"));
    // Reads as one level, one scheme, one card, one card line, one left-out line and no log row:
    // the refusals removed nothing and logged nothing.
    QCOMPARE(scalar(db, "select concat((select count(*) from hyjb),(select count(*) from hyjf),(select count(*) from jsjc),"
                        "(select count(*) from jsjcmx),(select count(*) from bjfsp),(select count(*) from log))"),
             QStringLiteral("111110"));

    QVERIFY(exec(db, "delete from hy"));
    // The level goes first because it names scheme F1; the scheme would be refused while G1 is
    // still there.
    QVERIFY(deleteMemberLevel(*m_session, "G1", "金卡").ok());
    QVERIFY(deletePointsScheme(*m_session, "F1", "老积分").ok());
    QVERIFY(deleteCountCard(*m_session, "C1", "十次卡").ok());
    // The last two zeros are the lines of the card and of the scheme, which have to go with their
    // owners.
    QCOMPARE(scalar(db, "select concat((select count(*) from hyjb),(select count(*) from hyjf),(select count(*) from jsjc),"
                        "(select count(*) from jsjcmx),(select count(*) from bjfsp))"),
             QStringLiteral("00000"));
    // Sorted by the log text, so the expected order is that of the names and not the order in
    // which the rows were deleted.
    QCOMPARE(scalar(db, "select string_agg(log_czy||'/'||log_lx||'/'||log_czd||'/'||log_soft||'/'||log_nr||'/'||log_xtbj, "
                        "',' order by log_nr) from log"),
             QStringLiteral("888/删除/1001/系统设置/删除名称为十次卡的计次计时信息./N,"
                            "888/删除/1001/系统设置/删除名称为老积分的服积分信息./N,"
                            "888/删除/1001/系统设置/删除名称为金卡的会员类型./N"));
}

// The mode row: inserted when missing with the ratio "1", "B" when both
// boxes are ticked, a ratio that is no number refused; other columns stay.
void TestMemberSettings::bonusMode()
{
    const QSqlDatabase db = m_db->db();
    // Has to come before the page is built, so that the page loads with no mode row and shows its
    // empty state.
    QVERIFY(exec(db, "delete from param"));
    MemberSettingsPage page(*m_session);
    page.tabs->setCurrentIndex(MemberSettingsPage::Bonus);
    QCOMPARE(page.ratioEdit->text(), QString());
    QVERIFY(!page.fixedRatioBox->isChecked() && !page.schemesBox->isChecked());
    page.fixedRatioBox->setChecked(true);
    page.schemesBox->setChecked(true);
    // F9 works from the grid too; the user need not be in one of the mode fields to save them.
    QTest::keyClick(page.bonusGrid, Qt::Key_F9);
    QCOMPARE(m_messages->last(), QStringLiteral("保存成功！"));
    // With one row, `max` simply returns its value. The ratio field was left empty and is stored
    // as 1, both boxes give B, and the unticked `editableBox` gives N.
    QCOMPARE(scalar(db, "select count(*)||'|'||max(param_zdff)||'|'||max(param_zdbl)||'|'||max(param_xg) from param"),
             QStringLiteral("1|B|1|N"));

    // Sets a column that belongs to another setting; it must still hold Y after the next save,
    // which would not be so if the row were written afresh.
    QVERIFY(exec(db, "update param set param_zdlb='Y'"));
    page.schemesBox->setChecked(false);
    page.editableBox->setChecked(true);
    // A comma is not taken as a decimal point, so 1,2 is refused while 1.2 is accepted.
    page.ratioEdit->setText(QStringLiteral("1,2"));
    page.buttons.value(QStringLiteral("Button8"))->click();
    QCOMPARE(m_messages->last(), QStringLiteral("折兑比例有误！"));
    page.ratioEdit->setText(QStringLiteral("1.2"));
    page.buttons.value(QStringLiteral("Button8"))->click();
    // The count of 1 shows that the existing row was updated. With the schemes box cleared the
    // mode changes from B to A.
    QCOMPARE(scalar(db, "select count(*)||'|'||max(param_zdff)||'|'||max(param_zdbl)||'|'||max(param_xg)||'|'||"
                        "max(param_zdlb) from param"),
             QStringLiteral("1|A|1.2|Y|Y"));
}

void TestMemberSettings::bonusSchemes_data()
{
    QTest::addColumn<QString>("paid");
    QTest::addColumn<QString>("credited");
    QTest::addColumn<QString>("message");
    // An empty message means that the scheme is to be saved; the test takes its branch from this.
    QTest::newRow("500 for 600") << "500" << "600" << "";
    QTest::newRow("paid 0") << "0" << "600" << "充值金额不能为0！";
    // Zero is recognised by value, so writing it with two digits doesn't get past the check.
    QTest::newRow("paid 00") << "00" << "600" << "充值金额不能为0！";
    // An empty amount gets the same message as zero.
    QTest::newRow("credited empty") << "500" << "" << "折兑金额不能为0！";
}

// Through the dialog; the rule the desk applies then credits the step.
void TestMemberSettings::bonusSchemes()
{
    QFETCH(QString, paid);
    QFETCH(QString, credited);
    QFETCH(QString, message);
    MemberSettingsPage page(*m_session);
    page.tabs->setCurrentIndex(MemberSettingsPage::Bonus);
    page.opener = [&](QWidget* w) {
        auto* d = qobject_cast<BonusSchemeDialog*>(w);
        // A new scheme starts with 1 as the amount paid, so the rows with zero overwrite a valid
        // value.
        QCOMPARE(d->paidEdit->text(), QStringLiteral("1"));
        d->nameEdit->setText(QStringLiteral("充500送100"));
        d->paidEdit->setText(paid);
        d->creditedEdit->setText(credited);
        QTest::keyClick(d->nameEdit, Qt::Key_F9);
    };
    // F5 opens the dialog, and the lambda fills and submits it before this call returns, so the
    // results can be checked right after.
    QTest::keyClick(page.bonusGrid, Qt::Key_F5);
    if (message.isEmpty()) {
        QCOMPARE(m_messages->texts(), QStringList());
        QCOMPARE(scalar(m_db->db(), "select zdff_mc||'|'||zdff_czje||'|'||zdff_zdjj from zdff"),
                 QStringLiteral("充500送100|500|600"));
        QCOMPARE(page.bonusModel->rowCount(), 1);
    } else {
        // Exactly one message is expected: the first fault found is reported and nothing else
        // follows it.
        QCOMPARE(m_messages->texts(), QStringList{message});
        QCOMPARE(scalar(m_db->db(), "select count(*) from zdff"), QStringLiteral("0"));
    }
}

// "Spa10": 10 uses of the foot bath per top-up; edited to hold no items.
void TestMemberSettings::countCardThroughThePage()
{
    MemberSettingsPage page(*m_session);
    page.tabs->setCurrentIndex(MemberSettingsPage::CountCards);
    // Handles the card dialog and the line dialog it opens in turn. The enabled code field again
    // marks an addition.
    page.opener = [&](QWidget* w) {
        if (auto* d = qobject_cast<CountCardDialog*>(w)) {
            if (d->codeEdit->isEnabled()) {
                d->codeEdit->setText(QStringLiteral("S10"));
                d->nameEdit->setText(QStringLiteral("Spa10"));
                d->minimumEdit->setText(QStringLiteral("300"));
                // Narrows the items on offer to one, so the add button can only mean item 1018.
                d->filterEdit->setText(QStringLiteral("足浴"));
                QCOMPARE(d->itemModel()->rowCount(), 1);
                // Opens the line dialog through this same lambda and returns when it is closed, so
                // the line can be counted on the next line.
                d->addButton->click();
                QCOMPARE(d->lineModel()->rowCount(), 1);
            } else {
                // The edit must load the saved line, with the quantity of 10 entered earlier,
                // before it is removed.
                QCOMPARE(d->lineModel()->text(0, 4), QStringLiteral("10"));
                d->lineGrid->selectRow(0);
                d->removeButton->click();
            }
            QTest::keyClick(d->nameEdit, Qt::Key_F9);
        } else if (auto* l = qobject_cast<CountCardLineDialog*>(w)) {
            QCOMPARE(l->codeLabel->text(), QStringLiteral("1018"));
            // The starting state of a line: counted, limited, and no days to fill in, since a line
            // that is counted does not use them.
            QVERIFY(l->countedBox->isChecked() && l->limitedBox->isChecked() && !l->daysEdit->isEnabled());
            l->quantityEdit->setText(QStringLiteral("10"));
            // Uses `click` as a user would; the field for the amount per swipe is enabled by it
            // and takes 2 afterwards.
            l->perSwipeBox->click();
            QVERIFY(l->perSwipeEdit->isEnabled());
            l->perSwipeEdit->setText(QStringLiteral("2"));
            l->okButton->click();
        }
    };
    page.buttons.value(QStringLiteral("Button10"))->click();
    QCOMPARE(m_messages->texts(), QStringList());
    QCOMPARE(scalar(m_db->db(), "select jsjc_bh||'|'||jsjc_mc||'|'||Jsjc_kkje||'|'||Jsjc_zt||'|'||Jsjc_ztbj from jsjc"),
             QStringLiteral("S10|Spa10|300|可用|0"));
    // From the two dialogs come 2 per swipe and 10 in total. The days are an empty text and not
    // null, as a null would make the whole joined result null.
    QCOMPARE(scalar(m_db->db(), "select jsjcmx_bh||'|'||jsjcmx_cpbh||'|'||jsjcmx_cpmc||'|'||Jsjcmx_jsjc||'|'||Jsjcmx_xsxc||'|'||"
                                "Jsjcmx_dcsl||'|'||Jsjcmx_zsl||'|'||Jsjcmx_ts||'|'||Jsjcmx_dcxz from jsjcmx"),
             QStringLiteral("S10|1018|中药足浴|JC|Y|2|10||Y"));
    QCOMPARE(page.cardModel->rowCount(), 1);
    QCOMPARE(page.cardItemModel->rowCount(), 1);
    // Edits the card just added and saves it without items, which is allowed; its line must go
    // from the table and from the list on the page.
    page.buttons.value(QStringLiteral("Button9"))->click();
    QCOMPARE(scalar(m_db->db(), "select count(*) from jsjcmx"), QStringLiteral("0"));
    QCOMPARE(page.cardItemModel->rowCount(), 0);
    // As with the points schemes, the lines stay in the dialog and leave nothing in the shared
    // table jsjcmxtemp.
    QCOMPARE(scalar(m_db->db(), "select count(*) from jsjcmxtemp"), QStringLiteral("0"));
}

void TestMemberSettings::countCardRefusals()
{
    const QSqlDatabase db = m_db->db();
    // An empty list of items is accepted, so the refusals that follow come from the card's own
    // fields.
    QVERIFY(saveCountCard(*m_session, EditMode::Add, {"S10", "Spa10", "300", 0}, {}).ok());
    QCOMPARE(saveCountCard(*m_session, EditMode::Add, {"s10", "别的卡", "300", 0}, {}).message, QStringLiteral("卡类编号不能重复！"));
    // On adding, a name already taken is answered with the message about the code. The edit
    // further down gets the one about the name.
    QCOMPARE(saveCountCard(*m_session, EditMode::Add, {"S11", "Spa10", "300", 0}, {}).message, QStringLiteral("卡类编号不能重复！"));
    QCOMPARE(saveCountCard(*m_session, EditMode::Add, {"S11", "Spa11", "", 0}, {}).message, QStringLiteral("开卡金额不能为空"));
    // An amount that isn't a number has its own message, different from the one for an empty field
    // just above.
    QCOMPARE(saveCountCard(*m_session, EditMode::Add, {"S11", "Spa11", "3x", 0}, {}).message, QStringLiteral("最低充值有误！"));
    // 0 is a valid minimum. The last value, 1, saves the card as 停用, where 0 gives 可用.
    QVERIFY(saveCountCard(*m_session, EditMode::Add, {"S11", "Spa11", "0", 1}, {}).ok());
    // Here S11 keeps its code and takes the name of S10, so the name is the clash and neither card
    // may change.
    QCOMPARE(saveCountCard(*m_session, EditMode::Edit, {"S11", "Spa10", "0", 1}, {}).message, QStringLiteral("卡类名称不能重复！"));
    // Two cards with their first names show that none of the four refused additions and not the
    // refused edit was written.
    QCOMPARE(scalar(db, "select string_agg(jsjc_bh||'/'||jsjc_mc||'/'||Jsjc_zt, ',' order by jsjc_bh) from jsjc"),
             QStringLiteral("S10/Spa10/可用,S11/Spa11/停用"));
}

// Every typed field of the member rules: a control character, a tab, a line
// break, a character GBK cannot hold, more than its column holds, a count
// that is no whole number: refused with the field named, nothing written.
void TestMemberSettings::typedFieldsRefused_data()
{
    // `editor` chooses the save function and `field` the one value replaced in an otherwise valid
    // record, so the expected message can come from that value alone.
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    // Two ordinary characters and one that GBK has no code for; used for the names of all four
    // kinds of record.
    const QString emoji = QStringLiteral("金卡\U0001F600");
    QTest::newRow("level code, control") << "level" << "code" << "G\u0001" << "级别编号含有不能保存的字符！";
    // One more than the 20 allowed; the names below are tried with 51 for a limit of 50.
    QTest::newRow("level code, too long") << "level" << "code" << QString(21, u'G') << "级别编号不能超过20个字符！";
    QTest::newRow("level name, tab") << "level" << "name" << "金\t卡" << "级别名称含有不能保存的字符！";
    QTest::newRow("level name, emoji") << "level" << "name" << emoji << "级别名称含有不能保存的字符！";
    // The limit counts characters, not bytes: 51 Chinese characters are refused for passing 50.
    QTest::newRow("level name, 51") << "level" << "name" << QString(51, u'金') << "级别名称不能超过50个字符！";
    QTest::newRow("scheme name, newline") << "scheme" << "name" << "十元\n一分" << "方式名称含有不能保存的字符！";
    QTest::newRow("scheme name, emoji") << "scheme" << "name" << emoji << "方式名称含有不能保存的字符！";
    QTest::newRow("scheme name, 51") << "scheme" << "name" << QString(51, u'积') << "方式名称不能超过50个字符！";
    // Amounts are limited by value, so 21 digits are reported as larger than 9999999999.99 and not
    // as too long a text.
    QTest::newRow("scheme amount, 21 digits") << "scheme" << "amount" << QString(21, u'1') << "消费金额不能大于9999999999.99！";
    QTest::newRow("scheme points, negative") << "scheme" << "points" << "-5" << "积分分值不能小于0！";
    // The text is not a number either, but the bad character is reported first.
    QTest::newRow("ratio, tab") << "ratio" << "ratio" << "1.\t2" << "折兑比例含有不能保存的字符！";
    // Unlike the amounts, the ratio is limited by length, 20 characters.
    QTest::newRow("ratio, 21 digits") << "ratio" << "ratio" << QString(21, u'1') << "折兑比例不能超过20个字符！";
    QTest::newRow("bonus name, control") << "bonus" << "name" << "充\u0001值" << "方案名称含有不能保存的字符！";
    QTest::newRow("bonus name, emoji") << "bonus" << "name" << emoji << "方案名称含有不能保存的字符！";
    QTest::newRow("bonus paid, 21 digits") << "bonus" << "paid" << QString(21, u'1') << "充值金额不能大于9999999999.99！";
    QTest::newRow("bonus credited, negative") << "bonus" << "credited" << "-600" << "折兑金额不能小于0！";
    QTest::newRow("card code, tab") << "card" << "code" << "S\t1" << "次卡编码含有不能保存的字符！";
    QTest::newRow("card name, emoji") << "card" << "name" << emoji << "次卡名称含有不能保存的字符！";
    QTest::newRow("card name, 51") << "card" << "name" << QString(51, u'卡') << "次卡名称不能超过50个字符！";
    QTest::newRow("card minimum, negative") << "card" << "minimum" << "-300" << "最低充值有误！";
    QTest::newRow("card minimum, 21 digits") << "card" << "minimum" << QString(21, u'1') << "最低充值不能大于9999999999.99！";
    // Faults in a line name the item as well as the field, because a card can hold several lines.
    QTest::newRow("item quantity abc") << "card" << "quantity" << "abc" << "次卡项目“中药足浴”的可刷数量有误！";
    QTest::newRow("item quantity -5") << "card" << "quantity" << "-5" << "次卡项目“中药足浴”的可刷数量有误！";
    // Uses are counted whole, so 2.5 is refused although it is a positive number.
    QTest::newRow("item quantity 2.5") << "card" << "quantity" << "2.5" << "次卡项目“中药足浴”的可刷数量有误！";
    QTest::newRow("item days, too large") << "card" << "days" << "99999999" << "次卡项目“中药足浴”的有效天数有误！";
    QTest::newRow("item per swipe, control") << "card" << "perSwipe" << "2\u0001" << "次卡项目“中药足浴”的单次刷卡可扣数量含有不能保存的字符！";
}

void TestMemberSettings::typedFieldsRefused()
{
    QFETCH(QString, editor);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    const QSqlDatabase db = m_db->db();
    // Joins the contents of the tables these editors write to into one text, so a single
    // comparison shows whether any of them changed. `concat_ws` skips nulls, which matters because
    // `string_agg` over an empty table gives null.
    const char* state = "select concat_ws('/',(select string_agg(hyjb_bh||hyjb_mc,',') from hyjb),"
                        "(select string_agg(hyjf_bh||Hyjf_mc||Hyjf_je||Hyjf_cs,',') from hyjf),"
                        "(select string_agg(coalesce(param_zdff,'')||coalesce(param_zdbl,''),',') from param),"
                        "(select string_agg(zdff_mc,',') from zdff),(select string_agg(jsjc_bh,',') from jsjc),"
                        "(select count(*) from jsjcmx),(select count(*) from bjfsp))";
    // Has to be read before the save; the tables are not empty at this point, as `init` has added
    // a scheme.
    const QString before = scalar(db, state);
    EditOutcome r;
    if (editor == u"level") {
        // Starts from a level that would be accepted. The conditional on the next line yields the
        // member itself, so the assignment replaces just the field under test.
        MemberLevel l{QStringLiteral("G1"), QStringLiteral("金卡")};
        (field == u"code" ? l.code : l.name) = value;
        r = saveMemberLevel(*m_session, EditMode::Add, l);
    } else if (editor == u"scheme") {
        PointsScheme p;
        p.name = QStringLiteral("十元一分");
        p.amount = QStringLiteral("10");
        (field == u"name" ? p.name : field == u"amount" ? p.amount : p.points) = value;
        r = savePointsScheme(*m_session, EditMode::Add, p, {});
    } else if (editor == u"ratio") {
        // The first flag chooses the fixed ratio, the mode in which the ratio counts.
        r = saveBonusSettings(*m_session, BonusSettings{true, false, value, false});
    } else if (editor == u"bonus") {
        BonusScheme b{QString(), QStringLiteral("充500得600"), QStringLiteral("500"), QStringLiteral("600")};
        (field == u"name" ? b.name : field == u"paid" ? b.paid : b.credited) = value;
        r = saveBonusScheme(*m_session, EditMode::Add, b);
    } else {
        CountCard c{QStringLiteral("S10"), QStringLiteral("Spa10"), QStringLiteral("300"), 0};
        CountCardItem item;
        item.itemCode = QStringLiteral("1018");
        item.itemName = QStringLiteral("中药足浴");
        item.quantity = QStringLiteral("10");
        item.days = QStringLiteral("0");
        // Switched on so that the amount per swipe is in use and its fault is reported.
        item.perSwipeLimit = true;
        item.perSwipe = QStringLiteral("2");
        if (field == u"code") c.code = value;
        if (field == u"name") c.name = value;
        if (field == u"minimum") c.minimum = value;
        if (field == u"quantity") item.quantity = value;
        if (field == u"days") item.days = value;
        if (field == u"perSwipe") item.perSwipe = value;
        r = saveCountCard(*m_session, EditMode::Add, c, {item});
    }
    QVERIFY(!r.ok());
    QCOMPARE(r.message, message);
    // Same text as before the call: the refusal left no part behind, such as a card without its
    // lines.
    QCOMPARE(scalar(db, state), before);
}

// The top-up ratio is kept at up to four places, applied exactly; more
// places are refused, not rounded.
void TestMemberSettings::bonusRatioPlaces_data()
{
    QTest::addColumn<QString>("ratio");
    QTest::addColumn<QString>("message");   // empty: kept as typed
    QTest::newRow("1.125") << "1.125" << "";
    QTest::newRow("1.005") << "1.005" << "";
    QTest::newRow("0.999") << "0.999" << "";
    QTest::newRow("four places") << "1.1255" << "";
    // Six places are typed, but the last three are zeros, so the value fits in four places. It is
    // accepted and stored as typed.
    QTest::newRow("trailing zeros") << "1.125000" << "";
    // Refused instead of being rounded to 1.1256, which would credit a different sum from the one
    // entered.
    QTest::newRow("five places") << "1.12555" << "折兑比例最多只能有4位小数！";
    QTest::newRow("not above zero") << "0" << "折兑比例有误！";
}

void TestMemberSettings::bonusRatioPlaces()
{
    QFETCH(QString, ratio);
    QFETCH(QString, message);
    const QSqlDatabase db = m_db->db();
    // Without this an existing row would still be found after a refusal, and the expected empty
    // result would fail.
    QVERIFY(exec(db, "delete from param"));
    const EditOutcome r = saveBonusSettings(*m_session, BonusSettings{true, false, ratio, false});
    QCOMPARE(r.message, message);
    QCOMPARE(r.ok(), message.isEmpty());
    // A refusal sends the user back to the ratio field; a successful save names no field.
    QCOMPARE(r.focus, message.isEmpty() ? QString() : QStringLiteral("EBL"));
    // The A of the fixed ratio mode followed by the ratio as text, so 1.125000 must not come back
    // as 1.125. `coalesce` turns the null for no rows into an empty text.
    QCOMPARE(scalar(db, "select coalesce(string_agg(param_zdff||param_zdbl,','),'') from param"),
             message.isEmpty() ? QStringLiteral("A") + ratio : QString());
}

// Renewals are made in multiples of the minimum: it is an amount of nought or more.
void TestMemberSettings::countCardMinimum_data()
{
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored");
    QTest::newRow("negative") << "-50" << "最低充值有误！" << "";
    // The smallest amount below zero, to show that the check does not round to whole units first.
    QTest::newRow("a fen below nought") << "-0.01" << "最低充值有误！" << "";
    // Zero is the lowest value accepted, and the row is stored with it.
    QTest::newRow("nought") << "0" << "" << "0";
    QTest::newRow("an amount") << "300" << "" << "300";
}

void TestMemberSettings::countCardMinimum()
{
    QFETCH(QString, minimum);
    QFETCH(QString, message);
    const EditOutcome r = saveCountCard(*m_session, EditMode::Add, {"S10", "Spa10", minimum, 0}, {});
    QCOMPARE(r.message, message);
    // `QTEST` compares with the column named stored of the current row. For the refused rows no
    // card exists, and `coalesce` makes that an empty text.
    QTEST(scalar(m_db->db(), "select coalesce(string_agg(Jsjc_kkje,','),'') from jsjc where jsjc_bh='S10'"), "stored");
}

// F5, F4, Del and F9 press the buttons of the tab shown; Del in a field deletes a character.
void TestMemberSettings::keysFollowTheTab()
{
    MemberSettingsPage page(*m_session);
    QStringList opened;
    // Notes which dialog was asked for and closes it at once, so a key press is checked without
    // saving anything.
    page.opener = [&](QWidget* w) {
        opened << w->objectName();
        static_cast<QDialog*>(w)->reject();
    };
    // The page starts on the levels tab, so F5 opens the level dialog without a tab being chosen.
    QTest::keyClick(page.levelGrid, Qt::Key_F5);
    page.tabs->setCurrentIndex(MemberSettingsPage::Points);
    QTest::keyClick(page.schemeGrid, Qt::Key_F4);   // the old scheme is focused
    QTest::keyClick(page.schemeGrid, Qt::Key_F9);   // nothing on this tab
    page.tabs->setCurrentIndex(MemberSettingsPage::CountCards);
    QTest::keyClick(page.cardGrid, Qt::Key_F5);
    page.tabs->setCurrentIndex(MemberSettingsPage::Bonus);
    page.ratioEdit->setText(QStringLiteral("12"));
    page.ratioEdit->setCursorPosition(0);
    // With the cursor before the 1, Del leaves 2. Had the tab's delete button taken the key, the
    // text would still be 12.
    QTest::keyClick(page.ratioEdit, Qt::Key_Delete);
    QCOMPARE(page.ratioEdit->text(), QStringLiteral("2"));
    // Three names for the four function keys pressed, in the order of the tabs: F9 on the points
    // tab opened nothing.
    QCOMPARE(opened, QStringList({"Tfzjjb", "Tfzjhyjf", "Tfzjjc"}));
    QCOMPARE(m_messages->texts(), QStringList());
}

// Without the member settings page's right no change goes through, whichever
// way it is called, and nothing is written.
void TestMemberSettings::changesNeedTheMemberSettingsRight()
{
    const QSqlDatabase db = m_db->db();
    // The level, the bonus scheme and the card give the edits and deletions real targets, so a
    // missing row can't be the cause of a refusal.
    QVERIFY(insertRow(db, "hyjb", {{"hyjb_bh", "G1"}, {"hyjb_mc", "金卡"}}));
    QVERIFY(insertRow(db, "zdff", {{"zdff_bh", "Z1"}, {"zdff_mc", "充五百"}, {"zdff_czje", "500"}, {"zdff_zdjj", "600"}}));
    QVERIFY(insertRow(db, "jsjc", {{"jsjc_bh", "C1"}, {"jsjc_mc", "十次卡"}, {"Jsjc_kkje", "100"}}));
    // Covers the log and the mode row besides the named rows, so an attempt that is refused but
    // still logged would show up.
    const char* rows = "select concat_ws('/',(select string_agg(hyjb_bh||hyjb_mc, ',') from hyjb),"
                       "(select string_agg(hyjf_bh||Hyjf_mc, ',') from hyjf),(select string_agg(zdff_bh, ',') from zdff),"
                       "(select string_agg(jsjc_bh||jsjc_mc, ',') from jsjc),(select count(*) from param),"
                       "(select count(*) from log))";
    const QString before = scalar(db, rows);
    // Replaces the entry for this page in the open session, after the test data is in place. The
    // functions must look at the rights when called, not when the session was opened.
    m_session->account.rightFlags.insert(QStringLiteral("xtsz_jcsz"), fullRights(QStringLiteral("xtsz_jcsz"), false));
    PointsScheme scheme;
    scheme.name = QStringLiteral("新积分");
    // The calls run in the order listed and cover adding, editing and deleting. Their outcomes are
    // collected first, so all of them have been made before any is judged.
    const QList<EditOutcome> outcomes = {
        saveMemberLevel(*m_session, EditMode::Add, {QStringLiteral("G2"), QStringLiteral("银卡")}),
        saveMemberLevel(*m_session, EditMode::Edit, {QStringLiteral("G1"), QStringLiteral("改名")}),
        deleteMemberLevel(*m_session, QStringLiteral("G1"), QStringLiteral("金卡")),
        savePointsScheme(*m_session, EditMode::Add, scheme, {}),
        deletePointsScheme(*m_session, QStringLiteral("F1"), QStringLiteral("老积分")),
        saveBonusSettings(*m_session, {true, false, QStringLiteral("2"), false}),
        saveBonusScheme(*m_session, EditMode::Add, {QString(), QStringLiteral("充一千"), QStringLiteral("1000"),
                                                    QStringLiteral("1300")}),
        deleteBonusScheme(*m_session, QStringLiteral("Z1")),
        saveCountCard(*m_session, EditMode::Add, {QStringLiteral("C2"), QStringLiteral("Spa10"), QStringLiteral("300"), 0},
                      {}),
        deleteCountCard(*m_session, QStringLiteral("C1"), QStringLiteral("十次卡")),
    };
    for (const EditOutcome& o : outcomes) {
        QCOMPARE(o.kind, EditOutcome::Refused);
        // The exact message matters: a call refused for some other reason, such as a missing
        // field, would not show that the right was checked.
        QCOMPARE(o.message, kNoPageRight);
    }
    QCOMPARE(scalar(db, rows), before);
}

// Supplies the entry point; the .moc include below it brings in the code generated for the
// Q_OBJECT class defined above.
LUME_TEST_MAIN(TestMemberSettings)
#include "test_membersettings.moc"
