// What other areas may ask of the settlement area: the settlement window, the
// extra-charges check, the checkout completion and the merge and split windows.
#pragma once

#include <QString>
#include <QStringList>

#include "desk/domain/roomhandover.h"

namespace lume::desk {

struct SettlementRequest {    // the settlement window; the stays it settled
    using Result = QStringList;
    QString room;
};

// Whether the room owes a service fee or a minimum-charge shortfall.
struct ExtraChargesCheck {
    using Result = bool;
    QString room;
};

// Checkout completion with the extra-charges flag and the stays.
struct CheckoutCompletion {
    using Result = void;
    bool extraCharges = false;
    QStringList stays;
};

// The tile menu's 合并账单 and 拆分账单 for the selected room.
using MergeBillsRequest = RoomHandOver<struct MergeBillsTag>;
using SplitBillsRequest = RoomHandOver<struct SplitBillsTag>;

} // namespace lume::desk
