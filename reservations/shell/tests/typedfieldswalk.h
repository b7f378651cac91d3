// Every command of the reservations program's main window, with every
// window it opens (the booking window, the booking list, the customers),
// walked by the window walker: bad text and numbers typed into each box of
// each editor are refused with a message naming the box and never stored; a
// NUL typed into a box that searches raises no database error. The commands
// are shared out among several test classes, so they run side by side.
#pragma once

#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "foundation/base/clock.h"
#include "foundation/ui/roomtile.h"
#include "reservations/bookings/tests/bookingfixture.h"
#include "reservations/shell/mainwindow.h"
#include "testsupport/badinput.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "foundation/base/messageservice.h"
#include "testsupport/windowwalk.h"
#include "testsupport/windowwalk_programs.h"

namespace bookingtyped {

inline constexpr int kParts = 2;
// More rows than the window has commands; a row beyond them walks nothing.
inline constexpr int kMostButtons = 40;

class TypedFieldsWalk : public QObject {
protected:
    TypedFieldsWalk() { lume::test::allowLongWalks(); }

    void initWalk()
    {
        lume::Clock::set(bookingfixture::kNow);
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("LUME_HOME", m_home->path().toUtf8());
        m_db = new lume::test::TestDatabase;
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        m_messages = new lume::test::FakeMessages;
        m_run = bookingfixture::runOn(m_db->db());
        // a booking to change and a customer to edit
        QVERIFY(saveBooking(m_run, bookingfixture::draft({QStringLiteral("B302")}, QDate(2024, 3, 6), QStringLiteral("12:00")))
                    .ok());
        m_window = new lume::reservations::MainWindow(m_run);
        m_window->show();
        // the first room free today is chosen, as a booking starts from it
        for (int i = 0; i < m_window->tileCount(); ++i)
            if (m_window->tile(i)->Label5()->text() == u"B301") m_window->selectTile(i);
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
        QTest::addColumn<int>("ordinal");
        for (int i = part; i < kMostButtons; i += kParts) QTest::newRow(qPrintable(QStringLiteral("command %1").arg(i))) << i;
    }

    void walk()
    {
        QFETCH(int, ordinal);
        if (!m_window) return;
        const QList<QObject*> commands = lume::test::WindowWalker::controlsOf(m_window);
        if (ordinal >= commands.size()) return;
        qInfo("%s", qPrintable(lume::test::WindowWalker::describe(commands.at(ordinal))));
        const QString failures =
            lume::test::probeWalk(m_db->db(), *m_messages, [this, ordinal](lume::test::WindowWalker& walker) {
                lume::test::walkReservations(walker, *m_window, [ordinal](int p) { return p == ordinal; });
            });
        QVERIFY2(failures.isEmpty(), qPrintable(failures));
    }

    std::unique_ptr<QTemporaryDir> m_home;
    lume::test::TestDatabase* m_db = nullptr;
    lume::test::FakeMessages* m_messages = nullptr;
    lume::reservations::RunValues m_run;
    lume::reservations::MainWindow* m_window = nullptr;
};

} // namespace bookingtyped
