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

void fillRow(QTableWidget* t, int row, const QStringList& cells)
{
    for (int c = 0; c < cells.size(); ++c) t->setItem(row, c, new QTableWidgetItem(cells[c]));
}

// Esc closes; F9 presses `confirm`. True when the key was one of them.
bool dialogKey(QDialog* d, const QKeyEvent* e, QPushButton* confirm)
{
    if (e->key() == Qt::Key_Escape) {
        d->reject();
        return true;
    }
    if (confirm && e->key() == Qt::Key_F9) {
        confirm->setFocus();
        confirm->click();
        return true;
    }
    return false;
}

} // namespace

PlanDiscountDialog::PlanDiscountDialog(Session& session, SettlementDraft& draft, QWidget* parent)
    : QDialog(parent), m_session(session), m_draft(draft)
{
    setObjectName(QStringLiteral("Ffadz"));
    setWindowTitle(QStringLiteral("优惠方案"));
    auto* root = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    CBXdzfa = new QComboBox(this);
    CBXdzfa->setObjectName(QStringLiteral("CBXdzfa"));
    head->addWidget(CBXdzfa);
    head->addWidget(new QLabel(QStringLiteral("整单打折比例："), this));
    LblDzbl = new QLabel(QStringLiteral("1"), this);
    LblDzbl->setObjectName(QStringLiteral("LblDzbl"));
    head->addWidget(LblDzbl);
    // the whole-bill ratio edit has no action
    auto* change = namedButton("BtnXgzk", QStringLiteral("修改折扣"), this);
    change->setToolTip(QStringLiteral("修改整单打折比例"));
    head->addWidget(change);
    root->addLayout(head);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    const QStringList headers = {QStringLiteral("打折项目"), QStringLiteral("打折比例"), QStringLiteral("消费满多少元打折"),
                                 QStringLiteral("消费了某个项目打折")};
    for (const QString& caption :
         {QStringLiteral("对项目大类特殊打折"), QStringLiteral("对项目小类特殊打折"), QStringLiteral("对单个项目特殊打折")}) {
        auto* grid = readOnlyGrid(headers, PageControl1);
        grid->setObjectName(QStringLiteral("cxGridRules%1").arg(m_pages.size()));
        m_pages << grid;
        PageControl1->addTab(grid, caption);
    }
    root->addWidget(PageControl1);
    auto* buttons = new QHBoxLayout;
    BtnOK = namedButton("BtnOK", QStringLiteral("确定[F9]"), this);
    BtnCancle = namedButton("BtnCancle", QStringLiteral("取消[ESC]"), this);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancle);
    root->addLayout(buttons);

    try {
        m_plans = activePlans(session.db);
    } catch (const DbError&) {
        m_plans.clear();   // an empty list to choose from
    }
    for (const DiscountPlan& p : m_plans) CBXdzfa->addItem(p.name);
    CBXdzfa->setCurrentIndex(-1);
    connect(CBXdzfa, &QComboBox::currentIndexChanged, this, [this] { planChosen(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { listRules(); });
    connect(BtnOK, &QPushButton::clicked, this, [this] { apply(); });
    connect(BtnCancle, &QPushButton::clicked, this, &QDialog::reject);
    CBXdzfa->setFocus();
}

void PlanDiscountDialog::planChosen()
{
    const int i = CBXdzfa->currentIndex();
    if (i < 0 || i >= m_plans.size()) return;
    LblDzbl->setText(m_plans[i].ratio);
    listRules();
}

void PlanDiscountDialog::listRules()
{
    const int i = CBXdzfa->currentIndex();
    if (i < 0 || i >= m_plans.size()) return;
    const int page = PageControl1->currentIndex();
    QList<PlanRule> rules;
    try {
        rules = planRules(m_session.db, m_plans[i].code, QString::number(page));
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
        return;
    }
    QTableWidget* grid = m_pages[page];
    grid->setRowCount(rules.size());
    for (int r = 0; r < rules.size(); ++r)
        fillRow(grid, r, {rules[r].item, rules[r].ratio, rules[r].minimumSpend, rules[r].requiredItem});
}

bool PlanDiscountDialog::apply()
{
    const int i = CBXdzfa->currentIndex();
    if (i < 0 || i >= m_plans.size()) {
        showInfo(discountMsg::ChoosePlan);
        CBXdzfa->setFocus();
        return false;
    }
    try {
        for (const QString& stay : m_draft.stays) applyPlan(m_session, m_draft, m_plans[i].code, LblDzbl->text(), stay);
    } catch (const DbError& e) {
        showFailure(e, discountMsg::Failed);
        return false;
    }
    accept();
    return true;
}

void PlanDiscountDialog::keyPressEvent(QKeyEvent* event)
{
    if (!dialogKey(this, event, BtnOK)) QDialog::keyPressEvent(event);
}

FreeDiscountDialog::FreeDiscountDialog(Session& session, SettlementDraft& draft, Money waived, QWidget* parent)
    : QDialog(parent), m_session(session), m_draft(draft), m_waived(waived)
{
    setObjectName(QStringLiteral("Frydz"));
    setWindowTitle(QStringLiteral("任意打折优惠"));
    auto* root = new QVBoxLayout(this);
    lines = readOnlyGrid({QStringLiteral("选中"), QStringLiteral("消费流水号"), QStringLiteral("消费项目"), QStringLiteral("数量"),
                          QStringLiteral("单位"), QStringLiteral("单价"), QStringLiteral("折扣"), QStringLiteral("金额"),
                          QStringLiteral("菜品小类"), QStringLiteral("状态")},
                         this);
    lines->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    lines->setColumnHidden(1, true);
    root->addWidget(lines);
    auto* foot = new QHBoxLayout;
    CheckBox1 = new QCheckBox(QStringLiteral("全选/全不选 [F8]"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    foot->addWidget(CheckBox1);
    EtFreeDz = new QLineEdit(this);
    EtFreeDz->setObjectName(QStringLiteral("EtFreeDz"));
    EtFreeDz->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9.]*$")), EtFreeDz));
    foot->addWidget(EtFreeDz);
    BtnOK = namedButton("BtnOK", QStringLiteral("打折"), this);
    BtnCancle = namedButton("BtnCancle", QStringLiteral("关闭 [ESC]"), this);
    foot->addWidget(BtnOK);
    foot->addWidget(BtnCancle);
    root->addLayout(foot);

    connect(lines, &QTableWidget::cellClicked, this, [this](int row) {
        toggle(row);
        EtFreeDz->setFocus();
        EtFreeDz->selectAll();
    });
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) { tickAll(on); });
    connect(EtFreeDz, &QLineEdit::returnPressed, this, [this] { discount(); });
    connect(BtnOK, &QPushButton::clicked, this, [this] { discount(); });
    connect(BtnCancle, &QPushButton::clicked, this, &QDialog::reject);
    listLines();
}

void FreeDiscountDialog::listLines()
{
    try {
        m_lines = discountableLines(m_session.db);
    } catch (const DbError&) {
        m_lines.clear();
    }
    lines->setRowCount(m_lines.size());
    for (int r = 0; r < m_lines.size(); ++r) {
        const DiscountableLine& l = m_lines[r];
        fillRow(lines, r, {QString(), l.key, l.item, l.quantity, l.unit, l.price, l.ratio, l.amount, l.category, l.state});
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        tick->setCheckState(Qt::Unchecked);
        lines->setItem(r, 0, tick);
        lines->item(r, 6)->setForeground(Qt::red);
    }
}

void FreeDiscountDialog::toggle(int row)
{
    QTableWidgetItem* tick = lines->item(row, 0);
    if (!tick) return;
    tick->setCheckState(tick->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void FreeDiscountDialog::tickAll(bool on)
{
    CheckBox1->setEnabled(false);
    for (int r = 0; r < lines->rowCount(); ++r) lines->item(r, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    CheckBox1->setEnabled(true);
    EtFreeDz->setFocus();
}

FreeDiscountOutcome FreeDiscountDialog::discount()
{
    using O = FreeDiscountOutcome;
    if (m_lines.isEmpty()) return O::NothingChosen;
    QStringList keys;
    for (int r = 0; r < lines->rowCount(); ++r)
        if (lines->item(r, 0)->checkState() == Qt::Checked) keys << m_lines[r].key;
    const O outcome = applyFreeDiscount(m_session, m_draft, keys, EtFreeDz->text(), m_waived);
    switch (outcome) {
    case O::Done:
        listLines();
        CheckBox1->setChecked(false);
        if (!m_lines.isEmpty()) showInfo(discountMsg::Done);
        EtFreeDz->setFocus();
        EtFreeDz->selectAll();
        break;
    case O::EmptyRatio:
        showInfo(freeDiscountMessage(outcome));
        EtFreeDz->clear();
        EtFreeDz->setFocus();
        break;
    case O::BadRatio:
        showError(freeDiscountMessage(outcome));
        EtFreeDz->clear();
        EtFreeDz->setFocus();
        break;
    case O::OutOfRange:
    case O::Failed:
        showError(freeDiscountMessage(outcome));
        EtFreeDz->setFocus();
        EtFreeDz->selectAll();
        break;
    case O::BelowOperatorRatio:
    case O::OverLimit:
        showInfo(freeDiscountMessage(outcome), paymentMsg::LimitCaption);
        EtFreeDz->setFocus();
        break;
    case O::NothingChosen:
        showInfo(freeDiscountMessage(outcome));
        break;
    }
    return outcome;
}

void FreeDiscountDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F8) {
        CheckBox1->toggle();
        return;
    }
    if (!dialogKey(this, event, nullptr)) QDialog::keyPressEvent(event);
}

} // namespace lume::desk
