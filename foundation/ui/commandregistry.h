// A program's command registry: every command with its caption, object name,
// rights check, runner and places (tool bar, menu, hot keys), and the windows
// that areas offer to each other by the request they take. A program derives
// its own command type (its menus and places) from CommandBase and keys the
// rights of its commands through a check of its own; the shell builds the
// tool bar, menus and keys from it. It holds no widgets.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <any>
#include <functional>
#include <map>
#include <typeindex>

namespace lume {

// One hot key: a Qt key code, on the numeric pad or not.
struct HotKey {
    int key = 0;
    bool keypad = false;
    bool operator==(const HotKey&) const = default;
};

struct CommandBase {
    QString key;                          // unique; also its item's object name
    QString caption;
    // The command's own rights check: true when the operator may run it; a
    // refusal tells the user itself. Empty: no check of its own.
    std::function<bool()> allowed;
    std::function<void()> run;            // empty: its window is not there yet
    std::function<bool()> ready;          // empty: ready whenever it has a runner

    // Where it shows; a command may show nowhere and be run by key.
    int toolBarSlot = -1;                 // from the left; -1: not on the tool bar
    int menuSlot = 0;                     // order within its menu
    bool separatorBefore = false;         // in its menu
    bool hidden = false;                  // placed, but not shown
    QList<HotKey> hotKeys;
};

template <class Command>
class CommandRegistryOf {
public:
    virtual ~CommandRegistryOf() = default;

    // The program's rights check over a command (its right's column and
    // position, say): true when the operator may run it; a refusal tells the
    // user itself. Without one only the commands' own checks apply.
    using RightsCheck = std::function<bool(const Command&)>;
    void setRightsCheck(RightsCheck check) { m_rightsCheck = std::move(check); }

    // Adds a command, or replaces the one of the same key in its place.
    void add(Command command)
    {
        if (!m_commands.contains(command.key)) m_order << command.key;
        m_commands.insert(command.key, std::move(command));
    }
    const Command* find(const QString& key) const
    {
        auto it = m_commands.constFind(key);
        return it == m_commands.constEnd() ? nullptr : &*it;
    }
    // In the order they were first added.
    QList<const Command*> commands() const
    {
        QList<const Command*> list;
        for (const QString& key : m_order) list << find(key);
        return list;
    }
    // Replaces a command's runner; it is then ready whenever it has one.
    void setRunner(const QString& key, std::function<void()> run)
    {
        auto it = m_commands.find(key);
        if (it == m_commands.end()) return;
        it->run = std::move(run);
        it->ready = nullptr;
    }

    // Whether its item is enabled: a runner, and the windows it leads to are there.
    bool available(const QString& key) const
    {
        const Command* c = find(key);
        return c && c->run && (!c->ready || c->ready());
    }
    // As the user reaches it: an unavailable command does nothing at all;
    // then the rights checks; then the runner. True when it ran.
    bool run(const QString& key) const
    {
        if (!available(key)) return false;
        const Command* c = find(key);
        if (c->allowed && !c->allowed()) return false;
        if (!rightsAllow(*c)) return false;
        // a copy: the runner may replace commands while it runs
        const std::function<void()> runner = c->run;
        runner();
        return true;
    }
    // The command a hot key runs, or an empty text.
    QString keyFor(const HotKey& hotKey) const
    {
        for (const QString& key : m_order)
            if (find(key)->hotKeys.contains(hotKey)) return key;
        return QString();
    }

    // Windows and routines an area offers to other areas' actions, one per
    // request type; Request::Result is what the window reports back.
    template <class Request>
    using Window = std::function<typename Request::Result(const Request&)>;

    template <class Request>
    void provideWindow(Window<Request> open)
    {
        m_windows[std::type_index(typeid(Request))] = std::any(std::move(open));
    }
    template <class Request>
    bool hasWindow() const
    {
        return m_windows.count(std::type_index(typeid(Request))) > 0;
    }
    // Only when hasWindow<Request>().
    template <class Request>
    typename Request::Result openWindow(const Request& request) const
    {
        return std::any_cast<const Window<Request>&>(m_windows.at(std::type_index(typeid(Request))))(request);
    }

protected:
    // A program whose commands carry their right overrides this.
    virtual bool rightsAllow(const Command& c) const { return !m_rightsCheck || m_rightsCheck(c); }

private:
    RightsCheck m_rightsCheck;
    QList<QString> m_order;
    QMap<QString, Command> m_commands;
    std::map<std::type_index, std::any> m_windows;
};

} // namespace lume
