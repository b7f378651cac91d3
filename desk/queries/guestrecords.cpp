// The desk's deletion of a guest from the register.
#include "desk/queries/guestrecords.h"

#include "foundation/db/datacontrol.h"
#include "hotel/customers/customers.h"

namespace lume::desk::queries {

GuestDeletion deleteGuest(const QSqlDatabase& db, const QString& key, const BeforeCommit& beforeCommit)
{
    using hotel::customers::DeletionOutcome;
    // the desk keeps a guest for its registrations; bookings are the
    // reservations program's to guard
    const DeletionOutcome d =
        hotel::customers::deleteCustomer(db, key, hotel::customers::Reference::Registration, {}, beforeCommit);
    switch (d.result) {
    case DeletionOutcome::Deleted: return GuestDeletion::Deleted;
    case DeletionOutcome::StillReferred: return GuestDeletion::StillRegistered;
    case DeletionOutcome::Gone: return GuestDeletion::Gone;
    case DeletionOutcome::Failed: break;
    }
    throw DbError(d.error);
}

} // namespace lume::desk::queries
