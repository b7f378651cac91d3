// The settlement's discount dialogs.
#include "desk/settlement/ui/discountdialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "desk/domain/session.h"
#include "desk/settlement/payments.h"
#include "desk/settlement/ui/groupwidgets.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/dialogmessages.h"

namespace lume::desk {

using namespace settlement;

namespace {

// The row must already exist, so callers set the row count first. Cells fill the columns from 0
// on, and setItem takes ownership of each new item and deletes the one it replaces, so refilling a
// row does not leak.
void fillRow(QTableWidget* t, int row, const QStringList& cells)
{
    for (int c = 0; c < cells.size(); ++c) t->setItem(row, c, new QTableWidgetItem(cells[c]));
}

// Esc closes; F9 presses `confirm`. True when the key was one of them.
bool dialogKey(QDialog* d, const QKeyEvent* e, QPushButton* confirm)
{
    // Esc works in both dialogs, but F9 only where a confirm button is passed. With a null
    // `confirm` the function returns false for F9 and the caller hands the key to QDialog.
    if (e->key() == Qt::Key_Escape) {
        d->reject();
        return true;
    }
    if (confirm && e->key() == Qt::Key_F9) {
        // Focus leaves the current field before the click, so the button's handler runs as it
        // would after a mouse click. click() does nothing on a disabled button.
        confirm->setFocus();
        confirm->click();
        return true;
    }
    return false;
}

} // namespace

// Fills the plan box once and then works by index: row i of the box is m_plans[i], which supplies
// the ratio shown, the code for reading rules and the values applied. Choosing a plan or switching
// tabs reloads the visible rule page. Nothing reaches the draft until apply() succeeds, so
// browsing plans has no effect on the bill.
PlanDiscountDialog::PlanDiscountDialog(Session& session, SettlementDraft& draft, QWidget* parent)
    : QDialog(parent), m_session(session), m_draft(draft)
{
    setObjectName(QStringLiteral("Ffadz"));
    setWindowTitle(QStringLiteral("优惠方案"));
    auto* root = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    m_planBox = new QComboBox(this);
    m_planBox->setObjectName(QStringLiteral("CBXdzfa"));
    head->addWidget(m_planBox);
    head->addWidget(new QLabel(QStringLiteral("整单打折比例："), this));
    m_ratioLabel = new QLabel(QStringLiteral("1"), this);
    m_ratioLabel->setObjectName(QStringLiteral("LblDzbl"));
    head->addWidget(m_ratioLabel);
    // The whole-bill ratio edit has no action: shown, never clickable.
    auto* change = namedButton("BtnXgzk", QStringLiteral("修改折扣"), this);
    change->setToolTip(QStringLiteral("修改整单打折比例"));
    change->setEnabled(false);
    head->addWidget(change);
    root->addLayout(head);
    m_ruleTabs = new QTabWidget(this);
    m_ruleTabs->setObjectName(QStringLiteral("PageControl1"));
    const QStringList headers = {QStringLiteral("打折项目"), QStringLiteral("打折比例"), QStringLiteral("消费满多少元打折"),
                                 QStringLiteral("消费了某个项目打折")};
    for (const QString& caption :
         {QStringLiteral("对项目大类特殊打折"), QStringLiteral("对项目小类特殊打折"), QStringLiteral("对单个项目特殊打折")}) {
        auto* grid = readOnlyGrid(headers, m_ruleTabs);
        // The size is read before the grid is appended, so the names end in 0, 1 and 2, the same
        // as the tab indexes. listRules() uses that index both to find the grid and to tell
        // planRules which kind of rule to read, so the tabs must stay in this order.
        grid->setObjectName(QStringLiteral("cxGridRules%1").arg(m_pages.size()));
        m_pages << grid;
        m_ruleTabs->addTab(grid, caption);
    }
    root->addWidget(m_ruleTabs);
    auto* buttons = new QHBoxLayout;
    m_okButton = namedButton("BtnOK", QStringLiteral("确定[F9]"), this);
    m_cancelButton = namedButton("BtnCancle", QStringLiteral("取消[ESC]"), this);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    root->addLayout(buttons);

    // A failed read is not reported and still lets the dialog open. Confirming then finds no valid
    // index and asks for a plan.
    try {
        m_plans = activePlans(session.db);
    } catch (const DbError&) {
        m_plans.clear();   // an empty list to choose from
    }
    for (const DiscountPlan& p : m_plans) m_planBox->addItem(p.name);
    // Adding the first item to an empty combo box selects it, so the selection is reset to make
    // the user choose deliberately. The signals are connected only afterwards, so filling the box
    // does not trigger a rule query.
    m_planBox->setCurrentIndex(-1);
    connect(m_planBox, &QComboBox::currentIndexChanged, this, [this] { planChosen(); });
    connect(m_ruleTabs, &QTabWidget::currentChanged, this, [this] { listRules(); });
    connect(m_okButton, &QPushButton::clicked, this, [this] { apply(); });
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    m_planBox->setFocus();
}

// An index of -1 means no plan is chosen; the ratio label and the grids then stay as they are.
void PlanDiscountDialog::planChosen()
{
    const int i = m_planBox->currentIndex();
    if (i < 0 || i >= m_plans.size()) return;
    m_ratioLabel->setText(m_plans[i].ratio);
    listRules();
}

// Reads only the rules of the visible tab. The other tabs keep the rows of an earlier plan until
// they are opened, when currentChanged brings control back here to replace them.
void PlanDiscountDialog::listRules()
{
    const int i = m_planBox->currentIndex();
    if (i < 0 || i >= m_plans.size()) return;
    const int page = m_ruleTabs->currentIndex();
    QList<PlanRule> rules;
    try {
        // The tab index is passed as text, so the second tab, 对项目小类特殊打折, asks for "1". The rows
        // are read before the grid is touched, so after a failure the old ones remain.
        rules = planRules(m_session.db, m_plans[i].code, QString::number(page));
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
        return;
    }
    QTableWidget* grid = m_pages[page];
    // The row count comes first because setItem ignores rows that do not exist; shrinking it also
    // removes surplus rows of the previous plan.
    grid->setRowCount(rules.size());
    for (int r = 0; r < rules.size(); ++r)
        fillRow(grid, r, {rules[r].item, rules[r].ratio, rules[r].minimumSpend, rules[r].requiredItem});
}

// Three things keep the dialog open and return false: no plan chosen, a refusal from
// applyChosenPlan, and a database error. Only a full success reaches accept().
bool PlanDiscountDialog::apply()
{
    const int i = m_planBox->currentIndex();
    if (i < 0 || i >= m_plans.size()) {
        showInfo(discountMsg::ChoosePlan);
        m_planBox->setFocus();
        return false;
    }
    try {
        // An empty text means the plan was applied; otherwise the text is the reason to show. The
        // ratio is passed along with the code, exactly as it was loaded into m_plans.
        if (const QString refusal = applyChosenPlan(m_session, m_draft, m_plans[i].code, m_plans[i].ratio);
            !refusal.isEmpty()) {
            showInfo(refusal);
            return false;
        }
    } catch (const DbError& e) {
        showFailure(e, discountMsg::Failed);
        return false;
    }
    accept();
    return true;
}

void PlanDiscountDialog::keyPressEvent(QKeyEvent* event)
{
    if (!dialogKey(this, event, m_okButton)) QDialog::keyPressEvent(event);
}

// Lists the discountable lines with a tick each and applies one typed ratio to the ticked ones, as
// often as wanted until the dialog is closed. m_lines and the grid are always rebuilt together by
// listLines(), and discount() relies on row r of the grid being m_lines[r]. The waiver is copied
// at construction, so it stays the same for every discount given while the dialog is open.
FreeDiscountDialog::FreeDiscountDialog(Session& session, SettlementDraft& draft, Money waived, QWidget* parent)
    : QDialog(parent), m_session(session), m_draft(draft), m_waived(waived)
{
    setObjectName(QStringLiteral("Frydz"));
    setWindowTitle(QStringLiteral("任意打折优惠"));
    auto* root = new QVBoxLayout(this);
    m_linesGrid =
        readOnlyGrid({QStringLiteral("选中"), QStringLiteral("消费流水号"), QStringLiteral("消费项目"),
                      QStringLiteral("数量"), QStringLiteral("单位"), QStringLiteral("单价"), QStringLiteral("折扣"),
                      QStringLiteral("金额"), QStringLiteral("菜品小类"), QStringLiteral("状态")},
                     this);
    m_linesGrid->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    // Column 1 holds the line's key, which is of no use to the operator. discount() takes the keys
    // from m_lines, not from this column.
    m_linesGrid->setColumnHidden(1, true);
    root->addWidget(m_linesGrid);
    auto* foot = new QHBoxLayout;
    m_tickAllBox = new QCheckBox(QStringLiteral("全选/全不选 [F8]"), this);
    m_tickAllBox->setObjectName(QStringLiteral("CheckBox1"));
    foot->addWidget(m_tickAllBox);
    m_ratioEdit = new QLineEdit(this);
    m_ratioEdit->setObjectName(QStringLiteral("EtFreeDz"));
    // The validator only keeps out other characters: "1.2.3" still gets through and is left to
    // applyFreeDiscount to judge. The pattern also matches empty text, so Enter in an empty edit
    // still emits returnPressed and leads to the empty-ratio message.
    m_ratioEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9.]*$")), m_ratioEdit));
    foot->addWidget(m_ratioEdit);
    m_okButton = namedButton("BtnOK", QStringLiteral("打折"), this);
    m_cancelButton = namedButton("BtnCancle", QStringLiteral("关闭 [ESC]"), this);
    foot->addWidget(m_okButton);
    foot->addWidget(m_cancelButton);
    root->addLayout(foot);

    connect(m_linesGrid, &QTableWidget::cellClicked, this, [this](int row) {
        toggle(row);
        m_ratioEdit->setFocus();
        m_ratioEdit->selectAll();
    });
    // toggled also fires when the box is changed from code, which is how F8 and the reset after a
    // discount reach tickAll().
    connect(m_tickAllBox, &QCheckBox::toggled, this, [this](bool on) { tickAll(on); });
    connect(m_ratioEdit, &QLineEdit::returnPressed, this, [this] { discount(); });
    connect(m_okButton, &QPushButton::clicked, this, [this] { discount(); });
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    listLines();
}

// Rereads the lines and rebuilds every row unticked, so any selection is lost. Sorting the grid on
// its own would break the match between rows and m_lines.
void FreeDiscountDialog::listLines()
{
    try {
        m_lines = discountableLines(m_session.db);
    } catch (const DbError&) {
        // A failed read looks like a bill with nothing to discount, and discount() then returns at
        // once without a message.
        m_lines.clear();
    }
    m_linesGrid->setRowCount(m_lines.size());
    for (int r = 0; r < m_lines.size(); ++r) {
        const DiscountableLine& l = m_lines[r];
        fillRow(m_linesGrid, r,
                {QString(), l.key, l.item, l.quantity, l.unit, l.price, l.ratio, l.amount, l.category, l.state});
        // Replaces the empty text cell that fillRow put in column 0. The flags leave out editing
        // and selecting, so the cell serves only as a tick.
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        tick->setCheckState(Qt::Unchecked);
        m_linesGrid->setItem(r, 0, tick);
        // Must come after fillRow, which creates the item; column 6 is the ratio.
        m_linesGrid->item(r, 6)->setForeground(Qt::red);
    }
}

// item() returns null for a row outside the grid, so such a call changes nothing.
void FreeDiscountDialog::toggle(int row)
{
    QTableWidgetItem* tick = m_linesGrid->item(row, 0);
    if (!tick) return;
    tick->setCheckState(tick->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// Relies on every row having an item in column 0, which listLines() guarantees. The box cannot be
// operated while the rows are being changed, and focus then moves to the ratio, the next thing to
// type.
void FreeDiscountDialog::tickAll(bool on)
{
    m_tickAllBox->setEnabled(false);
    for (int r = 0; r < m_linesGrid->rowCount(); ++r)
        m_linesGrid->item(r, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    m_tickAllBox->setEnabled(true);
    m_ratioEdit->setFocus();
}

// Collects the keys of the ticked rows and leaves all judgement of ratio, rights and limits to
// applyFreeDiscount. The outcome decides only the message and what happens to the typed ratio, and
// is also returned to the caller.
FreeDiscountOutcome FreeDiscountDialog::discount()
{
    using O = FreeDiscountOutcome;
    // With no lines at all it ends silently, whereas an outcome of NothingChosen from
    // applyFreeDiscount is shown to the user.
    if (m_lines.isEmpty()) return O::NothingChosen;
    QStringList keys;
    for (int r = 0; r < m_linesGrid->rowCount(); ++r)
        if (m_linesGrid->item(r, 0)->checkState() == Qt::Checked) keys << m_lines[r].key;
    const O outcome = applyFreeDiscount(m_session, m_draft, keys, m_ratioEdit->text(), m_waived);
    switch (outcome) {
    case O::Done:
        // The lines are read again so that the grid shows the ratios and amounts now stored.
        listLines();
        // If the box was ticked, this fires toggled and runs tickAll(false) over the fresh rows;
        // if it was not, no signal is sent, and the rows are already unticked by listLines().
        m_tickAllBox->setChecked(false);
        if (!m_lines.isEmpty()) showInfo(discountMsg::Done);
        m_ratioEdit->setFocus();
        m_ratioEdit->selectAll();
        break;
    // An empty or malformed ratio is cleared. The out-of-range and failed cases below keep the
    // text selected instead, so that it can be seen and overtyped.
    case O::EmptyRatio:
        showInfo(freeDiscountMessage(outcome));
        m_ratioEdit->clear();
        m_ratioEdit->setFocus();
        break;
    case O::BadRatio:
        showError(freeDiscountMessage(outcome));
        m_ratioEdit->clear();
        m_ratioEdit->setFocus();
        break;
    case O::OutOfRange:
    case O::Failed:
        showError(freeDiscountMessage(outcome));
        m_ratioEdit->setFocus();
        m_ratioEdit->selectAll();
        break;
    // The ratio is well formed but exceeds what the operator may give, so it stays in the edit and
    // the message carries the limit caption.
    case O::BelowOperatorRatio:
    case O::OverLimit:
        showInfo(freeDiscountMessage(outcome), paymentMsg::LimitCaption);
        m_ratioEdit->setFocus();
        break;
    case O::NothingChosen:
    case O::WithoutRight:
        showInfo(freeDiscountMessage(outcome));
        break;
    }
    return outcome;
}

// F8 goes through the check box and not straight to tickAll(), so the box and the rows change
// together. No confirm button is passed on, so F9 does not discount here.
void FreeDiscountDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F8) {
        m_tickAllBox->toggle();
        return;
    }
    if (!dialogKey(this, event, nullptr)) QDialog::keyPressEvent(event);
}

} // namespace lume::desk
