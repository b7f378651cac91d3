// The business-data maintenance window (Tfdata): clears the desk's business
// data by option and period, or whole groups of master data.
#pragma once

#include <QDialog>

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
    explicit DataMaintenanceWindow(Session& session, QWidget* parent = nullptr);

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
    Session& m_session;
};

} // namespace lume::desk::settings
