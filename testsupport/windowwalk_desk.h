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
// modal, as in the program.
inline void walkDesk(WindowWalker& walker, desk::MainWindow& main,
                     const QStringList& notRun = kDeskCommandsNotWalked)
{
    main.modalShower = nullptr;
    walker.visitWindow(&main, QStringLiteral("desk"));
    for (const desk::Command* c : main.commands().commands()) {
        const QString key = c->key;
        if (notRun.contains(key) || !main.commands().available(key)) continue;
        walker.walkOpening(QStringLiteral("desk/") + key, [&main, key] { main.runCommand(key); });
    }
}

} // namespace lume::test
