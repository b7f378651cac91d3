// Item picker.
#include "foundation/ui/itempicker.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/db/datacontrol.h"
#include "foundation/ui/bandedpaint.h"
#include "foundation/ui/rownumberheader.h"
#include "foundation/ui/rowsmodel.h"
#include "foundation/ui/selectedrowgrid.h"
#include "foundation/ui/widgetparts.h"

namespace lume {

// Lets the user search for one item and writes the chosen row's fields into the caller's
// PickerResult. Each change of the search text runs reload(), which asks the caller's search
// function for rows, refreshes the count and selects the first row. Enter in the search box, F9, a
// double click or the button lead to confirm(), which copies the current row and closes. The
// result is held by reference, so it must outlive the window.
ItemPicker::ItemPicker(ItemSearch search, PickerResult& result, QWidget* parent)
    : QDialog(parent), m_search(std::move(search)), m_result(result)
{
    setObjectName(QStringLiteral("Tfcpzlcx"));
    setWindowTitle(QStringLiteral("消费项目清单"));
    // Emptied at once, so that leaving by the close box shows the caller an empty code and name.
    m_result.PickedItemCode.clear();
    m_result.PickedItemName.clear();
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("编码、名称、条码："), this));
    searchEdit = new QLineEdit(this);
    searchEdit->setObjectName(QStringLiteral("Edit1"));
    top->addWidget(searchEdit, 1);
    okButton = namedButton("Button1", QStringLiteral("确定 [F9]"), this);
    top->addWidget(okButton);
    root->addLayout(top);
    m_model = new RowsModel({{QStringLiteral("Cpzl_bm"), QStringLiteral("项目编码")},
                             {QStringLiteral("Cpzl_mc"), QStringLiteral("项目名称")},
                             {QStringLiteral("Cpzl_lx"), QStringLiteral("所属类型")},
                             {QStringLiteral("Cpzl_jjdw"), QStringLiteral("计价单位")},
                             {QStringLiteral("Cpzl_dwjg"), QStringLiteral("标准价"), ColumnFormat::Amount}},
                            this);
    grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("cxGrid1"));
    RowNumberHeader::install(grid);
    grid->setVerticalScrollBar(new BandedScrollBar(Qt::Vertical, grid));
    grid->setModel(m_model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid->setItemDelegate(new SelectedRowTextDelegate(grid));
    root->addWidget(grid, 1);
    countLabel = new QLabel(QStringLiteral("菜品数:0"), this);
    countLabel->setObjectName(QStringLiteral("LblCount"));
    root->addWidget(countLabel);
    resize(560, 420);

    connect(searchEdit, &QLineEdit::textChanged, this, &ItemPicker::reload);
    connect(okButton, &QPushButton::clicked, this, &ItemPicker::confirm);
    connect(grid, &QTableView::doubleClicked, this, &ItemPicker::confirm);
    // The filter sees keys before these widgets handle them, so F9 confirms whichever of the three
    // has the focus.
    for (QWidget* w : std::initializer_list<QWidget*>{searchEdit, grid, okButton}) w->installEventFilter(this);
    // Runs last because reload() uses the search box, model, grid and count label made above.
    reload();
    searchEdit->setFocus();
}

void ItemPicker::reload()
{
    try {
        m_model->setPagedRows(m_search(searchEdit->text()));
    } catch (const DbError&) {
        m_model->clear();   // a list that cannot be read stays empty
    }
    countLabel->setText(QStringLiteral("菜品数:%1").arg(m_model->totalRows()));
    // With a first row selected, typing and pressing Enter takes the top match without touching
    // the grid.
    if (m_model->rowCount() > 0) grid->selectRow(0);
}

void ItemPicker::confirm()
{
    // With an empty list nothing is copied but the window still accepts, so callers should judge
    // by the picked code, not by the dialog's return value.
    if (m_model->rowCount() > 0) {
        // A grid without a current row falls back to row 0, which exists because the list is not
        // empty here.
        const int row = grid->currentIndex().isValid() ? grid->currentIndex().row() : 0;
        const ResultRows& rows = m_model->rows();
        m_result.PickedItemCode = rows.text(row, QStringLiteral("Cpzl_bm")).trimmed();
        m_result.PickedItemName = rows.text(row, QStringLiteral("Cpzl_mc")).trimmed();
        m_result.PickedItemUnit = rows.text(row, QStringLiteral("Cpzl_jjdw")).trimmed();
        m_result.PickedItemCategory = rows.text(row, QStringLiteral("Cpzl_lx")).trimmed();
    }
    accept();
}

bool ItemPicker::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Enter counts only in the search box. Returning true consumes the key, so neither the
        // edit nor the dialog acts on it again.
        if (k->key() == Qt::Key_F9 || (watched == searchEdit && isEnterPress(e))) {
            confirm();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void ItemPicker::keyPressEvent(QKeyEvent* e)
{
    // No cancel key: only the close box leaves without a choice.
    if (e->key() == Qt::Key_Escape) return;
    // Serves F9 when the key reaches the dialog itself rather than one of the filtered widgets.
    if (e->key() == Qt::Key_F9) {
        confirm();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace lume
