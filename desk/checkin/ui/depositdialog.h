// The deposit window ("续住收费", Tfxzsf): takes a further deposit from the
// guest of an occupied room or returns part of it.
#pragma once

#include <QDialog>

#include "desk/checkin/checkincontext.h"

namespace lume::desk {
struct DeskServices;
}

namespace lume::desk::checkin {

class DepositDialog : public QDialog {
    Q_OBJECT
public:
    // The open stay of `room` is read as the window is made; `services` is
    // told after a deposit was written.
    DepositDialog(const CheckInContext& ctx, const QString& room, const DeskServices& services,
                  QWidget* parent = nullptr);
    ~DepositDialog() override;

    // "确定 [F9]".
    void confirm();

private:
    void directionChanged();

    struct Private;
    Private* d;
};

} // namespace lume::desk::checkin
