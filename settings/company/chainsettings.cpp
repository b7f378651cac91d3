// Loading, testing and saving a business line's chain settings.
#include "settings/company/chainsettings.h"

#include <algorithm>

#include <QSqlQuery>

#include "foundation/base/gbk.h"
#include "foundation/base/typedtext.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/onetransaction.h"
#include "foundation/db/resultrows.h"
#include "hotel/chain/chainlink.h"
#include "settings/domain/pages.h"
#include "settings/domain/settingssession.h"

namespace lume::settings {

bool loadChainRow(const QSqlDatabase& db, const QString& programCode, ChainRow* row)
{
    try {
        const ResultRows r = readRows(db, QStringLiteral("select * from LsSet where LS_Softmc=:a1"), {programCode});
        if (r.size() != 1) return false;
        row->programCode = programCode;
        row->on = r.text(0, QStringLiteral("LS_QyLs")).trimmed() == u"Y";
        row->server = r.text(0, QStringLiteral("LS_SqlIp"));
        row->password = r.text(0, QStringLiteral("Ls_SqlMm"));
        row->branchId = r.text(0, QStringLiteral("LS_FdBs"));
        return true;
    } catch (const DbError&) {
        return false;
    }
}

namespace {

// "host" or "host:port" with a port a connection can take.
bool portInRange(const QString& address)
{
    if (address.count(u':') != 1) return true;
    bool ok = false;
    const int port = address.mid(address.indexOf(u':') + 1).trimmed().toInt(&ok);
    return ok && port >= 1 && port <= 65535;
}

} // namespace

ChainSaveResult saveChainRow(const SettingsSession& session, const ChainRow& row)
{
    if (const QString no = pageRefusal(kChainSettingsPage, session.account); !no.isEmpty()) return {false, no, {}, false};
    const QSqlDatabase& db = session.db;
    ChainSaveResult out;
    // kept whether the chain is on or not, and read back by every station
    if (const TypedTextProblem p = checkTypedTexts({{QStringLiteral("总店SQL服务器IP"), row.server.trimmed(), 100,
                                                     QStringLiteral("edtZdSqlIp")},
                                                    {QStringLiteral("总店SQL服务器密码"), row.password.trimmed(), 50,
                                                     QStringLiteral("edtZdSqlMm")},
                                                    {QStringLiteral("分店标识"), row.branchId.trimmed(), 10,
                                                     QStringLiteral("edtFdBs")}});
        !p.ok())
        return {false, p.message, p.field, false};
    if (row.on) {
        if (row.server.trimmed().isEmpty()) return {false, chainMsg::NoServer, QStringLiteral("edtZdSqlIp")};
        // the id as it is saved: blanks around it do not count; letters and
        // digits only, as it ends every bill number and key of the branch
        const QString branch = row.branchId.trimmed();
        if (gbk::byteWidth(branch) != 4
            || !std::all_of(branch.cbegin(), branch.cend(), [](QChar ch) { return ch.isLetterOrNumber(); }))
            return {false, chainMsg::BranchLength, QStringLiteral("edtFdBs")};
        // a connection of its own: the program's stays as it is
        const hotel::chain::ChainSettings s{QStringLiteral("Y"), row.server.trimmed(), row.password.trimmed(), branch};
        if (!portInRange(s.serverAddress())) return {false, chainMsg::BadPort, QStringLiteral("edtZdSqlIp")};
        const QString name = db.connectionName() + QStringLiteral("#chaintest");
        bool reached = false;
        {
            hotel::chain::HeadOffice office(s, name);
            reached = office.connect();
            office.db().close();
        }
        QSqlDatabase::removeDatabase(name);
        if (!reached) return {false, chainMsg::TestFailed, QStringLiteral("edtZdSqlIp")};
    }
    bool ok = false;
    const int interval = row.interval.trimmed().toInt(&ok);
    if (!ok) return {false, chainMsg::SaveFailed, QString(), true};
    const WriteOutcome w = runInOneTransaction(db, "chain settings", [&](QSqlQuery& q) {
        mustOpen(q, QStringLiteral("delete from LsSet where LS_Softmc=:a1 returning coalesce(LS_FdBs,'')"),
                 {row.programCode});
        QStringList before;
        while (q.next()) before << q.value(0).toString();
        // the rows waiting under the old branch id go under the new one, which
        // they are uploaded under from now on
        if (before.size() == 1) hotel::chain::moveWaitingRows(q, before.first(), row.branchId);
        mustExec(q,
                 QStringLiteral("Insert into LsSet(LS_Softmc, LS_QyLs, LS_SqlIp, Ls_SqlMm, LS_FdBs, LS_Lxuse, LS_DownTime) "
                                "values(:a1,:a2,:a3,:a4,:a5,:a6,:a7)"),
                 {row.programCode, row.on ? QStringLiteral("Y") : QStringLiteral("N"), row.server.trimmed(),
                  row.password.trimmed(), row.branchId.trimmed(),
                  row.stopWhenOffline ? QStringLiteral("N") : QStringLiteral("Y"), QString::number(interval)});
        return true;
    });
    if (!w.ok()) return {false, chainMsg::SaveFailed, QString(), true};
    return {true, chainMsg::Saved, QString(), false};
}

} // namespace lume::settings
