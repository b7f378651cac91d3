// The chain link: a branch of a chain keeps its members' money at the head
// office, a database of its own. Each member operation is committed locally
// together with a row of an upload queue, then replayed into the head-office
// database. The front desk and the membership program both queue and upload
// through this one code.
#pragma once

#include <QDateTime>
#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <functional>

#include "foundation/base/money.h"
#include <optional>

namespace lume::hotel::chain {

// The head office's catalogue unless the server setting names another.
inline const QString kDefaultCatalogue = QStringLiteral("HQLsHYDB");
// The queue tables: the front desk's and the membership program's.
inline const QString kDeskQueue = QStringLiteral("VirtualActionkf");
inline const QString kMembershipQueue = QStringLiteral("VirtualAction");

namespace chainMsg {
inline const QString Disconnected = QStringLiteral("连锁总店服务器已断开,操作中止！");
inline const QString Waiting =
    QStringLiteral("发现存在更早的会员信息为上传，确保会员消费信息的准确性，\r\n建议到主界面菜单中，打开【连锁监控】进行手工上传!");
inline const QString ErrorCaption = QStringLiteral("错误提示");
inline const QString BillFailed = QStringLiteral("更新账单记录异常！");
inline const QString PointsFailed = QStringLiteral("更新会员积分异常！");
inline const QString StoredValueFailed = QStringLiteral("更新会员储值异常！");
inline const QString RepaymentFailed = QStringLiteral("挂账回款异常异常！");
inline const QString TopUpFailed = QStringLiteral("充值信息更新异常！");
inline const QString ReverseFailed = QStringLiteral("反结账操作更新异常！");
inline const QString Unreachable = QStringLiteral("连接断开");
inline const QString UnknownKindFailed = QStringLiteral("上传记录类型异常！");
// A row naming a card the head office has no member for (deleted, or moved
// to a card it has no record of): the row waits.
inline const QString MemberMissing = QStringLiteral("会员卡[%1]在总店不存在，此记录未上传！");
// The head office binds a branch id to one database (its token and the
// tokens made from it); another database under that id is refused.
inline const QString OtherDatabase = QStringLiteral(
    "总店已将分店标识%1绑定到另一个门店数据库，本库的会员信息未上传。\r\n"
    "若本库是该分店现在使用的数据库，请在【连锁监控】中点击【绑定本库】；"
    "否则请在系统设置的连锁设置中为本店设置自己的分店标识。");
inline const QString BindQuestion = QStringLiteral(
    "确定将分店标识%1绑定到本库吗？\r\n绑定后，原来使用此分店标识的数据库将不能再上传会员信息。");
inline const QString Bound = QStringLiteral("分店标识已绑定到本库！");
} // namespace chainMsg

// The chain settings of one business line (the LsSet row), read once at start.
struct ChainSettings {
    QString mode;       // LS_QyLs: "Y" switches the chain on
    QString server;     // LS_SqlIp: "host", "host:port", optionally followed by "/catalogue"
    QString password;   // Ls_SqlMm: never shown, never logged
    QString branchId;   // LS_FdBs
    bool on() const { return mode == u"Y"; }
    // What a new bill number or key of this branch ends with in a chain
    // ("_" + branch id), so two branches' numbers never meet at the head
    // office; empty with the chain off.
    QString keySuffix() const { return on() ? u'_' + branchId : QString(); }
    // The server without a catalogue, as connections take it.
    QString serverAddress() const;
    // The catalogue the server text names, else HQLsHYDB.
    QString catalogue() const;
};

// The one LsSet row of `key` ("kf" for the front desk); the chain off for no
// row, several rows or a database error.
ChainSettings readChainSettings(const QSqlDatabase& db, const QString& key);

enum class UploadKind { Checkout = 1, Repayment = 2, TopUp = 3, Reverse = 4 };
// What a failure before the first step of a row of `kind` says: the text of
// that kind's first step.
QString failureText(int kind);

// Where an operation queues its upload: off unless the settings are on.
struct ChainQueue {
    ChainSettings settings;
    QString table = kDeskQueue;   // a name the code chooses
    bool on() const { return settings.on(); }
};

// The debt-bill list of a repayment row: each number followed by a comma.
QString joinCommaList(const QStringList& numbers);
// Cut at each comma; what follows the last comma is ignored.
QStringList splitCommaList(const QString& text);

// Inside the operation's own transaction: one queue row, stamped with the
// branch database's token, which also takes the card debits the
// transaction held at the head office (spendFromHeadOffice) as its own.
// Nothing when the chain is off. Throws DbError (the operation then rolls
// back).
void queueUpload(QSqlQuery& query, const ChainQueue& queue, const QString& number, const QString& operatorCode,
                 UploadKind kind, const QDateTime& at, const QStringList& debtBills = {});

// A row of a queue.
struct QueueRow {
    qint64 id = 0;
    QString number;
    QString branch;
    QDateTime at;
    QString operatorCode;
    int kind = 0;
    QString debtBills;
    QString failure;   // why its last upload failed; empty when none did
    QString token;     // the branch database's token when the row was written
    // The token and those it was made from, newest first: where the head
    // office looks for the bills this database sent before.
    QStringList lineage;
    // Uploaded before and put back in the queue: the head office (restored
    // from a backup) had no record of it.
    bool again = false;
    // A digest of what the row says, which the head office keeps with its identity.
    QString digest() const;
};
// The oldest row (by time, then key); nothing when the queue is empty. Throws DbError.
std::optional<QueueRow> oldestRow(const QSqlDatabase& db, const QString& queueTable);
// How many rows wait. Throws DbError.
int queuedRows(const QSqlDatabase& db, const QString& queueTable);

// The branch database as the head office knows it: its random token, made
// at its first chain operation, with a row's queue and key names the row at
// the head office; a database found copied or restored (a row's identity
// recorded there with other content) makes a new token from it, so its
// rows and bills never meet those of the database it was copied from.
struct BranchIdentity {
    QString token;
    QStringList lineage;   // token first, then those it was made from
    QString database;      // this database on its server, telling a copy beside it apart
};
// Makes the token when there is none yet. Throws DbError.
BranchIdentity branchIdentity(QSqlQuery& query);
QString branchToken(QSqlQuery& query);
// The token made now, in a transaction of its own, when the chain's programs
// start: a debit held at the head office under a token that an operation's
// failed transaction took back with it could never be told apart as this
// database's. False (told to the log) when it could not be written.
bool makeBranchToken(const QSqlDatabase& db);

// The stored value the branch's waiting queue rows (the desk's and the
// membership program's) still take from `card` at the head office: the
// card's lines of the bills and repayments, and its negative top-ups.
// `unheld` (when given) receives the part the head office holds no pending
// debit for. Throws DbError.
Money waitingDebits(QSqlQuery& query, const QString& card, Money* unheld = nullptr);

// What `card` may still pay in the branch: the head office's balance less
// the debits pending there (every branch's) and the branch's waiting debits
// it holds nothing for (the branch read first, so a row uploaded between the
// two reads counts twice, never not at all); nothing when the head office
// cannot be reached. Throws DbError for the branch's read.
// With `state` given, a card the head office holds in another state has
// nothing there.
std::optional<Money> availableAtHeadOffice(QSqlQuery& query, const ChainQueue& queue,
                                           const QString& headOfficeConnection, const QString& card,
                                           const QString& state = {});

// The one check of a card command in a chain (a payment, a repayment, a
// negative top-up; with `amount` zero or less, a top-up), inside the
// command's transaction, decided at the head office under its lock of the
// member: the card must be there and in use ("正常"), and for a debit the
// balance less every branch's pending debits and this branch's waiting
// debits it holds nothing for must cover `amount`, which it then holds as a
// pending debit of its own until the operation's upload applies it. The
// decision first releases this database's holds (of any card) whose local
// transaction ended without committing them. Out of reach (refused, cut,
// past the time limit, or found so a moment ago: foundOutOfReach) nothing
// is decided: false, writing nothing, `why` then
// "连锁总店服务器已断开,操作中止！"; there is no spending from an older
// figure. False with `why` the card's refusal when it is gone or not in use
// there, and with `why` empty when the balance does not cover it. Throws
// DbError for the branch's statements. A database the head office refuses
// under the branch id (bound to another database) is told so in `why` and
// held nothing for. A command that asked the head office before (its
// member, say) gives the `deadline` it began then: the question and the
// decision keep one time limit.
bool spendFromHeadOffice(QSqlQuery& query, const ChainQueue& queue, const QString& headOfficeConnection,
                         const QString& card, Money amount, QString* why = nullptr,
                         std::optional<QDeadlineTimer> deadline = std::nullopt);

// The head-office database, on a second named connection of its own, kept
// open across uploads and payments. Its commands have a time limit the
// station keeps itself (headofficewatch.h), so a head office that hangs is
// taken as out of reach.
class HeadOffice {
public:
    HeadOffice(const ChainSettings& settings, const QString& connectionName);
    // Keeps an open connection that still answers; otherwise (re)opens it
    // (one found lost). False, with the connection closed, when the head
    // office cannot be reached (or was found out of reach a moment ago:
    // foundOutOfReach), or the open connection had no answer within the
    // time limit (the next call makes a new one). Shows nothing.
    bool connect();
    // The same within what is left of `deadline`.
    bool connect(QDeadlineTimer deadline);
    QSqlDatabase db() const;

private:
    ChainSettings m_settings;
    QString m_connection;
};

// The station's head-office session made ready before its first member
// operation meets it, as a branch's own session is at its login
// (foundation/db's prepareSession): connected within `within` (a fifth of
// the time limit, two seconds, when not given) when it is not, then its
// tables' descriptions loaded and its reference checks run once per server
// session. An open connection is only asked whether it still answers.
// False when the head office could not be reached, or not in time; a head
// office out of reach is noted as a command's failed connection is.
bool prepareHeadOfficeSession(const ChainSettings& settings, const QString& connectionName,
                              std::optional<QDeadlineTimer> within = std::nullopt);

// Whether this program found the head office `settings` name out of reach
// and has not reached it since: its commands (but the chain monitor's upload
// and binding) then find it out of reach at once, without a new connection,
// while a thread of its own asks it again once a second. Once it
// answers, a connection of the program's main thread is made again and
// ready there when the thread is next idle, and that ends it; another
// thread's next command makes its own. A command that could not connect
// starts it again, and so does the head office's server ending the session
// of an idle connection of the main thread.
bool foundOutOfReach(const ChainSettings& settings);

// The head office's connection name for a program connected as `local`.
QString headOfficeConnectionName(const QSqlDatabase& local);

// The result of an upload.
enum UploadResult {
    Uploaded = 0,      // the number's rows are uploaded and gone, or the queue is empty
    OlderWaiting = 1,  // a row of the number waits behind an older row naming one of its bills or cards
    UploadFailed = 2,  // a step failed; the head office is as it was and the row stays
    Unreachable = 4,   // the head office could not be reached; the row stays
};

struct UploadContext {
    QSqlDatabase local;
    ChainQueue queue;
    // Where a top-up's payment line lies (a name the code chooses); empty:
    // in whichever of the three payment tables holds it.
    QString paymentTable = QStringLiteral("zdfkmxkf");
    // The membership program copies top-ups only; rows of other kinds go
    // without copying anything.
    bool topUpsOnly = false;
    // What the operator is told when an older row waits.
    QString waitingMessage = chainMsg::Waiting;
    QString waitingCaption = QStringLiteral("提示");
    int rereads = 6;   // re-reads of the queue before an older row counts as waiting
    // Runs after the head office committed a row and before it leaves the
    // local queue; tests throw from it to play a station that dies there.
    std::function<void(const QueueRow&)> afterHeadOfficeCommit;
    // Runs after a replay copied the bill and before it read its card
    // payments; tests commit a reverse checkout from it.
    std::function<void(const QueueRow&)> afterBillCopied;
};

// Nothing to do when no row of `number` waits. Otherwise replays the rows
// of `number`, oldest first, each in one head-office transaction that also
// records the row as applied, passing over older rows of other numbers that
// name none of its bills and member cards (one that does is waited for a
// few re-reads, then the row waits behind it: OlderWaiting); a row the head
// office has already applied only leaves the local queue, so no operation
// reaches it twice, and a row whose identity it recorded with other content
// (the database copied or restored) goes under a new token of the database.
// A failure is told (the step's text, caption "错误提示") and noted on the
// row, which stays. Every upload first puts back into the queue the rows
// this database uploaded that the head office has no record of (restored
// from a backup; looked for when the last rows uploaded are missing
// there), and sends them again with the number's. A head office this
// station could not connect to within a fifth of the time limit (two
// seconds), with no connection made since, is not asked: the rows stay,
// noted out of reach (Unreachable), for the next upload.
UploadResult uploadChainAction(const UploadContext& context, const QString& number);

// The branch id of the chain settings changes from `from` to `to`, inside
// the settings' transaction: the rows the queues hold under `from` go under
// `to`, so a database told to take an id of its own uploads them under it.
// Nothing for an empty id. Throws DbError.
void moveWaitingRows(QSqlQuery& query, const QString& from, const QString& to);

// The monitor's manual upload: every waiting row once, oldest first (with
// every row the head office lost put back first, each kept identity
// compared). A row
// that fails stays with why, and every later row naming one of its bills or
// member cards waits behind it; the others go on. Stops at once when the
// head office is out of reach or refuses this database. True when the queue
// was emptied; `failures` (when given) receives how many rows failed.
bool drainQueue(const UploadContext& context, int* failures = nullptr);

// How long a branch keeps the identity and content of each row it uploaded
// (ChainUploaded), in days: a head office restored from a backup no older
// than this is sent again every row it lost, by the next upload.
inline constexpr int kUploadedKeptDays = 90;

// The rows this database sent again to a head office that had no record of
// them (restored from a backup), among those it keeps: how many, and when
// the last went. Throws DbError.
struct SentAgain {
    int rows = 0;
    QDateTime last;
};
SentAgain sentAgain(const QSqlDatabase& local);

// The monitor's command, after its question: the head office takes this
// database as the one of the settings' branch id, the id the operator was
// asked about, and no other; the database bound before is refused from then on.
// False when the head office cannot be reached. Throws DbError.
bool bindBranchToThisDatabase(const QSqlDatabase& local, const ChainSettings& settings,
                              const QString& headOfficeConnection);

// A card whose balance at the head office is below zero.
struct OverdrawnCard {
    QString number, name;
    Money balance;
};
// Every such card, by number; nothing when the head office cannot be reached.
std::optional<QList<OverdrawnCard>> overdrawnCards(const ChainSettings& settings, const QString& headOfficeConnection);

} // namespace lume::hotel::chain
