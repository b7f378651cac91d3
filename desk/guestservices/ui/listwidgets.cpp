// The guest-services windows' grids and preset menus.
#include "desk/guestservices/ui/listwidgets.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QToolButton>

#include "foundation/ui/listwindow.h"

namespace lume::desk {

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

QString exportGrid(QWidget* parent, const QTableWidget* grid, const std::function<QString(const QString&)>& chooser,
                   const QString& offered, const QString& filter, const QSet<int>& numberColumns)
{
    Q_UNUSED(filter);
    return exportModelAs(parent, *grid->model(), chooser, offered, {}, numberColumns);
}

void addPresetMenu(QToolButton* button, const std::function<void(DatePreset)>& apply)
{
    lume::addPresetMenu(button, allPresets(), apply);
}

} // namespace lume::desk
