// The shell's own commands (exit, screen lock, password changes, notepad,
// calculator, the companion programs, the find field and the board refresh),
// and the commands of areas not built yet, shown disabled with their rights.
#pragma once

namespace lume::desk {

class CommandRegistry;
class MainWindow;

void registerShellCommands(CommandRegistry& registry, MainWindow& main);

// Commands whose areas are still to come: in their places with their rights
// and without a runner, so their items show their text, disabled. An area
// that lands registers the same key with its runner in its own register
// function, and its entry here goes.
void registerPendingCommands(CommandRegistry& registry);

} // namespace lume::desk
