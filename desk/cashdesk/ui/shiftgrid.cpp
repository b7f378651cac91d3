// The grids and operator box of the cash-desk windows.
#include "desk/cashdesk/ui/shiftgrid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>

namespace lume::desk::cashdesk {

// Makes the grids and the operator box for the cash-desk windows. A grid starts with its columns
// and no rows, and fillGrid may be called on it repeatedly, each time fitting the row count to the
// new list.
QTableWidget* shiftGrid(const char* name, const QStringList& captions, QWidget* parent)
{
    auto* g = new QTableWidget(0, captions.size(), parent);
    g->setObjectName(QLatin1String(name));
    g->setHorizontalHeaderLabels(captions);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setStyleSheet(QStringLiteral(
        "QTableWidget::item:selected { background: rgb(35,165,187); color: white; font-weight: bold; }"));
    return g;
}

void fillGrid(QTableWidget* grid, const ShiftList& list)
{
    // The rows must exist before items are set in them; a shorter list drops the surplus rows
    // here.
    grid->setRowCount(list.rows.size());
    for (int r = 0; r < list.rows.size(); ++r) {
        grid->setVerticalHeaderItem(r, new QTableWidgetItem(QString::number(r + 1)));
        // Stops at the narrower of row and grid: five texts in a four-column grid show the first
        // four.
        for (int c = 0; c < list.rows[r].size() && c < grid->columnCount(); ++c)
            grid->setItem(r, c, new QTableWidgetItem(list.rows[r][c]));
    }
}

QComboBox* operatorBox(const QStringList& codes, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("comyg"));
    box->addItems(codes);
    // Must follow addItems, because filling an empty box selects its first entry.
    box->setCurrentIndex(-1);
    return box;
}

} // namespace lume::desk::cashdesk
