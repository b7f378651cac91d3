// The repayment bills of a period and the debt bills the chosen one paid.
#pragma once

#include <QDialog>
#include <QList>
#include <functional>

#include "desk/bills/billqueries.h"
#include "desk/bills/ui/listparts.h"

// Shows the repayment bills of a period and, for the one clicked, the debt bills it paid. search()
// fills m_rows and the upper grid and empties the debts; a click leads to showDebts(), which fills
// m_debts and the lower grid from the repayment's number. The session is held by reference and
// must outlive the window.
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace lume::desk {

class MemberPickPanel;
class Session;

// Repayment query window (TFqkhktj).
class RepaymentQueryWindow : public QDialog {
    Q_OBJECT
public:
    explicit RepaymentQueryWindow(Session& session, QWidget* parent = nullptr);

    void search();
    const QList<bills::BillRow>& rows() const { return m_rows; }
    const QList<bills::RepaidDebt>& debts() const { return m_debts; }
    const PeriodBox& period() const { return m_period; }
    void setExportFileChooser(std::function<QString(const QString&)> chooser) { m_chooser = std::move(chooser); }
    // Returns the path of the file written, or an empty string when the list is empty or no file
    // was written.
    QString exportList();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Watches the search box for Enter.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void showDebts(int row);

    Session& m_session;
    std::function<QString(const QString&)> m_chooser;
    QList<bills::BillRow> m_rows;
    QList<bills::RepaidDebt> m_debts;
    PeriodBox m_period;

    QPushButton* exportButton = nullptr;
    QComboBox* searchModeCombo = nullptr;
    QLineEdit* searchEdit = nullptr;
    QPushButton* memberPickButton = nullptr;
    // Null until build() reaches it.
    MemberPickPanel* memberPanel = nullptr;
    RowsModel* m_repayments = nullptr;
    RowsModel* m_debtRows = nullptr;
    QTableView* repaymentGrid = nullptr;     // cxGridDBTableView4
    QLabel* repaymentFooter = nullptr;
    QLabel* debtTitleLabel = nullptr;
    QTableView* debtGrid = nullptr;          // cxGridDBTableView1
    QLabel* debtFooter = nullptr;
};

} // namespace lume::desk
