// Thirty-day overview (TFZtydyl): per room and time slot, which of the next
// thirty business dates are booked, with its export.
#pragma once

#include <QDialog>
#include <functional>

#include "reservations/overview/overviewdata.h"

class QComboBox;
class QDateEdit;
class QStandardItemModel;
class QTableView;

namespace lume::reservations {

class OverviewWindow : public QDialog {
    Q_OBJECT
public:
    OverviewWindow(const RunValues& run, QWidget* parent = nullptr);

    void find();         // 查询
    void exportGrid();   // 导出

    // Where the export goes (tests answer with a path); unset: a save dialog.
    std::function<QString(const QString& offered)> exportFileChooser;

    const QStandardItemModel& model() const { return *m_model; }
    QDateEdit* startDate() const { return m_start; }
    QComboBox* typeBox() const { return m_type; }
    QComboBox* roomsBox() const { return m_rooms; }

private:
    const RunValues& m_run;
    QDateEdit* m_start = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_rooms = nullptr;
    QStandardItemModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QStringList m_typeCodes;
};

} // namespace lume::reservations
