// Front-desk state held for the run beside the foundation's run values: the
// main window's settings groups and the business point's particulars.
#pragma once

#include <QSqlDatabase>
#include <QString>

namespace lume::desk {

// Options of the front desk (one row of kfxtsz) and the midnight window (wyf).
struct FrontDeskOptions {
    int cyxtsz_kt_fws = 0;
    int cyxtsz_kt_click = 0;
    int cyxtsz_jd_xgsl = 0;
    int cyxtsz_jz_round = 0;
    int cyxtsz_jz_trunc = 0;
    int cyxtsz_jz_truncws = 0;
    int cyxtsz_jz_ctzt = 0;
    int cyxtsz_jz_sound = 0;
    int cyxtsz_ys_fs = 0;
    int cyxtsz_hy_sk = 0;
    QString cyxtsz_ys_sj;        // "hh:mm:ss"
    QString MidnightRoomStart;
    QString MidnightRoomEnd;
};

// Devices of this station, section xtsz of kfSysSet.ini.
struct DeviceSettings {
    QString QyKx = QStringLiteral("N");
    int KxCOM = 1;
    QString QyHYK = QStringLiteral("N");
    int HYKLX = 0;
    int HYKCOM = 1;
    QString QyLDXS = QStringLiteral("N");
    QString QyPower = QStringLiteral("N");
    QString PowerLx;
    int PowerCOM = 1;
    int QxOpenFs = 0;
    QString Qxzl = QStringLiteral("默认指令");
    QString QxqdPath;
    QString QyMS;
    QString QyMSLX;
    QString QyMSCOM = QStringLiteral("1");
    QString QyMSBS;
    QString QyMSMM;
    QString QySfz2 = QStringLiteral("N");
    QString QySfz = QStringLiteral("N");
};

// The web text-message account (DxSet).
struct SmsSettings {
    QString DxSet_QyJzdx;
    QString DxSet_Yhmc;
    QString DxSet_Yhmm;
    QString DxSet_Dxhz;
    int DxSet_DxQhzbs = 0;
};

enum class TileStyle { ImageList1, ImageList2 };

struct DeskState {
    QString OemTitle;
    QString SiteDepartment;
    QString SiteDepartmentName;
    QString SiteProductionPlan;
    QString SiteProductionPlanName;
    TileStyle tileStyle = TileStyle::ImageList1;
    FrontDeskOptions options;
    DeviceSettings devices;
    SmsSettings sms;
    QString ChainMode;           // never set by the front desk: chain branches stay off
    QString CurrentTimeSlot = QStringLiteral("-");
    QString CurrentTimeSlotDate;
};

DeskState& desk();
void resetDeskState();

// Business-point loader: SiteName and the point's department and production
// plan. `applyDefaults` gives "1001" names to what the point leaves empty.
void GetYyzdxx(const QSqlDatabase& db, const QString& siteCode, bool applyDefaults = true);
// Options loader; errors keep the values they had.
void GetElseSz(const QSqlDatabase& db);
// Device loader: kfSysSet.ini section xtsz and the DxSet row.
void GetWJSB(const QSqlDatabase& db);
// Look loader: reads XtszElse/ctfg; every value keeps the 100-pixel tiles.
void GetBjsz();

} // namespace lume::desk
