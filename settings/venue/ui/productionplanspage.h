// The production plans: the plan dialog (Tfzjcpfa), which the shell also
// embeds as the page of its link, and the plans page (Tfcpfa).
#pragma once

#include <QDialog>
#include <QSqlDatabase>
#include <QWidget>
#include <functional>

#include "settings/venue/productionplans.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTableWidget;

namespace lume {
class RowsModel;
}

namespace lume::settings {

struct SettingsSession;

class ProductionPlanDialog : public QDialog {
    Q_OBJECT
public:
    ProductionPlanDialog(const SettingsSession& session, EditMode mode, const ProductionPlan& plan, QWidget* parent = nullptr);
    // As the page of the shell's link: a widget inside the page area, no cancel.
    void embedAsPage();
    ProductionPlan plan() const;
    // Chooses the kitchen and the warehouse of a category's row by code.
    bool setLine(const QString& category, const QString& kitchen, const QString& warehouse);
public Q_SLOTS:
    void save();
Q_SIGNALS:
    void saved(const QString& code);
private:
    const SettingsSession& m_session;
    QSqlDatabase m_db;
    EditMode m_mode;
    ProductionPlan m_plan;
public:
    QLineEdit* nameEdit = nullptr;            // emc
    QPlainTextEdit* descriptionEdit = nullptr;   // ememo
    QCheckBox* defaultBox = nullptr;          // check_mr (hidden)
    QTableWidget* lineGrid = nullptr;         // 项目类型, 出品部, 出品仓库
    QPushButton* okButton = nullptr;          // "保存 [F9]"
    QPushButton* cancelButton = nullptr;      // "取消 [Esc]"
};

class ProductionPlansPage : public QWidget {
    Q_OBJECT
public:
    explicit ProductionPlansPage(SettingsSession& session, QWidget* parent = nullptr);
    std::function<void(QWidget*)> opener;
    void reload(const QString& select = {});
    void showLines();
    RowsModel* planModel() const { return m_plans; }
    RowsModel* lineModel() const { return m_lines; }
public Q_SLOTS:
    void add();
    void edit();
    void remove();
private:
    QString current(const QString& field) const;
    SettingsSession& m_session;
    RowsModel* m_plans = nullptr;
    RowsModel* m_lines = nullptr;
public:
    QTableView* planGrid = nullptr;
    QTableView* lineGrid = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* editButton = nullptr;
    QPushButton* deleteButton = nullptr;
};

} // namespace lume::settings
