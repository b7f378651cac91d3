// The room-change window ("调换房间", Tfthfj): moves the open stay of the
// selected room to a free room, of its own type or of another at a new price.
#pragma once

#include <QDialog>

#include "desk/checkin/checkincontext.h"

namespace lume::desk {
struct DeskServices;
}

namespace lume::desk::checkin {

class RoomChangeDialog : public QDialog {
    Q_OBJECT
public:
    // The open stay of `room` (the old room) is read as the window is made;
    // `services` is told after the change.
    RoomChangeDialog(const CheckInContext& ctx, const QString& room, const DeskServices& services,
                     QWidget* parent = nullptr);
    ~RoomChangeDialog() override;

    // "确定 [F9]".
    void confirm();

private:
    // Looks up the room entered unless it was looked up as it stands; false
    // when it is refused. A refusal is shown again only with `tellAgain`.
    bool lookUp(bool tellAgain);

    struct Private;
    Private* d;
};

} // namespace lume::desk::checkin
