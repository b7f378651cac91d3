// Revenue statistics: the daily one (Tfdaytj), one day per category beside
// five comparison periods with shares, and the monthly one (Tfmmtj), a range
// per day with one amount and share per category.
#pragma once

#include "desk/queries/revenuequeries.h"
#include "foundation/ui/listwindow.h"

class QRadioButton;
class QTableView;

namespace lume::desk {
class Session;
}

namespace lume::desk::queries {

class DailyRevenueWindow : public ListWindow {
    Q_OBJECT
public:
    explicit DailyRevenueWindow(Session& session, QWidget* parent = nullptr);

    void find() override;
    void exportList();   // BtnDc
    void printList();    // BtnPrint: only with rows
    const RowsModel& revenue() const { return *m_model; }

private:
    Session& m_session;
    RowsModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QRadioButton* m_byCategory = nullptr;   // check1
    QRadioButton* m_byItem = nullptr;       // check2
};

class MonthlyRevenueWindow : public ListWindow {
    Q_OBJECT
public:
    explicit MonthlyRevenueWindow(Session& session, QWidget* parent = nullptr);

    void find() override;
    void exportList();   // BtnDc
    const RowsModel& revenue() const { return *m_model; }

private:
    Session& m_session;
    QList<RevenueCategory> m_categories;
    RowsModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
};

} // namespace lume::desk::queries
