// Member prices of a room's menu on consumption lines.
#include "hotel/catalogue/memberprices.h"

#include <QVariant>

#include "foundation/db/datacontrol.h"

namespace lume::hotel::catalogue {

// Reprices consumption lines in two passes: it looks up the menu of the room's type, sets lines
// from that menu's member prices, then sets specials from tjsp. Gift lines, marked Y in Xfxx_zcbs,
// are left out of both.
bool applyMemberPrices(QSqlQuery& q, const QString& lineTable, const QString& room)
{
    mustOpen(q,
             QStringLiteral("select m.Cpxx_bh from ctxxkf c join ctlxkf t on t.Ctlx_bh=c.Ctxx_lx "
                            "join cpxx m on m.Cpxx_bh=t.Ctlx_cp where c.Ctxx_bh=:a1"),
             {room});
    if (q.size() != 1 || !q.next()) return false;
    const QString menu = q.value(0).toString();
    // The line total is recomputed from the quantity: 3 at 12.50 gives 37.50.
    const auto at = [](const QString& price) {
        return QStringLiteral("Xfxx_dzbl=1,Xfxx_xmdj=%1,Xfxx_dzdj=%1,Xfxx_xfje=round(a.Xfxx_xfsl*%1,2),Xfxx_yfje=0")
            .arg(price);
    };
    const QString notGiven = QStringLiteral(" and coalesce(a.Xfxx_zcbs,'')<>'Y'");
    mustExec(q,
             QStringLiteral("update ") + lineTable + QStringLiteral(" a set ") + at(QStringLiteral("b.Cpxxmx_hyjg"))
                 + QStringLiteral(" from Cpxxmx b where b.Cpxxmx_bh=:a1 and a.Xfxx_xmbh=b.Cpxxmx_cpbh "
                                  "and b.Cpxxmx_hyjg>0")
                 + notGiven,
             {menu});
    // Runs second, so an item that is also a special ends with the special price, even when that
    // is 0.
    mustExec(q,
             QStringLiteral("update ") + lineTable + QStringLiteral(" a set ") + at(QStringLiteral("b.Tjsp_hyjg"))
                 + QStringLiteral(" from tjsp b where b.Tjsp_cpbh=:a1 and a.Xfxx_xmbh=b.Tjsp_bh "
                                  "and b.Tjsp_hyjg is not null")
                 + notGiven,
             {menu});
    return true;
}

} // namespace lume::hotel::catalogue
