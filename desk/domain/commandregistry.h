// The front desk's command registry: every command with its caption, object
// name, right, runner and places (tool bar, menu, hot keys, tile menu), and the
// windows that areas offer to each other's actions by the request they take.
// Each area fills it through one register function of its ui library; the
// shell builds the tool bar, menus and keys from it, the board its tile menu.
// It holds no widgets, so every area's library can reach it.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <any>
#include <functional>
#include <map>
#include <optional>
#include <typeindex>

#include "desk/domain/rightstable.h"

namespace lume::desk {

enum class DeskMenu { None, Basic, Accounts, Tools, Maintenance, MenuBar };

// One hot key: a Qt key code, on the numeric pad or not.
struct HotKey {
    int key = 0;
    bool keypad = false;
    bool operator==(const HotKey&) const = default;
};

struct Command {
    QString key;                          // unique; also its item's object name
    QString caption;
    std::optional<GuardedAction> right;   // none: no right of its own
    std::function<void()> run;            // empty: its window is not there yet
    std::function<bool()> ready;          // empty: ready whenever it has a runner

    // Where it shows; a command may show nowhere and be run by key.
    int toolBarSlot = -1;                 // from the left; -1: not on the tool bar
    DeskMenu menu = DeskMenu::None;
    int menuSlot = 0;                     // order within its menu
    int tileMenuSlot = -1;                // order in the tile menu; -1: not there
    bool separatorBefore = false;         // in its menu or the tile menu
    bool hidden = false;                  // placed, but not shown
    QList<HotKey> hotKeys;
    // Tile menu: whether it shows for a tile reading this state text.
    std::function<bool(const QString& stateText)> shownFor;
};

class CommandRegistry {
public:
    // Whose rights run() checks (not owned; must outlive the registry). Without
    // one every guarded command is refused.
    void setAccount(const OperatorAccount* account) { m_account = account; }
    const OperatorAccount& account() const;

    // Adds a command, or replaces the one of the same key in its place.
    void add(Command command);
    const Command* find(const QString& key) const;
    // In the order they were first added.
    QList<const Command*> commands() const;
    // Replaces a command's runner; it is then ready whenever it has one.
    void setRunner(const QString& key, std::function<void()> run);

    // Whether its item is enabled: a runner, and the windows it leads to are there.
    bool available(const QString& key) const;
    // As the user reaches it: an unavailable command does nothing at all; then
    // the right (a refusal shows "操作权限受限！"); then the runner. True when it ran.
    bool run(const QString& key) const;
    // The command a hot key runs, or an empty text.
    QString keyFor(const HotKey& hotKey) const;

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

private:
    const OperatorAccount* m_account = nullptr;
    QList<QString> m_order;
    QMap<QString, Command> m_commands;
    std::map<std::type_index, std::any> m_windows;
};

} // namespace lume::desk
