// The check-in's context taken from the desk's session.
#include "desk/checkin/checkincontext.h"

#include "desk/domain/session.h"

namespace lume::desk::checkin {

// Copies the session's operator, site and time slot into a plain value by position, so the order
// here must match the members of CheckInContext: most are strings, and two swapped ones would
// still compile.
CheckInContext checkInContext(const Session& session)
{
    return CheckInContext{session.db,
                          session.account.code,
                          session.account.name,
                          session.siteCode(),
                          session.site.departmentCode,
                          session.site.productionPlanCode,
                          session.currentTimeSlot,
                          session.currentTimeSlotDate,
                          session.account};
}

} // namespace lume::desk::checkin
