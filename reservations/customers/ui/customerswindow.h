// Customers and blacklist (Tfbkxx) with the customer dialog (TFaddBkxx):
// the register by registration time, sex and text, on two tabs.
#pragma once

#include <QDialog>
#include <functional>

#include "foundation/ui/listwindow.h"
#include "reservations/customers/customers.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace lume::reservations {

// Customer dialog (TFaddBkxx): adds (no number) or changes a customer.
class CustomerDialog : public QDialog {
    Q_OBJECT
public:
    CustomerDialog(const RunValues& run, const CustomerFields& fields, QWidget* parent = nullptr);
    bool save();   // 保存[F9]
protected:
    void keyPressEvent(QKeyEvent* event) override;
private:
    const RunValues& m_run;
    QString m_number;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_name = nullptr;
    QRadioButton* m_male = nullptr;
    QRadioButton* m_female = nullptr;
    QLineEdit* m_company = nullptr;
    QLineEdit* m_remark = nullptr;
};

class CustomersWindow : public QDialog {
    Q_OBJECT
public:
    CustomersWindow(const RunValues& run, QWidget* parent = nullptr);

    void find();                 // 查询, on the tab in view
    void addCustomer();          // 添加
    void changeCustomer();       // 修改
    void blacklistSelected();    // 入黑名单
    void deleteSelected();       // 删除 (first tab)
    void unblacklistSelected();  // 删除 (blacklist tab)
    void showPhoto();            // 显示照片
    void exportTab();            // 导出

    PeriodBox& period() { return m_period; }
    QTabWidget* tabs() const { return m_tabs; }
    const RowsModel& customers() const { return *m_customers; }
    const RowsModel& blacklist() const { return *m_blacklist; }
    QTableView* customerGrid() const { return m_customerGrid; }
    QTableView* blacklistGrid() const { return m_blacklistGrid; }
    QLabel* photo() const { return m_photo; }

    // Where the export goes (tests answer with a path); unset: a save dialog.
    std::function<QString(const QString&)> exportFileChooser;
    // Opens the dialog; tests replace it to answer for a user.
    std::function<void(const CustomerFields&)> openDialog;

private:
    QString selectedNumber(bool blacklistTab) const;
    void setBlacklistedAndFind(const QString& number, bool on);

    const RunValues& m_run;
    QTabWidget* m_tabs = nullptr;
    PeriodBox m_period;
    QComboBox* m_sex = nullptr;
    QLineEdit* m_text = nullptr;
    RowsModel* m_customers = nullptr;
    RowsModel* m_blacklist = nullptr;
    QTableView* m_customerGrid = nullptr;
    QTableView* m_blacklistGrid = nullptr;
    QLabel* m_photo = nullptr;
};

} // namespace lume::reservations
