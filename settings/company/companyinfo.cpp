// Company information.
#include "settings/company/companyinfo.h"

#include <QSqlQuery>

#include "foundation/base/typedtext.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/db/onetransaction.h"
#include "foundation/db/resultrows.h"
#include "settings/domain/pages.h"
#include "settings/domain/settingssession.h"

namespace lume::settings {

// Reads the property's name and contact data from gsxx and saves them by replacing the table's
// content. Reading takes the first row. Saving runs in a fixed order: the operator's right to the
// page, then the length of the fields, then the write, so a refusal at either check leaves the
// table untouched.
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

CompanyInfoSave saveCompanyInfo(const SettingsSession& session, const CompanyInfo& info)
{
    // An empty refusal text means the operator may go on; a refusal names no field, as no input
    // would cure it.
    if (const QString no = pageRefusal(kCompanyInfoPage, session.account); !no.isEmpty()) return {false, no, {}};
    const QSqlDatabase& db = session.db;
    // The texts are trimmed here just as in the insert below, so what is measured is what gets
    // stored.
    const TypedTextProblem p = checkTypedTexts({{QStringLiteral("公司名称"), info.name.trimmed(), 100, QStringLiteral("emc")},
                                                {QStringLiteral("公司电话"), info.phone.trimmed(), 30, QStringLiteral("edh")},
                                                {QStringLiteral("电子邮箱"), info.email.trimmed(), 100, QStringLiteral("eyx")},
                                                {QStringLiteral("公司网址"), info.web.trimmed(), 100, QStringLiteral("ewz")},
                                                {QStringLiteral("公司地址"), info.address.trimmed(), 255,
                                                 QStringLiteral("edz")}});
    if (!p.ok()) return {false, p.message, p.field};
    QString failure;
    const TxEnd end = runTransaction(db, "company information save", [&] {
               QSqlQuery q = newQuery(db);
               // Clears the whole table, so the insert leaves exactly one row, keyed 001. Both
               // statements must stay in one transaction, or a failed insert would lose the old
               // data.
               mustExec(q, QStringLiteral("delete from gsxx"));
               mustExec(q,
                        QStringLiteral("insert into gsxx(gsxx_bh,gsxx_mc,gsxx_dh,gsxx_email,gsxx_net,gsxx_dz,gsxx_xs)"
                                       " values(:a1,:a2,:a3,:a4,:a5,:a6,:a7)"),
                        {QStringLiteral("001"), info.name.trimmed(), info.phone.trimmed(), info.email.trimmed(),
                         info.web.trimmed(), info.address.trimmed(), QStringLiteral("Y")});
               return true;
           }, {}, &failure);
    if (end == TxEnd::Committed) return {true, {}, {}};
    // The failure text was filled in by runTransaction; the field stays empty because a failed
    // write belongs to no single input.
    return {false, shownFailure(failure, kChangeFailed), {}};
}

} // namespace lume::settings
