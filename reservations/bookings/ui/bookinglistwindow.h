// Reservation list (TFydxxgl): the reservation rows of a period of arrivals,
// by state and a name, phone or room text, with the booking's new, change,
// cancel, restore and export.
#pragma once

#include <functional>

#include "foundation/ui/listwindow.h"
#include "reservations/bookings/bookingstates.h"

class QComboBox;
class QLineEdit;
class QTableView;

namespace lume::reservations {

class BookingListWindow : public ListWindow {
    Q_OBJECT
public:
    BookingListWindow(const RunValues& run, QWidget* parent = nullptr);

    // Opens the reservation window: a new booking (empty) or `bookingNo` to change.
    std::function<void(const QString& bookingNo)> openBooking;

    void find() override;
    void newBooking();       // 新增预订
    void modifyBooking();    // 修改预订
    void cancelSelected();   // 取消预订
    void restoreSelected();  // 恢复预订
    void exportList();       // 导出

    const RowsModel& model() const { return *m_model; }

private:
    int selectedRow() const;

    const RunValues& m_run;
    RowsModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QComboBox* m_state = nullptr;
    QLineEdit* m_text = nullptr;
};

} // namespace lume::reservations
