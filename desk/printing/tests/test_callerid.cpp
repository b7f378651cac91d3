// Caller-ID polling with a scripted box: numbers as shown, the customer's
// name when exactly one customer has the number, device errors, and the
// box's start.
#include <QTimer>

#include "desk/printing/callerid.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"
#include "ticketfixture.h"

using namespace lume;
using namespace lume::desk;
using namespace ticketfixture;
using lume::test::TestDatabase;

namespace {

// Answers each line from a script: the next result and number per line.
class ScriptedBox : public CallerIdBox {
public:
    int initResult = 1;
    int lines = 4;
    QMap<int, QList<QPair<int, QByteArray>>> calls;
    QStringList log;

    int init() override { log << "init"; return initResult; }
    void setType(int mode) override { log << QStringLiteral("type %1").arg(mode); }
    int lineCount() override { return lines; }
    int receive(int line, QByteArray* number) override
    {
        log << QStringLiteral("receive %1").arg(line);
        if (calls.value(line).isEmpty()) return 0;
        const auto [result, digits] = calls[line].takeFirst();
        *number = digits;
        return result;
    }
};

struct Notices {
    QStringList shown;
    int beeps = 0;
    explicit Notices(CallerIdMonitor& m)
    {
        QObject::connect(&m, &CallerIdMonitor::notice, [this](const QString& t, const QString& x) { shown << t + u'|' + x; });
        QObject::connect(&m, &CallerIdMonitor::beep, [this](int, int) { ++beeps; });
    }
};

} // namespace

class CallerIdTest : public QObject {
    Q_OBJECT
private slots:
    void numbers_data()
    {
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("shown");
        QTest::newRow("mobile with trunk zero") << "013912345678" << "13912345678";
        QTest::newRow("015") << "015012345678" << "15012345678";
        QTest::newRow("018") << "018612345678" << "18612345678";
        QTest::newRow("area code 021") << "02112345678" << "02112345678";
        QTest::newRow("mobile") << "13912345678" << "13912345678";
        QTest::newRow("two characters") << "01" << "01";
    }
    void numbers()
    {
        QFETCH(QString, received);
        QFETCH(QString, shown);
        QCOMPARE(normalizeCallerNumber(received), shown);
    }

    // Two lines ringing in one pass give two notices; a number two
    // customers share shows no name; a padded buffer ends at its NUL.
    void callsOfOnePass()
    {
        TestDatabase t;
        const QSqlDatabase db = t.db();
        QVERIFY(exec(db, "insert into cust_cy values ('13912345678', '李四'), ('02166668888', '王五'), "
                         "('02166668888', '赵六')"));
        ScriptedBox box;
        box.calls[1] << qMakePair(1, QByteArray("013912345678\0xx", 15));
        box.calls[3] << qMakePair(1, QByteArray("02166668888"));
        CallerIdMonitor monitor(db, box);
        Notices n(monitor);
        monitor.pollOnce();
        QCOMPARE(n.shown, QStringList({"来电提醒|13912345678  李四", "来电提醒|02166668888  "}));
        QCOMPARE(monitor.lineCount(), 4);
    }

    // A device error: twelve tones and the notice, and the lines after it
    // are not asked in that pass.
    void deviceError()
    {
        TestDatabase t;
        ScriptedBox box;
        box.calls[1] << qMakePair(-1, QByteArray());
        CallerIdMonitor monitor(t.db(), box);
        Notices n(monitor);
        monitor.pollOnce();
        QCOMPARE(n.shown, QStringList{"信息提示|检查4路主叫号码接收盒是否安装!"});
        QCOMPARE(n.beeps, 12);
        QCOMPARE(box.log, QStringList({"receive 0", "receive 1"}));
    }

    void start_data()
    {
        QTest::addColumn<int>("initResult");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("polling");
        QTest::addColumn<QStringList>("messages");
        const QStringList failed{"初始化来电设备错误，检查USB来电设备是否安装!"};
        QTest::newRow("box ready") << 1 << 4 << true << QStringList{};
        QTest::newRow("init failed, lines reported") << 0 << 0 << true << failed;
        QTest::newRow("no box") << 0 << -1 << false << failed;
    }
    void start()
    {
        QFETCH(int, initResult);
        QFETCH(int, lines);
        QFETCH(bool, polling);
        QFETCH(QStringList, messages);
        TestDatabase t;
        test::FakeMessages shown;
        ScriptedBox box;
        box.initResult = initResult;
        box.lines = lines;
        CallerIdMonitor monitor(t.db(), box);
        QTimer timer;
        QCOMPARE(monitor.start(&timer), polling);
        QCOMPARE(timer.isActive(), polling);
        QCOMPARE(shown.texts(), messages);
        QCOMPARE(box.log.mid(0, 2), QStringList({"init", "type 1"}));
    }

    // The box without a device never reports a call.
    void noDevice()
    {
        NoCallerIdBox box;
        QByteArray number;
        QCOMPARE(box.init(), 0);
        QCOMPARE(box.receive(0, &number), -1);
    }
};

LUME_TEST_MAIN(CallerIdTest)
#include "test_callerid.moc"
