// Reading a member card with the station's reader.
#include "desk/devices/membercard.h"

#include "foundation/platform/membercardreaders.h"

namespace lume::desk {

QString readMemberCard(const DeviceSettings& devices, ContactCardLibrary& contact, ProximityCardLibrary& proximity)
{
    // Stays empty when HYKLX is neither 0 nor 1, or when initIC does not return 1.
    QString card;
    if (devices.HYKLX == 0) {
        if (contact.initIC() == 1) card = contact.readIC();
        contact.releaseIC();
    } else if (devices.HYKLX == 1) {
        // The result of open goes straight into readIC, so the port is opened first and closed
        // after the read.
        card = proximity.readIC(proximity.open());
        proximity.close();
    }
    return card.trimmed();
}

} // namespace lume::desk
