// The front desk's windows for the window walker: every command of its
// registry run as its button, menu item or hot key would, each window it opens
// walked. Room commands work on the tile selected before the walk.
#pragma once

#include <QStringList>

#include "desk/shell/mainwindow.h"
#include "testsupport/windowwalk.h"

namespace lume::test {

// Commands a walk never runs: they end the program or lock the screen.
inline const QStringList kDeskCommandsNotWalked = {QStringLiteral("buttcxt"), QStringLiteral("mTcxt"),
                                                   QStringLiteral("F7")};

// Visits the main window, then runs every available command of its registry
// but `notRun` (by key) and walks what each opens. The desk's windows come up
// modal, as in the program. With `only`, the commands whose place in the
// registry (0, 1, …) it takes, so several tests share the registry out.
inline void walkDesk(WindowWalker& walker, desk::MainWindow& main,
                     const QStringList& notRun = kDeskCommandsNotWalked,
                     const std::function<bool(int place)>& only = {})
{
    main.modalShower = nullptr;
    walker.visitWindow(&main, QStringLiteral("desk"));
    int place = -1;
    for (const desk::Command* c : main.commands().commands()) {
        const QString key = c->key;
        ++place;
        if (notRun.contains(key) || !main.commands().available(key) || (only && !only(place))) continue;
        walker.walkOpening(QStringLiteral("desk/") + key, [&main, key] { main.runCommand(key); });
    }
}

} // namespace lume::test
