// The settled lines below a bill list.
#include "desk/accounts/ui/settledlinesview.h"

#include <QBoxLayout>
#include <QLabel>
#include <QTableWidget>

#include "desk/accounts/debtlist.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk {

// Builds and fills a title, a read-only grid and a footer that show one bill's settled lines.
// addTo creates the widgets and returns plain pointers to them, so copies of the struct drive the
// same widgets, which belong to their Qt parent. It has to run before show or clear, since both
// dereference those pointers unchecked.
SettledLinesView SettledLinesView::addTo(QBoxLayout* layout, QWidget* parent, int stretch)
{
    SettledLinesView v;
    v.title = new QLabel(parent);
    v.title->setObjectName(QStringLiteral("LblTitle"));
    layout->addWidget(v.title);
    // The order here must match the cells list in show, which fills columns by position.
    const QStringList headers = {QStringLiteral("餐台名称"), QStringLiteral("消费项目"), QStringLiteral("单位"),
                                 QStringLiteral("单价"),     QStringLiteral("打折比例"), QStringLiteral("数量"),
                                 QStringLiteral("金额"),     QStringLiteral("项目类型")};
    v.grid = new QTableWidget(0, headers.size(), parent);
    v.grid->setObjectName(QStringLiteral("cxGridDBTableView1"));
    v.grid->setHorizontalHeaderLabels(headers);
    v.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v.grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    v.grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // the focused cell bold in white on teal
    v.grid->setStyleSheet(QStringLiteral(
        "QTableWidget::item:selected { background: rgb(35,165,187); color: white; font-weight: bold; }"));
    layout->addWidget(v.grid, stretch);
    v.footer = new QLabel(QStringLiteral("记录数:0"), parent);
    v.footer->setObjectName(QStringLiteral("lineFooter"));
    layout->addWidget(v.footer);
    return v;
}

void SettledLinesView::show(const QSqlDatabase& db, const QString& bill) const
{
    // Read into a local list before any widget is touched, so a failed query leaves the previous
    // bill's title, rows and totals together.
    QList<accounts::SettledLine> found;
    try {
        found = accounts::settledLinesOf(db, bill);
    } catch (const DbError&) {
        return;
    }
    // Rows must exist before setItem, which ignores a row outside the table.
    grid->setRowCount(found.size());
    int64_t thousandths = 0;
    Money amount;
    for (int i = 0; i < found.size(); ++i) {
        const accounts::SettledLine& l = found[i];
        const QStringList cells = {l.room,     l.item,     l.unit,     l.price.toString(), l.discountRate,
                                   l.quantity, l.amount.toString(), l.category};
        // The grid takes ownership of each item and deletes the one it replaces.
        for (int c = 0; c < cells.size(); ++c) grid->setItem(i, c, new QTableWidgetItem(cells[c]));
        int64_t q = 0;
        // Quantities add up as whole thousandths, avoiding floating-point drift: 1.5 and 2 give
        // 1500 + 2000 = 3500. One that doesn't parse still shows in its row but adds nothing.
        if (parseScaledDecimal(l.quantity, 3, &q)) thousandths += q;
        amount += l.amount;
    }
    footer->setText(QStringLiteral("记录数:") + QString::number(found.size()) + QStringLiteral("    数量:")
                    + formatScaledDecimal(thousandths, 3) + QStringLiteral("    金额:") + amount.toString());
    title->setText(QStringLiteral("［账单：") + bill + QStringLiteral(" 消费明细］"));
}

void SettledLinesView::clear(const QString& titleText) const
{
    // Dropping the rows deletes their items; the column headers stay.
    grid->setRowCount(0);
    title->setText(titleText);
}

} // namespace lume::desk
