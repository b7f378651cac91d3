// Staff commission statistics (TFygtctj): what each employee earned under
// one plan in a range, with the stays and lines behind the chosen employee.
#pragma once

#include "desk/queries/commissionqueries.h"
#include "foundation/ui/listwindow.h"

class QComboBox;
class QLineEdit;
class QTabWidget;
class QTableView;

namespace lume::desk {
class Session;
}

namespace lume::desk::queries {

class CommissionWindow : public ListWindow {
    Q_OBJECT
public:
    explicit CommissionWindow(Session& session, QWidget* parent = nullptr);

    // With a plan chosen: the summary, then the first employee's details.
    void find() override;
    void showDetails(int row);   // a click in the summary
    void exportSummary();        // BtnDc

    const RowsModel& summary() const { return *m_summary; }
    const RowsModel& billDetail() const { return *m_bills; }
    const RowsModel& itemDetail() const { return *m_items; }

protected:
    void firstShown() override;

private:
    void loadPlans();

    Session& m_session;
    QList<CommissionPlan> m_plans;
    QComboBox* m_plan = nullptr;   // CbxTcfa
    QLineEdit* m_find = nullptr;   // EtFind
    RowsModel* m_summary = nullptr;
    RowsModel* m_bills = nullptr;
    RowsModel* m_items = nullptr;
    QTableView* m_summaryGrid = nullptr;
};

} // namespace lume::desk::queries
