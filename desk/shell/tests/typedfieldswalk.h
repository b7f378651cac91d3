// Every command of the front desk's registry run as a user reaches it, with
// every window it opens, walked by the window walker: bad text and numbers
// typed into each box of each editor are refused with a message naming the
// box and never stored; a NUL typed into a box that searches raises no
// database error. The commands are shared out among several test classes,
// so they run side by side.
#pragma once

#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "desk/domain/commandregistry.h"
#include "desk/shell/mainwindow.h"
#include "desk/shell/tests/boardtiles.h"
#include "foundation/ui/roomtile.h"
#include "hotel/rights/rightsmap.h"
#include "testsupport/badinput.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/windowwalk.h"
#include "testsupport/windowwalk_desk.h"

namespace desktyped {

inline constexpr int kParts = 4;
// More rows than the registry has commands; a row beyond them walks nothing.
inline constexpr int kMostCommands = 240;

class TypedFieldsWalk : public QObject {
protected:
    TypedFieldsWalk() { lume::test::allowLongWalks(); }

    void initWalk()
    {
        qputenv("LUME_HOME", m_home.path().toLocal8Bit());
        qputenv("LUME_CALCULATOR", "/nonexistent/calculator");
        m_db = std::make_unique<lume::test::TestDatabase>();
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        m_messages = std::make_unique<lume::test::FakeMessages>();
        m_session = lume::test::deskSession(m_db->db());
        m_session->account.code = QStringLiteral("888");
        m_session->account.name = QStringLiteral("前台");
        // every right of every rights column, so every command opens its window
        m_session->account.modules = QString(16, u'2');
        for (const lume::RightsColumn& c : lume::rightsMap())
            m_session->account.rightFlags.insert(c.column.toLower(), lume::fullRights(c.column, true));
        m_main = std::make_unique<lume::desk::MainWindow>(*m_session);
        boardtiles::showReady(*m_main);
        // a room chosen, as the room's commands start from it
        if (lume::RoomTile* tile = boardtiles::tileOf(*m_main, QStringLiteral("B300"))) tile->Click();
        m_messages->clear();
    }

    void cleanupWalk()
    {
        m_main.reset();
        m_session.reset();
        m_messages.reset();
        m_db.reset();
    }

    static void partRows(int part)
    {
        QTest::addColumn<int>("ordinal");
        for (int i = part; i < kMostCommands; i += kParts)
            QTest::newRow(qPrintable(QStringLiteral("command %1").arg(i))) << i;
    }

    void walk()
    {
        QFETCH(int, ordinal);
        if (!m_main) return;
        const QString failures =
            lume::test::probeWalk(m_db->db(), *m_messages, [this, ordinal](lume::test::WindowWalker& walker) {
                // each command's window and the windows its buttons open: the
                // desk's editors stand there
                walker.maxDepth = 1;
                lume::test::walkDesk(walker, *m_main, lume::test::kDeskCommandsNotWalked,
                                     [ordinal](int p) { return p == ordinal; });
            });
        QVERIFY2(failures.isEmpty(), qPrintable(failures));
    }

    QTemporaryDir m_home;
    std::unique_ptr<lume::test::TestDatabase> m_db;
    std::unique_ptr<lume::test::FakeMessages> m_messages;
    std::unique_ptr<lume::desk::Session> m_session;
    std::unique_ptr<lume::desk::MainWindow> m_main;
};

} // namespace desktyped
