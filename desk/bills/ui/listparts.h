// Parts the bills area's list windows share: the period boxes with their
// date-preset menu, bills shown on a rows model, the export of a model into
// a spreadsheet and the windows' keys.
#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

#include "desk/accounts/debtlist.h"
#include "desk/bills/billqueries.h"
#include "foundation/ui/listwindow.h"
#include "foundation/ui/rowsmodel.h"

class QDialog;
class QKeyEvent;
class QPushButton;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace lume::desk::bills {

// DateBegin/TimeBegin, DateEnd/TimeEnd (00:00:00 and 23:59:59 at first),
// captioned, into `row`, and the search button BtnFind, placed by the window,
// whose menu sets the dates by a preset and searches; `search` runs the query.
PeriodBox addPeriodControls(QWidget* owner, QHBoxLayout* row, const QString& beginCaption, const QString& endCaption,
                            std::function<void()> search);
// The last moment the period shows.
QDateTime periodEnd(const PeriodBox& period);

// The top of a query window: a tool row with 导出 (exportButton), then the search
// row with the period ("起始时间：", "结束时间：") that the window goes on
// filling; the search button is added by the window where it wants it.
struct QueryTop {
    QPushButton* exportButton = nullptr;
    QHBoxLayout* searchRow = nullptr;
    PeriodBox period;
};
QueryTop addQueryTop(QWidget* owner, QVBoxLayout* root, std::function<void()> search);

// A bill's value under its column's name (zdjl_zdh …): amounts as Money
// texts, times as QDateTime, the guests as a number.
QVariant billValue(const BillRow& bill, const QString& field);
// Shows the bills in `model`, each column read by its field's name.
void showBills(RowsModel& model, const QList<BillRow>& bills);

// Asks where to export (the chooser, or a save dialog), then writes every
// column and row of `model`, its amounts and counts as numbers. The file
// written, empty when none was (a failure is shown).
QString exportRows(QWidget* parent, const std::function<QString(const QString&)>& chooser, const QString& offered,
                   const RowsModel& model);

// The keys every window of the area shares: F9 presses `confirm` (when
// given), Esc closes, Enter runs nothing of its own (the boxes and grids
// handle it). True when the key was one of them.
bool handleWindowKey(QDialog* window, QKeyEvent* event, QPushButton* confirm = nullptr);

} // namespace lume::desk::bills
