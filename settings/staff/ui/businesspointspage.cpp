// Business points page and dialog.
#include "settings/staff/ui/businesspointspage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/dialogmessages.h"
#include "foundation/ui/modalwindow.h"
#include "foundation/ui/rowsmodel.h"
#include "foundation/ui/widgetparts.h"
#include "settings/domain/asktell.h"
#include "settings/domain/settingssession.h"
#include "settings/listpages/ui/listpage.h"
#include "settings/staff/ui/staffpages.h"
#include "settings/venue/productionplans.h"
#include "settings/venue/ui/productionplanspage.h"
#include "settings/venue/ui/venuewidgets.h"

namespace lume::settings {

namespace {

// Lists the business points of one kind of department and lets an operator add, change and delete
// them. The page shows rows from businessPointRows() and, for an edit, loads the whole point again
// by its key before it builds the dialog. The dialog copies that point into its widgets, and
// point() gathers them back into a record for saveBusinessPoint(). The auto-charge item lives in
// two members, and its grid is redrawn from them by showItem(). The combo lists have to be filled
// before a stored code can be chosen in them.
const char* dialogName(Department d)
{
    switch (d) {
    case Department::Rooms: return "Tfzjyydkf";
    case Department::Dining: return "TFzjyyd";
    case Department::Recreation: return "Tfzjyydxy";
    }
    // Covers a value that matches no case above, so that QLatin1String in the constructor still
    // gets a real string.
    return "Tfzjyydkf";
}

} // namespace

// The item and the loaded lines are copied into members because no editable widget holds them;
// point() returns them from there. Inside this constructor `point` is the parameter and hides the
// method of the same name.
BusinessPointDialog::BusinessPointDialog(const SettingsSession& session, Department department, EditMode mode,
                                         const BusinessPoint& point,
                                         QWidget* parent)
    : EditorDialog(session, mode, parent), m_department(department),
      m_itemCode(point.itemCode), m_itemName(point.itemName), m_loadedLines(point.loadedLines)
{
    setObjectName(QLatin1String(dialogName(department)));
    // The mode is tested first, so an edit has the same title for every department. Adding for
    // Dining gives 增加营业站点, while adding for Rooms or Recreation gives 增加营业点.
    setWindowTitle(mode == EditMode::Edit ? QStringLiteral("修改营业站点")
                   : department == Department::Dining ? QStringLiteral("增加营业站点")
                                                      : QStringLiteral("增加营业点"));
    auto* root = new QVBoxLayout(this);
    auto* basic = new QGroupBox(QStringLiteral("基本信息"), this);
    auto* g = new QGridLayout(basic);
    codeEdit = new QLineEdit(point.code, basic);
    codeEdit->setObjectName(QStringLiteral("ebh"));
    nameEdit = new QLineEdit(point.name, basic);
    nameEdit->setObjectName(QStringLiteral("emc"));
    departmentList = codeList("exzb", basic);
    planList = codeList("ecp", basic);
    addDepartmentButton = namedButton("btnAddDepartment", QStringLiteral("+"), basic);
    addPlanButton = namedButton("btnAddPlan", QStringLiteral("+"), basic);
    descriptionEdit = new QLineEdit(point.description, basic);
    descriptionEdit->setObjectName(QStringLiteral("ememo"));
    g->addWidget(new QLabel(QStringLiteral("站点编码"), basic), 0, 0);
    g->addWidget(codeEdit, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("站点名称"), basic), 1, 0);
    g->addWidget(nameEdit, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("所属部门"), basic), 2, 0);
    g->addWidget(departmentList, 2, 1);
    g->addWidget(addDepartmentButton, 2, 2);
    g->addWidget(new QLabel(QStringLiteral("出品方案"), basic), 3, 0);
    g->addWidget(planList, 3, 1);
    g->addWidget(addPlanButton, 3, 2);
    g->addWidget(new QLabel(QStringLiteral("站点描述"), basic), 4, 0);
    g->addWidget(descriptionEdit, 4, 1);
    root->addWidget(basic);

    auto* tabs = new QTabWidget(this);
    areaGrid = readOnlyGrid({QStringLiteral("选中"), QStringLiteral("区域编号"), QStringLiteral("区域名称")}, tabs);
    areaGrid->setObjectName(QStringLiteral("DBGrid1"));
    // The code column is hidden but has to stay: setAreaChecked() finds a row by it, and point()
    // collects the codes of the ticked rows from it.
    areaGrid->setColumnHidden(1, true);
    areaGrid->horizontalHeader()->setStretchLastSection(true);
    // The area table depends on the department. The select names the name before the code, so
    // `first` of a choice is the name and `second` the code, and the columns below are filled in
    // the opposite order.
    const Choices areas = choicesOr(m_db, QStringLiteral("select ctqy_mc,ctqy_bh from %1 order by ctqy_bh")
                                            .arg(layoutTables(department).areas));
    areaGrid->setRowCount(int(areas.size()));
    for (int r = 0; r < areas.size(); ++r) {
        auto* check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // Ticks are set by code, not by position. A code in point.areas that the query did not
        // return gets no row here, so point() cannot report it either.
        check->setCheckState(point.areas.contains(areas[r].second) ? Qt::Checked : Qt::Unchecked);
        areaGrid->setItem(r, 0, check);
        areaGrid->setItem(r, 1, new QTableWidgetItem(areas[r].second));
        areaGrid->setItem(r, 2, new QTableWidgetItem(areas[r].first));
    }
    // A click anywhere on an area's row toggles it.
    connect(areaGrid, &QTableWidget::cellClicked, this, [this](int row, int column) {
        // Qt has already flipped the box when column 0 is clicked; flipping it again here would
        // put it back, for example from unticked to ticked to unticked.
        if (column == 0) return;   // the check box toggles itself
        QTableWidgetItem* c = areaGrid->item(row, 0);
        c->setCheckState(c->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    tabs->addTab(areaGrid, QStringLiteral("此营业点可操作区域"));
    auto* itemPage = new QWidget(tabs);
    auto* il = new QVBoxLayout(itemPage);
    il->addWidget(new QLabel(QStringLiteral("说明：刷卡自动加单项目只允许添加一个！"), itemPage));
    auto* ib = new QHBoxLayout;
    addItemButton = namedButton("Button3", QStringLiteral("添加"), itemPage);
    removeItemButton = namedButton("Button4", QStringLiteral("删除"), itemPage);
    ib->addWidget(addItemButton);
    ib->addWidget(removeItemButton);
    ib->addStretch(1);
    il->addLayout(ib);
    itemGrid = readOnlyGrid({QStringLiteral("项目编号"), QStringLiteral("项目名称")}, itemPage);
    itemGrid->setObjectName(QStringLiteral("DBGrid2"));
    il->addWidget(itemGrid);
    tabs->addTab(itemPage, QStringLiteral("刷卡可自动加单项目"));
    root->addWidget(tabs, 1);

    addOkCancel(root, "Button1", QStringLiteral("确定[F9]"));

    // Both lists are filled before chooseCode() below, which can find a stored code only among
    // entries that are already there.
    fillDepartments();
    fillPlans();
    if (mode == EditMode::Edit) {
        chooseCode(departmentList, point.department);
        chooseCode(planList, point.plan);
        // save() passes no separate old code, so the code that identifies the point must stay as
        // it was loaded.
        codeEdit->setEnabled(false);
    }
    showItem();
    connect(addItemButton, &QPushButton::clicked, this, &BusinessPointDialog::pickItem);
    connect(removeItemButton, &QPushButton::clicked, this, &BusinessPointDialog::clearItem);
    connect(addDepartmentButton, &QPushButton::clicked, this, &BusinessPointDialog::addDepartment);
    connect(addPlanButton, &QPushButton::clicked, this, &BusinessPointDialog::addPlan);
    watchKeys({codeEdit, nameEdit, departmentList, planList, okButton});
}

// Also run after a department has been added, to bring the new row into the list. The name is
// selected before the code, the same order in which the area rows use a choice.
void BusinessPointDialog::fillDepartments()
{
    fillCodeList(departmentList, choicesOr(m_db, QStringLiteral("select bm_mc,bm_bh from bm order by bm_bh")));
}

void BusinessPointDialog::fillPlans()
{
    fillCodeList(planList, choicesOr(m_db, QStringLiteral("select Cpfa_mc,Cpfa_bh from cpfa order by cpfa_bh")));
}

// Draws the grid anew from m_itemCode and m_itemName, so it can be called after any change to
// them. Emptying the grid first keeps it at one row at most, and an empty code leaves it with
// none.
void BusinessPointDialog::showItem()
{
    itemGrid->setRowCount(0);
    if (m_itemCode.isEmpty()) return;
    itemGrid->insertRow(0);
    itemGrid->setItem(0, 0, new QTableWidgetItem(m_itemCode));
    itemGrid->setItem(0, 1, new QTableWidgetItem(m_itemName));
}

// Compares the hidden code cell exactly, case included, and stops at the first match. The other
// rows keep their ticks, and an unknown code changes nothing.
bool BusinessPointDialog::setAreaChecked(const QString& code, bool checked)
{
    for (int r = 0; r < areaGrid->rowCount(); ++r)
        if (areaGrid->item(r, 1)->text() == code) {
            areaGrid->item(r, 0)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
            return true;
        }
    return false;
}

// Takes the texts as typed, without trimming or checking them. Areas are appended in grid order:
// with three rows of which the first and third are ticked, the result holds the codes of rows 0
// and 2.
BusinessPoint BusinessPointDialog::point() const
{
    BusinessPoint p;
    p.code = codeEdit->text();
    p.name = nameEdit->text();
    p.department = chosenCode(departmentList);
    p.plan = chosenCode(planList);
    p.description = descriptionEdit->text();
    for (int r = 0; r < areaGrid->rowCount(); ++r)
        if (areaGrid->item(r, 0)->checkState() == Qt::Checked) p.areas << areaGrid->item(r, 1)->text();
    p.itemCode = m_itemCode;
    p.itemName = m_itemName;
    p.loadedLines = m_loadedLines;
    return p;
}

// Asks through `picker`, a public member that starts as pickCatalogueItem and can be replaced by
// the dialog's owner.
void BusinessPointDialog::pickItem()
{
    const TypeAutoItem picked = picker(m_db, this);
    // An empty code means nothing was picked and leaves the present item alone; removing it is
    // left to clearItem().
    if (picked.code.isEmpty()) return;
    // One item per point: a new pick replaces the earlier one.
    m_itemCode = picked.code;
    m_itemName = picked.name;
    showItem();
}

// Changes the members and the grid, not the database. The removal is handed on when save() passes
// a point with an empty item code.
void BusinessPointDialog::clearItem()
{
    m_itemCode.clear();
    m_itemName.clear();
    showItem();
}

// The list is read again before the choice is made, because a department added a moment ago is not
// among the old entries.
void BusinessPointDialog::addDepartment()
{
    const QString made = showAdding(new DepartmentDialog(m_session, EditMode::Add, this), opener);
    fillDepartments();
    chooseMadeOrFirst(departmentList, made);
}

void BusinessPointDialog::addPlan()
{
    ProductionPlan plan;
    try {
        // The dialog needs a plan to show even when adding, so one is loaded with a null code. If
        // that read fails, the message is shown and no dialog opens.
        plan = loadProductionPlan(m_db, QString());
    } catch (const DbError& e) {
        return showFailure(e, kReadFailed);
    }
    const QString made = showAdding(new ProductionPlanDialog(m_session, EditMode::Add, plan, this), opener);
    fillPlans();
    chooseMadeOrFirst(planList, made);
}

void BusinessPointDialog::save()
{
    if (areaGrid->rowCount() == 0) {
        AskOrTell(QStringLiteral("b"), QStringLiteral("可操作区域不能为空！"));
        return;
    }
    // point() is read at this moment and carries m_loadedLines along, so saveBusinessPoint()
    // receives the lines as they were at opening together with the edited values.
    endSave(this, saveBusinessPoint(m_session, m_department, m_mode, point()));
}

// The built-in point and its refusal text are given to RecordPage as data, which is why
// deleteRow() below has no test for that point.
BusinessPointsPage::BusinessPointsPage(SettingsSession& session, Department department, QWidget* parent)
    : RecordPage(session,
                 {.objectName = businessPointsPage(department),
                  .caption = department == Department::Recreation ? QStringLiteral(" 营业点设置")
                                                                  : QStringLiteral("营业点设置"),
                  .columns = {{QStringLiteral("yyd_bh"), QStringLiteral("营业点编码")},
                              {QStringLiteral("yyd_mc"), QStringLiteral("营业点名称")},
                              {QStringLiteral("bm_mc"), QStringLiteral("所属部门")},
                              {QStringLiteral("cpfa_mc"), QStringLiteral("出品方案")},
                              {QStringLiteral("yyd_sm"), QStringLiteral("营业站点说明")}},
                  .keyField = QStringLiteral("yyd_bh"),
                  .nameField = QStringLiteral("yyd_mc"),
                  .gridName = "DBGrid1",
                  .keyCase = Qt::CaseInsensitive,
                  .builtInKey = kBuiltInPoint,
                  .builtInDelete = QStringLiteral("此营业点是系统默认的，不能删除！")},
                 parent),
      m_department(department)
{
    // Called here and not earlier because the overrides of this class cannot be reached while the
    // base constructor runs, and m_department, which they use, is set after it.
    ready();
}

ResultRows BusinessPointsPage::readRows()
{
    return businessPointRows(m_session.db, m_department);
}

// An empty key asks for a new point and leaves `p` at its defaults. Otherwise the point is read by
// key, since the grid columns hold neither its areas nor its item.
RecordDialog* BusinessPointsPage::dialogFor(const QString& key)
{
    BusinessPoint p;
    if (!key.isEmpty()) {
        p = loadBusinessPoint(m_session.db, m_department, key);
        // An empty code after the load means no point was found for the listed key. The page is
        // read again to drop the stale row, and null tells the caller there is no dialog to show.
        if (p.code.isEmpty()) {
            reload();
            return nullptr;
        }
    }
    auto* d = new BusinessPointDialog(m_session, m_department, key.isEmpty() ? EditMode::Add : EditMode::Edit, p, this);
    // Handed on so that the department and plan dialogs started from this one open through the
    // same function as the page's own.
    d->opener = opener;
    return d;
}

// Passes on the message of the outcome alone; its ok() does not reach the caller.
QString BusinessPointsPage::deleteRow(const QString& key, const QString& name)
{
    return deleteBusinessPoint(m_session, m_department, key, name).message;
}

} // namespace lume::settings
