// The shift handover window: what the operator took in since his last
// handover, his bills, the on-account bills, the guests in house and the
// goods sold, and the handover to the next operator.
#pragma once

#include <QList>

#include "desk/cashdesk/ui/shiftwindow.h"
#include "foundation/report/reportdata.h"

class QTabWidget;
class QTableView;

namespace lume {
class RowsModel;
}

namespace lume::desk::cashdesk {

// Shift handover window (Tfjbgl).
class ShiftHandoverWindow : public ShiftWindow {
    Q_OBJECT
public:
    ShiftHandoverWindow(Session& session, const DeskServices& services, QWidget* parent = nullptr);

    // The takings shown, per method.
    const QList<MethodMoney>& takings() const { return m_takings; }
    // confirmButton: checks, asks, hands over, prints the slip when ticked, closes.
    void handOver();
    // What previewButton previews: the takings with the operators and the period.
    report::ReportData reportData() const;

private:
    void load();
    QTableView* addPage(const char* objectName, const QString& caption, RowsModel* model);

    QList<MethodMoney> m_takings;

public:
    QLabel* takingsLabel = nullptr;     // the takings' total
    QLabel* handedOnLabel = nullptr;    // hidden: handed on
    QLabel* leftOverLabel = nullptr;      // hidden: left for the next shift
    QTabWidget* pages = nullptr;
    QTableView* takingsGrid = nullptr;
    QTableView* billsGrid = nullptr;
    QTableView* debtBillsGrid = nullptr;
    QTableView* guestsGrid = nullptr;
    QTableView* salesLinesGrid = nullptr;
    QTableView* salesSummaryGrid = nullptr;
    QPushButton* previewButton = nullptr;

private:
    RowsModel* m_takingsRows = nullptr;
    RowsModel* m_bills = nullptr;
    RowsModel* m_debtBills = nullptr;
    RowsModel* m_guests = nullptr;
    RowsModel* m_salesLines = nullptr;
    RowsModel* m_salesSummary = nullptr;
};

} // namespace lume::desk::cashdesk
