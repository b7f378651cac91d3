// Company information.
#include "settings/company/companyinfo.h"

#include <QSqlQuery>

#include "foundation/db/datacontrol.h"
#include "foundation/db/onetransaction.h"
#include "foundation/db/resultrows.h"

namespace lume::settings {

CompanyInfo readCompanyInfo(const QSqlDatabase& db)
{
    CompanyInfo c;
    const ResultRows rows = readRows(db, QStringLiteral("select * from gsxx"));
    if (rows.isEmpty()) return c;
    c.name = rows.text(0, QStringLiteral("gsxx_mc"));
    c.phone = rows.text(0, QStringLiteral("gsxx_dh"));
    c.email = rows.text(0, QStringLiteral("gsxx_email"));
    c.web = rows.text(0, QStringLiteral("gsxx_net"));
    c.address = rows.text(0, QStringLiteral("gsxx_dz"));
    return c;
}

bool saveCompanyInfo(const QSqlDatabase& db, const CompanyInfo& info)
{
    return runTransaction(db, "company information save", [&] {
               QSqlQuery q = newQuery(db);
               mustExec(q, QStringLiteral("delete from gsxx"));
               mustExec(q,
                        QStringLiteral("insert into gsxx(gsxx_bh,gsxx_mc,gsxx_dh,gsxx_email,gsxx_net,gsxx_dz,gsxx_xs)"
                                       " values(:a1,:a2,:a3,:a4,:a5,:a6,:a7)"),
                        {QStringLiteral("001"), info.name.trimmed(), info.phone.trimmed(), info.email.trimmed(),
                         info.web.trimmed(), info.address.trimmed(), QStringLiteral("Y")});
               return true;
           })
           == TxEnd::Committed;
}

} // namespace lume::settings
