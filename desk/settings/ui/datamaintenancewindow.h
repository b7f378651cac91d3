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
    QCheckBox *check_khxx1, *check_khxx2, *check_kd1, *check_kd2, *check_fw1, *check_fw2, *check_yd1, *check_yd2,
        *check_jb1, *check_jb2, *check_all;
    QLineEdit* ezdh = nullptr;
    QDateEdit* dates[10] = {};
    QTimeEdit* times[10] = {};
    QCheckBox *check_sp, *check_yg, *check_jj, *check_js, *check_fwf, *check_kr, *check_ly, *check_kf;
    QPushButton *Button1, *Button2, *Button3, *Button4;

private:
    Period period(int group) const;
    Session& m_session;
};

} // namespace lume::desk::settings
