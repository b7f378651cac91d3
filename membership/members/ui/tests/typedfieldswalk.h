// Every command button of the member management window, with every editor
// and window it opens: bad text and numbers typed into each box are refused
// with a message naming the box and never stored; a NUL typed into a box
// that searches (the member search, the balance list, the advanced query)
// raises no database error. The buttons are shared out among several test
// classes, so they run side by side.
#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include "foundation/base/clock.h"
#include "membership/members/tests/memberfixture.h"
#include "membership/members/ui/memberwindow.h"
#include "testsupport/badinput.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/windowwalker.h"

namespace membertyped {

inline constexpr int kParts = 3;
// More rows than the window has buttons; a row beyond them is skipped.
inline constexpr int kMostButtons = 48;

class TypedFieldsWalk : public QObject {
protected:
    void initWalk()
    {
        lume::Clock::set(memberfixture::kNow, true);
        m_db = new lume::test::TestDatabase;
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        QVERIFY(memberfixture::seedLevelsAndCards(m_db->db()));
        m_messages = new lume::test::FakeMessages;
        m_session = memberfixture::session(m_db->db());
        // a member to change, top up and transfer from, and one to transfer to
        QVERIFY(lume::membership::addMember(m_session, memberfixture::draft(QStringLiteral("M100"))).saved);
        QVERIFY(lume::membership::addMember(m_session, memberfixture::draft(QStringLiteral("M200"))).saved);
        m_window = new lume::membership::MemberWindow(m_session);
        m_window->show();
        m_window->refresh(QStringLiteral("M100"));
        // the list takes its rows as the grid shows them
        QTRY_VERIFY(m_window->currentRow() >= 0);
    }

    void cleanupWalk()
    {
        delete m_window;
        delete m_messages;
        delete m_db;
        m_window = nullptr;
        m_messages = nullptr;
        m_db = nullptr;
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
        }, QStringLiteral("TFhygl/") + lume::test::plainButtonText(b));
        qInfo("%s", qPrintable(text));
        report(probe);
    }

    void walkSearches()
    {
        lume::test::BadInputProbe probe(m_db->db(), *m_messages);
        probe.probeSearchBoxes(m_window, QStringLiteral("TFhygl"));
        report(probe);
    }

    static void report(const lume::test::BadInputProbe& probe)
    {
        for (const lume::test::ProbeFinding& n : probe.notes) qInfo("%s", qPrintable(n.text()));
        qInfo("%d cases in %s (windows %s)", probe.casesTried, qPrintable(probe.editorsTried.join(u' ')),
              qPrintable(probe.windowsMet.join(u' ')));
        QStringList failed;
        for (const lume::test::ProbeFinding& f : probe.failures) failed << f.text();
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(u'\n')));
    }

    lume::test::TestDatabase* m_db = nullptr;
    lume::test::FakeMessages* m_messages = nullptr;
    lume::membership::MemberSession m_session;
    lume::membership::MemberWindow* m_window = nullptr;
};

} // namespace membertyped
