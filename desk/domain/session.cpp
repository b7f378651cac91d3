// The front desk's session loaders.
#include "desk/domain/session.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "hotel/venue/venue.h"
#include "foundation/base/appdir.h"
#include "foundation/base/inifile.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk {

// Fills the shared Session from the database and the station's ini file, and derives from it what
// the desk needs to work with a head office. The loaders write straight into the session's
// members, and what they cannot read mostly stays as it was, so the defaults in the structs
// matter. loadChain has to run before the functions that prepare, queue for or reach the head
// office, because they all decide by session.chain. The queue and upload contexts are built afresh
// on each call from the session as it then stands.
void loadBusinessPoint(Session& session, bool applyDefaults)
{
    const QString siteCode = session.siteCode();
    SiteParticulars& d = session.site;
    if (!siteCode.trimmed().isEmpty()) {
        QSqlQuery q = newQuery(session.db);
        // The left joins keep the site's row even when its production plan or department no longer
        // exists; the names then come back empty.
        if (OpenWithParams(q,
                           QStringLiteral("select * from (select * from yydkf left join cpfa on Yyd_cpbh=Cpfa_bh "
                                          "where Yyd_bh=:a1) tmp left join bm on Bm_bh=Yyd_bmbh"),
                           {siteCode.trimmed()})) {
            // Exactly one row is accepted. None, or several through a repeated code, leaves the
            // particulars as they were.
            if (q.size() == 1 && q.next()) {
                d.name = fieldText(q, QStringLiteral("yyd_mc"));
                d.departmentCode = fieldText(q, QStringLiteral("yyd_bmbh"));
                d.departmentName = fieldText(q, QStringLiteral("bm_mc"));
                d.productionPlanCode = fieldText(q, QStringLiteral("yyd_cpbh"));
                d.productionPlanName = fieldText(q, QStringLiteral("cpfa_mc"));
            }
        }
    }
    if (!applyDefaults) return;
    // The code alone decides: a blank code replaces code and name together, while a code whose
    // name was not found keeps its empty name.
    if (d.departmentCode.trimmed().isEmpty()) {
        d.departmentCode = QStringLiteral("1001");
        d.departmentName = QStringLiteral("部门一");
    }
    if (d.productionPlanCode.trimmed().isEmpty()) {
        d.productionPlanCode = QStringLiteral("1001");
        d.productionPlanName = QStringLiteral("出品方案一");
    }
}

void loadOptions(Session& session)
{
    FrontDeskOptions& o = session.options;
    QSqlQuery q = newQuery(session.db);
    if (OpenSQL(q, QStringLiteral("select * from ") + venue(Department::Rooms).optionsTable) && q.next()) {
        auto num = [&](const char* col, int& into) {
            // A column the table lacks gives index -1, and like a null it leaves the option at the
            // value it had.
            const int i = q.record().indexOf(QLatin1String(col));
            if (i >= 0 && !q.isNull(i)) into = q.value(i).toInt();
        };
        // The settings program stores a ticked option as -1, the desk as 1:
        // any value but 0 is yes, so every reader sees 1.
        auto flag = [&](const char* col, int& into) {
            num(col, into);
            // This also runs when num found nothing, so a kept value is brought to 0 or 1 too.
            into = into != 0 ? 1 : 0;
        };
        flag("cyxtsz_kt_fws", o.cyxtsz_kt_fws);
        flag("cyxtsz_kt_click", o.cyxtsz_kt_click);
        flag("cyxtsz_jd_xgsl", o.cyxtsz_jd_xgsl);
        flag("cyxtsz_jz_round", o.cyxtsz_jz_round);
        flag("cyxtsz_jz_trunc", o.cyxtsz_jz_trunc);
        // Read with num because the number itself counts: a stored 2 stays 2, where flag would
        // make it 1.
        num("cyxtsz_jz_truncws", o.cyxtsz_jz_truncws);
        flag("cyxtsz_jz_ctzt", o.cyxtsz_jz_ctzt);
        flag("cyxtsz_jz_sound", o.cyxtsz_jz_sound);
        flag("cyxtsz_ys_fs", o.cyxtsz_ys_fs);
        flag("cyxtsz_hy_sk", o.cyxtsz_hy_sk);
        o.cyxtsz_ys_sj = fieldText(q, QStringLiteral("cyxtsz_ys_sj"));
    }
    // A separate query outside the block above, so the midnight window is loaded even when the
    // options row could not be read.
    if (OpenSQL(q, QStringLiteral("select wyf_bh,wyf_sd1,wyf_sd2 from wyf ")) && q.next()) {
        o.MidnightRoomStart = q.value(1).toString();
        o.MidnightRoomEnd = q.value(2).toString();
    }
}

void loadDevices(Session& session)
{
    const IniFile ini(appPath(QStringLiteral("kfSysSet.ini")));
    const QString s = QStringLiteral("xtsz");
    DeviceSettings& v = session.devices;
    // The last argument is what a key absent from the file yields; these values repeat the
    // defaults of DeviceSettings, so a station without the file behaves like a fresh session.
    v.QyKx = ini.readString(s, QStringLiteral("QyKx"), QStringLiteral("N"));
    v.KxCOM = ini.readInteger(s, QStringLiteral("KxCOM"), 1);
    v.QyHYK = ini.readString(s, QStringLiteral("QyHYK"), QStringLiteral("N"));
    v.HYKLX = ini.readInteger(s, QStringLiteral("HYKLX"), 0);
    v.HYKCOM = ini.readInteger(s, QStringLiteral("HYKCOM"), 1);
    v.QyLDXS = ini.readString(s, QStringLiteral("QyLDXS"), QStringLiteral("N"));
    v.QyPower = ini.readString(s, QStringLiteral("QyPower"), QStringLiteral("N"));
    v.PowerLx = ini.readString(s, QStringLiteral("PowerLx"));
    v.PowerCOM = ini.readInteger(s, QStringLiteral("PowerCOM"), 1);
    v.QxOpenFs = ini.readInteger(s, QStringLiteral("QxOpenFs"), 0);
    v.Qxzl = ini.readString(s, QStringLiteral("Qxzl"), QStringLiteral("默认指令"));
    v.QxqdPath = ini.readString(s, QStringLiteral("QxqdPath"));
    v.QyMS = ini.readString(s, QStringLiteral("QyMS"));
    v.QyMSLX = ini.readString(s, QStringLiteral("QyMSLX"));
    v.QyMSCOM = ini.readString(s, QStringLiteral("QyMSCOM"), QStringLiteral("1"));
    v.QyMSBS = ini.readString(s, QStringLiteral("QyMSBS"));
    v.QyMSMM = ini.readString(s, QStringLiteral("QyMSMM"));
    v.QySfz2 = ini.readString(s, QStringLiteral("QySfz2"), QStringLiteral("N"));
    v.QySfz = ini.readString(s, QStringLiteral("QySfz"), QStringLiteral("N"));

    SmsSettings& m = session.sms;
    QSqlQuery q = newQuery(session.db);
    if (!OpenSQL(q, QStringLiteral("select * from DxSet"))) {
        // An unreadable table sets the mark to "N" and ends the loader. A readable table without a
        // row is different: all the fields keep their values.
        m.DxSet_QyJzdx = QStringLiteral("N");
        return;
    }
    if (q.next()) {
        m.DxSet_QyJzdx = fieldText(q, QStringLiteral("dxset_qyjzdx")).trimmed();
        m.DxSet_Yhmc = fieldText(q, QStringLiteral("dxset_yhmc")).trimmed();
        m.DxSet_Yhmm = fieldText(q, QStringLiteral("dxset_yhmm")).trimmed();
        m.DxSet_Dxhz = fieldText(q, QStringLiteral("dxset_dxhz")).trimmed();
        m.DxSet_DxQhzbs = fieldText(q, QStringLiteral("dxset_dxqhzbs")).toInt();
    }
}

void loadLook(Session& session)
{
    const IniFile ini(appPath(QStringLiteral("kfSysSet.ini")));
    (void)ini.readInteger(QStringLiteral("XtszElse"), QStringLiteral("ctfg"), 0);
    session.tileStyle = TileStyle::ImageList1;
}

void loadChain(Session& session)
{
    session.chain = hotel::chain::readChainSettings(session.db, QStringLiteral("kf"));
    // The token is made only in a chain; a single house runs nothing further here.
    if (session.chain.on()) hotel::chain::makeBranchToken(session.db);
}

void prepareHeadOfficeSessions(const Session& session)
{
    if (!session.chain.on()) return;
    // Settings and connection name are copied because the registered function outlives this call;
    // a reference to the session could dangle. For the same reason later changes to session.chain
    // do not reach it.
    const hotel::chain::ChainSettings chain = session.chain;
    const QString name = hotel::chain::headOfficeConnectionName(session.db);
    addSessionPreparation(QStringLiteral("head-office session"),
                          [chain, name](QSqlQuery&) { hotel::chain::prepareHeadOfficeSession(chain, name); });
    hotel::chain::prepareHeadOfficeSession(chain, name);
}

hotel::chain::ChainQueue chainQueue(const Session& session)
{
    // Built with the chain off as well; the settings inside carry that state to whoever uses the
    // queue.
    return hotel::chain::ChainQueue{session.chain, hotel::chain::kDeskQueue};
}

hotel::chain::UploadContext chainUpload(const Session& session)
{
    hotel::chain::UploadContext c;
    c.local = session.db;
    c.queue = chainQueue(session);
    return c;
}

hotel::chain::UploadContext membershipChainUpload(const Session& session)
{
    hotel::chain::UploadContext c = chainUpload(session);
    // Starts from the desk's own context, so connection and chain settings agree, and changes only
    // the table read and what is taken from it.
    c.queue.table = hotel::chain::kMembershipQueue;
    c.paymentTable.clear();
    c.topUpsOnly = true;
    return c;
}

QString branchSuffix(const Session& session) { return chainQueue(session).settings.keySuffix(); }

std::optional<QSqlDatabase> reachHeadOffice(const Session& session)
{
    // The connection name is derived from the desk's connection just as in
    // prepareHeadOfficeSessions, so both speak of the same one.
    hotel::chain::HeadOffice office(session.chain, hotel::chain::headOfficeConnectionName(session.db));
    if (office.connect()) return office.db();
    // The operator has been told by the time the caller sees nothing, so the caller only has to
    // stop.
    showInfo(hotel::chain::chainMsg::Disconnected);
    return std::nullopt;
}

} // namespace lume::desk
