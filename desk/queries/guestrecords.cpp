// The desk's deletion of a guest from the register.
#include "desk/queries/guestrecords.h"

#include "foundation/db/datacontrol.h"
#include "hotel/customers/customers.h"

namespace lume::desk::queries {

GuestDeletion deleteGuest(const QSqlDatabase& db, const QString& key, const BeforeCommit& beforeCommit)
{
    using hotel::customers::DeletionOutcome;
    // An open stay or a booking still needs the guest; departed stays keep
    // the name they recorded.
    using hotel::customers::Reference;
    const DeletionOutcome d =
        hotel::customers::deleteCustomer(db, key, Reference::OpenStay | Reference::Booking, {}, beforeCommit);
    switch (d.result) {
    case DeletionOutcome::Deleted: return GuestDeletion::Deleted;
    case DeletionOutcome::StillReferred: return GuestDeletion::StillRegistered;
    case DeletionOutcome::Gone: return GuestDeletion::Gone;
    case DeletionOutcome::Failed: break;
    }
    throw DbError(d.error);
}

} // namespace lume::desk::queries
