// Return and gift statistics (TFtuicXstj, TFzcXstj): the returned or
// given-away settled lines, totalled per business point or department and
// item on one page, listed with an exact search on the other.
#pragma once

#include "desk/queries/consumptionqueries.h"
#include "foundation/ui/listwindow.h"

class QComboBox;
class QLineEdit;
class QTabWidget;
class QTableView;

namespace lume::desk {
class Session;
}

namespace lume::desk::queries {

class SpecialSalesWindow : public ListWindow {
    Q_OBJECT
public:
    SpecialSalesWindow(Session& session, SpecialLines kind, QWidget* parent = nullptr);

    // Into both pages.
    void setRange(const DayRange& range) override;
    void find() override;         // the summary (BtnFind)
    void findDetail();            // the detail (BtnFind2)
    void exportSummary();         // BtnDc
    void exportDetail();          // BtnDc2

    QTabWidget* pages() const { return m_pages; }
    const RowsModel& summary() const { return *m_summary; }
    const RowsModel& detail() const { return *m_detail; }

protected:
    void firstShown() override;

private:
    QList<ColumnSpec> summaryColumns() const;

    Session& m_session;
    SpecialLines m_kind;
    QTabWidget* m_pages = nullptr;
    PeriodBox m_detailPeriod;
    QComboBox* m_grouping = nullptr;   // CBXtjlx
    QComboBox* m_search = nullptr;     // CBXcxfs
    QLineEdit* m_text = nullptr;       // EtNr
    RowsModel* m_summary = nullptr;
    RowsModel* m_detail = nullptr;
    QTableView* m_summaryGrid = nullptr;
    QTableView* m_detailGrid = nullptr;
};

} // namespace lume::desk::queries
