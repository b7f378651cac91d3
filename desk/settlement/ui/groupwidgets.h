// Small pieces the bill-group and payment windows share: a stay list's table
// and rows, a method's total, a typed amount refused at its box.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "desk/settlement/billgroups.h"
#include "foundation/base/money.h"
#include "foundation/base/typedtext.h"
#include "foundation/ui/widgetparts.h"

class QTableWidget;
class QWidget;

class QLabel;
class QLineEdit;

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

// The amount typed in `box`, shown under `caption`, by the one amount
// parser; a blank is nothing, and `notice` is the window's own message for
// text that is no amount.
TypedTextProblem typedBoxAmount(const QLineEdit* box, const QString& caption, Money* amount,
                                const QString& notice = QString());
// Whether `problem` lets the amount typed in `box` go on; else it says why
// and puts the focus on the box, its text selected.
bool amountAccepted(const TypedTextProblem& problem, QLineEdit* box);

} // namespace lume::desk::settlement
