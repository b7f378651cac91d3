// The vertical header of a long grid, numbering its rows.
#pragma once

#include <QHeaderView>

class QTableView;

namespace lume {

// Numbers the rows as the model's header data gives them, and sizes itself by
// its first and last sections only: numbers grow with the row, so the last
// is the widest, where the stock header measures two hundred sections each
// time rows come or go.
class RowNumberHeader : public QHeaderView {
public:
    explicit RowNumberHeader(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // Gives `grid` such a header in place of its own, keeping its row height.
    static void install(QTableView* grid);
};

} // namespace lume
