// The settled lines of the bill chosen in a bill list, below the list: the
// title (LblTitle), the grid (cxGridDBTableView1) and its footer.
#pragma once

#include <QSqlDatabase>
#include <QString>

class QBoxLayout;
class QLabel;
class QTableWidget;
class QWidget;

namespace lume::desk {

struct SettledLinesView {
    QLabel* title = nullptr;
    QTableWidget* grid = nullptr;
    QLabel* footer = nullptr;

    // Adds the three to `layout`; the grid stretches by `stretch`.
    static SettledLinesView addTo(QBoxLayout* layout, QWidget* parent, int stretch);
    // The lines of `bill` titled "［账单：<bill> 消费明细］"; a database
    // error leaves the view as it was.
    void show(const QSqlDatabase& db, const QString& bill) const;
    // No lines, under `titleText`.
    void clear(const QString& titleText) const;
};

} // namespace lume::desk
