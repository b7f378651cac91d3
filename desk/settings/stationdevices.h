// The devices of this station (kfSysSet.ini, section xtsz) as the settings
// window edits them, saved group by group, and the web text-message switch
// of the shared DxSet row.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "foundation/db/onetransaction.h"

namespace lume::desk::settings {

struct StationDevices {
    bool QyKx = false;
    int KxCOM = 1;
    bool QyHYK = false;
    int HYKLX = 0;
    int HYKCOM = 1;
    bool QyLDXS = false;
    bool QyPower = false;
    QString PowerLx;
    int PowerCOM = 1;
    int QxOpenFs = 0;              // 0 printer command, 1 driver program
    QString Qxzl = QStringLiteral("默认指令");
    QString QxqdPath;
    bool QyDhjf = false;
    QString Dhlx;
    QString DhPath;
    bool QySfz2 = false;
    bool QySfz = false;
    bool QyMS = false;
    QString QyMSLX;                // the lock brand's pinyin initials
    int QyMSCOM = 1;
    QString QyMSBS;
    QString QyMSMM;
    bool QyGS = false;
    QString QyGSLX;
    int QyGSCOM = 1;
    QString QyGSBS;
    QString QyGSMM;
};

StationDevices readStationDevices();

// How a page's save ended: the groups that failed (their messages, shown one
// by one), or a refusal before the drawer (nothing after it was written).
struct DeviceSave {
    QStringList failures;
    QString refusal;
    bool ok() const { return failures.isEmpty() && refusal.isEmpty(); }
};

// "其它外接设备设置": pole display, member-card reader, caller-ID box, power
// controller and cash drawer, each group written alone. `lockBrand` is the
// brand text whose initials the door-lock group stores.
DeviceSave saveExternalDevices(const StationDevices& d);
// "其它设备": telephone billing, identity-card readers, door lock (the brand
// `lockBrand` stored as its pinyin initials), cabinet lock.
DeviceSave saveOtherDevices(const StationDevices& d, const QString& lockBrand);

// The door-lock brand list entry a stored kind names: the entry itself or
// the one whose initials it holds; -1 when none.
int lockBrandIndex(const QStringList& brands, const QString& stored);

// The text-message switch of the shared account row: only the switch is this
// window's; a missing row is created with the account shown. Refusal text
// when it is switched on without a user name.
struct SmsSwitch {
    bool on = false;
    QString user;
    QString password;
    int signaturePlace = 0;   // 0 before the message, 1 after
    QString signature;
};
inline const QString kNoSmsUser = QStringLiteral("请输入企业用户名称！");
WriteOutcome saveSmsSwitch(const QSqlDatabase& db, const SmsSwitch& sms);

} // namespace lume::desk::settings
