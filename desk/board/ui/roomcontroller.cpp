// Room board events, the left-bar panels and the room actions, tied together.
#include "desk/board/ui/roomcontroller.h"

#include <QAction>
#include <algorithm>
#include <QApplication>
#include <QBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "desk/domain/commandregistry.h"
#include "desk/domain/session.h"
#include "desk/board/ui/roomboard.h"
#include "desk/board/ui/roompanels.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/dialogmessages.h"
#include "foundation/ui/roomtile.h"

namespace lume::desk {

namespace {
// What the actions read of a tile.
SelectedRoom tileRoom(const RoomTile* t)
{
    return SelectedRoom{RoomBoard::roomOf(t), RoomBoard::stateTextOf(t), RoomBoard::typeCodeOf(t),
                        RoomBoard::typeNameOf(t)};
}
} // namespace

// Wires three parties together: the session asks for the selection through a callback, the actions
// report back through two, and the board's signals land in the handlers below. The board is
// checked for null throughout, since a controller may be built without one or outlive it.
RoomController::RoomController(Session& session, RoomBoard* board, QWidget* leftBar, const CommandRegistry& commands,
                               QObject* parent)
    : QObject(parent), m_session(session), m_db(session.db), m_board(board), m_commands(commands),
      m_actions(session, commands)
{
    setObjectName(QStringLiteral("RoomController"));
    selectedRoomPanel = new SelectedRoomPanel(leftBar);
    consumptionPanel = new ConsumptionPanel(leftBar);
    reminderPanel = new ReminderPanel(m_db, leftBar);
    // Without a box layout the panels still become children of the bar but nothing places them.
    // The stretch of 1 gives spare height to the consumption list alone.
    if (auto* box = leftBar ? qobject_cast<QBoxLayout*>(leftBar->layout()) : nullptr) {
        box->addWidget(selectedRoomPanel);
        box->addWidget(consumptionPanel, 1);
        box->addWidget(reminderPanel);
    }

    // The selection is looked up at each call and not cached, so a command sees the tile selected
    // at that moment, and an empty optional when there is none.
    session.selection = [this]() -> std::optional<SelectedRoom> {
        RoomTile* t = m_board ? m_board->SelectedTile() : nullptr;
        if (!t) return std::nullopt;
        return tileRoom(t);
    };
    m_actions.connectionLostNotice = [this] {
        if (m_board) m_board->markNotCurrent();
    };
    m_actions.setSelectedStateText = [this](const QString& text) {
        if (RoomTile* t = m_board ? m_board->SelectedTile() : nullptr) RoomBoard::setStateText(t, text);
    };

    reminderPanel->onDoubleClick = [this] { m_commands.run(QStringLiteral("reminderGrid")); };
    reminderPanel->onManage = [this] { m_commands.run(QStringLiteral("N15")); };
    reminderPanel->manageAvailable = [this] { return m_commands.available(QStringLiteral("N15")); };

    if (board) {
        // Hooked to the menu itself, so the items are brought up to date whichever way the menu is
        // opened.
        if (board->PopupMenuCt) connect(board->PopupMenuCt, &QMenu::aboutToShow, this, &RoomController::prepareTileMenu);
        connect(board, &RoomBoard::tileClicked, this, &RoomController::selectTile);
        connect(board, &RoomBoard::tileDoubleClicked, this, &RoomController::doubleClickTile);
        connect(board, &RoomBoard::tileRightPressed, this, &RoomController::pressTile);
        connect(board, &RoomBoard::countsChanged, selectedRoomPanel, &SelectedRoomPanel::showCounts);
        connect(board, &RoomBoard::tileDropped, this, &RoomController::dropTile);
    }
}

RoomController::~RoomController()
{
    // the session outlives the board it read the selection from
    m_session.selection = nullptr;
}

void RoomController::setRefresh(std::function<void()> refresh) { m_actions.refreshBoard = std::move(refresh); }

void RoomController::setBus(LanBus* bus) { m_actions.useBus(bus); }

// The panel keeps only one blink timer, so a later timetx replaces the earlier one. timer1 is
// simply connected, so passing the same one twice would run its slot twice per timeout.
void RoomController::connectReminderTimers(QTimer* timer1, QTimer* timetx)
{
    reminderPanel->setBlinkTimer(timetx);
    if (timer1) connect(timer1, &QTimer::timeout, reminderPanel, &ReminderPanel::Timer1Timer);
}

// Runs its body once. While there is no menu the flag stays false, so a later call can still build
// it.
void RoomController::buildTileMenu()
{
    QMenu* menu = m_board ? m_board->PopupMenuCt : nullptr;
    if (!menu || m_menuBuilt) return;
    m_menuBuilt = true;
    QList<const Command*> items;
    for (const Command* c : m_commands.commands())
        if (c->tileMenuSlot >= 0) items << c;
    // Stable, so commands sharing a slot stay in registry order: slots 3, 1, 3 become 1, 3, 3 with
    // the first-registered 3 ahead.
    std::stable_sort(items.begin(), items.end(),
                     [](const Command* x, const Command* y) { return x->tileMenuSlot < y->tileMenuSlot; });
    for (const Command* c : items) {
        if (c->separatorBefore) menu->addSeparator();
        QAction* a = menu->addAction(c->caption);
        a->setObjectName(c->key);
        // The lambda captures its own copy of the key and looks the command up when triggered, so
        // it holds no Command pointer.
        const QString key = c->key;
        connect(a, &QAction::triggered, this, [this, key] { m_commands.run(key); });
        m_items.append({key, a});
    }
}

void RoomController::prepareTileMenu()
{
    buildTileMenu();
    RoomTile* t = m_board ? m_board->SelectedTile() : nullptr;
    const QString state = t ? RoomBoard::stateTextOf(t) : QString();
    for (const auto& [key, a] : m_items) {
        const Command* c = m_commands.find(key);
        // A command without shownFor shows in every state, and hidden overrules both. With no tile
        // selected, shownFor is asked about an empty state text.
        a->setVisible(c && (!c->shownFor || c->shownFor(state)) && !c->hidden);
        // an item whose window is not there shows its text, disabled
        a->setEnabled(m_commands.available(key));
    }
}

bool RoomController::databaseReachable() { return m_actions.databaseReachable(); }

// Common path of click and right press. The board's selection changes first, so loadPanels reads
// the tile's picture index as the selection left it. Choosing the selected tile again skips the
// highlight but still refills the find field and the panels.
void RoomController::select(RoomTile* tile, SelectHow how)
{
    if (!tile || !m_board) return;
    if (m_board->SelectedTile() != tile) m_board->selectTile(tile, how == SelectHow::Click);

    if (QLineEdit* find = m_board->EtFindCt) {
        find->setText(RoomBoard::roomOf(tile));
        find->setFocus();
        find->selectAll();
    }

    loadPanels(tile, how);
}

// Each read finishes before its panel is touched, so a DbError leaves that panel's old contents
// standing. Only a lost connection also marks the board as not current; other failures just show
// the message.
void RoomController::loadPanels(RoomTile* tile, SelectHow how)
{
    m_lastHow = how;
    const QString room = RoomBoard::roomOf(tile);
    try {
        consumptionPanel->showRows(loadConsumption(m_db, room, how));
        selectedRoomPanel->showRoom(
            loadRoomPanel(m_db, room, RoomBoard::typeCodeOf(tile), tile->BGImageIndex(), how, Clock::now()));
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
        if (e.connectionLost() && m_board) m_board->markNotCurrent();
    }
}

// Repeats the load the way the last selection did it, click or right press, and leaves the find
// field and the keyboard focus alone.
void RoomController::reloadSelectedRoom()
{
    RoomTile* t = m_board ? m_board->SelectedTile() : nullptr;
    // a board that could not be read leaves the panels as they are
    if (!t || !m_board->isCurrent()) return;
    loadPanels(t, m_lastHow);
}

void RoomController::selectTile(RoomTile* tile)
{
    if (!tile || !databaseReachable()) return;
    select(tile, SelectHow::Click);
    // With the option at 1 a single click on an available room runs the command; at 0
    // doubleClickTile does it instead, and there for reserved rooms too. The selection must
    // already be made, as commands read it through the session.
    if (RoomBoard::stateOf(tile) == RoomState::Available && m_session.options.cyxtsz_kt_click == 1)
        m_commands.run(QStringLiteral("BtnKt"));
}

void RoomController::pressTile(RoomTile* tile, const QPoint& globalPos)
{
    if (!tile || !databaseReachable()) return;
    // Selecting comes before the popup because prepareTileMenu picks the items by the selected
    // tile's state.
    select(tile, SelectHow::RightPress);
    // a tile that carries the menu itself opens it on its own
    if (m_board && m_board->PopupMenuCt && tile->PopupMenu() != m_board->PopupMenuCt)
        m_board->PopupMenuCt->popup(globalPos);
}

// Neither tile is selected by a drop; the actions receive both rooms as values read here.
void RoomController::dropTile(RoomTile* from, RoomTile* onto)
{
    if (!from || !onto || !databaseReachable()) return;
    m_actions.dropTile(tileRoom(from), tileRoom(onto));
}

// Acts on the board's selected tile, not on the one passed in. A state text that matches no state
// gives an empty optional, which equals none of the states below, so nothing runs.
void RoomController::doubleClickTile(RoomTile*)
{
    RoomTile* t = m_board ? m_board->SelectedTile() : nullptr;
    if (!t || !databaseReachable()) return;
    const std::optional<RoomState> state = RoomBoard::stateOf(t);
    if (state == RoomState::Occupied)
        m_commands.run(QStringLiteral("BtnDc"));
    else if ((state == RoomState::Available || state == RoomState::Reserved) && m_session.options.cyxtsz_kt_click == 0)
        m_commands.run(QStringLiteral("BtnKt"));
}

} // namespace lume::desk
