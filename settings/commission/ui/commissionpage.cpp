// Commission plan page and rule dialogs.
#include "settings/commission/ui/commissionpage.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/dialogmessages.h"
#include "foundation/ui/itempicker.h"
#include "foundation/ui/modalwindow.h"
#include "foundation/ui/rowsmodel.h"
#include "foundation/ui/widgetparts.h"
#include "hotel/catalogue/catalogueedits.h"
#include "settings/domain/asktell.h"
#include "settings/domain/settingssession.h"
#include "settings/listpages/ui/listpage.h"

namespace lume::settings {

namespace {

// Shows the commission plan page and the dialog that adds one rule to it. The plan is opened
// first, since its key is what a rule is added under and what both grids are read by. A rule is
// stored as soon as its dialog is confirmed and removed as soon as a delete button is pressed,
// after which reloadRules reads both grids afresh; the plan's name waits for save. A refused
// confirm or save shows the returned message and focuses the control it names.
void tell(const QString& text) { AskOrTell(QStringLiteral("b"), text); }

} // namespace

// Builds either form: only an item rule gets the item code row and the booking buttons. For a bill
// rule itemEdit and pickButton stay null and bookingButtons stays empty, so confirm tests
// m_itemRule before it reads them.
CommissionRuleDialog::CommissionRuleDialog(SettingsSession& session, const QString& planKey, bool itemRule,
                                           QWidget* parent)
    : QDialog(parent), m_session(session), m_planKey(planKey), m_itemRule(itemRule)
{
    setObjectName(itemRule ? QStringLiteral("Tfcptc") : QStringLiteral("Tfzdtc"));
    setWindowTitle(itemRule ? QStringLiteral("项目提成") : QStringLiteral("整单提成"));
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("提成信息"), this);
    auto* grid = new QGridLayout(group);
    // Next free grid row, raised on the last cell of each row. An item rule puts its code in row
    // 0, the staff type in 1, mode in 2, value in 3 and bookings in 4; a bill rule starts with the
    // staff type in 0.
    int row = 0;
    QList<QWidget*> chain;
    if (itemRule) {
        itemEdit = new QLineEdit(group);
        itemEdit->setObjectName(QStringLiteral("ebh"));
        itemEdit->setReadOnly(true);   // chosen through the picker only
        pickButton = namedButton("SpeedButton1", QStringLiteral("..."), group);
        grid->addWidget(new QLabel(QStringLiteral("项目编码"), group), row, 0);
        grid->addWidget(itemEdit, row, 1);
        grid->addWidget(pickButton, row++, 2);
        chain << itemEdit;
        connect(pickButton, &QPushButton::clicked, this, &CommissionRuleDialog::pickItem);
    }
    staffTypeBox = new QComboBox(group);
    staffTypeBox->setObjectName(QStringLiteral("eyglx"));
    modeBox = new QComboBox(group);
    modeBox->setObjectName(QStringLiteral("etc"));
    modeBox->addItems(commissionModeNames());
    valueEdit = new QLineEdit(group);
    valueEdit->setObjectName(QStringLiteral("eje"));
    valueEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), valueEdit));
    valueLabel = new QLabel(group);
    valueLabel->setObjectName(QStringLiteral("Label3"));
    shareNote = new QLabel(QStringLiteral("注：0.1即为1成。"), group);
    shareNote->setObjectName(QStringLiteral("Label4"));
    grid->addWidget(new QLabel(QStringLiteral("员工类型"), group), row, 0);
    grid->addWidget(staffTypeBox, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("提成方式"), group), row, 0);
    grid->addWidget(modeBox, row++, 1);
    grid->addWidget(valueLabel, row, 0);
    grid->addWidget(valueEdit, row, 1);
    grid->addWidget(shareNote, row++, 2);
    chain << staffTypeBox << modeBox << valueEdit;
    if (itemRule) {
        auto* bookings = new QHBoxLayout;
        int n = 0;
        for (const QString& name : bookingNames()) {
            auto* b = new QRadioButton(name, group);
            b->setObjectName(QStringLiteral("RadioButton%1").arg(++n));
            bookingButtons << b;
            bookings->addWidget(b);
        }
        // The buttons share one parent, so Qt keeps them exclusive; with the first checked at the
        // start, confirm finds exactly one checked.
        bookingButtons.first()->setChecked(true);
        grid->addLayout(bookings, row++, 0, 1, 3);
    }
    root->addWidget(group);
    auto* buttons = new QHBoxLayout;
    okButton = namedButton("BtnOK", itemRule ? QStringLiteral("确定[F5]") : QStringLiteral("确定[F9]"), this);
    cancelButton = namedButton("BtnCancel", itemRule ? QStringLiteral("取消[F4]") : QStringLiteral("取消[ESC]"), this);
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    root->addLayout(buttons);

    try {
        m_types = staffTypes(session.db);
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
    }
    // Filled in the order of m_types, since confirm turns the box's index back into a code through
    // that list. After a failed read both are empty and the index is -1, which confirm sends as an
    // empty staff type.
    for (const StaffType& t : m_types) staffTypeBox->addItem(t.name);
    staffTypeBox->setCurrentIndex(m_types.isEmpty() ? -1 : 0);
    modeBox->setCurrentIndex(0);
    // Called by hand because the signal is connected only afterwards; without it valueLabel would
    // start without text.
    modeChanged();
    connect(modeBox, &QComboBox::currentIndexChanged, this, &CommissionRuleDialog::modeChanged);
    connect(okButton, &QPushButton::clicked, this, &CommissionRuleDialog::confirm);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* enter = new EnterMovesOn(this);
    // The chain keeps the order in which the fields were appended, so chain.first() below is the
    // item code for an item rule and the staff type for a bill rule.
    enter->chain(chain << okButton);
    // findChildren sees only widgets that exist by now; one created later needs its own
    // installEventFilter for the function keys to work in it.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    chain.first()->setFocus();
}

void CommissionRuleDialog::modeChanged()
{
    // Compares a list position with the enum, so commissionModeNames() must keep the enum's order:
    // index 0 is PerUse, index 1 ShareOfAmount.
    const bool share = modeBox->currentIndex() == int(CommissionMode::ShareOfAmount);
    valueLabel->setText(share ? QStringLiteral("提成比例") : QStringLiteral("提成金额"));
    shareNote->setVisible(share);
}

void CommissionRuleDialog::pickItem()
{
    auto* picker = new ItemPicker([db = m_session.db](const QString& s) { return hotel::catalogue::pickerItems(db, s); },
                                  m_session.picked, this);
    showModal(picker, opener);
    // The choice comes back through m_session.picked, the record given to the picker, so it can be
    // read only after showModal.
    itemEdit->setText(m_session.picked.PickedItemCode);
}

// Gathers the fields into a RuleEntry and leaves the testing to addBillRule or addItemRule. The
// dialog closes only once the rule is stored; on refusal it stays open with what was typed.
void CommissionRuleDialog::confirm()
{
    RuleEntry e;
    const int t = staffTypeBox->currentIndex();
    e.staffType = t >= 0 && t < m_types.size() ? m_types.at(t).code : QString();
    e.mode = modeBox->currentIndex();
    e.value = valueEdit->text();
    if (m_itemRule) {
        e.item = itemEdit->text();
        // A button's position in the list is its booking index: the third button checked gives
        // booking 2.
        for (int i = 0; i < bookingButtons.size(); ++i)
            if (bookingButtons[i]->isChecked()) e.booking = i;
    }
    const CommissionChange c = m_itemRule ? addItemRule(m_session, m_planKey, e) : addBillRule(m_session, m_planKey, e);
    if (c.done) {
        accept();
        return;
    }
    tell(c.message);
    // The control is found by its object name, so the names set in the constructor must match
    // those the commission functions return.
    if (QWidget* w = findChild<QWidget*>(c.control)) w->setFocus();
}

// Sees key presses before the child widgets do. In the item code field a key such as 7 opens the
// picker and is swallowed, while Enter, Tab, F4, F5 and Escape pass on to their usual work. For a
// bill rule itemEdit is null and never equals watched, so that branch is skipped.
bool CommissionRuleDialog::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // any key in the item code opens the picker
        if (watched == itemEdit && !isEnterPress(e) && k->key() != Qt::Key_Tab && k->key() != Qt::Key_F5
            && k->key() != Qt::Key_F4 && k->key() != Qt::Key_Escape) {
            pickItem();
            return true;
        }
        const bool handled =
            m_itemRule ? pressForKey(k, {{Qt::Key_F5, okButton}, {Qt::Key_F4, cancelButton}, {Qt::Key_Escape, cancelButton}})
                       : pressForKey(k, {{Qt::Key_F9, okButton}, {Qt::Key_Escape, cancelButton}});
        if (handled) return true;
    }
    return QDialog::eventFilter(watched, e);
}

CommissionPage::CommissionPage(SettingsSession& session, QWidget* parent) : QWidget(parent), m_session(session)
{
    setObjectName(kCommissionWindow);
    setWindowTitle(QStringLiteral("提成设置"));
    try {
        m_plan = openCommissionPlan(session.db);
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
    }
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    nameEdit = new QLineEdit(m_plan.name, this);
    nameEdit->setObjectName(QStringLiteral("emc"));
    top->addWidget(new QLabel(QStringLiteral("方案名称"), this));
    top->addWidget(nameEdit, 1);
    root->addLayout(top);
    root->addWidget(new QLabel(QStringLiteral("注：计算提成的方式是指按消费金额还是按次。"), this));

    auto* billBox = new QGroupBox(QStringLiteral("整单提成(一般对值台和营销人员)"), this);
    auto* billLayout = new QVBoxLayout(billBox);
    auto* billButtons = new QHBoxLayout;
    addBillButton = namedButton("BtnAddBill", QStringLiteral("添加"), billBox);
    deleteBillButton = namedButton("BtnDelBill", QStringLiteral("删除"), billBox);
    billButtons->addWidget(addBillButton);
    billButtons->addWidget(deleteBillButton);
    billButtons->addStretch(1);
    billLayout->addLayout(billButtons);
    // The rule's key is not among the columns, yet deleteBillRule reads billtc_bh from the rows
    // behind the grid, so billRules must go on delivering it.
    m_bill = new RowsModel({{QStringLiteral("Yglb_mc"), QStringLiteral("提成员工类型")},
                            {QStringLiteral("billtc_fsmc"), QStringLiteral("计算提成方式")},
                            {QStringLiteral("billtc_je"), QStringLiteral("提成金额、比例")}},
                           this);
    billGrid = listGrid(billBox, m_bill, "cxGrid1");
    billLayout->addWidget(billGrid);
    root->addWidget(billBox, 1);

    auto* itemBox = new QGroupBox(QStringLiteral("按项目提成(一般对促销人员)"), this);
    auto* itemLayout = new QVBoxLayout(itemBox);
    auto* itemButtons = new QHBoxLayout;
    addItemButton = namedButton("BtnAddItem", QStringLiteral("添加"), itemBox);
    deleteItemButton = namedButton("BtnDelItem", QStringLiteral("删除"), itemBox);
    itemButtons->addWidget(addItemButton);
    itemButtons->addWidget(deleteItemButton);
    itemButtons->addStretch(1);
    itemLayout->addLayout(itemButtons);
    m_item = new RowsModel({{QStringLiteral("cpzl_mc"), QStringLiteral("提成项目")},
                            {QStringLiteral("Yglb_mc"), QStringLiteral("提成员工类型")},
                            {QStringLiteral("foodtc_fsmc"), QStringLiteral("计算提成方式")},
                            {QStringLiteral("foodtc_je"), QStringLiteral("提成金额、比例")},
                            {QStringLiteral("foodtc_ldfsmc"), QStringLiteral("上钟方式")}},
                           this);
    itemGrid = listGrid(itemBox, m_item, "cxGrid2");
    itemLayout->addWidget(itemGrid);
    root->addWidget(itemBox, 1);

    auto* bottom = new QHBoxLayout;
    saveButton = namedButton("BtnSave", QStringLiteral("保存 [F9]"), this);
    cancelButton = namedButton("BtnCancel", QStringLiteral("取消 [ESC]"), this);
    bottom->addStretch(1);
    bottom->addWidget(saveButton);
    bottom->addWidget(cancelButton);
    root->addLayout(bottom);
    // an existing plan is edited in place: nothing to cancel
    cancelButton->setVisible(m_plan.isNew);

    connect(addBillButton, &QPushButton::clicked, this, &CommissionPage::addBillRule);
    connect(addItemButton, &QPushButton::clicked, this, &CommissionPage::addItemRule);
    connect(deleteBillButton, &QPushButton::clicked, this, &CommissionPage::deleteBillRule);
    connect(deleteItemButton, &QPushButton::clicked, this, &CommissionPage::deleteItemRule);
    connect(saveButton, &QPushButton::clicked, this, &CommissionPage::save);
    connect(cancelButton, &QPushButton::clicked, this, &QWidget::close);
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    // The page filters itself as well as its children, so F9 and Escape also work while the page
    // itself has the focus.
    installEventFilter(this);
    reloadRules();
}

// Both reads share one try: if the first throws, both grids keep their earlier rows; if the second
// does, only the item grid keeps them. Row 0 is selected afterwards, whichever row was selected
// before.
void CommissionPage::reloadRules()
{
    try {
        m_bill->setRows(billRules(m_session.db, m_plan.key));
        m_item->setRows(itemRules(m_session.db, m_plan.key));
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
    }
    if (m_bill->rowCount() > 0) billGrid->selectRow(0);
    if (m_item->rowCount() > 0) itemGrid->selectRow(0);
}

// The dialog gets the page's opener too, for the item picker it may show in turn. The grids are
// read again however the dialog ended.
void CommissionPage::openRuleDialog(bool itemRule)
{
    auto* d = new CommissionRuleDialog(m_session, m_plan.key, itemRule, this);
    d->opener = opener;
    showModal(d, opener);
    reloadRules();
}

void CommissionPage::addBillRule() { openRuleDialog(false); }

void CommissionPage::addItemRule() { openRuleDialog(true); }

void CommissionPage::deleteBillRule()
{
    const QModelIndex i = billGrid->currentIndex();
    if (!i.isValid()) return;
    // The qualifier is needed because the member of the same name hides the free function. The
    // grid's row number indexes the model's rows directly, so a sorting proxy between them would
    // pick the wrong rule.
    const CommissionChange c =
        settings::deleteBillRule(m_session, m_bill->rows().text(i.row(), QStringLiteral("billtc_bh")).trimmed());
    if (!c.done) tell(c.message);
    reloadRules();
}

void CommissionPage::deleteItemRule()
{
    const QModelIndex i = itemGrid->currentIndex();
    if (!i.isValid()) return;
    // Works as for a bill rule, with the key from foodtc_bh; the reload below also runs after a
    // refusal.
    const CommissionChange c =
        settings::deleteItemRule(m_session, m_item->rows().text(i.row(), QStringLiteral("foodtc_bh")).trimmed());
    if (!c.done) tell(c.message);
    reloadRules();
}

// Passes m_plan itself, so a successful save clears isNew in the page's own plan and the next save
// no longer adds a row. The page stays open either way.
bool CommissionPage::save()
{
    const CommissionChange c = saveCommissionPlan(m_session, m_plan, nameEdit->text());
    if (!c.done) {
        tell(c.message);
        if (QWidget* w = findChild<QWidget*>(c.control)) w->setFocus();
        return false;
    }
    cancelButton->hide();
    tell(QStringLiteral("保存成功！"));
    return true;
}

bool CommissionPage::eventFilter(QObject* watched, QEvent* e)
{
    // The type is tested first because the cast holds only for key events.
    if (e->type() == QEvent::KeyPress
        && pressForKey(static_cast<QKeyEvent*>(e), {{Qt::Key_F9, saveButton}, {Qt::Key_Escape, cancelButton}}))
        return true;
    return QWidget::eventFilter(watched, e);
}

} // namespace lume::settings
