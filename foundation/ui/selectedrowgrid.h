// The look of the desk's read-only grids: whole rows selected, the selected
// row bold in white on the grids' selection colour.
#pragma once

#include <QColor>
#include <QString>
#include <QStyledItemDelegate>

class QStandardItemModel;
class QTableView;
class QWidget;

namespace lume {

// Draws the cells of the selected row bold in white on the grids' selection colour.
class SelectedRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static QColor selectionColour();   // the colour value 12297507 (BBA523)
protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// The same look for grids of plain texts, each cell's text drawn once: the
// style lays every text out twice over (to place it, then to elide it),
// which is most of what painting a long list costs. A cell with an icon, a
// check box or a background of its own is drawn by the style.
class SelectedRowTextDelegate : public SelectedRowDelegate {
public:
    using SelectedRowDelegate::SelectedRowDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// A read-only grid of whole rows over `model` with the selected-row look.
QTableView* makeGrid(QWidget* parent, const QString& name, QStandardItemModel* model);

} // namespace lume
