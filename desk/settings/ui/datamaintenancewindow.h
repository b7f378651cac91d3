// The business-data maintenance window (Tfdata): clears the desk's business
// data by option and period, or whole groups of master data.
#pragma once

#include <QDialog>

#include "desk/domain/deskservices.h"
#include "desk/settings/datamaintenance.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimeEdit;

namespace lume::desk {
class Session;
}

namespace lume::desk::settings {

class DataMaintenanceWindow : public QDialog {
    Q_OBJECT
public:
    // `services` refreshes the board behind once a clearing has committed.
    explicit DataMaintenanceWindow(Session& session, QWidget* parent = nullptr, DeskServices services = {});

    // Button1Click and Button3Click.
    void clearBusiness();
    void clearMaster();

    // The choice the page's ticks, periods and bill number make.
    BusinessDataChoice businessChoice() const;
    MasterDataChoice masterChoice() const;

    QTabWidget* pages = nullptr;
    QCheckBox *allGuestsBox, *guestPeriodBox, *oneBillBox, *billPeriodBox, *allHousekeepingBox, *housekeepingPeriodBox,
        *allBookingsBox, *bookingPeriodBox, *allHandoversBox, *handoverPeriodBox, *allBusinessBox;
    QLineEdit* billEdit = nullptr;
    QDateEdit* dates[10] = {};
    QTimeEdit* times[10] = {};
    QCheckBox *goodsBox, *staffBox, *unitsBox, *timingBox, *serviceFeeBox, *guestSourcesBox, *roomChangeReasonsBox,
        *roomsBox;
    QPushButton *clearBusinessButton, *closeBusinessButton, *clearMasterButton, *closeMasterButton;

private:
    Period period(int group) const;
    // What every clearing does once it committed: the board behind shows
    // what is left, then the user is told.
    void cleared();
    Session& m_session;
    DeskServices m_services;
};

} // namespace lume::desk::settings
