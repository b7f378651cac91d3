// The repayment window.
#include "desk/accounts/ui/repaymentwindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "desk/domain/rightstable.h"
#include "desk/domain/session.h"
#include "desk/settlement/ui/amountlimitdialog.h"
#include "desk/settlement/ui/groupwidgets.h"
#include "desk/settlement/ui/membercarddialog.h"
#include "desk/settlement/ui/paymentamountdialog.h"
#include "desk/settlement/settlementdraft.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/ui/amountfield.h"

namespace lume::desk {

using namespace accounts;

namespace {

QLabel* amountLabel(const char* name, QWidget* parent)
{
    auto* l = new QLabel(QStringLiteral("0.00"), parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QLineEdit* amountBox(const char* name, QWidget* parent, bool readOnly)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(readOnly);
    return e;
}

} // namespace

RepaymentWindow::RepaymentWindow(Session& session, const QStringList& bills, QWidget* parent)
    : QDialog(parent), m_session(session), m_bills(bills)
{
    setObjectName(QStringLiteral("TFqkdjhk"));
    setWindowTitle(QStringLiteral("挂账单结帐"));
    build();

    m_opening = openRepayment(session, bills);
    if (!m_opening.ok) {
        showInfo(m_opening.message);
        return;
    }
    // No number: the window opens; the repayment draws its own or refuses.
    if (!m_opening.message.isEmpty()) showError(m_opening.message);
    m_opened = true;
    LblZdh->setText(m_opening.number);
    EtQkje->setText(m_opening.owed.toString());
    m_customer = m_opening.customer;
    LblHybh->setText(m_customer.code);
    LblXm->setText(m_customer.name);
    BtnHyk->setEnabled(!m_customer.isMember());
    EtYhje->setText(QStringLiteral("0.00"));
    EtBkzf->setText(QStringLiteral("0.00"));
    EtXj->clear();
    const QStringList names = otherMethodNames();
    for (int i = 0; i < 3; ++i) {
        auto* b = findChild<QPushButton*>(QStringLiteral("Btn%1").arg(i));
        b->setText(names.value(i));
    }
    reloadPayments();
    EtXj->setFocus();
}

void RepaymentWindow::build()
{
    auto* root = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    root->addLayout(head);
    LblZdh = new QLabel(this);
    LblZdh->setObjectName(QStringLiteral("LblZdh"));
    LblHybh = new QLabel(settlement::kOrdinaryGuest, this);
    LblHybh->setObjectName(QStringLiteral("LblHybh"));
    LblXm = new QLabel(settlement::kOrdinaryGuest, this);
    LblXm->setObjectName(QStringLiteral("LblXm"));
    head->addWidget(new QLabel(QStringLiteral("还款单号："), this), 0, 0);
    head->addWidget(LblZdh, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("会员编号："), this), 1, 0);
    head->addWidget(LblHybh, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("会员姓名："), this), 1, 2);
    head->addWidget(LblXm, 1, 3);

    EtQkje = amountBox("EtQkje", this, true);
    EtYhje = amountBox("EtYhje", this, true);
    EtXj = amountBox("EtXj", this, false);
    limitToAmount(EtXj);
    EtXj->installEventFilter(this);
    EtBkzf = amountBox("EtBkzf", this, true);
    EtBkzf->hide();
    LblFkfsSum = amountLabel("LblFkfsSum", this);
    LblFkfsSum->hide();
    LblHys = amountLabel("LblHys", this);
    LblZl = amountLabel("LblZl", this);
    head->addWidget(new QLabel(QStringLiteral("欠款金额："), this), 2, 0);
    head->addWidget(EtQkje, 2, 1);
    head->addWidget(new QLabel(QStringLiteral("免单金额："), this), 2, 2);
    head->addWidget(EtYhje, 2, 3);
    head->addWidget(new QLabel(QStringLiteral("现金支付"), this), 3, 0);
    head->addWidget(EtXj, 3, 1);
    head->addWidget(new QLabel(QStringLiteral("还 应 收"), this), 3, 2);
    head->addWidget(LblHys, 3, 3);
    head->addWidget(new QLabel(QStringLiteral("找    零"), this), 4, 2);
    head->addWidget(LblZl, 4, 3);

    auto* methods = new QWidget(this);
    auto* ml = new QGridLayout(methods);
    const QList<QPair<const char*, QString>> buttons = {
        {"BtnCzk", QStringLiteral("储 值 卡")}, {"BtnDjq", QStringLiteral("代 金 券")},
        {"BtnYhk", QStringLiteral("银 行 卡")}, {"Btn0", QString()},
        {"Btn1", QString()},                     {"Btn2", QString()},
    };
    const QList<const char*> totals = {"LblCzk", "LblDjq", "LblYhk", "Lbl0", "Lbl1", "Lbl2"};
    const QList<PaymentButton> kinds = {PaymentButton::StoredValue, PaymentButton::Voucher, PaymentButton::BankCard,
                                        PaymentButton::Other0,      PaymentButton::Other1,  PaymentButton::Other2};
    for (int i = 0; i < buttons.size(); ++i) {
        QPushButton* b = settlement::namedButton(buttons[i].first, buttons[i].second, methods);
        ml->addWidget(b, i / 3 * 2, i % 3);
        ml->addWidget(amountLabel(totals[i], methods), i / 3 * 2 + 1, i % 3);
        const PaymentButton kind = kinds[i];
        connect(b, &QPushButton::clicked, this, [this, kind] { payWith(kind); });
    }
    payments = new QTableWidget(0, 4, this);
    payments->setObjectName(QStringLiteral("cxGridDBTableView1"));
    payments->setHorizontalHeaderLabels({QStringLiteral("付款金额"), QStringLiteral("会员编号"),
                                         QStringLiteral("代金券号"), QStringLiteral("付款说明")});
    payments->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    Notebook1->addWidget(methods);
    Notebook1->addWidget(payments);
    root->addWidget(Notebook1);
    CheckBoxFkmx = new QCheckBox(QStringLiteral("查看宾客付款明细"), this);
    CheckBoxFkmx->setObjectName(QStringLiteral("CheckBoxFkmx"));
    connect(CheckBoxFkmx, &QCheckBox::toggled, this, [this](bool on) {
        Notebook1->setCurrentIndex(on ? 1 : 0);
        EtXj->setFocus();
        EtXj->selectAll();
    });
    root->addWidget(CheckBoxFkmx);

    auto* remark = new QHBoxLayout;
    root->addLayout(remark);
    remark->addWidget(new QLabel(QStringLiteral("备注"), this));
    EtBz = new QLineEdit(this);
    EtBz->setObjectName(QStringLiteral("EtBz"));
    remark->addWidget(EtBz);
    CbxFp = new QCheckBox(QStringLiteral("开具发票"), this);
    CbxFp->setObjectName(QStringLiteral("CbxFp"));
    CbxFp->hide();

    auto* foot = new QHBoxLayout;
    root->addLayout(foot);
    BtnHyk = settlement::namedButton("BtnHyk", QStringLiteral("会员卡[F3]"), this);
    BtnMdje = settlement::namedButton("BtnMdje", QStringLiteral("免单[F7]"), this);
    BtnOK = settlement::namedButton("BtnOK", QStringLiteral("结账 [+]"), this);
    BtnCancle = settlement::namedButton("BtnCancle", QStringLiteral("取消[ESC]"), this);
    for (QPushButton* b : {BtnHyk, BtnMdje, BtnOK, BtnCancle}) foot->addWidget(b);

    connect(BtnHyk, &QPushButton::clicked, this, [this] {
        openDialog(PaymentButton::MemberCard);
    });
    connect(BtnMdje, &QPushButton::clicked, this, [this] {
        if (!checkRight(m_session.account, GuardedAction::Waiver)) return;
        openDialog(PaymentButton::Waiver);
    });
    connect(BtnOK, &QPushButton::clicked, this, [this] { confirm(); });
    connect(BtnCancle, &QPushButton::clicked, this, &QDialog::reject);
    connect(EtXj, &QLineEdit::textChanged, this, [this] { recalculate(); });
    connect(EtXj, &QLineEdit::returnPressed, this, [this] { BtnOK->click(); });
}

settlement::PaymentTarget RepaymentWindow::paymentTarget() const
{
    return repaymentTarget(m_session, m_opening.workKey, m_customer);
}

bool RepaymentWindow::hasMember() const { return m_customer.isMember(); }

QString RepaymentWindow::memberNumber() const { return m_customer.isMember() ? m_customer.code : QString(); }

void RepaymentWindow::attachMember(const hotel::members::Member& member)
{
    // the member read becomes the repayment's customer
    if (m_customer.isMember()) return;
    m_customer = DebtCustomer{member.number.trimmed(), member.name.trimmed()};
    LblHybh->setText(m_customer.code);
    LblXm->setText(m_customer.name);
    BtnHyk->setEnabled(false);
}

Money RepaymentWindow::waiverLimit() const { return std::max(Money(), m_totals.owed - m_totals.paid); }

QStringList RepaymentWindow::otherMethodNames() const
{
    QStringList names;
    for (const PaymentMethod& m : m_opening.otherMethods) names << m.name;
    return names;
}

void RepaymentWindow::recalculate()
{
    m_totals = repaymentTotals(Money::parse(EtQkje->text()), Money::parse(EtYhje->text()),
                               Money::parse(LblFkfsSum->text()), Money::parse(EtXj->text()));
    EtBkzf->setText(m_totals.paid.toString());
    LblHys->setText(m_totals.stillDue.toString());
    LblZl->setText(m_totals.change.toString());
}

void RepaymentWindow::reloadPayments()
{
    QList<settlement::PaymentRow> rows;
    Money sum;
    try {
        rows = settlement::paymentRows(m_session.db, m_opening.workKey, m_session.account.code);
        sum = settlement::otherPaymentsTotal(m_session.db, m_opening.workKey, m_session.account.code);
    } catch (const DbError& e) {
        showError(e.message());
    }
    payments->setRowCount(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList cells = {rows[i].amount, rows[i].card, rows[i].voucher, rows[i].remark};
        for (int c = 0; c < cells.size(); ++c) payments->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    LblFkfsSum->setText(sum.toString());
    recalculate();
}

void RepaymentWindow::paymentAdded(const settlement::PaymentLine& line)
{
    QLabel* total = nullptr;
    const int other = otherMethodNames().indexOf(line.method);
    if (line.method == settlement::kStoredValueMethod) total = findChild<QLabel*>(QStringLiteral("LblCzk"));
    else if (line.method == settlement::kVoucherMethod) total = findChild<QLabel*>(QStringLiteral("LblDjq"));
    else if (line.method == settlement::kBankCardMethod) total = findChild<QLabel*>(QStringLiteral("LblYhk"));
    else if (other >= 0) total = findChild<QLabel*>(QStringLiteral("Lbl%1").arg(other));
    settlement::addToMethodTotal(total, line.amount);
    reloadPayments();
}

void RepaymentWindow::setWaived(Money waived)
{
    EtYhje->setText(waived.toString());
    recalculate();
}

void RepaymentWindow::payWith(PaymentButton kind)
{
    if (m_totals.stillDue <= Money()) {
        showInfo(repaymentMsg::AlreadyPaid);
        return;
    }
    // a button without a method does nothing
    const int other = int(kind) - int(PaymentButton::Other0);
    if (other >= 0 && other < 3 && other >= m_opening.otherMethods.size()) return;
    openDialog(kind);
}

void RepaymentWindow::openDialog(PaymentButton button)
{
    using Mode = MemberCardDialog::Mode;
    switch (button) {
    case PaymentButton::MemberCard:
    case PaymentButton::StoredValue: {
        MemberCardDialog dialog(*this, button == PaymentButton::MemberCard ? Mode::FindAndPay : Mode::StoredValueOnly,
                                this);
        if (button == PaymentButton::StoredValue && hasMember()) dialog.setCard(memberNumber());
        dialog.exec();
        return;
    }
    case PaymentButton::Waiver: {
        AmountLimitDialog dialog(*this, AmountLimitDialog::Kind::Waiver, waiverLimit(), waiverLimit(), this);
        dialog.exec();
        return;
    }
    case PaymentButton::Voucher:
    case PaymentButton::BankCard:
    case PaymentButton::Other0:
    case PaymentButton::Other1:
    case PaymentButton::Other2: {
        const int other = int(button) - int(PaymentButton::Other0);
        const QString method = button == PaymentButton::Voucher    ? settlement::kVoucherMethod
                               : button == PaymentButton::BankCard ? settlement::kBankCardMethod
                                                                   : otherMethodNames().value(other);
        PaymentAmountDialog dialog(*this, method, this);
        dialog.exec();
        return;
    }
    }
}

bool RepaymentWindow::confirm()
{
    if (!m_opened) return false;
    recalculate();
    if (m_totals.stillDue > Money()) {
        if (m_totals.waived > Money()) {
            showInfo(repaymentMsg::WaiverWhileOwing);
            return false;
        }
        if (!askYesNo(repaymentMsg::AskPartial)) return false;
    } else if (!askYesNo(repaymentMsg::AskRepay)) {
        return false;
    }
    RepaymentRequest req;
    req.bills = m_bills;
    req.workKey = m_opening.workKey;
    req.owedShown = m_opening.owed;
    const QString cash = EtXj->text().trimmed();
    if (!cash.isEmpty()) req.cash = Money::parse(cash);
    req.waived = m_totals.waived;
    req.remark = EtBz->text();
    if (!m_opening.customer.isMember()) req.member = m_customer;
    const RepaymentResult r = repayDebts(m_session, req);
    if (!r.ok) {
        if (r.message == repaymentMsg::Failed) ShowMessageKind(QStringLiteral("err"), r.message);
        else showInfo(r.message);
        return false;
    }
    LblZdh->setText(r.number);
    m_repaid = true;
    accept();
    return true;
}

bool RepaymentWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EtXj && event->type() == QEvent::FocusIn) EtXj->selectAll();
    if (watched == EtXj && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Plus && (key->modifiers() & Qt::KeypadModifier)) {
            BtnOK->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void RepaymentWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F7:
        BtnMdje->click();
        return;
    case Qt::Key_F3:
        if (BtnHyk->isEnabled()) BtnHyk->click();
        return;
    case Qt::Key_Escape:
        BtnCancle->click();
        return;
    case Qt::Key_Plus:
        if (event->modifiers() & Qt::KeypadModifier) {
            BtnOK->click();
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

} // namespace lume::desk
