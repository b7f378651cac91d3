// The main window's board in the shell tests: its tiles by room, their
// state texts, and the window shown and ready.
#pragma once

#include <QApplication>
#include <QTest>

#include "desk/board/ui/roomboard.h"
#include "desk/shell/mainwindow.h"
#include "foundation/ui/roomtile.h"

namespace boardtiles {

inline lume::RoomTile* tileOf(const lume::desk::MainWindow& main, const QString& room)
{
    for (lume::RoomTile* t : main.board->visibleTiles())
        if (lume::desk::RoomBoard::roomOf(t) == room) return t;
    return nullptr;
}

inline QString stateOf(const lume::desk::MainWindow& main, const QString& room)
{
    lume::RoomTile* t = tileOf(main, room);
    return t ? lume::desk::RoomBoard::stateTextOf(t) : QStringLiteral("(no tile)");
}

inline void showReady(lume::desk::MainWindow& main)
{
    main.show();
    QApplication::setActiveWindow(&main);
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QTRY_VERIFY(main.isReady());
}

} // namespace boardtiles
