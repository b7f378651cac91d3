// The demonstration members: two clearly named levels and three members,
// so a new database shows the membership program at work; and a second
// operator, a cashier, so a shift can be handed over. Only a database the
// set-up program creates gets them; the tests' template stays without.
#include "setup/core/seeds.h"
#include "setup/core/seedsrows.h"

#include "foundation/auth/passworddigest.h"
#include "foundation/db/datacontrol.h"
#include "hotel/rights/rightsmap.h"

namespace lume::setup {

bool seedDemoMembers(QSqlDatabase& db, QString* error)
{
    QSqlQuery q(db);
    try {
        seeds::insertRows(q, "hyjb", {"hyjb_bh", "hyjb_mc", "hyjb_jffa", "hyjb_dzfa", "hyjb_mr", "hyjb_je"},
                          {{"D1", "演示金卡", "无", "无", "Y", "0"}, {"D2", "演示银卡", "无", "无", "N", "0"}});
        const QStringList columns = {"hy_bh",   "hy_mc",  "hy_xb",   "hy_lx",   "hy_lxbh", "hy_jb",   "hy_jbbh",
                                     "hy_zt",   "hy_jf",  "hy_bate", "hy_edate", "hy_id",  "hy_mm",   "hy_zjlx",
                                     "hy_zjbh", "hy_sr",  "hy_email", "hy_dh",  "hy_sj",   "hy_gw",   "hy_jsr",
                                     "hy_dz",   "hy_bz",  "hy_kye",  "hy_ljcz", "hy_jp",   "hy_name", "hy_gwbh",
                                     "hy_ckbh"};
        auto member = [](const char* number, const char* name, const char* sex, const char* type, const char* typeCode,
                         const char* level, const char* levelCode, const char* initials) {
            return seeds::Row{number, name, sex, type, typeCode, level, levelCode, "正常", "0", "2024-01-01",
                              "2099-12-31", "*", " ", "身份证", " ", "1990-01-01", " ", " ", " ", " ", " ", " ",
                              "演示数据", "0", "0", initials, "888", " ", "*"};
        };
        seeds::insertRows(q, "hy", columns,
                          {member("DEMO001", "演示会员甲", "男", "储值卡", "cz", "演示金卡", "D1", "YSHYJ"),
                           member("DEMO002", "演示会员乙", "女", "储值卡", "cz", "演示银卡", "D2", "YSHYY"),
                           member("DEMO003", "演示会员丙", "男", "折扣卡", "zk", "演示银卡", "D2", "YSHYB")});
    } catch (const DbError& e) {
        if (error) *error = e.message();
        return false;
    }
    return true;
}

bool seedDemoCashier(QSqlDatabase& db, QString* error)
{
    QSqlQuery q(db);
    try {
        // Every right of the room front desk but its system maintenance
        // (data initialisation, operation log, the station's settings); no
        // other program's rights, and no login to the settings program.
        QStringList columns = {"Czqx_bh", "Czqx_mc"};
        seeds::Row row = {kDemoCashierGroup, "收银员权限"};
        for (const RightsColumn& r : rightsMap()) {
            columns << r.column;
            if (r.column == kModuleColumn) {
                QString modules = fullRights(r.column, false);
                modules[2] = u'2';   // the room front desk
                row << modules;
            } else {
                row << fullRights(r.column, r.column.startsWith(QLatin1String("kf_")) && r.column != u"kf_xtwh");
            }
        }
        seeds::insertRows(q, QStringLiteral("Czqx"), columns, {row});
        seeds::insertRows(q, "Czy", {"Czy_bh", "Czy_mc", "Czy_mm", "Czy_qx", "czy_zt", "czy_ztm", "czy_qd", "czy_dz"},
                          {{kDemoCashierCode, "收银员", PasswordDigest(kDemoCashierPassword), kDemoCashierGroup, "Y",
                            "可用", "1000000", "0"}});
    } catch (const DbError& e) {
        if (error) *error = e.message();
        return false;
    }
    return true;
}

} // namespace lume::setup
