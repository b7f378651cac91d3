// The front desk's command registry.
#include "desk/domain/commandregistry.h"

namespace lume::desk {

// Builds commands from their place and answers whether the operator's right lets one run. The tile
// menu fields keep their defaults here, so a command stays off that menu unless its caller sets
// them.
Command placedCommand(const QString& key, const QString& caption, std::optional<GuardedAction> right,
                      const CommandPlace& place, std::function<void()> run)
{
    Command c;
    c.key = key;
    c.caption = caption;
    c.right = right;
    c.menu = place.menu;
    c.menuSlot = place.menuSlot;
    c.toolBarSlot = place.toolBarSlot;
    c.hidden = place.hidden;
    c.run = std::move(run);
    return c;
}

bool CommandRegistry::rightsAllow(const Command& c) const
{
    return !c.right || checkRight(account(), *c.right);
}

const OperatorAccount& CommandRegistry::account() const
{
    // A default account stands in when none is set, so a reference can always be returned.
    static const OperatorAccount nobody;
    return m_account ? *m_account : nobody;
}

} // namespace lume::desk
