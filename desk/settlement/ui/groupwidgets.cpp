// Stay tables of the bill-group windows and the small controls the
// settlement's dialogs share.
#include "desk/settlement/ui/groupwidgets.h"
#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

namespace lume::desk::settlement {

// The table starts with no rows; showStays() fills it in the same column order. The stay key is
// hidden but still present in column 0, so a row can be traced back to its stay.
QTableWidget* stayTable(const QString& objectName, const QString& roomHeader, QWidget* parent)
{
    auto* t = new QTableWidget(0, 4, parent);
    t->setObjectName(objectName);
    // The room columns are named by joining the given word with a suffix: "房间" gives "房间编号" and
    // "房间名称".
    t->setHorizontalHeaderLabels({QStringLiteral("开台流水号"), roomHeader + QStringLiteral("编号"),
                                  roomHeader + QStringLiteral("名称"), QStringLiteral("进店时间")});
    t->setColumnHidden(0, true);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// Stay r goes to row r, so an index from rowOfRoom() on the same list is also the table row.
// Setting the row count first creates the rows and drops those of a longer earlier list.
void showStays(QTableWidget* table, const QList<GroupStay>& stays)
{
    table->setRowCount(int(stays.size()));
    for (int r = 0; r < stays.size(); ++r) {
        const GroupStay& s = stays[r];
        const QStringList cells = {s.stayKey, s.room, s.roomName,
                                   dateTimeText(s.arrival)};
        for (int c = 0; c < cells.size(); ++c) table->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
}

// Only the searched text is trimmed, not the stored numbers: " a101 " finds "A101". The first
// match wins if a number occurs twice.
int rowOfRoom(const QList<GroupStay>& stays, const QString& room)
{
    for (int r = 0; r < stays.size(); ++r)
        if (stays[r].room.compare(room.trimmed(), Qt::CaseInsensitive) == 0) return r;
    return -1;
}

// A null label is accepted, so a caller need not check for a method that has no label. The font is
// copied, changed and set again because QLabel hands it out as read-only; both bold and normal are
// set, so a total returning to zero loses its bold.
void showMethodTotal(QLabel* label, Money total)
{
    if (!label) return;
    label->setText(total.toString());
    QFont f = label->font();
    f.setBold(!total.isZero());
    label->setFont(f);
}

// Only parses: it shows no message and moves no focus. The result is meant for amountAccepted(),
// which does both, so several boxes can be parsed before any of them is complained about.
TypedTextProblem typedBoxAmount(const QLineEdit* box, const QString& caption, Money* amount, const QString& notice)
{
    return checkTypedAmount({caption, box->text(), box->objectName(), false, false, 2, notice}, amount);
}

// Callers should stop at the first false, since each refusal shows its own message and takes the
// focus.
bool amountAccepted(const TypedTextProblem& problem, QLineEdit* box)
{
    if (problem.ok()) return true;
    showInfo(problem.message);
    box->setFocus();
    box->selectAll();
    return false;
}

} // namespace lume::desk::settlement
