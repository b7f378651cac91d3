// The front desk's start: data module, main window, login, then the event
// loop; and its end.
#pragma once

#include <QString>

namespace lume::desk {

struct DeskRunOptions {
    // The database the front desk opens.
    QString catalogue = QStringLiteral("OSkfdata");
    // Off in tests, which install their own message service.
    bool installDialogs = true;
    // How long the login waits for answers to its duplicate-login probe.
    int loginProbeWaitMs = 2000;
};

// Runs the front desk in the running QApplication; the program's exit code.
// Every refusal on the way ends with 0, as the program always has.
int runDesklume(const DeskRunOptions& options = {});

} // namespace lume::desk
