// The hourly to whole-day window.
#include "desk/settlement/ui/hourlyconversionwindow.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QKeyEvent>
#include <QTreeWidget>

#include "desk/domain/deskservices.h"
#include "desk/domain/session.h"
#include "desk/settlement/hourlyconversion.h"
#include "desk/settlement/ui/groupwidgets.h"
#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/dialogmessages.h"
#include "foundation/ui/widgetparts.h"

namespace lume::desk::settlement {

// Lists the rooms with an hourly stay in a tree and converts the chosen one to a whole-day stay.
// Selecting or finding a room runs choose(), which fills the labels and keeps the stay's key in
// m_stayKey; convert() writes for that key with the price in the edit. The list is read once here,
// so a stay may have changed by the time it is confirmed, and convert() therefore has an answer
// for a stay that is no longer hourly.
HourlyConversionWindow::HourlyConversionWindow(const Session& session, const DeskServices& services, QWidget* parent)
    : QDialog(parent), m_session(session), m_services(services)
{
    setObjectName(QStringLiteral("Tfzdzqt"));
    setWindowTitle(QStringLiteral("钟点转全天"));

    roomTree = new QTreeWidget(this);
    roomTree->setObjectName(QStringLiteral("tvFj"));
    roomTree->setHeaderHidden(true);
    findField = new QLineEdit(this);
    findField->setObjectName(QStringLiteral("ebh"));
    findButton = namedButton("butSearch", QStringLiteral("查找"), this);
    room = namedLabel("lfjh", this);
    guest = namedLabel("lkhxm", this);
    arrival = namedLabel("ljdsj", this);
    deposit = namedLabel("lyfje", this);
    amount = namedLabel("lljxf", this);
    listPrice = namedLabel("lysfj", this);
    typeName = namedLabel("lfjlx", this);
    // The number of days is a fixed text and no member keeps the label, since a conversion always
    // counts as one day.
    auto* days = namedLabel("lzsts", this);
    days->setText(QStringLiteral("1"));
    wholeDayPriceField = new QLineEdit(this);
    wholeDayPriceField->setObjectName(QStringLiteral("efj"));
    // Digits and points only; whether it is a price is checked on confirming.
    wholeDayPriceField->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), wholeDayPriceField));
    confirmButton = namedButton("BUTBC", QStringLiteral("确定 [F9]"), this);
    auto* cancel = namedButton("BUTQX", QStringLiteral("取消 [Esc]"), this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("当前房号"), room);
    form->addRow(QStringLiteral("客户姓名"), guest);
    form->addRow(QStringLiteral("进店时间"), arrival);
    form->addRow(QStringLiteral("预付金额"), deposit);
    form->addRow(QStringLiteral("累计消费"), amount);
    form->addRow(QStringLiteral("房间类型"), typeName);
    form->addRow(QStringLiteral("预设房价"), listPrice);
    form->addRow(QStringLiteral("折算天数"), days);
    form->addRow(QStringLiteral("全天房价"), wholeDayPriceField);
    form->addRow(new QLabel(QStringLiteral("注：自动转为1天计算房价，转换后将不能再转为全天房。"), this));

    auto* grid = new QGridLayout(this);
    auto* find = new QHBoxLayout;
    find->addWidget(findField);
    find->addWidget(findButton);
    grid->addLayout(find, 0, 0);
    grid->addWidget(roomTree, 1, 0);
    grid->addLayout(form, 0, 1, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(confirmButton);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 2);

    // The top item is just a heading; each room is a child of it, and choose() tells the two apart
    // by whether an item has a parent.
    auto* root = new QTreeWidgetItem(QStringList{QStringLiteral("所有钟点房")});
    roomTree->addTopLevelItem(root);
    // A failed read is reported, but the window still opens, with only the heading in the tree.
    try {
        for (const HourlyStay& s : hourlyStays(m_session.db)) root->addChild(new QTreeWidgetItem(QStringList{s.room}));
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
    }
    roomTree->expandAll();

    // Connected after the tree is filled, so building it chooses nothing. currentItemChanged
    // covers the keyboard and search(), while itemClicked lets a click on the already current room
    // read it again. A click on another room can run choose() twice, so it must stay repeatable.
    connect(roomTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { choose(item); });
    connect(roomTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { choose(item); });
    connect(findButton, &QPushButton::clicked, this, &HourlyConversionWindow::search);
    connect(findField, &QLineEdit::returnPressed, this, &HourlyConversionWindow::search);
    connect(confirmButton, &QPushButton::clicked, this, &HourlyConversionWindow::convert);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void HourlyConversionWindow::keyPressEvent(QKeyEvent* e)
{
    // Only F9 is handled here; the rest goes to QDialog, which closes the window on Esc.
    if (!pressForKey(e, {{Qt::Key_F9, confirmButton}})) QDialog::keyPressEvent(e);
}

// Reads the room type first and the stay second, because both supply a deposit and the stay's own
// must win. With a type deposit of 200 and a stay deposit of 300, the label ends at 300.
void HourlyConversionWindow::choose(QTreeWidgetItem* item)
{
    // The item is null when the tree loses its current item, and the heading has no parent. In
    // both cases the earlier choice stays.
    if (!item || !item->parent()) return;
    const QString chosen = item->text(0);
    // A room without an open hourly stay must not leave the last one chosen.
    m_stayKey.clear();
    for (QLabel* l : {room, guest, arrival, amount}) l->clear();
    try {
        if (const std::optional<RoomTypeFacts> type = roomTypeOf(m_session.db, chosen)) {
            listPrice->setText(type->listPrice.toString());
            // The list price is only a suggestion for the whole-day price. Choosing a room again
            // overwrites whatever was typed here.
            wholeDayPriceField->setText(type->listPrice.toString());
            deposit->setText(type->deposit.toString());
            typeName->setText(type->typeName);
        }
        if (const std::optional<HourlyStay> stay = hourlyStayOfRoom(m_session.db, chosen)) {
            room->setText(stay->room);
            guest->setText(stay->guest);
            arrival->setText(dateTimeText(stay->arrival));
            amount->setText(stay->roomAmount.toString());
            deposit->setText(stay->deposit.toString());
            // Set last, once the stay has been read and shown. If either read throws, the key
            // stays empty.
            m_stayKey = stay->stayKey;
        }
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
    }
}

// Both sides are put in upper case and compared as a part of the text, so "a1" finds "A101".
// Making a match the current item fires currentItemChanged, so choose() loads its details without
// being called here.
void HourlyConversionWindow::search()
{
    const QString text = findField->text().trimmed().toUpper();
    if (text.isEmpty()) return;
    for (QTreeWidgetItemIterator it(roomTree); *it; ++it)
        if ((*it)->text(0).toUpper().contains(text)) {
            roomTree->setCurrentItem(*it);
            roomTree->scrollToItem(*it);
        }
}

void HourlyConversionWindow::convert()
{
    if (!m_stayKey.isEmpty()) {
        // The validator lets texts such as "1.2.3" through, so the price is parsed here before
        // anything is written. An unusable one is selected for overtyping and the window stays
        // open.
        const std::optional<Money> price = wholeDayPrice(wholeDayPriceField->text());
        if (!price) {
            showWarning(hourlyMsg::BadPrice);
            wholeDayPriceField->setFocus();
            wholeDayPriceField->selectAll();
            return;
        }
        // The outcome is tested from specific to general: a refusal with its own text, then a stay
        // that is no longer hourly, then any other failure. Changing the order would hide the
        // specific reasons behind the general message. Each of them leaves the window open.
        const WriteOutcome out = convertToWholeDay(m_session, m_stayKey, *price);
        if (!out.refusal.isEmpty()) {
            showInfo(out.refusal);
            return;
        }
        if (out.result == WriteOutcome::Refused) {
            showWarning(hourlyMsg::NoLongerHourly);
            return;
        }
        if (!out.ok()) {
            showError(hourlyMsg::Failed);
            return;
        }
    }
    // The desk is told to refresh before the window closes; the error paths above return earlier
    // and do not get here.
    m_services.refresh();
    m_services.changed();
    accept();
}

} // namespace lume::desk::settlement
