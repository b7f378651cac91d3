// The settings program's start: data module, main window, login, then the
// event loop.
#pragma once

#include <QString>

namespace lume::settings {

class MainWindow;
struct SettingsSession;

struct SettingsRunOptions {
    QString catalogue = QStringLiteral("OSkfdata");
    // Off in tests, which install their own message service.
    bool installDialogs = true;
    // The login's wait after a successful check.
    int loginWaitMs = 2000;
};

// Registers every page this program has built with the main window.
void registerPages(MainWindow& window);

// Gives the session the add dialogs one page offers from another area.
void installAddDialogs(SettingsSession& session);

// Runs Tunelume in the running QApplication; the program's exit code.
int runTunelume(const SettingsRunOptions& options = {});

} // namespace lume::settings
