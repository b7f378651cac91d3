// Catalogue page and category dialogs.
#include "settings/catalogue/ui/cataloguepage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/bandedpaint.h"
#include "foundation/ui/dialogmessages.h"
#include "foundation/ui/listwindow.h"
#include "foundation/ui/modalwindow.h"
#include "foundation/ui/rowsmodel.h"
#include "foundation/ui/widgetparts.h"
#include "hotel/catalogue/catalogueedits.h"
#include "settings/catalogue/cataloguelists.h"
#include "settings/catalogue/ui/itemeditor.h"
#include "settings/catalogue/ui/itemsreport.h"
#include "foundation/report/reportrenderer.h"
#include "settings/catalogue/ui/notice.h"
#include "settings/catalogue/catalogueedits.h"
#include "settings/domain/asktell.h"
#include "settings/domain/settingssession.h"
#include "settings/listpages/ui/listpage.h"

namespace lume::settings {

namespace cat = hotel::catalogue;

// ---- Category dialogs ------------------------------------------------------------

CategoryDialog::CategoryDialog(SettingsSession& session, bool minor, bool adding, QWidget* parent)
    : RecordDialog(parent), m_session(session), m_minor(minor), m_adding(adding)
{
    // One class serves both kinds of category. `minor` picks the captions and adds the box for the
    // major category; CataloguePage::editCategory later replaces the window title set here, as it
    // knows whether a row is added or changed.
    setObjectName(minor ? QStringLiteral("Tfzjxl") : QStringLiteral("Tfzjdl"));
    setWindowTitle(minor ? QStringLiteral("增加菜品小类") : QStringLiteral("增加菜品大类"));
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(minor ? QStringLiteral("小类信息") : QStringLiteral("大类信息"), this);
    auto* grid = new QGridLayout(group);
    codeEdit = new QLineEdit(group);
    codeEdit->setObjectName(QStringLiteral("Etbh"));
    nameEdit = new QLineEdit(group);
    nameEdit->setObjectName(QStringLiteral("Etmc"));
    grid->addWidget(new QLabel(minor ? QStringLiteral("小类编号") : QStringLiteral("大类编号"), group), 0, 0);
    grid->addWidget(codeEdit, 0, 1);
    grid->addWidget(new QLabel(minor ? QStringLiteral("小类名称") : QStringLiteral("大类名称"), group), 1, 0);
    grid->addWidget(nameEdit, 1, 1);
    // Collects the controls in the order they are filled in: code, name, for a minor category the
    // major one, and last the OK button.
    QList<QWidget*> chain = {codeEdit, nameEdit};
    if (minor) {
        majorBox = new QComboBox(group);
        majorBox->setObjectName(QStringLiteral("CBcpdl"));
        // A failed read does not stop the dialog from opening: the major box stays empty, and save
        // then passes an empty major code.
        try {
            const ResultRows rows = majorCategories(session.db);
            for (int i = 0; i < rows.size(); ++i) {
                majorBox->addItem(rows.text(i, QStringLiteral("cpdl_mc")).trimmed());
                // Kept in step with majorBox: the code at position i belongs to the name at
                // position i, which is how save turns the choice into a code. An entry added to
                // one must be added to the other.
                m_majorCodes << rows.text(i, QStringLiteral("cpdl_bh")).trimmed();
            }
        } catch (const DbError&) {
        }
        grid->addWidget(new QLabel(QStringLiteral("所属大类"), group), 2, 0);
        grid->addWidget(majorBox, 2, 1);
        chain << majorBox;
    }
    root->addWidget(group);
    addOkCancel(root, "BtnOK", QStringLiteral("确定[F9]"), "BtnCancel");
    watchKeys(chain << okButton);
    // A field entered has its text selected.
    for (QLineEdit* e : findChildren<QLineEdit*>()) e->installEventFilter(this);
}

void CategoryDialog::save()
{
    QString major;
    // With nothing chosen the index is -1 and `major` stays empty; judging that is left to the
    // save.
    if (m_minor && majorBox->currentIndex() >= 0) major = m_majorCodes.value(majorBox->currentIndex());
    const cat::EditResult r =
        m_minor ? cataloguechanges::saveMinorCategory(m_session, m_adding, codeEdit->text(), nameEdit->text(), major)
                : cataloguechanges::saveMajorCategory(m_session, m_adding, codeEdit->text(), nameEdit->text());
    endSave(this, r);
}

bool CategoryDialog::eventFilter(QObject* watched, QEvent* e)
{
    // The filter sees the event before the edit does and passes it on, so the edit still handles
    // its focus as usual.
    if (e->type() == QEvent::FocusIn)
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) edit->selectAll();
    return QDialog::eventFilter(watched, e);
}

// ---- Catalogue page --------------------------------------------------------------

CataloguePage::CataloguePage(SettingsSession& session, QWidget* parent)
    : ButtonsPage(session, QStringLiteral("商品信息"), parent)
{
    auto* root = m_root;
    printButton = namedButton("Button4", QStringLiteral("打印"), this);
    exportButton = namedButton("Button5", QStringLiteral("导出"), this);
    // The positions depend on the order of these two calls: print goes in at 3, then export at 4,
    // right behind it.
    m_buttons.row->insertWidget(3, printButton);
    m_buttons.row->insertWidget(4, exportButton);

    // The order in which tabs are added below is a rule of the page: 0 items, 1 major categories,
    // 2 minor categories. The switches in add, edit and remove, the tab change handler and
    // buildCategoryGrids all count on these numbers.
    tabs = new BandedTabWidget(this);
    tabs->setObjectName(QStringLiteral("cxPageControl1"));
    root->addWidget(tabs, 1);

    // Items tab.
    auto* itemsTab = new QWidget(tabs);
    // Kept as a member because buildTree puts the tree into this layout later.
    auto* itemsLayout = m_itemsLayout = new QVBoxLayout(itemsTab);
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("编码、名称、简拼、条码："), itemsTab));
    searchEdit = new QLineEdit(itemsTab);
    searchEdit->setObjectName(QStringLiteral("EtFind"));
    filters->addWidget(searchEdit);
    filters->addWidget(new QLabel(QStringLiteral("商品类型"), itemsTab));
    categoryEdit = new QLineEdit(itemsTab);
    categoryEdit->setObjectName(QStringLiteral("Etlx"));
    categoryEdit->setReadOnly(true);
    filters->addWidget(categoryEdit);
    treeButton = new QToolButton(itemsTab);
    treeButton->setObjectName(QStringLiteral("BtnLx"));
    treeButton->setText(QStringLiteral("..."));
    filters->addWidget(treeButton);
    // Never shown: this label stores the code of the minor category last chosen in the tree, which
    // filterByNode writes and reads back.
    filterCode = new QLabel(QStringLiteral("小类编号"), itemsTab);
    filterCode->setObjectName(QStringLiteral("LblXtype"));
    filterCode->hide();
    filters->addStretch(1);
    itemsLayout->addLayout(filters);
    // the category tree comes below the filters when it first drops down
    m_items = new RowsModel({{QStringLiteral("Cpzl_bm"), QStringLiteral("项目编码")},
                             {QStringLiteral("Cpzl_mc"), QStringLiteral("商品名称")},
                             {QStringLiteral("Cpzl_mc1"), QStringLiteral("第一别名")},
                             {QStringLiteral("Cpzl_mc2"), QStringLiteral("第二别名")},
                             {QStringLiteral("Cpzl_lx"), QStringLiteral("项目小类")},
                             {QStringLiteral("Cpzl_jjdw"), QStringLiteral("计价单位")},
                             {QStringLiteral("Cpzl_dwjg"), QStringLiteral("标准价"), ColumnFormat::Amount},
                             {QStringLiteral("Cpzl_hyjg"), QStringLiteral("会员价"), ColumnFormat::Amount},
                             {QStringLiteral("Cpzl_cb"), QStringLiteral("成本价格"), ColumnFormat::Amount},
                             {QStringLiteral("Cpzl_bzsl"), QStringLiteral("日预售量"), ColumnFormat::Quantity},
                             {QStringLiteral("Cpzl_tcbj"), QStringLiteral("套餐(Y/N)")},
                             {QStringLiteral("Cpzl_sjcp"), QStringLiteral("时价(Y/N)")},
                             {QStringLiteral("Cpzl_tzgy"), QStringLiteral("停止供应")}},
                            this);
    itemGrid = listGrid(itemsTab, m_items, "cxGrid1");
    // Column 9, counted from 0, is Cpzl_bzsl. The number must follow if a column is added or moved
    // before it. Being hidden also keeps the column out of the export.
    itemGrid->setColumnHidden(9, true);
    itemsLayout->addWidget(itemGrid, 1);
    countLabel = new QLabel(QStringLiteral("菜品数:0"), itemsTab);
    countLabel->setObjectName(QStringLiteral("LblCount"));
    itemsLayout->addWidget(countLabel);
    tabs->addTab(itemsTab, QStringLiteral("商品信息"));

    // Both category models exist from the start, but have no grid yet. reloadMajors and
    // reloadMinors attach them, so a grid without its model is one that has not been read.
    m_majors = new RowsModel({{QStringLiteral("cpdl_bh"), QStringLiteral("大类编号")},
                              {QStringLiteral("cpdl_mc"), QStringLiteral("大类名称")}},
                             this);
    m_minors = new RowsModel({{QStringLiteral("cpxl_bh"), QStringLiteral("小类编号")},
                              {QStringLiteral("cpxl_mc"), QStringLiteral("小类名称")},
                              {QStringLiteral("cpdl_mc"), QStringLiteral("所属大类")}},
                             this);
    // the category tabs get their grids when first shown or used
    for (const QString& caption : {QStringLiteral("商品大类"), QStringLiteral("商品小类")}) {
        auto* tab = new QWidget(tabs);
        (new QVBoxLayout(tab))->setContentsMargins(0, 0, 0, 0);
        // takes the focus a switch of tabs hands the page, for its grid
        tab->setFocusPolicy(Qt::TabFocus);
        tabs->addTab(tab, caption);
    }

    connect(exportButton, &QPushButton::clicked, this, &CataloguePage::exportItems);
    connect(printButton, &QPushButton::clicked, this, &CataloguePage::printItems);
    // The page's edit looks at the current tab, so the category grids can use the same slot.
    connect(itemGrid, &QTableView::doubleClicked, this, &CataloguePage::edit);
    // Each change of the text reads the list again, also a change made by code, which is why
    // reloadAllItems blocks the signal.
    connect(searchEdit, &QLineEdit::textChanged, this, [this] { reloadItems(); });
    // Connected after the tabs were added, as adding the first tab already changes the current
    // one. The first read of the items is therefore the explicit call at the end. Coming back to
    // tab 0 reads by the search text, so a category picked in the tree no longer filters.
    connect(tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab == 0) reloadItems();
        if (tab == 1) reloadMajors();
        if (tab == 2) reloadMinors();
    });
    connect(treeButton, &QToolButton::clicked, this, [this] {
        // the categories are read when the tree first drops down, not with the page
        if (!tree) buildTree();
        // buildTree leaves the tree hidden, so the first click shows it and the next one hides it.
        tree->setVisible(!tree->isVisible());
        if (tree->isVisible()) tree->setFocus();
    });
    // The page sees its keys before its controls do.
    watchKeys();

    // the category tabs are read as they are shown (each showing reads again)
    reloadItems();
}

void CataloguePage::buildTree()
{
    // The grid's parent is the items tab, so the tree lives and dies with that tab.
    tree = new QTreeWidget(itemGrid->parentWidget());
    tree->setObjectName(QStringLiteral("TreeView1"));
    tree->setHeaderHidden(true);
    tree->setFixedSize(173, 178);
    // Hidden before it enters the layout, so that building it does not show it; the button's
    // handler decides that.
    tree->hide();
    // Position 1 lies between the filter row at 0 and the grid.
    m_itemsLayout->insertWidget(1, tree);
    setTabOrder(treeButton, tree);   // where it stood in the focus chain when built with the page
    // Connected to double click and to activation, so the keyboard works too. Where a double click
    // also activates, filterByNode runs twice and reads the same category again.
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) { filterByNode(node); });
    connect(tree, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* node) { filterByNode(node); });
    // The page's own watchKeys call ran before the tree existed, so the tree must be added by
    // itself.
    watchKeysOf(tree);
    fillTree();
}

void CataloguePage::buildCategoryGrids()
{
    // Both grids are made together, so majorGrid stands for the pair. Callers may call this before
    // every use of a grid; after the first time it does nothing.
    if (majorGrid) return;
    // Holds the addresses of the two members, so the assignment in the loop sets majorGrid and
    // minorGrid themselves.
    QTableView** grids[] = {&majorGrid, &minorGrid};
    const char* names[] = {"cxGrid2", "cxGrid3"};
    for (int i = 0; i < 2; ++i) {
        // The grids belong to tabs 1 and 2, hence i + 1.
        QWidget* tab = tabs->widget(i + 1);
        // the grids get their models when first read
        QTableView* g = *grids[i] = listGrid(tab, nullptr, names[i]);
        tab->layout()->addWidget(g);
        // A child made after its parent is on screen stays hidden until shown, and only a visible
        // grid can take the focus at once.
        g->show();
        const bool focused = tab->hasFocus();
        tab->setFocusPolicy(Qt::NoFocus);
        if (focused) g->setFocus();
        connect(g, &QTableView::doubleClicked, this, &CataloguePage::edit);
        watchKeysOf(g);
    }
}

void CataloguePage::fillTree()
{
    // Clearing deletes the old nodes, so no pointer to one may be kept across a refill.
    tree->clear();
    fillCategoryTree(tree, m_session.db);
}

void CataloguePage::categoriesChanged()
{
    // a tree not yet dropped down reads them when it is
    if (tree) fillTree();
}

void CataloguePage::filterByNode(QTreeWidgetItem* node)
{
    if (!node) return;
    // Only a node marked 1 under UserRole + 1 replaces the stored code and closes the tree. Any
    // other node leaves the tree open, and the list is read for the code already stored.
    if (node->data(0, Qt::UserRole + 1).toInt() == 1) {
        filterCode->setText(node->data(0, Qt::UserRole).toString());
        tree->hide();
    }
    categoryEdit->clear();
    const QString code = filterCode->text().trimmed();
    // Takes the category alone; a text in the search box is not combined with it.
    loadPagedRows(m_items, [&] { return pagedCatalogueItemsOfCategory(m_session.db, code); });
    // The total comes from the count of the whole list, as rowCount covers only the pages read so
    // far.
    countLabel->setText(QStringLiteral("菜品数:%1").arg(m_items->totalRows()));
    if (m_items->rowCount() > 0) itemGrid->selectRow(0);
}

// Filters by the search box alone and fills the grid, the count and the selection from one read.
void CataloguePage::reloadItems(const QString& codeToSelect)
{
    const QString search = searchEdit->text();
    loadPagedRows(m_items, [&] { return pagedCatalogueItems(m_session.db, search); });
    countLabel->setText(QStringLiteral("菜品数:%1").arg(m_items->totalRows()));
    selectKeyRow(itemGrid, m_items, QStringLiteral("Cpzl_bm"), codeToSelect);
}

void CataloguePage::reloadMajors(const QString& codeToSelect)
{
    // Saves and deletes can lead here as well as a change of tab, so the grid is made first if
    // needed. The model must be attached and loaded before a row can be selected.
    buildCategoryGrids();
    attachModel(majorGrid, m_majors);
    loadRows(m_majors, [&] { return majorCategories(m_session.db); });
    selectKeyRow(majorGrid, m_majors, QStringLiteral("cpdl_bh"), codeToSelect);
}

void CataloguePage::reloadMinors(const QString& codeToSelect)
{
    buildCategoryGrids();
    attachModel(minorGrid, m_minors);
    loadRows(m_minors, [&] { return minorCategories(m_session.db); });
    selectKeyRow(minorGrid, m_minors, QStringLiteral("cpxl_bh"), codeToSelect);
}

void CataloguePage::add()
{
    // With no current tab the index is -1 and nothing happens; the same holds for edit and remove.
    switch (tabs->currentIndex()) {
    case 0: addItem(); break;
    case 1: editCategory(false, true); break;
    case 2: editCategory(true, true); break;
    }
}

void CataloguePage::edit()
{
    switch (tabs->currentIndex()) {
    case 0: editItem(); break;
    case 1: editCategory(false, false); break;
    case 2: editCategory(true, false); break;
    }
}

void CataloguePage::remove()
{
    switch (tabs->currentIndex()) {
    case 0: deleteItem(); break;
    case 1: deleteCategory(false); break;
    case 2: deleteCategory(true); break;
    }
}

void CataloguePage::addItem()
{
    // The null row marks a new item; editItem passes the row it has read.
    auto* editor = new ItemEditor(m_session, nullptr, this);
    editor->opener = opener;
    // Goes through reloadAllItems, so that a search text that does not match the saved item cannot
    // keep it out of the list.
    connect(editor, &ItemEditor::saved, this, [this](const QString& code) { reloadAllItems(code); });
    showModal(editor, opener);
}

void CataloguePage::editItem()
{
    const QModelIndex i = itemGrid->currentIndex();
    if (!i.isValid()) return;
    // The list holds the columns it shows; the editor gets the item whole.
    ResultRows rows;
    try {
        // Read by code, not taken from the list, whose paged rows lack the columns it does not
        // show.
        rows = wholeCatalogueItem(m_session.db, m_items->rows().text(i.row(), QStringLiteral("Cpzl_bm")));
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
        return;
    }
    // No row means the item is gone or lost its category since the list was read. The list is read
    // again and no editor opens.
    if (rows.isEmpty()) {
        reloadItems();
        return;
    }
    ItemRow row;
    // Keys are put in lower case, so the editor can look a column up without regard to how the
    // database spells its name.
    for (int c = 0; c < rows.fields.size(); ++c) row.insert(rows.fields[c].toLower(), rows.rows[0][c]);
    auto* editor = new ItemEditor(m_session, &row, this);
    editor->opener = opener;
    connect(editor, &ItemEditor::saved, this, [this](const QString& code) { reloadAllItems(code); });
    showModal(editor, opener);
}

void CataloguePage::deleteItem()
{
    if (!itemGrid->currentIndex().isValid()) return;
    // Code and name are taken before mayDelete is asked, so the deletion works on the row that was
    // current at the start.
    const QString code = currentText(itemGrid, m_items, QStringLiteral("Cpzl_bm"));
    const QString name = currentText(itemGrid, m_items, QStringLiteral("Cpzl_mc"));
    if (!mayDelete(m_session.db, cat::Named::Item, code)) return;
    const cat::EditResult r = cataloguechanges::deleteItem(m_session, code, name);
    // After a refusal the list, its search text and the chosen row stay as they are.
    if (!r.ok()) {
        tell(r.message);
        return;
    }
    reloadAllItems();
}

void CataloguePage::reloadAllItems(const QString& codeToSelect)
{
    // Without the block, clearing a filled box would read the list once through textChanged, and
    // then the call below would read it again.
    searchEdit->blockSignals(true);
    searchEdit->clear();
    searchEdit->blockSignals(false);
    reloadItems(codeToSelect);
}

void CataloguePage::editCategory(bool minor, bool adding)
{
    // The grid pointers are null until this has run, so it comes before they are picked.
    buildCategoryGrids();
    QTableView* grid = minor ? minorGrid : majorGrid;
    RowsModel* model = minor ? m_minors : m_majors;
    const QModelIndex i = grid->currentIndex();
    // Only a change needs a chosen row; adding works on an empty list too.
    if (!adding && !i.isValid()) return;
    auto* d = new CategoryDialog(m_session, minor, adding, this);
    // Both tables name their columns alike after the prefix, so cpxl_ with "bh" gives cpxl_bh and
    // cpdl_ gives cpdl_bh.
    const QString prefix = minor ? QStringLiteral("cpxl_") : QStringLiteral("cpdl_");
    if (minor)
        d->setWindowTitle(adding ? QStringLiteral(" 增加小类") : QStringLiteral(" 修改菜品小类"));
    else
        d->setWindowTitle(adding ? QStringLiteral("增加大类") : QStringLiteral("修改大类"));
    if (adding && minor) {
        // a new minor category offers the major one chosen on its tab, the first if never shown
        if (majorGrid->model() != m_majors) reloadMajors();
        const QModelIndex m = majorGrid->currentIndex();
        // The box holds trimmed names and findText compares exactly, so the name is trimmed here
        // too. Without a chosen row or a match the index is -1, and the dialog opens with no major
        // category chosen.
        d->majorBox->setCurrentIndex(
            m.isValid() ? d->majorBox->findText(m_majors->rows().text(m.row(), QStringLiteral("cpdl_mc")).trimmed()) : -1);
    }
    if (!adding) {
        d->codeEdit->setText(model->rows().text(i.row(), prefix + QStringLiteral("bh")).trimmed());
        d->nameEdit->setText(model->rows().text(i.row(), prefix + QStringLiteral("mc")).trimmed());
        // The code says which category is changed, so it cannot be edited; a disabled edit still
        // gives its text to save.
        d->codeEdit->setEnabled(false);
        // The row carries the major category's name, so the box is set by name, and save turns the
        // position back into a code.
        if (minor) d->majorBox->setCurrentIndex(d->majorBox->findText(model->rows().text(i.row(), QStringLiteral("cpdl_mc")).trimmed()));
    }
    // Reads the list that changed and selects the saved row, then refreshes the tree, which shows
    // the same categories.
    connect(d, &CategoryDialog::saved, this, [this, minor](const QString& code) {
        if (minor)
            reloadMinors(code);
        else
            reloadMajors(code);
        categoriesChanged();
    });
    showModal(d, opener);
}

void CataloguePage::deleteCategory(bool minor)
{
    buildCategoryGrids();
    QTableView* grid = minor ? minorGrid : majorGrid;
    RowsModel* model = minor ? m_minors : m_majors;
    // Nothing chosen, which includes a tab whose list is empty, ends it before any question or
    // change.
    if (!grid->currentIndex().isValid()) return;
    const QString prefix = minor ? QStringLiteral("cpxl_") : QStringLiteral("cpdl_");
    const QString code = currentText(grid, model, prefix + QStringLiteral("bh"));
    const QString name = currentText(grid, model, prefix + QStringLiteral("mc"));
    if (!mayDelete(m_session.db, minor ? cat::Named::MinorCategory : cat::Named::MajorCategory, code)) return;
    const cat::EditResult r =
        minor ? cataloguechanges::deleteMinorCategory(m_session, code, name)
              : cataloguechanges::deleteMajorCategory(m_session, code, name);
    // Does not return, unlike deleteItem: after a refusal too, the list and the tree are read
    // again and show what the database now holds.
    if (!r.ok()) tell(r.message);
    if (minor)
        reloadMinors();
    else
        reloadMajors();
    categoriesChanged();
}

QString CataloguePage::exportItems()
{
    QList<int> columns;
    // Takes the columns as the grid shows them: of the 13, column 9 is hidden, so the file gets
    // 12.
    for (int c = 0; c < m_items->columnCount(); ++c)
        if (!itemGrid->isColumnHidden(c)) columns << c;
    m_items->fetchAll();   // the file holds every row, not only those scrolled to
    return exportModelAs(this, *m_items, chooseExportFile, QStringLiteral("商品信息.xls"), columns, m_items->numberColumns());
}

void CataloguePage::printItems()
{
    const report::ReportTemplate tpl = itemsReportTemplate();
    m_items->fetchAll();   // the print holds every row, not only those scrolled to
    // Must follow fetchAll, as rows() holds only what has been fetched.
    const report::ReportData data = itemsReportData(m_items->rows());
    // A previewer that has been set receives the template and the data in place of the preview
    // window.
    if (previewer)
        previewer(tpl, data);
    else
        report::previewReport(tpl, data, this);
}

} // namespace lume::settings
