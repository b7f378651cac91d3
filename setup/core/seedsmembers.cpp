// The demonstration members: two clearly named levels and three members,
// so a new database shows the membership program at work. Only a database
// the set-up program creates gets them; the tests' template stays without.
#include "setup/core/seeds.h"
#include "setup/core/seedsrows.h"

#include "foundation/db/datacontrol.h"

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

} // namespace lume::setup
