// The settled bills of a period with the lines of the bill clicked: export,
// reprint, the statistics print and the reverse checkout.
#pragma once

#include <QDialog>
#include <QList>
#include <functional>

#include "desk/accounts/ui/settledlinesview.h"
#include "desk/bills/billqueries.h"
#include "desk/bills/ui/listparts.h"
#include "foundation/report/reportdata.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QToolButton;

namespace lume::desk {

class Session;
struct DeskServices;

// Bill management window (TFdjxx).
class BillsWindow : public QDialog {
    Q_OBJECT
public:
    BillsWindow(Session& session, const DeskServices& services, QWidget* parent = nullptr);

    // BtnFind: the bills of the period, kind and search text.
    void search();
    const QList<bills::BillRow>& rows() const { return m_rows; }
    const PeriodBox& period() const { return m_period; }
    // reopenButton: reverses the current bill after its checks and the question.
    void reverseCurrent();
    // NBdzd: the current bill once more on the receipt printer.
    void reprintCurrent();
    // NZdtjPrint's data: the list with the period and the operator.
    report::ReportData statisticsData() const;
    // Where 导出 asks for the file; a save dialog unless replaced (tests do).
    void setExportFileChooser(std::function<QString(const QString&)> chooser) { m_chooser = std::move(chooser); }
    // exportButton: the file written, empty when none.
    QString exportList();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void build();
    void showRows();
    void showLines(int row);
    int currentRow() const;

    Session& m_session;
    const DeskServices& m_services;
    std::function<QString(const QString&)> m_chooser;
    QList<bills::BillRow> m_rows;
    PeriodBox m_period;

    QPushButton* reopenButton = nullptr;
    QPushButton* exportButton = nullptr;
    QToolButton* printButton = nullptr;
    QMenu* printMenu = nullptr;
    QPushButton* editBillButton = nullptr;
    QPushButton* exitButton = nullptr;
    QComboBox* billTypeCombo = nullptr;
    QLineEdit* billNumberEdit = nullptr;
    RowsModel* m_bills = nullptr;
    QTableView* billGrid = nullptr;      // cxGridDBTableView4
    QLabel* billFooter = nullptr;
    SettledLinesView lines;
};

} // namespace lume::desk
