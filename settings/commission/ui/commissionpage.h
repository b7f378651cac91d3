// The commission plan page (Tfzjygtc, "提成设置") with its bill rule dialog
// (Tfzdtc, "整单提成") and item rule dialog (Tfcptc, "项目提成").
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>

#include "settings/commission/commissionplan.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace lume {
class RowsModel;
}

namespace lume::settings {

// One rule dialog; `itemRule` adds the item code and the booking mode.
class CommissionRuleDialog : public QDialog {
    Q_OBJECT
public:
    CommissionRuleDialog(SettingsSession& session, const QString& planKey, bool itemRule, QWidget* parent = nullptr);

    std::function<void(QWidget*)> opener;   // shows the item picker modally

public Q_SLOTS:
    void confirm();
    void pickItem();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void modeChanged();

    SettingsSession& m_session;
    QString m_planKey;
    bool m_itemRule;
    QList<StaffType> m_types;

public:
    QLineEdit* itemEdit = nullptr;       // ebh "项目编码" (item rules)
    QPushButton* pickButton = nullptr;   // the picture button beside it
    QComboBox* staffTypeBox = nullptr;   // eyglx
    QComboBox* modeBox = nullptr;        // etc
    QLineEdit* valueEdit = nullptr;      // eje
    QLabel* valueLabel = nullptr;        // "提成金额" / "提成比例"
    QLabel* shareNote = nullptr;         // "注：0.1即为1成。"
    QList<QRadioButton*> bookingButtons; // 轮钟, 点钟, 加钟, 叫钟
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
};

class CommissionPage : public QWidget {
    Q_OBJECT
public:
    explicit CommissionPage(SettingsSession& session, QWidget* parent = nullptr);

    std::function<void(QWidget*)> opener;   // shows a dialog modally
    const CommissionPlan& plan() const { return m_plan; }
    RowsModel* billModel() const { return m_bill; }
    RowsModel* itemModel() const { return m_item; }

public Q_SLOTS:
    void reloadRules();
    void addBillRule();
    void addItemRule();
    void deleteBillRule();
    void deleteItemRule();
    bool save();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void openRuleDialog(bool itemRule);

    SettingsSession& m_session;
    CommissionPlan m_plan;
    RowsModel* m_bill = nullptr;
    RowsModel* m_item = nullptr;

public:
    QLineEdit* nameEdit = nullptr;           // emc "方案名称"
    QPushButton* addBillButton = nullptr;    // BtnAddBill
    QPushButton* deleteBillButton = nullptr; // BtnDelBill
    QPushButton* addItemButton = nullptr;    // BtnAddItem
    QPushButton* deleteItemButton = nullptr; // BtnDelItem
    QTableView* billGrid = nullptr;
    QTableView* itemGrid = nullptr;
    QPushButton* saveButton = nullptr;       // "保存 [F9]"
    QPushButton* cancelButton = nullptr;     // "取消 [ESC]"
};

} // namespace lume::settings
