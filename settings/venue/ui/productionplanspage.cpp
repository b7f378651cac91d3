// Production plan dialog and page.
#include "settings/venue/ui/productionplanspage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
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
#include "settings/venue/ui/venuewidgets.h"

namespace lume::settings {

// Edits production plans, in which each category line names a kitchen and a warehouse, and lists
// the plans above the lines of the selected one. The dialog copies the plan it is given, shows one
// grid row per line with two drop-down lists, and plan() merges the widgets back into that copy.
// Grid row and line index must stay equal for that merge to be right. The page loads a plan by key
// for the dialog and reads the line rows again when a plan is clicked or the plans are shown.
ProductionPlanDialog::ProductionPlanDialog(const SettingsSession& session, EditMode mode, const ProductionPlan& plan, QWidget* parent)
    : EditorDialog(session, mode, parent), m_plan(plan)
{
    setObjectName(QStringLiteral("Tfzjcpfa"));
    setWindowTitle(QStringLiteral("出品方案设置"));
    auto* root = new QVBoxLayout(this);
    auto* basic = new QGroupBox(QStringLiteral("基本信息"), this);
    auto* bl = new QGridLayout(basic);
    nameEdit = new QLineEdit(plan.name, basic);
    nameEdit->setObjectName(QStringLiteral("emc"));
    descriptionEdit = new QPlainTextEdit(plan.description, basic);
    descriptionEdit->setObjectName(QStringLiteral("ememo"));
    descriptionEdit->setMaximumHeight(60);
    defaultBox = new QCheckBox(QStringLiteral("设此方案为默认方案"), basic);
    defaultBox->setObjectName(QStringLiteral("check_mr"));
    defaultBox->setChecked(plan.isDefault);
    // The box is hidden, but plan() still reads it, so the plan's default flag passes through an
    // edit unchanged.
    defaultBox->hide();
    bl->addWidget(new QLabel(QStringLiteral("方案名称"), basic), 0, 0);
    bl->addWidget(nameEdit, 0, 1);
    bl->addWidget(new QLabel(QStringLiteral("方案说明"), basic), 1, 0);
    bl->addWidget(descriptionEdit, 1, 1);
    root->addWidget(basic);

    auto* lines = new QGroupBox(QStringLiteral("出品信息"), this);
    auto* ll = new QVBoxLayout(lines);
    lineGrid = readOnlyGrid({QStringLiteral("项目类型"), QStringLiteral("出品部"), QStringLiteral("出品仓库")}, lines);
    lineGrid->setObjectName(QStringLiteral("DBGrid1"));
    lineGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ll->addWidget(lineGrid);
    root->addWidget(lines, 1);

    // Both lists are read once and reused for the rows below, which saves two queries per line. If
    // the first read fails, both stay empty; if only the second fails, the kitchens remain usable.
    Choices kitchens, warehouses;
    try {
        kitchens = readChoices(m_db, QStringLiteral("select cphc_mc,cphc_bh from cphc order by Cphc_mc,cphc_bh"));
        warehouses = readChoices(m_db, QStringLiteral("select ck_mc,ck_bh from ck order by ck_mc,ck_bh"));
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
    }
    lineGrid->setRowCount(int(plan.lines.size()));
    for (int r = 0; r < plan.lines.size(); ++r) {
        const PlanLine& l = plan.lines[r];
        auto* item = new QTableWidgetItem(l.categoryName);
        // The category code is stored beside the visible name, because setLine() finds a row by
        // code.
        item->setData(Qt::UserRole, l.category);
        lineGrid->setItem(r, 0, item);
        QComboBox* kitchen = codeList("cphc", lineGrid);
        fillCodeList(kitchen, kitchens);
        chooseCode(kitchen, l.kitchen);
        QComboBox* warehouse = codeList("ck", lineGrid);
        fillCodeList(warehouse, warehouses);
        chooseCode(warehouse, l.warehouse);
        // The grid takes ownership of the lists set as cell widgets. plan() and setLine() expect
        // the kitchen in column 1 and the warehouse in column 2.
        lineGrid->setCellWidget(r, 1, kitchen);
        lineGrid->setCellWidget(r, 2, warehouse);
    }

    addOkCancel(root, "Button1", QStringLiteral("保存 [F9]"), "Button2", QStringLiteral("取消 [Esc]"));
    watchKeys({nameEdit, descriptionEdit, okButton});
}

// Without the dialog flag the widget can sit inside another widget and not as a window of its own.
// Changing window flags can hide a widget, so the caller has to show it afterwards.
void ProductionPlanDialog::embedAsPage()
{
    setWindowFlags(Qt::Widget);
    cancelButton->hide();
}

// Starts from m_plan, so the code and the categories, which cannot be edited here, are kept; only
// name, description, default flag, kitchens and warehouses are replaced.
ProductionPlan ProductionPlanDialog::plan() const
{
    ProductionPlan p = m_plan;
    p.name = nameEdit->text();
    p.description = descriptionEdit->toPlainText();
    p.isDefault = defaultBox->isChecked();
    // Line r is read from grid row r. The double bound keeps the loop inside both if their sizes
    // ever differ.
    for (int r = 0; r < p.lines.size() && r < lineGrid->rowCount(); ++r) {
        auto* kitchen = qobject_cast<QComboBox*>(lineGrid->cellWidget(r, 1));
        auto* warehouse = qobject_cast<QComboBox*>(lineGrid->cellWidget(r, 2));
        p.lines[r].kitchen = chosenCode(kitchen);
        p.lines[r].warehouse = chosenCode(warehouse);
    }
    return p;
}

// Compares category codes exactly, capitals included, and changes the first match. Returns false
// and changes nothing when no row has that category.
bool ProductionPlanDialog::setLine(const QString& category, const QString& kitchen, const QString& warehouse)
{
    for (int r = 0; r < lineGrid->rowCount(); ++r) {
        if (lineGrid->item(r, 0)->data(Qt::UserRole).toString() != category) continue;
        chooseCode(qobject_cast<QComboBox*>(lineGrid->cellWidget(r, 1)), kitchen);
        chooseCode(qobject_cast<QComboBox*>(lineGrid->cellWidget(r, 2)), warehouse);
        return true;
    }
    return false;
}

// Sends the merged plan to the database. On refusal it shows the reason and leaves mode and code
// alone, so the user can correct the input and save again.
void ProductionPlanDialog::save()
{
    const EditOutcome r = saveProductionPlan(m_session, m_mode, plan());
    if (!r.ok()) {
        tellRefusal(this, r);
        return;
    }
    // The dialog stays open: a second save changes the plan just added.
    m_mode = EditMode::Edit;
    // Takes over the key of the saved plan. plan() copies m_plan, so the next save carries this
    // code and addresses the same record.
    m_plan.code = r.key;
    // Sent before the message, so a connected list can refresh without waiting for the user to
    // close the notice.
    Q_EMIT saved(r.key);
    AskOrTell(QStringLiteral("b"), QStringLiteral("保存成功！"));
}

ProductionPlansPage::ProductionPlansPage(SettingsSession& session, QWidget* parent)
    : RecordPage(session,
                 {.objectName = QStringLiteral("Tfcpfa"),
                  .caption = QStringLiteral("出品方案"),
                  .columns = {{QStringLiteral("Cpfa_mc"), QStringLiteral("方案名称")},
                              {QStringLiteral("Cpfa_mr"), QStringLiteral("默认方案")},
                              {QStringLiteral("Cpfa_bz"), QStringLiteral("说明")}},
                  .keyField = QStringLiteral("Cpfa_bh"),
                  .nameField = QStringLiteral("Cpfa_mc"),
                  .gridName = "DBGrid1",
                  .builtInKey = kBuiltInPlan,
                  .builtInDelete = QStringLiteral("系统出品方案不能删除！")},
                 parent)
{
    // Just a second name for the grid the base class owns, set before it is used in the connection
    // below.
    planGrid = grid;
    // The line model must exist before ready(), because rowsShown() calls showLines(), which uses
    // m_lines without a null test.
    m_lines = new RowsModel({{QStringLiteral("cpxl_mc"), QStringLiteral("项目类型")},
                             {QStringLiteral("cphc_mc"), QStringLiteral("出品部")},
                             {QStringLiteral("ck_mc"), QStringLiteral("所属仓库")}},
                            this);
    lineGrid = listGrid(this, m_lines, "DBGrid2");
    m_root->addWidget(lineGrid, 2);
    connect(planGrid, &QTableView::clicked, this, &ProductionPlansPage::showLines);
    ready();
}

ResultRows ProductionPlansPage::readRows()
{
    return productionPlanRows(m_session.db);
}

// Shows the lines of the selected plan, or clears them when no plan is selected.
void ProductionPlansPage::showLines()
{
    const QString plan = current(QStringLiteral("Cpfa_bh"));
    try {
        if (plan.isEmpty()) m_lines->clear();
        else m_lines->setRows(productionPlanLineRows(m_session.db, plan));
    } catch (const DbError& e) {
        // Old lines are removed on a failed read; otherwise they would appear to belong to the
        // newly selected plan.
        m_lines->clear();
        showFailure(e, kReadFailed);
    }
}

RecordDialog* ProductionPlansPage::dialogFor(const QString& key)
{
    // Loaded before the key is tested, so a new plan also starts from what loadProductionPlan()
    // returns for an empty key.
    const ProductionPlan p = loadProductionPlan(m_session.db, key);
    if (key.isEmpty()) return new ProductionPlanDialog(m_session, EditMode::Add, p, this);
    // An empty code for a key from the list means the plan is no longer stored. The list is read
    // again and a null pointer tells the caller that there is no dialog to open.
    if (p.code.isEmpty()) {
        reload();
        return nullptr;
    }
    return new ProductionPlanDialog(m_session, EditMode::Edit, p, this);
}

QString ProductionPlansPage::deleteRow(const QString& key, const QString& name)
{
    return deleteProductionPlan(m_session, key, name).message;
}

} // namespace lume::settings
