// Every page of the settings program as its page bar offers it, with every
// window its buttons open, walked by the window walker: bad text and numbers
// typed into each box of each editor are refused with a message naming the
// box and never stored; a NUL typed into a box that searches raises no
// database error. The bar's links are shared out among several test classes
// (every fourth link each), so they run side by side.
#pragma once

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "settings/domain/pages.h"
#include "settings/domain/settingssession.h"
#include "settings/shell/mainwindow.h"
#include "settings/shell/settingsstart.h"
#include "settings/tests/settingsfixture.h"
#include "testsupport/badinput.h"
#include "testsupport/fakemessages.h"
#include "testsupport/windowwalk.h"
#include "testsupport/windowwalk_settings.h"

namespace lume::settings::testing {

inline constexpr int kTypedFieldsParts = 4;

class TypedFieldsWalk : public SettingsTestCase {
protected:
    TypedFieldsWalk() { lume::test::allowLongWalks(); }

    void initWalk()
    {
        if (!openSession()) return;
        // the station's settings a walk ticks stay in its own folder
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("LUME_HOME", m_home->path().toUtf8());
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
        qunsetenv("LUME_HOME");
        m_home.reset();
    }

    // Rows: the places in the bar this part takes; a place beyond the bar's
    // links is skipped (the bar is counted in the window itself).
    static void partRows(int part)
    {
        QTest::addColumn<int>("place");
        for (int i = part; i < int(pageLinks().size()); i += kTypedFieldsParts)
            QTest::newRow(qPrintable(QStringLiteral("link %1").arg(i))) << i;
    }

    void walk()
    {
        QFETCH(int, place);
        if (!m_window) return;
        const QString failures = test::probeWalk(m_db->db(), *m_messages, [this, place](test::WindowWalker& walker) {
            test::walkSettings(walker, *m_window, [place](int p) { return p == place; });
        });
        QVERIFY2(failures.isEmpty(), qPrintable(failures));
    }

    MainWindow* m_window = nullptr;
    std::unique_ptr<QTemporaryDir> m_home;
};

} // namespace lume::settings::testing
