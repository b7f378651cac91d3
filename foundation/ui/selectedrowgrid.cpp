// The look of the desk's read-only grids.
#include "foundation/ui/selectedrowgrid.h"

#include <QHeaderView>
#include <QPalette>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>

#include "foundation/ui/widgetparts.h"

namespace lume {

QColor SelectedRowDelegate::selectionColour()
{
    // a colour value of the old grids is blue-green-red: 0xBBA523 is red 0x23, green 0xA5, blue 0xBB
    const int value = 12297507;
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

void SelectedRowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->state & QStyle::State_Selected) {
        option->font.setBold(true);
        option->palette.setColor(QPalette::Highlight, selectionColour());
        option->palette.setColor(QPalette::HighlightedText, Qt::white);
        option->backgroundBrush = selectionColour();
    }
}

QTableView* makeGrid(QWidget* parent, const QString& name, QStandardItemModel* model)
{
    auto* v = new QTableView(parent);
    v->setObjectName(name);
    v->setModel(model);
    v->setItemDelegate(new SelectedRowDelegate(v));
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->verticalHeader()->hide();
    v->setShowGrid(true);
    keepColumnTextsWhole(v, true);
    return v;
}

} // namespace lume
