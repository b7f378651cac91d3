// The short lists the front desks offer in their drop-down fields, as their
// list pages maintain them: room-change reasons (hf), guest sources (krly),
// ID document types (cardType), dish-return reasons (cytdyy) and recreation
// return reasons (xytdyy). Each row has a generated key and a unique name.
#pragma once

#include "settings/listpages/listtable.h"

namespace lume::settings {

enum class ReferenceList { RoomChangeReasons, GuestSources, IdTypes, DishReturnReasons, RecreationReturnReasons };

const ListTable& referenceTable(ReferenceList list);
// The page window and the dialog of each list (Tfkysz and Tfkrly, say).
QString referencePageWindow(ReferenceList list);
QString referenceDialogName(ReferenceList list);

// The ID type every database starts with; it is never deleted.
inline const QString kBuiltInIdType = QStringLiteral("1001");

} // namespace lume::settings
