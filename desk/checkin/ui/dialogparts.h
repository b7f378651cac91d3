// Pieces the check-in's dialogs share: telling the user an outcome and the
// read-only list grids.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "desk/checkin/registration.h"
#include "foundation/ui/widgetparts.h"

class QDialog;
class QStandardItemModel;
class QTableView;
class QWidget;

namespace lume::desk::checkin {

// Shows the outcome's message (an error box for "err", else an information
// box; its caption or "提示") and focuses the control it names in `window`.
void tellOutcome(QWidget* window, const Outcome& outcome);

// Runs `action`; a database error it meets is shown as an error box (the
// action stops there) and gives false.
bool runGuarded(const std::function<void()>& action);

// A read-only grid of whole rows with the desk's selected-row look; a
// numbered grid shows each row's number, from 1, beside it.
QTableView* makeListGrid(QWidget* parent, const QString& name, const QStringList& headers, bool numbered);
// Replaces the grid's rows and makes the first one current.
void fillGrid(QTableView* grid, const QList<QStringList>& rows);
// The row the grid's cursor is on, -1 when it has none.
int currentRow(const QTableView* grid);
// The footer under a list: "共N条记录".
QString recordCount(int rows);

} // namespace lume::desk::checkin
