// Units, materials with their saleable item, meal periods and shifts, as
// their pages and the hotel's catalogue write them on a fresh database.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>

#include "foundation/ui/rowsmodel.h"
#include "hotel/catalogue/materials.h"
#include "hotel/catalogue/periods.h"
#include "hotel/timeslots/timeslots.h"
#include "settings/catalogue/ui/materialspage.h"
#include "settings/catalogue/ui/unitspage.h"
#include "settings/domain/settingssession.h"
#include "settings/plans/ui/periodspage.h"
#include "settings/tests/settingsfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::settings;
namespace cat = lume::hotel::catalogue;
using lume::test::exec;
using lume::test::scalar;

// Drives the settings pages and the catalogue functions behind them against a real database, then
// reads the tables back with SQL. A page hands each dialog to its `opener`; the test's lambda
// fills the controls, clicks OK and deletes the dialog, so no window waits for a user. The
// database, session and recorded messages are members shared through the base class and renewed
// around each test. Rules without a dialog of interest are tested by calling the catalogue
// functions directly and comparing the message they return.
class TestMaterialsAndPeriods : public lume::settings::testing::SettingsTestCase {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test finds `init` and `cleanup` by name and runs them around each test function and each
    // data row, so rows don't see one another's changes.
    void init();
    void cleanup();
    void unitKeepsItsNameAndIsNotDeletedWhileUsed();
    void materialWithItsSaleableItemIsAllOrNothing();
    // The `_data` suffix ties this slot to the test of the same name; renaming one without the
    // other leaves the test without its rows.
    void periodClashesNameWhatClashes_data();
    void periodClashesNameWhatClashes();
    void roomShiftsAreTheDesksTimeSlots();
    void rotationDaysDefaultToOne();
};

void TestMaterialsAndPeriods::init()
{
    openSession();
}

void TestMaterialsAndPeriods::cleanup()
{
    closeSession();
}

// Adds a unit, tries the same name again, edits it, then tries deletion of a used and an unused
// unit. One opener serves both adding and editing.
void TestMaterialsAndPeriods::unitKeepsItsNameAndIsNotDeletedWhileUsed()
{
    QSqlDatabase db = m_db->db();
    UnitsPage page(*m_session);
    // Captured by reference below, so a value assigned later reaches the next dialog. Left empty
    // for the first save, it is stored as order 0.
    QString order = QString();
    page.opener = [&](QWidget* w) {
        auto* d = qobject_cast<UnitDialog*>(w);
        // The name field is disabled when editing. `setText` would change a disabled field too, so
        // the check is needed to leave the name alone. The blanks around the name must be gone in
        // the stored row, which is looked up as '箱'.
        if (d->nameEdit->isEnabled()) d->nameEdit->setText(QStringLiteral(" 箱 "));
        d->scopeBox->setCurrentIndex(2);
        d->orderEdit->setText(order);
        d->okButton->click();
        delete w;
    };
    page.addButton->click();
    QCOMPARE(scalar(db, "select jjdw_sx||'|'||jjdw_fw||'|'||jjdw_fwmc from jjdw where jjdw_mc='箱'"),
             QStringLiteral("0|2|仅用于菜品(商品)"));
    // The second click enters the same name again; the message and the count of 1 together show
    // that it was refused and not written twice.
    page.addButton->click();
    QCOMPARE(m_messages->last(), QStringLiteral("单位名称已存在！"));
    QCOMPARE(scalar(db, "select count(*) from jjdw where jjdw_mc='箱'"), QStringLiteral("1"));
    // Editing changes order and scope; the name stays.
    for (int i = 0; i < page.model()->rowCount(); ++i)
        if (page.model()->rows().text(i, "jjdw_mc") == u"箱") page.grid->selectRow(i);
    // Changes the captured variable, so the edit dialog types 5 where the first one typed nothing.
    order = QStringLiteral("5");
    page.editButton->click();
    QCOMPARE(scalar(db, "select jjdw_mc||'|'||jjdw_sx from jjdw where jjdw_fwmc='仅用于菜品(商品)'"), QStringLiteral("箱|5"));
    // A unit items are priced in is kept.
    const QString used = scalar(db, "select Cpzl_jjdw from cpzl where Cpzl_bm='1012'");
    // An item without a unit would make the refusal below meaningless, so the test stops here if
    // the demonstration item has none.
    QVERIFY(!used.isEmpty());
    QCOMPARE(cat::deleteUnit(db, used, {QStringLiteral("888"), QStringLiteral("1001")}).message,
             QStringLiteral("已有商品使用此计价单位，不能删除！"));
    QVERIFY(cat::deleteUnit(db, QStringLiteral("箱"), {QStringLiteral("888"), QStringLiteral("1001")}).ok());
    QCOMPARE(scalar(db, "select log_nr from log"), QStringLiteral("删除名称为箱的计价单位."));
}

// Saving a material with its item writes to wl, cpzl, cpcf and cpxxmx. The first try fails on the
// item's code and must leave no material behind; the second, with a free code, must fill all four
// tables.
void TestMaterialsAndPeriods::materialWithItsSaleableItemIsAllOrNothing()
{
    QSqlDatabase db = m_db->db();
    QVERIFY(exec(db, "insert into wllx values('L1','酒水原料','')"));
    QVERIFY(exec(db, "insert into jjdw(jjdw_mc,jjdw_sx,jjdw_fw,jjdw_fwmc) values('扎',0,1,'仅用于物料')"));
    MaterialsPage page(*m_session);
    // The opener calls whatever this holds at the moment of the click, so the test swaps the
    // filling steps between clicks without replacing the opener.
    std::function<void(MaterialDialog*)> fill;
    page.opener = [&](QWidget* w) {
        fill(qobject_cast<MaterialDialog*>(w));
        delete w;
    };
    // A new material with its saleable item under `item`.
    const auto newMaterial = [](const QString& item) {
        // Takes a copy of `item`, because the reference parameter may name a temporary that is
        // gone when the dialog finally opens.
        return [item](MaterialDialog* d) {
            d->codeEdit->setText(QStringLiteral(" W01 "));
            d->nameEdit->setText(QStringLiteral("扎啤"));
            // `setText` does not emit `editingFinished`, so it is emitted by hand to run whatever
            // the dialog does when the user leaves the name field.
            Q_EMIT d->nameEdit->editingFinished();
            d->costEdit->setText(QStringLiteral("3.5"));
            d->saleBox->setChecked(true);
            d->itemCodeEdit->setText(item);
            d->itemCategoryBox->setCurrentIndex(0);
            d->itemPriceEdit->setText(QStringLiteral("8"));
            d->okButton->click();
        };
    };
    fill = newMaterial(QStringLiteral("1012"));   // taken by the demonstration water
    page.addButton->click();
    QCOMPARE(m_messages->last(), QStringLiteral("此菜品编号或名称已存在！"));
    // The material itself was valid; a count of 0 shows that it is not kept when its item is
    // refused.
    QCOMPARE(scalar(db, "select count(*) from wl where wl_bh='W01'"), QStringLiteral("0"));

    fill = newMaterial(QStringLiteral("B01"));
    page.addButton->click();
    // Typed 3.5 comes back as 3.50, the material points to its item through Wl_spbm, and the typed
    // blanks around W01 are not stored.
    QCOMPARE(scalar(db, "select Wl_mc||'|'||Wl_jp||'|'||Wl_lb||'|'||Wl_dwjg||'|'||Wl_xs||'|'||Wl_spbm||'|'||Wl_stop||'|'||"
                        "wl_jhcgsl from wl where wl_bh='W01'"),
             QStringLiteral("扎啤|ZP|L1|3.50|Y|B01|Y|0.000"));
    QCOMPARE(scalar(db, "select cpzl_mc||'|'||Cpzl_cfbj||'|'||Cpzl_dwjg||'|'||Cpzl_cb from cpzl where Cpzl_bm='B01'"),
             QStringLiteral("扎啤|Y|8.00|3.50"));
    // The new item is made of exactly one unit of the material, and this line is what later blocks
    // the material's deletion.
    QCOMPARE(scalar(db, "select Cpcf_cfbh||'/'||Cpcf_sl from cpcf where Cpcf_cpbh='B01'"), QStringLiteral("W01/1.000"));
    QCOMPARE(scalar(db, "select Cpxxmx_bh||'/'||Cpxxmx_dwjg from cpxxmx where Cpxxmx_cpbh='B01'"), QStringLiteral("1001/8.00"));

    // Saved again without the box: the item stays, the material no longer says so.
    QVERIFY(page.materialGrid->currentIndex().isValid());
    // The macros return from the lambda alone, so a failed check here skips the OK click while the
    // test function itself carries on.
    fill = [](MaterialDialog* d) {
        QVERIFY(!d->codeEdit->isEnabled());
        // The box starts unticked although Wl_xs holds Y. Pressing OK without touching it
        // therefore stores N and an empty Wl_spbm, with the cost still 3.50.
        QVERIFY(!d->saleBox->isChecked());
        d->okButton->click();
    };
    page.editButton->click();
    QCOMPARE(scalar(db, "select Wl_xs||'|'||Wl_spbm||'|'||Wl_dwjg from wl where wl_bh='W01'"), QStringLiteral("N||3.50"));
    QCOMPARE(scalar(db, "select count(*) from cpzl where Cpzl_bm='B01'"), QStringLiteral("1"));
    // A material an item is made of is not deleted.
    QCOMPARE(cat::deleteMaterial(db, QStringLiteral("W01"), QStringLiteral("扎啤"), {QStringLiteral("888"), QStringLiteral("1001")})
                 .message,
             QStringLiteral("已有菜品添加此物料为成份，不能直接删除此物料！"));
    // W01 survived the refused deletion above, so its type L1 is still in use and must be refused
    // as well.
    QCOMPARE(cat::deleteMaterialType(db, QStringLiteral("L1"), QStringLiteral("酒水原料"), {QStringLiteral("888"), QStringLiteral("1001")})
                 .message,
             QStringLiteral("已经添加了属于此物料类型的物料，不能直接删除！"));
}

void TestMaterialsAndPeriods::periodClashesNameWhatClashes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("message");
    // The other rows differ from the saved period C1, 午餐, 11:00 in what they break; this one shows
    // that codes clash regardless of case, c1 against C1.
    QTest::newRow("code") << "c1" << "夜宵" << "22:00" << "餐段编号不能重复！";
    QTest::newRow("name") << "C9" << "午餐" << "22:00" << "餐段名称不能重复！";
    QTest::newRow("begin") << "C9" << "夜宵" << "11:00" << "餐段时间不能重复！";
    QTest::newRow("bad time") << "C9" << "夜宵" << "25:00" << "餐段时间有误！";
    // A code of blanks counts as empty.
    QTest::newRow("no code") << " " << "夜宵" << "22:00" << "餐段编号不能为空！";
}

void TestMaterialsAndPeriods::periodClashesNameWhatClashes()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, begin);
    QFETCH(QString, message);
    QSqlDatabase db = m_db->db();
    // Emptied first so that the one clash comes from the period saved next, and the final count of
    // 1 means the second save wrote nothing.
    QVERIFY(exec(db, "delete from cdxx"));
    QVERIFY(cat::savePeriod(db, cat::PeriodTable::MealPeriods, true, {QStringLiteral("C1"), QStringLiteral("午餐"),
                                                                     QStringLiteral("11:00"), {}, false})
                .ok());
    const cat::EditResult r =
        cat::savePeriod(db, cat::PeriodTable::MealPeriods, true, {code, name, begin, {}, false});
    QCOMPARE(r.message, message);
    QCOMPARE(scalar(db, "select count(*) from cdxx"), QStringLiteral("1"));
}

// Enters three shifts through the page, then asks `findCurrentSlot` which one is running, so both
// sides must agree on table and time format.
void TestMaterialsAndPeriods::roomShiftsAreTheDesksTimeSlots()
{
    QSqlDatabase db = m_db->db();
    QVERIFY(exec(db, "delete from bcxxkf"));
    PeriodsPage page(*m_session, cat::PeriodTable::RoomShifts);
    QList<std::tuple<QString, QString, QTime>> shifts = {{"1", "早班", QTime(8, 0)}, {"2", "中班", QTime(16, 0)},
                                                         {"3", "夜班", QTime(23, 30)}};
    int next = 0;
    page.opener = [&](QWidget* w) {
        auto* d = qobject_cast<PeriodDialog*>(w);
        QCOMPARE(d->objectName(), QStringLiteral("Tfzjbckf"));
        d->codeEdit->setText(std::get<0>(shifts[next]));
        d->nameEdit->setText(std::get<1>(shifts[next]));
        d->beginEdit->setTime(std::get<2>(shifts[next]));
        // Moves on before OK is clicked; each of the three additions then takes its own entry,
        // indexes 0 to 2.
        ++next;
        d->okButton->click();
        delete w;
    };
    for (int i = 0; i < 3; ++i) page.addButton->click();
    QCOMPARE(page.model()->rowCount(), 3);
    // 16:30 falls after the start at 16:00 and before the one at 23:30, giving shift 2.
    QCOMPARE(findCurrentSlot(db, QString(), QDateTime(QDate(2024, 3, 5), QTime(16, 30))).code, QStringLiteral("2"));
    // 07:59 is before the day's first start at 08:00, so the night shift begun at 23:30 still
    // runs. It belongs to the day it began, March 4, not to the calendar day asked about.
    const CurrentSlot early = findCurrentSlot(db, QString(), QDateTime(QDate(2024, 3, 5), QTime(7, 59)));
    QCOMPARE(early.code, QStringLiteral("3"));
    QCOMPARE(early.date, QStringLiteral("2024-03-04"));
}

void TestMaterialsAndPeriods::rotationDaysDefaultToOne()
{
    QSqlDatabase db = m_db->db();
    PeriodsPage page(*m_session, cat::PeriodTable::RecreationShifts);
    // Ticking the box with no number of days must put 1 in the field and store it, without a
    // separate save button.
    page.daysEdit->clear();
    page.rotationBox->click();
    QCOMPARE(page.daysEdit->text(), QStringLiteral("1"));
    // `distinct` folds equal rows into one, so the comparison holds only if all rows of param
    // carry the same pair.
    QCOMPARE(scalar(db, "select string_agg(distinct param_zdlb||'|'||param_lbts, ',') from param"), QStringLiteral("Y|1"));
    page.daysEdit->setText(QStringLiteral("3"));
    // Emitted by hand because `setText` does not do it. The second click then unticks the box, and
    // the 3 days must stay stored beside N.
    Q_EMIT page.daysEdit->editingFinished();
    page.rotationBox->click();
    QCOMPARE(scalar(db, "select string_agg(distinct param_zdlb||'|'||param_lbts, ',') from param"), QStringLiteral("N|3"));
}

// Supplies the program's entry point. The .moc include after it is needed because the Q_OBJECT
// class is defined in a source file, not a header.
LUME_TEST_MAIN(TestMaterialsAndPeriods)
#include "test_materialsandperiods.moc"
