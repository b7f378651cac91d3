// The settlement window.
#include "desk/settlement/ui/settlementwindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "desk/domain/deskservices.h"
#include "desk/domain/rightstable.h"
#include "desk/domain/session.h"
#include "desk/printing/billfacts.h"
#include "desk/printing/receiptprinter.h"
#include "desk/printing/ui/deskprinting.h"
#include "desk/settlement/textmessages.h"
#include "desk/settlement/ui/amountlimitdialog.h"
#include "desk/settlement/ui/billtransferdialog.h"
#include "desk/settlement/ui/discountdialogs.h"
#include "desk/settlement/ui/groupwidgets.h"
#include "desk/settlement/ui/paymentamountdialog.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/ui/amountfield.h"

namespace lume::desk {

using namespace settlement;

namespace {

QLabel* valueLabel(const char* name, QWidget* parent)
{
    auto* l = new QLabel(QStringLiteral("0.00"), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QPushButton* button(const char* name, const QString& caption, QWidget* parent, bool enabled = false)
{
    auto* b = namedButton(name, caption, parent);
    b->setEnabled(enabled);
    return b;
}


} // namespace

SettlementWindow::SettlementWindow(Session& session, const DeskServices& services, const QString& room,
                                   QWidget* parent)
    : QDialog(parent), m_session(session), m_services(services)
{
    setObjectName(QStringLiteral("Fbkmd"));
    setWindowTitle(QStringLiteral("宾客预结"));
    build();
    const LoadResult r = loadSettlement(session, room);
    if (!r.ok) {
        showError(r.message);
        return;
    }
    m_draft = r.draft;
    m_loaded = true;
    m_pole = std::make_unique<CustomerPoleDisplay>(session.devices);
    m_voice = std::make_unique<AmountAnnouncer>(session.options);
    showDraft();
}

void SettlementWindow::build()
{
    auto* root = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    root->addLayout(head);
    head->addWidget(new QLabel(QStringLiteral("结账单号："), this), 0, 0);
    LblZdh = new QLabel(this);
    LblZdh->setObjectName(QStringLiteral("LblZdh"));
    head->addWidget(LblZdh, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("结账房间："), this), 0, 2);
    EtCth = new QLineEdit(this);
    EtCth->setObjectName(QStringLiteral("EtCth"));
    EtCth->setReadOnly(true);
    head->addWidget(EtCth, 0, 3);
    LblXm = new QLabel(QStringLiteral("普通宾客"), this);
    LblXm->setObjectName(QStringLiteral("LblXm"));
    head->addWidget(LblXm, 1, 0);
    LblDzbl = new QLabel(this);
    LblDzbl->setObjectName(QStringLiteral("LblDzbl"));
    head->addWidget(LblDzbl, 1, 1);
    LblHykh = new QLabel(this);
    LblHykh->setObjectName(QStringLiteral("LblHykh"));
    LblHykh->hide();
    head->addWidget(LblHykh, 1, 2);
    LblLx = new QLabel(this);
    LblLx->setObjectName(QStringLiteral("LblLx"));
    head->addWidget(LblLx, 1, 3);
    LblKje = valueLabel("LblKje", this);
    head->addWidget(LblKje, 1, 4);

    lblCt = new QLabel(this);
    lblCt->setObjectName(QStringLiteral("lblCt"));
    // the list's title carries its total
    lblHj = valueLabel("lblHj", this);
    auto* title = new QHBoxLayout;
    title->addWidget(lblCt);
    title->addWidget(lblHj);
    title->addStretch();
    root->addLayout(title);
    lines = new QTableWidget(0, 9, this);
    lines->setObjectName(QStringLiteral("cxGridDBTableView4"));
    lines->setHorizontalHeaderLabels({QStringLiteral("状态"), QStringLiteral("桌台名称"), QStringLiteral("消费项目"),
                                      QStringLiteral("单位"), QStringLiteral("单价"), QStringLiteral("打折比例"),
                                      QStringLiteral("数量"), QStringLiteral("金额"), QStringLiteral("项目类型")});
    lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lines->setSelectionBehavior(QAbstractItemView::SelectRows);
    // the lines take the window's height; a few rows always show
    lines->setMinimumHeight(lines->horizontalHeader()->sizeHint().height()
                            + 6 * lines->verticalHeader()->defaultSectionSize() + 2 * lines->frameWidth());
    root->addWidget(lines, 1);
    lineCount = new QLabel(QStringLiteral("记录数:0"), this);
    lineCount->setObjectName(QStringLiteral("lineCount"));
    root->addWidget(lineCount);

    auto* sums = new QGridLayout;
    root->addLayout(sums);
    int row = 0;
    const auto pair = [&](const QString& caption, QWidget* value, int col) {
        sums->addWidget(new QLabel(caption, this), row, col * 2);
        sums->addWidget(value, row, col * 2 + 1);
    };
    LblXfje = valueLabel("LblXfje", this);
    LblYhje = valueLabel("LblYhje", this);
    LblMdje = valueLabel("LblMdje", this);
    LblMlje = valueLabel("LblMlje", this);
    LblAllYhje = valueLabel("LblAllYhje", this);
    LblYfxj = valueLabel("LblYfxj", this);
    LblHygz = valueLabel("LblHygz", this);
    LblHys = valueLabel("LblHys", this);
    LblZl = valueLabel("LblZl", this);
    LblFkfsSum = valueLabel("LblFkfsSum", this);
    for (QLabel* hidden : {LblYhje, LblMdje, LblMlje, LblFkfsSum}) hidden->hide();
    EtSsje = new QLineEdit(this);
    EtSsje->setObjectName(QStringLiteral("EtSsje"));
    EtSsje->setReadOnly(true);
    EtSsje->hide();
    pair(QStringLiteral("消费金额："), LblXfje, 0);
    pair(QStringLiteral("优惠合计："), LblAllYhje, 1);
    ++row;
    pair(QStringLiteral("押金金额："), LblYfxj, 0);
    pair(QStringLiteral("挂账金额："), LblHygz, 1);
    ++row;
    EtBkzf = amountBox("EtBkzf", this);
    EtBkzf->installEventFilter(this);
    pair(QStringLiteral("现金 [X]"), EtBkzf, 0);
    pair(QStringLiteral("还 应 收"), LblHys, 1);
    ++row;
    pair(QStringLiteral("找    零"), LblZl, 0);

    // The paying methods in one row, each with what it took right under it;
    // the other commands below. The cash drawer's button has no action.
    auto* methods = new QWidget(this);
    auto* ml = new QGridLayout(methods);
    struct Paying {
        const char* button;
        QString caption;
        const char* amount;
    };
    const QList<Paying> paying = {
        {"BtnCzk", QStringLiteral("储 值 卡 C"), "LblCzk"}, {"BtnDjq", QStringLiteral("代 金 券 D"), "LblDjq"},
        {"BtnYhk", QStringLiteral("银 行 卡 Y"), "LblYhk"}, {"Btn0", QString(), "Lbl0"},
        {"Btn1", QString(), "Lbl1"},                        {"Btn2", QString(), "Lbl2"},
    };
    ml->addWidget(new QLabel(QStringLiteral("付款方式："), methods), 0, 0);
    ml->addWidget(new QLabel(QStringLiteral("已付金额："), methods), 1, 0);
    for (int i = 0; i < paying.size(); ++i) {
        ml->addWidget(button(paying[i].button, paying[i].caption, methods, true), 0, i + 1);
        QLabel* amount = valueLabel(paying[i].amount, methods);
        amount->setAlignment(Qt::AlignCenter);
        ml->addWidget(amount, 1, i + 1);
    }
    const QList<QPair<const char*, QString>> commands = {
        {"BtnHyz", QStringLiteral("会员卡[F3]")}, {"BtnHygz", QStringLiteral("会员挂账[F8]")},
        {"BtnMdje", QStringLiteral("免单[F7]")},  {"BtnFaz", QStringLiteral("方案折[F5]")},
        {"BtnRydz", QStringLiteral("任意折[F6]")}, {"BtnPrintQd", QStringLiteral("打印清单[/]")},
        {"BtnQx", QStringLiteral("开钱箱[F12]")},
    };
    for (int i = 0; i < commands.size(); ++i) {
        const bool live = QLatin1String(commands[i].first) != QLatin1String("BtnQx");
        ml->addWidget(button(commands[i].first, commands[i].second, methods, live), 2, i);
    }
    payments = new QTableWidget(0, 5, this);
    payments->setObjectName(QStringLiteral("cxGridDBTableView1"));
    payments->setHorizontalHeaderLabels({QStringLiteral("付款方式"), QStringLiteral("付款金额"),
                                         QStringLiteral("会员编号"), QStringLiteral("代金券号"),
                                         QStringLiteral("付款说明")});
    payments->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    Notebook1->addWidget(methods);
    Notebook1->addWidget(payments);
    // as high as the buttons need: the lines above take the rest
    Notebook1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    Notebook1->setMaximumHeight(methods->sizeHint().height());
    root->addWidget(Notebook1);
    CheckBoxFkmx = new QCheckBox(QStringLiteral("查看宾客付款明细"), this);
    CheckBoxFkmx->setObjectName(QStringLiteral("CheckBoxFkmx"));
    connect(CheckBoxFkmx, &QCheckBox::toggled, this, [this](bool on) { Notebook1->setCurrentIndex(on ? 1 : 0); });
    root->addWidget(CheckBoxFkmx);

    auto* foot = new QHBoxLayout;
    root->addLayout(foot);
    foot->addWidget(new QLabel(QStringLiteral("备注"), this));
    EtZdbz = new QLineEdit(this);
    EtZdbz->setObjectName(QStringLiteral("EtZdbz"));
    foot->addWidget(EtZdbz);
    CbxPrint = new QCheckBox(QStringLiteral("结账时打印账单"), this);
    CbxPrint->setObjectName(QStringLiteral("CbxPrint"));
    CbxPrint->setChecked(true);
    foot->addWidget(CbxPrint);
    panddf = new QWidget(this);
    panddf->setObjectName(QStringLiteral("panddf"));
    auto* agent = new QHBoxLayout(panddf);
    agent->addWidget(new QLabel(QStringLiteral("代定人："), panddf));
    eddr = new QLineEdit(panddf);
    eddr->setObjectName(QStringLiteral("eddr"));
    agent->addWidget(eddr);
    agent->addWidget(new QLabel(QStringLiteral("佣金金额："), panddf));
    eddtc = new QLineEdit(QStringLiteral("0.00"), panddf);
    eddtc->setObjectName(QStringLiteral("eddtc"));
    limitToAmount(eddtc);
    agent->addWidget(eddtc);
    eddrdh = new QLineEdit(panddf);
    eddrdh->setObjectName(QStringLiteral("eddrdh"));
    eddrdh->hide();
    check_yj = new QCheckBox(QStringLiteral("打印佣金单"), panddf);
    check_yj->setObjectName(QStringLiteral("check_yj"));
    check_yj->setEnabled(false);
    agent->addWidget(check_yj);
    panddf->hide();
    foot->addWidget(panddf);
    // the commission receipt needs an agent
    connect(eddr, &QLineEdit::textChanged, this, [this](const QString& t) {
        check_yj->setEnabled(!t.trimmed().isEmpty());
        if (t.trimmed().isEmpty()) check_yj->setChecked(false);
    });
    // F8 is the member on-account key: the transfer's caption claims no key
    BtnPd = button("BtnPd", QStringLiteral("抛单"), this, true);
    btnjz = button("btnjz", QStringLiteral("结账 [+]"), this, true);
    BtnClose = button("BtnClose", QStringLiteral("取消[ESC]"), this, true);
    foot->addWidget(BtnPd);
    foot->addWidget(btnjz);
    foot->addWidget(BtnClose);

    const auto on = [this](const char* name, auto act) {
        connect(findChild<QPushButton*>(QLatin1String(name)), &QPushButton::clicked, this, act);
    };
    on("BtnHyz", [this] { openMemberDialog(MemberCardDialog::Mode::FindAndPay); });
    on("BtnCzk", [this] {
        if (somethingDue()) openMemberDialog(MemberCardDialog::Mode::StoredValueOnly);
    });
    on("BtnHygz", [this] { openOnAccount(); });
    on("BtnMdje", [this] { openWaiver(); });
    on("BtnDjq", [this] {
        if (somethingDue()) openPaymentDialog(kVoucherMethod);
    });
    on("BtnYhk", [this] {
        if (somethingDue()) openPaymentDialog(kBankCardMethod);
    });
    for (int i = 0; i < 3; ++i)
        on(qPrintable(QStringLiteral("Btn%1").arg(i)), [this, i] {
            if (i < m_draft.extraMethods.size() && somethingDue()) openPaymentDialog(m_draft.extraMethods[i]);
        });
    on("BtnFaz", [this] { openPlanDiscount(); });
    on("BtnRydz", [this] { openFreeDiscount(); });
    connect(btnjz, &QPushButton::clicked, this, [this] { settle(); });
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnPd, &QPushButton::clicked, this, [this] { openBillTransfer(); });
    auto* printQd = findChild<QPushButton*>(QStringLiteral("BtnPrintQd"));
    printQd->setEnabled(true);
    connect(printQd, &QPushButton::clicked, this, [this] { printList(); });
    connect(EtBkzf, &QLineEdit::textChanged, this, [this] { recalculate(); });
    connect(EtBkzf, &QLineEdit::returnPressed, this, [this] {
        if (EtBkzf->text().trimmed().isEmpty()) return;
        if (askYesNo(QStringLiteral("确定要结帐吗"))) settle();
    });
}

void SettlementWindow::showDraft()
{
    try {
        LblZdh->setText(upcomingBillNumber(m_session.db, m_draft));
    } catch (const DbError&) {
        LblZdh->clear();   // the settlement draws its own or refuses
    }
    EtCth->setText(m_draft.room);
    EtZdbz->setText(m_draft.remark);
    LblDzbl->setText(m_draft.planRatio);
    lblCt->setText(QStringLiteral("房间（") + m_draft.room + QStringLiteral("） 消费清单 合计："));
    LblYfxj->setText(m_draft.deposit.toString());
    if (m_draft.agentBooked) {
        panddf->show();
        eddr->setText(m_draft.agentName);
        eddrdh->setText(m_draft.agentPhone);
    }

    // the first three further payment methods name their buttons
    for (int i = 0; i < 3; ++i) {
        auto* b = findChild<QPushButton*>(QStringLiteral("Btn%1").arg(i));
        if (!b) continue;
        b->setText(m_draft.extraMethods.value(i));
        b->setVisible(i < m_draft.extraMethods.size());
        findChild<QLabel*>(QStringLiteral("Lbl%1").arg(i))->setVisible(i < m_draft.extraMethods.size());
    }
    showLinesAndPayments();
    recalculate();
    proposeCash();
    EtBkzf->setFocus();
}

void SettlementWindow::proposeCash()
{
    // what is still due is proposed as the cash, all selected
    EtBkzf->clear();
    m_proposedCash = LblHys->text();
    EtBkzf->setText(m_proposedCash);
    EtBkzf->selectAll();
}

bool SettlementWindow::cashIsProposal() const
{
    return !m_proposedCash.isEmpty() && EtBkzf->text() == m_proposedCash;
}

void SettlementWindow::showLinesAndPayments()
{
    QList<WorkLine> rows;
    try {
        rows = workLines(m_session.db);
    } catch (const DbError& e) {
        showError(e.message());
    }
    lines->setRowCount(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const WorkLine& l = rows[i];
        const QStringList cells = {l.state, l.roomName, l.item, l.unit, l.price, l.ratio, l.quantity, l.amount, l.kind};
        for (int c = 0; c < cells.size(); ++c) lines->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    lineCount->setText(QStringLiteral("记录数:") + QString::number(rows.size()));

    QList<PaymentRow> paid;
    Money paidTotal;
    try {
        paid = paymentRows(m_session.db, m_draft.mainStay, m_session.account.code);
        paidTotal = otherPaymentsTotal(m_session.db, m_draft.mainStay, m_session.account.code);
    } catch (const DbError& e) {
        showError(e.message());
    }
    payments->setRowCount(paid.size());
    for (int i = 0; i < paid.size(); ++i) {
        const PaymentRow& p = paid[i];
        const QStringList cells = {p.method, p.amount, p.card, p.voucher, p.remark};
        for (int c = 0; c < cells.size(); ++c) payments->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    LblFkfsSum->setText(paidTotal.toString());
    LblXfje->setText(m_draft.consumption.toString());
    lblHj->setText(m_draft.consumption.toString());
    LblYhje->setText(m_draft.lineDiscounts.toString());
    LblDzbl->setText(m_draft.planRatio);
}

CheckoutRequest SettlementWindow::request() const
{
    CheckoutRequest r;
    const QString cash = EtBkzf->text().trimmed();
    if (!cash.isEmpty()) r.cash = Money::parse(cash);
    r.remark = EtZdbz->text();
    r.waived = m_waived;
    r.onAccount = m_onAccount;
    if (hasMember()) {
        r.memberCard = m_memberCard;
        r.memberName = LblXm->text().trimmed();
    }
    return r;
}

void SettlementWindow::recalculate()
{
    if (!m_loaded) return;
    SettlementTotals t;
    try {
        t = currentTotals(m_session, m_draft, request());
    } catch (const DbError&) {
        return;   // the fields keep their texts
    }
    LblMlje->setText(t.roundingOff.toString());
    LblAllYhje->setText(t.totalDiscount.toString());
    EtSsje->setText(t.due.toString());
    LblHys->setText(t.stillDue.toString());
    LblZl->setText(t.change.toString());
    if (m_pole && m_poleShows != t.due) {
        m_pole->showAmountDue(t.due);
        m_poleShows = t.due;
    }
    if (m_voice) m_voice->amountDueChanged(t.due);
}

bool SettlementWindow::settle() { return runSettle(request()); }

bool SettlementWindow::settleByTransfer(const BillTransfer& transfer)
{
    CheckoutRequest r = request();
    r.transfer = transfer;
    return runSettle(r);
}

bool SettlementWindow::runSettle(const CheckoutRequest& req)
{
    if (!m_loaded) return false;
    m_services.roomLock(m_draft.room);
    const CheckoutResult r = settlement::settle(m_session, m_draft, req);
    m_services.changed();   // "2001" after every attempt
    if (!r.ok) {
        if (r.message == checkoutMsg::Underpaid || r.message == checkoutMsg::Overpaid) {
            showInfo(r.message);
            EtBkzf->setFocus();
            EtBkzf->selectAll();
        } else {
            showError(r.message);
        }
        return false;
    }
    LblZdh->setText(r.billNumber);
    sendCheckoutMessages(m_session, r.cardUses);
    m_services.refresh();
    m_settled = r.settledStays;
    printSettled(req, r);
    accept();
    return true;
}

PaymentTarget SettlementWindow::paymentTarget() const
{
    return PaymentTarget{m_draft.mainStay, m_session.account.code, EtCth->text().trimmed(), LblXm->text().trimmed()};
}

Money SettlementWindow::amountDue() const { return Money::parse(EtSsje->text()); }

Money SettlementWindow::stillDue() const { return Money::parse(LblHys->text()); }

bool SettlementWindow::hasMember() const
{
    const QString guest = LblXm->text().trimmed();
    return !guest.isEmpty() && guest != kOrdinaryGuest;
}

void SettlementWindow::attachMember(const hotel::members::Member& member)
{
    if (hasMember()) return;
    m_memberCard = member.number;
    LblHykh->setText(member.number);
    LblXm->setText(member.name);
    LblKje->setText(member.balance.toString());
    LblLx->setText(member.level);
    findChild<QPushButton*>(QStringLiteral("BtnHyz"))->setEnabled(false);
    // a member of a known level: the level's plan prices the lines of every
    // stay being settled, then the member prices of the room type's menu
    try {
        if (const std::optional<QString> plan = hotel::members::levelPlan(m_session.db, member.levelCode)) {
            if (!plan->isEmpty())
                for (const QString& stay : m_draft.stays) applyPlan(m_session, m_draft, *plan, QString(), stay);
            applyMemberPrices(m_session, m_draft);
        }
    } catch (const DbError& e) {
        showError(e.message());
    }
    showLinesAndPayments();
    recalculate();
    if (cashIsProposal()) proposeCash();
}

void SettlementWindow::paymentAdded(const PaymentLine& line)
{
    QString label;
    if (line.method == kStoredValueMethod)
        label = QStringLiteral("LblCzk");
    else if (line.method == kVoucherMethod)
        label = QStringLiteral("LblDjq");
    else if (line.method == kBankCardMethod)
        label = QStringLiteral("LblYhk");
    else if (const int i = m_draft.extraMethods.indexOf(line.method); i >= 0 && i < 3)
        label = QStringLiteral("Lbl%1").arg(i);
    if (!label.isEmpty()) addToMethodTotal(findChild<QLabel*>(label), line.amount);
    showLinesAndPayments();
    recalculate();
    if (cashIsProposal()) proposeCash();
}

void SettlementWindow::setWaived(Money amount)
{
    m_waived = amount;
    LblMdje->setText(amount.toString());
    recalculate();
}

void SettlementWindow::setOnAccount(Money amount)
{
    m_onAccount = amount;
    LblHygz->setText(amount.toString());
    recalculate();
}

bool SettlementWindow::somethingDue()
{
    // The cash only proposed is not paid: the other method may take what is
    // due, and the cash is proposed again for what it leaves.
    if (cashIsProposal()) {
        EtBkzf->clear();
        m_cashSetAside = true;
    }
    if (stillDue() > Money()) return true;
    if (m_cashSetAside) proposeCashAgain();
    showInfo(paymentMsg::AlreadyPaid);
    return false;
}

void SettlementWindow::proposeCashAgain()
{
    if (m_cashSetAside && EtBkzf->text().isEmpty()) proposeCash();
    m_cashSetAside = false;
}

void SettlementWindow::openMemberDialog(MemberCardDialog::Mode mode)
{
    MemberCardDialog dialog(*this, mode, this, m_readers);
    if (mode == MemberCardDialog::Mode::StoredValueOnly && hasMember()) dialog.setCard(m_memberCard);
    dialog.exec();
    proposeCashAgain();
}

void SettlementWindow::openPaymentDialog(const QString& method)
{
    PaymentAmountDialog dialog(*this, method, this);
    dialog.exec();
    proposeCashAgain();
}

void SettlementWindow::openOnAccount()
{
    const auto cashAgain = qScopeGuard([this] { proposeCashAgain(); });
    if (!somethingDue() || !checkRight(m_session.account, GuardedAction::OnAccount)) return;
    if (!hasMember()) {
        openMemberDialog(MemberCardDialog::Mode::FindOnly);
        if (!hasMember()) return;
    }
    const Money offered = amountDue() + m_onAccount - Money::parse(LblFkfsSum->text());
    AmountLimitDialog dialog(*this, AmountLimitDialog::Kind::OnAccount, offered, offered, this);
    dialog.exec();
}

void SettlementWindow::openWaiver()
{
    if (!checkRight(m_session.account, GuardedAction::Waiver)) return;
    // the most is what the bill would owe without the waiver
    AmountLimitDialog dialog(*this, AmountLimitDialog::Kind::Waiver, Money(), amountDue() + m_waived, this);
    dialog.exec();
}

void SettlementWindow::openPlanDiscount()
{
    if (!checkRight(m_session.account, GuardedAction::PlanDiscount)) return;
    PlanDiscountDialog dialog(m_session, m_draft, this);
    dialog.exec();
    showLinesAndPayments();
    recalculate();
}

void SettlementWindow::openFreeDiscount()
{
    if (lines->rowCount() == 0 || !checkRight(m_session.account, GuardedAction::FreeDiscount)) return;
    FreeDiscountDialog dialog(m_session, m_draft, m_waived, this);
    dialog.exec();
    showLinesAndPayments();
    recalculate();
}

bool SettlementWindow::methodKey(const QKeyEvent* event)
{
    static const QList<QPair<int, const char*>> keys = {
        {Qt::Key_F3, "BtnHyz"}, {Qt::Key_C, "BtnCzk"},  {Qt::Key_F8, "BtnHygz"}, {Qt::Key_F7, "BtnMdje"},
        {Qt::Key_D, "BtnDjq"},  {Qt::Key_Y, "BtnYhk"},  {Qt::Key_F5, "BtnFaz"},  {Qt::Key_F6, "BtnRydz"},
    };
    for (const auto& [key, name] : keys)
        if (event->key() == key) {
            auto* b = findChild<QPushButton*>(QLatin1String(name));
            if (b && b->isEnabled()) b->click();
            return true;
        }
    return false;
}

void SettlementWindow::printList()
{
    printing::BillToPrint list;
    list.lines = printing::BillLines::SettlementWork;
    list.stayKey = m_draft.mainStay;
    list.room = EtCth->text();
    list.remark = EtZdbz->text().trimmed();
    list.consumption = Money::parse(LblXfje->text());
    list.discount = Money::parse(LblAllYhje->text());
    printing::printBill(m_session, list);
}

// After the commit: a printer that fails shows its message, the bill stands.
void SettlementWindow::printSettled(const CheckoutRequest& request, const CheckoutResult& result)
{
    if (!CbxPrint->isChecked()) return;
    printing::BillToPrint bill = printing::settledBill(m_session.db, m_draft, request, result);
    bill.withGuide = check_yj->isChecked();
    bill.guide = eddr->text();
    printing::printBill(m_session, bill);
    if (check_yj->isChecked())
        printing::printCommissionReceipt(m_session, {EtCth->text(), EtSsje->text(), eddr->text(), eddtc->text()});
}

void SettlementWindow::openBillTransfer()
{
    // what the transfer carries over, whatever the cash field holds, and the
    // bill it goes under
    Money amount;
    try {
        LblZdh->setText(upcomingBillNumber(m_session.db, m_draft));
        amount = transferAmount(m_session, m_draft, request());
    } catch (const DbError& e) {
        showError(e.message());
        return;
    }
    BillTransferDialog dialog(m_session.db, LblZdh->text(), m_draft.room, amount.toString(), this);
    connect(&dialog, &BillTransferDialog::transferRequested, this,
            [this, &dialog](const BillTransfer& t) {
                if (settleByTransfer(t)) dialog.accept();
            });
    dialog.exec();
}

bool SettlementWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EtBkzf && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Plus && (key->modifiers() & Qt::KeypadModifier)) {
            settle();
            return true;
        }
        if (methodKey(key)) return true;
    }
    if (watched == EtBkzf && event->type() == QEvent::FocusIn && EtBkzf->text() == u"0.00")
        EtBkzf->clear();
    return QDialog::eventFilter(watched, event);
}

void SettlementWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Plus && (event->modifiers() & Qt::KeypadModifier)) {
        settle();
        return;
    }
    if (event->key() == Qt::Key_X) {
        EtBkzf->setFocus();
        return;
    }
    if (methodKey(event)) return;
    QDialog::keyPressEvent(event);
}

} // namespace lume::desk
