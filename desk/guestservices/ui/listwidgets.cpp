// The guest-services dialogs' list grids.
#include "desk/guestservices/ui/listwidgets.h"

#include <QHeaderView>
#include <QTableWidget>

#include "foundation/ui/listwindow.h"

namespace lume::desk {

// Builds an empty grid with one column per header, to be filled by the caller. Selection is
// limited to one whole row, so callers can treat the current row as the chosen record.
QTableWidget* listGrid(const char* objectName, const QStringList& headers, QWidget* parent)
{
    auto* g = new QTableWidget(0, int(headers.size()), parent);
    g->setObjectName(QLatin1String(objectName));
    g->setHorizontalHeaderLabels(headers);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setStyleSheet(selectedRowStyle(QStringLiteral("QTableWidget")));
    return g;
}

} // namespace lume::desk
