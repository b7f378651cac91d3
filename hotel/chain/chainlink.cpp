// The chain settings, the upload queue and the replay into the head office.
#include "hotel/chain/chainlink.h"
#include "hotel/chain/headofficewatch.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QRandomGenerator>
#include <QTimer>
#include <QWaitCondition>
#include <QSqlError>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>
#include <exception>

#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/base/money.h"
#include "foundation/db/connectiondeadline.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/onetransaction.h"
#include "foundation/db/resultrows.h"
#include "foundation/db/serverdropwatch.h"
#include "hotel/edits/referencetriggers.h"
#include "hotel/members/rules/cardstate.h"
#include "hotel/members/rules/pointsrule.h"

namespace lume::hotel::chain {

namespace {

QString timeText(const QDateTime& at) { return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

const QStringList kBillColumns = {
    QStringLiteral("zdjl_zdh"),     QStringLiteral("zdjl_ctbh"),  QStringLiteral("zdjl_jdsj"),
    QStringLiteral("zdjl_jdrq"),    QStringLiteral("zdjl_ldsj"),  QStringLiteral("zdjl_ldrq"),
    QStringLiteral("zdjl_xfje"),    QStringLiteral("zdjl_yhje"),  QStringLiteral("zdjl_ssje"),
    QStringLiteral("zdjl_bkzf"),    QStringLiteral("zdjl_zlje"),  QStringLiteral("zdjl_qkje"),
    QStringLiteral("zdjl_mdje"),    QStringLiteral("zdjl_fkfs"),  QStringLiteral("zdjl_skr"),
    QStringLiteral("zdjl_zdlx_E"),  QStringLiteral("zdjl_zdlx"),  QStringLiteral("zdjl_hybh"),
    QStringLiteral("zdjl_hyxm"),    QStringLiteral("zdjl_czye"),  QStringLiteral("zdjl_fpbs"),
    QStringLiteral("zdjl_fpje"),    QStringLiteral("zdjl_fwf"),   QStringLiteral("zdjl_jzbz"),
    QStringLiteral("zdjl_gzzd"),    QStringLiteral("zdjl_czy"),   QStringLiteral("zdjl_yxyg"),
    QStringLiteral("zdjl_yjzd"),    QStringLiteral("zdjl_Allyhje"), QStringLiteral("zdjl_mlje"),
    QStringLiteral("zdjl_DzCzy"),   QStringLiteral("zdjl_MdCzy"), QStringLiteral("zdjl_rs"),
    QStringLiteral("zdjl_yhfa")};
const QStringList kBillPaymentColumns = {
    QStringLiteral("zdfkmx_bh"),   QStringLiteral("zdfkmx_zdh"),  QStringLiteral("zdfkmx_fkfs"),
    QStringLiteral("zdfkmx_fkje"), QStringLiteral("zdfkmx_hybh"), QStringLiteral("zdfkmx_djqh"),
    QStringLiteral("zdfkmx_fksm"), QStringLiteral("zdfkmx_fksj"), QStringLiteral("zdfkmx_czy")};
const QStringList kTopUpPaymentColumns = kBillPaymentColumns
                                         + QStringList{QStringLiteral("zdfkmx_fjh"), QStringLiteral("zdfkmx_fkfsmc"),
                                                       QStringLiteral("zdfkmx_bkmx"), QStringLiteral("zdfkmx_lx")};
const QStringList kRepaymentShareColumns = {QStringLiteral("Gzdhkmx_hkdh"), QStringLiteral("Gzdhkmx_gzdh"),
                                            QStringLiteral("Gzdhkmx_qkje"), QStringLiteral("Gzdhkmx_hkje"),
                                            QStringLiteral("Gzdhkmx_yhdhk")};
const QStringList kTopUpColumns = {
    QStringLiteral("hycz_id"),   QStringLiteral("hycz_bh"),   QStringLiteral("hycz_xm"),  QStringLiteral("hycz_jb"),
    QStringLiteral("hycz_jbbh"), QStringLiteral("hycz_date"), QStringLiteral("hycz_czje"), QStringLiteral("hycz_ssje"),
    QStringLiteral("hycz_yhje"), QStringLiteral("hycz_name"), QStringLiteral("hycz_fkfs"), QStringLiteral("hycz_fdbs")};

const QString kStoredValue = QStringLiteral("储值卡");
const QString kOrdinaryGuest = QStringLiteral("普通宾客");

// The token of a database and those it was made from, newest first, as
// ChainBranch keeps them; `token` and its elders when it is among them.
QStringList lineageFrom(const QString& kept, const QString& token)
{
    const QStringList all = kept.split(u',', Qt::SkipEmptyParts);
    const qsizetype at = all.indexOf(token);
    return at < 0 ? QStringList{token} : all.mid(at);
}

// The columns of a row of `table` (a name the code chooses), as queueRowAt
// reads them from column `first` on, with the database's tokens and whether
// the row was uploaded before (sent again to a head office that lost it).
QString queueRowColumns(const QString& table)
{
    return QStringLiteral(
               "VA_id,coalesce(VA_zdh,''),coalesce(VA_fdbs,''),VA_datetime,coalesce(VA_czy,''),coalesce(VA_jzlx,0),"
               "coalesce(VA_gzdh,''),coalesce(VA_sbyy,''),coalesce(VA_token,''),"
               "(select coalesce(cb_lineage,cb_token) from ChainBranch where cb_key=1),"
               "exists(select 1 from ChainUploaded where cu_token=VA_token and cu_queue='")
           + table + QStringLiteral("' and cu_id=VA_id)");
}
constexpr int kQueueRowColumnCount = 11;
QueueRow queueRowAt(const QSqlQuery& q, int first)
{
    const auto v = [&q, first](int i) { return q.value(first + i); };
    const QString token = v(8).toString();
    return QueueRow{v(0).toLongLong(), v(1).toString(), v(2).toString(), v(3).toDateTime(), v(4).toString(),
                    v(5).toInt(),      v(6).toString(), v(7).toString(), token,
                    lineageFrom(v(9).toString(), token), v(10).toBool()};
}

// The head office's limit on each statement, in milliseconds
// (LUME_CHAIN_TIMEOUT_MS sets another): a head office that hangs is out of
// reach rather than a station frozen under its local locks.
int headOfficeTimeLimit()
{
    bool ok = false;
    const int set = qEnvironmentVariableIntValue("LUME_CHAIN_TIMEOUT_MS", &ok);
    return ok && set > 0 ? set : 10000;
}

// A value read from one database, as a bound text for the other: dates and
// times in the suite's formats, a null stays null.
QVariant boundValue(const QVariant& v)
{
    if (v.isNull()) return QVariant(QMetaType::fromType<QString>());
    if (v.typeId() == QMetaType::QDateTime) return timeText(v.toDateTime());
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return v.toString();
}

// Runs `sql` with :a1…:aN bound from `values` in turn, as a statement the
// connection keeps prepared: once it was first run, one round trip. Throws
// DbError.
void execKept(QSqlQuery& q, const QString& sql, const QVariantList& values)
{
    QVariantList bound;
    for (const QVariant& v : values) bound << boundValue(v);
    mustOpenKeptValues(q, sql, bound);
}

// The rows of a local read, each as (column, value) pairs of `columns`; a
// fixed text (`kept`) runs as a statement the connection keeps prepared.
using Row = QList<std::pair<QString, QVariant>>;
QList<Row> localRows(const QSqlDatabase& db, const QString& table, const QStringList& columns, const QString& where,
                     const QStringList& params, bool kept = true)
{
    QSqlQuery q = newQuery(db);
    const QString sql =
        QStringLiteral("select ") + columns.join(u',') + QStringLiteral(" from ") + table + QStringLiteral(" where ") + where;
    if (kept)
        mustOpenKept(q, sql, params);
    else
        mustOpen(q, sql, params);
    QList<Row> out;
    while (q.next()) {
        Row r;
        for (int i = 0; i < columns.size(); ++i) r << std::pair{columns.at(i), q.value(i)};
        out << r;
    }
    return out;
}

// The next placeholder of a statement whose values so far are `values`, for `value`.
QString mark(QVariantList* values, const QVariant& value)
{
    *values << value;
    return QStringLiteral(":a%1").arg(values->size());
}

// "insert into table(…) values(…)" of `row`, its values bound after those
// in `values`; `computed` columns take their SQL expression as written.
// With `from` the values are selected from it instead, one row of them for
// each row it has.
QString insertText(const QString& table, const Row& row, QVariantList* values,
                   const QList<std::pair<QString, QString>>& computed = {}, const QString& from = QString())
{
    QStringList names, marks;
    for (const auto& [name, value] : row) {
        names << name;
        marks << mark(values, value);
    }
    for (const auto& [name, expression] : computed) {
        names << name;
        marks << expression;
    }
    const QString head = QStringLiteral("insert into ") + table + u'(' + names.join(u',') + u')';
    if (!from.isEmpty()) return head + QStringLiteral(" select ") + marks.join(u',') + QStringLiteral(" from ") + from;
    return head + QStringLiteral(" values(") + marks.join(u',') + u')';
}

// Inserts `row` (and `extra`) into `table` at the head office, each value bound.
void insertRow(QSqlQuery& ho, const QString& table, Row row, const Row& extra = {})
{
    QVariantList values;
    const QString sql = insertText(table, row + extra, &values);
    execKept(ho, sql, values);
}

// "(cast(:a1 as varchar)),…" for `values`, appended to `params`.
QString valueList(const QStringList& values, QStringList* params)
{
    QStringList marks;
    for (const QString& v : values) {
        *params << v;
        marks << QStringLiteral("(cast(:a%1 as varchar))").arg(params->size());
    }
    return marks.join(u',');
}

// A replay's row names a card the head office has no member for: the row
// fails with the card named and waits.
struct MemberMissing {
    QString card;
};

// The card the head office's member named `card` (a bound value's mark)
// has now, as a scalar subquery: the card itself while a member has it,
// else where the head office's card changes from it lead, the newest change
// of each number followed; the last number reached when no member has it.
QString currentCard(const QString& card)
{
    return QStringLiteral("(with recursive c(bh,n) as (select cast(") + card
           + QStringLiteral(" as varchar),0 union all select h.nb,c.n+1 from c cross join lateral (select "
                            "trim(hyhk_newbh) nb from hyhk where trim(hyhk_oldbh)=c.bh order by hyhk_date desc,hyhk_bh "
                            "desc limit 1) h where c.n<32 and not exists(select 1 from hy where hy_bh=c.bh)) "
                            "select bh from c order by n desc limit 1)");
}

// What a row's replay did that sending the row again repeats as it was,
// kept by the branch with the row's identity once uploaded.
struct Repeat {
    QString holds;                // the head office's holds of the row that it released
    std::optional<Money> earned;  // the points it credited the bill's member
    std::optional<Money> points;  // the bill's points as the head office counted them
    QString billToken;            // a reversal: the token its bill had been sent under
};

// The holds `a` and `b` name together, as a bound text.
QString bothHolds(const QString& a, const QString& b)
{
    return a.isEmpty() ? b : b.isEmpty() ? a : a + u',' + b;
}

// One replay: the head office's statements of one row, inside its
// transaction. The bills and lines it copies carry the row's token; those
// it changes are the copies this database sent, by the token each went
// under (ChainSent), never another database's of the same number.
struct Replay {
    const UploadContext& c;
    const QueueRow& row;
    QSqlQuery ho;
    QDateTime now = Clock::now();
    std::optional<Money> billPoints{}; // kind 1: the bill's points, written back locally
    QStringList sent{};                // the bills copied, under the row's token
    QMap<QString, QString> members{};  // a card the row names -> the card the head office has now
    std::optional<Repeat> kept{};      // the row sent again: what its first replay did
    Repeat done{};                     // what this replay did

    // The member `card` names at the head office, locked for the rest of
    // the replay: found again in a new statement when a card change
    // committed while the lock waited. Throws MemberMissing when there is
    // none, so the row never counts as applied having changed nothing.
    QString lockedMember(const QString& card)
    {
        if (const auto it = members.constFind(card); it != members.cend()) return *it;
        for (int attempt = 0; attempt < 3; ++attempt) {
            execKept(ho, QStringLiteral("select hy_bh from hy where hy_bh=") + currentCard(QStringLiteral(":a1"))
                             + QStringLiteral(" for update"),
                     {card});
            if (ho.next()) return members[card] = ho.value(0).toString();
        }
        throw MemberMissing{card};
    }

    // "update hy set `set` …" of the member `card` names, its values bound
    // as :a1… before the card; exactly one row, else the row fails.
    void changeMember(const QString& set, QVariantList values, const QString& card)
    {
        const QString current = lockedMember(card);
        values << current;
        execKept(ho, QStringLiteral("update hy set ") + set + QStringLiteral(" where Hy_Bh=:a%1").arg(values.size()),
                 values);
        if (ho.numRowsAffected() != 1) throw MemberMissing{card};
    }

    // The copies this replay sent name a member's card as it is now at the
    // head office, as its card change moved the copies there before.
    void followedInCopies()
    {
        for (auto it = members.cbegin(); it != members.cend(); ++it) {
            if (it.key() == *it) continue;
            for (const QString& bill : sent) {
                execKept(ho, QStringLiteral("update zdjlkf set zdjl_hybh=:a1 where zdjl_zdh=:a2 and zdjl_token=:a3 and "
                                            "trim(zdjl_hybh)=:a4"),
                         {*it, bill, row.token, it.key()});
                execKept(ho, QStringLiteral("update zdfkmxkf set zdfkmx_hybh=:a1 where zdfkmx_zdh=:a2 and "
                                            "zdfkmx_token=:a3 and trim(zdfkmx_hybh)=:a4"),
                         {*it, bill, row.token, it.key()});
            }
        }
    }

    // The token under which this database sent bill `bill` to the head
    // office; empty for one sent before bills carried a token (or never sent).
    QString sentToken(const QString& bill) const
    {
        QSqlQuery q = newQuery(c.local);
        mustOpenKept(q, QStringLiteral("select cs_token from ChainSent where cs_zdh=:a1"), {bill});
        return q.next() ? q.value(0).toString() : QString();
    }

    Row billExtra(const QString& branch) const
    {
        return {{QStringLiteral("zdjl_fdbs"), branch},
                {QStringLiteral("zdjl_TjTime"), now},
                {QStringLiteral("zdjl_token"), row.token}};
    }

    void copyBill(const QString& bill, const QString& branch)
    {
        const QList<Row> bills =
            localRows(c.local, QStringLiteral("zdjlkf"), kBillColumns, QStringLiteral("zdjl_zdh=:a1"), {bill});
        if (bills.size() != 1) return;
        insertRow(ho, QStringLiteral("zdjlkf"), bills.first(), billExtra(branch));
        sent << bill;
        for (const Row& line : localRows(c.local, QStringLiteral("zdfkmxkf"), kBillPaymentColumns,
                                         QStringLiteral("zdfkmx_zdh=:a1 order by zdfkmx_bh"), {bill}))
            insertRow(ho, QStringLiteral("zdfkmxkf"), line, {{QStringLiteral("zdfkmx_token"), row.token}});
    }

    // The member's points, spend and visit at the head office, by the
    // settlement's own rule: the branch's scheme of the member's level, read
    // whole once in the replay's snapshot, over the branch's lines; a card
    // not in use at the head office (held here, as the debit holds it) earns
    // nothing. Relative updates: another branch's upload of the member adds
    // its own.
    void creditPoints(const QString& bill)
    {
        QSqlQuery q = newQuery(c.local);
        mustOpenKept(q, QStringLiteral("select trim(coalesce(zdjl_hybh,'')),coalesce(zdjl_xfje,0),coalesce(zdjl_bcjf,0) "
                                       "from zdjlkf where zdjl_zdh=:a1"),
                     {bill});
        if (q.size() != 1 || !q.next()) return;
        const QString member = q.value(0).toString();
        const Money spend = Money::fromVariant(q.value(1));
        const Money before = Money::fromVariant(q.value(2));
        // a guest's bill names no member
        if (member.isEmpty() || member == kOrdinaryGuest) return;
        execKept(ho, QStringLiteral("select coalesce(hy_jbbh,''),coalesce(hy_zt,'') from hy where Hy_Bh=:a1"),
                 {lockedMember(member)});
        if (ho.size() != 1 || !ho.next()) throw MemberMissing{member};
        // the branch's lines, settled before or after the checkout completion moved them; sent
        // again, the points counted the first time (the bill's written back since, the scheme maybe
        // changed), unless that replay only found the row applied and never knew them
        const std::optional<Money> earned =
            kept && (kept->earned || !kept->points) ? kept->earned
                 : hotel::members::cardPointsEarned(
                       q, bill, ho.value(0).toString(), ho.value(1).toString(),
                       QStringLiteral("(select Xfxx_jzdh,Xfxx_xmdj,Xfxx_dzdj,Xfxx_xfsl,Xfxx_xmlxbh,Xfxx_xmbh from Xfxxkf "
                                      "union all select Xfxx_jzdh,Xfxx_xmdj,Xfxx_dzdj,Xfxx_xfsl,Xfxx_xmlxbh,Xfxx_xmbh "
                                      "from Xfxxedkf)"),
                       hotel::members::SchemeRead::InSnapshot);
        if (!earned) return;
        changeMember(QStringLiteral("hy_jf=coalesce(hy_jf,0)+cast(:a1 as numeric),hy_xfje=coalesce(hy_xfje,0)+"
                                    "cast(:a2 as numeric),hy_xfcs=coalesce(hy_xfcs,0)+1"),
                     {earned->toString(), spend.toString()}, member);
        billPoints = kept && kept->points ? *kept->points : before + *earned;
        done.earned = earned;
        done.points = billPoints;
        execKept(ho, QStringLiteral("update zdjlkf set zdjl_bcjf=:a1 where zdjl_zdh=:a2 and zdjl_token=:a3"),
                 {billPoints->toString(), bill, row.token});
    }

    void debitStoredValue(const QString& bill)
    {
        QSqlQuery q = newQuery(c.local);
        mustOpenKept(q, QStringLiteral("select trim(zdfkmx_hybh),zdfkmx_fkje from zdfkmxkf where zdfkmx_zdh=:a1 and "
                                       "zdfkmx_fkfs=:a2 order by zdfkmx_bh"),
                     {bill, kStoredValue});
        while (q.next())
            changeMember(QStringLiteral("hy_kye=coalesce(hy_kye,0)-cast(:a1 as numeric)"), {q.value(1)},
                         q.value(0).toString());
    }

    void copyRepayment(const QString& number, const QString& branch, const QStringList& debtBills)
    {
        const QList<Row> bills =
            localRows(c.local, QStringLiteral("zdjlkf"), kBillColumns, QStringLiteral("zdjl_zdh=:a1"), {number});
        if (bills.size() == 1) {
            copyBill(number, branch);
            for (const Row& share : localRows(c.local, QStringLiteral("Gzdhkmxkf"), kRepaymentShareColumns,
                                              QStringLiteral("Gzdhkmx_hkdh=:a1 order by Gzdhkmx_gzdh"), {number}))
                insertRow(ho, QStringLiteral("Gzdhkmxkf"), share);
        }
        debitStoredValue(number);
        if (debtBills.isEmpty()) return;
        // the debt bills as they stand after the repayment replace the
        // copies this database sent
        for (const QString& debt : debtBills)
            execKept(ho, QStringLiteral("delete from zdjlkf where zdjl_zdh=:a1 and zdjl_token=:a2"),
                     {debt, sentToken(debt)});
        QStringList params;
        const QString list = valueList(debtBills, &params);
        // a text for each count of bills: prepared for this statement only
        for (const Row& bill : localRows(c.local, QStringLiteral("zdjlkf"), kBillColumns,
                                         QStringLiteral("zdjl_zdh in (values ") + list + QStringLiteral(") order by zdjl_zdh"),
                                         params, false)) {
            insertRow(ho, QStringLiteral("zdjlkf"), bill, billExtra(branch));
            sent << bill.first().second.toString();
        }
    }

    // The stored value and points of a reversed bill come back at the head
    // office, whose copy of the bill goes: the copy this database sent,
    // never another's of the same number.
    void reverse(const QString& bill)
    {
        // sent again, the token found the first time: the branch forgot it when the reversal went
        const QString token = kept ? kept->billToken : sentToken(bill);
        done.billToken = token;
        execKept(ho, QStringLiteral("select 1 from zdjlkf where zdjl_zdh=:a1 and zdjl_token=:a2"), {bill, token});
        if (!ho.next()) return;
        QList<std::pair<QString, QVariant>> payments;
        execKept(ho, QStringLiteral("select trim(zdfkmx_hybh),zdfkmx_fkje from zdfkmxkf where zdfkmx_zdh=:a1 and "
                                    "zdfkmx_fkfs=:a2 and coalesce(zdfkmx_token,'')=:a3 order by zdfkmx_bh"),
                 {bill, kStoredValue, token});
        while (ho.next()) payments << std::pair{ho.value(0).toString(), ho.value(1)};
        for (const auto& [member, amount] : payments)
            changeMember(QStringLiteral("hy_kye=coalesce(hy_kye,0)+cast(:a1 as numeric)"), {amount}, member);
        execKept(ho, QStringLiteral("delete from zdfkmxkf where zdfkmx_zdh=:a1 and coalesce(zdfkmx_token,'')=:a2"),
                 {bill, token});
        execKept(ho, QStringLiteral("select trim(coalesce(zdjl_hybh,'')),coalesce(zdjl_bcjf,0) from zdjlkf "
                                    "where zdjl_zdh=:a1 and zdjl_token=:a2"),
                 {bill, token});
        if (ho.size() == 1 && ho.next()) {
            const QString member = ho.value(0).toString();
            const Money points = Money::fromVariant(ho.value(1));
            // points taken back only when the bill earned whole points, as the upload credited them
            if (!member.isEmpty() && member != kOrdinaryGuest && points.fen() % 100 == 0)
                changeMember(QStringLiteral("hy_jf=coalesce(hy_jf,0)-cast(:a1 as numeric)"), {points.toString()}, member);
            execKept(ho, QStringLiteral("delete from zdjlkf where zdjl_zdh=:a1 and zdjl_token=:a2"), {bill, token});
        }
    }

    // The card debits the branch held here for the row go: the row's own
    // debits now stand in the balance.
    void releaseHolds(const QString& holds)
    {
        if (holds.isEmpty()) return;
        execKept(ho, QStringLiteral("delete from ChainPending where cp_id=any(string_to_array(cast(:a1 as varchar),','))"),
                 {holds});
    }
};

// Notes why the row's upload failed, for the monitor; a failure here changes nothing else.
void noteFailure(const UploadContext& c, qint64 id, const QString& why)
{
    QSqlQuery q = newQuery(c.local);
    if (!ExecWithParams(q, QStringLiteral("update ") + c.queue.table + QStringLiteral(" set VA_sbyy=:a1 where VA_id=:a2"),
                        {why.left(200), QString::number(id)}))
        qWarning("noting the chain upload's failure: %s", qPrintable(q.lastError().text()));
}

// The station's head-office connection kept under `name`, added when it has none yet.
QSqlDatabase keptConnection(const QString& name)
{
    return QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                        : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
}

// Open, and to the head office the settings name now.
bool opensHeadOffice(const QSqlDatabase& con, const ChainSettings& s)
{
    const ServerAddress a = parseServerName(s.serverAddress());
    return con.isOpen() && con.hostName() == a.host && con.port() == a.port
           && con.databaseName() == databaseNameFor(s.catalogue()) && con.password() == s.password;
}

// A station that could not connect to its head office makes no new
// connection to it for a fifth of the time limit (two seconds) after each
// failed attempt, until one is made: its commands find it out of reach at
// once, and the uploads after its operations leave their rows queued. Each
// attempt cost an operation a new connection's time at best, the whole time
// limit at worst, and an outage cost it at every operation. Meanwhile a
// thread of the station's own asks the head office once a second, on a
// connection of its own (every station asking more often loads a server
// already short of time with logins it refuses), and the first answer ends
// the quiet; the station's kept connection is then made again and made
// ready between two operations (the thread's event loop), where none waits
// for it. The chain monitor's upload by hand and its binding always ask.
struct OutOfReach {
    QMutex lock;
    // per connection name: the head office it could not reach, until when,
    // and the thread that noted it (where the connection is made again)
    struct Quiet {
        QString office;
        QDeadlineTimer until;
        QThread* thread = nullptr;
    };
    QHash<QString, Quiet> quiet;
    QSet<QString> probed;   // head offices a probe asks now
    bool stopping = false;
    QWaitCondition stopped;   // wakes a probe's pause at the program's end
    QThreadPool probes;
};

OutOfReach& outOfReach()
{
    static OutOfReach o;
    return o;
}

// One of the scopes a per-thread count counts.
class CountedScope {
public:
    explicit CountedScope(int& count) : m_count(count) { ++m_count; }
    ~CountedScope() { --m_count; }
    CountedScope(const CountedScope&) = delete;
    CountedScope& operator=(const CountedScope&) = delete;

private:
    int& m_count;
};

// Commands the operator gave by hand ask a head office found out of reach,
// whatever came before.
thread_local int askingAnyway = 0;

QString headOfficeNamed(const ChainSettings& s) { return s.serverAddress() + u'/' + s.catalogue(); }

constexpr int kProbePauseMs = 1000;

void startProbe(const ChainSettings& s, int firstPauseMs);

// `firstPauseMs`: how soon the probe first asks.
void noteReach(const QString& connection, const ChainSettings& s, bool reached, int firstPauseMs = kProbePauseMs)
{
    OutOfReach& o = outOfReach();
    {
        const QMutexLocker locked(&o.lock);
        if (reached) {
            o.quiet.remove(connection);
            return;
        }
        o.quiet.insert(connection, {headOfficeNamed(s), QDeadlineTimer(headOfficeTimeLimit() / 5), QThread::currentThread()});
    }
    startProbe(s, firstPauseMs);
}

// Whether a command on `connection` leaves the head office unasked now:
// found out of reach a moment ago, and not one given by hand.
bool outOfReachLately(const QString& connection, const ChainSettings& s)
{
    if (askingAnyway > 0) return false;
    OutOfReach& o = outOfReach();
    const QMutexLocker locked(&o.lock);
    const auto it = o.quiet.constFind(connection);
    return it != o.quiet.cend() && it->office == headOfficeNamed(s) && !it->until.hasExpired();
}

// One attempt of the probe, on a connection of its own: the head office
// answers a login. Runs in the probe's thread.
bool headOfficeAnswers(const ChainSettings& s, const QString& probeName)
{
    bool reached = false;
    {
        QSqlDatabase con = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), probeName);
        reached = ConnectDatabase(con, s.catalogue(), s.serverAddress(), s.password,
                                  QStringLiteral("connect_timeout=%1").arg(qMax(2, headOfficeTimeLimit() / 5000)));
        con.close();
    }
    QSqlDatabase::removeDatabase(probeName);
    return reached;
}

// Chain commands running in this thread: a connection made ready while one
// runs (its wait for another station's upload lets the event loop run)
// would cost it the time.
thread_local int commandsRunning = 0;

// The kept connection `name`, found out of reach, made again and ready once
// the probe had an answer, when its thread is idle: until then its commands
// find the head office out of reach as before, at once.
void readyWhenIdle(const ChainSettings& s, const QString& name, int delayMs)
{
    QTimer::singleShot(delayMs, QCoreApplication::instance(), [s, name] {
        if (commandsRunning > 0) return readyWhenIdle(s, name, 50);
        noteReach(name, s, true);
        if (QSqlDatabase::contains(name) && !QSqlDatabase::database(name, false).isOpen())
            prepareHeadOfficeSession(s, name);
    });
}

// After the probe's answer: a connection of a thread with an event loop (the
// program's own) is made ready there, the others' quiet ends now and their
// next command makes it.
bool readyAgain(const ChainSettings& s, const QString& name, QThread* thread)
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || thread != app->thread() || QCoreApplication::closingDown()) return false;
    readyWhenIdle(s, name, 0);
    return true;
}

void startProbe(const ChainSettings& s, int firstPauseMs)
{
    OutOfReach& o = outOfReach();
    const QString office = headOfficeNamed(s);
    {
        const QMutexLocker locked(&o.lock);
        // a program without an application object has no event loop to stop it at
        // its exit: its quiet ends with its two seconds
        if (o.stopping || o.probed.contains(office) || !QCoreApplication::instance()) return;
        o.probed.insert(office);
        static const bool stopAtExit = (qAddPostRoutine([] {
            OutOfReach& r = outOfReach();
            {
                const QMutexLocker l(&r.lock);
                r.stopping = true;
                r.stopped.wakeAll();
            }
            r.probes.waitForDone();
        }), true);
        Q_UNUSED(stopAtExit);
    }
    o.probes.start([s, office, firstPauseMs] {
        OutOfReach& r = outOfReach();
        const QString probeName = QStringLiteral("lume-headoffice-probe-") + office;
        for (int pause = firstPauseMs;; pause = kProbePauseMs) {
            const auto quietHere = [&] {
                QList<std::pair<QString, QThread*>> names;
                for (auto it = r.quiet.cbegin(); it != r.quiet.cend();) {
                    // a connection removed meanwhile waits for nothing
                    if (!QSqlDatabase::contains(it.key())) {
                        it = r.quiet.erase(it);
                        continue;
                    }
                    if (it->office == office) names.append({it.key(), it->thread});
                    ++it;
                }
                return names;
            };
            {
                const QMutexLocker locked(&r.lock);
                if (!r.stopping && pause > 0) r.stopped.wait(&r.lock, QDeadlineTimer(pause));
                // stopping, or reached meanwhile by a command
                if (r.stopping || !QCoreApplication::instance() || quietHere().isEmpty()) {
                    r.probed.remove(office);
                    return;
                }
            }
            const bool reached = headOfficeAnswers(s, probeName);
            const QMutexLocker locked(&r.lock);
            for (const auto& [name, thread] : quietHere()) {
                // quiet until the connection is made ready between two operations
                r.quiet[name].until = QDeadlineTimer(headOfficeTimeLimit() / 5);
                if (reached && !readyAgain(s, name, thread)) r.quiet.remove(name);
            }
            if (reached) {
                r.probed.remove(office);
                return;
            }
        }
    });
}

// The kept connection `name`, its session ended by the head office's
// server or lost during a command: closed, and the head office left to the
// probe as after a failed connection. Its first question comes within most
// of a second, at a moment of this station's own: every station loses its
// session at once (an outage, the server stopping), and all of their logins
// arriving while the server ended their sessions held up every station's
// work there for a quarter of a second.
void leaveToProbe(const QString& name, const ChainSettings& s)
{
    if (QSqlDatabase::contains(name)) QSqlDatabase::database(name, false).close();
    noteReach(name, s, false, int(QRandomGenerator::global()->bounded(200, 800)));
}

// The kept connection's session ended by the head office's server while the
// station is idle (its restart, an outage): found at once. The station's
// next command then neither meets the loss nor waits for a new connection
// there: it finds the head office out of reach, or the connection made
// again and ready between two operations.
void watchForHeadOfficeDrop(const QSqlDatabase& con, const ChainSettings& s)
{
    const QString name = con.connectionName();
    watchForServerDrop(con, [name, s] { leaveToProbe(name, s); }, [] { return commandsRunning > 0; });
}

// The connection's limits at the server: a link gone quiet found dead
// within about the time limit; a connection made within what is left of
// `deadline`. The time limit of a command, a member row another station's
// stuck transaction holds included, is the station's own (onHeadOffice,
// ConnectionDeadline), which ends it as a lost connection, told as out of
// reach by the desk and Cardlume alike; a server's lock or statement
// timeout would end it as a failure of its own, told otherwise. The
// server's statement limit stands well behind the station's, only for a
// statement no station watches any more.
bool makeConnection(QSqlDatabase& con, const ChainSettings& s, QDeadlineTimer deadline = QDeadlineTimer(headOfficeTimeLimit()))
{
    const int limit = headOfficeTimeLimit();
    const qint64 left = qMax<qint64>(0, deadline.remainingTime());
    const QString options =
        QStringLiteral("connect_timeout=%4;keepalives_idle=%1;keepalives_interval=1;keepalives_count=3;"
                       "tcp_user_timeout=%2;options='-c statement_timeout=%3'")
            .arg(qMax(1, limit / 2000))
            .arg(limit)
            .arg(2 * limit)
            .arg(qMax<qint64>(2, (left + 999) / 1000));
    // found out of reach a moment ago: the probe tells when it answers again
    if (outOfReachLately(con.connectionName(), s)) {
        con.close();
        return false;
    }
    const bool reached = ConnectDatabase(con, s.catalogue(), s.serverAddress(), s.password, options);
    noteReach(con.connectionName(), s, reached);
    if (reached) watchForHeadOfficeDrop(con, s);
    return reached;
}

// Whether the kept session was found ended by its server, from what it
// sent, since the station's event loop last ran while a watch looked at it:
// so just now, the head office going away (an outage, its server stopping),
// and asking it again at once would wait for a refusal. Then it is left to
// the probe. A session found ended otherwise (a thread without a watch) is
// closed, and made again by the caller.
bool endedJustNow(QSqlDatabase& con, const ChainSettings& s)
{
    // asked first: reading the end closes the socket the watch is known by
    const bool watched = watchedForServerDrop(con);
    if (!sessionEndedByServer(con) || !watched) return false;
    leaveToProbe(con.connectionName(), s);
    return true;
}

// Runs `work` on the station's kept connection, made first when none is
// open to the head office the settings name; nothing asks the head office
// beforehand. A session its server ended just now (endedJustNow), or lost
// during `work`, means the head office went away meanwhile (its server
// stopping, an outage): asked again at once it would keep the command
// waiting for a refusal, so it is out of reach and left to the probe.
// `work` runs once more, so it must be fit to run twice, only when the
// local connection was lost under it. The whole takes at most the time
// limit, kept by the station whatever the server does: past it the
// connection is cut and closed, and the head office is out of reach. A
// command that asked the head office before gives its own `deadline`, so
// the two keep one limit (one already past: out of reach, nothing sent).
// False when the head office cannot be reached; `work`'s other failures
// pass.
bool onHeadOffice(const ChainSettings& s, const QString& name, const std::function<void(const QSqlDatabase&)>& work,
                  QDeadlineTimer deadline = QDeadlineTimer(headOfficeTimeLimit()))
{
    QSqlDatabase con = keptConnection(name);
    for (int attempt = 0;; ++attempt) {
        if (deadline.hasExpired()) return false;
        if (endedJustNow(con, s)) return false;
        if (!opensHeadOffice(con, s) && !makeConnection(con, s, deadline)) return false;
        std::optional<DbError> failed;
        bool expired = false;
        std::exception_ptr other;
        {
            ConnectionDeadline watch(con, deadline);
            try {
                work(con);
            } catch (const DbError& e) {
                failed = e;
            } catch (...) {
                other = std::current_exception();
            }
            expired = watch.expired();
        }
        if (other) {
            if (expired) con.close();
            std::rethrow_exception(other);
        }
        if (expired) {
            // cut at the limit: a new connection the next time
            con.close();
            if (failed) return false;
        }
        if (!failed) return true;
        if (failed->connectionLost() && connectionLost(con)) {
            leaveToProbe(name, s);
            return false;
        }
        if (attempt > 0 || !failed->connectionLost() || deadline.hasExpired()) throw *failed;
    }
}

// Begins a replay's transaction on the kept connection. False when the head
// office cannot be reached.
bool beginAtHeadOffice(const ChainSettings& s, const QString& name)
{
    try {
        return onHeadOffice(s, name, [](const QSqlDatabase& con) {
            QSqlDatabase db = con;
            if (!db.transaction()) throw DbError(db.lastError().text(), connectionLost(db));
        });
    } catch (const DbError&) {
        return false;
    }
}

// What a row's failed replay ends with: the operator told, the row noted.
UploadResult rowFailed(const UploadContext& c, const QueueRow& row, const QString& why, const QString& detail)
{
    qWarning("chain upload of %s: %s", qPrintable(row.number), qPrintable(detail));
    noteFailure(c, row.id, why);
    showError(why, chainMsg::ErrorCaption);
    return UploadFailed;
}

// What the first replay of a row sent again did; nothing for a row never
// uploaded before. Throws DbError.
std::optional<Repeat> keptRepeat(const UploadContext& c, const QueueRow& row)
{
    if (!row.again) return std::nullopt;
    QSqlQuery q = newQuery(c.local);
    mustOpenKept(q,
                 QStringLiteral("select coalesce(cu_holds,''),cu_jf,cu_bcjf,coalesce(cu_sent,'') from ChainUploaded "
                                "where cu_token=:a1 and cu_queue=:a2 and cu_id=:a3"),
                 {row.token, c.queue.table, QString::number(row.id)});
    if (!q.next()) return std::nullopt;
    const auto money = [](const QVariant& v) { return v.isNull() ? std::optional<Money>() : Money::fromVariant(v); };
    return Repeat{q.value(0).toString(), money(q.value(1)), money(q.value(2)), q.value(3).toString()};
}

// The row the head office holds leaves the local queue, and with it go
// the card debits the branch held for it at the head office. The branch
// keeps the row's identity, its fields and what its replay did (`done`),
// to send it again to a head office restored from a backup that lost it.
UploadResult rowApplied(const UploadContext& c, const QueueRow& row, const std::optional<Money>& billPoints,
                        const QStringList& sent, const Repeat& done)
{
    if (c.afterHeadOfficeCommit) c.afterHeadOfficeCommit(row);
    const auto text = [](const std::optional<Money>& m) { return m ? m->toString() : QString(); };
    const QDateTime now = Clock::now();
    // The bill's points as the head office counted them, the row gone and
    // kept as uploaded, in one statement: a replay of an applied row only
    // deletes it. Lost in a crash, they are written again that way, so
    // their commit need not wait for the disk (a local setting lasts for
    // the statement's own transaction).
    const QStringList values{QString::number(row.id), row.number,       QString::number(row.kind),
                             sent.join(u','),          row.token,        text(billPoints),
                             c.queue.table,            row.branch,       timeText(row.at),
                             row.operatorCode,         row.debtBills,    done.holds,
                             text(done.earned),        done.billToken,   timeText(now),
                             timeText(now.addDays(-kUploadedKeptDays))};
    // Never a caller's transaction's setting, which would outlast the statement.
    const QString unhurried =
        inTransaction(c.local) ? QStringLiteral("null") : QStringLiteral("set_config('synchronous_commit','off',true)");
    try {
        QSqlQuery q = newQuery(c.local);
        mustOpenKept(
            q,
            QStringLiteral(
                "with points as (update zdjlkf set zdjl_bcjf=cast(nullif(:a6,'') as numeric) where zdjl_zdh=:a2 and "
                "nullif(:a6,'') is not null),gone as (delete from ")
                + c.queue.table
                + QStringLiteral(
                    " where VA_id=:a1 returning VA_id),"
                    "holds as (delete from ChainHold where ch_zdh=:a2 and exists(select 1 from gone)),"
                    "sent as (insert into ChainSent (cs_zdh,cs_token) select b,:a5 from "
                    "unnest(string_to_array(cast(:a4 as varchar),',')) b where exists(select 1 from gone) on conflict "
                    "(cs_zdh) do update set cs_token=excluded.cs_token),"
                    "unsent as (delete from ChainSent where cs_zdh=:a2 and cast(:a3 as integer)=4 and "
                    "exists(select 1 from gone)),"
                    "kept as (insert into ChainUploaded (cu_token,cu_queue,cu_id,cu_zdh,cu_fdbs,cu_datetime,cu_czy,"
                    "cu_jzlx,cu_gzdh,cu_holds,cu_jf,cu_bcjf,cu_sent,cu_TjTime) select cast(:a5 as varchar),"
                    "cast(:a7 as varchar),cast(:a1 as bigint),cast(:a2 as varchar),cast(:a8 as varchar),cast(:a9 as "
                    "timestamp),cast(:a10 as varchar),cast(:a3 as integer),cast(:a11 as varchar),cast(:a12 as "
                    "varchar),cast(nullif(:a13,'') as numeric),cast(nullif(:a6,'') as numeric),cast(:a14 as varchar),"
                    "cast(:a15 as timestamp) from gone on conflict (cu_token,cu_queue,cu_id) do update set "
                    "cu_TjTime=excluded.cu_TjTime,cu_resent=excluded.cu_TjTime),"
                    "forgotten as (delete from ChainUploaded where cu_TjTime<cast(:a16 as timestamp)) select ")
                + unhurried,
            values);
    } catch (const DbError& e) {
        // the row stays: its next replay finds it applied
        qWarning("the chain queue's delete of %s: %s", qPrintable(row.number), qPrintable(e.message()));
    }
    return Uploaded;
}

// The branch's rows a replay reads, as one snapshot: a reverse checkout
// committing meanwhile is either wholly seen or not at all, so the head
// office never refunds a card payment it was never sent, and a points scheme
// saved meanwhile is read as it was, never half old. Ends with the scope.
class LocalSnapshot {
public:
    explicit LocalSnapshot(const QSqlDatabase& db) : m_db(db)
    {
        QSqlQuery q = newQuery(m_db);
        mustExec(q, QStringLiteral("start transaction isolation level repeatable read, read only"));
        m_open = true;
    }
    ~LocalSnapshot() { end(); }
    LocalSnapshot(const LocalSnapshot&) = delete;
    LocalSnapshot& operator=(const LocalSnapshot&) = delete;
    void end()
    {
        if (m_open) m_db.rollback();
        m_open = false;
    }

private:
    QSqlDatabase m_db;
    bool m_open = false;
};

// Whether the head office recorded the row's identity with the row's
// content: as it stands, or as it stood under the branch id it was recorded
// with (its rows go with a branch id the settings change); nothing when
// nothing is recorded.
std::optional<bool> recordedAsTheRow(QSqlQuery& ho, const UploadContext& c, const QueueRow& row)
{
    execKept(ho,
             QStringLiteral("select ca_digest,coalesce(ca_fdbs,'') from ChainApplied where ca_token=:a1 and ca_queue=:a2 "
                            "and ca_id=:a3"),
             {row.token, c.queue.table, QString::number(row.id)});
    if (!ho.next()) return std::nullopt;
    QueueRow before = row;
    before.branch = ho.value(1).toString().trimmed();
    return ho.value(0).toString() == row.digest() || ho.value(0).toString() == before.digest();
}

// The message of a row the head office refused without a step failing;
// `otherDatabase` when it takes nothing from this database under the row's
// branch id.
struct Refused {
    QString why;
    bool otherDatabase = false;
};
// The head office recorded the row's identity with other content: this
// database was copied or restored since, and the row is another operation.
struct Clash {};

// How a row's replay ended.
struct ReplayEnd {
    UploadResult result = UploadFailed;
    bool clashed = false;
    bool otherDatabase = false;
    bool renamed = false;   // later rows went under a new token: the queue is to be read again
};

// The head office's binding of the row's branch id: made to the row's token
// when the branch id has none yet; true when it names one of the tokens the
// row's database has had. One statement, for a transaction or a statement
// of a replay (as the common table "ok" with its values first, `values`
// receiving them).
QString bindingCheck(const QString& branchId, const QString& token, const QStringList& lineage, const QDateTime& now,
                     QVariantList* values)
{
    const QString branch = mark(values, branchId);
    return QStringLiteral("bind as (insert into ChainBinding (cbd_fdbs,cbd_token,cbd_time) values(") + branch + u','
           + mark(values, token) + u',' + mark(values, now)
           + QStringLiteral(") on conflict do nothing returning cbd_token),ok as (select 1 where coalesce((select cbd_token "
                            "from bind),(select cbd_token from ChainBinding where cbd_fdbs=")
           + branch + QStringLiteral("))=any(string_to_array(cast(") + mark(values, lineage.join(u','))
           + QStringLiteral(" as varchar),',')))");
}
QString bindingCheck(const QueueRow& row, const QDateTime& now, QVariantList* values)
{
    return bindingCheck(row.branch, row.token, row.lineage, now, values);
}

// The card debits the branch holds at the head office for the row, as a
// bound text. Throws DbError.
QString holdsOf(const QSqlDatabase& local, const QString& number)
{
    QSqlQuery q = newQuery(local);
    mustOpenKept(q, QStringLiteral("select coalesce(string_agg(ch_id,',' order by ch_id),'') from ChainHold where ch_zdh=:a1"),
                 {number});
    return q.next() ? q.value(0).toString() : QString();
}

// A top-up row in one statement, a transaction of its own at the head
// office: the row recorded as applied, the member's balance raised, and the
// top-up, with the balance it left, and its payment lines as the branch's
// snapshot holds them; a negative top-up's pending debit released. A row
// recorded before fails the statement on the record's key and then only
// leaves the local queue. Nothing at all while the branch id is bound to
// another database.
ReplayEnd replayTopUp(const UploadContext& c, const QString& headOfficeConnection, const QueueRow& row)
{
    std::optional<Row> topUp;
    QList<std::pair<QString, Row>> lines;
    QString holds;
    try {
        // without a table named, the lines are wherever the business line put them
        const QStringList tables = c.paymentTable.isEmpty() ? QStringList{QStringLiteral("zdfkmx"),
                                                                          QStringLiteral("zdfkmxkf"),
                                                                          QStringLiteral("zdfkmxxy")}
                                                            : QStringList{c.paymentTable};
        // the top-up and its lines in one statement, so as they stood together
        QStringList columns, parts;
        for (const QString& column : kTopUpColumns) columns << QStringLiteral("h.") + column;
        for (const QString& column : kTopUpPaymentColumns) columns << QStringLiteral("l.") + column;
        for (int i = 0; i < tables.size(); ++i)
            parts << QStringLiteral("select %1 n,").arg(i) + kTopUpPaymentColumns.join(u',') + QStringLiteral(" from ")
                         + tables.at(i) + QStringLiteral(" where zdfkmx_zdh=:a1");
        QSqlQuery q = newQuery(c.local);
        mustOpenKept(q,
                     QStringLiteral("select h.hycz_id is not null,l.n,") + columns.join(u',')
                         + QStringLiteral(" from (select cast(:a1 as varchar) id) k left join hycz h on h.hycz_id=k.id "
                                          "left join (")
                         + parts.join(QStringLiteral(" union all ")) + QStringLiteral(") l on true order by l.n,l.zdfkmx_bh"),
                     {row.number});
        const qsizetype lineAt = 2 + kTopUpColumns.size();
        while (q.next()) {
            if (q.value(0).toBool() && !topUp) {
                Row r;
                for (qsizetype i = 0; i < kTopUpColumns.size(); ++i) r << std::pair{kTopUpColumns.at(i), q.value(2 + i)};
                topUp = r;
            }
            if (q.value(1).isNull()) continue;
            Row line;
            for (qsizetype i = 0; i < kTopUpPaymentColumns.size(); ++i)
                line << std::pair{kTopUpPaymentColumns.at(i), q.value(lineAt + i)};
            lines << std::pair{tables.at(q.value(1).toInt()), line};
        }
        const std::optional<Repeat> kept = keptRepeat(c, row);
        holds = bothHolds(holdsOf(c.local, row.number), kept ? kept->holds : QString());
    } catch (const DbError& e) {
        return {rowFailed(c, row, chainMsg::TopUpFailed, e.message())};
    }
    const QString digest = row.digest();
    const QDateTime now = Clock::now();
    QVariantList values;
    QString sql = QStringLiteral("with ") + bindingCheck(row, now, &values);
    const auto value = [&topUp](const char* name) {
        for (const auto& [n, v] : *topUp)
            if (n == QLatin1String(name)) return v;
        return QVariant();
    };
    // What the row writes waits for the member, locked here, that the
    // top-up's card names now: without one nothing is written and the row
    // waits.
    QString gate = QStringLiteral("ok");
    QString card;
    if (topUp) {
        card = value("hycz_bh").toString().trimmed();
        sql += QStringLiteral(",target as (select hy_bh from hy where hy_bh=") + currentCard(mark(&values, card))
               + QStringLiteral(" for update),go as (select 1 from ok where exists(select 1 from target))");
        gate = QStringLiteral("go");
    }
    sql += QStringLiteral(",applied as (")
           + insertText(QStringLiteral("ChainApplied"),
                        {{QStringLiteral("ca_token"), row.token},
                         {QStringLiteral("ca_fdbs"), row.branch},
                         {QStringLiteral("ca_queue"), c.queue.table},
                         {QStringLiteral("ca_id"), QString::number(row.id)},
                         {QStringLiteral("ca_zdh"), row.number},
                         {QStringLiteral("ca_jzlx"), QString::number(row.kind)},
                         {QStringLiteral("ca_digest"), digest},
                         {QStringLiteral("ca_TjTime"), now}},
                        &values, {}, gate)
           + u')';
    if (topUp) {
        // the update reads back the balance the top-up left
        const QString credited = mark(&values, value("hycz_czje"));
        const QString paid = mark(&values, value("hycz_ssje"));
        sql += QStringLiteral(",member as (update hy set hy_kye=coalesce(hy_kye,0)+cast(") + credited
               + QStringLiteral(" as numeric),hy_ljcz=coalesce(hy_ljcz,0)+cast(") + paid
               + QStringLiteral(" as numeric) where hy_bh=(select hy_bh from target) and exists(select 1 from go) "
                                "returning hy_kye)");
        const QString balanceLeft =
            QStringLiteral("coalesce((select hy_kye from member),cast(") + credited + QStringLiteral(" as numeric))");
        // the branch that uploads it, also for a row written before the chain knew it
        // and the card as the head office has it now
        topUp->removeIf([](const auto& p) { return p.first == u"hycz_fdbs" || p.first == u"hycz_bh"; });
        *topUp << std::pair{QStringLiteral("hycz_fdbs"), QVariant(c.queue.settings.branchId)}
               << std::pair{QStringLiteral("hycz_TjTime"), QVariant(now)};
        sql += QStringLiteral(",topup as (")
               + insertText(QStringLiteral("hycz"), *topUp, &values,
                            {{QStringLiteral("hycz_czye"), balanceLeft},
                             {QStringLiteral("hycz_bh"), QStringLiteral("(select hy_bh from target)")}},
                            gate)
               + u')';
    }
    for (int i = 0; i < lines.size(); ++i)
        sql += QStringLiteral(",line%1 as (").arg(i)
               + insertText(lines[i].first, lines[i].second, &values, {}, gate) + u')';
    if (!holds.isEmpty())
        sql += QStringLiteral(",released as (delete from ChainPending where cp_id=any(string_to_array(cast(")
               + mark(&values, holds) + QStringLiteral(" as varchar),',')) and exists(select 1 from ") + gate
               + QStringLiteral("))");
    sql += QStringLiteral(" select exists(select 1 from ok),exists(select 1 from ") + gate + u')';
    try {
        bool bound = true;
        bool member = true;
        const bool reached = onHeadOffice(c.queue.settings, headOfficeConnection, [&](const QSqlDatabase& con) {
            QSqlQuery ho = newQuery(con);
            try {
                // once more when a card change committed while the member's lock waited
                for (int attempt = 0; attempt < 2; ++attempt) {
                    execKept(ho, sql, values);
                    bound = ho.next() && ho.value(0).toBool();
                    member = ho.value(1).toBool();
                    if (!bound || member) break;
                }
                if (bound && !member) {
                    // applied before the member went (a crash before the local delete): only leaves the queue
                    QSqlQuery recorded = newQuery(con);
                    const std::optional<bool> same = recordedAsTheRow(recorded, c, row);
                    if (same && !*same) throw Clash{};
                    member = same.has_value();
                }
            } catch (const DbError&) {
                if (ho.lastError().nativeErrorCode() != QStringLiteral("23505")) throw;
                // recorded before (a replay after a crash before the local delete): its content must match
                QSqlQuery recorded = newQuery(con);
                const std::optional<bool> same = recordedAsTheRow(recorded, c, row);
                if (!same) throw;   // another key refused it
                if (!*same) throw Clash{};
            }
        });
        if (!reached) {
            noteFailure(c, row.id, chainMsg::Unreachable);
            return {Unreachable};
        }
        if (!bound) throw Refused{chainMsg::OtherDatabase.arg(row.branch), true};
        if (!member) throw MemberMissing{card};
    } catch (const Clash&) {
        return {UploadFailed, true};
    } catch (const MemberMissing& missing) {
        return {rowFailed(c, row, chainMsg::MemberMissing.arg(missing.card), QStringLiteral("no such member"))};
    } catch (const Refused& refused) {
        return {rowFailed(c, row, refused.why, QStringLiteral("refused by the head office")), false,
                refused.otherDatabase};
    } catch (const DbError& e) {
        return {rowFailed(c, row, chainMsg::TopUpFailed, e.message())};
    }
    return {rowApplied(c, row, std::nullopt, {}, Repeat{holds, {}, {}, {}})};
}

// Replays one row. Returns UploadFailed or Unreachable, or Uploaded once the
// row left the local queue.
ReplayEnd replayRow(const UploadContext& c, const QString& headOfficeConnection, const QueueRow& row)
{
    if (row.kind == int(UploadKind::TopUp)) return replayTopUp(c, headOfficeConnection, row);
    if (!beginAtHeadOffice(c.queue.settings, headOfficeConnection)) {
        noteFailure(c, row.id, chainMsg::Unreachable);
        return {Unreachable};
    }
    QSqlDatabase hodb = QSqlDatabase::database(headOfficeConnection, false);
    // the replay's statements within the time limit, whatever the head office does
    std::optional<ConnectionDeadline> watch;
    watch.emplace(hodb, QDeadlineTimer(headOfficeTimeLimit()));
    Replay replay{c, row, newQuery(hodb)};
    // before any step, a failure speaks of the row's own kind
    QString stepText = failureText(row.kind);
    bool applied = false;
    const auto step = [&stepText](const QString& text, const std::function<void()>& f) {
        stepText = text;
        f();
    };
    std::optional<LocalSnapshot> snapshot;
    try {
        snapshot.emplace(c.local);
        replay.kept = keptRepeat(c, row);
        QVariantList values;
        execKept(replay.ho, QStringLiteral("with ") + bindingCheck(row, replay.now, &values)
                                + QStringLiteral(" select exists(select 1 from ok)"),
                 values);
        if (!replay.ho.next() || !replay.ho.value(0).toBool())
            throw Refused{chainMsg::OtherDatabase.arg(row.branch), true};
        // Recorded in the same transaction as its effects: a replay after a
        // crash before the local delete finds it and applies nothing again.
        // The identity is the branch database's token with the row's queue
        // and key; its content must match what was recorded under it.
        const QString digest = row.digest();
        execKept(replay.ho,
                 QStringLiteral("insert into ChainApplied (ca_token,ca_fdbs,ca_queue,ca_id,ca_zdh,ca_jzlx,ca_digest,"
                                "ca_TjTime) values(:a1,:a2,:a3,:a4,:a5,:a6,:a7,:a8) on conflict do nothing"),
                 {row.token, row.branch, c.queue.table, QString::number(row.id), row.number,
                  QString::number(row.kind), digest, replay.now});
        applied = replay.ho.numRowsAffected() == 0;
        if (applied && recordedAsTheRow(replay.ho, c, row) != true) throw Clash{};
        // Applied before a crash: the points the head office counted then
        // still have to reach the local bill, and the bills it was sent are
        // this database's to change later.
        if (applied && (row.kind == int(UploadKind::Checkout) || row.kind == int(UploadKind::Repayment))) {
            QStringList params{row.token};
            const QString list = valueList(QStringList{row.number} + splitCommaList(row.debtBills), &params);
            mustExec(replay.ho,
                     QStringLiteral("select zdjl_zdh,zdjl_bcjf from zdjlkf where zdjl_token=cast(:a1 as varchar) and "
                                    "zdjl_zdh in (values ")
                         + list + u')',
                     params);
            while (replay.ho.next()) {
                replay.sent << replay.ho.value(0).toString();
                if (row.kind == int(UploadKind::Checkout) && !replay.ho.value(1).isNull())
                    replay.billPoints = Money::fromVariant(replay.ho.value(1));
            }
        }
        if (!applied && !(c.topUpsOnly && row.kind != int(UploadKind::TopUp))) {
            switch (row.kind) {
            case int(UploadKind::Checkout):
                step(chainMsg::BillFailed, [&] { replay.copyBill(row.number, row.branch); });
                if (c.afterBillCopied) c.afterBillCopied(row);
                step(chainMsg::PointsFailed, [&] { replay.creditPoints(row.number); });
                step(chainMsg::StoredValueFailed, [&] { replay.debitStoredValue(row.number); });
                break;
            case int(UploadKind::Repayment):
                step(chainMsg::RepaymentFailed,
                     [&] { replay.copyRepayment(row.number, row.branch, splitCommaList(row.debtBills)); });
                break;
            case int(UploadKind::Reverse):
                step(chainMsg::ReverseFailed, [&] { replay.reverse(row.number); });
                break;
            default: break;
            }
            replay.followedInCopies();
        }
        // the row's debits now in the balance, or never to be (a bill reversed before it went);
        // sent again, those a head office restored from a backup holds again
        replay.done.holds = bothHolds(holdsOf(c.local, row.number), replay.kept ? replay.kept->holds : QString());
        replay.releaseHolds(replay.done.holds);
        if (!hodb.commit()) throw DbError(hodb.lastError().text());
    } catch (const Clash&) {
        hodb.rollback();
        snapshot.reset();
        return {UploadFailed, true};
    } catch (const Refused& refused) {
        hodb.rollback();
        snapshot.reset();
        return {rowFailed(c, row, refused.why, QStringLiteral("refused by the head office")), false,
                refused.otherDatabase};
    } catch (const MemberMissing& missing) {
        hodb.rollback();
        snapshot.reset();
        return {rowFailed(c, row, chainMsg::MemberMissing.arg(missing.card), QStringLiteral("no such member"))};
    } catch (const DbError& e) {
        snapshot.reset();
        if (watch->expired()) {
            // cut at the limit: out of reach, a new connection the next time
            watch.reset();
            hodb.close();
            noteFailure(c, row.id, chainMsg::Unreachable);
            return {Unreachable};
        }
        hodb.rollback();
        return {rowFailed(c, row, stepText, e.message())};
    }
    snapshot.reset();
    return {rowApplied(c, row, replay.billPoints, replay.sent, replay.done)};
}

// The row, whose identity the head office recorded with other content, and
// every later row of this database written under the same token go under
// a token of their own: a new one made from it when it is still the
// database's, else the one made already. The row as it now stands; nothing
// when it is gone. Throws DbError.
std::optional<QueueRow> takeOwnIdentity(const UploadContext& c, const QueueRow& row)
{
    const QString other = c.queue.table == kDeskQueue ? kMembershipQueue : kDeskQueue;
    const WriteOutcome w = runInOneTransaction(c.local, "a new chain token", [&](QSqlQuery& q) {
        mustOpen(q, QStringLiteral("select cb_token,coalesce(cb_lineage,cb_token) from ChainBranch where cb_key=1 for update"));
        if (!q.next()) throw DbError(QStringLiteral("the branch database has no chain token"));
        QString token = q.value(0).toString();
        const QString lineage = q.value(1).toString();
        if (token == row.token) {
            mustOpen(q, QStringLiteral("select cast(gen_random_uuid() as varchar)"));
            if (!q.next()) throw DbError(QStringLiteral("no new chain token"));
            token = q.value(0).toString();
            mustExec(q, QStringLiteral("update ChainBranch set cb_token=:a1,cb_lineage=:a2 where cb_key=1"),
                     {token, token + u',' + lineage});
        }
        const QString at = timeText(row.at);
        mustExec(q,
                 QStringLiteral("update ") + c.queue.table
                     + QStringLiteral(" set VA_token=:a1 where VA_token=:a2 and (VA_datetime>cast(:a3 as timestamp) or "
                                      "(VA_datetime=cast(:a3 as timestamp) and VA_id>=cast(:a4 as bigint)))"),
                 {token, row.token, at, QString::number(row.id)});
        mustExec(q,
                 QStringLiteral("update ") + other
                     + QStringLiteral(" set VA_token=:a1 where VA_token=:a2 and VA_datetime>=cast(:a3 as timestamp)"),
                 {token, row.token, at});
        return true;
    });
    if (!w.ok()) throw DbError(w.error);
    QSqlQuery q = newQuery(c.local);
    mustOpen(q, QStringLiteral("select ") + queueRowColumns(c.queue.table) + QStringLiteral(" from ") + c.queue.table
                    + QStringLiteral(" where VA_id=:a1"),
             {QString::number(row.id)});
    if (!q.next()) return std::nullopt;
    return queueRowAt(q, 0);
}

// A row's replay, under an identity of its own when the head office holds
// its identity with other content.
ReplayEnd replayUnderOwnIdentity(const UploadContext& c, const QString& headOfficeConnection, const QueueRow& row)
{
    QueueRow r = row;
    for (int attempt = 0;; ++attempt) {
        ReplayEnd end = replayRow(c, headOfficeConnection, r);
        end.renamed = attempt > 0;
        if (!end.clashed) return end;
        std::optional<QueueRow> renamed;
        try {
            // a second clash under a new token is nothing a copy makes: told, not tried on
            if (attempt < 2) renamed = takeOwnIdentity(c, r);
        } catch (const DbError& e) {
            return {rowFailed(c, r, failureText(r.kind), e.message())};
        }
        if (!renamed) {
            if (attempt < 2) return {Uploaded, false, false, true};   // gone meanwhile: another station uploaded it
            return {rowFailed(c, r, failureText(r.kind), QStringLiteral("its identity clashes again"))};
        }
        r = *renamed;
    }
}

} // namespace

QString ChainSettings::serverAddress() const
{
    const QString s = server.trimmed();
    const qsizetype slash = s.indexOf(u'/');
    return slash < 0 ? s : s.left(slash);
}

QString ChainSettings::catalogue() const
{
    const QString s = server.trimmed();
    const qsizetype slash = s.indexOf(u'/');
    const QString named = slash < 0 ? QString() : s.mid(slash + 1).trimmed();
    return named.isEmpty() ? kDefaultCatalogue : named;
}

ChainSettings readChainSettings(const QSqlDatabase& db, const QString& key)
{
    try {
        const ResultRows rows = readRows(db, QStringLiteral("select * from LsSet where LS_Softmc=:a1"), {key});
        if (rows.size() != 1) return {QStringLiteral("N"), {}, {}, {}};
        return {rows.text(0, QStringLiteral("LS_QyLs")).trimmed(), rows.text(0, QStringLiteral("LS_SqlIp")).trimmed(),
                rows.text(0, QStringLiteral("Ls_SqlMm")).trimmed(), rows.text(0, QStringLiteral("LS_FdBs")).trimmed()};
    } catch (const DbError&) {
        return {};
    }
}

QString joinCommaList(const QStringList& numbers)
{
    QString out;
    for (const QString& n : numbers) out += n + u',';
    return out;
}

QStringList splitCommaList(const QString& text)
{
    QStringList parts = text.split(u',');
    parts.removeLast();   // what follows the last comma
    return parts;
}

void queueUpload(QSqlQuery& q, const ChainQueue& queue, const QString& number, const QString& operatorCode,
                 UploadKind kind, const QDateTime& at, const QStringList& debtBills)
{
    if (!queue.on()) return;
    const QString token = branchToken(q);
    // the card debits this transaction held at the head office are the row's
    mustOpenKept(q,
                 QStringLiteral("with held as (update ChainHold set ch_zdh=:a1 where ch_zdh is null and "
                                "ch_xid=txid_current()) insert into ")
                     + queue.table
                     + QStringLiteral(" (VA_zdh,VA_fdbs,VA_datetime,VA_czy,VA_jzlx,VA_gzdh,VA_token) "
                                      "values(:a1,:a2,:a3,:a4,:a5,:a6,:a7)"),
             {number, queue.settings.branchId, timeText(at), operatorCode, QString::number(int(kind)),
              kind == UploadKind::Repayment ? joinCommaList(debtBills) : QStringLiteral(""), token});
}

void moveWaitingRows(QSqlQuery& q, const QString& from, const QString& to)
{
    const QString was = from.trimmed(), now = to.trimmed();
    if (was.isEmpty() || now.isEmpty() || was == now) return;
    for (const QString& table : {kDeskQueue, kMembershipQueue})
        mustExec(q, QStringLiteral("update ") + table + QStringLiteral(" set VA_fdbs=:a1 where trim(VA_fdbs)=:a2"), {now, was});
}

BranchIdentity branchIdentity(QSqlQuery& q)
{
    const QString read = QStringLiteral("select cb_token,coalesce(cb_lineage,cb_token),(select datname||'@'||oid "
                                        "from pg_database where datname=current_database()) from ChainBranch where cb_key=1");
    mustOpen(q, read);
    if (!q.next()) {
        // the first row of a database makes it; a second station at that moment waits and keeps it
        mustExec(q, QStringLiteral("insert into ChainBranch (cb_key,cb_token) values(1,cast(gen_random_uuid() as varchar)) "
                                   "on conflict do nothing"));
        mustOpen(q, read);
        if (!q.next()) throw DbError(QStringLiteral("the branch database has no chain token"));
    }
    const QString token = q.value(0).toString();
    return {token, lineageFrom(q.value(1).toString(), token), q.value(2).toString()};
}

QString branchToken(QSqlQuery& q) { return branchIdentity(q).token; }

bool makeBranchToken(const QSqlDatabase& db)
{
    try {
        QSqlQuery q = newQuery(db);
        branchIdentity(q);
    } catch (const DbError& e) {
        qWarning("the branch database's chain token: %s", qPrintable(e.message()));
        return false;
    }
    return true;
}

Money waitingDebits(QSqlQuery& q, const QString& card, Money* unheld)
{
    // per waiting operation: what it takes from the card, and what of it the head office holds
    mustOpenKept(q,
                 QStringLiteral(
                     "with w as (select VA_zdh n,VA_jzlx k from VirtualActionkf union all select VA_zdh,VA_jzlx from "
                     "VirtualAction),d as (select n,sum(a) a from (select zdfkmx_zdh n,zdfkmx_fkje a from zdfkmxkf "
                     "where zdfkmx_fkfs=:a1 and trim(zdfkmx_hybh)=:a2 and zdfkmx_zdh in (select n from w where k in "
                     "(1,2)) union all select hycz_id,-hycz_czje from hycz where hycz_bh=:a2 and hycz_czje<0 and "
                     "hycz_id in (select n from w where k=3)) x group by n),h as (select ch_zdh n,sum(ch_amount) a "
                     "from ChainHold where ch_card=:a2 and ch_zdh is not null group by ch_zdh) "
                     "select coalesce(sum(d.a),0),coalesce(sum(greatest(d.a-coalesce(h.a,0),0)),0) from d left join h "
                     "on h.n=d.n"),
                 {kStoredValue, card.trimmed()});
    if (!q.next()) return Money();
    if (unheld) *unheld = Money::fromVariant(q.value(1));
    return Money::fromVariant(q.value(0));
}

std::optional<Money> availableAtHeadOffice(QSqlQuery& q, const ChainQueue& queue, const QString& headOfficeConnection,
                                           const QString& card, const QString& state)
{
    // the branch first: a row uploaded between the two reads is then counted twice, never missed
    Money unheld;
    waitingDebits(q, card, &unheld);
    std::optional<Money> available;
    try {
        const bool reached = onHeadOffice(queue.settings, headOfficeConnection, [&](const QSqlDatabase& con) {
            QSqlQuery ho = newQuery(con);
            mustOpenKept(ho,
                         QStringLiteral("select coalesce((select case when cast(:a2 as varchar)='' or hy_zt=:a2 then "
                                        "coalesce(hy_kye,0) else 0 end from hy where Hy_Bh=:a1),0)-(select "
                                        "coalesce(sum(cp_amount),0) from ChainPending where cp_card=:a1)"),
                         {card.trimmed(), state});
            available = ho.next() ? Money::fromVariant(ho.value(0)) : Money();
        });
        if (!reached) return std::nullopt;
    } catch (const DbError& e) {
        qWarning("the head office's balance of a card: %s", qPrintable(e.message()));
        return std::nullopt;
    }
    return *available - unheld;
}

namespace {

// This database's pending debits at the head office whose local
// transaction ended without keeping them: neither among `liveHolds` (the
// database's committed holds, read before) nor held by a transaction still
// running here, nor by one that committed since. Released, whatever card
// they are of, on `ho` (inside its transaction when one is open). A hold
// still running is told apart by its transaction's id, so a debit another
// station of this database is deciding is never released. Throws DbError.
void releaseDeadHolds(QSqlQuery& ho, QSqlQuery& q, const BranchIdentity& me, const QString& liveHolds)
{
    execKept(ho,
             QStringLiteral("select coalesce(string_agg(cp_id,',' order by cp_id),''),coalesce(string_agg("
                            "coalesce(cast(cp_xid as varchar),''),',' order by cp_id),'') from ChainPending where "
                            "cp_token=:a1 and cp_db=:a2 and not (cp_id=any(string_to_array(cast(:a3 as varchar),','))"
                            ")"),
             {me.token, me.database, liveHolds});
    if (!ho.next() || ho.value(0).toString().isEmpty()) return;
    const QString ids = ho.value(0).toString();
    const QString xids = ho.value(1).toString();
    // first the transactions that ended, then (a later snapshot) the holds
    // those that committed left: a commit between the two is seen by the second
    mustOpenKept(q,
                 QStringLiteral("select coalesce(string_agg(i,','),'') from unnest(string_to_array(cast(:a1 as varchar),"
                                "','),string_to_array(cast(:a2 as varchar),',')) h(i,x) where "
                                "coalesce(txid_status(cast(nullif(x,'') as bigint)),'aborted')<>'in progress'"),
                 {ids, xids});
    const QString ended = q.next() ? q.value(0).toString() : QString();
    if (ended.isEmpty()) return;
    // a hold a head office restored from a backup holds again, of a row this database uploaded
    // since, is released only when that row is sent again
    mustOpenKept(q,
                 QStringLiteral("select coalesce(string_agg(i,','),'') from unnest(string_to_array(cast(:a1 as varchar),"
                                "',')) i where not exists(select 1 from ChainHold where ch_id=i) and not exists(select 1 "
                                "from ChainUploaded where position(i in coalesce(cu_holds,''))>0)"),
                 {ended});
    const QString dead = q.next() ? q.value(0).toString() : QString();
    if (dead.isEmpty()) return;
    execKept(ho,
             QStringLiteral("delete from ChainPending where cp_token=:a1 and cp_db=:a2 and "
                            "cp_id=any(string_to_array(cast(:a3 as varchar),','))"),
             {me.token, me.database, dead});
}

// Every hold this database keeps here: those the head office may not release.
QString liveHoldsOf(QSqlQuery& q)
{
    mustOpenKept(q, QStringLiteral("select coalesce(string_agg(ch_id,','),'') from ChainHold"), {});
    return q.next() ? q.value(0).toString() : QString();
}

// The head office's decision on a card command, in its own transaction
// under its lock of the member: the card must be there and usable, this
// database's pending debits whose local transaction ended without them are
// released (of every card), and a debit is held when the balance less every
// pending debit and the branch's waiting debits it holds nothing for covers
// it. Nothing when the head office cannot be reached or answer in time.
struct HeadOfficeDecision {
    bool held = false;
    QString refusal;   // the card is gone or not usable at the head office
};
std::optional<HeadOfficeDecision> decideAtHeadOffice(QSqlQuery& q, const ChainQueue& queue,
                                                     const QString& headOfficeConnection, const BranchIdentity& me,
                                                     const QString& card, Money amount, Money unheld,
                                                     const QString& liveHolds, const QString& hold, qint64 xid,
                                                     QDeadlineTimer deadline)
{
    HeadOfficeDecision out;
    try {
        const bool reached = onHeadOffice(queue.settings, headOfficeConnection, [&](const QSqlDatabase& con) {
            out = {};
            QSqlDatabase db = con;
            if (!db.transaction()) throw DbError(db.lastError().text(), connectionLost(db));
            try {
                QSqlQuery ho = newQuery(con);
                // a database the head office takes nothing from under the branch id is held no debit;
                // a top-up it takes waits in its queue for the binding
                QVariantList bound;
                if (amount > Money()) execKept(ho,
                         QStringLiteral("with ")
                             + bindingCheck(queue.settings.branchId, me.token, me.lineage, Clock::now(), &bound)
                             + QStringLiteral(" select exists(select 1 from ok)"),
                         bound);
                if (amount > Money() && (!ho.next() || !ho.value(0).toBool())) {
                    out.refusal = chainMsg::OtherDatabase.arg(queue.settings.branchId);
                    db.rollback();
                    return;
                }
                // every branch's decision on the card waits here for the one before it
                mustOpenKept(ho,
                             QStringLiteral("select coalesce(hy_kye,0),trim(coalesce(hy_zt,'')) from hy where Hy_Bh=:a1 "
                                            "for update"),
                             {card});
                const bool found = ho.next();
                const Money balance = found ? Money::fromVariant(ho.value(0)) : Money();
                const QString state = found ? ho.value(1).toString() : QString();
                releaseDeadHolds(ho, q, me, liveHolds);
                if (!found) out.refusal = hotel::members::missingCardMessage(card);
                else if (state != hotel::members::kUsableState)
                    out.refusal = hotel::members::unusableCardMessage(card, state);
                if (out.refusal.isEmpty() && amount > Money()) {
                    // read after the lock: every decision and upload before it counted
                    mustOpenKept(
                        ho,
                        QStringLiteral(
                            "with p as (select coalesce(sum(cp_amount),0) a from ChainPending where cp_card=:a1),held as "
                            "(insert into ChainPending (cp_id,cp_token,cp_db,cp_fdbs,cp_card,cp_amount,cp_time,cp_xid) "
                            "select :a5,:a2,:a3,:a6,:a1,cast(:a7 as numeric),cast(:a8 as timestamp),cast(:a4 as bigint) "
                            "from p where cast(:a9 as numeric)-p.a-cast(:a10 as numeric)>=cast(:a7 as numeric) "
                            "returning 1) select (select count(*) from held)"),
                        {card, me.token, me.database, QString::number(xid), hold, queue.settings.branchId,
                         amount.toString(), timeText(Clock::now()), balance.toString(), unheld.toString()});
                    if (!ho.next()) throw DbError(QStringLiteral("no decision on the card debit"));
                    out.held = ho.value(0).toInt() == 1;
                }
                if (!db.commit()) throw DbError(db.lastError().text(), connectionLost(db));
            } catch (const DbError&) {
                db.rollback();
                throw;
            }
        }, deadline);
        if (!reached) return std::nullopt;
    } catch (const DbError& e) {
        // refused, timed out or cut off: taken as out of reach
        qWarning("the head office's decision on a card command: %s", qPrintable(e.message()));
        return std::nullopt;
    }
    return out;
}

} // namespace

bool spendFromHeadOffice(QSqlQuery& q, const ChainQueue& queue, const QString& headOfficeConnection,
                         const QString& card, Money amount, QString* why, std::optional<QDeadlineTimer> deadline)
{
    const QString number = card.trimmed();
    const BranchIdentity me = branchIdentity(q);
    // The card's row here is the branch's lock of the card: every local
    // transaction that held a debit of it has ended once it is taken.
    mustOpenKept(q,
                 QStringLiteral("insert into ChainCardFigure (cf_card) values(:a1) on conflict (cf_card) do update set "
                                "cf_card=excluded.cf_card"),
                 {number});
    Money unheld;
    waitingDebits(q, number, &unheld);
    const QString liveHolds = liveHoldsOf(q);
    mustOpenKept(q, QStringLiteral("select cast(gen_random_uuid() as varchar),txid_current()"), {});
    q.next();
    const QString hold = q.value(0).toString();
    const qint64 xid = q.value(1).toLongLong();
    const std::optional<HeadOfficeDecision> decided = decideAtHeadOffice(
        q, queue, headOfficeConnection, me, number, qMax(amount, Money()), unheld, liveHolds, hold, xid,
        deadline.value_or(QDeadlineTimer(headOfficeTimeLimit())));
    // out of reach: nothing is taken from the card, nor put on it, without the head office's word
    if (!decided) {
        if (why) *why = chainMsg::Disconnected;
        return false;
    }
    if (!decided->refusal.isEmpty()) {
        if (why) *why = decided->refusal;
        return false;
    }
    if (amount <= Money()) return true;   // nothing taken from the card
    if (!decided->held) return false;
    // the hold is this transaction's until its queue row takes it
    mustOpenKept(q,
                 QStringLiteral("insert into ChainHold (ch_id,ch_card,ch_amount,ch_xid,ch_time) "
                                "values(:a1,:a2,:a3,txid_current(),:a4)"),
                 {hold, number, amount.toString(), timeText(Clock::now())});
    return true;
}

QString QueueRow::digest() const
{
    // every field in a fixed order, each with its length, so no two contents read alike
    QByteArray text;
    for (const QString& f : {number, branch, timeText(at), operatorCode, QString::number(kind), debtBills}) {
        const QByteArray b = f.toUtf8();
        text += QByteArray::number(b.size()) + ':' + b + ';';
    }
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

QString failureText(int kind)
{
    switch (kind) {
    case int(UploadKind::Checkout): return chainMsg::BillFailed;
    case int(UploadKind::Repayment): return chainMsg::RepaymentFailed;
    case int(UploadKind::TopUp): return chainMsg::TopUpFailed;
    case int(UploadKind::Reverse): return chainMsg::ReverseFailed;
    default: return chainMsg::UnknownKindFailed;
    }
}

std::optional<QueueRow> oldestRow(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select ") + queueRowColumns(table) + QStringLiteral(" from ") + table
                    + QStringLiteral(" order by VA_datetime,VA_id limit 1"));
    if (!q.next()) return std::nullopt;
    return queueRowAt(q, 0);
}

int queuedRows(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select count(*) from ") + table);
    return q.next() ? q.value(0).toInt() : 0;
}

QDeadlineTimer headOfficeDeadline() { return QDeadlineTimer(headOfficeTimeLimit()); }

HeadOffice::HeadOffice(const ChainSettings& settings, const QString& connectionName)
    : m_settings(settings), m_connection(connectionName)
{
}

bool HeadOffice::connect() { return connect(headOfficeDeadline()); }

bool HeadOffice::connect(QDeadlineTimer deadline)
{
    QSqlDatabase con = keptConnection(m_connection);
    // the station's one connection while it answers and still names the
    // settings' head office; a new one only when the settings changed, or
    // its server ended the session and no watch saw it go just now
    if (endedJustNow(con, m_settings)) return false;
    if (opensHeadOffice(con, m_settings)) {
        bool answered = false;
        bool expired = false;
        {
            // a server process that stopped answering holds the probe no longer than the limit
            ConnectionDeadline watch(con, deadline);
            try {
                QSqlQuery probe = newQuery(con);
                mustOpen(probe, QStringLiteral("select 1"));
                answered = true;
            } catch (const DbError&) {
            }
            expired = watch.expired();
            answered = answered && !expired;
        }
        if (answered) return true;
        // lost now, or no answer within the limit: out of reach now,
        // whatever a new connection would say later
        if (!expired && connectionLost(con)) {
            leaveToProbe(m_connection, m_settings);
            return false;
        }
        con.close();
        if (expired) return false;
    }
    return makeConnection(con, m_settings, deadline);
}

QSqlDatabase HeadOffice::db() const { return QSqlDatabase::database(m_connection, false); }

bool prepareHeadOfficeSession(const ChainSettings& settings, const QString& connectionName,
                              std::optional<QDeadlineTimer> within)
{
    if (!settings.on()) return false;
    const QDeadlineTimer deadline = within.value_or(QDeadlineTimer(headOfficeTimeLimit() / 5));
    HeadOffice office(settings, connectionName);
    if (!office.connect(deadline)) return false;
    QSqlDatabase con = office.db();
    // a command of this station's holds it: nothing to add to its transaction
    if (inTransaction(con)) return true;
    bool expired = false;
    {
        ConnectionDeadline watch(con, deadline);
        try {
            QSqlQuery q = newQuery(con);
            loadTableDescriptions(q);
            edits::warmReferenceTriggers(q);
        } catch (const DbError& e) {
            // left to the first command, as a branch's own session leaves it
            qWarning("head-office session not made ready: %s", e.what());
        }
        expired = watch.expired();
    }
    if (expired) con.close();
    return !expired;
}

bool foundOutOfReach(const ChainSettings& settings)
{
    OutOfReach& o = outOfReach();
    const QString office = headOfficeNamed(settings);
    const QMutexLocker locked(&o.lock);
    return std::any_of(o.quiet.cbegin(), o.quiet.cend(),
                       [&office](const OutOfReach::Quiet& q) { return q.office == office && !q.until.hasExpired(); });
}

QString headOfficeConnectionName(const QSqlDatabase& local)
{
    return local.connectionName() + QStringLiteral("#headoffice");
}

namespace {

// A waiting row with what it names: "b:" and a bill (its own, a repayment's
// debt bills), "c:" and a member card (the bill's member and its payment
// lines', a top-up's card). A reversal names its bill only: the branch
// deleted the bill's lines with it.
struct QueueEntry {
    QueueRow row;
    QStringList names;
};

// The names of the queue row in scope, one statement's scalar subquery,
// newline-separated.
const QString kRowNames = QStringLiteral(
    "(select coalesce(string_agg(distinct n,chr(10)),'') from (select 'b:'||VA_zdh n union all select 'b:'||d from "
    "unnest(string_to_array(coalesce(VA_gzdh,''),',')) d where d<>'' union all select 'c:'||trim(zdjl_hybh) from "
    "zdjlkf where zdjl_zdh=VA_zdh and VA_jzlx in (1,2) union all select 'c:'||trim(zdfkmx_hybh) from zdfkmxkf where "
    "zdfkmx_zdh=VA_zdh and VA_jzlx in (1,2) union all select 'c:'||trim(hycz_bh) from hycz where hycz_id=VA_zdh and "
    "VA_jzlx=3) x where n not in ('c:','c:普通宾客'))");

// The queue's rows in the order they go (time, then key) with their names;
// with `number`, those up to its last row only (nothing when it has none).
// Throws DbError.
QList<QueueEntry> queueEntries(const UploadContext& c, const QString& number = {})
{
    QSqlQuery q = newQuery(c.local);
    QString sql = QStringLiteral("select ") + queueRowColumns(c.queue.table) + u',' + kRowNames + QStringLiteral(" from ")
                  + c.queue.table;
    if (!number.isEmpty())
        sql += QStringLiteral(" where (VA_datetime,VA_id)<=(select VA_datetime,VA_id from ") + c.queue.table
               + QStringLiteral(" where VA_zdh=:a1 order by VA_datetime desc,VA_id desc limit 1)");
    sql += QStringLiteral(" order by VA_datetime,VA_id");
    if (number.isEmpty()) mustOpenKept(q, sql, {});
    else mustOpenKept(q, sql, {number});
    QList<QueueEntry> out;
    const int namesAt = kQueueRowColumnCount;
    while (q.next()) out << QueueEntry{queueRowAt(q, 0), q.value(namesAt).toString().split(u'\n', Qt::SkipEmptyParts)};
    return out;
}

// The one rule of order between rows: a row depends on a row before it
// that names one of its bills or member cards, and waits while that one
// waits. `waiting` gathers the names of the rows that wait.
bool dependsOn(const QueueEntry& e, const QSet<QString>& waiting)
{
    return std::any_of(e.names.cbegin(), e.names.cend(), [&waiting](const QString& n) { return waiting.contains(n); });
}

// How a walk over the queue ended.
struct Walk {
    int failed = 0;    // rows that failed, each noted with why
    int waiting = 0;   // rows of the walk left behind a row they depend on
    UploadResult failure = Uploaded;   // the first failure
    bool otherDatabase = false;
    bool reread = false;   // stopped for the queue to be read again
};

// Replays, oldest first, the rows among `entries` that `take` chooses and
// `tried` does not hold yet, each once: a row that fails stays (noted with
// why) and so does every later row that depends on it or on a row the walk
// does not take; the rest go on. Stops when the head office is out of reach
// or refuses this database, or when the queue is to be read again. A head
// office found out of reach a moment ago is not asked (but by hand): the
// row is out of reach, before any of its local reads.
Walk walkQueue(const UploadContext& c, const QList<QueueEntry>& entries, const std::function<bool(const QueueRow&)>& take,
               QSet<QString>* waiting, QSet<qint64>* tried)
{
    const QString office = headOfficeConnectionName(c.local);
    Walk w;
    for (const QueueEntry& e : entries) {
        if (tried->contains(e.row.id)) continue;
        const bool taken = take(e.row);
        if (!taken || dependsOn(e, *waiting)) {
            if (taken) {
                ++w.waiting;
                tried->insert(e.row.id);
            }
            for (const QString& n : e.names) waiting->insert(n);
            continue;
        }
        tried->insert(e.row.id);
        ReplayEnd end{Unreachable};
        if (outOfReachLately(office, c.queue.settings)) noteFailure(c, e.row.id, chainMsg::Unreachable);
        else end = replayUnderOwnIdentity(c, office, e.row);
        // the rows read with it went under a new token: read again
        if (end.renamed) w.reread = true;
        if (end.result == Uploaded) {
            if (w.reread) break;
            continue;
        }
        ++w.failed;
        if (w.failure == Uploaded) w.failure = end.result;
        for (const QString& n : e.names) waiting->insert(n);
        if (end.otherDatabase) w.otherDatabase = true;
        // refused for good until an operator binds the branch id, or out of reach: no use going on
        if (end.otherDatabase || end.result == Unreachable || w.reread) break;
    }
    return w;
}

// Walks the queue (with `number`, up to its last row; `first` the rows read
// already) until a reading of it leaves nothing new to try: a row queued
// meanwhile (a reversal behind its checkout) goes too, each row once.
Walk walkUntilDone(const UploadContext& c, const QString& number, QList<QueueEntry> first,
                   const std::function<bool(const QueueRow&)>& take, bool* read)
{
    Walk all;
    QSet<QString> waiting;
    QSet<qint64> tried;
    *read = true;
    for (bool again = false;; again = true) {
        QList<QueueEntry> entries;
        if (!again) entries = std::move(first);
        else try {
                entries = queueEntries(c, number);
            } catch (const DbError&) {
                *read = false;
                break;
            }
        const qsizetype before = tried.size();
        const Walk w = walkQueue(c, entries, take, &waiting, &tried);
        all.failed += w.failed;
        all.waiting += w.waiting;
        if (all.failure == Uploaded) all.failure = w.failure;
        all.otherDatabase = all.otherDatabase || w.otherDatabase;
        if (w.otherDatabase || w.failure == Unreachable || tried.size() == before) break;
    }
    return all;
}

// Whether the head office has a record of each of the last rows this
// database uploaded: a head office restored from a backup lost the rows
// applied after it, the last ones among them (a few more than the last
// one, as stations keep their rows a moment after the head office
// applied them). Throws DbError.
bool lastUploadedRecorded(const UploadContext& c, QSqlQuery& ho, QSqlQuery& q)
{
    mustOpenKept(q,
                 QStringLiteral("select cu_token,cu_id from ChainUploaded where cu_queue=:a1 order by cu_TjTime desc,cu_id "
                                "desc limit 50"),
                 {c.queue.table});
    QStringList tokens, ids;
    while (q.next()) {
        tokens << q.value(0).toString();
        ids << q.value(1).toString();
    }
    if (tokens.isEmpty()) return true;
    execKept(ho,
             QStringLiteral("select count(*) from unnest(cast(:a1 as varchar[]),cast(:a2 as bigint[])) k(t,i) where not "
                            "exists(select 1 from ChainApplied where ca_token=k.t and ca_queue=:a3 and ca_id=k.i)"),
             {u'{' + tokens.join(u',') + u'}', u'{' + ids.join(u',') + u'}', c.queue.table});
    return ho.next() && ho.value(0).toLongLong() == 0;
}

// The rows this database uploaded to the head office (as long as it keeps
// them) of which the head office has no record, restored from a backup
// taken before they went: each goes back into the queue under its identity
// and with its fields, so its replay is the one sent before, and the head
// office applies it once. Each token's rows are checked by their count
// first, every identity only when the counts differ; with `quick`, all
// that only when the last rows uploaded are not all recorded. How many
// went back. Throws DbError.
int requeueLost(const UploadContext& c, QSqlQuery& ho, QSqlQuery& q, bool quick)
{
    if (quick && lastUploadedRecorded(c, ho, q)) return 0;
    const QString table = c.queue.table;
    mustOpenKept(q,
                 QStringLiteral("select cu_token,min(cu_id),max(cu_id),count(*) from ChainUploaded where cu_queue=:a1 "
                                "group by cu_token order by cu_token"),
                 {table});
    QStringList tokens, lows, highs;
    QList<qint64> counts;
    while (q.next()) {
        tokens << q.value(0).toString();
        lows << q.value(1).toString();
        highs << q.value(2).toString();
        counts << q.value(3).toLongLong();
    }
    if (tokens.isEmpty()) return 0;
    const auto array = [](const QStringList& items) { return u'{' + items.join(u',') + u'}'; };
    execKept(ho,
             QStringLiteral("select (select count(*) from ChainApplied where ca_token=k.t and ca_queue=:a4 and ca_id "
                            "between k.lo and k.hi) from unnest(cast(:a1 as varchar[]),cast(:a2 as bigint[]),cast(:a3 as "
                            "bigint[])) with ordinality k(t,lo,hi,n) order by k.n"),
             {array(tokens), array(lows), array(highs), table});
    QList<int> differing;
    for (int i = 0; ho.next(); ++i)
        if (i < counts.size() && ho.value(0).toLongLong() != counts.at(i)) differing << i;
    int requeued = 0;
    for (const int i : differing) {
        execKept(ho,
                 QStringLiteral("select coalesce(string_agg(cast(ca_id as varchar),','),'') from ChainApplied where "
                                "ca_token=:a1 and ca_queue=:a2 and ca_id between cast(:a3 as bigint) and cast(:a4 as bigint)"),
                 {tokens.at(i), table, lows.at(i), highs.at(i)});
        const QString recorded = ho.next() ? ho.value(0).toString() : QString();
        mustExec(q,
                 QStringLiteral("insert into ") + table
                     + QStringLiteral(" (VA_id,VA_zdh,VA_fdbs,VA_datetime,VA_czy,VA_jzlx,VA_gzdh,VA_token) select cu_id,"
                                      "cu_zdh,cu_fdbs,cu_datetime,cu_czy,cu_jzlx,cu_gzdh,cu_token from ChainUploaded where "
                                      "cu_token=:a1 and cu_queue=:a2 and not (cu_id=any(cast(string_to_array(cast(:a3 as "
                                      "varchar),',') as bigint[]))) on conflict (VA_id) do nothing"),
                 {tokens.at(i), table, recorded});
        requeued += qMax(0, q.numRowsAffected());
    }
    return requeued;
}

// Before an upload: what the head office lost goes back into the queue
// (found, with `quick`, from the last rows uploaded), and a debit that died
// between its hold and its commit holds nothing past this database's next
// upload.
void beforeUpload(const UploadContext& c, bool quick)
{
    try {
        onHeadOffice(c.queue.settings, headOfficeConnectionName(c.local), [&](const QSqlDatabase& con) {
            QSqlQuery ho = newQuery(con);
            QSqlQuery q = newQuery(c.local);
            if (const int lost = requeueLost(c, ho, q, quick))
                qInfo("the head office had no record of %d uploaded rows of %s: sent again", lost, qPrintable(c.queue.table));
            const BranchIdentity me = branchIdentity(q);
            releaseDeadHolds(ho, q, me, liveHoldsOf(q));
        });
    } catch (const DbError& e) {
        qWarning("before the chain's upload: %s", qPrintable(e.message()));
    }
}

} // namespace

UploadResult uploadChainAction(const UploadContext& c, const QString& number)
{
    const CountedScope running(commandsRunning);
    // the number's rows, and those going again to a head office that lost them
    const auto taken = [&number](const QueueRow& r) { return r.number == number || r.again; };
    if (!outOfReachLately(headOfficeConnectionName(c.local), c.queue.settings)) beforeUpload(c, true);
    QList<QueueEntry> entries;
    try {
        for (int reread = 0;; ++reread) {
            // nothing of this number waits (an operation that queued nothing, or uploaded by another station)
            entries = queueEntries(c, number);
            if (entries.isEmpty()) return Uploaded;
            // the number's first row behind an older one it depends on: that one may be going from
            // another station right now
            QSet<QString> older;
            const auto first = std::find_if(entries.cbegin(), entries.cend(),
                                            [&number](const QueueEntry& e) { return e.row.number == number; });
            for (auto it = entries.cbegin(); it != first; ++it)
                if (!taken(it->row))
                    for (const QString& n : it->names) older.insert(n);
            if (!dependsOn(*first, older) || reread >= c.rereads) break;
            QCoreApplication::processEvents();
        }
    } catch (const DbError& e) {
        showError(e.connectionLost() ? kServerUnreachable : QStringLiteral("读取上传队列失败！"), chainMsg::ErrorCaption);
        return UploadFailed;
    }
    bool read = true;
    const Walk w = walkUntilDone(c, number, entries, taken, &read);
    if (w.failed > 0) return w.failure;
    if (w.waiting > 0) {
        showInfo(c.waitingMessage, c.waitingCaption);
        return OlderWaiting;
    }
    return Uploaded;
}

bool drainQueue(const UploadContext& c, int* failures)
{
    const CountedScope byHand(askingAnyway);
    const CountedScope running(commandsRunning);
    beforeUpload(c, false);
    QList<QueueEntry> entries;
    try {
        entries = queueEntries(c);
    } catch (const DbError&) {
        if (failures) *failures = 0;
        return false;
    }
    bool read = true;
    const Walk w = walkUntilDone(c, QString(), entries, [](const QueueRow&) { return true; }, &read);
    if (failures) *failures = w.failed;
    return read && w.failed == 0 && w.waiting == 0;
}

SentAgain sentAgain(const QSqlDatabase& local)
{
    QSqlQuery q = newQuery(local);
    mustOpen(q, QStringLiteral("select count(*),max(cu_resent) from ChainUploaded where cu_resent is not null"));
    if (!q.next()) return {};
    return {q.value(0).toInt(), q.value(1).toDateTime()};
}

bool bindBranchToThisDatabase(const QSqlDatabase& local, const ChainSettings& settings,
                              const QString& headOfficeConnection)
{
    QSqlQuery q = newQuery(local);
    const BranchIdentity me = branchIdentity(q);
    // the id the operator was asked about only: another id a waiting row
    // carries may be another branch's, which binding it would refuse
    const QString when = timeText(Clock::now());
    const CountedScope byHand(askingAnyway);
    return onHeadOffice(settings, headOfficeConnection, [&](const QSqlDatabase& con) {
        QSqlQuery ho = newQuery(con);
        mustExec(ho,
                 QStringLiteral("insert into ChainBinding (cbd_fdbs,cbd_token,cbd_time) values(:a1,:a2,:a3) on "
                                "conflict (cbd_fdbs) do update set cbd_token=excluded.cbd_token,cbd_time=excluded.cbd_time"),
                 {settings.branchId, me.token, when});
    });
}

std::optional<QList<OverdrawnCard>> overdrawnCards(const ChainSettings& settings, const QString& headOfficeConnection)
{
    QList<OverdrawnCard> out;
    try {
        const bool reached = onHeadOffice(settings, headOfficeConnection, [&](const QSqlDatabase& con) {
            out.clear();
            QSqlQuery ho = newQuery(con);
            mustOpen(ho, QStringLiteral("select hy_bh,coalesce(hy_mc,''),hy_kye from hy where hy_kye<0 order by hy_bh"));
            while (ho.next())
                out << OverdrawnCard{ho.value(0).toString().trimmed(), ho.value(1).toString().trimmed(),
                                     Money::fromVariant(ho.value(2))};
        });
        if (!reached) return std::nullopt;
    } catch (const DbError& e) {
        qWarning("the head office's overdrawn cards: %s", qPrintable(e.message()));
        return std::nullopt;
    }
    return out;
}

std::optional<QList<HeldDebit>> heldDebitsBefore(const ChainSettings& settings, const QString& headOfficeConnection,
                                                 const QDateTime& before)
{
    QList<HeldDebit> out;
    try {
        const bool reached = onHeadOffice(settings, headOfficeConnection, [&](const QSqlDatabase& con) {
            out.clear();
            QSqlQuery ho = newQuery(con);
            mustOpen(ho,
                     QStringLiteral("select coalesce(cp_fdbs,''),cp_card,cp_amount,cp_time from ChainPending where "
                                    "cp_time<cast(:a1 as timestamp) order by cp_fdbs,cp_time,cp_id"),
                     {timeText(before)});
            while (ho.next())
                out << HeldDebit{ho.value(0).toString().trimmed(), ho.value(1).toString().trimmed(),
                                 Money::fromVariant(ho.value(2)), ho.value(3).toDateTime()};
        });
        if (!reached) return std::nullopt;
    } catch (const DbError& e) {
        qWarning("the head office's held debits: %s", qPrintable(e.message()));
        return std::nullopt;
    }
    return out;
}

} // namespace lume::hotel::chain
