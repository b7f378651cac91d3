// The selected-room panel, the consumption list and the reminder panel of the
// front desk's left bar.
#include "desk/board/ui/roompanels.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/base/clock.h"
#include "desk/board/boarddata.h"
#include "foundation/ui/widgetparts.h"

namespace lume::desk {

namespace {

// Makes a read-only cell. The item has no owner until appendRow hands it to the model, which then
// deletes it.
QStandardItem* cell(const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* it = new QStandardItem(text);
    it->setEditable(false);
    it->setTextAlignment(align);
    return it;
}

// The reminder icon: a small bell-coloured disc with an exclamation mark.
QIcon reminderIcon()
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xf0, 0xa0, 0x20));
    p.setPen(QPen(QColor(0xb0, 0x60, 0x00), 1));
    // One pixel is left free on each side of the 20-pixel square, so the antialiased outline is
    // not cut off at the edge.
    p.drawEllipse(QRectF(1, 1, 18, 18));
    QFont f = p.font();
    f.setPixelSize(14);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, QStringLiteral("!"));
    return QIcon(pm);
}

} // namespace

// ---- Selected room --------------------------------------------------------------

SelectedRoomPanel::SelectedRoomPanel(QWidget* parent) : QGroupBox(parent)
{
    setObjectName(QStringLiteral("RzGroup1"));
    setTitle(QStringLiteral("当前所选房间|房间总状态"));
    auto* grid = new QGridLayout(this);
    // Tight lines: on a 768-line screen the room's lines below need the room.
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setVerticalSpacing(0);
    int row = 0;
    // Adds one caption and value row. The field is taken by reference so the panel's member
    // receives the new label, and the shared row counter advances, so the order of the calls below
    // is the order on screen: availableLabel in row 0, remarkLabel in row 13.
    auto add = [&](QLabel*& field, const char* name, const char* caption) {
        auto* cap = new QLabel(QString::fromUtf8(caption), this);
        field = new QLabel(this);
        field->setObjectName(QLatin1String(name));
        field->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(cap, row, 0, Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(field, row, 1, Qt::AlignLeft | Qt::AlignTop);
        ++row;
    };
    add(availableLabel, "LblCtkg", "当前可供：");
    add(occupancyLabel, "LblSzl", "入 住 率：");
    add(roomLabel, "Lblctmc", "房间编号：");
    add(stateLabel, "LblCtzt", "房间状态：");
    add(typeLabel, "LblCtlx", "房间类型：");
    add(areaLabel, "LblCtqy", "房间区域：");
    add(guestTypeLabel, "lablx", "宾客类型：");
    add(guestSourceLabel, "lably", "宾客来源：");
    add(depositLabel, "labyj", "预付押金：");
    add(managerLabel, "LblFws", "营销经理：");
    add(openedLabel, "LblJdsj", "开房时间：");
    add(departureLabel, "LblYysj", "预离日期：");
    add(messageLabel, "lbkly", "客人留言：");
    add(remarkLabel, "LblKtbz", "开房备注：");
    // Extra width goes to the values, while the captions keep their natural width.
    grid->setColumnStretch(1, 1);
    // These two can hold long free text; wrapping lets it grow downwards instead of widening the
    // bar.
    messageLabel->setWordWrap(true);
    remarkLabel->setWordWrap(true);
}

// Overwrites every value except the two house-wide counts, which belong to showCounts. An empty
// field in the data therefore clears what the previous room showed.
void SelectedRoomPanel::showRoom(const RoomPanelData& d)
{
    guestTypeLabel->setText(d.guestType);
    guestSourceLabel->setText(d.guestSource);
    depositLabel->setText(d.deposit);
    managerLabel->setText(d.manager);
    openedLabel->setText(d.openedAt);
    departureLabel->setText(d.departure);
    messageLabel->setText(d.message);
    remarkLabel->setText(d.remark);
    // Without a state text in the data, the label keeps what it showed before.
    if (d.stateText) stateLabel->setText(*d.stateText);
    roomLabel->setText(d.room);
    typeLabel->setText(d.typeName);
    areaLabel->setText(d.areaName);
}

void SelectedRoomPanel::showCounts(const BoardCounts& counts)
{
    availableLabel->setText(QString::number(counts.available));
    occupancyLabel->setText(counts.occupancy);
}

// ---- Consumption -------------------------------------------------------------------

ConsumptionPanel::ConsumptionPanel(QWidget* parent) : QGroupBox(parent)
{
    setObjectName(QStringLiteral("RzGroup3"));
    setTitle(QStringLiteral("所选房间消费明细"));
    // The column order here must match the order of the cells in showRows.
    model = new QStandardItemModel(0, 4, this);
    model->setHorizontalHeaderLabels(
        {QStringLiteral("项目名称"), QStringLiteral("单价"), QStringLiteral("数量"), QStringLiteral("金额")});
    lineGrid = makeGrid(this, QStringLiteral("cxGridDBTableView3"), model);
    // A handful of lines however short the screen: the panels above and
    // below give way first.
    lineGrid->setMinimumHeight(gridHeightForRows(lineGrid, 5));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    v->addWidget(lineGrid);
}

void ConsumptionPanel::showRows(const QList<ConsumptionRow>& rows)
{
    // Removes the rows only; clearing the whole model would take the header labels with it.
    model->removeRows(0, model->rowCount());
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    for (const ConsumptionRow& r : rows)
        model->appendRow({cell(r.name), cell(r.price, right), cell(r.quantity, right), cell(r.amount, right)});
}

// ---- Reminders ---------------------------------------------------------------------

ReminderPanel::ReminderPanel(QSqlDatabase db, QWidget* parent) : QGroupBox(parent), m_db(db)
{
    setObjectName(QStringLiteral("RzGroup2"));
    setTitle(QStringLiteral("客人留言提醒"));
    model = new QStandardItemModel(0, 2, this);
    model->setHorizontalHeaderLabels({QStringLiteral("提醒对象"), QStringLiteral("提醒内容")});
    reminderGrid = makeGrid(this, QStringLiteral("cxGridDBTableView4"), model);
    // A few reminders; the lines above take the rest of the bar.
    reminderGrid->setMinimumHeight(gridHeightForRows(reminderGrid, 1));
    reminderGrid->setMaximumHeight(gridHeightForRows(reminderGrid, 4));
    // A table view receives its mouse events on the viewport, so a filter on the view itself would
    // miss the double-clicks.
    reminderGrid->viewport()->installEventFilter(this);
    reminderGrid->setContextMenuPolicy(Qt::CustomContextMenu);

    countLabel = new QLabel(QStringLiteral("记录数:0"), this);
    countLabel->setObjectName(QStringLiteral("LblJls"));

    blinkIcon = new QToolButton(this);
    blinkIcon->setObjectName(QStringLiteral("Pdztx"));
    blinkIcon->setIcon(reminderIcon());
    blinkIcon->setAutoRaise(true);
    blinkIcon->setToolTip(QStringLiteral("客人留言提醒"));
    blinkIcon->hide();
    connect(blinkIcon, &QToolButton::clicked, this, &ReminderPanel::stopBlinking);

    reminderMenu = new QMenu(this);
    reminderMenu->setObjectName(QStringLiteral("PopupMenuTx"));
    manageAction = reminderMenu->addAction(QStringLiteral("进入提醒管理"));
    manageAction->setObjectName(QStringLiteral("N15"));
    // The callback is tested when the item is chosen, so the owner can set it after construction,
    // and an unset one does nothing.
    connect(manageAction, &QAction::triggered, this, [this] {
        if (onManage) onManage();
    });
    // Asked again at each opening, so the item follows the current answer. With no manageAvailable
    // set, the item stays enabled.
    connect(reminderMenu, &QMenu::aboutToShow, this,
            [this] { manageAction->setEnabled(!manageAvailable || manageAvailable()); });
    // Scroll areas report this position in viewport coordinates, hence the mapping through the
    // viewport. Mapping through the grid would shift the menu by the size of the headers.
    connect(reminderGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        reminderMenu->popup(reminderGrid->viewport()->mapToGlobal(pos));
    });

    // The count and the blinking icon share one line under the list.
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(countLabel);
    bottom->addStretch(1);
    bottom->addWidget(blinkIcon);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    v->addWidget(reminderGrid, 1);
    v->addLayout(bottom);
}

// Returning false lets the view handle the double-click as well; the callback is only an addition
// to it.
bool ReminderPanel::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == reminderGrid->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        if (onDoubleClick) onDoubleClick();
        return false;
    }
    return QGroupBox::eventFilter(watched, e);
}

void ReminderPanel::setBlinkTimer(QTimer* timetx)
{
    // Cuts only the old timer's links to this panel, so its other receivers stay connected. A null
    // timer is accepted and leaves the panel without blinking.
    if (m_blinkTimer) disconnect(m_blinkTimer, nullptr, this, nullptr);
    m_blinkTimer = timetx;
    if (m_blinkTimer) connect(m_blinkTimer, &QTimer::timeout, this, &ReminderPanel::blink);
}

// Reads into a local list first, so a failed read returns false with the old rows and the old
// count still on show. On success the list and the count change together.
bool ReminderPanel::reload()
{
    QList<ReminderRow> rows;
    if (!loadTodaysReminders(m_db, Clock::today(), &rows)) return false;
    model->removeRows(0, model->rowCount());
    for (const ReminderRow& r : rows) model->appendRow({cell(r.whom), cell(r.text)});
    countLabel->setText(QStringLiteral("记录数:") + QString::number(rows.size()));
    return true;
}

// Fills the list without touching the blinking; a failed read is passed over and the old rows
// stay.
void ReminderPanel::loadReminders() { reload(); }

// The timer-driven check. After a failed read it stops before m_watch is asked, so the watch is
// never given a count left over from an earlier read, and the blinking goes on or stays off as it
// was.
void ReminderPanel::checkReminders()
{
    if (!reload()) return;
    if (m_watch.check(model->rowCount())) {
        // Starting the timer does not show the icon yet; the first timeout does, through blink().
        if (m_blinkTimer) m_blinkTimer->start();
    } else {
        blinkIcon->hide();
        if (m_blinkTimer) m_blinkTimer->stop();
    }
}

// Toggles on the icon's own hidden flag. isVisible() would also be false while a parent is hidden,
// and the icon would then be told to show at every tick instead of alternating.
void ReminderPanel::blink() { blinkIcon->setVisible(blinkIcon->isHidden()); }

// The click on the icon ends here. Hiding alone would not last, as the next timeout would show the
// icon again, so the timer is stopped too. The reminders stay in the list, and a later
// checkReminders can start the blinking anew.
void ReminderPanel::stopBlinking()
{
    if (m_blinkTimer) m_blinkTimer->stop();
    blinkIcon->hide();
}

} // namespace lume::desk
