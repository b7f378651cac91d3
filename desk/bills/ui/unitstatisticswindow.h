// The business of customers with a member or agreement-unit code: bill by
// bill with their lines, or summed per agreement unit.
#pragma once

#include <QDialog>
#include <QList>
#include <functional>

#include "desk/accounts/ui/settledlinesview.h"
#include "desk/bills/agreementunits.h"
#include "desk/bills/billqueries.h"
#include "desk/bills/ui/listparts.h"

// Declares a dialog with two result lists, bill rows and sums per agreement unit, each with a row
// model, a grid and a footer of its own. Its methods share these lists, the period control and the
// session; callers read the lists and the period through const references.
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableView;

namespace lume::desk {

class Session;

// Agreement-unit statistics window (Tfxydwyw).
class UnitStatisticsWindow : public QDialog {
    Q_OBJECT
public:
    explicit UnitStatisticsWindow(Session& session, QWidget* parent = nullptr);

    void search();
    // Refers to the member itself, so a caller that needs the rows beyond the next change of the
    // list, or beyond the window's life, must copy them.
    const QList<bills::BillRow>& bills() const { return m_bills; }
    const QList<bills::UnitBusinessSum>& sums() const { return m_sums; }
    const PeriodBox& period() const { return m_period; }
    void setExportFileChooser(std::function<QString(const QString&)> chooser) { m_chooser = std::move(chooser); }
    QString exportList();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    void showSummary(bool summary);
    void showLines(int row);

    // Held by reference: the session must outlive the window.
    Session& m_session;
    // Calling an empty std::function throws std::bad_function_call, so it must be set or tested
    // before use.
    std::function<QString(const QString&)> m_chooser;
    QList<bills::BillRow> m_bills;
    QList<bills::UnitBusinessSum> m_sums;
    QList<bills::UnitType> m_types;
    PeriodBox m_period;

    QPushButton* exportButton = nullptr;
    QComboBox* billTypeCombo = nullptr;
    QLineEdit* billNumberEdit = nullptr;
    QRadioButton* detailRadio = nullptr;
    QRadioButton* summaryRadio = nullptr;
    QStackedWidget* views = nullptr;
    RowsModel* m_billRows = nullptr;
    RowsModel* m_sumRows = nullptr;
    QTableView* billGrid = nullptr;     // cxGridDBTableView4
    QLabel* billFooter = nullptr;
    SettledLinesView lines;
    QTableView* sumGrid = nullptr;      // cxGridDBTableView2
    QLabel* sumFooter = nullptr;
};

} // namespace lume::desk
