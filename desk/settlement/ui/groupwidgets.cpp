// Stay tables of the bill-group windows and the small controls the
// settlement's dialogs share.
#include "desk/settlement/ui/groupwidgets.h"
#include "foundation/base/clock.h"
#include "foundation/ui/amountfield.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace lume::desk::settlement {

QTableWidget* stayTable(const QString& objectName, const QString& roomHeader, QWidget* parent)
{
    auto* t = new QTableWidget(0, 4, parent);
    t->setObjectName(objectName);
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

int rowOfRoom(const QList<GroupStay>& stays, const QString& room)
{
    for (int r = 0; r < stays.size(); ++r)
        if (stays[r].room.compare(room.trimmed(), Qt::CaseInsensitive) == 0) return r;
    return -1;
}

bool isEnterPress(const QEvent* e)
{
    if (e->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(e)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

QPushButton* namedButton(const char* objectName, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(objectName));
    b->setAutoDefault(false);
    return b;
}

QTableWidget* readOnlyGrid(const QStringList& headers, QWidget* parent)
{
    auto* t = new QTableWidget(0, int(headers.size()), parent);
    t->setHorizontalHeaderLabels(headers);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    return t;
}

QLineEdit* amountBox(const char* objectName, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(objectName));
    limitToAmount(e);
    return e;
}

bool confirmOnF9(const QKeyEvent* e, QPushButton* confirm)
{
    if (e->key() != Qt::Key_F9) return false;
    if (confirm->isEnabled()) confirm->click();
    return true;
}

void addToMethodTotal(QLabel* label, Money amount)
{
    if (!label) return;
    const Money total = Money::parse(label->text()) + amount;
    label->setText(total.toString());
    QFont f = label->font();
    f.setBold(!total.isZero());
    label->setFont(f);
}

} // namespace lume::desk::settlement
