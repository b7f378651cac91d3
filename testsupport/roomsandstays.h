// Three rooms and their stays written as bare rows, for the tests of the
// shared room and stay statements: R1 with two open stays (data from before
// the database refused them) and a closed one, R2 with one open stay, R3
// with only a closed one. Every room is occupied by 张三 for 88.00.
#pragma once

#include <QSqlDatabase>
#include <QString>

#include "testsupport/legacystays.h"
#include "testsupport/sqlfixture.h"

namespace lume::test {

inline bool roomRow(const QSqlDatabase& db, const QString& no)
{
    return insertRow(db, "ctxxkf",
                     {{"Ctxx_bh", no}, {"Ctxx_mc", no}, {"Ctxx_lx", "1"}, {"Ctxx_qy", "11"}, {"Ctxx_zt", "0"},
                      {"Ctxx_xfje", "88"}, {"Ctxx_lbrs", "2"}, {"ctxx_bkxm", "张三"}, {"ctxx_bkxb", "男"},
                      {"Ctxx_ktdate", "2024-03-02 20:00:00"}, {"Ctxx_xfsc", "3小时"}, {"Ctxx_bz", "备注"},
                      {"Ctxx_ktcd", "x"}, {"ctxx_hcTime", "2024-03-05 10:00:00"}});
}

inline bool stayRow(const QSqlDatabase& db, const QString& key, const QString& roomNo, const QString& open,
                    const QString& opened)
{
    return insertRow(db, "kfdjxx",
                     {{"ktdjxx_xh", key}, {"ktdjxx_ctbh", roomNo}, {"Ktdjxx_xfzt_e", open}, {"Ktdjxx_jdsj", opened}});
}

// Only these rooms (R1, R2, R3) and their stays S1a, S1b, S1c, S2 and S3.
inline bool threeRoomsAndTheirStays(const QSqlDatabase& db)
{
    return exec(db, "delete from ctxxkf") && roomRow(db, "R1") && roomRow(db, "R2") && roomRow(db, "R3")
           && allowTwoOpenStays(db) && stayRow(db, "S1a", "R1", "true", "2024-03-05 08:00:00")
           && stayRow(db, "S1b", "R1", "true", "2024-03-05 09:00:00")
           && stayRow(db, "S1c", "R1", "false", "2024-03-04 09:00:00")
           && stayRow(db, "S2", "R2", "true", "2024-03-05 10:00:00")
           && stayRow(db, "S3", "R3", "false", "2024-03-05 10:00:00");
}

} // namespace lume::test
