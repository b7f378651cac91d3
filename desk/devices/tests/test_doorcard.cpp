// Door cards: the door-lock program gets its arguments as a list, and the
// card is recorded only after the program ended with success.
#include <QTemporaryDir>

#include "desk/devices/doorcard.h"
#include "desk/domain/session.h"
#include "foundation/base/clock.h"
#include "testsupport/fakedevices.h"
#include "testsupport/fakemessages.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using lume::test::scalar;

namespace {
// Fixed so that the recorded begin and end can be compared with the literal 2024-03-05 12:30:00.
const QDateTime kNow(QDate(2024, 3, 5), QTime(12, 30, 0));
// The kind, "prousb", also names the folder under OSlock from which the program is started.
const DoorLockSettings kLock{QStringLiteral("prousb"), QStringLiteral("LOCK-7"), QStringLiteral("3")};
} // namespace

class DoorCardTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and before each data row, so no row sees the
    // cards, boxes or program runs of an earlier one.
    void init()
    {
        Clock::set(kNow);   // the card's moment, as the program ended
        m_db = std::make_unique<test::TestDatabase>();
        QVERIFY(m_db->isValid());
        m_messages = std::make_unique<test::FakeMessages>();
        m_folder = std::make_unique<QTemporaryDir>();
        // The fake program notes its arguments here and doorLockRuns reads them back, one list for
        // each run.
        m_arguments = m_folder->filePath(QStringLiteral("arguments.txt"));
    }
    void cleanup()
    {
        // Released in the reverse order of init, with the clock reset last so that the fixed time
        // does not reach other tests.
        m_folder.reset();
        m_messages.reset();
        m_db.reset();
        Clock::reset();
    }

    void settingsFromTheStation()
    {
        DeviceSettings d;
        d.QyMSLX = QStringLiteral("prousb");
        d.QyMSBS = QStringLiteral("LOCK-7");
        d.QyMSCOM = QStringLiteral("3");
        const DoorLockSettings s = doorLockSettings(d);
        // The three values differ, so two swapped fields would fail the comparison.
        QCOMPARE((QStringList{s.kind, s.lockId, s.port}), (QStringList{"prousb", "LOCK-7", "3"}));
    }

    void commandLine_data()
    {
        QTest::addColumn<QString>("lockCode");
        QTest::addColumn<bool>("fromCheckIn");
        QTest::addColumn<QStringList>("arguments");
        // The arguments are the word, lock code, days, lock id and port. The first "3" is the
        // nights and the last is the port of kLock; in the room menu row only the days drop to
        // "1".
        QTest::newRow("check-in, 3 nights") << "0301" << true << QStringList{"Exec", "0301", "3", "LOCK-7", "3"};
        QTest::newRow("room menu, one day") << "0301" << false << QStringList{"lumesoft", "0301", "1", "LOCK-7", "3"};
        QTest::newRow("no lock code keeps its place")
            << "" << true << QStringList{"Exec", "", "3", "LOCK-7", "3"};
        // Split at its blanks this code would become five arguments and the whole list nine
        // instead of five.
        QTest::newRow("a lock code with blanks is one argument")
            << "03 01; rm -rf x" << false << QStringList{"lumesoft", "03 01; rm -rf x", "1", "LOCK-7", "3"};
    }
    void commandLine()
    {
        QFETCH(QString, lockCode);
        QFETCH(bool, fromCheckIn);
        QFETCH(QStringList, arguments);
        // An update, so room B300 must already be in the test database for the lock code to reach
        // the program.
        QVERIFY(test::exec(m_db->db(), "update ctxxkf set ctxx_lock=:a1 where ctxx_bh='B300'", {lockCode}));
        test::writeFakeDoorLock(m_folder->path(), kLock.kind, m_arguments, 0);
        QVERIFY(makeDoorCard(m_db->db(), kLock, m_folder->path(), QStringLiteral("B300"),
                             fromCheckIn ? checkInDoorCard(3) : roomMenuDoorCard(), QStringLiteral("888")));
        // Comparing with a list of one entry also proves that the program ran exactly once.
        QCOMPARE(test::doorLockRuns(m_arguments), QList<QStringList>{arguments});
        // The columns are joined into one text so that a single scalar checks the whole row. In
        // SQL a null joined with || makes the result null, so an unfilled column fails too.
        QCOMPARE(scalar(m_db->db(),
                        "select Zzmkrecord_fjh||'|'||Zzmkrecord_klx||'|'||Zzmkrecord_khbh||'|'||"
                        "to_char(Zzmkrecord_begin,'YYYY-MM-DD HH24:MI:SS')||'|'||"
                        "to_char(Zzmkrecord_end,'YYYY-MM-DD HH24:MI:SS')||'|'||Zzmkrecord_czy||'|'||"
                        "to_char(Zzmkrecord_fj,'FM990') from zzmkrecord"),
                 QStringLiteral("B300|开房卡|1|2024-03-05 12:30:00|2024-03-05 12:30:00|888|100"));
        QVERIFY(m_messages->shown().isEmpty());
    }

    // Each card made is its own row.
    void twoCardsTwoRows()
    {
        test::writeFakeDoorLock(m_folder->path(), kLock.kind, m_arguments, 0);
        for (int i = 0; i < 2; ++i)
            QVERIFY(makeDoorCard(m_db->db(), kLock, m_folder->path(), QStringLiteral("B300"), roomMenuDoorCard(),
                                 QStringLiteral("888")));
        QCOMPARE(test::doorLockRuns(m_arguments).size(), 2);
        // Counts distinct keys, not rows: two cards sharing one Zzmkrecord_bh would give 1.
        QCOMPARE(scalar(m_db->db(), "select count(distinct Zzmkrecord_bh) from zzmkrecord"), QStringLiteral("2"));
    }

    // No card was made, so none is recorded, and the desk says why.
    void failuresRecordNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("program");   // exit code; -1 no program at all
        QTest::addColumn<int>("runs");
        QTest::addColumn<QString>("message");
        QTest::newRow("program failed") << "prousb" << 1 << 1 << "门锁程序制卡失败，门卡没有记录！";
        QTest::newRow("program missing") << "prousb" << -1 << 0 << "门锁程序无法启动：%1/OSlock/prousb/OSlock.exe";
        // The program is in place here and would succeed, so 0 runs shows that a blank kind is
        // refused before anything is started.
        QTest::newRow("no lock kind") << " " << 0 << 0 << "没有设置门锁类型，不能制作门卡！";
    }
    void failuresRecordNothing()
    {
        QFETCH(QString, kind);
        QFETCH(int, program);
        QFETCH(int, runs);
        QFETCH(QString, message);
        // With -1 nothing is written to the folder, so the start itself fails. The program always
        // goes under "prousb", whatever kind the row tests.
        if (program >= 0) test::writeFakeDoorLock(m_folder->path(), QStringLiteral("prousb"), m_arguments, program);
        DoorLockSettings lock = kLock;
        lock.kind = kind;
        QVERIFY(!makeDoorCard(m_db->db(), lock, m_folder->path(), QStringLiteral("B300"), checkInDoorCard(1),
                              QStringLiteral("888")));
        QCOMPARE(test::doorLockRuns(m_arguments).size(), runs);
        QCOMPARE(scalar(m_db->db(), "select count(*) from zzmkrecord"), QStringLiteral("0"));
        // Expects exactly one box. Only the "program missing" text has a %1 for the folder; arg
        // leaves the other texts unchanged.
        QCOMPARE(m_messages->texts(), QStringList{message.arg(m_folder->path())});
        QCOMPARE(m_messages->shown().first().caption, QStringLiteral("系统提示"));
    }

private:
    // Held by pointer so that init can build new ones and cleanup can choose when each is
    // released.
    std::unique_ptr<test::TestDatabase> m_db;
    std::unique_ptr<test::FakeMessages> m_messages;
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_arguments;
};

LUME_TEST_MAIN(DoorCardTest)
#include "test_doorcard.moc"
