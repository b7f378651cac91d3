// The vertical header of row numbers.
#include "foundation/ui/rownumberheader.h"

#include <QTableView>

namespace lume {

RowNumberHeader::RowNumberHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {}

QSize RowNumberHeader::sizeHint() const
{
    const int n = count();
    if (n == 0) return QHeaderView::sizeHint();
    return sectionSizeFromContents(0).expandedTo(sectionSizeFromContents(n - 1));
}

void RowNumberHeader::install(QTableView* grid)
{
    auto* header = new RowNumberHeader(grid);
    // as the grid's own header: a click selects the row, the current one is marked
    header->setSectionsClickable(true);
    header->setHighlightSections(true);
    header->setDefaultSectionSize(grid->verticalHeader()->defaultSectionSize());
    grid->setVerticalHeader(header);
}

} // namespace lume
