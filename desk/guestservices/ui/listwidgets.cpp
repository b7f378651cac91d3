// The guest-services windows' grids and preset menus.
#include "desk/guestservices/ui/listwidgets.h"

#include <QAction>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>
#include <QToolButton>

#include "foundation/base/messageservice.h"
#include "foundation/report/spreadsheetexport.h"

namespace lume::desk {

QTableWidget* listGrid(const char* objectName, const QStringList& headers, QWidget* parent)
{
    auto* g = new QTableWidget(0, int(headers.size()), parent);
    g->setObjectName(QLatin1String(objectName));
    g->setHorizontalHeaderLabels(headers);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setStyleSheet(QStringLiteral(
        "QTableWidget::item:selected { background: rgb(35,165,187); color: white; font-weight: bold; }"));
    return g;
}

QString exportGrid(QWidget* parent, const QTableWidget* grid, const std::function<QString(const QString&)>& chooser,
                   const QString& offered, const QString& filter, const QSet<int>& numberColumns)
{
    const QString path = chooser ? chooser(offered) : QFileDialog::getSaveFileName(parent, QString(), offered, filter);
    if (path.isEmpty()) return {};
    QList<int> columns;
    for (int c = 0; c < grid->columnCount(); ++c) columns << c;
    const report::SpreadsheetResult r = report::exportModel(path, *grid->model(), columns, numberColumns);
    if (!r.ok) {
        showError(r.error);
        return {};
    }
    return r.path;
}

void addPresetMenu(QToolButton* button, const std::function<void(DatePreset)>& apply)
{
    button->setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(button);
    const QStringList captions = {QStringLiteral("今天"),     QStringLiteral("昨天"), QStringLiteral("前天"),
                                  QStringLiteral("最近七天"), QStringLiteral("最近一月"), QStringLiteral("本月"),
                                  QStringLiteral("上月"),     QStringLiteral("所有时间")};
    for (int i = 0; i < captions.size(); ++i) {
        QAction* a = menu->addAction(captions[i]);
        a->setObjectName(QStringLiteral("chx%1").arg(i + 1));
        QObject::connect(a, &QAction::triggered, button, [apply, i] { apply(DatePreset(i)); });
    }
    button->setMenu(menu);
}

} // namespace lume::desk
