// The front desk's command registry: the suite's registry with the desk's
// places (its menus and the room tile's menu) and its rights, a position of
// the operator's rights table. Each area fills it through one register
// function of its ui library; the shell builds the tool bar, menus and keys
// from it, the board its tile menu.
#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "desk/domain/rightstable.h"
#include "foundation/ui/commandregistry.h"

namespace lume::desk {

enum class DeskMenu { None, Basic, Accounts, Tools, Maintenance, MenuBar };

using lume::HotKey;

struct Command : CommandBase {
    std::optional<GuardedAction> right;   // none: no right of its own
    DeskMenu menu = DeskMenu::None;
    int tileMenuSlot = -1;                // order in the tile menu; -1: not there
    // Tile menu: whether it shows for a tile reading this state text.
    std::function<bool(const QString& stateText)> shownFor;
};

// Where a command shows: a menu and its slot, the tool bar's slot.
struct CommandPlace {
    DeskMenu menu = DeskMenu::None;
    int menuSlot = 0;
    int toolBarSlot = -1;
    bool hidden = false;
};

// A command opening a window under a right, shown in one place.
Command placedCommand(const QString& key, const QString& caption, std::optional<GuardedAction> right,
                      const CommandPlace& place, std::function<void()> run);

// A refusal of a command's right shows "操作权限受限！".
class CommandRegistry : public CommandRegistryOf<Command> {
public:
    // Whose rights run() checks (not owned; must outlive the registry). Without
    // one every guarded command is refused.
    void setAccount(const OperatorAccount* account) { m_account = account; }
    const OperatorAccount& account() const;

protected:
    bool rightsAllow(const Command& c) const override;

private:
    const OperatorAccount* m_account = nullptr;
};

} // namespace lume::desk
