// Daily summary (Tfrbb): on three tabs, the payments of a range per kind and
// method, the bills settled in it with their consumption per category, and
// the open stays that arrived in it with theirs.
#pragma once

#include "foundation/ui/listwindow.h"

class QTabWidget;
class QTableView;

namespace lume::desk {
class Session;
}

namespace lume::desk::queries {

class DailySummaryWindow : public ListWindow {
    Q_OBJECT
public:
    explicit DailySummaryWindow(Session& session, QWidget* parent = nullptr);

    void find() override;
    void exportActiveTab();   // TransparentButton23
    QTabWidget* tabs() const { return m_tabs; }
    const RowsModel& payments() const { return *m_payments; }
    const RowsModel& departed() const { return *m_departed; }
    const RowsModel& staying() const { return *m_staying; }

private:
    QTableView* addTab(const QString& caption, const QString& gridName, RowsModel* model, FooterSpec footer);

    Session& m_session;
    QStringList m_settledCategories;
    QStringList m_openCategories;
    QTabWidget* m_tabs = nullptr;
    RowsModel* m_payments = nullptr;
    RowsModel* m_departed = nullptr;
    RowsModel* m_staying = nullptr;
    QList<QTableView*> m_grids;
};

} // namespace lume::desk::queries
