// The front desk's command registry.
#include "desk/domain/commandregistry.h"

namespace lume::desk {

bool CommandRegistry::rightsAllow(const Command& c) const
{
    return !c.right || checkRight(account(), *c.right);
}

const OperatorAccount& CommandRegistry::account() const
{
    static const OperatorAccount nobody;
    return m_account ? *m_account : nobody;
}

} // namespace lume::desk
