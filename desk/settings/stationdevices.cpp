// Reading and writing the station's devices and the text-message switch.
#include "desk/settings/stationdevices.h"

#include <QList>
#include <QSqlQuery>

#include "foundation/base/appdir.h"
#include "foundation/base/inifile.h"
#include "foundation/base/pinyin.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk::settings {

namespace {

// Keeps the settings of a station's attached devices in an ini file and the text-message switch in
// the database. Reading fills one StationDevices from the whole section, while saving is split
// over two functions that each write the file device by device. A group that fails adds its
// message to the DeviceSave and the next one is still tried, so a save can succeed in part. The
// lock brand is stored as a pinyin code, which lockBrandIndex() matches back to a list of names.
const QString kDeviceSection = QStringLiteral("xtsz");

QString deviceFile() { return appPath(QStringLiteral("kfSysSet.ini")); }
QString deviceYesNo(bool on) { return on ? QStringLiteral("Y") : QStringLiteral("N"); }

// One group of keys, written alone; its message when that failed.
void writeGroup(IniFile& ini, const QList<QPair<QString, QString>>& keys, const QString& failure, DeviceSave& out)
{
    QList<IniValue> v;
    // The keys of a device go to the file in one call, so its switch and its details are written
    // together.
    for (const auto& k : keys) v << IniValue{kDeviceSection, k.first, k.second};
    if (!ini.writeValues(v)) out.failures << failure;
}

} // namespace

StationDevices readStationDevices()
{
    const IniFile ini(deviceFile());
    // A missing key reads as N, and only an exact capital Y counts as on.
    auto yes = [&](const char* key) { return ini.readString(kDeviceSection, QLatin1String(key), QStringLiteral("N")) == u"Y"; };
    auto text = [&](const char* key, const QString& def = QString()) {
        return ini.readString(kDeviceSection, QLatin1String(key), def);
    };
    auto number = [&](const char* key, int def) { return ini.readInteger(kDeviceSection, QLatin1String(key), def); };
    StationDevices d;
    d.QyKx = yes("QyKx");
    d.KxCOM = number("KxCOM", 1);
    d.QyHYK = yes("QyHYK");
    d.HYKLX = number("HYKLX", 0);
    d.HYKCOM = number("HYKCOM", 1);
    d.QyLDXS = yes("QyLDXS");
    d.QyPower = yes("QyPower");
    d.PowerLx = text("PowerLx");
    d.PowerCOM = number("PowerCOM", 1);
    d.QxOpenFs = number("QxOpenFs", 0);
    // The same default text is stored by saveExternalDevices() for a blank command, so the two
    // must stay alike.
    d.Qxzl = text("Qxzl", QStringLiteral("默认指令"));
    d.QxqdPath = text("QxqdPath");
    d.QyDhjf = yes("QyDhjf");
    d.Dhlx = text("Dhlx");
    d.DhPath = text("DhPath");
    d.QySfz2 = yes("QySfz2");
    d.QySfz = yes("QySfz");
    d.QyMS = yes("QyMS");
    d.QyMSLX = text("QyMSLX");
    d.QyMSCOM = number("QyMSCOM", 1);
    d.QyMSBS = text("QyMSBS");
    d.QyMSMM = text("QyMSMM");
    d.QyGS = yes("QyGS");
    d.QyGSLX = text("QyGSLX");
    d.QyGSCOM = number("QyGSCOM", 1);
    d.QyGSBS = text("QyGSBS");
    d.QyGSMM = text("QyGSMM");
    return d;
}

DeviceSave saveExternalDevices(const StationDevices& d)
{
    DeviceSave out;
    IniFile ini(deviceFile());
    const auto n = [](int v) { return QString::number(v); };
    // A device that is switched off gets only its switch written. Its port and other details stay
    // in the file and are read again later, so switching it back on finds them.
    if (d.QyKx)
        writeGroup(ini, {{"QyKx", "Y"}, {"KxCOM", n(d.KxCOM)}}, QStringLiteral("保存【客显】设置失败！"), out);
    else
        writeGroup(ini, {{"QyKx", "N"}}, QStringLiteral("保存【客显】设置失败！"), out);
    if (d.QyHYK)
        writeGroup(ini, {{"QyHYK", "Y"}, {"HYKLX", n(d.HYKLX)}, {"HYKCOM", n(d.HYKCOM)}},
                   QStringLiteral("保存【会员卡读卡器】设置失败！"), out);
    else
        writeGroup(ini, {{"QyHYK", "N"}}, QStringLiteral("保存【会员卡读卡器】设置失败！"), out);
    writeGroup(ini, {{"QyLDXS", deviceYesNo(d.QyLDXS)}}, QStringLiteral("保存【来电显示盒】设置失败！"), out);
    if (d.QyPower)
        writeGroup(ini, {{"QyPower", "Y"}, {"PowerLx", d.PowerLx}, {"PowerCOM", n(d.PowerCOM)}},
                   QStringLiteral("保存【智能电源控制器】设置失败！"), out);
    else
        writeGroup(ini, {{"QyPower", "N"}}, QStringLiteral("保存【智能电源控制器】设置失败！"), out);
    // 0 stores a command and any other value a driver path, written as 1. Only the keys of the
    // chosen way are touched, so the other way's entry is kept.
    if (d.QxOpenFs == 0) {
        const QString command = d.Qxzl.trimmed().isEmpty() ? QStringLiteral("默认指令") : d.Qxzl.trimmed();
        writeGroup(ini, {{"QxOpenFs", "0"}, {"Qxzl", command}}, QStringLiteral("保存【钱箱】设置失败！"), out);
    } else if (d.QxqdPath.trimmed().isEmpty()) {
        // Only the cash drawer is refused: its old keys stay, while the groups above have already
        // been written.
        out.refusal = QStringLiteral("请选择钱箱驱动文件！");
    } else {
        writeGroup(ini, {{"QxOpenFs", "1"}, {"QxqdPath", d.QxqdPath.trimmed()}},
                   QStringLiteral("保存【钱箱】设置失败！"), out);
    }
    return out;
}

DeviceSave saveOtherDevices(const StationDevices& d, const QString& lockBrand)
{
    DeviceSave out;
    IniFile ini(deviceFile());
    const auto n = [](int v) { return QString::number(v); };
    if (d.QyDhjf)
        writeGroup(ini, {{"QyDhjf", "Y"}, {"Dhlx", d.Dhlx.trimmed()}, {"DhPath", d.DhPath.trimmed()}},
                   QStringLiteral("保存【电话计费】设置失败！"), out);
    else
        writeGroup(ini, {{"QyDhjf", "N"}}, QStringLiteral("保存【电话计费】设置失败！"), out);
    // Both switches share one group and are written whether on or off, so a failure gives one
    // message for the two.
    writeGroup(ini, {{"QySfz2", deviceYesNo(d.QySfz2)}, {"QySfz", deviceYesNo(d.QySfz)}},
               QStringLiteral("保存【二代身份证阅读设备】设置失败！"), out);
    // The code is made from lockBrand, and d.QyMSLX is not used here. lockBrandIndex() calls
    // pinyinCode() with the same 0 and 50, so a change to one must be made in the other. The brand
    // in d.QyGSLX is stored as it is.
    if (d.QyMS)
        writeGroup(ini,
                   {{"QyMS", "Y"},
                    {"QyMSLX", pinyinCode(lockBrand, 0, 50)},
                    {"QyMSCOM", n(d.QyMSCOM)},
                    {"QyMSBS", d.QyMSBS},
                    {"QyMSMM", d.QyMSMM}},
                   QStringLiteral("保存【门锁发卡器】设置失败！"), out);
    else
        writeGroup(ini, {{"QyMS", "N"}}, QStringLiteral("保存【门锁发卡器】设置失败！"), out);
    if (d.QyGS)
        writeGroup(ini,
                   {{"QyGS", "Y"},
                    {"QyGSLX", d.QyGSLX},
                    {"QyGSCOM", n(d.QyGSCOM)},
                    {"QyGSBS", d.QyGSBS},
                    {"QyGSMM", d.QyGSMM}},
                   QStringLiteral("保存【柜锁发卡器】设置失败！"), out);
    else
        writeGroup(ini, {{"QyGS", "N"}}, QStringLiteral("保存【柜锁发卡器】设置失败！"), out);
    return out;
}

int lockBrandIndex(const QStringList& brands, const QString& stored)
{
    // The stored text may be the brand's name or its code, and the first match wins, even if two
    // brands share a code. An empty stored text is not compared with codes, so it cannot match a
    // brand whose code comes out empty.
    for (int i = 0; i < brands.size(); ++i)
        if (brands.at(i) == stored || (!stored.isEmpty() && pinyinCode(brands.at(i), 0, 50) == stored)) return i;
    return -1;
}

WriteOutcome saveSmsSwitch(const QSqlDatabase& db, const SmsSwitch& sms)
{
    return runInOneTransaction(db, "saving the text-message switch", [&](QSqlQuery& q) {
        // two stations creating the missing row at once would leave two
        mustExec(q, QStringLiteral("lock table DxSet in share row exclusive mode"));
        // There is no where clause, so every existing row gets the switch and keeps its other
        // columns. The number of rows changed also tells whether a row exists at all.
        mustExec(q, QStringLiteral("update DxSet set DxSet_QyJzdx=:a1"), {deviceYesNo(sms.on)});
        if (q.numRowsAffected() > 0) return true;
        // Reached only when the table is empty. The user, password and signature in sms are used
        // only here, so with a row in place they are not saved. A signature place other than 0 is
        // stored as 1.
        mustExec(q,
                 QStringLiteral("insert into DxSet(DxSet_QyJzdx,DxSet_QyYddx,DxSet_Yhmc,DxSet_Yhmm,DxSet_DxQhzbs,"
                                "DxSet_Dxhz) values(:a1,:a2,:a3,:a4,:a5,:a6)"),
                 {deviceYesNo(sms.on), QString(), sms.user.trimmed(), sms.password.trimmed(),
                  QString::number(sms.signaturePlace == 0 ? 0 : 1), sms.signature.trimmed()});
        return true;
    });
}

} // namespace lume::desk::settings
