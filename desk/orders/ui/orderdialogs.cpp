// The order window's small dialogs.
#include "desk/orders/ui/orderdialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "desk/domain/recipes.h"
#include "foundation/base/appdir.h"
#include "foundation/base/inifile.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/ui/amountfield.h"

namespace lume::desk::orders {

namespace {

// Builds the small dialogs that ask for a return, a note or staff name, a market price, a quantity
// or an ad-hoc item, along with the button row, grid and category tree helpers. The constructors
// create the controls and call watchKeys last; from then on one event filter sends F9 to
// okClicked, Escape to reject and Enter to enterIn. okClicked leaves the dialog open when input is
// refused. Otherwise it keeps an answer for the caller or hands the values to a function that
// stores them, and then accepts. Object names are part of the wiring, because some controls are
// looked up by name.
QLineEdit* field(QWidget* parent, const char* name, const QString& text = QString())
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// Digits, point, and where `minus` the minus sign: what the number fields accept.
void numbersOnly(QLineEdit* e, bool minus)
{
    // This limits the characters, not the form: 1.2.3 or an empty field still passes, so the text
    // has to be parsed before it counts as a number.
    e->setValidator(new QRegularExpressionValidator(
        QRegularExpression(minus ? QStringLiteral("[0-9.\\-]*") : QStringLiteral("[0-9.]*")), e));
}

// The file is opened anew for each read or write, so no dialog keeps settings in memory between
// uses.
IniFile openIni() { return IniFile(appPath(QStringLiteral("kfOpen.ini"))); }

} // namespace

// The OK button only runs the callback; closing the dialog is left to it, which lets a failed
// check keep the dialog open. The dialog is the context of both connections, so they end with it.
// The returned row has no parent until the caller adds it to a layout.
QHBoxLayout* okCancel(QDialog* d, const std::function<void()>& ok)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    // The enterIn methods find this button by the name BtnOK to move the focus to it, so the name
    // must stay in step with them.
    QPushButton* b = namedButton("BtnOK", QStringLiteral("确定[F9]"), d);
    QObject::connect(b, &QPushButton::clicked, d, ok);
    QPushButton* c = namedButton("BtnCancle", QStringLiteral("取消[ESC]"), d);
    QObject::connect(c, &QPushButton::clicked, d, &QDialog::reject);
    row->addWidget(b);
    row->addWidget(c);
    return row;
}

QTableWidget* orderGrid(QWidget* parent, const char* name, const QStringList& headers)
{
    QTableWidget* g = readOnlyGrid(headers, parent);
    g->setObjectName(QLatin1String(name));
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(22);
    g->horizontalHeader()->setFixedHeight(26);
    // every column in view, prices and amounts whole: the name (the second
    // column of every order grid) takes what is left
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // This has to follow the call for all sections, which would otherwise set column 1 back to
    // fitting its contents. It also means that the headers must name at least two columns.
    g->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    g->horizontalHeader()->setMinimumSectionSize(28);
    return g;
}

// Replaces the tree's content with exactly two levels: the nodes and their direct children. An
// item with a parent is therefore a minor category, which is the test chooseCategory relies on.
// The code is kept under Qt::UserRole and the level under the role after it, both on column 0.
void fillCategoryTree(QTreeWidget* tree, const QList<CategoryNode>& nodes)
{
    tree->clear();
    const auto add = [](QTreeWidgetItem* item, const CategoryNode& node) {
        item->setText(0, node.name);
        item->setData(0, Qt::UserRole, node.code);
        item->setData(0, Qt::UserRole + 1, node.level);
        return item;
    };
    for (const CategoryNode& node : nodes) {
        QTreeWidgetItem* top = add(new QTreeWidgetItem(tree), node);
        for (const CategoryNode& child : node.children) add(new QTreeWidgetItem(top), child);
    }
    tree->expandAll();
}

// Puts the key filter on the dialog and on the widgets that exist below it at this moment, at any
// depth. A control created later would miss F9, Escape and the Enter steps, so constructors call
// this after building everything. Inner widgets are included, such as the line edit of an editable
// combo box.
void OrderDialog::watchKeys()
{
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

// Sees a key press before the watched widget does. Returning true ends the event there, so neither
// the widget nor QDialog's own key handling acts on it a second time. An Enter that enterIn
// declines goes on to the widget and may then reach QDialog, which presses the default button;
// other keys are first offered to keyPressed.
bool OrderDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    switch (k->key()) {
    case Qt::Key_F9:
        okClicked();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (enterIn(watched)) return true;
        break;
    default:
        if (keyPressed(k->key())) return true;
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Return dialog ---------------------------------------------------------------------

ReturnDialog::ReturnDialog(const QSqlDatabase& db, const QString& itemName, int64_t returnable, QWidget* parent)
    : OrderDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("TFreturnxm"));
    setWindowTitle(QStringLiteral("退单"));
    auto* form = new QFormLayout;
    auto* name = new QLabel(itemName, this);
    name->setObjectName(QStringLiteral("Lblxmmc"));
    form->addRow(QStringLiteral("项目名称："), name);
    auto* left = new QLabel(QStringLiteral("可退数量：") + shortQuantityText(returnable), this);
    left->setObjectName(QStringLiteral("dqsl"));
    form->addRow(QString(), left);
    // A hidden copy of the figure without its caption. okClicked reads the limit back from this
    // text and appends it to the refusal message, so it must hold the bare number.
    m_returnable = new QLabel(shortQuantityText(returnable), this);
    m_returnable->setObjectName(QStringLiteral("LblKtsl"));
    m_returnable->hide();
    m_quantity = field(this, "EtTdsl", QStringLiteral("1"));
    numbersOnly(m_quantity, false);
    form->addRow(QStringLiteral("退单数量："), m_quantity);
    m_reason = new QComboBox(this);
    m_reason->setObjectName(QStringLiteral("CBtdsm"));
    m_reason->setEditable(true);
    m_reason->addItems(loadReturnReasons(db));
    // Filling an empty combo box selects its first entry. Clearing the index and the text makes
    // the user give a reason; otherwise the first one in the list would pass the check in
    // okClicked unnoticed.
    m_reason->setCurrentIndex(-1);
    m_reason->setEditText(QString());
    form->addRow(QStringLiteral("退单原因："), m_reason);
    m_print = new QCheckBox(QStringLiteral("退单同时打印单据"), this);
    m_print->setObjectName(QStringLiteral("CheckBoxPrint"));
    m_whole = new QCheckBox(QStringLiteral("整单退单"), this);
    m_whole->setObjectName(QStringLiteral("CBX_zdtd"));
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(m_print);
    boxes->addWidget(m_whole);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(boxes);
    v->addLayout(okCancel(this, [this] { okClicked(); }));
    // the option is remembered at every click; a missing key is not written by the showing
    connect(m_print, &QCheckBox::clicked, this, [](bool on) {
        openIni().writeString(QStringLiteral("memory"), QStringLiteral("YnTcPrint"),
                              on ? QStringLiteral("Y") : QStringLiteral("N"));
    });
    // The quantity is locked at 1 while the whole order is chosen, so a half-typed or zero entry
    // cannot fail the number checks that okClicked still makes. Unticking unlocks the field but
    // does not bring back the earlier entry: a typed 3 stays 1.
    connect(m_whole, &QCheckBox::toggled, this, [this](bool on) {
        m_quantity->setEnabled(!on);
        if (on) m_quantity->setText(QStringLiteral("1"));
    });
    watchKeys();
}

void ReturnDialog::showEvent(QShowEvent* e)
{
    OrderDialog::showEvent(e);
    // The setting is read at each showing, and anything but Y leaves the box unticked. setChecked
    // does not emit clicked, so the handler that saves the option stays silent here.
    m_print->setChecked(openIni().readString(QStringLiteral("memory"), QStringLiteral("YnTcPrint"),
                                             QStringLiteral("N")) == u"Y");
    m_quantity->setFocus();
    m_quantity->selectAll();
}

// Enter walks from the quantity to the reason and on to the print box. From there it returns
// false, and Enter gets its usual Qt handling.
bool ReturnDialog::enterIn(QObject* f)
{
    if (f == m_quantity) {
        m_reason->setFocus();
        return true;
    }
    // The filter may report either the combo box or the line edit inside it, so both count as the
    // reason field.
    if (f == m_reason || f == m_reason->lineEdit()) {
        m_print->setFocus();
        return true;
    }
    return false;
}

// Checks run from the quantity to the reason, and the first failure shows its message, puts the
// focus on the field and returns. Nothing is stored or remembered until all of them have passed.
void ReturnDialog::okClicked()
{
    int64_t quantity = 0;
    const auto back = [this] {
        m_quantity->setFocus();
        m_quantity->selectAll();
    };
    if (!parseQuantity(m_quantity->text(), &quantity)) {
        showInfo(QStringLiteral("退单数量异常！"));
        back();
        return;
    }
    if (quantity <= 0) {
        showInfo(QStringLiteral("退单数量必须大于零！"));
        back();
        return;
    }
    // compared exactly: a quantity beyond what is left is refused however small the excess
    if (quantity > quantityOf(m_returnable->text())) {
        showInfo(lineMsg::TooMuch + m_returnable->text());
        back();
        return;
    }
    const QString reason = m_reason->currentText();
    if (reason.trimmed().isEmpty()) {
        showInfo(QStringLiteral("请输入退单原因！"));
        m_reason->setFocus();
        return;
    }
    // The answer is set before accept, so it is ready when the caller sees the dialog close. The
    // blank check used a trimmed copy, but the reason is kept as typed, outer spaces included.
    m_answer = ReturnAnswer{quantity, reason, m_print->isChecked(), m_whole->isChecked()};
    rememberReturnReason(m_db, reason);
    accept();
}

// ---- Note and ordering staff -----------------------------------------------------------

LineFieldDialog::LineFieldDialog(const QSqlDatabase& db, const OrderLine& line, const QString& stayKey,
                                 LineField which, QWidget* parent)
    : OrderDialog(parent), m_db(db), m_line(line), m_stayKey(stayKey), m_field(which)
{
    setObjectName(QStringLiteral("TFzfsm"));
    setWindowTitle(which == LineField::Note ? QStringLiteral("备注说明：") : QStringLiteral("下单员工："));
    auto* v = new QVBoxLayout(this);
    // Both pages are built whichever field is edited, and only one is shown. The note and staff
    // controls therefore exist in either mode, and enterIn and okClicked can use them without null
    // checks.
    auto* notePage = new QWidget(this);
    auto* noteForm = new QFormLayout(notePage);
    auto* name = new QLabel(line.name, notePage);
    name->setObjectName(QStringLiteral("LblCpmc"));
    noteForm->addRow(QStringLiteral("菜品名称："), name);
    // The field starts from the trimmed note, so pressing OK without typing passes on the text
    // without its outer spaces.
    m_note = field(notePage, "EtZf", line.note.trimmed());
    noteForm->addRow(QStringLiteral("做法要求："), m_note);
    m_wholeNote = new QCheckBox(QStringLiteral("应用此备注信息到整单消费商品中"), notePage);
    m_wholeNote->setObjectName(QStringLiteral("CBxBz"));
    noteForm->addRow(m_wholeNote);
    auto* staffPage = new QWidget(this);
    auto* staffForm = new QFormLayout(staffPage);
    auto* name2 = new QLabel(line.name, staffPage);
    name2->setObjectName(QStringLiteral("LblCpmc2"));
    staffForm->addRow(QStringLiteral("项目名称："), name2);
    m_staff = field(staffPage, "EtXdyg", line.staff.trimmed());
    staffForm->addRow(QStringLiteral("下单员工："), m_staff);
    m_wholeStaff = new QCheckBox(QStringLiteral("应用此下单员工到整单消费商品中"), staffPage);
    m_wholeStaff->setObjectName(QStringLiteral("CbxYg"));
    staffForm->addRow(m_wholeStaff);
    v->addWidget(notePage);
    v->addWidget(staffPage);
    notePage->setVisible(which == LineField::Note);
    staffPage->setVisible(which == LineField::Staff);
    v->addLayout(okCancel(this, [this] { okClicked(); }));
    watchKeys();
}

bool LineFieldDialog::enterIn(QObject* f)
{
    // the note page has no further field: Enter goes to OK, as it does on the staff page
    if (f == m_staff || f == m_note) {
        // Enter only moves the focus to OK and does not confirm yet, so the whole-order box can
        // still be ticked before the line is written.
        if (auto* ok = findChild<QPushButton*>(QStringLiteral("BtnOK"))) ok->setFocus();
        return true;
    }
    return false;
}

// Text and whole-order flag are taken from the page that matches m_field. When writeLineField
// returns false the dialog stays open with the entry intact.
void LineFieldDialog::okClicked()
{
    const bool note = m_field == LineField::Note;
    if (!writeLineField(m_db, m_line, m_stayKey, m_field, note ? m_note->text() : m_staff->text(),
                        note ? m_wholeNote->isChecked() : m_wholeStaff->isChecked()))
        return;
    accept();
}

// ---- Market price ----------------------------------------------------------------------

MarketPriceDialog::MarketPriceDialog(const CatalogueItem& item, const QString& quantityText, QWidget* parent)
    : OrderDialog(parent)
{
    setWindowTitle(QStringLiteral("时价项目"));
    // Hides the quantity row, label included, but the field keeps quantityText. okClicked still
    // parses it, so the caller must pass a quantity above zero or the price can never be
    // confirmed.
    build(item.name, item.price, quantityText)->setRowVisible(m_quantity, false);
}

// The second use of the same form: the price is shown but locked, and the quantity starts at 1.
// m_addQuantity switches the first focus and what okClicked delivers.
MarketPriceDialog::MarketPriceDialog(const QString& itemName, const Money& price, QWidget* parent)
    : OrderDialog(parent), m_addQuantity(true)
{
    setWindowTitle(QStringLiteral("增加项目数量"));
    build(itemName, price, QStringLiteral("1"));
    m_price->setEnabled(false);
}

QFormLayout* MarketPriceDialog::build(const QString& itemName, const Money& price, const QString& quantityText)
{
    setObjectName(QStringLiteral("TFbjxm"));
    auto* form = new QFormLayout;
    auto* name = new QLabel(itemName, this);
    name->setObjectName(QStringLiteral("LblXmmc"));
    name->setStyleSheet(QStringLiteral("color: red"));
    form->addRow(name);
    // Trailing zeros are cut, then a bare point: 12.50 becomes 12.5, and 30.00 goes through 30.0
    // and 30. to 30. The loop needs a point in the text to go on, so it stops there and does not
    // cut 30 down to 3.
    QString priceText = price.toString();
    while (priceText.contains(u'.') && (priceText.endsWith(u'0') || priceText.endsWith(u'.'))) priceText.chop(1);
    m_price = field(this, "EtDj", priceText);
    form->addRow(QStringLiteral("菜品单价："), m_price);
    m_quantity = field(this, "EtSl", quantityText);
    // The minus sign can be typed in both modes. When a quantity is added the text goes to the
    // caller as it is, while the market price path refuses anything not above zero.
    numbersOnly(m_quantity, true);
    form->addRow(QStringLiteral("消费数量："), m_quantity);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(okCancel(this, [this] { okClicked(); }));
    watchKeys();
    return form;
}

void MarketPriceDialog::showEvent(QShowEvent* e)
{
    OrderDialog::showEvent(e);
    // Both results are cleared at each showing, so a dialog that is shown again and cancelled does
    // not hand back the earlier answer.
    m_answer.reset();
    m_quantityText.reset();
    // The price is disabled when a quantity is added and could not take the focus, so the starting
    // field depends on the mode.
    QLineEdit* first = m_addQuantity ? m_quantity : m_price;
    first->setFocus();
    first->selectAll();
}

// Enter in the price only moves to OK, whereas in the quantity it confirms at once.
bool MarketPriceDialog::enterIn(QObject* f)
{
    if (f == m_price) {
        if (auto* ok = findChild<QPushButton*>(QStringLiteral("BtnOK"))) ok->setFocus();
        return true;
    }
    if (f == m_quantity) {
        okClicked();
        return true;
    }
    return false;
}

void MarketPriceDialog::okClicked()
{
    if (m_addQuantity) {   // the order window adds with this quantity and its checks
        m_quantityText = m_quantity->text().trimmed();
        accept();
        return;
    }
    // a market price is taken to the fen, half up, however many places are
    // typed; the one amount parser then holds it to what a bill keeps
    const QString typed = m_price->text().trimmed();
    bool ok = false;
    // Text that Money can parse is checked in its rounded form. Other text is passed to the check
    // as typed, so the message comes from there instead of a zero price slipping in.
    const Money rounded = Money::parse(typed, &ok);
    Money price;
    const TypedTextProblem p = checkTypedAmount({QStringLiteral("菜品单价"), ok ? rounded.toString() : typed,
                                                 QStringLiteral("EtDj"), true, true, 2, addMsg::BadPrice},
                                                &price);
    // A price can pass the amount check and still be zero or negative. That case has no message of
    // its own in the result, so BadPrice is shown for it.
    if (!p.ok() || price.fen() <= 0) {
        showInfo(p.ok() ? addMsg::BadPrice : p.message);
        m_price->setFocus();
        m_price->selectAll();
        return;
    }
    int64_t quantity = 0;
    if (!parseQuantity(m_quantity->text(), &quantity) || quantity <= 0) {
        showInfo(QStringLiteral("请输入合法的消费数量！"));
        return;
    }
    m_answer = MarketPrice{price, quantity};
    accept();
}

// ---- Quantity --------------------------------------------------------------------------

QuantityDialog::QuantityDialog(const OrderLine& line, QWidget* parent) : OrderDialog(parent), m_line(line)
{
    setObjectName(QStringLiteral("TFxgdcsl"));
    setWindowTitle(QStringLiteral("修改数量"));
    auto* form = new QFormLayout;
    auto* key = new QLabel(line.key, this);
    key->setObjectName(QStringLiteral("Lblxfbh"));
    key->hide();
    auto* name = new QLabel(line.name, this);
    name->setObjectName(QStringLiteral("LblXmmc"));
    form->addRow(QStringLiteral("项目名称："), name);
    // The field starts empty, not with the line's present quantity; what is typed is the new
    // total, not the amount to add.
    m_quantity = field(this, "EtSl");
    numbersOnly(m_quantity, false);
    form->addRow(QStringLiteral("消费数量："), m_quantity);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(okCancel(this, [this] { okClicked(); }));
    m_quantity->setFocus();
    watchKeys();
}

bool QuantityDialog::enterIn(QObject* f)
{
    if (f != m_quantity) return false;
    okClicked();
    return true;
}

// Empty text, text that does not parse and a quantity not above zero each get their own message.
// The focus goes back to the field each time, and m_delta is left untouched.
void QuantityDialog::okClicked()
{
    const QString t = m_quantity->text().trimmed();
    if (t.isEmpty()) {
        showInfo(QStringLiteral("请重新输入项目消费数量！"));
        m_quantity->setFocus();
        return;
    }
    int64_t quantity = 0;
    if (!parseQuantity(t, &quantity)) {
        showError(QStringLiteral("项目输入异常，请检查！"));
        m_quantity->setFocus();
        m_quantity->selectAll();
        return;
    }
    if (quantity <= 0) {   // a quantity change never takes a line to nothing or below
        showInfo(addMsg::NotPositive);
        m_quantity->setFocus();
        m_quantity->selectAll();
        return;
    }
    // The result is the change, not the new total: a line of 3 set to 5 gives 2, and set to 1
    // gives -2. Typing the present quantity gives 0 and is accepted too.
    m_delta = quantity - m_line.quantity;
    accept();
}

// ---- Ad-hoc item -----------------------------------------------------------------------

AdHocDialog::AdHocDialog(const OrderContext& ctx, QWidget* parent) : OrderDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TFlsxm"));
    setWindowTitle(QStringLiteral("消费临项目"));
    auto* form = new QFormLayout;
    m_name = field(this, "Etmc");
    form->addRow(QStringLiteral("项目名称："), m_name);
    m_price = field(this, "EtDj", QStringLiteral("0.00"));
    limitToAmount(m_price, AmountSign::MinusAllowed);
    form->addRow(QStringLiteral("项目单价："), m_price);
    m_quantity = field(this, "EtSl", QStringLiteral("1"));
    numbersOnly(m_quantity, true);
    form->addRow(QStringLiteral("消费数量："), m_quantity);
    m_type = field(this, "EtType");
    // The type can only come from the tree, because the shown name needs the code that goes with
    // it. chooseCategory sets this field and the hidden code label together.
    m_type->setReadOnly(true);
    auto* find = new QPushButton(QStringLiteral("..."), this);
    find->setObjectName(QStringLiteral("BtnFindLx"));
    // Push buttons in a QDialog are auto-default, so without this an Enter that enterIn does not
    // handle could press this button and open the type panel.
    find->setAutoDefault(false);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(m_type);
    typeRow->addWidget(find);
    form->addRow(QStringLiteral("项目类型："), typeRow);
    m_typeCode = new QLabel(this);
    m_typeCode->setObjectName(QStringLiteral("LblXtype"));
    m_typeCode->hide();
    m_unit = new QComboBox(this);
    m_unit->setObjectName(QStringLiteral("CBunit"));
    m_unit->setEditable(true);
    QSqlQuery q = newQuery(ctx.db());
    // If the query fails or finds nothing, the list stays empty and the dialog still works, since
    // the unit can be typed.
    if (OpenSQL(q, QStringLiteral("select Jjdw_mc from jjdw order by Jjdw_sx,jjdw_xh")))
        while (q.next()) m_unit->addItem(q.value(0).toString());
    // Must come after the items are added: the first one added becomes current and would overwrite
    // the text.
    m_unit->setEditText(QStringLiteral("份"));
    form->addRow(QStringLiteral("计量单位："), m_unit);
    m_cost = field(this, "EtCost", QStringLiteral("0.00"));
    limitToAmount(m_cost, AmountSign::MinusAllowed);
    form->addRow(QStringLiteral("理论成本："), m_cost);
    m_note = field(this, "EtZf");
    m_note->setMaxLength(255);   // Xfxx_kwyq
    form->addRow(QStringLiteral("备注说明："), m_note);

    m_typePanel = new QWidget(this);
    m_typePanel->setObjectName(QStringLiteral("PnlType"));
    m_tree = new QTreeWidget(m_typePanel);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);
    auto* pl = new QVBoxLayout(m_typePanel);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(m_tree);
    // The categories are loaded once, while the dialog is built; opening the panel later only
    // shows what was read here.
    fillCategoryTree(m_tree, loadCategoryTree(ctx.db(), QString()));
    m_typePanel->hide();
    connect(find, &QPushButton::clicked, this, [this] {
        m_typePanel->setVisible(!m_typePanel->isVisible());
        if (m_typePanel->isVisible()) m_tree->setFocus();
    });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { chooseCategory(); });

    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(m_typePanel);
    v->addLayout(okCancel(this, [this] { okClicked(); }));
    m_name->setFocus();
    // Called last so that the tree in the hidden panel and the unit's inner line edit are watched
    // too; Enter in either depends on it.
    watchKeys();
}

void AdHocDialog::chooseCategory()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    // With nothing selected or a major category, the panel stays open and the earlier choice is
    // kept.
    if (!item || !item->parent()) return;   // only a minor category counts
    m_type->setText(item->text(0));
    m_typeCode->setText(item->data(0, Qt::UserRole).toString());
    m_typePanel->hide();
    // With the panel closed again, the next Enter in this field moves on to the unit and not back
    // into the tree.
    m_type->setFocus();
}

bool AdHocDialog::enterIn(QObject* f)
{
    if (f == m_tree) {
        chooseCategory();
        return true;
    }
    // The list gives the Enter order: in the price, at index 1, Enter moves to the quantity at
    // index 2. The loop ends before the last entry, so Enter in the note returns false and is left
    // to Qt. An open type panel diverts Enter from the type field to the tree.
    const QList<QWidget*> order = {m_name, m_price, m_quantity, m_type, m_unit, m_cost, m_note};
    for (int i = 0; i + 1 < order.size(); ++i) {
        if (f == order[i] || (order[i] == m_unit && f == m_unit->lineEdit())) {
            if (order[i] == m_type && m_typePanel->isVisible()) {
                m_tree->setFocus();
                return true;
            }
            order[i + 1]->setFocus();
            return true;
        }
    }
    return false;
}

// The fields go to addAdHocItem as raw text, and it decides whether the item is added. On refusal
// its result names the control to return to, which is found by object name, so the names set in
// the constructor must match those it uses. Line edits also get their text selected; the unit box
// only gets the focus.
void AdHocDialog::okClicked()
{
    const AdHocResult r = addAdHocItem(m_ctx, AdHocFields{m_name->text(), m_price->text(), m_quantity->text(),
                                                          m_type->text(), m_typeCode->text(), m_unit->currentText(),
                                                          m_cost->text(), m_note->text()});
    if (!r.added) {
        if (auto* w = findChild<QWidget*>(r.focus)) {
            w->setFocus();
            if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
        }
        return;
    }
    // Set only after a successful add and before accept, so that a cancelled or refused entry does
    // not count as added.
    m_added = true;
    accept();
}

} // namespace lume::desk::orders
