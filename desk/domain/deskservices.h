// What an area's windows ask of the desk around them once they have written:
// the board refresh and the bus notices. An empty function does nothing.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace lume::desk {

struct DeskServices {
    std::function<void()> refreshBoard;
    // "2005": a room taken by a check-in, before its commit.
    std::function<void(const QString& room)> announceRoomLock;
    // "2001": rooms changed; other stations follow at their next refresh.
    std::function<void()> announceChange;
    // Shows an area's window modally, deleting it once closed (tests put
    // their own driver here). Empty: the window's own exec().
    std::function<void(QWidget* window)> openWindow;
    // The session's operator changed (a shift handover): the desk shows the
    // new one and closes every other open window but `keep`.
    std::function<void(QWidget* keep)> operatorChanged;

    // The settings window saved: the desk follows the options it reloaded
    // (the manual night-audit entry), and reads its ticket settings again.
    std::function<void()> optionsReloaded;
    std::function<void()> reloadTicketSettings;

    void refresh() const { if (refreshBoard) refreshBoard(); }
    void roomLock(const QString& room) const { if (announceRoomLock) announceRoomLock(room); }
    void changed() const { if (announceChange) announceChange(); }
    void newOperator(QWidget* keep) const { if (operatorChanged) operatorChanged(keep); }
    void followOptions() const { if (optionsReloaded) optionsReloaded(); }
    void ticketSettingsSaved() const { if (reloadTicketSettings) reloadTicketSettings(); }
};

} // namespace lume::desk
