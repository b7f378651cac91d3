// Small pieces the bill-group windows share: a stay list's table and rows,
// their buttons and the confirm key.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "desk/settlement/billgroups.h"
#include "foundation/base/money.h"

class QEvent;
class QKeyEvent;
class QLineEdit;
class QPushButton;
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

// Whether `e` is a press of Enter or Return.
bool isEnterPress(const QEvent* e);
// A button that Enter in another control does not press.
QPushButton* namedButton(const char* objectName, const QString& text, QWidget* parent);
// A read-only grid selecting whole rows, with `headers` as its columns.
QTableWidget* readOnlyGrid(const QStringList& headers, QWidget* parent);

// An amount box: digits and one point, at most two decimals.
QLineEdit* amountBox(const char* objectName, QWidget* parent);

// F9, from any control of a window, presses `confirm` while it is enabled;
// true when the key was F9.
bool confirmOnF9(const QKeyEvent* e, QPushButton* confirm);

// Adds `amount` to the label that totals one payment method's lines, drawn
// bold while it is not zero.
void addToMethodTotal(QLabel* label, Money amount);

} // namespace lume::desk::settlement
