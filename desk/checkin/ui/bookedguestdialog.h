// The booked guest's arrival ("预订宾客开房"): shows the booking of a reserved
// room and collects the booked rooms the check-in takes over.
#pragma once

#include <QDialog>
#include <QSqlDatabase>

#include "desk/checkin/checkinrequests.h"
#include "desk/checkin/registration.h"

namespace lume::desk::checkin {

class BookedGuestDialog : public QDialog {
    Q_OBJECT
public:
    // The booking's rooms of the slot (`slotDate`, `slot`) are listed;
    // `previous`: the arrival rooms a former "继续" left.
    BookedGuestDialog(const QSqlDatabase& db, const BookedGuestRequest& request, const QString& slotDate,
                      const QString& slot, const QList<ArrivalRoom>& previous, QWidget* parent = nullptr);
    ~BookedGuestDialog() override;

    // After exec(): whether the check-in goes on, and with which rooms.
    bool proceed() const;
    QList<ArrivalRoom> rooms() const;

private:
    void goOn();

    struct Private;
    Private* d;
};

} // namespace lume::desk::checkin
