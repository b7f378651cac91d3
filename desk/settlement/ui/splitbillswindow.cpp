// The split window.
#include "desk/settlement/ui/splitbillswindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include "desk/domain/session.h"
#include "desk/settlement/ui/groupwidgets.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/dialogmessages.h"

namespace lume::desk::settlement {

namespace {
// Lets merged stays be moved out of their groups and turned into independent bills in one write.
// The constructor fills a tree with one top node for each main stay and its merged stays below;
// pick() moves one childless node at a time into m_picked and the second table; split() asks, then
// hands all the picks to splitBills. The window writes nothing before that, so cancelling or going
// on to the merge window drops the picks. The tree also carries state: a top node without children
// tells split() that its group has been emptied.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kRoomRole = Qt::UserRole + 1;

// Key and room travel as item data, so the handlers never have to read the stay back from the text
// shown.
QTreeWidgetItem* node(const GroupStay& s)
{
    auto* item = new QTreeWidgetItem(QStringList{s.room});
    item->setData(0, kKeyRole, s.stayKey);
    item->setData(0, kRoomRole, s.room);
    return item;
}
} // namespace

SplitBillsWindow::SplitBillsWindow(const Session& session, QWidget* parent) : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("TFctcf"));
    setWindowTitle(QStringLiteral("拆分账单"));

    groupTree = new QTreeWidget(this);
    groupTree->setObjectName(QStringLiteral("tvZd"));
    groupTree->setHeaderLabel(QStringLiteral("可供拆分的账单"));
    splitList = stayTable(QStringLiteral("lvCf"), QStringLiteral("桌台"), this);
    splitButton = namedButton("but_cfzd", QStringLiteral(">>"), this);
    confirmButton = namedButton("but_bccf", QStringLiteral("确定[F9]"), this);
    confirmButton->setEnabled(false);
    mergeButton = namedButton("but_hbzd", QStringLiteral("合并账单"), this);
    auto* but_qx = namedButton("but_qx", QStringLiteral("取消[Esc]"), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(groupTree, 0, 0);
    grid->addWidget(splitButton, 0, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("拆分区"), this));
    right->addWidget(splitList);
    grid->addLayout(right, 0, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(mergeButton);
    buttons->addStretch();
    buttons->addWidget(confirmButton);
    buttons->addWidget(but_qx);
    grid->addLayout(buttons, 1, 0, 1, 3);

    connect(splitButton, &QPushButton::clicked, this, &SplitBillsWindow::pick);
    connect(groupTree, &QTreeWidget::itemDoubleClicked, this, &SplitBillsWindow::pick);
    connect(confirmButton, &QPushButton::clicked, this, &SplitBillsWindow::split);
    connect(but_qx, &QPushButton::clicked, this, &QDialog::reject);
    // The flag is set before reject() because the opener asks mergeRequested() once the window has
    // closed; the picks are left unwritten.
    connect(mergeButton, &QPushButton::clicked, this, [this] {
        m_mergeRequested = true;
        reject();
    });
    groupTree->installEventFilter(this);

    try {
        for (const StayGroup& g : mergedGroups(m_session.db)) {
            QTreeWidgetItem* top = node(g.main);
            for (const GroupStay& s : g.merged) top->addChild(node(s));
            groupTree->addTopLevelItem(top);
        }
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
    }
    groupTree->expandAll();
}

void SplitBillsWindow::keyPressEvent(QKeyEvent* e)
{
    // Keys other than F9 must reach QDialog, which makes Escape reject the window.
    if (!pressForKey(e, {{Qt::Key_F9, confirmButton}})) QDialog::keyPressEvent(e);
}

bool SplitBillsWindow::eventFilter(QObject* watched, QEvent* e)
{
    // Enter in the tree picks and is consumed here, so it does not travel on to the dialog.
    if (watched != groupTree || !isEnterPress(e)) return QDialog::eventFilter(watched, e);
    pick();
    return true;
}

void SplitBillsWindow::pick()
{
    QTreeWidgetItem* item = groupTree->currentItem();
    // A main stay cannot be picked while merged stays hang below it; once the last of them is gone
    // it counts as childless and can be.
    if (!item || item->childCount() > 0) return;
    std::optional<GroupStay> stay;
    try {
        // The stay is read again by its key, as the tree may be older than the database. A read
        // error and a stay not found end alike: a message, with the node left in place.
        stay = openGroupStay(m_session.db, item->data(0, kKeyRole).toString());
    } catch (const DbError&) {
    }
    if (!stay) {
        showError(billGroupMsg::PickFailed);
        return;
    }
    // The log names the main stay the last pick came from.
    m_logMainRoom = item->parent() ? item->parent()->data(0, kRoomRole).toString() : stay->room;
    m_picked.append(*stay);
    showStays(splitList, m_picked);
    // Deleting the item takes it out of the tree, so a stay cannot be picked twice and its
    // parent's child count drops. The parent's room has to be read before this.
    delete item;
    confirmButton->setEnabled(true);
}

void SplitBillsWindow::split()
{
    if (m_picked.isEmpty()) return;
    if (!askYesNo(billGroupMsg::ConfirmSplit)) return;
    QStringList emptiedMains;
    // With B302 and B303 both picked from under B301, B301 is collected here; with only B302
    // picked it still has a child and is not. A main stay that was itself picked has left the tree
    // and goes only through m_picked.
    for (int i = 0; i < groupTree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* top = groupTree->topLevelItem(i);
        if (top->childCount() == 0) emptiedMains << top->data(0, kKeyRole).toString();
    }
    // On failure the window stays open with its picks, so the user can try again or cancel.
    if (const WriteOutcome out = splitBills(m_session, emptiedMains, m_picked, m_logMainRoom); !out.ok()) {
        if (!out.refusal.isEmpty())
            showInfo(out.refusal);
        else
            showError(billGroupMsg::Failed);
        return;
    }
    m_picked.clear();
    splitList->setRowCount(0);
    groupTree->clear();
    accept();
}

} // namespace lume::desk::settlement
