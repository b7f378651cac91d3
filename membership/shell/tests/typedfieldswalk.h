// Every command of Cardlume's member window, with every window it opens,
// walked by the window walker: bad text and numbers typed into each box of
// each editor are refused with a message naming the box and never stored; a
// NUL typed into a box that searches (the member search, the balance list,
// the advanced query) raises no database error. The window's commands are
// shared out among several test classes, so they run side by side.
#pragma once

#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "membership/members/tests/memberfixture.h"
#include "membership/members/ui/memberwindow.h"
#include "membership/shell/cardstart.h"
#include "testsupport/badinput.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/windowwalk.h"
#include "testsupport/windowwalk_programs.h"

namespace membertyped {

inline constexpr int kParts = 3;
// More rows than the window has commands; a row beyond them walks nothing.
inline constexpr int kMostCommands = 60;

class TypedFieldsWalk : public QObject {
protected:
    TypedFieldsWalk() { lume::test::allowLongWalks(); }

    void initWalk()
    {
        lume::Clock::set(memberfixture::kNow, true);
        // the station's settings the walk ticks (a slip's wish) stay in its own folder
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("LUME_HOME", m_home->path().toUtf8());
        m_db = new lume::test::TestDatabase;
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        QVERIFY(memberfixture::seedLevelsAndCards(m_db->db()));
        m_messages = new lume::test::FakeMessages;
        m_session = memberfixture::session(m_db->db());
        // a member to change, top up and transfer from, and one to transfer to
        QVERIFY(lume::membership::addMember(m_session, memberfixture::draft(QStringLiteral("M100"))).saved);
        QVERIFY(lume::membership::addMember(m_session, memberfixture::draft(QStringLiteral("M200"))).saved);
        m_window = new lume::membership::CardMainWindow(m_session);
        m_window->show();
        m_window->memberWindow()->refresh(QStringLiteral("M100"));
        // the list takes its rows as the grid shows them
        QTRY_VERIFY(m_window->memberWindow()->currentRow() >= 0);
    }

    void cleanupWalk()
    {
        delete m_window;
        delete m_messages;
        delete m_db;
        m_window = nullptr;
        m_messages = nullptr;
        m_db = nullptr;
        qunsetenv("LUME_HOME");
        m_home.reset();
        lume::Clock::reset();
    }

    static void partRows(int part)
    {
        QTest::addColumn<int>("place");
        for (int i = part; i < kMostCommands; i += kParts) QTest::newRow(qPrintable(QStringLiteral("command %1").arg(i))) << i;
    }

    void walk()
    {
        QFETCH(int, place);
        if (!m_window) return;
        const QList<QObject*> commands = lume::test::WindowWalker::controlsOf(m_window->memberWindow());
        if (place >= commands.size()) return;
        qInfo("%s", qPrintable(lume::test::WindowWalker::describe(commands.at(place))));
        const QString failures =
            lume::test::probeWalk(m_db->db(), *m_messages, [this, place](lume::test::WindowWalker& walker) {
                lume::test::walkMembership(walker, *m_window, [place](int p) { return p == place; });
            });
        QVERIFY2(failures.isEmpty(), qPrintable(failures));
    }

    std::unique_ptr<QTemporaryDir> m_home;
    lume::test::TestDatabase* m_db = nullptr;
    lume::test::FakeMessages* m_messages = nullptr;
    lume::membership::MemberSession m_session;
    lume::membership::CardMainWindow* m_window = nullptr;
};

} // namespace membertyped
