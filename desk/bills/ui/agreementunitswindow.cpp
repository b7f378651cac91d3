// The agreement-unit list, the unit editor and the unit-type dialog.
#include "desk/bills/ui/agreementunitswindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QItemSelectionModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "desk/domain/rightstable.h"
#include "desk/domain/session.h"
#include "desk/settlement/ui/groupwidgets.h"
#include "foundation/base/typedtext.h"
#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/dialogmessages.h"
#include "foundation/ui/listwindow.h"
#include "foundation/ui/modalwindow.h"

namespace lume::desk {

using namespace bills;

namespace {

const QString kInfoCaption = QStringLiteral("提示信息");
const QString kSystemCaption = QStringLiteral("系统提示");
// readPriceGrid returns this for a bad price and for a bad ratio alike. boxOfMessage does not list
// it, so the focus falls through to the price grid.
const QString kBadPrice = QStringLiteral("协议房价输入有误!");
// The order is part of the data: index 0 is the agreed price and index 1 the ratio. fill(),
// collect() and showPriceMode() all work with that index, so entries must not be reordered.
const QStringList kPriceModes = {QStringLiteral("按协议价格"), QStringLiteral("按打折比例")};

// The parent owns the box, and the box owns its validator. The digits pattern also accepts an
// empty text, so a digits-only box can still hand back nothing at all.
QLineEdit* lineBox(const char* name, QWidget* parent, bool digitsOnly = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (digitsOnly) e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), e));
    return e;
}

// Used with an empty list for boxes whose entries come from the database later on.
QComboBox* listBox(const char* name, const QStringList& items, QWidget* parent, bool editable = false)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    c->setEditable(editable);
    return c;
}

QDateEdit* dateBox(const char* name, const QDate& date, QWidget* parent)
{
    auto* d = new QDateEdit(date, parent);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}

// Chooses the entry reading `text`; none when no entry does.
void choose(QComboBox* box, const QString& text)
{
    // findText matches the whole entry and its case. Only the stored value is trimmed, so padding
    // from the database does not prevent a match.
    const int i = box->findText(text.trimmed());
    // An editable box can show text that belongs to no entry, so that text is cleared before the
    // selection is set to none.
    if (box->isEditable() && i < 0)
        box->setEditText(QString());
    box->setCurrentIndex(i);
}

// This order fixes the column numbers used elsewhere: 0 and 1 are read-only in the editor, 2 is
// the agreed price and 3 the ratio. showPriceMode hides by these numbers and readPriceGrid reads
// by them.
QStringList priceCells(const UnitPrice& p)
{
    return {p.roomTypeName, p.listPrice.toString(), p.agreedPrice.toString(), p.ratio};
}

// The price grid's agreed-price and ratio columns show by the price mode.
void showPriceMode(QGroupBox* group, QTableView* grid, int mode)
{
    // Any mode other than 0 is treated as the ratio. Exactly one of the two columns is visible at
    // a time, but the hidden one keeps its cells, and the editor still reads and checks them when
    // saving.
    const bool ratio = mode != 0;
    grid->setColumnHidden(2, ratio);
    grid->setColumnHidden(3, !ratio);
    group->setTitle(ratio ? QStringLiteral("打折比例") : QStringLiteral("协议房价"));
}

using F = ColumnFormat;
// The captions are UTF-8 literals and need fromUtf8; the field names are plain ASCII.
ColumnSpec col(const char* field, const char* caption, ColumnFormat format = F::Text)
{
    return {QLatin1String(field), QString::fromUtf8(caption), format};
}
// The order must match the value list built in showUnits, as the values carry no field names. A
// column added or moved here needs the same change there.
const QList<ColumnSpec> kUnitColumns = {
    col("number", "协议号"),       col("type", "单位类型"),        col("name", "单位名称"),
    col("begin", "协议起始日", F::Date), col("end", "协议终止日", F::Date), col("state", "状态"),
    col("contact", "联系人"),      col("phone", "电话"),           col("mobile", "手机"),
    col("credit", "信用额度"),     col("term_days", "账期天数"),   col("staff", "营销员工"),
    col("price_mode", "优惠方式"), col("sex", "性别"),             col("birthday", "出生日期", F::Date),
    col("email", "邮箱"),          col("address", "地址"),         col("remark", "备注")};
// Same order as priceCells and as the values in showPrices, so that showPriceMode can hide columns
// 2 and 3 in the editor's grid and in the list's grid alike.
const QList<ColumnSpec> kPriceColumns = {col("room_type", "房间类型"), col("list_price", "原房价", F::Amount),
                                         col("agreed_price", "协议房价", F::Amount), col("ratio", "打折比例")};
// Matched by position with the three values that loadTypes supplies.
const QList<ColumnSpec> kTypeColumns = {col("name", "单位类型"), col("order", "显示顺序"), col("default", "默认显示")};

} // namespace

// ---- Editor ------------------------------------------------------------------------------------

UnitEditor::UnitEditor(Session& session, const std::optional<AgreementUnit>& unit, QWidget* parent)
    : QDialog(parent), m_session(session), m_isNew(!unit)
{
    setObjectName(QStringLiteral("Tfzjxydw"));
    setWindowTitle(QStringLiteral("协议单位信息"));
    // Has to come first: everything after it fills widgets that build() creates.
    build();
    try {
        m_types = unitTypes(session.db);
        for (const UnitType& t : m_types) unitTypeCombo->addItem(t.name, t.code);
        salesManagerCombo->addItems(roomStaffNames(session.db));
        // An existing unit brings its own prices, a new one starts from the room types. Either way
        // m_prices has one entry per grid row, and readPriceGrid relies on that.
        m_prices = unit ? unitPrices(session.db, unit->number) : roomTypePrices(session.db);
        // Kept unchanged beside m_prices, which the grid overwrites, and handed to saveUnit
        // together with the new prices. It stays empty for a new unit.
        if (unit) m_loadedPrices = unitPricesAsLoaded(session.db, unit->number);
    } catch (const DbError& e) {
        // The editor still opens after a failed read, with whatever was loaded before the
        // exception; the price grid may then have no rows.
        showFailure(e, kReadFailed);
    }
    // Defaults for a new unit: the first entry, or none when the list is empty. fill() runs
    // afterwards and replaces them for an existing unit, and it needs the lists loaded because it
    // looks entries up by their text.
    unitTypeCombo->setCurrentIndex(unitTypeCombo->count() > 0 ? 0 : -1);
    salesManagerCombo->setCurrentIndex(salesManagerCombo->count() > 0 ? 0 : -1);
    if (unit) fill(*unit);
    priceGrid->setRowCount(m_prices.size());
    for (int i = 0; i < m_prices.size(); ++i) {
        const QStringList cells = priceCells(m_prices[i]);
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Room type and list price are shown for reference only; the agreed price and ratio
            // stay editable.
            if (c < 2) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            priceGrid->setItem(i, c, item);
        }
    }
    // Needed in addition to the combo's signal: setting an index that is already current emits
    // nothing, so a unit in mode 0 would otherwise start with both columns visible.
    applyPriceMode();
}

void UnitEditor::build()
{
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    root->addLayout(form);
    codeEdit = lineBox("ebh", this);
    unitTypeCombo = listBox("elx", {}, this);
    nameEdit = lineBox("emc", this);
    agreedOnEdit = dateBox("edate1", Clock::today(), this);
    // A new agreement runs 365 days from today unless the user changes it.
    validUntilEdit = dateBox("edate2", Clock::today().addDays(365), this);
    stateCombo = listBox("ezt", {QStringLiteral("正常"), QStringLiteral("失效")}, this);
    creditLimitEdit = lineBox("exye", this, true);
    // A new unit starts with zeros here, so an untouched form does not hand over empty numbers.
    creditLimitEdit->setText(QStringLiteral("0"));
    creditDaysEdit = lineBox("ezqts", this, true);
    creditDaysEdit->setText(QStringLiteral("0"));
    priceModeCombo = listBox("eyhfs", kPriceModes, this);
    contactEdit = lineBox("elxr", this);
    // Editable, unlike the other lists, so collect() takes its text and not its index.
    sexCombo = listBox("exb", {QStringLiteral("男"), QStringLiteral("女")}, this, true);
    birthDateEdit = dateBox("ecsrq", QDate(1980, 8, 8), this);
    phoneEdit = lineBox("edh", this);
    mobileEdit = lineBox("esj", this);
    emailEdit = lineBox("email", this);
    addressEdit = lineBox("edz", this);
    noteEdit = new QPlainTextEdit(this);
    noteEdit->setObjectName(QStringLiteral("ebz"));
    salesManagerCombo = listBox("eyg", {}, this);
    // One list sets both the order of the form rows and the path of the Enter key, so moving a row
    // moves its place in that path too.
    const QList<QPair<QString, QWidget*>> rows = {
        {QStringLiteral("协议编号"), codeEdit}, {QStringLiteral("单位类型"), unitTypeCombo},   {QStringLiteral("单位名称"), nameEdit},
        {QStringLiteral("协议日期"), agreedOnEdit}, {QStringLiteral("有效日期"), validUntilEdit}, {QStringLiteral("当前状态"), stateCombo},
        {QStringLiteral("信用额度"), creditLimitEdit}, {QStringLiteral("账期天数"), creditDaysEdit}, {QStringLiteral("优惠方式"), priceModeCombo},
        {QStringLiteral("联系人"), contactEdit},   {QStringLiteral("性别"), sexCombo},       {QStringLiteral("出生日期"), birthDateEdit},
        {QStringLiteral("电话"), phoneEdit},      {QStringLiteral("手机"), mobileEdit},       {QStringLiteral("电子邮箱"), emailEdit},
        {QStringLiteral("联系地址"), addressEdit},  {QStringLiteral("备注信息"), noteEdit},   {QStringLiteral("营销经理"), salesManagerCombo},
    };
    for (const auto& [caption, box] : rows) {
        form->addRow(caption, box);
        // The sales manager box is left out of the Enter path; from the boxes before it, Enter
        // never stops there.
        if (box != salesManagerCombo) {
            m_enterOrder << box;
            box->installEventFilter(this);
        }
    }
    priceGroup = new QGroupBox(QStringLiteral("协议房价"), this);
    auto* pl = new QVBoxLayout(priceGroup);
    priceGrid = new QTableWidget(0, 4, priceGroup);
    priceGrid->setObjectName(QStringLiteral("priceGrid"));
    priceGrid->setHorizontalHeaderLabels(
        {QStringLiteral("房间类型"), QStringLiteral("原房价"), QStringLiteral("协议房价"), QStringLiteral("打折比例")});
    pl->addWidget(priceGrid);
    root->addWidget(priceGroup);
    auto* buttons = new QHBoxLayout;
    root->addLayout(buttons);
    confirmButton = namedButton("BUTBC", QStringLiteral("确定 [F9]"), this);
    cancelButton = namedButton("BUTqx", QStringLiteral("取消 [Esc]"), this);
    buttons->addStretch();
    buttons->addWidget(confirmButton);
    buttons->addWidget(cancelButton);
    // The button closes the path as a target only. It has no event filter, so Enter on it is not
    // turned into a move to a next box.
    m_enterOrder << confirmButton;
    connect(confirmButton, &QPushButton::clicked, this, [this] { save(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // The signal covers changes made while the window is open; the constructor sets the first
    // state itself.
    connect(priceModeCombo, &QComboBox::currentIndexChanged, this, [this] { applyPriceMode(); });
}

void UnitEditor::fill(const AgreementUnit& u)
{
    codeEdit->setText(u.number);
    // the number keys the unit: a change keeps it
    codeEdit->setReadOnly(true);
    // Looked up by name, while collect() returns the code stored with the entry. A type that is no
    // longer in the list leaves no selection, and collect() then gives an empty code and name.
    choose(unitTypeCombo, u.typeName);
    nameEdit->setText(u.name);
    agreedOnEdit->setDate(u.begin);
    validUntilEdit->setDate(u.end);
    choose(stateCombo, u.state);
    creditLimitEdit->setText(u.credit);
    creditDaysEdit->setText(u.termDays);
    // Folds any mode other than 0 into the ratio entry, in line with showPriceMode.
    priceModeCombo->setCurrentIndex(u.priceMode != 0 ? 1 : 0);
    contactEdit->setText(u.contact);
    choose(sexCombo, u.sex);
    // A date box cannot be empty, so a unit without a valid birthday shows the same default date
    // as a new one.
    birthDateEdit->setDate(u.birthday.isValid() ? u.birthday : QDate(1980, 8, 8));
    phoneEdit->setText(u.phone);
    mobileEdit->setText(u.mobile);
    emailEdit->setText(u.email);
    addressEdit->setText(u.address);
    noteEdit->setPlainText(u.remark);
    choose(salesManagerCombo, u.staff);
}

void UnitEditor::applyPriceMode() { showPriceMode(priceGroup, priceGrid, priceModeCombo->currentIndex()); }

QString UnitEditor::readPriceGrid()
{
    // Copies the typed cells into m_prices row by row and stops at the first one it cannot read.
    // Rows before that are already updated by then, and the next attempt reads the whole grid
    // again from the top.
    for (int i = 0; i < m_prices.size(); ++i) {
        // the one amount parser; a negative price is kept as the grid always took it
        const std::optional<Money> agreed = typedAmount(priceGrid->item(i, 2)->text(), true);
        if (!agreed) return kBadPrice;
        m_prices[i].agreedPrice = *agreed;
        // The ratio is kept as trimmed text. The number parsed below only decides whether that
        // text is acceptable, meaning it can be read and is not negative.
        m_prices[i].ratio = priceGrid->item(i, 3)->text().trimmed();
        int64_t scaled = 0;
        // Both columns are checked in either price mode, so a bad value in the hidden column also
        // stops the save.
        if (!parseScaledDecimal(m_prices[i].ratio, 4, &scaled) || scaled < 0) return kBadPrice;
    }
    return {};
}

AgreementUnit UnitEditor::collect() const
{
    // Only the form's fields are gathered; the prices travel separately in m_prices.
    AgreementUnit u;
    u.number = codeEdit->text().trimmed();
    // With nothing selected the code and name are left empty, so the check for missing fields can
    // see it.
    u.typeCode = unitTypeCombo->currentIndex() >= 0 ? unitTypeCombo->currentData().toString() : QString();
    u.typeName = unitTypeCombo->currentIndex() >= 0 ? unitTypeCombo->currentText() : QString();
    u.name = nameEdit->text();
    u.begin = agreedOnEdit->date();
    u.end = validUntilEdit->date();
    u.state = stateCombo->currentIndex() >= 0 ? stateCombo->currentText() : QString();
    u.credit = creditLimitEdit->text();
    u.termDays = creditDaysEdit->text();
    u.priceMode = priceModeCombo->currentIndex() == 1 ? 1 : 0;
    u.priceModeText = priceModeCombo->currentText();
    u.contact = contactEdit->text();
    // Taken from the text, because the user may type something that is not in the list.
    u.sex = sexCombo->currentText();
    u.birthday = birthDateEdit->date();
    u.phone = phoneEdit->text();
    u.mobile = mobileEdit->text();
    u.email = emailEdit->text();
    u.address = addressEdit->text();
    u.remark = noteEdit->toPlainText();
    u.staff = salesManagerCombo->currentIndex() >= 0 ? salesManagerCombo->currentText() : QString();
    return u;
}

// Maps a refusal to the box to correct. Anything not listed ends at the price grid, so a new
// message about another field needs a line here.
QWidget* UnitEditor::boxOfMessage(const QString& m) const
{
    if (m == unitMsg::NoNumber || m == unitMsg::DuplicateNumber) return codeEdit;
    if (m == unitMsg::NoType) return unitTypeCombo;
    if (m == unitMsg::NoName) return nameEdit;
    if (m == unitMsg::NoContact) return contactEdit;
    return priceGrid;
}

bool UnitEditor::save()
{
    // Nothing is written until every check has passed. Each failing step shows its message and
    // keeps the window open with the input intact.
    const AgreementUnit u = collect();
    // Runs before the grid is read, so it sees the prices as loaded or as the last attempt left
    // them.
    QString message = missingField(u, m_prices);
    // a typed price that is no amount is named as such, not as a failed read
    if (message.isEmpty()) message = readPriceGrid();
    if (!message.isEmpty()) {
        showInfo(message, kInfoCaption);
        boxOfMessage(message)->setFocus();
        return false;
    }
    // An empty answer means saved. The new-unit flag goes along because some refusals, such as a
    // number already in use, arise only during the write.
    message = saveUnit(m_session, u, m_prices, m_isNew, m_loadedPrices);
    // A failed write points to no particular box, so the focus is not moved; the user can try
    // again or cancel.
    if (message == unitMsg::SaveFailed) {
        showError(message, kSystemCaption);
        return false;
    }
    if (!message.isEmpty()) {
        showInfo(message, kInfoCaption);
        boxOfMessage(message)->setFocus();
        return false;
    }
    // Must be set before accept(): that call emits accepted, and the list window's handler reads
    // the saved number at that moment.
    m_saved = u.number;
    accept();
    return true;
}

// Moves the focus to the next box on Enter and consumes the key, so it does not also reach the
// dialog. In the remark box Enter passes through, since it starts a new line there.
bool UnitEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (isEnterPress(event) && watched != noteEdit) {
        const int i = m_enterOrder.indexOf(qobject_cast<QWidget*>(watched));
        // A watched object outside the path gives -1, and the last entry has no successor; both
        // fall through to the normal handling.
        if (i >= 0 && i + 1 < m_enterOrder.size()) {
            m_enterOrder[i + 1]->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void UnitEditor::keyPressEvent(QKeyEvent* event)
{
    // The shared window keys are tried first with the confirm button as their target; only a key
    // not handled there reaches QDialog.
    if (!handleWindowKey(this, event, confirmButton)) QDialog::keyPressEvent(event);
}

// ---- Type dialog ---------------------------------------------------------------------------------

UnitTypeDialog::UnitTypeDialog(Session& session, const std::optional<UnitType>& type, QWidget* parent)
    : QDialog(parent), m_session(session), m_code(type ? type->code : QString())
{
    setObjectName(QStringLiteral("Tfdwlx"));
    setWindowTitle(QStringLiteral("单位类型"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    root->addLayout(form);
    nameEdit = lineBox("emc", this);
    orderEdit = lineBox("ebz", this, true);
    showByDefaultCheck = new QCheckBox(QStringLiteral("默认显示"), this);
    showByDefaultCheck->setObjectName(QStringLiteral("check_mr"));
    form->addRow(QStringLiteral("单位类型"), nameEdit);
    form->addRow(QStringLiteral("显示顺序"), orderEdit);
    form->addRow(QString(), showByDefaultCheck);
    auto* buttons = new QHBoxLayout;
    root->addLayout(buttons);
    confirmButton = namedButton("butqd", QStringLiteral("确定 [F9]"), this);
    cancelButton = namedButton("butqx", QStringLiteral("取消 [Esc]"), this);
    buttons->addWidget(confirmButton);
    buttons->addWidget(cancelButton);
    // Without a type the boxes stay empty and m_code is empty as well, which is how save() passes
    // on that a new type is meant.
    if (type) {
        nameEdit->setText(type->name);
        orderEdit->setText(type->order);
        showByDefaultCheck->setChecked(type->isDefault);
    }
    // Enter leads from the name to the order and on to the button, without an event filter,
    // because both boxes are line edits with a signal for it.
    connect(nameEdit, &QLineEdit::returnPressed, orderEdit, [this] { orderEdit->setFocus(); });
    connect(orderEdit, &QLineEdit::returnPressed, confirmButton, [this] { confirmButton->setFocus(); });
    connect(confirmButton, &QPushButton::clicked, this, [this] { save(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool UnitTypeDialog::save()
{
    // An empty m_code stands for a new type. The resulting code comes back through m_saved, which
    // the list reads in order to select the row.
    const QString message = saveUnitType(m_session, m_code, nameEdit->text(), orderEdit->text(), showByDefaultCheck->isChecked(), &m_saved);
    // The two missing-field answers are the only ones that move the focus, as each belongs to one
    // box.
    if (message == unitMsg::TypeNameEmpty || message == unitMsg::TypeOrderEmpty) {
        showInfo(message, kSystemCaption);
        (message == unitMsg::TypeNameEmpty ? nameEdit : orderEdit)->setFocus();
        return false;
    }
    // The window stays open so that another name can be entered.
    if (message == unitMsg::TypeExists) {
        showInfo(message);
        return false;
    }
    // Messages handled above have already returned, so anything left here is a failed write.
    if (!message.isEmpty()) showError(message);
    // a failed write closes as the saved one does
    accept();
    // Only this result tells success from failure, since the accepted signal is emitted in both
    // cases.
    return message.isEmpty();
}

void UnitTypeDialog::keyPressEvent(QKeyEvent* event)
{
    // Same key handling as in the unit editor, with this dialog's own confirm button.
    if (!handleWindowKey(this, event, confirmButton)) QDialog::keyPressEvent(event);
}

// ---- List ----------------------------------------------------------------------------------------

AgreementUnitsWindow::AgreementUnitsWindow(Session& session, const std::function<void(QWidget*)>& opener,
                                           QWidget* parent)
    : QDialog(parent), m_session(session), m_opener(opener)
{
    setObjectName(QStringLiteral("Tfxydw"));
    setWindowTitle(QStringLiteral("协议单位"));
    // The widgets and connections must exist before the filter is filled, the period set and the
    // page switched.
    build();
    fillTypeFilter();
    m_period.apply(accounts::DatePreset::AllTime);
    // The first page is current after build(), so this really changes the page and the signal
    // connected there loads the types.
    pages->setCurrentIndex(1);
}

void AgreementUnitsWindow::build()
{
    auto* root = new QVBoxLayout(this);
    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    root->addWidget(pages);

    auto* unitsPage = new QWidget(pages);
    auto* ul = new QVBoxLayout(unitsPage);
    auto* tools = new QHBoxLayout;
    ul->addLayout(tools);
    exportButton = namedButton("BtnDc", QStringLiteral("导出"), unitsPage);
    addUnitButton = namedButton("TransparentButton13", QStringLiteral("添加"), unitsPage);
    modifyUnitButton = namedButton("TransparentButton16", QStringLiteral("修改"), unitsPage);
    deleteUnitButton = namedButton("TransparentButton18", QStringLiteral("删除"), unitsPage);
    // The object names are set by namedButton; this loop only decides the order in the row.
    for (QPushButton* b : {exportButton, addUnitButton, modifyUnitButton, deleteUnitButton}) tools->addWidget(b);
    tools->addStretch();
    auto* find = new QHBoxLayout;
    ul->addLayout(find);
    // Returns the period boxes together with their search button. The button is placed in the row
    // further down, after the other filters, and runs the search through the callback given here.
    m_period = addPeriodControls(this, find, QStringLiteral("协议时间："), QStringLiteral("至："), [this] { search(); });
    unitTypeCombo = listBox("CbxZdlx", {}, unitsPage);
    salesFilterEdit = lineBox("eskr", unitsPage);
    // The first entry means no filter; search() goes by index 0 and not by its text.
    stateFilterCombo = listBox("exyzt", {QStringLiteral("所有单位"), QStringLiteral("正常"), QStringLiteral("失效")}, unitsPage);
    searchEdit = lineBox("ekhbh", unitsPage);
    searchEdit->setPlaceholderText(QStringLiteral("单位名称、联系人、电话..."));
    find->addWidget(new QLabel(QStringLiteral("单位类型："), unitsPage));
    find->addWidget(unitTypeCombo);
    find->addWidget(new QLabel(QStringLiteral("营销员工："), unitsPage));
    find->addWidget(salesFilterEdit);
    find->addWidget(new QLabel(QStringLiteral("当前状态："), unitsPage));
    find->addWidget(stateFilterCombo);
    find->addWidget(searchEdit);
    find->addWidget(m_period.find);
    // The model must exist before the grid, which receives it on creation. The window keeps the
    // pointer because rows are always replaced through the model.
    m_unitRows = new RowsModel(kUnitColumns, this);
    unitGrid = addListGrid(unitsPage, QStringLiteral("cxGridDBTableView2"), m_unitRows, false);
    ul->addWidget(unitGrid, 3);
    unitFooter = new QLabel(QStringLiteral("共0条记录"), unitsPage);
    unitFooter->setObjectName(QStringLiteral("unitFooter"));
    ul->addWidget(unitFooter);
    priceGroup = new QGroupBox(QStringLiteral("协议房价"), unitsPage);
    auto* pl = new QVBoxLayout(priceGroup);
    // Holds the prices of the one selected unit and is refilled on each change of row.
    m_priceRows = new RowsModel(kPriceColumns, this);
    priceGrid = addListGrid(priceGroup, QStringLiteral("cxGridDBTableView1"), m_priceRows, false);
    pl->addWidget(priceGrid);
    ul->addWidget(priceGroup, 2);
    pages->addTab(unitsPage, QStringLiteral("协议单位"));

    auto* typesPage = new QWidget(pages);
    auto* tl = new QVBoxLayout(typesPage);
    auto* typeTools = new QHBoxLayout;
    tl->addLayout(typeTools);
    addTypeButton = namedButton("TransparentButton5", QStringLiteral("添加"), typesPage);
    modifyTypeButton = namedButton("TransparentButton6", QStringLiteral("修改"), typesPage);
    deleteTypeButton = namedButton("TransparentButton7", QStringLiteral("删除"), typesPage);
    for (QPushButton* b : {addTypeButton, modifyTypeButton, deleteTypeButton}) typeTools->addWidget(b);
    typeTools->addStretch();
    m_typeRows = new RowsModel(kTypeColumns, this);
    typeGrid = addListGrid(typesPage, QStringLiteral("cxGridDBTableView3"), m_typeRows, false);
    tl->addWidget(typeGrid);
    typeFooter = new QLabel(QStringLiteral("共0条记录"), typesPage);
    typeFooter->setObjectName(QStringLiteral("typeFooter"));
    tl->addWidget(typeFooter);
    pages->addTab(typesPage, QStringLiteral("单位类型"));

    // The types are read anew on each visit to their page, so changes made at another station show
    // up when the user returns to it.
    connect(pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1) loadTypes();
    });
    connect(exportButton, &QPushButton::clicked, this, [this] { exportList(); });
    connect(addUnitButton, &QPushButton::clicked, this, [this] { addUnit(); });
    connect(modifyUnitButton, &QPushButton::clicked, this, [this] { changeUnit(); });
    connect(deleteUnitButton, &QPushButton::clicked, this, [this] { deleteUnit(); });
    // A double click takes the same route as the button, including its check of the user's rights.
    connect(unitGrid, &QTableView::doubleClicked, this, [this] { changeUnit(); });
    // The selection model belongs to the model the grid has now. If the grid were given another
    // model later, this connection would no longer fire and the prices would stop following the
    // selection.
    connect(unitGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& at) { showPrices(at.row()); });
    connect(addTypeButton, &QPushButton::clicked, this, [this] { addType(); });
    connect(modifyTypeButton, &QPushButton::clicked, this, [this] { changeType(); });
    connect(deleteTypeButton, &QPushButton::clicked, this, [this] { deleteType(); });
    connect(typeGrid, &QTableView::doubleClicked, this, [this] { changeType(); });
}

void AgreementUnitsWindow::fillTypeFilter()
{
    // Clearing first allows the method to run again without doubling the entries.
    unitTypeCombo->clear();
    unitTypeCombo->addItem(QStringLiteral("所有单位"));
    try {
        m_filterTypes = unitTypes(m_session.db);
    } catch (const DbError&) {
        // The filter then offers only the entry for all units, and the window stays usable without
        // a message.
        m_filterTypes.clear();
    }
    // The code travels as item data, which is what search() passes on; the name is only for
    // display.
    for (const UnitType& t : m_filterTypes) unitTypeCombo->addItem(t.name, t.code);
    unitTypeCombo->setCurrentIndex(0);
}

void AgreementUnitsWindow::search()
{
    // Index 0 in the type and state boxes becomes an empty string, meaning no restriction. The
    // staff and text filters are passed as typed.
    UnitSearch s;
    s.from = m_period.range().from();
    s.to = periodEnd(m_period);
    s.typeCode = unitTypeCombo->currentIndex() > 0 ? unitTypeCombo->currentData().toString() : QString();
    s.staff = salesFilterEdit->text();
    s.state = stateFilterCombo->currentIndex() > 0 ? stateFilterCombo->currentText() : QString();
    s.text = searchEdit->text();
    try {
        // The assignment happens only when the query returns. After an error, m_units and the rows
        // on screen are both the old ones and still match, which matters because row numbers are
        // used as indexes into m_units.
        m_units = searchUnits(m_session.db, s);
    } catch (const DbError&) {
        return;
    }
    showUnits();
}

void AgreementUnitsWindow::showUnits()
{
    // The values stand in the order of kUnitColumns. Rows and m_units share their order, so a row
    // number leads straight to its unit.
    setRecords(*m_unitRows, m_units, [](const AgreementUnit& u) {
        return QVariantList{u.number,  u.typeName, u.name,  u.begin, u.end,           u.state,
                            u.contact, u.phone,    u.mobile, u.credit, u.termDays,    u.staff,
                            u.priceModeText, u.sex, u.birthday, u.email, u.address, u.remark};
    });
    unitFooter->setText(QStringLiteral("共%1条记录").arg(m_units.size()));
    // Selecting the first row brings its prices along through the row-changed signal. With no
    // units there is no row to select, so the price grid is emptied explicitly.
    if (!m_units.isEmpty()) unitGrid->setCurrentIndex(m_unitRows->index(0, 0));
    else showPrices(-1);
}

void AgreementUnitsWindow::showPrices(int row)
{
    // Starts empty, so an invalid row or a failed read clears the grid and never leaves another
    // unit's prices on screen.
    QList<UnitPrice> prices;
    if (row >= 0 && row < m_units.size()) {
        // The visible column follows the selected unit's own mode, so it can switch from one row
        // to the next.
        showPriceMode(priceGroup, priceGrid, m_units[row].priceMode);
        try {
            prices = unitPrices(m_session.db, m_units[row].number);
        } catch (const DbError&) {
        }
    }
    setRecords(*m_priceRows, prices, [](const UnitPrice& p) {
        return QVariantList{p.roomTypeName, p.listPrice.toString(), p.agreedPrice.toString(), p.ratio};
    });
}

int AgreementUnitsWindow::unitRow() const
{
    // Gives -1 when nothing is selected or the index no longer fits the list, so callers need just
    // one test before using m_units.
    const int row = unitGrid->currentIndex().row();
    return row >= 0 && row < m_units.size() ? row : -1;
}

bool AgreementUnitsWindow::openEditor(QDialog* window)
{
    // The handler writes to this local variable, so the method depends on showModal returning only
    // after the window has closed.
    bool saved = false;
    connect(window, &QDialog::accepted, this, [&saved] { saved = true; });
    showModal(window, m_opener);
    return saved;
}

void AgreementUnitsWindow::moveToUnit(const QString& number)
{
    // A unit that the current filter hides is not found, and the selection then stays where
    // search() put it.
    for (int i = 0; i < m_units.size(); ++i)
        if (m_units[i].number == number) unitGrid->setCurrentIndex(m_unitRows->index(i, 0));
}

void AgreementUnitsWindow::addUnit()
{
    // The right is checked before the editor opens, so a user without it never gets to type
    // anything.
    if (!checkRight(m_session.account, GuardedAction::AddAgreementUnit)) return;
    auto* editor = new UnitEditor(m_session, std::nullopt, this);
    QString saved;
    // The number is fetched while the editor is still emitting accepted. That way nothing has to
    // touch the editor after openEditor has returned.
    connect(editor, &QDialog::accepted, this, [&saved, editor] { saved = editor->savedNumber(); });
    if (!openEditor(editor)) return;
    // The search replaces all rows and selects the first, so moving to the saved unit has to come
    // after it.
    search();
    moveToUnit(saved);
}

void AgreementUnitsWindow::changeUnit()
{
    const int row = unitRow();
    if (row < 0) return;
    if (!checkRight(m_session.account, GuardedAction::ChangeAgreementUnit)) return;
    // Copied before the search, because search() replaces m_units and the row may then belong to
    // another unit.
    const QString number = m_units[row].number;
    if (!openEditor(new UnitEditor(m_session, m_units[row], this))) return;
    search();
    moveToUnit(number);
}

void AgreementUnitsWindow::deleteUnit()
{
    const int row = unitRow();
    if (row < 0) return;
    if (!checkRight(m_session.account, GuardedAction::DeleteAgreementUnit)) return;
    // The order is selection, right, question: nobody is asked to confirm a deletion they may not
    // carry out.
    if (!askYesNo(unitMsg::DeleteQuestion)) return;
    // The namespace is needed because the member function of the same name hides the free one.
    const QString message = bills::deleteUnit(m_session, m_units[row].number);
    if (!message.isEmpty()) {
        showInfo(message, kInfoCaption);
        return;
    }
    // Run only after a successful deletion. The prices of the removed unit go too, since the
    // search selects another row or clears the price grid.
    search();
}

void AgreementUnitsWindow::loadTypes()
{
    try {
        // As in search(), a failed read leaves the old list and its rows in place together.
        m_types = unitTypes(m_session.db);
    } catch (const DbError&) {
        return;
    }
    setRecords(*m_typeRows, m_types, [](const UnitType& t) {
        return QVariantList{t.name, t.order, t.isDefault ? QStringLiteral("Y") : QStringLiteral("N")};
    });
    typeFooter->setText(QStringLiteral("共%1条记录").arg(m_types.size()));
}

void AgreementUnitsWindow::addType()
{
    auto* dialog = new UnitTypeDialog(m_session, std::nullopt, this);
    QString saved;
    // Read during the signal for the same reason as in addUnit. The dialog also accepts after a
    // failed write, so the code may be empty here.
    connect(dialog, &QDialog::accepted, this, [&saved, dialog] { saved = dialog->savedCode(); });
    // The result is ignored and the list is reloaded in any case, which also covers a cancelled
    // dialog.
    openEditor(dialog);
    loadTypes();
    for (int i = 0; i < m_types.size(); ++i)
        if (m_types[i].code == saved) typeGrid->setCurrentIndex(m_typeRows->index(i, 0));
}

void AgreementUnitsWindow::changeType()
{
    const int row = typeGrid->currentIndex().row();
    if (row < 0 || row >= m_types.size()) return;
    openEditor(new UnitTypeDialog(m_session, m_types[row], this));
    loadTypes();
    // The list may have become shorter: with row 4 selected and 3 rows left, row 2 is chosen. An
    // empty list gives -1 and thus an invalid index, which selects nothing.
    typeGrid->setCurrentIndex(m_typeRows->index(qMin(row, m_typeRows->rowCount() - 1), 0));
}

void AgreementUnitsWindow::deleteType()
{
    const int row = typeGrid->currentIndex().row();
    // The same bounds test as in changeType, since the selection can be empty or older than the
    // list.
    if (row < 0 || row >= m_types.size()) return;
    if (!askYesNo(unitMsg::TypeDeleteQuestion, kSystemCaption)) return;
    const QString message = deleteUnitType(m_session, m_types[row].code);
    // Any answer is a refusal or failure, so the list is left as it is.
    if (!message.isEmpty()) {
        showInfo(message, kInfoCaption);
        return;
    }
    loadTypes();
}

QString AgreementUnitsWindow::exportList()
{
    // With no rows the file chooser does not appear, and the empty result says that nothing was
    // written.
    if (m_units.isEmpty()) return {};
    // Exports the rows of the model, that is, the result of the last successful search and not the
    // whole table.
    return exportModelAs(this, *m_unitRows, m_chooser, QStringLiteral("协议单位信息.xls"));
}

void AgreementUnitsWindow::keyPressEvent(QKeyEvent* event)
{
    // No confirm button is passed, because the list has nothing to confirm.
    if (!handleWindowKey(this, event)) QDialog::keyPressEvent(event);
}

} // namespace lume::desk
