// The merge window.
#include "desk/settlement/ui/mergebillswindow.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "desk/domain/session.h"
#include "desk/settlement/ui/groupwidgets.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/dialogmessages.h"

namespace lume::desk::settlement {

// Gathers open stays in a second list and merges their bills under one main stay. m_open and
// m_merge hold the data and the tables mirror them row for row, so a table row serves as list
// index; each move changes the lists and then calls refill(). The main stay is remembered by key,
// because rows shift, and follows the row selected in the merge table. Open stays are read once,
// on construction, and merge() passes the gathered ones to mergeBills().
MergeBillsWindow::MergeBillsWindow(const Session& session, const QStringList& presetRooms, QWidget* parent)
    : QDialog(parent), m_session(session), m_presetRooms(presetRooms)
{
    setObjectName(QStringLiteral("TFcthb"));
    setWindowTitle(QStringLiteral("合并账单"));

    openList = stayTable(QStringLiteral("lvKt"), QStringLiteral("桌台"), this);
    mergeList = stayTable(QStringLiteral("lvHb"), QStringLiteral("餐台"), this);
    roomField = new QLineEdit(this);
    roomField->setObjectName(QStringLiteral("esph"));
    mainBillField = new QLineEdit(this);
    mainBillField->setObjectName(QStringLiteral("ezdh"));
    mainBillField->setReadOnly(true);
    addButton = namedButton("but_tjh", QStringLiteral(">>"), this);
    backButton = namedButton("but_cf", QStringLiteral("<<"), this);
    confirmButton = namedButton("but_hb", QStringLiteral("确定[F9]"), this);
    auto* but_qx = namedButton("but_qx", QStringLiteral("取消[Esc]"), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("正在消费的桌台"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("合并区（合并的桌台将有主客结帐）"), this), 0, 2);
    grid->addWidget(openList, 1, 0);
    auto* moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(addButton);
    moves->addWidget(backButton);
    moves->addStretch();
    grid->addLayout(moves, 1, 1);
    grid->addWidget(mergeList, 1, 2);
    auto* find = new QHBoxLayout;
    find->addWidget(new QLabel(QStringLiteral("指定餐台编号(&Q)："), this));
    find->addWidget(roomField);
    grid->addLayout(find, 2, 0);
    auto* main = new QHBoxLayout;
    main->addWidget(new QLabel(QStringLiteral("合并后主单号："), this));
    main->addWidget(mainBillField);
    main->addWidget(confirmButton);
    main->addWidget(but_qx);
    grid->addLayout(main, 2, 2);

    connect(addButton, &QPushButton::clicked, this, &MergeBillsWindow::moveToMerge);
    connect(backButton, &QPushButton::clicked, this, &MergeBillsWindow::moveBack);
    connect(confirmButton, &QPushButton::clicked, this, &MergeBillsWindow::merge);
    connect(but_qx, &QPushButton::clicked, this, &QDialog::reject);
    connect(openList, &QTableWidget::cellDoubleClicked, this, &MergeBillsWindow::moveToMerge);
    connect(mergeList, &QTableWidget::cellDoubleClicked, this, &MergeBillsWindow::moveBack);
    // Selecting a merge row makes it the main stay; when no row is current, the main stay is left
    // alone.
    connect(mergeList, &QTableWidget::itemSelectionChanged, this, [this] {
        if (mergeList->currentRow() >= 0) setMain(mergeList->currentRow());
    });
    openList->installEventFilter(this);
    mergeList->installEventFilter(this);
    roomField->installEventFilter(this);

    // After a failed read the open list is simply empty. refill() must still run, as it is what
    // disables the confirm button.
    try {
        m_open = mergeableStays(m_session.db);
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
    }
    refill();
}

void MergeBillsWindow::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The presets are copied and cleared first, so showing the window again does not move them a
    // second time. Each move shortens m_open, hence the fresh row lookup per room. The first room
    // found becomes the main stay.
    const QStringList rooms = m_presetRooms;
    m_presetRooms.clear();
    for (const QString& room : rooms) {
        roomField->setText(room);
        const int row = rowOfRoom(m_open, room);
        if (row < 0) continue;
        openList->selectRow(row);
        moveToMerge();
    }
    roomField->setFocus();
    roomField->selectAll();
}

void MergeBillsWindow::keyPressEvent(QKeyEvent* e)
{
    // Escape is left to QDialog, which rejects the window.
    if (!pressForKey(e, {{Qt::Key_F9, confirmButton}})) QDialog::keyPressEvent(e);
}

bool MergeBillsWindow::eventFilter(QObject* watched, QEvent* e)
{
    // Enter leads the keyboard round: from the room box findRoom() goes to the open list, and a
    // second Enter there moves the stay and returns to the box.
    if (!isEnterPress(e)) return QDialog::eventFilter(watched, e);
    if (watched == openList) moveToMerge();
    else if (watched == mergeList) moveBack();
    else if (watched == roomField) findRoom();
    else return QDialog::eventFilter(watched, e);
    return true;
}

void MergeBillsWindow::moveToMerge()
{
    const int row = openList->currentRow();
    // A current row alone is not enough: something must also be selected, so a stay the operator
    // sees unmarked is not moved.
    if (row < 0 || row >= m_open.size() || openList->selectedItems().isEmpty()) return;
    m_merge.append(m_open.takeAt(row));
    // The first stay to arrive becomes the main one, and later arrivals do not change that.
    if (m_merge.size() == 1) m_mainKey = m_merge.first().stayKey;
    refill();
    roomField->setFocus();
    roomField->selectAll();
}

void MergeBillsWindow::moveBack()
{
    const int row = mergeList->currentRow();
    if (row < 0 || row >= m_merge.size()) return;
    const GroupStay taken = m_merge.takeAt(row);
    m_open.append(taken);
    // The main stay leaving the area hands over to the first row left.
    if (taken.stayKey == m_mainKey || row == 0) m_mainKey = m_merge.isEmpty() ? QString() : m_merge.first().stayKey;
    refill();
    // Selecting row 0 also reaches setMain() through the selection signal. With A, B and C in the
    // area and B selected as main, moving B back leaves A as the main stay.
    if (!m_merge.isEmpty()) {
        mergeList->setFocus();
        mergeList->selectRow(0);
    }
}

// Only marks the stay and does not move it; a room that is not in the open list changes nothing.
void MergeBillsWindow::findRoom()
{
    const int row = rowOfRoom(m_open, roomField->text());
    if (row < 0) return;
    openList->selectRow(row);
    openList->scrollToItem(openList->item(row, 1));
    openList->setFocus();
}

// The key is what mergeBills() receives; the room is only what the operator sees.
void MergeBillsWindow::setMain(int mergeRow)
{
    if (mergeRow < 0 || mergeRow >= m_merge.size()) return;
    m_mainKey = m_merge[mergeRow].stayKey;
    mainBillField->setText(m_merge[mergeRow].room);
}

void MergeBillsWindow::refill()
{
    // Refilling disturbs the selection. With signals on, the merge table could call setMain()
    // halfway through and change the main stay.
    const QSignalBlocker a(openList);
    const QSignalBlocker b(mergeList);
    showStays(openList, m_open);
    showStays(mergeList, m_merge);
    openList->clearSelection();
    openList->setCurrentCell(-1, -1);
    mergeList->setCurrentCell(-1, -1);
    QString mainRoom;
    for (const GroupStay& s : m_merge)
        if (s.stayKey == m_mainKey) mainRoom = s.room;
    mainBillField->setText(mainRoom);
    confirmButton->setEnabled(m_merge.size() >= 2);
}

// A refusal or failure keeps the window open with both lists as they were. The refusal's own text
// is preferred; the general messages are used when it is empty.
void MergeBillsWindow::merge()
{
    if (m_merge.size() < 2) return;
    if (!askYesNo(billGroupMsg::ConfirmMerge)) return;
    const WriteOutcome out = mergeBills(m_session, m_merge, m_mainKey);
    if (!out.ok()) {
        // another station's settlement or merge meanwhile: the operator reloads
        if (!out.refusal.isEmpty())
            showInfo(out.refusal);
        else
            showError(out.result == WriteOutcome::Refused ? billGroupMsg::SettledMeanwhile : billGroupMsg::Failed);
        return;
    }
    accept();
}

} // namespace lume::desk::settlement
