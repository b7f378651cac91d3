// Dialogs over chosen lines: holds, kitchen states, tickets, moving lines
// and the room picker.
#include "desk/orders/ui/linedialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

#include "desk/domain/recipes.h"
#include "desk/domain/session.h"
#include "desk/orders/servingstates.h"
#include "foundation/base/messageservice.h"
#include "foundation/ui/roomtile.h"
#include "foundation/ui/tilepictures.h"

namespace lume::desk::orders {

namespace {

const QColor kChosenRow(35, 165, 187);
// The order must match both the captions in the constructor and the values built in setLines,
// since the numbers serve directly as grid columns, from Mark 0 to OrderedAt 9.
enum Column { Mark, Key, State, Name, Quantity, Unit, Price, Amount, Category, OrderedAt };

} // namespace

// ---- Line selection ---------------------------------------------------------------

LineSelectionDialog::LineSelectionDialog(bool dishCaptions, QWidget* parent) : OrderDialog(parent)
{
    // The flag changes two captions, the name and the category; the columns themselves are the
    // same for all the dialogs.
    m_grid = orderGrid(this, "cxGridDBTableView4",
                          {QStringLiteral("选中"), QStringLiteral("消费流水号"), QStringLiteral("状态"),
                           dishCaptions ? QStringLiteral("菜品名称") : QStringLiteral("项目名称"),
                           QStringLiteral("数量"), QStringLiteral("单位"), QStringLiteral("单价"),
                           QStringLiteral("金额"), dishCaptions ? QStringLiteral("菜品小类") : QStringLiteral("项目小类"),
                           QStringLiteral("点菜时间")});
    m_grid->setColumnHidden(Key, true);
    m_grid->setColumnHidden(OrderedAt, true);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->setStyleSheet(QStringLiteral("QTableWidget::item:selected{background:%1;color:white;font-weight:bold}")
                              .arg(kChosenRow.name()));
    // A table's mouse events arrive at its viewport, so a filter on the grid itself would miss the
    // clicks.
    m_grid->viewport()->installEventFilter(this);
    m_all = new QCheckBox(QStringLiteral("全选/全不选 [F8]"), this);
    m_all->setObjectName(QStringLiteral("CbxAll"));
    // Without focus the box cannot take the keyboard away from the grid or an input field; F8
    // reaches it through keyPressed.
    m_all->setFocusPolicy(Qt::NoFocus);
    // This runs on any change of the box, by mouse, by F8 or by setChecked in code. Setting the
    // value it already has emits nothing and marks nothing.
    connect(m_all, &QCheckBox::toggled, this, [this](bool on) { markAll(on); });
    auto* v = new QVBoxLayout(this);
    v->addWidget(m_grid, 1);
    // An empty layout between grid and buttons, which derived dialogs fill through body().
    m_body = new QVBoxLayout;
    v->addLayout(m_body);
    // The call is made when the button is clicked, so it reaches the derived dialog's okClicked.
    auto* buttons = okCancel(this, [this] { okClicked(); });
    buttons->insertWidget(0, m_all);
    v->addLayout(buttons);
    resize(720, 420);
}

// Replaces the list and drops all marks. From here on grid row r, m_lines[r] and m_marks[r] stand
// for the same line; anything that reorders one must reorder the others, or markedKeys returns the
// wrong keys.
void LineSelectionDialog::setLines(const QList<OrderLine>& lines)
{
    m_lines = lines;
    // Must be sized before the loop, because showMark reads m_marks for the row it draws.
    m_marks = QList<bool>(lines.size(), false);
    m_grid->clearContents();
    m_grid->setRowCount(lines.size());
    for (int r = 0; r < lines.size(); ++r) {
        const OrderLine& l = lines[r];
        const QStringList v = {QString(), l.key, l.state, l.name, shortQuantityText(l.quantity), l.unit,
                               l.price.toString(), l.amount.toString(), l.categoryName,
                               l.orderedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
        for (int c = 0; c < v.size(); ++c) m_grid->setItem(r, c, new QTableWidgetItem(v[c]));
        showMark(r);
    }
    if (!lines.isEmpty()) m_grid->setCurrentCell(0, Name);
    // The marks are already off, so the box is cleared with its signal blocked and markAll does
    // not run again. Clearing it also makes the next toggle mark the new lines.
    m_all->blockSignals(true);
    m_all->setChecked(false);
    m_all->blockSignals(false);
}

// m_marks holds the truth and the cell merely displays it, so a change of mark goes to m_marks
// first and is then drawn here.
void LineSelectionDialog::showMark(int row)
{
    if (QTableWidgetItem* it = m_grid->item(row, Mark)) {
        it->setText(m_marks[row] ? QStringLiteral("1") : QStringLiteral("0"));
        it->setCheckState(m_marks[row] ? Qt::Checked : Qt::Unchecked);
    }
}

// The keys come in list order; the result is empty when nothing is marked, which the callers must
// handle.
QStringList LineSelectionDialog::markedKeys() const
{
    QStringList out;
    for (int r = 0; r < m_lines.size(); ++r)
        if (m_marks[r]) out << m_lines[r].key;
    return out;
}

void LineSelectionDialog::markAll(bool on)
{
    for (int r = 0; r < m_marks.size(); ++r) {
        m_marks[r] = on;
        showMark(r);
    }
}

// Toggling the box rather than calling markAll keeps the box and the marks in step. True reports
// the key as used.
bool LineSelectionDialog::keyPressed(int key)
{
    if (key != Qt::Key_F8) return false;
    m_all->toggle();
    return true;
}

bool LineSelectionDialog::eventFilter(QObject* watched, QEvent* event)
{
    // a click anywhere on a row turns its mark over
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const int r = m_grid->rowAt(static_cast<QMouseEvent*>(event)->position().toPoint().y());
        // rowAt gives -1 for a click below the last row, which then changes nothing.
        if (r >= 0 && r < m_marks.size()) {
            m_grid->setCurrentCell(r, Name);
            // The select-all box keeps its state here: with all rows marked through it and one
            // clicked off, F8 unmarks the rest.
            m_marks[r] = !m_marks[r];
            showMark(r);
        }
        // The event is passed on, so the table still does its own work on the release.
        return false;
    }
    return OrderDialog::eventFilter(watched, event);
}

// ---- Hold and release ------------------------------------------------------------------

HoldDialog::HoldDialog(const OrderContext& ctx, Mode mode, QWidget* parent)
    : LineSelectionDialog(true, parent), m_ctx(ctx), m_mode(mode)
{
    setObjectName(QStringLiteral("TFSelXfxx"));
    setWindowTitle(mode == Mode::Hold ? QStringLiteral("点单项目挂起操作") : QStringLiteral("挂起项目解挂操作"));
    watchKeys();
}

// Fills the grid and returns false, after telling the operator, when there is nothing to hold or
// release.
bool HoldDialog::load()
{
    setLines(m_mode == Mode::Hold ? newLinesToHold(m_ctx) : heldLines(m_ctx));
    if (hasLines()) return true;
    showInfo(m_mode == Mode::Hold ? stateMsg::NothingToHold : stateMsg::NothingHeld);
    return false;
}

void HoldDialog::showEvent(QShowEvent* e)
{
    LineSelectionDialog::showEvent(e);
    // All lines start out marked. This works through the box's toggled signal, so load must come
    // before showing: setLines clears the box, and checking it here then counts as a change.
    m_all->setChecked(true);
}

// With no mark or a failed write the dialog stays open and keeps its marks, so the operator can
// try again; it closes only once the states are written.
void HoldDialog::okClicked()
{
    if (!hasLines()) return;
    const QStringList keys = markedKeys();
    if (keys.isEmpty()) {
        showInfo(m_mode == Mode::Hold ? stateMsg::MarkToHold : stateMsg::MarkToRelease);
        return;
    }
    // Releasing has its own call because it also sets the order time to now, while giving a
    // kitchen state keeps it: a line held at 09:00 and released at 12:30 reads 12:30 afterwards.
    const bool ok = m_mode == Mode::Hold ? setLinesState(m_ctx, keys, serveState::Held)
                                         : releaseLines(m_ctx, keys);
    if (!ok) {
        showInfo(stateMsg::Failed);
        return;
    }
    accept();
}

// ---- Whole-order kitchen state ------------------------------------------------------

KitchenStateDialog::KitchenStateDialog(const OrderContext& ctx, QWidget* parent)
    : LineSelectionDialog(true, parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TFqdzt"));
    setWindowTitle(QStringLiteral("全单状态（菜品状态批量设置）"));
    auto* row = new QHBoxLayout;
    // Both buttons have the same parent, which is what makes Qt treat them as exclusive.
    m_new = new QRadioButton(QStringLiteral("显示新点菜品"), this);
    m_new->setObjectName(QStringLiteral("RBnew"));
    m_old = new QRadioButton(QStringLiteral("显示已落单菜品"), this);
    m_old->setObjectName(QStringLiteral("RBold"));
    // Checked before the signal is connected, so the list is not loaded yet; the explicit reload
    // below fills it the first time.
    m_new->setChecked(true);
    m_state = new QComboBox(this);
    m_state->setObjectName(QStringLiteral("CBX1"));
    m_state->addItems(kKitchenStates);
    row->addWidget(m_new);
    row->addWidget(m_old);
    row->addStretch();
    row->addWidget(new QLabel(QStringLiteral("将以上选中菜品状态设置为："), this));
    row->addWidget(m_state);
    body()->addLayout(row);
    // Switching either way toggles m_new, so one connection covers both buttons.
    connect(m_new, &QRadioButton::toggled, this, [this] { reload(); });
    reload();
    watchKeys();
}

// Changing the view drops the marks, so one confirmation cannot mix new and ordered lines. The
// ordered view lists held and settled lines too.
void KitchenStateDialog::reload() { setLines(m_new->isChecked() ? newLinesToHold(m_ctx) : orderedLines(m_ctx)); }

void KitchenStateDialog::okClicked()
{
    if (!hasLines()) return;
    const QStringList keys = markedKeys();
    if (keys.isEmpty()) {
        showInfo(stateMsg::MarkToSet);
        return;
    }
    // The text in the box is itself the state that gets stored. Given to a held line, it also
    // releases that line and queues its kitchen job.
    if (!setLinesState(m_ctx, keys, m_state->currentText())) {
        showInfo(stateMsg::Failed);
        return;
    }
    accept();
}

// ---- Hurry and missed tickets -------------------------------------------------------

TicketDialog::TicketDialog(const OrderContext& ctx, TicketKind kind, QWidget* parent)
    : LineSelectionDialog(false, parent), m_ctx(ctx), m_kind(kind)
{
    setObjectName(QStringLiteral("TFxfprint"));
    setWindowTitle(kind == TicketKind::Hurry ? QStringLiteral("催单打印") : QStringLiteral("漏单打印"));
    watchKeys();
}

// Returns false without a message when there are no lines, unlike the hold dialog, which explains
// itself.
bool TicketDialog::load()
{
    setLines(ticketLines(m_ctx));
    return hasLines();
}

void TicketDialog::okClicked()
{
    if (!hasLines()) return;
    const QStringList keys = markedKeys();
    if (keys.isEmpty()) {
        showInfo(kitchenMsg::NoneMarked);
        return;
    }
    // written or reported: the dialog closes either way
    queueTicketJob(m_ctx, m_kind, keys);
    accept();
}

// ---- Moving lines ------------------------------------------------------------------------

MoveLinesDialog::MoveLinesDialog(const OrderContext& ctx, QWidget* parent)
    : LineSelectionDialog(false, parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TFxmzt"));
    setWindowTitle(QStringLiteral("消费转单"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("将选中项目转入目标房间："), this));
    m_target = new QLineEdit(this);
    m_target->setObjectName(QStringLiteral("EtMbct"));
    row->addWidget(m_target);
    auto* find = new QPushButton(QStringLiteral("查找"), this);
    find->setObjectName(QStringLiteral("BtnFind"));
    // In a dialog a push button may otherwise become the default one and be pressed by Enter.
    find->setAutoDefault(false);
    find->setFocusPolicy(Qt::NoFocus);
    connect(find, &QPushButton::clicked, this, &MoveLinesDialog::pickRoom);
    row->addWidget(find);
    row->addStretch();
    body()->addLayout(row);
    watchKeys();
}

bool MoveLinesDialog::load()
{
    setLines(movableLines(m_ctx));
    return hasLines();
}

void MoveLinesDialog::showEvent(QShowEvent* e)
{
    LineSelectionDialog::showEvent(e);
    // Set after the base class has handled the event, so the operator can type the room straight
    // away.
    m_target->setFocus();
}

// Enter in the room field moves to the OK button instead of confirming, so the move takes a
// second, deliberate key press. Enter in any other field is left to the caller.
bool MoveLinesDialog::enterIn(QObject* field)
{
    if (field != m_target) return false;
    if (auto* ok = findChild<QPushButton*>(QStringLiteral("BtnOK"))) ok->setFocus();
    return true;
}

// The picked room merely fills the field. moveLines still checks it on OK, just like a room typed
// by hand.
void MoveLinesDialog::pickRoom()
{
    if (!m_ctx.session) return;
    RoomPickerDialog picker(m_ctx.db(), m_ctx.session->siteCode(), this);
    if (picker.exec() == QDialog::Accepted) m_target->setText(picker.pickedRoom());
}

void MoveLinesDialog::okClicked()
{
    if (!hasLines()) return;
    // Marks and room text go in unchecked, because moveLines judges them and shows its own
    // messages; this code just decides where the focus goes and whether to close.
    switch (moveLines(m_ctx, markedKeys(), m_target->text())) {
    case MoveOutcome::Moved:
        // Kept apart from the dialog result to record that lines really changed stay.
        m_moved = true;
        accept();
        return;
    case MoveOutcome::NoneMarked: return;
    case MoveOutcome::NoTarget: m_target->setFocus(); return;
    case MoveOutcome::NoOpenStay:
    case MoveOutcome::NoRoom:
    case MoveOutcome::OtherMenu:
        // The room was the problem, so its text is selected and the next typing replaces it.
        m_target->setFocus();
        m_target->selectAll();
        return;
    // Nothing was written in either case, so the dialog stays open.
    case MoveOutcome::Changed:
    case MoveOutcome::Failed: return;
    }
}

// ---- Room picker ------------------------------------------------------------------------------

namespace {

constexpr int kTileSide = 78;
constexpr int kMargin = 18;
// The distance from one tile to the next: 78 for the tile and a gap of 8.
constexpr int kPitch = 86;
// An index into the list built in the constructor, right after the six state pictures.
constexpr int kPickedPicture = 6;

// The background of each state code "0" to "5"; any other code shows 可供.
int pictureOf(const QString& state)
{
    bool ok = false;
    // Blanks are trimmed first, so " 3 " gives 3. Empty text, letters or a number such as 7 give
    // 1.
    const int n = state.trimmed().toInt(&ok);
    return ok && n >= 0 && n <= 5 ? n : 1;
}

} // namespace

RoomPickerDialog::RoomPickerDialog(const QSqlDatabase& db, const QString& siteCode, QWidget* parent)
    : OrderDialog(parent)
{
    setObjectName(QStringLiteral("TFCtSel"));
    setWindowTitle(QStringLiteral("选择餐台"));
    // pictures 0 to 5 by room state, 6 marks the picked tile
    m_pictures = new PictureList(kTileSide, kTileSide, this);
    // The order of adding sets the index, so picture n must be the n-th added for pictureOf to
    // fit.
    for (int state = 0; state <= 5; ++state) m_pictures->add(drawTilePicture(kTileSide, {state}, false));
    m_pictures->add(drawTilePicture(kTileSide, {0}, true));
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ScrollBoxCt"));
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("background:white"));
    auto* inner = new QWidget;
    // The scroll area takes ownership of the widget. It is not resizable, so it keeps the size
    // given after the tiles are laid out, and that size decides how far one can scroll.
    m_scroll->setWidget(inner);
    m_scroll->setWidgetResizable(false);
    auto* v = new QVBoxLayout(this);
    v->addWidget(m_scroll, 1);
    v->addLayout(okCancel(this, [this] { okClicked(); }));
    resize(806, 480);

    const QList<PickerRoom> rooms = occupiedRooms(db, siteCode);
    const int width = 788;
    int x = kMargin, y = kMargin, column = 0;
    for (int i = 0; i < rooms.size(); ++i) {
        const PickerRoom& r = rooms[i];
        // Nine tiles fit, since 9 × 86 is 774 and 10 × 86 is 860, over 788. The tenth starts a new
        // row at x 18, y 104.
        if ((column + 1) * kPitch > width) {
            column = 0;
            y += kPitch;
        }
        x = kMargin + column * kPitch;
        ++column;
        auto* t = new RoomTile(inner);
        t->setObjectName(QStringLiteral("Ct%1").arg(i));
        t->setBevelInner(TBevelCut::bvNone);
        t->setBevelOuter(TBevelCut::bvNone);
        t->setGeometry(x, y, kTileSide, kTileSide);
        t->setBGImages(m_pictures);
        t->setBGImageIndex(pictureOf(r.state));
        t->Label1()->setText(r.guests > 0 ? QString::number(r.guests) + QStringLiteral(" 位") : QStringLiteral(" "));
        t->Label1()->move(4, 41);
        // a whole number followed by three blanks
        const int64_t fen = r.amount.fen();
        // Rounds to whole units, halves away from zero: 2750 fen gives 2800 / 100 = 28, and -2750
        // gives -28. Exactly zero shows blank, but 49 fen shows 0.
        t->Label2()->setText(fen == 0 ? QStringLiteral(" ")
                                      : QString::number((fen >= 0 ? fen + 50 : fen - 50) / 100) + QStringLiteral("   "));
        t->Label2()->move(4, 58);
        t->Label3()->setText(r.room);
        t->Label3()->move(4, 24);
        t->Label4()->setText(r.state);
        t->Label4()->hide();
        // okClicked reads the chosen room back from this label, so it must hold the plain room and
        // nothing else.
        t->Label5()->setText(r.room);
        QFont bold = t->Label5()->font();
        bold.setBold(true);
        t->Label5()->setFont(bold);
        t->Label5()->move(3, 3);
        t->Label6()->setText(r.type);
        t->Label6()->hide();
        t->Label7()->hide();
        connect(t, &RoomTile::OnMouseDown, this,
                [this](RoomTile* sender, Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
                    if (button == Qt::LeftButton) pick(sender);
                });
        m_tiles << t;
    }
    // Leaves room for the last row and a margin: with ten rooms y is 104 and the height 208.
    inner->resize(width, y + kPitch + kMargin);
    watchKeys();
}

RoomPickerDialog::~RoomPickerDialog() = default;

void RoomPickerDialog::pick(RoomTile* tile)
{
    // A second click on the picked tile must stop here. Otherwise the highlight would be saved as
    // the tile's own picture and could not be undone.
    if (!tile || tile == m_picked) return;
    // The old tile gets its state picture back before m_picked and m_pickedImage are overwritten.
    if (m_picked) m_picked->setBGImageIndex(m_pickedImage);
    m_picked = tile;
    // Read before the highlight is set, while the tile still shows its state.
    m_pickedImage = tile->BGImageIndex();
    tile->setBGImageIndex(kPickedPicture);
}

void RoomPickerDialog::okClicked()
{
    // Without a pick the dialog stays open, so an accepted picker has a room in m_result.
    if (!m_picked) {
        showInfo(moveMsg::PickRoom);
        return;
    }
    m_result = m_picked->Label5()->text();
    accept();
}

} // namespace lume::desk::orders
