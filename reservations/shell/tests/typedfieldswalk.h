// Every command of the reservations program's main window, with every
// editor and window it opens (the booking window, the booking list, the
// customers): bad text and numbers typed into each box are refused with a
// message naming the box and never stored; a NUL typed into a box that
// searches raises no database error. The commands are shared out among
// several test classes, so they run side by side.
#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QRegularExpression>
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
#include "testsupport/windowwalker.h"

namespace bookingtyped {

inline constexpr int kParts = 2;
// More rows than the window has buttons; a row beyond them is skipped.
inline constexpr int kMostButtons = 32;

class TypedFieldsWalk : public QObject {
protected:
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
        for (int i = part; i < kMostButtons; i += kParts) QTest::newRow(qPrintable(QStringLiteral("button %1").arg(i))) << i;
    }

    void walkButton()
    {
        QFETCH(int, ordinal);
        if (!m_window) return;
        const QList<QAbstractButton*> buttons = lume::test::everyButton(m_window);
        if (ordinal >= buttons.size()) QSKIP("the window has fewer buttons");
        QAbstractButton* b = buttons.at(ordinal);
        const QString text = lume::test::plainButtonText(b);
        lume::test::BadInputProbe probe(m_db->db(), *m_messages);
        if (QRegularExpression(probe.skip).match(lume::test::plainButtonText(b)).hasMatch()) QSKIP("a button left alone");
        QPointer<QAbstractButton> button(b);
        QWidget* window = m_window;
        probe.probeWindowsOpenedBy([button, window] {
            if (!button || !button->isEnabled()) return;
            lume::test::bringForward(button, window);
            button->click();
        }, QStringLiteral("Calllume/") + lume::test::plainButtonText(b));
        for (const lume::test::ProbeFinding& n : probe.notes) qInfo("%s", qPrintable(n.text()));
        qInfo("%s: %d cases in %s (windows %s)", qPrintable(text), probe.casesTried,
              qPrintable(probe.editorsTried.join(u' ')), qPrintable(probe.windowsMet.join(u' ')));
        QStringList failed;
        for (const lume::test::ProbeFinding& f : probe.failures) failed << f.text();
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(u'\n')));
    }

    std::unique_ptr<QTemporaryDir> m_home;
    lume::test::TestDatabase* m_db = nullptr;
    lume::test::FakeMessages* m_messages = nullptr;
    lume::reservations::RunValues m_run;
    lume::reservations::MainWindow* m_window = nullptr;
};

} // namespace bookingtyped
