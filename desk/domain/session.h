// The front desk's session: the one object holding what the whole desk
// shares (connection, operator, site, options, devices, the selected room),
// created at start-up and passed to whoever needs it; and its loaders.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

#include "hotel/rooms/roomstates.h"
#include <functional>
#include <optional>

#include "foundation/auth/operatoraccount.h"
#include "foundation/db/datamodule.h"
#include "hotel/chain/chainlink.h"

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

// What the actions read of the selected tile.
struct SelectedRoom {
    QString room;        // Label5
    QString stateText;   // Label4
    QString typeCode;    // Label6
    QString typeName;    // Label3

    // The state the tile shows; nothing for a text no state shows.
    std::optional<RoomState> state() const { return roomStateFromText(stateText); }
};

// The business point (yydkf) this station works for; its code is the
// connection's site code.
struct SiteParticulars {
    QString name;
    QString departmentCode;
    QString departmentName;
    QString productionPlanCode;
    QString productionPlanName;
};

// The room boards' filter (BoardFilterKind / BoardFilterValue) and the
// captions of the three filter buttons: one for the main board and the
// housekeeping centre's board, so a choice in either shows in the other.
struct BoardFilterState {
    bool chosen = false;   // false until the first board took the remembered one
    QString kind = QStringLiteral("all");
    QString value;
    QString typeCaption, areaCaption, stateCaption;
};

class Session {
public:
    Session() = default;
    explicit Session(QSqlDatabase database, const ConnectionValues& values = {}) : db(database), connection(values) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    QSqlDatabase db;
    ConnectionValues connection;
    // The operator: the login puts him here only once it was granted (before,
    // the main window's default code "8888" and no rights).
    OperatorAccount account;
    SiteParticulars site;
    FrontDeskOptions options;
    DeviceSettings devices;
    SmsSettings sms;
    TileStyle tileStyle = TileStyle::ImageList1;
    QString oemTitle;
    // The chain settings (the "kf" row of LsSet), read once at start.
    hotel::chain::ChainSettings chain;
    QString currentTimeSlot = QStringLiteral("-");
    QString currentTimeSlotDate;
    BoardFilterState boardFilter;
    QString businessLineCode = QStringLiteral("kf");
    QString memberCardIdMode = QStringLiteral("N");

    // The board installs where the selected tile is read from.
    std::function<std::optional<SelectedRoom>()> selection;
    // The selected tile, or nothing.
    std::optional<SelectedRoom> selectedRoom() const { return selection ? selection() : std::nullopt; }

    const QString& siteCode() const { return connection.siteCode; }
};

// Business-point loader: the site's name, department and production plan.
// `applyDefaults` gives "1001" names to what the point leaves empty.
void loadBusinessPoint(Session& session, bool applyDefaults = true);
// Options loader; errors keep the values they had.
void loadOptions(Session& session);
// Device loader: kfSysSet.ini section xtsz and the DxSet row.
void loadDevices(Session& session);
// Look loader: reads XtszElse/ctfg; every value keeps the 100-pixel tiles.
void loadLook(Session& session);
// Chain loader: the guest rooms' LsSet row; off without one.
void loadChain(Session& session);
// In a chain: the head-office session made ready now, and again each time
// the desk's own connection is opened after a loss (the server or the
// network that took one may have taken both), so that no member operation
// meets a new or cold one. Nothing with the chain off.
void prepareHeadOfficeSessions(const Session& session);
// Where the desk queues an operation for the head office (off with the chain).
hotel::chain::ChainQueue chainQueue(const Session& session);
// The desk's upload of its queue to the head office.
hotel::chain::UploadContext chainUpload(const Session& session);
// The desk's upload of the membership program's top-ups it could not upload.
hotel::chain::UploadContext membershipChainUpload(const Session& session);
// The suffix of this branch's new bill numbers and payment-line keys: "_" +
// the branch id in a chain, empty otherwise. Every writer of such a number
// appends it from here.
QString branchSuffix(const Session& session);
// In a chain: (re)connects the head office and returns its connection; when
// it cannot be reached, tells the operator "连锁总店服务器已断开,操作中止！" and
// returns nothing. Never call it with the chain off.
std::optional<QSqlDatabase> reachHeadOffice(const Session& session);

} // namespace lume::desk
