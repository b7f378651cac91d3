// The housekeeping centre window.
#include "desk/housekeeping/ui/housekeepingcentre.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "desk/board/timeslots.h"
#include "desk/board/ui/roomboard.h"
#include "desk/domain/deskservices.h"
#include "desk/domain/session.h"
#include "desk/housekeeping/ui/registerdialogs.h"
#include "foundation/base/appdir.h"
#include "foundation/base/clock.h"
#include "foundation/base/inifile.h"
#include "foundation/base/messageservice.h"
#include "foundation/ui/amountfield.h"
#include "foundation/ui/listwindow.h"
#include "foundation/ui/roomtile.h"

namespace lume::desk::housekeeping {

namespace {

// Builds a tabbed dialog over a room board, a deposit search, six record registers and a
// statistics list, and runs their commands. The constructor adds the tabs in a fixed order, and
// later code turns a page number back into a register by subtracting two. A register search keeps
// its rows in a RegisterTab and rebuilds the grid from them, so a grid row number is also the
// index of its record. Record dialogs signal a save, which repeats the search and selects the
// saved record. Board commands act on the selected tile and its room number, which are kept in
// step.
const QString kHint = QStringLiteral("提示信息");

// The footer's "记录数:N" under a grid.
void setCount(QTableView* grid)
{
    // The footer is found by name among the grid's siblings: "cxGrid1" looks for a QLabel called
    // "cxGrid1Footer" under the same parent. addGrid must therefore create both on one page.
    // Without such a label nothing happens. The count comes from the model, so call this after the
    // model has been filled or cleared.
    if (auto* footer = grid->parentWidget()->findChild<QLabel*>(grid->objectName() + QStringLiteral("Footer")))
        footer->setText(QStringLiteral("记录数:") + QString::number(grid->model()->rowCount()));
}

using F = ColumnFormat;
// Column order is a contract with findDeposits, which hands over its values by position. A column
// added, removed or moved here needs the same change in the list built there.
const QList<ColumnSpec> kDepositColumns = {
    {QStringLiteral("room"), QStringLiteral("房间号")},           {QStringLiteral("guest"), QStringLiteral("客人姓名")},
    {QStringLiteral("arrival"), QStringLiteral("进店时间"), F::DateTime},
    {QStringLiteral("deposit"), QStringLiteral("押金总额"), F::Amount},
    {QStringLiteral("due"), QStringLiteral("消费金额"), F::Amount},
    {QStringLiteral("balance"), QStringLiteral("押金余额"), F::Amount},
    {QStringLiteral("companions"), QStringLiteral("同行客人")}, {QStringLiteral("operator"), QStringLiteral("登记员工")}};
// The order must match the four values that refreshStatistics supplies by position.
const QList<ColumnSpec> kStatisticsColumns = {{QStringLiteral("state"), QStringLiteral("房态")},
                                              {QStringLiteral("type"), QStringLiteral("房间类型")},
                                              {QStringLiteral("count"), QStringLiteral("数量")},
                                              {QStringLiteral("rooms"), QStringLiteral("房间号")}};

// Widget names and captions that differ between the register tabs. The pointers refer to string
// literals, so copies stay valid for the whole run. Names are ASCII and are read as Latin-1;
// captions are Chinese and must go through QString::fromUtf8. A null search2 or extra means that
// the tab has no such widget.
struct TabNames {
    const char *sheet, *caption, *find, *add, *edit, *remove, *exportButton, *grid, *dateSuffix, *state, *search,
        *search2, *extra, *extraCaption, *addCaption, *editCaption;
};

// The values fill TabNames by position, so a new field has to be added at the same place in each
// case. A value that matches no case yields a struct of null pointers.
TabNames namesOf(Register r)
{
    switch (r) {
    case Register::Cleaning:
        // The three nulls leave out the second search field, the extra button and its caption. The
        // "1" is the date suffix, which makes the date fields "DateBegin1" and "DateEnd1".
        return {"TabSheet7", "保洁管理", "BtnFind1", "TransparentButton2", "TransparentButton6", "TransparentButton8",
                "TransparentButton7", "cxGrid1", "1", "elx", "ebh", nullptr, nullptr, nullptr, "添加", "修改"};
    case Register::Matters:
        return {"TabSheet8", "事项管理", "BtnFind6", "TransparentButton3", "TransparentButton10", "TransparentButton12",
                "TransparentButton11", "cxGrid2", "6", "elx1", "ebh1", nullptr, nullptr, nullptr, "添加", "修改"};
    case Register::LostProperty:
        return {"TabSheet4", "失物管理", "BtnFind", "BtnFjz", "BtnUpdzd", "TransparentButton1", "BtnClose", "cxGrid3",
                "", "ezt", "EtZdh", "enr", "BtnDc", "认领", "添加", "修改"};
    case Register::Lending:
        return {"TabSheet1", "借物管理", "BtnFind2", "TransparentButton13", "TransparentButton16", "TransparentButton18",
                "TransparentButton17", "cxGrid4", "2", "eghzt", "ezjbh", "emc", "TransparentButton14", "借出归还",
                "添加借出", "修改借出"};
    case Register::SelfUse:
        return {"TabSheet2", "自用房管理", "BtnFind7", "TransparentButton20", "TransparentButton24", "TransparentButton26",
                "TransparentButton25", "cxGrid6", "7", "ezyzt", "edhfjh", nullptr, "TransparentButton32", "结束自用",
                "添加", "修改"};
    case Register::Maintenance:
        return {"TabSheet6", "维修房管理", "BtnFind8", "TransparentButton27", "TransparentButton29", "TransparentButton31",
                "TransparentButton30", "cxGrid7", "8", "ewxzt", "Edit2", nullptr, "TransparentButton33", "维修完工",
                "添加", "修改"};
    }
    return {};
}

// Creates a named button and appends it to the row; the parent widget owns it.
QPushButton* button(const char* name, const QString& caption, QWidget* parent, QBoxLayout* row)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Inside a QDialog a push button is auto-default unless told otherwise, so pressing Enter in a
    // search field could trigger one of these buttons.
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

} // namespace

// m_openIni is created in the initialiser list because buildBoard passes the IniFile by reference
// to the board. The tabs are built next, and the tab-change handler is connected last.
HousekeepingCentre::HousekeepingCentre(Session& session, const DeskServices& services, QWidget* parent)
    : QDialog(parent), m_session(session), m_services(services),
      m_openIni(std::make_unique<IniFile>(appPath(QStringLiteral("kfOpen.ini"))))
{
    setObjectName(QStringLiteral("Tffwzx"));
    setWindowTitle(QStringLiteral("房务中心"));
    resize(1030, 679);
    auto* v = new QVBoxLayout(this);
    pageTabs = new QTabWidget(this);
    pageTabs->setObjectName(QStringLiteral("PageControl1"));
    v->addWidget(pageTabs);

    buildBoard();
    buildDepositTab();
    // This order decides both the page numbers and the positions in m_tabs. The board is page 0
    // and deposits page 1, so Lending is page 2 and m_tabs[0], and Maintenance is page 7 and
    // m_tabs[5]. Moving a tab, or inserting one before these, breaks the page - 2 arithmetic here
    // and in applyPreset.
    for (Register r : {Register::Lending, Register::LostProperty, Register::Cleaning, Register::Matters,
                       Register::SelfUse, Register::Maintenance})
        buildRegisterTab(r);
    buildStatisticsTab();

    // Connected after the tabs exist, because QTabWidget emits currentChanged when its first page
    // is added, and a search would then run during construction. Switching to a page reads its
    // data again; the statistics page is not among them and waits for its own refresh button.
    connect(pageTabs, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 0) refreshBoard();
        else if (page == 1) findDeposits();
        else if (page >= 2 && page <= 7) find(m_tabs[page - 2].kind);
    });
}

// Destroying a unique_ptr needs the complete IniFile type, which is available here through
// inifile.h.
HousekeepingCentre::~HousekeepingCentre() = default;

// ---- Board --------------------------------------------------------------------------------

void HousekeepingCentre::buildBoard()
{
    auto* page = new QWidget(pageTabs);
    page->setObjectName(QStringLiteral("TabSheet3"));
    auto* v = new QVBoxLayout(page);
    m_board = new RoomBoard(m_session, *m_openIni, page);
    v->addWidget(m_board);
    refreshButton = new QPushButton(QStringLiteral("刷新【F5】"));
    refreshButton->setObjectName(QStringLiteral("BtnSxct"));
    refreshButton->setAutoDefault(false);
    m_board->setRefreshButton(refreshButton);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // The two list buttons have no action: shown, never clickable.
    button("Button1", QStringLiteral("导出列表"), page, row)->setEnabled(false);
    button("Button2", QStringLiteral("打印列表"), page, row)->setEnabled(false);
    v->addLayout(row);
    pageTabs->addTab(page, QStringLiteral("房态管理"));

    // The menu belongs to the board; the dialog adds its own actions to it and keeps a pointer for
    // enabling and popup.
    tileMenu = m_board->tileMenu;
    // Stores the new action through the reference, so the four state commands end up in members
    // that enableTileMenu can switch on and off.
    auto item = [this](QAction*& a, const char* name, const char* caption, std::function<void()> run) {
        a = tileMenu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, std::move(run));
    };
    item(makeAvailableAction, "N1", "变为可供", [this] { runBoardCommand(BoardCommand::MakeAvailable); });
    item(makeDirtyAction, "N2", "变为脏房", [this] { runBoardCommand(BoardCommand::MakeDirty); });
    item(ownUseAction, "N3", "变为自用", [this] { runBoardCommand(BoardCommand::OwnUse); });
    item(outOfServiceAction, "N5", "变为停用", [this] { runBoardCommand(BoardCommand::OutOfService); });
    tileMenu->addSeparator()->setObjectName(QStringLiteral("N6"));
    // One local variable serves the four registration actions in turn. Their pointers are not
    // needed afterwards, since the menu owns the actions and enableTileMenu leaves them alone.
    QAction* a = nullptr;
    item(a, "N8", "房间保洁", [this] { openRegistration(Register::Cleaning); });
    item(a, "N9", "宾客借物", [this] { openRegistration(Register::Lending); });
    item(a, "N10", "宾客失物", [this] { openRegistration(Register::LostProperty); });
    item(a, "N11", "宾客事项", [this] { openRegistration(Register::Matters); });
    // Enabling is worked out just before the menu appears, so it follows the state the tile shows
    // at that moment and not the state at the last refresh of the selection.
    connect(tileMenu, &QMenu::aboutToShow, this, [this] { enableTileMenu(); });

    connect(refreshButton, &QPushButton::clicked, this, &HousekeepingCentre::refreshBoard);
    connect(m_board, &RoomBoard::refreshRequested, this, &HousekeepingCentre::refreshBoard);
    connect(m_board, &RoomBoard::tileRightPressed, this, &HousekeepingCentre::onTileMenu);
    // A click selects the tile, remembers its room and copies the number into the find field. With
    // the text selected, the next typed characters replace it.
    connect(m_board, &RoomBoard::tileClicked, this, [this](RoomTile* t) {
        m_board->selectTile(t, true);
        m_selectedRoom = RoomBoard::roomOf(t);
        m_board->findEdit->setText(m_selectedRoom);
        m_board->findEdit->setFocus();
        m_board->findEdit->selectAll();
    });
}

// First-time set-up is done on the first show and not in the constructor. m_shown guards it, so
// hiding and showing the window again keeps the dates the user chose.
void HousekeepingCentre::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    const QDate today = Clock::today();
    // Reaches the date fields on all tabs at once, since they are descendants of the dialog. The
    // time fields keep 00:00:00 and 23:59:59.
    for (QDateEdit* d : findChildren<QDateEdit*>()) d->setDate(today);
    m_board->FormShowBoard();
    refreshBoard();
}

// Runs the reservation work first and draws the board afterwards, so that the tiles are read after
// that work. The board is redrawn with the filter it already has. The selection is put right last,
// because it depends on where the rooms now sit.
void HousekeepingCentre::refreshBoard()
{
    refreshButton->setEnabled(false);
    // Override cursors are stacked in Qt, so this call needs its matching restoreOverrideCursor
    // below. An early return added in between would leave the wait cursor on and the button
    // disabled.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    runReservationWork(m_session);
    m_board->ShowCtType(m_board->filter().kind, m_board->filter().value);
    followSelection();
    QApplication::restoreOverrideCursor();
    refreshButton->setEnabled(true);
}

// The selection stays with its room wherever the refresh put it; a room
// the board no longer shows is no longer selected.
void HousekeepingCentre::followSelection()
{
    // With no tile selected, the remembered room is dropped too, so that a later command cannot
    // act on a room that is not marked on the board.
    if (!m_board->selectedTile()) {
        m_selectedRoom.clear();
        return;
    }
    // The room number is what identifies the selection, not the tile. If room 305 was on the third
    // tile and is now on the fourth, the mark moves to the fourth. If it is still on the same
    // tile, nothing is touched.
    if (RoomTile* t = m_board->tileOfRoom(m_selectedRoom)) {
        if (t != m_board->selectedTile()) {
            m_board->clearSelection();
            m_board->selectTile(t, false);
        }
        return;
    }
    m_board->clearSelection();
    m_selectedRoom.clear();
}

// If the board does not show the room, the earlier selection stays as it was. The tile and
// m_selectedRoom are changed together or not at all.
void HousekeepingCentre::selectRoom(const QString& room)
{
    if (RoomTile* t = m_board->tileOfRoom(room)) {
        m_board->selectTile(t, false);
        m_selectedRoom = room;
    }
}

// The tile must be selected before the popup, since aboutToShow runs enableTileMenu, which reads
// the state from the selected tile. The menu commands then use m_selectedRoom.
void HousekeepingCentre::onTileMenu(RoomTile* tile, const QPoint& at)
{
    m_board->selectTile(tile, false);
    m_selectedRoom = RoomBoard::roomOf(tile);
    tileMenu->popup(at);
}

void HousekeepingCentre::enableTileMenu()
{
    const RoomTile* t = m_board->selectedTile();
    const std::optional<CommandEnabling> e = enablingFor(RoomBoard::stateTextOf(t));
    if (!e) return;
    makeAvailableAction->setEnabled(e->makeAvailable);
    makeDirtyAction->setEnabled(e->makeDirty);
    ownUseAction->setEnabled(e->ownUse);
    outOfServiceAction->setEnabled(e->outOfService);
}

// The window's own board is brought up to date before the other services are told of the change.
void HousekeepingCentre::roomsChanged()
{
    refreshBoard();
    m_services.changed();
}

// Changes the state of the selected room. Own use goes through a registration dialog; the other
// three commands ask for confirmation and call changeRoomState. A room with an open stay is
// refused before either path. Once that check is passed, the board is refreshed afterwards unless
// the user answers no to the question.
void HousekeepingCentre::runBoardCommand(BoardCommand command)
{
    RoomTile* t = m_board->selectedTile();
    if (!t || m_selectedRoom.isEmpty()) {
        showInfo(boardMsg::NoRoom, kHint);
        return;
    }
    // A copy is needed because refreshBoard may clear or replace m_selectedRoom while this method
    // is still running.
    const QString room = m_selectedRoom;
    // The state the user saw on the tile is passed on with the command, and a room whose state has
    // moved comes back as StateChange::Moved. Tile text that cannot be turned into a state counts
    // as Available.
    const RoomState shown = roomStateFromText(RoomBoard::stateTextOf(t)).value_or(RoomState::Available);
    // There are three answers: no value means the read failed, true means an open stay, false
    // means none. Test for the missing value before dereferencing, or a failed read would be
    // mistaken for an answer.
    const std::optional<bool> open = roomHasOpenStay(m_session.db, room);
    if (!open) {
        showError(QStringLiteral("读取房间信息失败！"));
        return;
    }
    if (*open) {
        showError(boardMsg::openStay(room));
        refreshBoard();
        return;
    }
    if (command == BoardCommand::OwnUse) {
        auto* d = new RoomRecordDialog(m_session, Register::SelfUse, this);
        d->roomEdit->setText(room);
        d->shownState = shown;
        bool changed = false;
        // The lambda holds a reference to the local variable changed. That works because
        // showDialog does not return until the dialog is finished and deleted, so the signal
        // cannot arrive after this scope has ended. A non-modal dialog here would write to a dead
        // variable.
        connect(d, &RecordDialog::saved, this, [this, d, &changed](const QString& key) {
            changed = d->roomChanged;
            afterSave(Register::SelfUse, key);
        });
        showDialog(d);
        // The board is redrawn even when the dialog was cancelled; the services hear of it just
        // when the save changed the room.
        refreshBoard();
        if (changed) m_services.changed();
        return;
    }
    // OwnUse has already returned, so the last branch can stand for OutOfService alone.
    const QString question = command == BoardCommand::MakeAvailable ? boardMsg::AskAvailable
                             : command == BoardCommand::MakeDirty   ? boardMsg::AskDirty
                                                                    : boardMsg::AskOutOfService;
    if (!askYesNo(question, kHint)) return;
    QString error;
    switch (changeRoomState(m_session.db, room, shown, command, &error)) {
    // Returns at once because roomsChanged already refreshes the board. The other outcomes show
    // their message and fall through to the refresh below, so the user then sees the current
    // state.
    case StateChange::Changed: roomsChanged(); return;
    case StateChange::OpenStay: showError(boardMsg::openStay(room)); break;
    case StateChange::Moved: showError(boardMsg::stateMoved(room)); break;
    case StateChange::Failed: showError(QStringLiteral("操作失败：") + error); break;
    }
    refreshBoard();
}

// Opens a new record with the selected room filled in. Only the four kinds listed pass the switch;
// self-use and maintenance return without a dialog.
void HousekeepingCentre::openRegistration(Register kind)
{
    const QString room = m_selectedRoom;
    switch (kind) {
    case Register::Cleaning:
    case Register::Lending:
    case Register::LostProperty:
    case Register::Matters: break;
    default: return;
    }
    RecordDialog* d = newRecordDialog(m_session, kind, this);
    d->setValue("lfjh", room);
    connect(d, &RecordDialog::saved, this, [this, kind](const QString& key) { afterSave(kind, key); });
    showDialog(d);
}

// Takes ownership of the dialog: it is deleted on both paths, so callers must not use the pointer
// afterwards. When dialogShower is set, it is called in place of exec(), and it must be finished
// with the dialog when it returns.
void HousekeepingCentre::showDialog(QDialog* d)
{
    if (dialogShower) {
        dialogShower(d);
        delete d;
        return;
    }
    d->exec();
    delete d;
}

// ---- Register tabs ----------------------------------------------------------------------

void HousekeepingCentre::buildRegisterTab(Register kind)
{
    const RegisterSpec& spec = registerSpec(kind);
    const TabNames n = namesOf(kind);
    RegisterTab t;
    t.kind = kind;
    t.page = new QWidget(pageTabs);
    t.page->setObjectName(QLatin1String(n.sheet));
    auto* h = new QHBoxLayout(t.page);
    auto* left = new QVBoxLayout;
    auto* tools = new QHBoxLayout;
    QPushButton* add = button(n.add, QString::fromUtf8(n.addCaption), t.page, tools);
    QPushButton* edit = button(n.edit, QString::fromUtf8(n.editCaption), t.page, tools);
    QPushButton* remove = button(n.remove, QStringLiteral("删除"), t.page, tools);
    QPushButton* extra = n.extra ? button(n.extra, QString::fromUtf8(n.extraCaption), t.page, tools) : nullptr;
    QPushButton* exportButton = button(n.exportButton, QStringLiteral("导出"), t.page, tools);
    tools->addStretch(1);
    left->addLayout(tools);
    QList<ColumnSpec> columns;
    for (const GridColumn& c : spec.columns) columns << ColumnSpec{c.column, c.caption};
    t.model = new RowsModel(columns, this);
    t.grid = addGrid(n.grid, t.model, t.page, left);
    h->addLayout(left, 1);

    auto* filters = new QVBoxLayout;
    const QString suffix = QLatin1String(n.dateSuffix);
    // Fills a date and time pair through the references. The names are joined from parts: with
    // suffix "7" the first pair becomes "DateBegin7" and "TimeBegin7", and with the empty suffix
    // of the lost property tab just "DateBegin" and "TimeBegin".
    auto dateRow = [&](QDateEdit*& d, QTimeEdit*& tm, const QString& which, const QTime& time) {
        d = new QDateEdit(Clock::today(), t.page);
        d->setObjectName(QStringLiteral("Date") + which + suffix);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        tm = new QTimeEdit(time, t.page);
        tm->setObjectName(QStringLiteral("Time") + which + suffix);
        tm->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        auto* row = new QHBoxLayout;
        row->addWidget(d);
        row->addWidget(tm);
        filters->addLayout(row);
    };
    dateRow(t.dateBegin, t.timeBegin, QStringLiteral("Begin"), QTime(0, 0, 0));
    // Together with the start at 00:00:00, this makes equal dates cover a whole day, down to its
    // last full second.
    dateRow(t.dateEnd, t.timeEnd, QStringLiteral("End"), QTime(23, 59, 59));
    t.state = new QComboBox(t.page);
    t.state->setObjectName(QLatin1String(n.state));
    t.state->addItems(spec.states);
    filters->addWidget(t.state);
    if (kind == Register::Matters) {
        t.matterState = new QComboBox(t.page);
        t.matterState->setObjectName(QStringLiteral("ezt1"));
        t.matterState->addItems({QStringLiteral("所有事件"), QStringLiteral("未处理"), QStringLiteral("已处理")});
        filters->addWidget(t.matterState);
    }
    t.search = new QLineEdit(t.page);
    t.search->setObjectName(QLatin1String(n.search));
    filters->addWidget(t.search);
    if (n.search2) {
        t.search2 = new QLineEdit(t.page);
        t.search2->setObjectName(QLatin1String(n.search2));
        filters->addWidget(t.search2);
    }
    t.find = new QToolButton(t.page);
    t.find->setObjectName(QLatin1String(n.find));
    t.find->setText(QStringLiteral("查询"));
    t.find->setPopupMode(QToolButton::MenuButtonPopup);
    auto* presets = new QMenu(t.find);
    presets->setObjectName(QStringLiteral("mypopmenu"));
    // The names count from one and the preset numbers from zero, so "chx1" calls applyPreset(0).
    for (int i = 0; i < periodPresets().size(); ++i) {
        QAction* p = presets->addAction(periodPresets()[i]);
        p->setObjectName(QStringLiteral("chx%1").arg(i + 1));
        connect(p, &QAction::triggered, this, [this, i] { applyPreset(i); });
    }
    t.find->setMenu(presets);
    filters->addWidget(t.find);
    filters->addStretch(1);
    h->addLayout(filters);
    pageTabs->addTab(t.page, QString::fromUtf8(n.caption));

    // These handlers capture the kind and not t, because t is a local that is copied into m_tabs
    // at the end. They look the tab up again when they run.
    connect(t.find, &QToolButton::clicked, this, [this, kind] { find(kind); });
    connect(add, &QPushButton::clicked, this, [this, kind] { addRecord(kind); });
    connect(edit, &QPushButton::clicked, this, [this, kind] { editRecord(kind); });
    connect(t.grid, &QTableView::doubleClicked, this, [this, kind] { editRecord(kind); });
    connect(remove, &QPushButton::clicked, this, [this, kind] { deleteRecord(kind); });
    connect(exportButton, &QPushButton::clicked, this, [this, kind] { exportRegister(kind); });
    if (extra)
        connect(extra, &QPushButton::clicked, this, [this, kind] {
            switch (kind) {
            case Register::LostProperty: claimLost(); break;
            case Register::Lending: returnLoan(); break;
            case Register::SelfUse: endSelfUse(); break;
            case Register::Maintenance: completeRepair(); break;
            default: break;
            }
        });
    // Appended once all its pointers are set, since the list holds a copy. The position in m_tabs
    // is what the page number is later matched against.
    m_tabs << t;
}

// Returns a reference into m_tabs, which is filled during construction. A kind without a tab falls
// back to the first one, so the list must not be empty.
RegisterTab& HousekeepingCentre::tab(Register kind)
{
    for (RegisterTab& t : m_tabs)
        if (t.kind == kind) return t;
    return m_tabs.first();
}

// Gives the index into t.rows that the record commands work on, or -1 when there is nothing to
// work on. Without a valid current row the first record is taken: with five rows and a current row
// of -1 the result is 0, and with no rows it is -1.
int HousekeepingCentre::currentRow(Register kind) const
{
    for (const RegisterTab& t : m_tabs)
        if (t.kind == kind) {
            const int r = t.grid->currentIndex().row();
            return r >= 0 && r < t.rows.size() ? r : (t.rows.isEmpty() ? -1 : 0);
        }
    return -1;
}

// Reads the filter fields, runs the search and replaces both t.rows and the grid. It returns false
// when the search failed, which afterSave uses to skip its lookup.
bool HousekeepingCentre::find(Register kind)
{
    RegisterTab& t = tab(kind);
    RegisterFilter f;
    f.begin = QDateTime(t.dateBegin->date(), t.timeBegin->time());
    f.end = QDateTime(t.dateEnd->date(), t.timeEnd->time());
    f.state = t.state->currentIndex();
    f.matterState = t.matterState ? t.matterState->currentIndex() : 0;
    f.search = t.search->text();
    f.search2 = t.search2 ? t.search2->text() : QString();
    const RegisterRows found = findRegister(m_session.db, kind, f);
    if (!found.ok) {
        // the self-use and maintenance lists tell it; the list is emptied either way
        if (kind == Register::SelfUse || kind == Register::Maintenance)
            showError(found.error);
        // Rows and model are cleared together. If t.rows kept old records behind an empty grid,
        // currentRow would offer its first one to edit or delete.
        t.rows.clear();
        t.model->clear();
        setCount(t.grid);
        return false;
    }
    // the grid is rebuilt from the rows found, never added to
    t.rows = found.rows;
    // Values are fetched by field name in the order of the model's columns, so the query may
    // return its fields in another order or with extra ones, such as the key.
    setRecords(*t.model, t.rows, [&t](const QSqlRecord& r) {
        QVariantList values;
        for (const ColumnSpec& c : t.model->columns()) values << r.value(c.field);
        return values;
    });
    // Selecting the first row gives the buttons a visible target straight after a search.
    if (!t.rows.isEmpty()) t.grid->selectRow(0);
    setCount(t.grid);
    return true;
}

// Searches again with the filters as they stand, then selects the record with this key, ignoring
// case. If the saved record does not fit the filters, it is not in the list and the first row
// selected by find stays selected.
void HousekeepingCentre::afterSave(Register kind, const QString& key)
{
    if (!find(kind)) return;
    RegisterTab& t = tab(kind);
    const QString keyColumn = registerSpec(kind).key;
    for (int i = 0; i < t.rows.size(); ++i)
        if (t.rows[i].value(keyColumn).toString().compare(key, Qt::CaseInsensitive) == 0) {
            t.grid->selectRow(i);
            return;
        }
}

void HousekeepingCentre::addRecord(Register kind)
{
    RecordDialog* d = newRecordDialog(m_session, kind, this);
    connect(d, &RecordDialog::saved, this, [this, kind, d](const QString& key) {
        afterSave(kind, key);
        // Read while the dialog still exists, since showDialog deletes it once it has closed.
        if (d->roomChanged) m_services.changed();
    });
    showDialog(d);
}

void HousekeepingCentre::editRecord(Register kind)
{
    const int row = currentRow(kind);
    if (row < 0) return;
    RecordDialog* d = newRecordDialog(m_session, kind, this);
    // The dialog is filled from the row held in memory by the last search; this method does not
    // read the record again first.
    d->presetFrom(tab(kind).rows[row]);
    connect(d, &RecordDialog::saved, this, [this, kind](const QString& key) { afterSave(kind, key); });
    showDialog(d);
}

void HousekeepingCentre::deleteRecord(Register kind)
{
    const int row = currentRow(kind);
    if (row < 0) return;
    if (!askYesNo(registerSpec(kind).deleteQuestion, kHint)) return;
    QString error;
    // The namespace is spelled out because inside this method the plain name would find the member
    // function and hide the free one. A refusal without an error text shows no message here.
    if (!housekeeping::deleteRecord(m_session.db, kind, tab(kind).rows[row], m_session.account.code,
                                    m_session.siteCode(), &error)
        && !error.isEmpty())
        showError(QStringLiteral("删除失败：") + error);
    // The list is read again whether or not the deletion succeeded.
    find(kind);
}

void HousekeepingCentre::endSelfUse()
{
    const int row = currentRow(Register::SelfUse);
    if (row < 0) return;
    if (!askYesNo(QStringLiteral("您确定要结束自用吗？"), kHint)) return;
    // The key is copied out before the call, because afterSave replaces the rows it came from.
    const QString key = tab(Register::SelfUse).rows[row].value(QStringLiteral("zydj_bh")).toString();
    bool changed = false;
    QString error;
    // A record already ended gets a notice and not an error. In each outcome the list is read
    // again and the same record selected, while the services are told only if changed was set.
    switch (housekeeping::endSelfUse(m_session.db, key, Writer{m_session.account.code, Clock::now(), m_session.account}, &changed, &error)) {
    case Outcome::Saved: break;
    case Outcome::AlreadyDone: showInfo(registerMsg::SelfUseEnded, kHint); break;
    default: showError(QStringLiteral("操作失败：") + error); break;
    }
    afterSave(Register::SelfUse, key);
    if (changed) m_services.changed();
}

void HousekeepingCentre::completeRepair()
{
    const int row = currentRow(Register::Maintenance);
    if (row < 0) return;
    // This refers to a row inside the tab's list, which afterSave replaces when the dialog saves.
    // It is used up by presetFrom before the dialog opens and must not be read after showDialog.
    const QSqlRecord& r = tab(Register::Maintenance).rows[row];
    auto* d = new RepairDoneDialog(m_session, this);
    d->presetFrom(r);
    connect(d, &RecordDialog::saved, this, [this, d](const QString& key) {
        afterSave(Register::Maintenance, key);
        if (d->roomChanged) m_services.changed();
    });
    showDialog(d);
}

void HousekeepingCentre::claimLost()
{
    const int row = currentRow(Register::LostProperty);
    if (row < 0) return;
    const QSqlRecord& r = tab(Register::LostProperty).rows[row];
    // An item already marked "Y" is stopped here, before the claim dialog is created.
    if (r.value(QStringLiteral("lostxx_lqbj")).toString() == u"Y") {
        showInfo(registerMsg::Claimed, kHint);
        return;
    }
    auto* d = new ClaimDialog(m_session, this);
    d->key = r.value(QStringLiteral("lostxx_bh")).toString();
    connect(d, &RecordDialog::saved, this, [this](const QString& key) { afterSave(Register::LostProperty, key); });
    showDialog(d);
}

void HousekeepingCentre::returnLoan()
{
    const int row = currentRow(Register::Lending);
    if (row < 0) return;
    const QSqlRecord& r = tab(Register::Lending).rows[row];
    // A loan marked "Y" has been returned, so the user gets a notice and no return dialog.
    if (r.value(QStringLiteral("loan_ghbj")).toString() == u"Y") {
        showInfo(registerMsg::Returned, kHint);
        return;
    }
    auto* d = new ReturnDialog(m_session, this);
    d->presetFrom(r);
    connect(d, &RecordDialog::saved, this, [this](const QString& key) { afterSave(Register::Lending, key); });
    showDialog(d);
}

// Exports the model behind the grid, meaning the rows of the last search and not a new query. The
// offered name is passed along with chooseExportFile.
QString HousekeepingCentre::exportGrid(QTableView* grid, const QString& offered)
{
    return exportModelAs(this, *grid->model(), chooseExportFile, offered);
}

// Creates the grid and its count label under the same page and names the label after the grid,
// which is how setCount finds it again.
QTableView* HousekeepingCentre::addGrid(const char* name, RowsModel* model, QWidget* page, QBoxLayout* layout)
{
    QTableView* grid = addListGrid(page, QLatin1String(name), model, false);
    layout->addWidget(grid);
    auto* footer = new QLabel(QStringLiteral("记录数:0"), page);
    footer->setObjectName(grid->objectName() + QStringLiteral("Footer"));
    layout->addWidget(footer);
    return grid;
}

QString HousekeepingCentre::exportRegister(Register kind)
{
    return exportGrid(tab(kind).grid, registerSpec(kind).exportName);
}

// Works on the page currently shown; the preset menus sit on the pages themselves, so that is the
// page the menu was opened from. Only the dates are replaced, then the search runs at once with
// the times as they are. The board and statistics pages are ignored.
void HousekeepingCentre::applyPreset(int item)
{
    const int page = pageTabs->currentIndex();
    const QPair<QDate, QDate> range = presetDates(item, Clock::today());
    if (page == 1) {
        depositFromDate->setDate(range.first);
        depositToDate->setDate(range.second);
        findDeposits();
    } else if (page >= 2 && page <= 7) {
        RegisterTab& t = m_tabs[page - 2];
        t.dateBegin->setDate(range.first);
        t.dateEnd->setDate(range.second);
        find(t.kind);
    }
}

// ---- Deposit warning and statistics --------------------------------------------------

void HousekeepingCentre::buildDepositTab()
{
    auto* page = new QWidget(pageTabs);
    page->setObjectName(QStringLiteral("TabSheet5"));
    auto* h = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    auto* tools = new QHBoxLayout;
    QPushButton* exportButton = button("TransparentButton23", QStringLiteral("导出"), page, tools);
    tools->addStretch(1);
    left->addLayout(tools);
    m_depositRows = new RowsModel(kDepositColumns, this);
    depositGrid = addGrid("cxGrid5", m_depositRows, page, left);
    h->addLayout(left, 1);

    auto* filters = new QVBoxLayout;
    auto moment = [&](QDateEdit*& d, QTimeEdit*& t, const char* dn, const char* tn, const QString& label, QTime time) {
        filters->addWidget(new QLabel(label, page));
        d = new QDateEdit(Clock::today(), page);
        d->setObjectName(QLatin1String(dn));
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        t = new QTimeEdit(time, page);
        t->setObjectName(QLatin1String(tn));
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        auto* row = new QHBoxLayout;
        row->addWidget(d);
        row->addWidget(t);
        filters->addLayout(row);
    };
    moment(depositFromDate, depositFromTime, "DateBegin0", "TimeBegin0", QStringLiteral("进店时间："), QTime(0, 0, 0));
    moment(depositToDate, depositToTime, "DateEnd0", "TimeEnd0", QStringLiteral("至："), QTime(23, 59, 59));
    filters->addWidget(new QLabel(QStringLiteral("房间号"), page));
    roomEdit = new QLineEdit(page);
    roomEdit->setObjectName(QStringLiteral("efjh"));
    filters->addWidget(roomEdit);
    filters->addWidget(new QLabel(QStringLiteral("押金状态"), page));
    depositStateCombo = new QComboBox(page);
    depositStateCombo->setObjectName(QStringLiteral("eyjzt"));
    depositStateCombo->addItems({QStringLiteral("在店所有宾客"), QStringLiteral("押金余额大于..."), QStringLiteral("押金余额小于...")});
    // No state is chosen at the start. findDeposits treats index -1 like the first entry, so a
    // search without a choice covers all guests.
    depositStateCombo->setCurrentIndex(-1);
    filters->addWidget(depositStateCombo);
    balancePanel = new QWidget(page);
    balancePanel->setObjectName(QStringLiteral("Panel6"));
    auto* p6 = new QHBoxLayout(balancePanel);
    auto* lineLabel = new QLabel(QStringLiteral("押金余额大于"), balancePanel);
    p6->addWidget(lineLabel);
    balanceEdit = new QLineEdit(QStringLiteral("0"), balancePanel);
    balanceEdit->setObjectName(QStringLiteral("eyjye"));
    // whole numbers only, as the key filter let through
    limitToAmount(balanceEdit, AmountSign::PlusOnly, 0);
    p6->addWidget(balanceEdit);
    QPushButton* ok = button("TransparentButton19", QStringLiteral("确定"), balancePanel, p6);
    balancePanel->hide();
    filters->addWidget(balancePanel);
    auto* find = new QToolButton(page);
    find->setObjectName(QStringLiteral("BtnFind0"));
    find->setText(QStringLiteral("查询"));
    find->setPopupMode(QToolButton::MenuButtonPopup);
    auto* presets = new QMenu(find);
    for (int i = 0; i < periodPresets().size(); ++i)
        connect(presets->addAction(periodPresets()[i]), &QAction::triggered, this, [this, i] { applyPreset(i); });
    find->setMenu(presets);
    filters->addWidget(find);
    filters->addStretch(1);
    h->addLayout(filters);
    pageTabs->addTab(page, QStringLiteral("押金预警"));

    // activated fires on a user's choice, even when the same entry is picked again, so the panel
    // can be reopened to enter another amount. Each such choice starts again from 0.
    connect(depositStateCombo, &QComboBox::activated, this, [this, lineLabel](int i) {
        if (i != 1 && i != 2) return;
        lineLabel->setText(i == 1 ? QStringLiteral("押金余额大于") : QStringLiteral("押金余额小于"));
        balanceEdit->setText(QStringLiteral("0"));
        balancePanel->show();
    });
    // Confirming checks the amount and hides the panel; it does not search. The value stays in the
    // field and is read by the next findDeposits.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (!warningLine(balanceEdit->text())) {
            showInfo(QStringLiteral("您输入的金额有误！"), QStringLiteral("错误信息"));
            balanceEdit->setFocus();
            return;
        }
        balancePanel->hide();
    });
    connect(find, &QToolButton::clicked, this, &HousekeepingCentre::findDeposits);
    connect(exportButton, &QPushButton::clicked, this, &HousekeepingCentre::exportDeposits);
}

// Collects the filter, runs the query and fills the grid. On failure it returns before m_deposits
// is assigned, so the grid and its count stay as they were.
bool HousekeepingCentre::findDeposits()
{
    DepositFilter f;
    f.begin = QDateTime(depositFromDate->date(), depositFromTime->time());
    f.end = QDateTime(depositToDate->date(), depositToTime->time());
    f.room = roomEdit->text();
    const int c = depositStateCombo->currentIndex();
    // With index 2 and "500" in the amount field, the condition is Below and the line is 500. With
    // index 0 or -1 the condition is All.
    f.condition = c == 1 ? DepositFilter::Above : c == 2 ? DepositFilter::Below : DepositFilter::All;
    f.line = warningLine(balanceEdit->text()).value_or(Money());
    const DepositRows found = depositWarning(m_session.db, f);
    if (!found.ok) {
        showError(found.error);
        return false;
    }
    m_deposits = found.rows;
    // The eight values follow kDepositColumns by position. The seventh slot belongs to the
    // companions column and has to be present, or the operator code would move into it.
    setRecords(*m_depositRows, m_deposits, [](const DepositRow& r) {
        return QVariantList{r.room, r.guest, r.arrival, r.deposit.toString(), r.due.toString(), r.balance.toString(),
                            QString(), r.operatorCode};
    });
    setCount(depositGrid);
    return true;
}

QString HousekeepingCentre::exportDeposits() { return exportGrid(depositGrid, QStringLiteral("押金预警.xls")); }

// The page opens with an empty grid, which its refresh button fills.
void HousekeepingCentre::buildStatisticsTab()
{
    auto* page = new QWidget(pageTabs);
    page->setObjectName(QStringLiteral("TabSheet9"));
    auto* v = new QVBoxLayout(page);
    auto* tools = new QHBoxLayout;
    QPushButton* refresh = button("TransparentButton34", QStringLiteral("刷新"), page, tools);
    QPushButton* exportButton = button("TransparentButton37", QStringLiteral("导出"), page, tools);
    // the chart view has no behaviour
    for (const auto& [name, caption] : {qMakePair("RadioButton1", "列表显示"), qMakePair("RadioButton2", "图表显示")}) {
        auto* r = new QRadioButton(QString::fromUtf8(caption), page);
        r->setObjectName(QLatin1String(name));
        tools->addWidget(r);
    }
    tools->addStretch(1);
    v->addLayout(tools);
    m_statistics = new RowsModel(kStatisticsColumns, this);
    statisticsGrid = addGrid("cxGrid8", m_statistics, page, v);
    pageTabs->addTab(page, QStringLiteral("客房统计"));
    connect(refresh, &QPushButton::clicked, this, &HousekeepingCentre::refreshStatistics);
    connect(exportButton, &QPushButton::clicked, this, &HousekeepingCentre::exportStatistics);
}

void HousekeepingCentre::refreshStatistics()
{
    const StatisticsRows found = roomStatistics(m_session.db);
    if (!found.ok) {
        // The old figures are removed before the message appears, so they do not stand behind it
        // as if they were current.
        m_statistics->clear();
        showError(found.error);
        setCount(statisticsGrid);
        return;
    }
    // The rows go straight into the model and no copy is kept, as no command on this tab works on
    // a single row.
    setRecords(*m_statistics, found.rows, [](const StatisticsRow& r) {
        return QVariantList{r.state, r.typeName, QString::number(r.count), r.rooms};
    });
    setCount(statisticsGrid);
}

QString HousekeepingCentre::exportStatistics() { return exportGrid(statisticsGrid, QStringLiteral("客房统计.xls")); }

} // namespace lume::desk::housekeeping
