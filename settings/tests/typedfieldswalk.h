// Every page of the settings program as its page bar offers it, with every
// editor its buttons open: bad text and numbers typed into each box are
// refused with a message naming the box and never stored; a NUL typed into a
// box that searches raises no database error. The pages are shared out
// among several test classes (every fourth link of the bar each), so they
// run side by side.
#pragma once

#include <QSqlQuery>
#include <QTest>

#include "settings/domain/pages.h"
#include "settings/domain/settingssession.h"
#include "settings/shell/mainwindow.h"
#include "settings/shell/settingsstart.h"
#include "settings/tests/settingsfixture.h"
#include "testsupport/badinput.h"
#include "testsupport/fakemessages.h"

namespace lume::settings::testing {

inline constexpr int kTypedFieldsParts = 4;

class TypedFieldsWalk : public SettingsTestCase {
protected:
    void initWalk()
    {
        if (!openSession()) return;
        installAddDialogs(*m_session);
        // a staff type and a material type, so the staff and material editors
        // have one to choose
        QSqlQuery q(m_db->db());
        QVERIFY(q.exec(QStringLiteral("insert into yglb (yglb_bh,yglb_mc) values ('01','服务员')")));
        QVERIFY(q.exec(QStringLiteral("insert into wllx (wllx_bh,wllx_mc) values ('01','原料')")));
        m_window = new MainWindow(*m_session);
        registerPages(*m_window);
        m_window->applyRights();
        m_window->show();
    }

    void cleanupWalk()
    {
        delete m_window;
        m_window = nullptr;
        closeSession();
    }

    // Rows: the bar's link numbers this part takes (the bar's links are
    // counted in the window itself, see walk()).
    static void partRows(int part)
    {
        QTest::addColumn<int>("ordinal");
        for (int i = part; i < int(pageLinks().size()); i += kTypedFieldsParts)
            QTest::newRow(qPrintable(QStringLiteral("link %1").arg(i))) << i;
    }

    // The link labels of the page bar, as the window holds them, in order.
    QList<PageLinkLabel*> barLinks() const
    {
        QList<PageLinkLabel*> out;
        const QList<PageLinkLabel*> related = {m_window->relatedLink1, m_window->relatedLink2, m_window->relatedLink3};
        for (PageLinkLabel* l : m_window->findChildren<PageLinkLabel*>())
            if (!related.contains(l) && pageLinkNamed(l->objectName())) out << l;
        std::sort(out.begin(), out.end(), [](PageLinkLabel* a, PageLinkLabel* b) { return a->objectName() < b->objectName(); });
        return out;
    }

    void walk()
    {
        QFETCH(int, ordinal);
        if (!m_window) return;
        const QList<PageLinkLabel*> links = barLinks();
        if (ordinal >= links.size()) QSKIP("the bar has fewer links");
        PageLinkLabel* link = links.at(ordinal);
        if (!link->isEnabled()) QSKIP("a link without a page");
        m_window->openLink(link->objectName());
        QWidget* page = m_window->currentPageWindow();
        QVERIFY(page);
        // A page reached by several links is walked from the first of them.
        for (PageLinkLabel* other : links) {
            if (other == link) break;
            if (other->isEnabled() && pageLinkNamed(other->objectName())->window == page->objectName())
                QSKIP("walked from another link");
        }
        test::BadInputProbe probe(m_db->db(), *m_messages);
        const QString where = page->objectName();
        probe.probeButtonsOf(page, where);
        if (m_window->currentPageWindow()) probe.probeSearchBoxes(m_window->currentPageWindow(), where);
        for (const test::ProbeFinding& n : probe.notes) qInfo("%s", qPrintable(n.text()));
        qInfo("%s: %d cases in %s (windows %s)", qPrintable(where), probe.casesTried, qPrintable(probe.editorsTried.join(u' ')),
              qPrintable(probe.windowsMet.join(u' ')));
        QStringList failed;
        for (const test::ProbeFinding& f : probe.failures) failed << f.text();
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(u'\n')));
    }

    MainWindow* m_window = nullptr;
};

} // namespace lume::settings::testing
