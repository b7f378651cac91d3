// The member slips of the membership program (top-up and renewal) on the
// business line's receipt printer, printed after the commit.
#pragma once

#include <QString>

#include "hotel/members/topupslip.h"
#include "membership/domain/membersession.h"

namespace lume {
class RawPrinter;
}

namespace lume::membership {

// Prints `slip`, ending with `trailingFeeds` line feeds, on the printer of the
// business line's receipt settings; empty when printed, else what to tell.
QString printMemberSlip(const MemberSession& s, const hotel::members::TopUpSlip& slip, int trailingFeeds,
                        RawPrinter& printer);

} // namespace lume::membership
