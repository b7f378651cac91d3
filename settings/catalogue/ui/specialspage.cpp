// Special-prices page, manager and price dialog.
#include "settings/catalogue/ui/specialspage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/dialogmessages.h"
#include "foundation/ui/modalwindow.h"
#include "foundation/ui/rowsmodel.h"
#include "foundation/ui/widgetparts.h"
#include "hotel/catalogue/catalogueedits.h"
#include "settings/catalogue/cataloguelists.h"
#include "settings/catalogue/ui/notice.h"
#include "settings/catalogue/catalogueedits.h"
#include "settings/domain/asktell.h"
#include "settings/domain/settingssession.h"
#include "settings/listpages/ui/listpage.h"

namespace lume::settings {

namespace cat = hotel::catalogue;

namespace {

// The menus into a box, with their codes beside it.
void fillMenus(const QSqlDatabase& db, QComboBox* box, QStringList& codes)
{
    // Appends to the box and to `codes` in step, so that entry i of one belongs to entry i of the
    // other. Nothing is cleared first, which lets SpecialsPage put an entry of its own in front. A
    // failed read shows no message and adds no menus.
    try {
        const ResultRows rows = menus(db);
        for (int i = 0; i < rows.size(); ++i) {
            box->addItem(rows.text(i, QStringLiteral("cpxx_mc")).trimmed());
            codes << rows.text(i, QStringLiteral("cpxx_bh")).trimmed();
        }
    } catch (const DbError&) {
    }
}

QLineEdit* amountField(const char* name, QWidget* parent)
{
    // The pattern limits the characters, not the form: a minus sign cannot be typed, but "1.2.3"
    // can, and the text is handed on unparsed at the save.
    return typedField(name, parent, QStringLiteral("[0-9.]*"), QStringLiteral("0.00"));
}

} // namespace

// ---- Price dialog ----------------------------------------------------------------

SpecialPriceDialog::SpecialPriceDialog(SettingsSession& session, const QString& item, const QString& itemName,
                                       const QString& menu, const QString& menuName, Money price, Money memberPrice,
                                       QWidget* parent)
    : RecordDialog(parent), m_session(session), m_item(item), m_menu(menu)
{
    // The item and the menu are fixed when the dialog opens. It shows their names and present
    // prices as plain labels and takes just the two special prices as input.
    setObjectName(QStringLiteral("Tftjtj"));
    setWindowTitle(QStringLiteral("添加特价"));
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("特价信息"), this);
    auto* grid = new QGridLayout(group);
    const QList<std::pair<QString, QString>> labels = {{QStringLiteral("商品名称"), itemName},
                                                       {QStringLiteral("菜谱名称"), menuName},
                                                       {QStringLiteral("标准价格"), price.toString()},
                                                       {QStringLiteral("会员价格"), memberPrice.toString()}};
    // One row counter serves the labels and the fields below them. Four labels take rows 0 to 3,
    // so the standard special price lands on row 4 and the member one on row 5.
    int r = 0;
    for (const auto& [caption, value] : labels) {
        grid->addWidget(new QLabel(caption, group), r, 0);
        grid->addWidget(new QLabel(value, group), r++, 1);
    }
    standardEdit = amountField("ebzj", group);
    memberEdit = amountField("ehyj", group);
    grid->addWidget(new QLabel(QStringLiteral("标准特价"), group), r, 0);
    grid->addWidget(standardEdit, r++, 1);
    grid->addWidget(new QLabel(QStringLiteral("会员特价"), group), r, 0);
    grid->addWidget(memberEdit, r++, 1);
    root->addWidget(group);
    addOkCancel(root, "BtnOK", QStringLiteral("确定[F9]"), "BtnCancel");
    watchKeys({standardEdit, memberEdit, okButton});
    standardEdit->setFocus();
}

void SpecialPriceDialog::save()
{
    // Both amounts go on as typed. If they are refused, endSave tells why, moves the cursor to the
    // field named and leaves the dialog open; otherwise it closes with the new row's key, which
    // SpecialsManager uses to select that row.
    endSave(this, cataloguechanges::addSpecialPrice(m_session, m_item, m_menu, standardEdit->text(), memberEdit->text()));
}

// ---- Manager ---------------------------------------------------------------------

SpecialsManager::SpecialsManager(SettingsSession& session, QWidget* parent) : QDialog(parent), m_session(session)
{
    // The left side lists the chosen menu's items and the right side its special prices. One
    // reload() fills both, driven by the menu box and the two search fields.
    setObjectName(QStringLiteral("TFzjtj"));
    setWindowTitle(QStringLiteral("增加特价菜"));
    auto* root = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* leftTop = new QHBoxLayout;
    leftTop->addWidget(new QLabel(QStringLiteral("菜单选择"), this));
    menuBox = new QComboBox(this);
    menuBox->setObjectName(QStringLiteral("CBcpxx"));
    // Fills the box and m_menuCodes together; menuCode() depends on both having the same order.
    fillMenus(session.db, menuBox, m_menuCodes);
    leftTop->addWidget(menuBox);
    leftTop->addWidget(new QLabel(QStringLiteral("商品编码"), this));
    itemSearch = new QLineEdit(this);
    itemSearch->setObjectName(QStringLiteral("EtFind"));
    leftTop->addWidget(itemSearch);
    addButton = namedButton("BtnAdd", QStringLiteral("添加"), this);
    leftTop->addWidget(addButton);
    left->addLayout(leftTop);
    m_items = new RowsModel({{QStringLiteral("cpzl_mc"), QStringLiteral("商品名称")},
                             {QStringLiteral("Cpxxmx_dwjg"), QStringLiteral("标准价"), ColumnFormat::Amount},
                             {QStringLiteral("Cpxxmx_hyjg"), QStringLiteral("会员价"), ColumnFormat::Amount}},
                            this);
    itemGrid = listGrid(this, m_items, "cxGrid1");
    left->addWidget(itemGrid, 1);
    root->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    auto* rightTop = new QHBoxLayout;
    title = new QLabel(QStringLiteral("当前菜单 [特价商品]"), this);
    title->setObjectName(QStringLiteral("LblTitle"));
    rightTop->addWidget(title);
    rightTop->addWidget(new QLabel(QStringLiteral("商品编码"), this));
    specialSearch = new QLineEdit(this);
    specialSearch->setObjectName(QStringLiteral("EtFind1"));
    rightTop->addWidget(specialSearch);
    removeButton = namedButton("BtnDel", QStringLiteral("删除"), this);
    rightTop->addWidget(removeButton);
    right->addLayout(rightTop);
    m_specials = new RowsModel({{QStringLiteral("cpzl_mc"), QStringLiteral("商品名称")},
                                {QStringLiteral("Cpxxmx_dwjg"), QStringLiteral("标准价"), ColumnFormat::Amount},
                                {QStringLiteral("Tjsp_dwjg"), QStringLiteral("标准特价"), ColumnFormat::Amount},
                                {QStringLiteral("Cpxxmx_hyjg"), QStringLiteral("会员价"), ColumnFormat::Amount},
                                {QStringLiteral("Tjsp_hyjg"), QStringLiteral("会员特价"), ColumnFormat::Amount}},
                               this);
    specialGrid = listGrid(this, m_specials, "cxGrid2");
    right->addWidget(specialGrid, 1);
    root->addLayout(right, 1);
    resize(900, 480);

    // Connected only after the box is filled and the grids exist. Adding the first menu moves the
    // index from -1 to 0, and an earlier connection would have run reload() before the models were
    // created.
    connect(menuBox, &QComboBox::currentIndexChanged, this, &SpecialsManager::reload);
    connect(itemSearch, &QLineEdit::textChanged, this, &SpecialsManager::reload);
    connect(specialSearch, &QLineEdit::textChanged, this, &SpecialsManager::reload);
    // As reload() selects the first row found, typing a code and pressing Enter opens the price
    // dialog for the first match.
    connect(itemSearch, &QLineEdit::returnPressed, this, &SpecialsManager::addCurrent);
    connect(addButton, &QPushButton::clicked, this, &SpecialsManager::addCurrent);
    connect(itemGrid, &QTableView::doubleClicked, this, &SpecialsManager::addCurrent);
    connect(removeButton, &QPushButton::clicked, this, &SpecialsManager::removeCurrent);
    // The index change made while filling the box went unheard, so the first load has to be asked
    // for here.
    reload();
}

// An empty box has index -1, for which value() returns an empty string instead of failing.
QString SpecialsManager::menuCode() const { return m_menuCodes.value(menuBox->currentIndex()); }

void SpecialsManager::reload()
{
    title->setText(menuBox->currentText() + QStringLiteral(" [特价菜]"));
    try {
        // Both lists are read again whichever of the three inputs changed, so each character typed
        // in either search field costs two reads.
        m_items->setRows(menuItemsForSpecials(m_session.db, menuCode(), itemSearch->text()));
        m_specials->setRows(menuSpecials(m_session.db, menuCode(), specialSearch->text()));
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
    }
    // Selecting the first rows gives the add and delete buttons a current row to work on. It also
    // drops the former selection, so a caller that wants another row must select it after
    // reload().
    if (m_items->rowCount() > 0) itemGrid->selectRow(0);
    if (m_specials->rowCount() > 0) specialGrid->selectRow(0);
}

void SpecialsManager::addCurrent()
{
    const QModelIndex i = itemGrid->currentIndex();
    if (!i.isValid()) return;
    // A reference into the model's rows. It is last used for the dialog's arguments, before a save
    // can make reload() replace those rows.
    const ResultRows& rows = m_items->rows();
    const QString item = rows.text(i.row(), QStringLiteral("Cpzl_bm")).trimmed();
    try {
        // Asked before the price dialog opens, so the user does not type prices for an item that
        // already has a special one on this menu. A failed check also ends here, with no dialog
        // opened.
        if (hasSpecialPrice(m_session.db, item, menuCode())) {
            tell(QStringLiteral("您已经对菜此设过特价,不能重复设置！"));
            return;
        }
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
        return;
    }
    // The prices passed are the menu's own for this item. They are shown for comparison, and the
    // fields for the special prices start at 0.00.
    auto* d = new SpecialPriceDialog(m_session, item, rows.text(i.row(), QStringLiteral("cpzl_mc")).trimmed(), menuCode(),
                                     menuBox->currentText(), rows.money(i.row(), QStringLiteral("Cpxxmx_dwjg")),
                                     rows.money(i.row(), QStringLiteral("Cpxxmx_hyjg")), this);
    connect(d, &SpecialPriceDialog::saved, this, [this](const QString& key) {
        // The order matters: reload() selects the first row, and selectKeyRow then moves to the
        // special price just saved. The other way round the new row would lose the selection.
        reload();
        selectKeyRow(specialGrid, m_specials, QStringLiteral("tjsp_xh"), key, Qt::CaseSensitive);
    });
    showModal(d, opener);
}

void SpecialsManager::removeCurrent()
{
    // Deletes at once, without the question that SpecialsPage::remove asks first.
    const QModelIndex i = specialGrid->currentIndex();
    if (!i.isValid()) return;
    const cat::EditResult r =
        cataloguechanges::deleteSpecialPrice(m_session, m_specials->rows().text(i.row(), QStringLiteral("tjsp_xh")));
    if (!r.ok()) tell(r.message);
    // Runs after a refusal too, so the list shows what the database holds now.
    reload();
}

// ---- Page ------------------------------------------------------------------------

SpecialsPage::SpecialsPage(SettingsSession& session, QWidget* parent) : QWidget(parent), m_session(session)
{
    // Lists special prices across the menus, narrowed by a menu and a search text. Deleting is
    // done here directly, while adding goes through SpecialsManager.
    setWindowTitle(QStringLiteral("特价设置"));
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    manageButton = namedButton("Button1", QStringLiteral("管理 [F5]"), this);
    deleteButton = namedButton("Button3", QStringLiteral("删除 [Del]"), this);
    top->addWidget(manageButton);
    top->addWidget(deleteButton);
    top->addWidget(new QLabel(QStringLiteral("菜单选择"), this));
    menuBox = new QComboBox(this);
    menuBox->setObjectName(QStringLiteral("CBcpxx"));
    menuBox->addItem(QStringLiteral("所有菜谱"));
    // Pairs the "all menus" entry at index 0 with a code of its own, so that the menus appended by
    // fillMenus start at 1 in both lists. filter() never passes this "*" on, because it tests the
    // index.
    m_menuCodes << QStringLiteral("*");
    fillMenus(session.db, menuBox, m_menuCodes);
    top->addWidget(menuBox);
    top->addWidget(new QLabel(QStringLiteral("项目编码"), this));
    searchEdit = new QLineEdit(this);
    searchEdit->setObjectName(QStringLiteral("EtFind"));
    top->addWidget(searchEdit);
    top->addStretch(1);
    root->addLayout(top);
    m_model = new RowsModel({{QStringLiteral("Cpxx_mc"), QStringLiteral("适用菜单")},
                             {QStringLiteral("Tjsp_bh"), QStringLiteral("项目编码")},
                             {QStringLiteral("cpzl_mc"), QStringLiteral("项目名称")},
                             {QStringLiteral("Tjsp_dwjg"), QStringLiteral("标准特价"), ColumnFormat::Amount},
                             {QStringLiteral("Tjsp_hyjg"), QStringLiteral("会员特价"), ColumnFormat::Amount}},
                            this);
    grid = listGrid(this, m_model, "cxGrid1");
    root->addWidget(grid, 1);
    countLabel = new QLabel(QStringLiteral("特价数量:0"), this);
    countLabel->setObjectName(QStringLiteral("LblCount"));
    root->addWidget(countLabel);
    // Connected after both entries and menus are in the box, so filling it does not run filter()
    // before the grid and the count label exist.
    connect(menuBox, &QComboBox::currentIndexChanged, this, &SpecialsPage::filter);
    connect(searchEdit, &QLineEdit::textChanged, this, &SpecialsPage::filter);
    connect(manageButton, &QPushButton::clicked, this, &SpecialsPage::manage);
    connect(deleteButton, &QPushButton::clicked, this, &SpecialsPage::remove);
    // F4 does nothing on this page.
    (new KeysFirst(this, {{Qt::Key_F5, manageButton}, {Qt::Key_Delete, deleteButton}}))->watch();
    // Makes the first load, with the first entry chosen and an empty search.
    filter();
}

void SpecialsPage::filter()
{
    const int i = menuBox->currentIndex();
    // Index 0, and -1 as well, gives an empty menu code, meaning no menu was chosen. Index 1 gives
    // m_menuCodes[1], the first real menu.
    const QString menu = i > 0 ? m_menuCodes.value(i) : QString();
    showRows(m_model, grid, [&] { return specialPrices(m_session.db, menu, searchEdit->text()); }, {}, {});
    // Read after showRows, so the number belongs to the rows now in the grid and follows the
    // filter.
    countLabel->setText(QStringLiteral("特价数量:%1").arg(m_model->rowCount()));
}

void SpecialsPage::manage()
{
    auto* m = new SpecialsManager(m_session, this);
    // Handed on because the manager opens a price dialog of its own and passes its opener to
    // showModal in the same way.
    m->opener = opener;
    showModal(m, opener);
    // The manager adds and deletes special prices itself, so the list is read again once showModal
    // returns, whether or not something changed.
    filter();
}

void SpecialsPage::remove()
{
    // Tested before the question, so the user is not asked to confirm when no row is chosen.
    if (!grid->currentIndex().isValid()) return;
    if (!AskOrTell(QStringLiteral("a"), QStringLiteral("删除后将不能恢复，确定删除吗？"))) return;
    // refusalOf turns the result into a text that is empty when the delete was done, so the
    // message alone decides whether something is told.
    const QString refusal =
        refusalOf(cataloguechanges::deleteSpecialPrice(m_session, currentText(grid, m_model, QStringLiteral("tjsp_xh"))));
    if (!refusal.isEmpty()) tell(refusal);
    // Reads the list again with the same menu and search text, after a refusal as well as after a
    // delete.
    filter();
}

} // namespace lume::settings
