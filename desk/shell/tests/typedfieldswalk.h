// Every command of the front desk's registry run as a user reaches it, with
// every editor and window it opens: bad text and numbers typed into each box
// are refused with a message naming the box and never stored; a NUL typed
// into a box that searches raises no database error. The commands are
// shared out among several test classes, so they run side by side.
#pragma once

#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "desk/domain/commandregistry.h"
#include "desk/shell/mainwindow.h"
#include "desk/shell/tests/boardtiles.h"
#include "foundation/ui/roomtile.h"
#include "testsupport/badinput.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"

namespace desktyped {

inline constexpr int kParts = 2;
// More rows than the registry has commands; a row beyond them is skipped.
inline constexpr int kMostCommands = 240;

class TypedFieldsWalk : public QObject {
protected:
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

    void walkCommand()
    {
        QFETCH(int, ordinal);
        if (!m_main) return;
        const QList<const lume::desk::Command*> commands = m_main->commands().commands();
        if (ordinal >= commands.size()) QSKIP("the registry has fewer commands");
        const QString key = commands.at(ordinal)->key;
        const QString caption = commands.at(ordinal)->caption;
        lume::test::BadInputProbe probe(m_db->db(), *m_messages);
        if (QRegularExpression(probe.skip).match(caption).hasMatch() || !m_main->commands().available(key))
            QSKIP("a command left alone");
        lume::desk::MainWindow* main = m_main.get();
        const int answer = m_messages->defaultAnswer;
        m_messages->defaultAnswer = lume::MsgNo;
        probe.probeWindowsOpenedBy([main, key] { main->runCommand(key); }, QStringLiteral("TFmain/") + key + u' ' + caption);
        m_messages->defaultAnswer = answer;
        for (const lume::test::ProbeFinding& n : probe.notes) qInfo("%s", qPrintable(n.text()));
        qInfo("%s: %d cases in %s (windows %s)", qPrintable(key), probe.casesTried, qPrintable(probe.editorsTried.join(u' ')),
              qPrintable(probe.windowsMet.join(u' ')));
        QStringList failed;
        for (const lume::test::ProbeFinding& f : probe.failures) failed << f.text();
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(u'\n')));
    }

    QTemporaryDir m_home;
    std::unique_ptr<lume::test::TestDatabase> m_db;
    std::unique_ptr<lume::test::FakeMessages> m_messages;
    std::unique_ptr<lume::desk::Session> m_session;
    std::unique_ptr<lume::desk::MainWindow> m_main;
};

} // namespace desktyped
