// The production plans: the plan dialog (Tfzjcpfa), which the shell also
// embeds as the page of its link, and the plans page (Tfcpfa).
#pragma once

#include <QSqlDatabase>

#include "settings/listpages/ui/recordpage.h"
#include "settings/venue/productionplans.h"
#include "settings/venue/ui/venuewidgets.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;

namespace lume::settings {

struct SettingsSession;

class ProductionPlanDialog : public EditorDialog {
    Q_OBJECT
public:
    ProductionPlanDialog(const SettingsSession& session, EditMode mode, const ProductionPlan& plan, QWidget* parent = nullptr);
    // As the page of the shell's link: a widget inside the page area, no cancel.
    void embedAsPage();
    ProductionPlan plan() const;
    // Chooses the kitchen and the warehouse of a category's row by code.
    bool setLine(const QString& category, const QString& kitchen, const QString& warehouse);
public Q_SLOTS:
    void save() override;
private:
    ProductionPlan m_plan;
public:
    QLineEdit* nameEdit = nullptr;            // emc
    QPlainTextEdit* descriptionEdit = nullptr;   // ememo
    QCheckBox* defaultBox = nullptr;          // check_mr (hidden)
    QTableWidget* lineGrid = nullptr;         // 项目类型, 出品部, 出品仓库
};

// The plans over the lines of the current plan.
class ProductionPlansPage : public RecordPage {
    Q_OBJECT
public:
    explicit ProductionPlansPage(SettingsSession& session, QWidget* parent = nullptr);
    void showLines();
    RowsModel* planModel() const { return m_model; }
    RowsModel* lineModel() const { return m_lines; }
protected:
    ResultRows readRows() override;
    RecordDialog* dialogFor(const QString& key) override;
    QString deleteRow(const QString& key, const QString& name) override;
    void rowsShown() override { showLines(); }
private:
    RowsModel* m_lines = nullptr;
public:
    QTableView* planGrid = nullptr;   // the base's grid
    QTableView* lineGrid = nullptr;
};

} // namespace lume::settings
