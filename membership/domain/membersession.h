// What the membership program runs with: the values its start-up took from the
// front desk's command line, the business line's tables and the connection.
// Every window of the program reads it; nothing changes it after start-up.
#pragma once

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "hotel/chain/chainlink.h"

namespace lume::membership {

// The tables and receipt settings of one business line.
struct BusinessLine {
    bool known = false;
    QString paymentTable;       // zdfkmx, zdfkmxkf, zdfkmxxy
    QString settledLineTable;   // xfxxed, xfxxedkf, xfxxedxy
    QString billTable;          // zdjl, zdjlkf, zdjlxy
    QString receiptIniFile;     // in the program folder
    QString chainKey;           // LsSet row (LS_Softmc)
};
// By the business-line code, compared exactly.
BusinessLine businessLineFor(const QString& code);

// The head-office settings of a business line (LsSet).
using ChainSettings = hotel::chain::ChainSettings;
// The one LsSet row of `key`; nothing set (link off) for no row, several rows
// or a database error.
ChainSettings readChainSettings(const QSqlDatabase& db, const QString& key);

// The command line the front desk starts the program with, by position.
struct StartArguments {
    bool none = true;   // no argument at all
    QString server = QStringLiteral("127.0.0.1");
    QString password;
    QString token;
    QString operatorCode = QStringLiteral("admin");
    QString rights = QStringLiteral("222222222222");
    QString catalogue = QStringLiteral("OSErpdata");
    QString businessLineCode;
};
// `arguments` without the program's own name. The password argument gives
// way to the password the launcher put into the environment.
StartArguments parseStartArguments(const QStringList& arguments);

struct MemberSession {
    QString operatorCode = QStringLiteral("admin");
    QString rights = QStringLiteral("222222222222");
    QString businessLineCode;
    BusinessLine line;
    ChainSettings chain;   // as read at start
    // The main connection: the members, their money and their records. In a
    // chain it is the head office's member database (the station's one
    // connection to it, which the uploads use too); otherwise it is `local`.
    QSqlDatabase db;
    // The branch's own database: member levels, payment methods, the bonus
    // rule, receipt layouts, a top-up with its payment line and its upload row.
    QSqlDatabase local;

    // Whether position `position` (from 1) of the rights string holds "2";
    // a position beyond its end grants nothing.
    bool granted(int position) const;
};

// The rights positions of the member window.
namespace right {
inline constexpr int Add = 1, Modify = 2, Delete = 3, TopUp = 4, Password = 5, Transfer = 6, Loss = 7,
                     CardChange = 8, TopUpList = 9, TransferList = 10, CardChangeList = 11, BalanceList = 12;
}

// Messages of start-up and of an action without its right.
namespace startMsg {
inline const QString ConnectionFailed = QStringLiteral("数据库连接失败！");
inline const QString UnknownBusinessLine = QStringLiteral("会员管理无法识别前台传来的营业类别“%1”，请从前台重新进入！");
// In a chain the members are the head office's: without it the program does not run.
inline const QString HeadOfficeUnreachable =
    QStringLiteral("无法连接连锁总店会员库，会员管理不能启动，请检查网络或总店服务器后重新进入！");
} // namespace startMsg
inline const QString kNoRight = QStringLiteral("您无此操作权限！");

// In a chain: where a top-up queues its upload, and the upload of that
// queue (top-ups only, the waiting-row message of this program).
hotel::chain::ChainQueue topUpQueue(const MemberSession& session);
// Whether the main connection answers; in a chain a head office that was
// lost is connected again first, within the chain's time limit or what is
// left of `deadline`. A command asks before it writes: false, it says so
// (chainMsg::Disconnected) and writes nothing.
bool mainReachable(const MemberSession& session);
bool mainReachable(const MemberSession& session, QDeadlineTimer deadline);
// What a change on the main connection that failed with the transaction
// runner's `error` tells: in a chain a lost head office says so in the
// chain's words; otherwise as shownFailure.
QString mainFailure(const MemberSession& session, const QString& error, const QString& message);
hotel::chain::UploadContext topUpUpload(const MemberSession& session);
inline const QString kTopUpWaiting = QStringLiteral(
    "提交本次收银信息到总店服务器时，发现存在更早的会员收银信息尚未审核提交，为确保会员消费信息的准确性，\n"
    "请及时对本次会员消费情况以及未审核提交的会员消费情况进行审核提交！");
inline const QString kTopUpNotUploaded = QStringLiteral(
    "充值成功,但因网络或其它原因此次充值未能上传到总店，\n建议到前台收银主界面菜单中，打开【连锁监控】进行手工上传!");

enum class StartVerdict {
    Run,            // connected; `message` (when not empty) is told before the window shows
    EndSilently,    // no arguments or a wrong launch token
    EndWithMessage, // `message` is told, then the program ends
};
struct StartResult {
    StartVerdict verdict = StartVerdict::EndSilently;
    QString message;
};

// The start-up steps: reads the arguments, proves the launch token, picks the
// business line's tables, opens `connectionName` on the local database,
// reads the chain settings into `session` and, in a chain, opens the main
// connection on the head office (headOfficeConnectionName of the local one).
StartResult startMembership(const QStringList& arguments, const QString& connectionName, MemberSession& session);

} // namespace lume::membership
