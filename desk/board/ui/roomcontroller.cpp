// Room board events, the left-bar panels and the room actions, tied together.
#include "desk/board/ui/roomcontroller.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "desk/domain/session.h"
#include "desk/board/ui/roomboard.h"
#include "desk/board/ui/roompanels.h"
#include "foundation/db/datacontrol.h"
#include "foundation/ui/roomtile.h"

namespace lume::desk {

RoomController::RoomController(Session& session, RoomBoard* board, QWidget* leftBar, QObject* parent)
    : QObject(parent), m_session(session), m_db(session.db), m_board(board), m_actions(session)
{
    setObjectName(QStringLiteral("RoomController"));
    RzGroup1 = new SelectedRoomPanel(leftBar);
    RzGroup3 = new ConsumptionPanel(leftBar);
    RzGroup2 = new ReminderPanel(m_db, leftBar);
    if (auto* box = leftBar ? qobject_cast<QBoxLayout*>(leftBar->layout()) : nullptr) {
        box->addWidget(RzGroup1);
        box->addWidget(RzGroup3, 1);
        box->addWidget(RzGroup2);
    }

    session.selection = [this]() -> std::optional<SelectedRoom> {
        RoomTile* t = m_board ? m_board->SelectedTile() : nullptr;
        if (!t) return std::nullopt;
        return SelectedRoom{RoomBoard::roomOf(t), RoomBoard::stateTextOf(t), RoomBoard::typeCodeOf(t),
                            RoomBoard::typeNameOf(t)};
    };
    m_actions.setSelectedStateText = [this](const QString& text) {
        if (RoomTile* t = m_board ? m_board->SelectedTile() : nullptr) RoomBoard::setStateText(t, text);
    };

    RzGroup2->onDoubleClick = [this] { m_actions.remindersDoubleClick(); };
    RzGroup2->onManage = [this] { m_actions.N15Click(); };
    RzGroup2->manageAvailable = [this] { return bool(m_actions.hooks.openReminders); };

    if (board) {
        buildMenu();
        connect(board, &RoomBoard::tileClicked, this, &RoomController::ctpanelclick);
        connect(board, &RoomBoard::tileDoubleClicked, this, &RoomController::ctpanelDclick);
        connect(board, &RoomBoard::tileRightPressed, this, &RoomController::ctpanelMouseDown);
        connect(board, &RoomBoard::countsChanged, RzGroup1, &SelectedRoomPanel::showCounts);
    }
}

RoomController::~RoomController()
{
    // the session outlives the board it read the selection from
    m_session.selection = nullptr;
}

void RoomController::setRefresh(std::function<void()> refresh) { m_actions.refreshBoard = std::move(refresh); }

void RoomController::setBus(LanBus* bus) { m_actions.useBus(bus); }

void RoomController::connectButtons(QAbstractButton* kt, QAbstractButton* dc, QAbstractButton* jz,
                                    QAbstractButton* clear)
{
    if (kt) connect(kt, &QAbstractButton::clicked, this, [this] { m_actions.BtnKtClick(); });
    if (dc) connect(dc, &QAbstractButton::clicked, this, [this] { m_actions.BtnDcClick(); });
    if (jz) connect(jz, &QAbstractButton::clicked, this, [this] { m_actions.BtnJzClick(); });
    if (clear) connect(clear, &QAbstractButton::clicked, this, [this] { m_actions.BtnClearClick(); });
}

void RoomController::connectReminderTimers(QTimer* timer1, QTimer* timetx)
{
    RzGroup2->setBlinkTimer(timetx);
    if (timer1) connect(timer1, &QTimer::timeout, RzGroup2, &ReminderPanel::Timer1Timer);
}

void RoomController::buildMenu()
{
    QMenu* menu = m_board->PopupMenuCt;
    if (!menu) return;
    for (const RoomMenuEntry& e : roomMenuEntries()) {
        if (e.separatorBefore) menu->addSeparator();
        QAction* a = menu->addAction(e.caption);
        a->setObjectName(e.name);
        const RoomMenuItem item = e.item;
        connect(a, &QAction::triggered, this, [this, item] { runItem(item); });
        m_items.append({item, a});
    }
    connect(menu, &QMenu::aboutToShow, this, &RoomController::PopupMenuCtPopup);
    PopupMenuCtPopup();
}

QAction* RoomController::menuAction(RoomMenuItem item) const
{
    for (const auto& [i, a] : m_items)
        if (i == item) return a;
    return nullptr;
}

void RoomController::PopupMenuCtPopup()
{
    RoomTile* t = m_board ? m_board->SelectedTile() : nullptr;
    const QString state = t ? RoomBoard::stateTextOf(t) : QString();
    for (const auto& [item, a] : m_items) {
        a->setVisible(roomMenuItemVisible(item, state));
        a->setEnabled(m_actions.menuItemAvailable(item));
    }
}

void RoomController::runItem(RoomMenuItem item)
{
    if (item == RoomMenuItem::Housekeeping) {
        // the housekeeping centre's own refresh puts the cursor back
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_actions.N12Click();
        QApplication::restoreOverrideCursor();
        return;
    }
    m_actions.runMenuItem(item);
}

void RoomController::select(RoomTile* tile, SelectHow how)
{
    if (!tile || !m_board) return;
    if (m_board->SelectedTile() != tile) m_board->selectTile(tile, how == SelectHow::Click);

    if (QLineEdit* find = m_board->EtFindCt) {
        find->setText(RoomBoard::roomOf(tile));
        find->setFocus();
        find->selectAll();
    }

    const QString room = RoomBoard::roomOf(tile);
    try {
        RzGroup3->showRows(loadConsumption(m_db, room, how));
        RzGroup1->showRoom(
            loadRoomPanel(m_db, room, RoomBoard::typeCodeOf(tile), tile->BGImageIndex(), how, Clock::now()));
    } catch (const DbError& e) {
        showError(e.message());
    }
}

void RoomController::ctpanelclick(RoomTile* tile)
{
    if (!tile) return;
    select(tile, SelectHow::Click);
    if (RoomBoard::stateTextOf(tile) == u"可供" && m_session.options.cyxtsz_kt_click == 1) m_actions.BtnKtClick();
}

void RoomController::ctpanelMouseDown(RoomTile* tile, const QPoint& globalPos)
{
    if (!tile) return;
    select(tile, SelectHow::RightPress);
    // a tile that carries the menu itself opens it on its own
    if (m_board && m_board->PopupMenuCt && tile->PopupMenu() != m_board->PopupMenuCt)
        m_board->PopupMenuCt->popup(globalPos);
}

void RoomController::ctpanelDclick(RoomTile*)
{
    RoomTile* t = m_board ? m_board->SelectedTile() : nullptr;
    if (!t) return;
    const QString state = RoomBoard::stateTextOf(t);
    if (state == u"占用")
        m_actions.BtnDcClick();
    else if ((state == u"可供" || state == u"预订") && m_session.options.cyxtsz_kt_click == 0)
        m_actions.BtnKtClick();
}

} // namespace lume::desk
