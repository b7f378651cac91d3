// The operators page (Tfusers) with its rights-group editor (Tfqx), its
// operator editor (Tfzjusers) and the own-password window (Tfghmm).
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>

#include "settings/operators/operators.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace lume {
class RowsModel;
}

namespace lume::settings {

struct SettingsSession;

// Rights-group editor (Tfqx): one tick tree per program, a node per rights
// column and a child per position.
class RightsGroupEditor : public QDialog {
    Q_OBJECT
public:
    // An empty `code` adds a group.
    RightsGroupEditor(SettingsSession& session, const QString& code = {}, QWidget* parent = nullptr);

    // The tree holding `column` and the column's node in it.
    QTreeWidgetItem* columnNode(const QString& column) const;
    void setGranted(const QString& column, int position, bool granted);
    // The digits the ticks stand for, per column.
    RightsStrings strings() const;

public Q_SLOTS:
    void save();

Q_SIGNALS:
    void saved(const QString& code);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void load();

    SettingsSession& m_session;
    QString m_code;
    RightsGroup m_loaded;   // the group as loaded, which a save compares
    QList<QTreeWidget*> m_trees;

public:
    QLineEdit* nameEdit = nullptr;
    QPushButton* okButton = nullptr;   // "确定 [F9]"
    QPushButton* cancelButton = nullptr;   // "取消 [Esc]"
};

// Operator editor (Tfzjusers).
class OperatorEditor : public QDialog {
    Q_OBJECT
public:
    // An empty `code` adds an operator.
    OperatorEditor(SettingsSession& session, const QString& code = {}, QWidget* parent = nullptr);
    // Chooses the group with `groupCode` in groupBox; an unknown code changes nothing.
    void chooseGroup(const QString& groupCode);

public Q_SLOTS:
    void save();

Q_SIGNALS:
    void saved(const QString& code);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    SettingsSession& m_session;
    bool m_adding = true;
    QStringList m_groupCodes;   // beside the group list, in its order

public:
    QLineEdit* codeEdit = nullptr;
    QLineEdit* nameEdit = nullptr;
    QLineEdit* passwordEdit = nullptr;
    QLineEdit* confirmPasswordEdit = nullptr;
    QComboBox* groupBox = nullptr;
    QComboBox* stateBox = nullptr;
    QLineEdit* waiverLimitEdit = nullptr;
    QLineEdit* freeDiscountLimitEdit = nullptr;
    QPushButton* saveButton = nullptr;   // "保存 [F9]"
    QPushButton* cancelButton = nullptr;  // "取消 [Esc]"
};

// Operators page (Tfusers).
class OperatorsPage : public QWidget {
    Q_OBJECT
public:
    explicit OperatorsPage(SettingsSession& session, QWidget* parent = nullptr);

    // Shows a window modally; replaceable (tests drive the windows through it).
    std::function<void(QWidget*)> opener;

    void reload(const QString& groupToSelect = {}, const QString& operatorToSelect = {});
    QString currentGroupCode() const;
    QString currentGroupName() const;
    QString currentOperatorCode() const;
    RowsModel* groupsModel() const { return m_groups; }
    RowsModel* operatorsModel() const { return m_operators; }

public Q_SLOTS:
    void addGroup();
    void editGroup();
    void deleteGroup();
    void addOperator();
    void editOperator();
    void deleteOperator();
    void changeOwnPassword();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    Editor editor() const;

    SettingsSession& m_session;
    RowsModel* m_groups = nullptr;
    RowsModel* m_operators = nullptr;

public:
    QTableView* groupGrid = nullptr;
    QTableView* operatorGrid = nullptr;
    QPushButton* addGroupButton = nullptr;   // "添加权限组"
    QPushButton* editGroupButton = nullptr;   // "修改"
    QPushButton* deleteGroupButton = nullptr;   // "删除 "
    QPushButton* addOperatorButton = nullptr;   // "添加操作员"
    QPushButton* editOperatorButton = nullptr;   // "修改"
    QPushButton* deleteOperatorButton = nullptr;   // "删除"
    QPushButton* changePasswordButton = nullptr;   // "修改密码"
};

} // namespace lume::settings
