// The night audit's two windows: the room-state summary (Tfysft), rooms
// counted per state and type with their numbers, and the night-audit report
// (Tfysbg), what the audit of a day recorded per stay.
#pragma once

#include "foundation/ui/listwindow.h"

class QTableView;

namespace lume::desk {
class Session;
}

namespace lume::desk::queries {

class RoomStateSummaryWindow : public ListWindow {
    Q_OBJECT
public:
    explicit RoomStateSummaryWindow(Session& session, QWidget* parent = nullptr);
    void find() override;   // 刷新
    void setRange(const DayRange&) override {}   // it lists the rooms as they are
    const RowsModel& summary() const { return *m_model; }

private:
    Session& m_session;
    RowsModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
};

class NightAuditReportWindow : public ListWindow {
    Q_OBJECT
public:
    explicit NightAuditReportWindow(Session& session, QWidget* parent = nullptr);
    void find() override;   // 统计
    const RowsModel& report() const { return *m_model; }

private:
    Session& m_session;
    RowsModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
};

} // namespace lume::desk::queries
