// Reading a member card with the station's reader (DeviceSettings.HYKLX):
// 0 the contact reader, 1 the proximity reader.
#pragma once

#include <QString>

#include "desk/domain/session.h"

namespace lume {
class ContactCardLibrary;
class ProximityCardLibrary;
}

namespace lume::desk {

// The card number the station's reader gives; empty when none was read.
// Each library is released after its read, whatever the read gave.
QString readMemberCard(const DeviceSettings& devices, ContactCardLibrary& contact, ProximityCardLibrary& proximity);

} // namespace lume::desk
