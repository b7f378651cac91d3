// Shared front-desk routines.
#include "upublic.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QHostInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QVariant>
#include <cmath>

#include "common/clock.h"
#include "common/gbk.h"
#include "common/messageservice.h"
#include "db/datacontrol.h"
#include "db/tfdm.h"

namespace lume {

namespace {

const QString kCaption = QStringLiteral("提示");

// Counter tables are named by the code, never by the user; refuse anything
// that is not a plain identifier before it reaches the SQL text.
bool isPlainIdentifier(const QString& name)
{
    // Admits ASCII letters, digits and underscores with no digit in front, so an empty name and
    // one with a dot such as "public.counter" are both refused.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

} // namespace

bool ShowMessageKind(const QString& kind, const QString& text)
{
    // The comparison is exact and case-sensitive. This is the only branch that can return false,
    // so callers asking a question must pass "a" and nothing else.
    if (kind == u"a") return askYesNo(text, kCaption);
    if (kind == u"err")
        showError(text, kCaption);
    else
        showInfo(text, kCaption);
    return true;
}

QString composeNewId(const QDateTime& moment, qint64 sequence)
{
    // Fifteen characters of time plus ten of sequence. The padding only fills up and never cuts,
    // so sequence 42 becomes "0000000042", while a number of eleven digits would lengthen the key.
    return moment.toString(QStringLiteral("yyMMddHHmmsszzz"))
           + QStringLiteral("%1").arg(sequence, 10, 10, QChar(u'0'));
}

QString NewId(const QSqlDatabase& db)
{
    const QDateTime moment = Clock::now();
    qint64 seq = -1;
    if (db.isOpen()) {
        QSqlQuery q(db);
        const bool tx = inTransaction(db);
        // A failed statement makes PostgreSQL refuse everything else in the open transaction. The
        // savepoint confines a failed nextval, so the caller's earlier work can still be
        // committed.
        if (tx) q.exec(QStringLiteral("savepoint lume_newid"));
        if (q.exec(QStringLiteral("select nextval('newid_seq')")) && q.next()) {
            bool ok = false;
            seq = q.value(0).toLongLong(&ok);
            if (!ok) seq = -1;
        }
        if (tx)
            q.exec(seq >= 0 ? QStringLiteral("release savepoint lume_newid")
                            : QStringLiteral("rollback to savepoint lume_newid"));
    }
    // Reached when the connection is closed, the read failed or its value was not a number. The
    // bound is exclusive, so the result has at most ten digits and the key keeps its length.
    if (seq < 0) seq = QRandomGenerator::system()->bounded(Q_INT64_C(10000000000));
    return composeNewId(moment, seq);
}

QString NewId() { return NewId(programConnection()); }

QString NextBillNumber(QSqlQuery& query, const QString& table, const QString& prefix)
{
    // A table name cannot be bound as a parameter and is joined into the SQL text below, so it is
    // checked before any statement is built.
    if (!isPlainIdentifier(table)) throw DbError(QStringLiteral("not a counter table: ") + table);
    const QDate today = Clock::today();
    const QString day = today.toString(QStringLiteral("yyyyMMdd"));
    const bool tx = inTransaction(query);
    // The row lock makes a second station wait until the first has saved its
    // number and committed; it then reads the saved counter.
    const QString select = QStringLiteral("select * from ") + table + (tx ? QStringLiteral(" for update") : QString());

    struct Row {
        bool found = false;
        QString number;
        QDate date;
    };
    // Runs the locking select and keeps the last row it returns. With no rows, found stays false,
    // which is what sends the caller on to the table lock and the first insert.
    auto readLast = [&]() {
        Row r;
        mustOpen(query, select);
        while (query.next()) {
            r.found = true;
            r.number = fieldText(query, QStringLiteral("zdh_bh"));
            r.date = query.value(query.record().indexOf(QStringLiteral("zdh_jsrq"))).toDate();
        }
        return r;
    };

    Row last = readLast();
    if (!last.found && tx) {
        // Nothing to lock yet: serialise the first insert through the table.
        mustExec(query, QStringLiteral("lock table ") + table + QStringLiteral(" in share row exclusive mode"));
        // Another station may have inserted the first row between the first read and the lock.
        // Reading again finds that row and counts on from it instead of inserting a second one.
        last = readLast();
    }
    if (!last.found) {
        const QString number = prefix + day + QStringLiteral("0001");
        mustExec(query, QStringLiteral("insert INTO ") + table + QStringLiteral(" (zdh_bh,zdh_jsrq)values(:a1,:a2)"),
                 {number, today.toString(QStringLiteral("yyyy-MM-dd"))});
        return number;
    }
    // The count starts again on a new day, or when the stored date is missing. Nothing is written
    // here: the row keeps its old number until SaveBillNumber runs, and a second call before that
    // returns the same number.
    if (!last.date.isValid() || today > last.date) return prefix + day + QStringLiteral("0001");

    if (last.date > today)
        showInfo(QStringLiteral("您上次记账的时间为：") + last.date.toString(QStringLiteral("yyyy-MM-dd"))
                     + QStringLiteral("\r") + QStringLiteral("大于当前系统时间!)"),
                 kCaption);
    bool ok = false;
    // Only the last four characters are the count; prefix and day are built afresh. A stored
    // number ending in "0012" gives 12, then "000" + "13" is cut to "0013". Text that is no number
    // throws rather than restarting the count and handing out used numbers.
    const int count = last.number.right(4).trimmed().toInt(&ok);
    if (!ok) throw DbError(QStringLiteral("damaged counter in ") + table + QStringLiteral(": ") + last.number);
    return prefix + day + (QStringLiteral("000") + QString::number(count + 1)).right(4);
}

bool SaveBillNumber(QSqlQuery& query, const QString& number, const QString& table)
{
    // The name check comes first, so a bad table name sends no SQL and ends in the same message as
    // a failed update. The update has no where clause, and one that matches no row still counts as
    // success.
    const bool ok = isPlainIdentifier(table)
                    && ExecTolerated(query,
                                     QStringLiteral("update ") + table + QStringLiteral(" set zdh_jsrq=:a1,zdh_bh=:a2"),
                                     {Clock::today().toString(QStringLiteral("yyyy-MM-dd")), number});
    if (!ok) showInfo(QStringLiteral("修改单号失败！"), kCaption);
    return ok;
}

void WriteLog(QSqlQuery& query, const QString& operatorCode, const QString& kind, const QString& site,
              const QString& program, const QString& text, const QString& flag)
{
    // The result is dropped on purpose, so a log row that cannot be written does not stop the
    // operation being logged. Null texts are bound as empty ones, not as NULL.
    ExecTolerated(query,
                  QStringLiteral("insert into log (log_time,log_czy,log_lx,log_czd,log_soft,log_nr,log_xtbj) "
                                 "values (:a1,:a2,:a3,:a4,:a5,:a6,:a7)"),
                  {Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), operatorCode, kind, site, program,
                   text, flag});
}

void RegisterClient(QSqlQuery& query, const QString& siteCode, const QString& siteName, const QString& operatorCode,
                    const QString& moduleText)
{
    // Values are matched by the number in the placeholder, so :a7 takes the seventh entry. The two
    // empty strings only hold places five and six, whose columns get the server's own time in
    // whole seconds; removing them would leave :a7 without a value.
    mustExec(query,
             QStringLiteral("insert into Clintlink(Clintlink_bh,Clintlink_gzzd,Clintlink_ip,Clintlink_czy,"
                            "Clintlink_longtime,Clintlink_time,Clintlink_mk) "
                            "values (:a1,:a2,:a3,:a4,localtimestamp(0),localtimestamp(0),:a7) "),
             {siteCode, siteName, LocalIPAddress(), operatorCode, QString(), QString(), moduleText});
}

void UnregisterClient(QSqlQuery& query, const QString& operatorCode)
{
    mustExec(query, QStringLiteral("delete from Clintlink where Clintlink_czy= :a1"), {operatorCode});
}

QString PasswordDigest(const QString& text)
{
    // The digest depends on the GBK encoding and the upper case. Hashing UTF-8 instead would
    // change the result for any Chinese text, though not for plain ASCII.
    return QString::fromLatin1(QCryptographicHash::hash(gbk::encode(text), QCryptographicHash::Md5).toHex().toUpper());
}

QString LocalIPAddressOf(const QString& hostName)
{
    if (!hostName.trimmed().isEmpty()) {
        // This lookup blocks the calling thread until the resolver answers or gives up. A host
        // with only IPv6 addresses falls through to the loopback address like an unknown one.
        const QHostInfo info = QHostInfo::fromName(hostName.left(100));
        for (const QHostAddress& a : info.addresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol) return a.toString();
    }
    return QStringLiteral("127.0.0.1");
}

QString LocalIPAddress() { return LocalIPAddressOf(QHostInfo::localHostName()); }

QString BroadcastAddress(const QString& address)
{
    // Starting at index 4 skips the dot after a three-digit first part, which stands at index 3,
    // so the second dot is found there. Without a later dot the result is just "0.255".
    const int dot = address.indexOf(u'.', 4);
    return (dot < 0 ? QString() : address.left(dot + 1)) + QStringLiteral("0.255");
}

QByteArray PadRightTo(const QString& text, int width)
{
    if (width <= 0) return QByteArray();
    // Width counts bytes, not characters: two Chinese characters take four bytes, so width 5 adds
    // one blank and width 3 cuts the second character in half.
    QByteArray bytes = gbk::encode(text).left(width);
    if (bytes.size() < width) bytes.append(QByteArray(width - bytes.size(), ' '));
    return bytes;
}

namespace {

// Takes an amount as a string of fen digits and pairs each digit with the unit of its place,
// counted from the right. "1250" becomes 壹拾贰元伍角零分, and with dropZeros 壹拾贰元伍角. The string must hold
// digits only, which both callers ensure by refusing amounts not above zero.
QString wordsForFen(bool dropZeros, const QString& digits)
{
    static const QString capitals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QStringList units = {
        QStringLiteral("分"), QStringLiteral("角"), QStringLiteral("元"), QStringLiteral("拾"), QStringLiteral("佰"),
        QStringLiteral("仟"), QStringLiteral("万"), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟"),
        QStringLiteral("亿"), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟")};
    // Fourteen units cover fourteen digits; a longer string would index past the list.
    if (digits.size() > units.size()) return QString();
    QString out;
    for (int i = 0; i < digits.size(); ++i) {
        out += capitals.at(digits.at(i).digitValue());
        out += units.at(digits.size() - 1 - i);
    }
    if (dropZeros) {
        out.replace(QStringLiteral("零分"), QString());
        out.replace(QStringLiteral("零角"), QString());
        // 元 and 万 close a group of digits, so only their zero goes and the unit stays. 10000000
        // fen thus ends as 壹拾万元, not 壹拾.
        out.replace(QStringLiteral("零元"), QStringLiteral("元"));
        out.replace(QStringLiteral("零拾"), QString());
        out.replace(QStringLiteral("零佰"), QString());
        out.replace(QStringLiteral("零仟"), QString());
        out.replace(QStringLiteral("零万"), QStringLiteral("万"));
    }
    return out;
}

const QString kNotPositive = QStringLiteral("输入参数应大于零。");

} // namespace

QString AmountInWords(bool dropZeros, Money amount)
{
    if (amount.fen() <= 0) return kNotPositive;
    return wordsForFen(dropZeros, QString::number(amount.fen()));
}

QString AmountInWords(bool dropZeros, double amount)
{
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(amount > 0)) return kNotPositive;
    // 0.125 gives 12.5 and rounds to 12 fen, while 0.375 gives 37.5 and rounds to 38.
    const double fen = std::nearbyint(amount * 100.0);   // the default mode rounds half to even
    // 1e14 is the first value with fifteen digits. Testing before the cast also keeps infinity and
    // values too large for qint64 out of the conversion, which would be undefined.
    if (fen >= 1e14) return QString();
    return wordsForFen(dropZeros, QString::number(qint64(fen)));
}

} // namespace lume
