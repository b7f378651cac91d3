// The room tile's 门锁发卡 through the board's actions: the selected room's
// card with the command word "lumesoft" and one day, recorded for the
// operator once the door-lock program succeeded; nothing without a tile.
#include <QTemporaryDir>

#include "desk/board/roomactions.h"
#include "desk/checkin/ui/doorcardcommands.h"
#include "desk/domain/commandregistry.h"
#include "desk/domain/deskservices.h"
#include "desk/domain/session.h"
#include "testsupport/desksession.h"
#include "testsupport/fakedevices.h"
#include "testsupport/fakemessages.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using lume::test::scalar;

class DoorCardCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("LUME_HOME", m_home->path().toLocal8Bit());
        m_db = std::make_unique<test::TestDatabase>();
        QVERIFY(m_db->isValid());
        m_session = test::deskSession(m_db->db());
        m_session->account.code = QStringLiteral("888");
        m_session->devices.QyMSLX = QStringLiteral("prousb");
        m_session->devices.QyMSBS = QStringLiteral("LOCK-7");
        m_session->devices.QyMSCOM = QStringLiteral("2");
        m_arguments = m_home->filePath(QStringLiteral("arguments.txt"));
        test::writeFakeDoorLock(m_home->path(), QStringLiteral("prousb"), m_arguments, 0);
        // Gives room B300 the lock number 0301, which must come back as the second program
        // argument.
        QVERIFY(test::exec(m_db->db(), "update ctxxkf set ctxx_lock='0301' where ctxx_bh='B300'"));
        registerDoorCardCommands(m_registry, *m_session, m_services);
    }
    void cleanup()
    {
        // The session was built on the database handle, so it goes first; the directory goes last,
        // once LUME_HOME no longer points to it.
        m_session.reset();
        m_db.reset();
        qunsetenv("LUME_HOME");
        m_home.reset();
    }

    // Offered for a room in any state.
    void roomOfAnyState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("可供") << "可供";
        QTest::newRow("占用") << "占用";
        QTest::newRow("维修") << "维修";
    }
    void roomOfAnyState()
    {
        QFETCH(QString, state);
        test::FakeMessages messages;
        // Captures state by value because the session keeps this function until cleanup, after the
        // local has gone.
        m_session->selection = [state] { return SelectedRoom{QStringLiteral("B300"), state, {}, {}}; };
        RoomActions actions(*m_session, m_registry);
        QVERIFY(actions.ready(RoomMenuItem::DoorCard));
        QVERIFY(roomMenuItemVisible(RoomMenuItem::DoorCard, state));
        actions.handOver(RoomMenuItem::DoorCard);
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(',')));
        // Exactly one run is expected: 0301 is the room's lock number, LOCK-7 comes from QyMSBS
        // and 2 from QyMSCOM.
        QCOMPARE(test::doorLockRuns(m_arguments),
                 (QList<QStringList>{{"lumesoft", "0301", "1", "LOCK-7", "2"}}));
        // Joins room, operator and card type into one value, so a single comparison covers the
        // record; 888 is the session's account code.
        QCOMPARE(scalar(m_db->db(), "select zzmkrecord_fjh||'|'||zzmkrecord_czy||'|'||zzmkrecord_klx from zzmkrecord"),
                 QStringLiteral("B300|888|开房卡"));
    }

    void noTileNothing()
    {
        test::FakeMessages messages;
        // An empty optional stands for no selected tile.
        m_session->selection = [] { return std::optional<SelectedRoom>(); };
        RoomActions actions(*m_session, m_registry);
        actions.handOver(RoomMenuItem::DoorCard);
        QVERIFY(messages.texts().isEmpty());
        QVERIFY(test::doorLockRuns(m_arguments).isEmpty());
        QCOMPARE(scalar(m_db->db(), "select count(*) from zzmkrecord"), QStringLiteral("0"));
    }

private:
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<test::TestDatabase> m_db;
    std::unique_ptr<Session> m_session;
    CommandRegistry m_registry;
    DeskServices m_services;
    QString m_arguments;
};

LUME_TEST_MAIN(DoorCardCommandsTest)
#include "test_doorcardcommands.moc"
