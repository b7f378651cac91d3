// The item picker's answer, kept by the program that opens the picker for
// its whole run. Opening a picker empties code and name; unit and category
// keep the earlier choice until the next one. An empty code after the
// picker closed: nothing chosen.
#pragma once

#include <QString>

namespace lume {

struct PickerResult {
    QString PickedItemCode;
    QString PickedItemName;
    QString PickedItemUnit;
    QString PickedItemCategory;
};

} // namespace lume
