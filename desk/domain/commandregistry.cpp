// The command registry.
#include "desk/domain/commandregistry.h"

namespace lume::desk {

void CommandRegistry::add(Command command)
{
    if (!m_commands.contains(command.key)) m_order << command.key;
    m_commands.insert(command.key, std::move(command));
}

const Command* CommandRegistry::find(const QString& key) const
{
    auto it = m_commands.constFind(key);
    return it == m_commands.constEnd() ? nullptr : &*it;
}

QList<const Command*> CommandRegistry::commands() const
{
    QList<const Command*> list;
    for (const QString& key : m_order) list << find(key);
    return list;
}

void CommandRegistry::setRunner(const QString& key, std::function<void()> run)
{
    auto it = m_commands.find(key);
    if (it == m_commands.end()) return;
    it->run = std::move(run);
    it->ready = nullptr;
}

bool CommandRegistry::available(const QString& key) const
{
    const Command* c = find(key);
    return c && c->run && (!c->ready || c->ready());
}

bool CommandRegistry::run(const QString& key) const
{
    if (!available(key)) return false;
    const Command* c = find(key);
    if (c->right && !checkRight(account(), *c->right)) return false;
    // a copy: the runner may replace commands while it runs
    const std::function<void()> runner = c->run;
    runner();
    return true;
}

QString CommandRegistry::keyFor(const HotKey& hotKey) const
{
    for (const QString& key : m_order)
        if (find(key)->hotKeys.contains(hotKey)) return key;
    return QString();
}

const OperatorAccount& CommandRegistry::account() const
{
    static const OperatorAccount nobody;
    return m_account ? *m_account : nobody;
}

} // namespace lume::desk
