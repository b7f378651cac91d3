// Whether a grid shows its texts whole: the captions and the cell texts of
// the rows in view that are wider than their column, as the grid's own font
// measures them.
#pragma once

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStringList>
#include <QTableView>

namespace lume::test {

// "caption: text" for every text cut off; empty when all show whole.
inline QStringList cutTexts(const QTableView& grid)
{
    QStringList cut;
    const QAbstractItemModel* model = grid.model();
    const QHeaderView* header = grid.horizontalHeader();
    for (int c = 0; c < model->columnCount(); ++c) {
        if (grid.isColumnHidden(c)) continue;
        const QString caption = model->headerData(c, Qt::Horizontal).toString();
        // The header draws its caption with its own margins around it.
        if (header->fontMetrics().horizontalAdvance(caption) > header->sectionSize(c)) cut << caption;
        for (int r = 0; r < model->rowCount(); ++r) {
            const QString text = model->index(r, c).data().toString();
            if (grid.fontMetrics().horizontalAdvance(text) >= grid.columnWidth(c)) cut << caption + QStringLiteral(": ") + text;
        }
    }
    return cut;
}

} // namespace lume::test
