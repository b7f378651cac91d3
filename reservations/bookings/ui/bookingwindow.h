// Reservation window (TFaddYd): takes a new booking of the rooms chosen on
// the board, or changes an existing one, with the customer's history beside
// it; saving writes the booking and then sends the guest a confirmation text.
#pragma once

#include <QDialog>
#include <functional>

#include "reservations/bookings/bookingwrite.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace lume {
class RowsModel;
}

namespace lume::reservations {

class BookingWindow : public QDialog {
    Q_OBJECT
public:
    // A new booking of `rooms` arriving at `date` and `time`, or (draft.modify)
    // the loaded booking.
    BookingWindow(const RunValues& run, const BookingDraft& draft, QWidget* parent = nullptr);

    // Runs after a save, before the window closes (the opener refreshes).
    std::function<void()> onSaved;

    // The commands, as their buttons and keys run them.
    bool save();              // BtnSave, F9
    void deleteRoom();        // BtnDeleteRoom
    void lookUpPhone();       // leaving the phone field

    BookingDraft draft() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fill(const BookingDraft& d);
    void showRooms();
    void focusOn(DraftField field);

    const RunValues& m_run;
    bool m_modify = false;
    QString m_bookingNo;
    QString m_customerNo;
    QList<BookingRoom> m_rooms;
    QList<LoadedBookingRow> m_loadedRows;   // modify: the rows as loaded

    QLineEdit* m_phone = nullptr;
    QLineEdit* m_name = nullptr;
    QDateEdit* m_date = nullptr;
    QLineEdit* m_time = nullptr;
    QComboBox* m_hold = nullptr;
    QRadioButton* m_male = nullptr;
    QRadioButton* m_female = nullptr;
    QLineEdit* m_days = nullptr;
    QLineEdit* m_sales = nullptr;
    QLineEdit* m_deposit = nullptr;
    QLineEdit* m_remark = nullptr;
    QTabWidget* m_tabs = nullptr;
    RowsModel* m_roomsModel = nullptr;
    RowsModel* m_historyModel = nullptr;
    QTableView* m_roomsGrid = nullptr;
};

} // namespace lume::reservations
