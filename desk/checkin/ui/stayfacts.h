// The read-only facts of an open stay that the deposit and room-change
// windows show above their inputs.
#pragma once

#include "desk/checkin/stayview.h"

class QGridLayout;
class QWidget;

namespace lume::desk::checkin {

// Two columns of captioned labels on `parent`, each named after its field
// (LblFjh, LblRzsj, LblYxjl, LblZkxm, LblXb, LblBklx, LblYsyj, LblDqxf,
// LblKflx, LblCthf with `withHistory`, LblFjjg, LblKrqk).
QGridLayout* stayFacts(QWidget* parent, const StayView& stay, bool withHistory);

} // namespace lume::desk::checkin
