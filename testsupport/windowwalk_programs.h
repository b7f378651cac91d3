// The reservations, membership and database-setup programs' windows for the
// window walker: each program's window with its commands (buttons, tool bar,
// menus) and pages (tabs), and every window they open.
#pragma once

#include <QLineEdit>

#include "membership/members/ui/memberwindow.h"
#include "membership/shell/cardstart.h"
#include "reservations/shell/mainwindow.h"
#include "setup/movelume/setupwizard.h"
#include "testsupport/windowwalk.h"

namespace lume::test {

// Calllume's main window: its tool bar and menus run every command. With
// `only`, the commands whose place among the window's controls it takes.
inline void walkReservations(WindowWalker& walker, reservations::MainWindow& main,
                             const std::function<bool(int place)>& only = {})
{
    if (only)
        walker.walkControlsOf(&main, QStringLiteral("calls"), only);
    else
        walker.walkWindow(&main, QStringLiteral("calls"));
}

// Cardlume's main window: the member window's commands and pages. With
// `only`, the commands whose place among the window's controls it takes.
inline void walkMembership(WindowWalker& walker, membership::CardMainWindow& main,
                           const std::function<bool(int place)>& only = {})
{
    main.memberWindow()->setOpener(nullptr);
    if (only)
        walker.walkControlsOf(main.memberWindow(), QStringLiteral("cards"), only);
    else
        walker.walkWindow(main.memberWindow(), QStringLiteral("cards"));
}

// Movelume's wizard, made afresh whenever a click closed it, with the server
// and password given filled in (empty: as the wizard offers them).
inline void walkSetup(WindowWalker& walker, const QString& catalogue, const QString& server = QString(),
                      const QString& password = QString())
{
    walker.walkOpening(QStringLiteral("setup"), [catalogue, server, password] {
        auto* w = new setup::SetupWizard(catalogue);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        if (!server.isEmpty()) w->serverEdit->setText(server);
        if (!password.isEmpty()) w->passwordEdit->setText(password);
    });
}

} // namespace lume::test
