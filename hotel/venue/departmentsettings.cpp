// The departments' settings rows.
#include "hotel/venue/departmentsettings.h"

namespace lume {

const QStringList& frontDeskRuleColumns()
{
    static const QStringList columns = {
        QStringLiteral("cyxtsz_kt_fws"),   QStringLiteral("cyxtsz_kt_click"), QStringLiteral("cyxtsz_jd_xgsl"),
        QStringLiteral("cyxtsz_jz_round"), QStringLiteral("cyxtsz_jz_trunc"), QStringLiteral("cyxtsz_jz_truncws"),
        QStringLiteral("cyxtsz_jz_ctzt"),  QStringLiteral("cyxtsz_jz_sound"), QStringLiteral("cyxtsz_hy_sk"),
        QStringLiteral("cyxtsz_ys_fs"),    QStringLiteral("cyxtsz_ys_sj")};
    return columns;
}

int portAtIndex(int index) { return index >= 0 && index < kDevicePorts ? index + 1 : 0; }

int indexOfPort(int port) { return port >= 1 && port <= kDevicePorts ? port - 1 : kDevicePorts; }

namespace {
// The stored kind of each offered entry.
constexpr int kKindOfEntry[] = {2, 3, 0, 1};
} // namespace

const QStringList& cardKindNames()
{
    static const QStringList names = {QStringLiteral("磁卡"), QStringLiteral("ID卡"), QStringLiteral("IC卡"),
                                      QStringLiteral("RF卡")};
    return names;
}

int cardKindAtIndex(int index) { return index >= 0 && index < 4 ? kKindOfEntry[index] : -1; }

int indexOfCardKind(int kind)
{
    for (int i = 0; i < 4; ++i)
        if (kKindOfEntry[i] == kind) return i;
    return -1;
}

} // namespace lume
