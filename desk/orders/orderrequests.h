// What other areas may ask of the orders area: the order window of a room's
// open stay.
#pragma once

#include <QString>

namespace lume::desk {

struct OrderRequest {         // TFbkdd; true when its operator asked to settle
    using Result = bool;
    QString room;
    QString typeCode;
    QString stayKey;
};

} // namespace lume::desk
