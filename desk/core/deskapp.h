// The front desk's start: data module, main window, login, then the event
// loop; and its end.
#pragma once

namespace lume::desk {

// Runs the front desk in the running QApplication; the program's exit code.
// Every refusal on the way ends with 0, as the program always has.
int runDesklume();

} // namespace lume::desk
