// The departments' settings rows.
#include "hotel/venue/departmentsettings.h"

namespace lume {

// Hands out two fixed lists, built on the first call and returned by reference, so callers share
// one copy.
const QStringList& frontDeskRuleColumns()
{
    static const QStringList columns = {
        QStringLiteral("cyxtsz_kt_fws"),   QStringLiteral("cyxtsz_kt_click"), QStringLiteral("cyxtsz_jd_xgsl"),
        QStringLiteral("cyxtsz_jz_round"), QStringLiteral("cyxtsz_jz_trunc"), QStringLiteral("cyxtsz_jz_truncws"),
        QStringLiteral("cyxtsz_jz_ctzt"),  QStringLiteral("cyxtsz_jz_sound"), QStringLiteral("cyxtsz_hy_sk"),
        QStringLiteral("cyxtsz_ys_fs"),    QStringLiteral("cyxtsz_ys_sj")};
    return columns;
}

const QStringList& cardKindNames()
{
    // Position is the stored value: "IC卡" is saved as 2, so inserting or reordering entries would
    // change what existing device rows mean.
    static const QStringList names = {QStringLiteral("磁卡"), QStringLiteral("ID卡"), QStringLiteral("IC卡"),
                                      QStringLiteral("RF卡")};
    return names;
}

} // namespace lume
