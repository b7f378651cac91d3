// Item editor, composition editor and quantity dialog.
#include "settings/catalogue/ui/itemeditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "foundation/base/messageservice.h"
#include "foundation/base/pinyin.h"
#include "foundation/db/datacontrol.h"
#include "foundation/ui/dialogmessages.h"
#include "foundation/ui/modalwindow.h"
#include "foundation/ui/rowsmodel.h"
#include "foundation/ui/widgetparts.h"
#include "settings/catalogue/cataloguelists.h"
#include "settings/catalogue/ui/unitspage.h"
#include "settings/catalogue/ui/notice.h"
#include "settings/catalogue/catalogueedits.h"
#include "settings/domain/asktell.h"
#include "settings/domain/settingssession.h"
#include "settings/listpages/ui/listpage.h"

namespace lume::settings {

namespace cat = hotel::catalogue;

namespace {

// Builds the dialog that adds or changes a catalogue item, the dialog that puts together what an
// item is made of, and the small one that asks for a quantity. ItemEditor holds the component
// list; CompositionEditor changes that same list through a reference, and QuantityDialog hands one
// number back through a pointer. The item itself is stored when ItemEditor::save gathers the
// widgets into a record and passes it to cataloguechanges::saveItem. Combo boxes show names while
// separate lists, matched by index, hold the codes, so the two must be filled and cleared
// together.
QCheckBox* box(const char* name, const QString& text, QWidget* parent)
{
    auto* b = new QCheckBox(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// The pattern also matches empty text, so a blank field is possible at any time; ItemEditor::save
// puts a default into such fields before it reads them.
const QString kDigits = QStringLiteral("[0-9]*");
// Digits and points match in any order and number: "1.2.3" or a lone "." can be typed. Matching
// text is therefore not yet a number and still has to be parsed. A minus sign cannot be typed.
const QString kDecimal = QStringLiteral("[0-9.]*");

// Redraws the whole grid from the list, so that grid row i is components[i];
// CompositionEditor::removeCurrent relies on this. A shorter list drops the surplus rows, and
// setItem deletes the cell it replaces.
void fillComponentGrid(QTableWidget* grid, const QList<cat::ItemComponent>& components)
{
    grid->setRowCount(int(components.size()));
    for (int i = 0; i < components.size(); ++i) {
        const cat::ItemComponent& c = components[i];
        // The order of the cells must follow the headings set in componentTable. The quantity is a
        // whole number scaled by three decimals, so 1500 stands for one and a half.
        const QStringList cells = {c.code, c.name, formatScaledDecimal(c.quantity, 3), c.unit, c.cost};
        for (int col = 0; col < cells.size(); ++col) {
            auto* item = new QTableWidgetItem(cells[col]);
            // Without this a double click would open the cell for typing, while in the composition
            // editor a double click removes the row.
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            grid->setItem(i, col, item);
        }
    }
}

QTableWidget* componentTable(QWidget* parent)
{
    auto* g = new QTableWidget(0, 5, parent);
    g->setObjectName(QStringLiteral("cxGrid1"));
    g->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("物料[商品]名称"), QStringLiteral("数量"),
                                  QStringLiteral("计量单位"), QStringLiteral("单位成本")});
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    return g;
}

} // namespace

// Adds two levels under whatever the tree already holds; it does not clear it first. Each node
// carries its code in UserRole and its level in UserRole + 1: 0 for a major category, 1 for a
// minor one. The level is what categoryChosen and chooseCategory test before they accept a node. A
// database error is swallowed, and the tree shows what it has.
void fillCategoryTree(QTreeWidget* tree, const QSqlDatabase& db)
{
    try {
        for (const cat::CategoryNode& major : categoryTree(db)) {
            auto* top = new QTreeWidgetItem(tree, {major.name});
            top->setData(0, Qt::UserRole, major.code);
            top->setData(0, Qt::UserRole + 1, 0);
            for (const cat::CategoryNode& minor : major.children) {
                auto* child = new QTreeWidgetItem(top, {minor.name});
                child->setData(0, Qt::UserRole, minor.code);
                child->setData(0, Qt::UserRole + 1, 1);
            }
        }
    } catch (const DbError&) {
    }
    tree->expandAll();
}

// ---- Quantity dialog -------------------------------------------------------------

QuantityDialog::QuantityDialog(const QString& name, const QString& unit, int64_t* quantity, QWidget* parent)
    : RecordDialog(parent), m_quantity(quantity)
{
    // The caller's pointer is only kept here; save() writes through it on success. Closing the
    // dialog any other way leaves the caller's number as it was, so the caller decides what
    // cancelling means by the value it starts with.
    setObjectName(QStringLiteral("Tfcfsl"));
    setWindowTitle(QStringLiteral("添加成份"));
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(this);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("项目名称"), group), 0, 0);
    grid->addWidget(new QLabel(name.isEmpty() ? QStringLiteral("无") : name, group), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("单    位"), group), 1, 0);
    grid->addWidget(new QLabel(unit.isEmpty() ? QStringLiteral("无") : unit, group), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("添加数量"), group), 2, 0);
    quantityEdit = typedField("esl", group, kDecimal);
    quantityEdit->setText(QStringLiteral("1"));
    grid->addWidget(quantityEdit, 2, 1);
    root->addWidget(group);
    addOkCancel(root, "BtnOK", QStringLiteral("确定[F9]"), "BtnCancel");
    watchKeys({quantityEdit, okButton});
    quantityEdit->setFocus();
    quantityEdit->selectAll();
}

// Parses into a local first, so a refused entry leaves the caller's number untouched and the
// dialog open. Zero is accepted. With three decimals, "2.5" becomes 2500.
void QuantityDialog::save()
{
    int64_t q = 0;
    if (!parseScaledDecimal(quantityEdit->text().trimmed(), 3, &q) || q < 0) {
        messages().show({MsgIcon::Information, QStringLiteral("系统提示"), QStringLiteral("数量有误！"), MsgOk, MsgOk});
        quantityEdit->setFocus();
        return;
    }
    *m_quantity = q;
    accept();
}

// ---- Composition editor ----------------------------------------------------------

CompositionEditor::CompositionEditor(SettingsSession& session, bool items, QList<cat::ItemComponent>& components,
                                     QWidget* parent)
    : QDialog(parent), m_session(session), m_items(items), m_components(components)
{
    // The component list belongs to the caller and is edited in place: each addition or removal
    // counts at once, and closing the dialog takes nothing back. The list must therefore outlive
    // the dialog.
    setObjectName(QStringLiteral("TFzjcf"));
    setWindowTitle(QStringLiteral("菜品成分"));
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("编码\\简拼"), this));
    searchEdit = typedField("EtFind", this);
    top->addWidget(searchEdit);
    top->addWidget(new QLabel(QStringLiteral("菜品类型"), this));
    typeBox = new QComboBox(this);
    typeBox->setObjectName(QStringLiteral("CBXcplx"));
    typeBox->addItem(QStringLiteral("所有类型"));
    // Keeps m_typeCodes in step with the box: entry 0 belongs to the "all types" row, and type i
    // of the query lands at index i + 1 in both. filter() looks the code up by the box's index.
    m_typeCodes << QString();
    try {
        const ResultRows types = componentTypes(session.db, items);
        for (int i = 0; i < types.size(); ++i) {
            typeBox->addItem(types.text(i, QStringLiteral("mc")).trimmed());
            m_typeCodes << types.text(i, QStringLiteral("bh")).trimmed();
        }
    } catch (const DbError&) {
    }
    top->addWidget(typeBox);
    top->addStretch(1);
    root->addLayout(top);
    auto* middle = new QHBoxLayout;
    m_candidates = new RowsModel({{QStringLiteral("bm"), QStringLiteral("编号")},
                                  {QStringLiteral("mc"), QStringLiteral("项目名称")},
                                  {QStringLiteral("dw"), QStringLiteral("单位")},
                                  {QStringLiteral("cb"), QStringLiteral("成本"), ColumnFormat::Amount}},
                                 this);
    candidateGrid = listGrid(this, m_candidates, "cxGrid1");
    middle->addWidget(candidateGrid, 1);
    auto* mid = new QVBoxLayout;
    addButton = namedButton("BtnAdd", QStringLiteral(">"), this);
    addButton->setToolTip(QStringLiteral("添加成分"));
    removeButton = namedButton("BtnDel", QStringLiteral("<"), this);
    removeButton->setToolTip(QStringLiteral("删除成分"));
    mid->addStretch(1);
    mid->addWidget(addButton);
    mid->addWidget(removeButton);
    mid->addStretch(1);
    middle->addLayout(mid);
    componentGrid = componentTable(this);
    // componentTable names its grid cxGrid1, which the candidate grid already uses in this dialog,
    // so this one is renamed to keep the two apart.
    componentGrid->setObjectName(QStringLiteral("cxGrid2"));
    middle->addWidget(componentGrid, 1);
    root->addLayout(middle, 1);
    auto* bottom = new QHBoxLayout;
    closeButton = namedButton("BtnClose", QStringLiteral("关闭[Esc]"), this);
    bottom->addStretch(1);
    bottom->addWidget(closeButton);
    root->addLayout(bottom);
    resize(760, 440);

    // Connected only after the box is filled and the candidate model exists. The first addItem on
    // an empty combo box changes its current index, and filter() called at that moment would use a
    // model not yet made.
    connect(searchEdit, &QLineEdit::textChanged, this, &CompositionEditor::filter);
    connect(typeBox, &QComboBox::currentIndexChanged, this, &CompositionEditor::filter);
    connect(addButton, &QPushButton::clicked, this, &CompositionEditor::addCurrent);
    connect(candidateGrid, &QTableView::doubleClicked, this, &CompositionEditor::addCurrent);
    connect(removeButton, &QPushButton::clicked, this, &CompositionEditor::removeCurrent);
    connect(componentGrid, &QTableWidget::cellDoubleClicked, this, &CompositionEditor::removeCurrent);
    // The button accepts the dialog, though accept and reject would leave the same list behind,
    // since changes are already in it.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    // Must follow the creation of the last widget, because findChildren returns only those that
    // exist now. With the filter on every child, Escape closes the dialog wherever the focus is.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    // Nothing has been typed or chosen yet, so no signal has filled the candidate grid; the first
    // listing is asked for here.
    filter();
    showComponents();
    searchEdit->setFocus();
}

// Lists the candidates for the search text or else for the chosen type. The text wins: picking a
// type while text is present sends the box straight back to "all types". If the query fails, the
// grid is emptied rather than left showing rows of an earlier search.
void CompositionEditor::filter()
{
    const QString search = searchEdit->text().trimmed();
    if (!search.isEmpty() && typeBox->currentIndex() != 0) {
        // A search and a type never apply together.
        typeBox->blockSignals(true);
        // Changing the index emits the signal that calls filter(), so with signals left on, the
        // method would enter itself and run the query twice.
        typeBox->setCurrentIndex(0);
        typeBox->blockSignals(false);
    }
    const QString type = m_typeCodes.value(typeBox->currentIndex());
    try {
        m_candidates->setRows(componentCandidates(m_session.db, m_items, search, type));
    } catch (const DbError&) {
        m_candidates->clear();
    }
    // Makes the first row current, so that addCurrent has a row to take without a click in the
    // grid.
    if (m_candidates->rowCount() > 0) candidateGrid->selectRow(0);
}

void CompositionEditor::showComponents() { fillComponentGrid(componentGrid, m_components); }

// Takes the current candidate, asks for its quantity and appends it to the shared list. The view's
// row number is used directly on the model's rows, so the grid must show the model in its own
// order, with no sorting layer between them.
void CompositionEditor::addCurrent()
{
    const QModelIndex i = candidateGrid->currentIndex();
    if (!i.isValid()) return;
    const ResultRows& rows = m_candidates->rows();
    cat::ItemComponent c;
    c.code = rows.text(i.row(), QStringLiteral("bm")).trimmed();
    c.name = rows.text(i.row(), QStringLiteral("mc")).trimmed();
    c.unit = rows.text(i.row(), QStringLiteral("dw")).trimmed();
    // A cost missing in the database stays blank in the list instead of turning into a zero
    // amount.
    c.cost = rows.value(i.row(), QStringLiteral("cb")).isNull() ? QString() : rows.money(i.row(), QStringLiteral("cb")).toString();
    // A code may stand in the list once. The test comes before the quantity dialog, so nobody is
    // asked for a number that would then be thrown away.
    for (const cat::ItemComponent& o : m_components)
        if (o.code == c.code) {
            tell(QStringLiteral("此成份已添加,如果有误请删除重加！"));
            return;
        }
    // Closing the quantity dialog without confirming still adds the line, at 0.
    int64_t quantity = 0;
    // The dialog writes into this local variable through the pointer, so showModal must not return
    // before the dialog has closed.
    showModal(new QuantityDialog(c.name, c.unit, &quantity, this), opener);
    c.quantity = quantity;
    m_components << c;
    showComponents();
    // Clearing text that was there emits textChanged, and filter() then lists the candidates again
    // without a search; the chosen type stays as it is.
    searchEdit->clear();
    searchEdit->setFocus();
}

// With nothing selected currentRow is -1, and the method does nothing. Otherwise the grid row is
// the index in the list, because showComponents redraws the grid after each change.
void CompositionEditor::removeCurrent()
{
    const int row = componentGrid->currentRow();
    if (row < 0 || row >= m_components.size()) return;
    m_components.removeAt(row);
    showComponents();
}

// Watches the keys of every child widget. Returning true ends the handling of the key there.
bool CompositionEditor::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Escape) {
            // Goes through the button so that key and mouse close the dialog in the same way. Left
            // to QDialog, Escape would reject it instead.
            closeButton->click();
            return true;
        }
        if (watched == searchEdit && isEnterPress(e)) {
            // Enter in the search moves on to the candidates. Passed on, it would reach the
            // dialog, where Enter can press a default button.
            candidateGrid->setFocus();
            return true;
        }
        if (watched == componentGrid && k->key() == Qt::Key_Delete) {
            removeCurrent();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// ---- Item editor -----------------------------------------------------------------

ItemEditor::ItemEditor(SettingsSession& session, const ItemRow* row, QWidget* parent)
    : RecordDialog(parent), m_session(session), m_adding(row == nullptr)
{
    // A null row means adding, otherwise the row is shown for changing. The order below matters:
    // widgets are built, lists filled, the row loaded, the enabled states worked out from it, and
    // the signals connected last. Were they connected earlier, ticking the set-menu box while
    // loading would run the handler that empties the component list.
    setObjectName(QStringLiteral("TFzjcpxx"));
    setWindowTitle(m_adding ? QStringLiteral("增加消费项目") : QStringLiteral("修改消费项目"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    int r = 0;
    // Places a label and its field side by side in the current row: column 0 for the left half, 2
    // for the right. The row counter is captured by reference, so the ++r between calls moves
    // later fields down.
    auto addRow = [&](const QString& label, QWidget* w, int col = 0) {
        form->addWidget(new QLabel(label, this), r, col);
        form->addWidget(w, r, col + 1);
    };
    categoryEdit = typedField("elx", this);
    categoryEdit->setReadOnly(true);
    categoryButton = new QToolButton(this);
    categoryButton->setObjectName(QStringLiteral("BtnLx"));
    categoryButton->setText(QStringLiteral("..."));
    // the field itself opens the tree (a click, Space, F4 or Alt+Down): Tab goes from it to the code
    categoryButton->setFocusPolicy(Qt::NoFocus);
    // This hidden label holds the code of the chosen category, while categoryEdit shows the name.
    // Its first text also means "none chosen": save() compares against exactly these characters,
    // so the two places must be changed together.
    categoryCode = new QLabel(QStringLiteral("小类编号"), this);
    categoryCode->setObjectName(QStringLiteral("LblXtype"));
    categoryCode->hide();
    auto* catRow = new QHBoxLayout;
    catRow->addWidget(categoryEdit, 1);
    catRow->addWidget(categoryButton);
    form->addWidget(new QLabel(QStringLiteral("项目类型"), this), r, 0);
    form->addLayout(catRow, r, 1);
    codeEdit = typedField("EBh", this);
    addRow(QStringLiteral("项目编号"), codeEdit, 2);
    ++r;
    // The tree is put into no layout; the handler of categoryButton positions it each time it
    // opens.
    tree = new QTreeWidget(this);
    tree->setObjectName(QStringLiteral("TreeView1"));
    tree->setHeaderHidden(true);
    tree->setFixedSize(173, 178);
    // Drops down over the fields below, as a list does: taking a row of
    // its own would make the dialog taller than a small screen.
    tree->hide();
    barcodeEdit = typedField("etm", this);
    addRow(QStringLiteral("项目条码"), barcodeEdit);
    nameEdit = typedField("emc", this);
    addRow(QStringLiteral("项目名称"), nameEdit, 2);
    ++r;
    alias1Edit = typedField("ebm1", this);
    addRow(QStringLiteral("第一别名"), alias1Edit);
    alias2Edit = typedField("ebm2", this);
    addRow(QStringLiteral("第二别名"), alias2Edit, 2);
    ++r;
    pinyinEdit = typedField("ejp", this);
    addRow(QStringLiteral("拼音简码"), pinyinEdit);
    minutesEdit = typedField("esc", this, kDigits);
    addRow(QStringLiteral("加工时长"), minutesEdit, 2);
    ++r;
    costEdit = typedField("ecb", this, kDecimal);
    addRow(QStringLiteral("成本价格"), costEdit);
    // A list with its "+" in the right-hand column.
    auto addListRow = [&](const QString& label, const char* list, const char* plus, QComboBox** box, QPushButton** button) {
        *box = new QComboBox(this);
        (*box)->setObjectName(QLatin1String(list));
        *button = namedButton(plus, QStringLiteral("+"), this);
        auto* row = new QHBoxLayout;
        row->addWidget(*box, 1);
        row->addWidget(*button);
        form->addWidget(new QLabel(label, this), r, 2);
        form->addLayout(row, r, 3);
    };
    addListRow(QStringLiteral("计价单位"), "edw", "BtnAddDw", &unitBox, &addUnitButton);
    ++r;
    priceEdit = typedField("ebzj", this, kDecimal);
    priceEdit->setText(QStringLiteral("0.00"));
    addRow(QStringLiteral("标准价格"), priceEdit);
    memberPriceEdit = typedField("ehyj", this, kDecimal);
    memberPriceEdit->setText(QStringLiteral("0.00"));
    addRow(QStringLiteral("会员价格"), memberPriceEdit, 2);
    ++r;
    timedBox = box("ejjfs", QStringLiteral("此项目设置为计时项目"), this);
    form->addWidget(timedBox, r, 1);
    addListRow(QStringLiteral("计时方案"), "CBjffa", "BtnAddJffa", &planBox, &addPlanButton);
    ++r;
    reminderEdit = typedField("etssj", this, kDigits);
    reminderEdit->setText(QStringLiteral("0"));
    addRow(QStringLiteral("计时提醒"), reminderEdit);
    form->addWidget(new QLabel(QStringLiteral("分钟"), this), r, 2);
    ++r;
    root->addLayout(form);
    auto* flags = new QGridLayout;
    setMenuBox = box("CheckTc", QStringLiteral("设为套餐"), this);
    marketPriceBox = box("CheckChange", QStringLiteral("此项目可时价"), this);
    noMinimumBox = box("CheckLow", QStringLiteral("不参与最低消费 "), this);
    stopBox = box("CheckStop", QStringLiteral("停止供应"), this);
    waiterBox = box("Checkfws", QStringLiteral("此项目需要服务生"), this);
    componentsBox = box("CheckCF", QStringLiteral("为此项目项目设置组合成分"), this);
    componentsButton = namedButton("BtnCf", QStringLiteral(" 添加项目"), this);
    printComponentsBox = box("CheckBoxShowCf", QStringLiteral("后厨打印时需要打印出套餐中的组合项目"), this);
    flags->addWidget(setMenuBox, 0, 0);
    flags->addWidget(marketPriceBox, 0, 1);
    flags->addWidget(noMinimumBox, 0, 2);
    flags->addWidget(stopBox, 1, 0);
    flags->addWidget(waiterBox, 1, 1);
    flags->addWidget(componentsBox, 2, 0);
    flags->addWidget(componentsButton, 2, 1);
    flags->addWidget(printComponentsBox, 3, 0, 1, 3);
    root->addLayout(flags);
    root->addWidget(new QLabel(QStringLiteral("提示：添加为成份的物料[商品]在销售时将自动扣减库存！"), this));
    componentGrid = componentTable(this);
    componentGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    root->addWidget(componentGrid, 1);
    keepOpenBox = box("check_close", QStringLiteral("确定后不关闭窗口"), this);
    addOkCancel(root, "BtnOK", QStringLiteral("确定[F9]"), "BtnCancle")->insertWidget(0, keepOpenBox);

    // Comes before the row is loaded, because the unit and the plan of the row are selected by
    // finding them in the filled lists.
    fillLists();
    // Starting states. Most are set again below from the tick boxes, but printComponentsBox is
    // only ever switched on in the rest of the constructor, so it needs this as its base.
    planBox->setEnabled(false);
    addPlanButton->setEnabled(false);
    reminderEdit->setEnabled(false);
    componentsButton->setEnabled(false);
    printComponentsBox->setEnabled(false);

    if (row) {
        // Both helpers look a field up by its lower-case name, whatever case it is written in
        // here, so the row must be keyed in lower case.
        auto text = [row](const char* f) { return row->value(QString::fromLatin1(f).toLower()).toString().trimmed(); };
        auto money = [row](const char* f) { return Money::fromVariant(row->value(QString::fromLatin1(f).toLower())).toString(); };
        codeEdit->setText(text("Cpzl_bm"));
        // The code is what the stored components are looked up by, so it stays fixed while an item
        // is being changed.
        codeEdit->setEnabled(false);
        try {
            // Kept apart from m_components, which the user edits; save() hands over both lists.
            m_loadedComponents = cat::storedComponents(session.db, text("Cpzl_bm"));
        } catch (const DbError&) {
        }
        nameEdit->setText(text("cpzl_mc"));
        barcodeEdit->setText(text("Cpzl_tm"));
        pinyinEdit->setText(text("Cpzl_jp"));
        categoryCode->setText(text("Cpzl_lx"));
        categoryEdit->setText(text("cpxl_mc"));
        // A unit that is not in the list gives -1, and the box then shows no choice. The plan
        // below behaves the same way.
        unitBox->setCurrentIndex(unitBox->findText(text("Cpzl_jjdw")));
        alias1Edit->setText(text("Cpzl_mc1"));
        alias2Edit->setText(text("Cpzl_mc2"));
        minutesEdit->setText(text("Cpzl_sc"));
        timedBox->setChecked(text("Cpzl_jjfs") == u"1");
        costEdit->setText(money("Cpzl_cb"));
        priceEdit->setText(money("Cpzl_dwjg"));
        memberPriceEdit->setText(money("Cpzl_hyjg"));
        reminderEdit->setText(text("Cpzl_jsts").isEmpty() ? QStringLiteral("0") : text("Cpzl_jsts"));
        planBox->setCurrentIndex(int(m_planCodes.indexOf(text("Cpzl_jffa"))));
        // Must be set before the components are read further down, since itemComponents is told
        // whether the item is a set menu.
        setMenuBox->setChecked(text("Cpzl_tcbj") == u"Y");
        marketPriceBox->setChecked(text("Cpzl_sjcp") == u"Y");
        noMinimumBox->setChecked(text("Cpzl_zdxfN") == u"Y");
        stopBox->setChecked(text("Cpzl_tzgy") == u"Y");
        waiterBox->setChecked(text("cpzl_fws") == u"Y");
        if (text("Cpzl_cfbj") == u"Y") {
            componentsBox->setChecked(true);
            try {
                m_components = cat::itemComponents(session.db, codeEdit->text(), setMenuBox->isChecked());
            } catch (const DbError&) {
            }
        }
        // Switches off everything that leads to a composition. The button's state is computed once
        // more below, which is why that line also asks whether componentsBox is enabled; testing
        // the tick alone would switch the button on again.
        if (text("Cpzl_yclbj") == u"Y")
            for (QWidget* w : std::initializer_list<QWidget*>{setMenuBox, componentsBox, componentsButton}) w->setEnabled(false);
        if (text("cpzl_DyTc") == u"Y") {
            printComponentsBox->setEnabled(true);
            printComponentsBox->setChecked(true);
        }
        // Staying open is for entering several new items in a row, so the choice is not offered
        // while changing one.
        keepOpenBox->hide();
        keepOpenBox->setChecked(false);
    }
    planBox->setEnabled(timedBox->isChecked());
    // The session supplies the function that makes a plan. Where none is set, the button stays off
    // even for a timed item; the handler of timedBox repeats this test.
    addPlanButton->setEnabled(timedBox->isChecked() && m_session.addHourlyPlan);
    reminderEdit->setEnabled(timedBox->isChecked());
    componentsButton->setEnabled(componentsBox->isChecked() && componentsBox->isEnabled());
    // Printing components makes sense for a set menu as well as for an item with components, so
    // either tick is enough.
    if (componentsBox->isChecked() || setMenuBox->isChecked()) printComponentsBox->setEnabled(true);
    showComponents();

    // Each click toggles the tree. Its place is worked out on opening, just below the category
    // field, so it still fits after the dialog was resized. It was created before the fields it
    // covers, so without raise() they would be drawn over it.
    connect(categoryButton, &QToolButton::clicked, this, [this] {
        if (tree->isVisible()) {
            tree->hide();
            return;
        }
        tree->move(categoryEdit->mapTo(this, QPoint(0, categoryEdit->height())));
        tree->raise();
        // It drops down as a list does; the keys stay with the field (see eventFilter).
        tree->show();
    });
    // A double click may also count as an activation, depending on the platform; choosing the same
    // node twice just sets the same values again.
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* n) { categoryChosen(n); });
    connect(tree, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* n) { categoryChosen(n); });
    // The code is worked out afresh whenever editing of the name is finished, and replaces
    // whatever stands in the pinyin field, typed by hand or not.
    connect(nameEdit, &QLineEdit::editingFinished, this, [this] { pinyinEdit->setText(pinyinCode(nameEdit->text(), 0, 50)); });
    connect(timedBox, &QCheckBox::toggled, this, [this](bool on) {
        planBox->setEnabled(on);
        addPlanButton->setEnabled(on && m_session.addHourlyPlan);
        reminderEdit->setEnabled(on);
    });
    connect(componentsBox, &QCheckBox::toggled, this, [this](bool on) {
        componentsButton->setEnabled(on);
        printComponentsBox->setEnabled(on || setMenuBox->isChecked());
    });
    // Emptying happens on ticking and on unticking alike, and setting the box back does not bring
    // the old components back.
    connect(setMenuBox, &QCheckBox::toggled, this, [this](bool on) {
        // Set menus are made of items, other items of materials.
        m_components.clear();
        showComponents();
        printComponentsBox->setChecked(on);
        printComponentsBox->setEnabled(on || componentsBox->isChecked());
    });
    connect(componentsButton, &QPushButton::clicked, this, &ItemEditor::openComposition);
    connect(addUnitButton, &QPushButton::clicked, this, [this] {
        const QString made = showAdding(new UnitDialog(m_session, {}, this), opener);
        // Every unit now, the one just made chosen (else the first).
        unitBox->clear();
        try {
            const ResultRows units = readUnits(m_session.db);
            for (int i = 0; i < units.size(); ++i) unitBox->addItem(units.text(i, QStringLiteral("jjdw_mc")).trimmed());
        } catch (const DbError&) {
        }
        const int chosen = made.isEmpty() ? -1 : unitBox->findText(made.trimmed());
        unitBox->setCurrentIndex(chosen >= 0 ? chosen : (unitBox->count() > 0 ? 0 : -1));
    });
    connect(addPlanButton, &QPushButton::clicked, this, [this] {
        if (!m_session.addHourlyPlan) return;
        const QString made = m_session.addHourlyPlan(this, opener);
        // Every plan now, the one just made chosen.
        fillPlans();
        // The codes were trimmed when read, so the new one is trimmed too. If no plan was made or
        // it is not found, indexOf gives -1 and no plan is chosen.
        planBox->setCurrentIndex(int(m_planCodes.indexOf(made.trimmed())));
    });
    watchKeys({codeEdit, barcodeEdit, nameEdit, alias1Edit, alias2Edit, pinyinEdit, minutesEdit, costEdit, unitBox,
               priceEdit, memberPriceEdit, timedBox, planBox, setMenuBox, marketPriceBox, noMinimumBox, stopBox,
               waiterBox, componentsBox, okButton});
    // A field entered has its text selected; a click on the category opens
    // its tree; the keys typed while the tree is down are seen first.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    (m_adding ? categoryEdit : nameEdit)->setFocus();
}

// Called once, from the constructor; units are appended without clearing the box. Adding to an
// empty combo box selects its first entry, so a new item starts with the first unit chosen, unlike
// the plan.
void ItemEditor::fillLists()
{
    fillCategoryTree(tree, m_session.db);
    try {
        const ResultRows units = unitsForEditors(m_session.db);
        for (int i = 0; i < units.size(); ++i) unitBox->addItem(units.text(i, QStringLiteral("jjdw_mc")).trimmed());
    } catch (const DbError&) {
    }
    fillPlans();
}

// Clears and refills the box and m_planCodes together, since save() takes the code at the box's
// index. A database error leaves no plan to choose.
void ItemEditor::fillPlans()
{
    planBox->clear();
    m_planCodes.clear();
    try {
        const ResultRows plans = hourlyPlans(m_session.db);
        for (int i = 0; i < plans.size(); ++i) {
            planBox->addItem(plans.text(i, QStringLiteral("jsfa_mc")).trimmed());
            m_planCodes << plans.text(i, QStringLiteral("jsfa_bh")).trimmed();
        }
    } catch (const DbError&) {
    }
    // Filling the box has selected its first entry. Without this reset an item would get a plan
    // that nobody picked.
    planBox->setCurrentIndex(-1);
}

// Every way of choosing a category ends here, so the name and its hidden code change together. For
// a null node or a major category nothing happens, and an open tree stays open.
void ItemEditor::categoryChosen(QTreeWidgetItem* node)
{
    // A major category is not an item's category.
    if (!node || node->data(0, Qt::UserRole + 1).toInt() != 1) return;
    categoryEdit->setText(node->text(0));
    categoryCode->setText(node->data(0, Qt::UserRole).toString());
    tree->hide();
    categoryEdit->setFocus();
}

// Selects a category by its code, with the same effects as picking it in the tree, including the
// move of the focus. The level is tested too, so a major category with an equal code is passed
// over. If there is no match, nothing changes and the result is false.
bool ItemEditor::chooseCategory(const QString& code)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole + 1).toInt() == 1 && (*it)->data(0, Qt::UserRole).toString() == code) {
            categoryChosen(*it);
            return true;
        }
    return false;
}

void ItemEditor::showComponents() { fillComponentGrid(componentGrid, m_components); }

// The composition editor works on m_components itself, so after it closes only the grid needs
// redrawing. Whether it offers items or materials is settled by the set-menu tick at the moment of
// opening.
void ItemEditor::openComposition()
{
    auto* editor = new CompositionEditor(m_session, setMenuBox->isChecked(), m_components, this);
    editor->opener = opener;
    showModal(editor, opener);
    showComponents();
}

// Collects the fields into a record and has it stored. A refusal leaves the dialog open with all
// entries kept.
void ItemEditor::save()
{
    cat::ItemRecord it;
    // The label's starting text counts as no category, as does an empty category field; either way
    // the record goes out with none.
    it.category = categoryCode->text() == u"小类编号" ? QString() : categoryCode->text();
    if (categoryEdit->text().trimmed().isEmpty()) it.category.clear();
    it.code = codeEdit->text();
    it.barcode = barcodeEdit->text();
    it.name = nameEdit->text();
    it.alias1 = alias1Edit->text();
    it.alias2 = alias2Edit->text();
    it.pinyin = pinyinEdit->text();
    it.unit = unitBox->currentText();
    // Blank fields show their defaults.
    for (auto [e, blank] : {std::pair{minutesEdit, "0"}, std::pair{costEdit, "0"}, std::pair{priceEdit, "0.00"},
                            std::pair{memberPriceEdit, "0.00"}, std::pair{reminderEdit, "0"}})
        if (e->text().trimmed().isEmpty()) e->setText(QLatin1String(blank));
    // Read after the loop above, so these texts are the defaults where a field was blank: an empty
    // price goes out as "0.00", empty minutes as "0".
    it.processMinutes = minutesEdit->text();
    it.cost = costEdit->text();
    it.price = priceEdit->text();
    it.memberPrice = memberPriceEdit->text();
    it.reminderMinutes = reminderEdit->text();
    it.timed = timedBox->isChecked();
    // With no plan chosen the index is -1, and an empty code is passed instead of looking one up.
    it.plan = planBox->currentIndex() >= 0 ? m_planCodes.value(planBox->currentIndex()) : QString();
    it.setMenu = setMenuBox->isChecked();
    it.marketPrice = marketPriceBox->isChecked();
    it.noMinimum = noMinimumBox->isChecked();
    it.stopSupply = stopBox->isChecked();
    it.waiter = waiterBox->isChecked();
    it.hasComponents = componentsBox->isChecked();
    it.printComponents = printComponentsBox->isChecked();
    it.components = m_components;
    it.loadedComponents = m_loadedComponents;
    const cat::EditResult r = cataloguechanges::saveItem(m_session, m_adding, it);
    if (refused(this, r)) return;
    // Emitted before the dialog either closes or stays open, so a listener hears of the stored
    // item in both cases.
    Q_EMIT saved(r.key);
    // For the next new item the fields keep their values, components included, and the code is
    // selected so that typing replaces it.
    if (m_adding && keepOpenBox->isChecked()) {
        codeEdit->setFocus();
        codeEdit->selectAll();
        return;
    }
    accept();
}

// Handles a key pressed while the tree is down; eventFilter calls it only then. True means the key
// is used up, false that it goes on to the widget it was pressed in.
bool ItemEditor::treeTakesKey(QObject* watched, QKeyEvent* k)
{
    switch (k->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Right:
        // choosing with the keys, from the field as in the tree
        if (watched != tree) QCoreApplication::sendEvent(tree, k);
        // A key pressed in a field was just sent to the tree and must not act in the field as
        // well. That sending passes through eventFilter again, this time with the tree as the
        // watched widget; the answer is then false, and the tree moves its selection itself.
        return watched != tree;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter is used up even when there is no current node or it is a major category, so it
        // does not reach the other handling of Enter in the dialog.
        categoryChosen(tree->currentItem());
        return true;
    case Qt::Key_Escape:
        tree->hide();
        categoryEdit->setFocus();
        return true;
    default:
        break;
    }
    // Any other key closes the tree and goes to the field it was meant for:
    // typed into the tree (a click meant for a field under it), it goes on
    // from the category field.
    tree->hide();
    if (watched == tree) {
        categoryEdit->setFocus();
        // A copy of the key is delivered to the category field, so that a Tab pressed in the tree
        // moves on from that field. The tree is hidden by now, so the copy does not come back into
        // this method.
        QKeyEvent again(k->type(), k->key(), k->modifiers(), k->text(), k->isAutoRepeat(), k->count());
        QCoreApplication::sendEvent(categoryEdit, &again);
        return true;
    }
    return false;
}

// Sees the events of all child widgets. The open tree is asked first, as the keys that move in it
// would otherwise act in the fields.
bool ItemEditor::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && tree->isVisible() && watched->isWidgetType()
        && treeTakesKey(watched, static_cast<QKeyEvent*>(e)))
        return true;
    if (e->type() == QEvent::KeyPress && watched == categoryEdit && !tree->isVisible()) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Space || k->key() == Qt::Key_F4
            || (k->key() == Qt::Key_Down && k->modifiers().testFlag(Qt::AltModifier))) {
            // The keyboard opens the tree through the same button as the mouse, so positioning and
            // toggling stay in one place.
            categoryButton->click();
            return true;
        }
    }
    // Only selects the text; the event is not used up and the field still receives its focus as
    // usual.
    if (e->type() == QEvent::FocusIn)
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) edit->selectAll();
    // The press works as a click on the button, so a second one closes the tree again.
    if (watched == categoryEdit && e->type() == QEvent::MouseButtonPress) categoryButton->click();
    return QDialog::eventFilter(watched, e);
}

} // namespace lume::settings
