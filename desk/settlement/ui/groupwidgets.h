// Small pieces the bill-group windows share: a stay list's table and rows.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "desk/settlement/billgroups.h"
#include "foundation/base/money.h"
#include "foundation/ui/widgetparts.h"

class QTableWidget;
class QWidget;

class QLabel;

namespace lume::desk::settlement {

// A read-only single-row-selection table with the hidden stay key, room
// number, room name and arrival; `roomHeader` names the room columns' kind.
QTableWidget* stayTable(const QString& objectName, const QString& roomHeader, QWidget* parent);
// Fills the table with `stays`.
void showStays(QTableWidget* table, const QList<GroupStay>& stays);
// The row whose room number equals `room` ignoring case, or -1.
int rowOfRoom(const QList<GroupStay>& stays, const QString& room);

// Shows `total`, one payment method's lines, on its label, bold while it is
// not zero.
void showMethodTotal(QLabel* label, Money total);

} // namespace lume::desk::settlement
