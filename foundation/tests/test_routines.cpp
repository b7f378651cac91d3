// Shared routines against the real server: the log, station registration
// and the text helpers.
#include <QHostAddress>
#include <QSqlError>
#include <QSqlQuery>

#include "foundation/platform/netaddress.h"
#include "foundation/auth/passworddigest.h"
#include "foundation/base/clock.h"
#include "foundation/db/routines.h"
#include "foundation/base/gbk.h"
#include "foundation/base/money.h"
#include "foundation/db/datacontrol.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"
#include "foundation/db/transaction.h"

using namespace lume;

namespace {

// init() sets Clock to this moment, and writeLog() expects to read the same value back from
// log_time.
const QDateTime kNow(QDate(2024, 3, 5), QTime(10, 15, 30));

struct CounterRow {
    QString number;
    QDate date;
};

// Ordered by number so that results don't depend on storage order. A failed select gives an empty
// list, just as an empty table does, so a caller that takes first() relies on a row being there.
QList<CounterRow> counterRows(QSqlDatabase db)
{
    QList<CounterRow> rows;
    QSqlQuery q(db);
    q.exec("select zdh_bh, zdh_jsrq from zdbhkf order by zdh_bh");
    while (q.next()) rows.append({q.value(0).toString(), q.value(1).toDate()});
    return rows;
}

// Gives -1 when the statement fails or returns no row, so an error can't pass for a genuine count
// of 0.
int count(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next()) return -1;
    return q.value(0).toInt();
}

} // namespace

// Qt Test runs the private slots: initTestCase() once, then init() and cleanup() around each case,
// and around each row where a _data() slot supplies rows. The database is therefore shared by the
// whole run, while the messages and the clock setting belong to a single row.
class TestRoutines : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void showMessageKind_data();
    void showMessageKind();

    void writeLog();
    void writeLogFailureLeavesTransactionUsable();

    void registerAndUnregisterClients();

    void passwordDigest_data();
    void passwordDigest();
    void localAddress();
    void broadcastAddress_data();
    void broadcastAddress();
    void padRightTo_data();
    void padRightTo();
    void amountInWords_data();
    void amountInWords();

private:
    test::TestDatabase* m_db = nullptr;
    test::FakeMessages* m_msgs = nullptr;
};

void TestRoutines::initTestCase()
{
    m_db = new test::TestDatabase();
    // When this check fails Qt Test skips the cases, so they can use m_db without testing it.
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
}

void TestRoutines::cleanupTestCase()
{
    delete m_db;
    m_db = nullptr;
}

// One database for the whole run; each case starts from empty tables.
void TestRoutines::init()
{
    QSqlQuery q(m_db->db());
    // These are the tables the cases write to. A case that fills another table needs it added
    // here, or its rows carry over into later cases.
    QVERIFY(q.exec("truncate zdbhkf, log, Clintlink"));
    // A new object for each case, so shown() and texts() start with nothing from the case before.
    m_msgs = new test::FakeMessages();
    Clock::set(kNow);
}

void TestRoutines::cleanup()
{
    // Qt Test calls this after a failed case too, so the fixed time doesn't outlive the case that
    // failed.
    Clock::reset();
    delete m_msgs;
    m_msgs = nullptr;
}

void TestRoutines::showMessageKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("answer");
    // Icon and buttons are stored as int because a plain int column needs no metatype for the
    // enums.
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<bool>("result");
    QTest::newRow("question, yes") << "a" << int(MsgYes) << int(MsgIcon::Question) << int(MsgYes | MsgNo) << true;
    QTest::newRow("question, no") << "a" << int(MsgNo) << int(MsgIcon::Question) << int(MsgYes | MsgNo) << false;
    QTest::newRow("error") << "err" << int(MsgOk) << int(MsgIcon::Error) << int(MsgOk) << true;
    QTest::newRow("empty kind") << "" << int(MsgOk) << int(MsgIcon::Information) << int(MsgOk) << true;
    // Kinds are case-sensitive: "a" asks a yes/no question, while "A" falls in with the other
    // kinds and shows an information box with OK alone.
    QTest::newRow("other kind") << "A" << int(MsgOk) << int(MsgIcon::Information) << int(MsgOk) << true;
}

void TestRoutines::showMessageKind()
{
    QFETCH(QString, kind);
    QFETCH(int, answer);
    QFETCH(int, icon);
    QFETCH(int, buttons);
    QFETCH(bool, result);
    // Queued before the call, since the result depends on the answer: for kind "a", MsgYes gives
    // true and MsgNo gives false.
    m_msgs->queueAnswers({answer});
    QCOMPARE(ShowMessageKind(kind, "要删除吗？"), result);
    QCOMPARE(m_msgs->shown().size(), 1);
    const MessageRequest& r = m_msgs->shown().first();
    QCOMPARE(r.caption, QString("提示"));
    QCOMPARE(r.text, QString("要删除吗？"));
    QCOMPARE(int(r.icon), icon);
    QCOMPARE(r.buttons, buttons);
}

void TestRoutines::writeLog()
{
    QSqlDatabase db = m_db->db();
    QSqlQuery q = newQuery(db);
    // The quotes around A101 are deliberate: the text must come back unchanged, which it would not
    // if it were pasted unescaped into the SQL.
    WriteLog(q, "0001", "删除记录", "1001", "客房前台", "删除了 'A101' 的记录", "N");
    QVERIFY(q.exec("select log_time, log_czy, log_lx, log_czd, log_soft, log_nr, log_xtbj from log"));
    QVERIFY(q.next());
    // Equality with the fixed time shows that the log takes its time from Clock and not from the
    // server.
    QCOMPARE(q.value(0).toDateTime(), kNow);
    QCOMPARE(q.value(1).toString(), QString("0001"));
    QCOMPARE(q.value(2).toString(), QString("删除记录"));
    QCOMPARE(q.value(3).toString(), QString("1001"));
    QCOMPARE(q.value(4).toString(), QString("客房前台"));
    QCOMPARE(q.value(5).toString(), QString("删除了 'A101' 的记录"));
    QCOMPARE(q.value(6).toString(), QString("N"));
    QVERIFY(!q.next());
}

void TestRoutines::writeLogFailureLeavesTransactionUsable()
{
    QSqlDatabase db = m_db->db();
    QSqlQuery q = newQuery(db);
    {
        Transaction tx(db);
        QVERIFY(ExecWithParams(q, "insert into zdbhkf values ('JZ202403050001', '2024-03-05')"));
        WriteLog(q, QString(30, u'9'), "登录", "1001", "客房前台", "", "N");   // operator code too long
        // PostgreSQL refuses every further statement in a transaction once one has failed, until a
        // rollback. This update succeeds only if WriteLog confines its own failure.
        QVERIFY(ExecWithParams(q, "update zdbhkf set zdh_bh=:a1", {"JZ202403050002"}));
        QVERIFY(tx.commit());
    }
    QCOMPARE(count(db, "select count(*) from log"), 0);
    // The insert wrote ...0001 and the update changed it to ...0002, so this value shows that both
    // statements, before and after the failed log entry, were committed.
    QCOMPARE(counterRows(db).first().number, QString("JZ202403050002"));
    QVERIFY(m_msgs->texts().isEmpty());
    // outside a transaction the failure is just as quiet
    WriteLog(q, QString(30, u'9'), "登录", "1001", "客房前台", "", "N");
    QVERIFY(m_msgs->texts().isEmpty());
}

void TestRoutines::registerAndUnregisterClients()
{
    QSqlDatabase db = m_db->db();
    QSqlQuery q = newQuery(db);
    // Operator 0001 gets two stations and 0002 one, so that unregistering by operator has two rows
    // to remove and one to leave.
    RegisterClient(q, "1001", "前台一", "0001", "客房前台");
    RegisterClient(q, "1002", "前台二", "0001", "客房前台");
    RegisterClient(q, "1003", "前台三", "0002", "客房前台");
    // The two times are checked only for being set; their values are not compared.
    QVERIFY(q.exec("select Clintlink_bh, Clintlink_gzzd, Clintlink_ip, Clintlink_czy, Clintlink_mk, "
                   "Clintlink_longtime is not null and Clintlink_time is not null "
                   "from Clintlink order by Clintlink_bh"));
    QStringList seen;
    while (q.next()) {
        QCOMPARE(q.value(2).toString(), LocalIPAddress());
        QCOMPARE(q.value(4).toString(), QString("客房前台"));
        QVERIFY(q.value(5).toBool());
        seen << q.value(0).toString() + "/" + q.value(1).toString() + "/" + q.value(3).toString();
    }
    // Comparing the whole list also checks that there are exactly three rows.
    QCOMPARE(seen, (QStringList{"1001/前台一/0001", "1002/前台二/0001", "1003/前台三/0002"}));

    // the operator logged in at two stations leaves both
    UnregisterClient(q, "0001");
    QCOMPARE(count(db, "select count(*) from Clintlink"), 1);
    QCOMPARE(count(db, "select count(*) from Clintlink where Clintlink_czy='0002'"), 1);

    // failures reach the caller
    QVERIFY_THROWS_EXCEPTION(DbError, RegisterClient(q, QString(30, u'1'), "x", "0003", "客房前台"));
    // The refused registration leaves the row of 0002 alone and adds none.
    QCOMPARE(count(db, "select count(*) from Clintlink"), 1);
}

void TestRoutines::passwordDigest_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("digest");
    // The digests are upper-case hex and the comparison is case-sensitive, so letter case is part
    // of the expected result.
    QTest::newRow("empty: digest of no bytes") << "" << "D41D8CD98F00B204E9800998ECF8427E";
    QTest::newRow("ascii") << "abc" << "900150983CD24FB0D6963F7D28E17F72";
    // The same characters in UTF-8 are different bytes and would give another digest, so this row
    // pins the encoding.
    QTest::newRow("chinese as GBK bytes") << "密码" << "D2293E30F0C964C5F6242486AA8A483C";
}

void TestRoutines::passwordDigest()
{
    QFETCH(QString, text);
    QFETCH(QString, digest);
    QCOMPARE(PasswordDigest(text), digest);
}

void TestRoutines::localAddress()
{
    QCOMPARE(LocalIPAddressOf("localhost"), QString("127.0.0.1"));
    QCOMPARE(LocalIPAddressOf(""), QString("127.0.0.1"));
    QHostAddress own;
    // The machine's address isn't known beforehand, so only its form is checked: it must parse,
    // and as IPv4.
    QVERIFY(own.setAddress(LocalIPAddress()));
    QCOMPARE(own.protocol(), QAbstractSocket::IPv4Protocol);
}

void TestRoutines::broadcastAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("broadcast");
    QTest::newRow("three-digit first part") << "192.168.1.10" << "192.168.0.255";
    QTest::newRow("two-digit first part") << "10.0.0.5" << "10.0.0.255";
    QTest::newRow("short parts land on a later dot") << "1.2.3.4" << "1.2.3.0.255";
    QTest::newRow("loopback") << "127.0.0.1" << "127.0.0.255";
    QTest::newRow("no dot far enough") << "1.2" << "0.255";
}

void TestRoutines::broadcastAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, broadcast);
    QCOMPARE(BroadcastAddress(address), broadcast);
}

void TestRoutines::padRightTo_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    // Expected values are bytes because width counts GBK bytes, not characters, and a cut may
    // leave half a character, which a QString could not hold.
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("padded") << "abc" << 5 << QByteArray("abc  ");
    QTest::newRow("cut") << "abcdef" << 4 << QByteArray("abcd");
    QTest::newRow("zero width") << "abc" << 0 << QByteArray();
    QTest::newRow("negative width") << "abc" << -3 << QByteArray();
    // Two characters take four bytes, so width 6 adds two spaces. Width 3 in the next row keeps
    // the first character and the lead byte of the second.
    QTest::newRow("double-byte padded") << "中文" << 6 << QByteArray("\xd6\xd0\xce\xc4  ");
    QTest::newRow("double-byte split at the cut") << "中文" << 3 << QByteArray("\xd6\xd0\xce");
}

void TestRoutines::padRightTo()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QByteArray, bytes);
    QCOMPARE(PadRightTo(text, width), bytes);
}

void TestRoutines::amountInWords_data()
{
    QTest::addColumn<bool>("dropZeros");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("words");
    // Zero and negative amounts return this sentence in place of the words, whichever way the flag
    // is set.
    const QString notPositive = "输入参数应大于零。";
    QTest::newRow("hundred, zeros dropped") << true << "100.00" << "壹佰元";
    QTest::newRow("hundred, zeros kept") << false << "100.00" << "壹佰零拾零元零角零分";
    QTest::newRow("twelve and a half") << true << "12.5" << "壹拾贰元伍角";
    QTest::newRow("five fen") << true << "0.05" << "伍分";
    QTest::newRow("ten twenty") << true << "10.20" << "壹拾元贰角";
    QTest::newRow("ten thousands") << true << "100000" << "壹拾万元";
    // With zeros dropped, the empty hundreds, tens and jiao places vanish without a 零 to mark the
    // gap: 1005.07 becomes 1 thousand, 5 yuan, 7 fen.
    QTest::newRow("mixed zeros") << true << "1005.07" << "壹仟伍元柒分";
    QTest::newRow("largest") << false << "999999999999.99"
                             << "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分";
    QTest::newRow("zero") << true << "0" << notPositive;
    QTest::newRow("zero, flag off") << false << "0.00" << notPositive;
    QTest::newRow("negative") << true << "-3.50" << notPositive;
    // One fen above the largest amount, which has twelve digits before the point, the result is an
    // empty string and not the sentence for non-positive amounts.
    QTest::newRow("too large") << true << "1000000000000.00" << "";
}

void TestRoutines::amountInWords()
{
    QFETCH(bool, dropZeros);
    QFETCH(QString, amount);
    QFETCH(QString, words);
    bool ok = false;
    const Money m = Money::parse(amount, &ok);
    // Parsing must succeed even for the zero, negative and oversized rows, so that their expected
    // results come from AmountInWords and not from a failed parse.
    QVERIFY(ok);
    QCOMPARE(AmountInWords(dropZeros, m), words);
}

LUME_TEST_MAIN(TestRoutines)
#include "test_routines.moc"
