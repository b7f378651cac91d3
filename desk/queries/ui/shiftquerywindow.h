// Shift handover query (Tfjbcx): three tabs, one per kind of cash record
// (handovers, takings handed in, petty cash issued), each with its range,
// employee filter, records and the record's lines per payment method.
#pragma once

#include "foundation/ui/listwindow.h"

class QComboBox;
class QTabWidget;
class QTableView;

namespace lume::desk {
class Session;
}

namespace lume::desk::queries {

class ShiftQueryWindow : public ListWindow {
    Q_OBJECT
public:
    explicit ShiftQueryWindow(Session& session, QWidget* parent = nullptr);

    // Into all three tabs.
    void setRange(const DayRange& range) override;
    // The active tab's records.
    void find() override;
    void findTab(int tab);
    // The lines of the record in `row` of the tab's records.
    void showLines(int tab, int row);
    void exportTab(int tab);

    QTabWidget* tabs() const { return m_tabs; }
    const RowsModel& records(int tab) const { return *m_tabsState[tab].records; }
    const RowsModel& lines(int tab) const { return *m_tabsState[tab].lines; }

private:
    struct Tab {
        PeriodBox period;
        QComboBox* employees = nullptr;
        RowsModel* records = nullptr;
        RowsModel* lines = nullptr;
        QTableView* grid = nullptr;
    };

    Session& m_session;
    QTabWidget* m_tabs = nullptr;
    QList<Tab> m_tabsState;
};

} // namespace lume::desk::queries
