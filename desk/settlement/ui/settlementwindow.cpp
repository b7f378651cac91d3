// The settlement window.
#include "desk/settlement/ui/settlementwindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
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
#include "desk/settlement/settledbill.h"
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
#include "foundation/db/failuremessage.h"
#include "foundation/ui/amountfield.h"
#include "foundation/ui/dialogmessages.h"
#include "foundation/ui/widgetparts.h"

namespace lume::desk {

using namespace settlement;

namespace {

// Settles one room's bill: the constructor builds the widgets, loads a draft and shows it.
// Payments, a member, discounts, a waiver or an on-account amount then change the work rows or the
// window's own fields, after which recalculate() derives the totals from request() and the draft.
// The payment dialogs call back through the PaymentHost methods while they run. The cash field
// starts with a proposal that counts as unpaid as long as its text is unchanged, so it can be set
// aside for another method. Both ways of settling, directly or by transfer, meet in runSettle().
QLabel* valueLabel(const char* name, QWidget* parent)
{
    auto* l = new QLabel(QStringLiteral("0.00"), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Disabled unless the caller passes true. Click handlers and shortcut keys find the button later
// by `name`, so the name here and in those lookups must stay the same.
QPushButton* button(const char* name, const QString& caption, QWidget* parent, bool enabled = false)
{
    auto* b = namedButton(name, caption, parent);
    b->setEnabled(enabled);
    return b;
}


} // namespace

// The widgets are built before loading because showDraft() writes into them. When loading fails
// the message is shown here and m_loaded is not set; the opener must test loaded() and drop the
// window instead of showing it.
SettlementWindow::SettlementWindow(Session& session, const DeskServices& services, const QString& room,
                                   QWidget* parent)
    : QDialog(parent), m_session(session), m_services(services), m_guestName(kOrdinaryGuest)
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
    // Must be set before showDraft(): recalculate() returns at once on an unloaded window, and the
    // first cash proposal would then come from totals that were never computed.
    m_loaded = true;
    // The pole display and the announcer exist before showDraft(), so its first recalculation
    // already reaches both.
    m_pole = std::make_unique<CustomerPoleDisplay>(session.devices);
    m_voice = std::make_unique<AmountAnnouncer>(session.options);
    showDraft();
}

// Runs before the draft is loaded, so nothing here may read draft values directly; handlers read
// them when clicked. The object names are lookup keys for the wiring below, showDraft(),
// paymentAdded() and methodKey(), so renaming a widget means changing its lookups too.
void SettlementWindow::build()
{
    auto* root = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    root->addLayout(head);
    head->addWidget(new QLabel(QStringLiteral("结账单号："), this), 0, 0);
    m_billNumber = new QLabel(this);
    m_billNumber->setObjectName(QStringLiteral("LblZdh"));
    head->addWidget(m_billNumber, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("结账房间："), this), 0, 2);
    m_room = new QLineEdit(this);
    m_room->setObjectName(QStringLiteral("EtCth"));
    m_room->setReadOnly(true);
    head->addWidget(m_room, 0, 3);
    m_guest = new QLabel(QStringLiteral("普通宾客"), this);
    m_guest->setObjectName(QStringLiteral("LblXm"));
    head->addWidget(m_guest, 1, 0);
    m_planRatio = new QLabel(this);
    m_planRatio->setObjectName(QStringLiteral("LblDzbl"));
    head->addWidget(m_planRatio, 1, 1);
    m_memberCardLabel = new QLabel(this);
    m_memberCardLabel->setObjectName(QStringLiteral("LblHykh"));
    m_memberCardLabel->hide();
    head->addWidget(m_memberCardLabel, 1, 2);
    m_memberLevel = new QLabel(this);
    m_memberLevel->setObjectName(QStringLiteral("LblLx"));
    head->addWidget(m_memberLevel, 1, 3);
    m_memberBalance = valueLabel("LblKje", this);
    head->addWidget(m_memberBalance, 1, 4);

    m_listTitle = new QLabel(this);
    m_listTitle->setObjectName(QStringLiteral("lblCt"));
    // the list's title carries its total
    m_listTotal = valueLabel("lblHj", this);
    auto* title = new QHBoxLayout;
    title->addWidget(m_listTitle);
    title->addWidget(m_listTotal);
    title->addStretch();
    root->addLayout(title);
    m_lines = new QTableWidget(0, 9, this);
    m_lines->setObjectName(QStringLiteral("cxGridDBTableView4"));
    m_lines->setHorizontalHeaderLabels({QStringLiteral("状态"), QStringLiteral("桌台名称"), QStringLiteral("消费项目"),
                                      QStringLiteral("单位"), QStringLiteral("单价"), QStringLiteral("打折比例"),
                                      QStringLiteral("数量"), QStringLiteral("金额"), QStringLiteral("项目类型")});
    m_lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lines->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Every column as wide as its texts: on a small screen 金额 stays in
    // view instead of past the edge.
    keepColumnTextsWhole(m_lines, true);
    // the lines take the window's height; a few rows always show
    m_lines->setMinimumHeight(gridHeightForRows(m_lines, 6));
    root->addWidget(m_lines, 1);
    m_lineCount = new QLabel(QStringLiteral("记录数:0"), this);
    m_lineCount->setObjectName(QStringLiteral("lineCount"));
    root->addWidget(m_lineCount);

    auto* sums = new QGridLayout;
    root->addLayout(sums);
    int row = 0;
    // `col` counts caption-and-value pairs, not grid columns: col 1 puts the caption in column 2
    // and the value in column 3. `row` is captured by reference, so each ++row between the calls
    // moves the next pair down.
    const auto pair = [&](const QString& caption, QWidget* value, int col) {
        sums->addWidget(new QLabel(caption, this), row, col * 2);
        sums->addWidget(value, row, col * 2 + 1);
    };
    m_consumptionLabel = valueLabel("LblXfje", this);
    m_lineDiscountsLabel = valueLabel("LblYhje", this);
    m_waivedLabel = valueLabel("LblMdje", this);
    m_roundingOffLabel = valueLabel("LblMlje", this);
    m_totalDiscountLabel = valueLabel("LblAllYhje", this);
    m_depositLabel = valueLabel("LblYfxj", this);
    m_onAccountLabel = valueLabel("LblHygz", this);
    m_stillDueLabel = valueLabel("LblHys", this);
    m_changeLabel = valueLabel("LblZl", this);
    m_paidOtherwiseLabel = valueLabel("LblFkfsSum", this);
    // Hidden but still written: showLinesAndPayments(), setWaived() and recalculate() set their
    // texts, so they must exist.
    for (QLabel* hidden : {m_lineDiscountsLabel, m_waivedLabel, m_roundingOffLabel, m_paidOtherwiseLabel}) hidden->hide();
    m_dueField = new QLineEdit(this);
    m_dueField->setObjectName(QStringLiteral("EtSsje"));
    m_dueField->setReadOnly(true);
    m_dueField->hide();
    pair(QStringLiteral("消费金额："), m_consumptionLabel, 0);
    pair(QStringLiteral("优惠合计："), m_totalDiscountLabel, 1);
    ++row;
    pair(QStringLiteral("押金金额："), m_depositLabel, 0);
    pair(QStringLiteral("挂账金额："), m_onAccountLabel, 1);
    ++row;
    m_cash = amountBox("EtBkzf", this);
    // The filter sees keys before the line edit does; without it the method letters and the keypad
    // plus would go to the field as typing.
    m_cash->installEventFilter(this);
    pair(QStringLiteral("现金 [X]"), m_cash, 0);
    pair(QStringLiteral("还 应 收"), m_stillDueLabel, 1);
    ++row;
    pair(QStringLiteral("找    零"), m_changeLabel, 0);

    // The paying methods in one row, each with what it took right under it;
    // the other commands below. The cash drawer's button has no action.
    auto* methods = new QWidget(this);
    auto* ml = new QGridLayout(methods);
    struct Paying {
        const char* button;
        QString caption;
        const char* amount;
    };
    // The last three have no caption yet: showDraft() names them after the caller's further
    // methods and hides those without one. The amount names are the labels paymentAdded() looks
    // up.
    const QList<Paying> paying = {
        {"BtnCzk", QStringLiteral("储 值 卡 C"), "LblCzk"}, {"BtnDjq", QStringLiteral("代 金 券 D"), "LblDjq"},
        {"BtnYhk", QStringLiteral("银 行 卡 Y"), "LblYhk"}, {"Btn0", QString(), "Lbl0"},
        {"Btn1", QString(), "Lbl1"},                        {"Btn2", QString(), "Lbl2"},
    };
    ml->addWidget(new QLabel(QStringLiteral("付款方式："), methods), 0, 0);
    ml->addWidget(new QLabel(QStringLiteral("已付金额："), methods), 1, 0);
    // Column 0 holds the two row captions, so method i sits in column i + 1, with its amount in
    // the row below its button.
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
    m_payments = new QTableWidget(0, 5, this);
    m_payments->setObjectName(QStringLiteral("cxGridDBTableView1"));
    m_payments->setHorizontalHeaderLabels({QStringLiteral("付款方式"), QStringLiteral("付款金额"),
                                         QStringLiteral("会员编号"), QStringLiteral("代金券号"),
                                         QStringLiteral("付款说明")});
    m_payments->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_methodPages = new QStackedWidget(this);
    m_methodPages->setObjectName(QStringLiteral("Notebook1"));
    m_methodPages->addWidget(methods);
    m_methodPages->addWidget(m_payments);
    // as high as the buttons need: the lines above take the rest
    m_methodPages->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_methodPages->setMaximumHeight(methods->sizeHint().height());
    root->addWidget(m_methodPages);
    m_showPayments = new QCheckBox(QStringLiteral("查看宾客付款明细"), this);
    m_showPayments->setObjectName(QStringLiteral("CheckBoxFkmx"));
    // The page index follows the order of the addWidget calls above: 0 is the buttons, 1 the
    // payment table.
    connect(m_showPayments, &QCheckBox::toggled, this, [this](bool on) { m_methodPages->setCurrentIndex(on ? 1 : 0); });
    root->addWidget(m_showPayments);

    auto* foot = new QHBoxLayout;
    root->addLayout(foot);
    foot->addWidget(new QLabel(QStringLiteral("备注"), this));
    m_remark = new QLineEdit(this);
    m_remark->setObjectName(QStringLiteral("EtZdbz"));
    foot->addWidget(m_remark);
    m_printBill = new QCheckBox(QStringLiteral("结账时打印账单"), this);
    m_printBill->setObjectName(QStringLiteral("CbxPrint"));
    m_printBill->setChecked(true);
    foot->addWidget(m_printBill);
    m_agentPanel = new QWidget(this);
    m_agentPanel->setObjectName(QStringLiteral("panddf"));
    auto* agent = new QHBoxLayout(m_agentPanel);
    agent->addWidget(new QLabel(QStringLiteral("代定人："), m_agentPanel));
    m_agent = new QLineEdit(m_agentPanel);
    m_agent->setObjectName(QStringLiteral("eddr"));
    agent->addWidget(m_agent);
    agent->addWidget(new QLabel(QStringLiteral("佣金金额："), m_agentPanel));
    m_commission = new QLineEdit(QStringLiteral("0.00"), m_agentPanel);
    m_commission->setObjectName(QStringLiteral("eddtc"));
    limitToAmount(m_commission);
    agent->addWidget(m_commission);
    m_agentPhone = new QLineEdit(m_agentPanel);
    m_agentPhone->setObjectName(QStringLiteral("eddrdh"));
    m_agentPhone->hide();
    m_printCommission = new QCheckBox(QStringLiteral("打印佣金单"), m_agentPanel);
    m_printCommission->setObjectName(QStringLiteral("check_yj"));
    m_printCommission->setEnabled(false);
    agent->addWidget(m_printCommission);
    // Stays hidden unless showDraft() finds that an agent booked the stay.
    m_agentPanel->hide();
    foot->addWidget(m_agentPanel);
    // the commission receipt needs an agent
    connect(m_agent, &QLineEdit::textChanged, this, [this](const QString& t) {
        m_printCommission->setEnabled(!t.trimmed().isEmpty());
        // Disabling a box keeps its tick, and printSettled() looks at the tick alone. Clearing it
        // here keeps a commission receipt from printing after the agent's name was removed.
        if (t.trimmed().isEmpty()) m_printCommission->setChecked(false);
    });
    // F8 is the member on-account key: the transfer's caption claims no key
    m_transferButton = button("BtnPd", QStringLiteral("抛单"), this, true);
    m_settleButton = button("btnjz", QStringLiteral("结账 [+]"), this, true);
    m_closeButton = button("BtnClose", QStringLiteral("取消[ESC]"), this, true);
    foot->addWidget(m_transferButton);
    foot->addWidget(m_settleButton);
    foot->addWidget(m_closeButton);

    // The result of findChild is used unchecked, so a button must have been created above before
    // it is wired here.
    const auto on = [this](const char* name, auto act) {
        connect(findChild<QPushButton*>(QLatin1String(name)), &QPushButton::clicked, this, act);
    };
    on("BtnHyz", [this] { openMemberDialog(MemberCardDialog::Mode::FindAndPay); });
    on("BtnCzk", [this] {
        // somethingDue() may empty the cash field to free the amount for the card;
        // openMemberDialog() ends with proposeCashAgain(), which fills it again. The voucher, bank
        // card and further methods work the same way through openPaymentDialog().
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
            // The list is read at the click, since the draft is not loaded when this is wired. The
            // index test comes first, so a button beyond the list's end does nothing.
            if (i < m_draft.extraMethods.size() && somethingDue()) openPaymentDialog(m_draft.extraMethods[i]);
        });
    on("BtnFaz", [this] { openPlanDiscount(); });
    on("BtnRydz", [this] { openFreeDiscount(); });
    connect(m_settleButton, &QPushButton::clicked, this, [this] { settle(); });
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_transferButton, &QPushButton::clicked, this, [this] { openBillTransfer(); });
    auto* printQd = findChild<QPushButton*>(QStringLiteral("BtnPrintQd"));
    printQd->setEnabled(true);
    connect(printQd, &QPushButton::clicked, this, [this] { printList(); });
    // Also fires when the code itself clears or sets the field. proposeCash() and somethingDue()
    // depend on that: after clear() the totals are already those without cash.
    connect(m_cash, &QLineEdit::textChanged, this, [this] { recalculate(); });
    // Enter on an empty field does nothing; with a text in it the operator is asked first. The
    // settle button and the keypad plus settle without this question.
    connect(m_cash, &QLineEdit::returnPressed, this, [this] {
        if (m_cash->text().trimmed().isEmpty()) return;
        if (askYesNo(QStringLiteral("确定要结帐吗"))) settle();
    });
}

// The order at the end matters: the rows are listed, the totals computed from the draft, and only
// then is cash proposed, because the proposal is taken from m_totals.
void SettlementWindow::showDraft()
{
    try {
        m_billNumber->setText(upcomingBillNumber(m_session, m_draft));
    } catch (const DbError&) {
        m_billNumber->clear();   // the settlement draws its own or refuses
    }
    m_room->setText(m_draft.room);
    m_remark->setText(m_draft.remark);
    m_planRatio->setText(m_draft.planRatio);
    m_listTitle->setText(QStringLiteral("房间（") + m_draft.room + QStringLiteral("） 消费清单 合计："));
    m_depositLabel->setText(m_draft.deposit.toString());
    if (m_draft.agentBooked) {
        m_agentPanel->show();
        // Setting a non-blank name also enables the commission tick box, through the textChanged
        // handler in build().
        m_agent->setText(m_draft.agentName);
        m_agentPhone->setText(m_draft.agentPhone);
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
    m_cash->setFocus();
}

void SettlementWindow::proposeCash()
{
    // what is still due is proposed as the cash, all selected
    m_cash->clear();
    // The clear() above has recalculated without cash, so this is the whole remainder. With 100.00
    // open and 60.00 still in the field, the proposal would otherwise be only 40.00.
    m_proposedCash = m_totals.stillDue.toString();
    m_cash->setText(m_proposedCash);
    m_cash->selectAll();
}

// Compares texts, not amounts: after a proposal of 80.00, typing 80 counts as the operator's own
// cash, while 80.00 typed again still counts as the proposal. An empty proposal never matches, so
// an empty field is not taken for one.
bool SettlementWindow::cashIsProposal() const
{
    return !m_proposedCash.isEmpty() && m_cash->text() == m_proposedCash;
}

// Reads the work lines and payments again from the database, as the dialogs change them there, and
// fills both tables anew. It does not compute the totals; callers follow it with recalculate().
void SettlementWindow::showLinesAndPayments()
{
    QList<WorkLine> rows;
    try {
        rows = workLines(m_session.db);
    } catch (const DbError& e) {
        // After the message the method goes on with no rows, so the table is emptied rather than
        // left with lines that may be out of date.
        showFailure(e, kReadFailed);
    }
    m_lines->setRowCount(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const WorkLine& l = rows[i];
        const QStringList cells = {l.state, l.roomName, l.item, l.unit, l.price, l.ratio, l.quantity, l.amount, l.kind};
        for (int c = 0; c < cells.size(); ++c) m_lines->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    m_lineCount->setText(QStringLiteral("记录数:") + QString::number(rows.size()));

    QList<PaymentRow> paid;
    Money paidTotal;
    try {
        paid = paymentRows(m_session.db, m_draft.mainStay, m_session.account.code);
        paidTotal = otherPaymentsTotal(m_session.db, m_draft.mainStay, m_session.account.code);
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
    }
    m_payments->setRowCount(paid.size());
    for (int i = 0; i < paid.size(); ++i) {
        const PaymentRow& p = paid[i];
        const QStringList cells = {p.method, p.amount, p.card, p.voucher, p.remark};
        for (int c = 0; c < cells.size(); ++c) m_payments->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    // Kept for openOnAccount(), which subtracts it from what may go on account. It is zero when
    // the read above failed.
    m_paidOtherwise = paidTotal;
    m_paidOtherwiseLabel->setText(paidTotal.toString());
    m_consumptionLabel->setText(m_draft.consumption.toString());
    m_listTotal->setText(m_draft.consumption.toString());
    m_lineDiscountsLabel->setText(m_draft.lineDiscounts.toString());
    m_planRatio->setText(m_draft.planRatio);
}

// Puts the parsed amount into `cash` and returns what is wrong with the text. request() ignores
// the problem, so totals keep working while the operator types; runSettle() refuses on it.
TypedTextProblem SettlementWindow::typedCash(Money* cash) const
{
    return typedBoxAmount(m_cash, QStringLiteral("现金"), cash);
}

// Collects the window's present input. Recalculation, transfer and settlement all start from it,
// so the totals shown and the amounts settled rest on the same fields. The bill transfer is not
// part of it; settleByTransfer() adds that.
CheckoutRequest SettlementWindow::request() const
{
    CheckoutRequest r;
    if (!m_cash->text().trimmed().isEmpty()) {
        // what is no amount counts as zero until settling refuses it
        Money cash;
        typedCash(&cash);
        r.cash = cash;
    }
    r.remark = m_remark->text();
    r.waived = m_waived;
    r.onAccount = m_onAccount;
    // Without this test an ordinary guest's placeholder name would be passed on as a member's
    // name.
    if (hasMember()) {
        r.memberCard = m_memberCard;
        r.memberName = m_guestName.trimmed();
    }
    return r;
}

// Runs on each change of the cash text and after each change to payments, discounts, waiver or
// on-account amount. It leaves the cash field alone; whether to propose anew is for the caller to
// decide.
void SettlementWindow::recalculate()
{
    if (!m_loaded) return;
    SettlementTotals t;
    try {
        t = currentTotals(m_session, m_draft, request());
    } catch (const DbError&) {
        return;   // the fields keep their texts
    }
    // Replaced only after a successful computation, so after a failed read m_totals still matches
    // the labels on screen.
    m_totals = t;
    m_roundingOffLabel->setText(t.roundingOff.toString());
    m_totalDiscountLabel->setText(t.totalDiscount.toString());
    m_dueField->setText(t.due.toString());
    m_stillDueLabel->setText(t.stillDue.toString());
    m_changeLabel->setText(t.change.toString());
    // The pole is written only when the amount due differs from what it shows. If 120.00 stays due
    // while 2, 0, 0 is typed as cash, three recalculations send nothing to it.
    if (m_pole && m_poleShows != t.due) {
        m_pole->showAmountDue(t.due);
        m_poleShows = t.due;
    }
    if (m_voice) m_voice->amountDueChanged(t.due);
}

bool SettlementWindow::settle() { return runSettle(request()); }

// Takes the same path as a normal settlement, with the transfer added to the request. The cash
// text is therefore checked here as well.
bool SettlementWindow::settleByTransfer(const BillTransfer& transfer)
{
    CheckoutRequest r = request();
    r.transfer = transfer;
    return runSettle(r);
}

// Returns true only when the bill was settled and the window accepted; on false the window stays
// open with its input. The steps after a success rely on the window's fields and run before
// accept().
bool SettlementWindow::runSettle(const CheckoutRequest& req)
{
    if (!m_loaded) return false;
    Money cash;
    // request() has already counted an unreadable cash text as zero, so this check must come
    // before settling, or the bill would be settled as if no cash had been entered.
    if (!amountAccepted(typedCash(&cash), m_cash)) return false;
    // Called before the settlement touches the room's bill; changed() then follows on success and
    // failure alike.
    m_services.roomLock(m_draft.room);
    const CheckoutResult r = settlement::settle(m_session, m_draft, req);
    m_services.changed();   // "2001" after every attempt
    if (!r.ok) {
        // These two can be put right in the cash field, so they come as information and the field
        // is selected for retyping. Other failures are shown as errors.
        if (r.message == checkoutMsg::Underpaid || r.message == checkoutMsg::Overpaid) {
            showInfo(r.message);
            m_cash->setFocus();
            m_cash->selectAll();
        } else {
            showError(r.message);
        }
        return false;
    }
    m_billNumber->setText(r.billNumber);
    sendCheckoutMessages(m_session, r.cardUses);
    m_services.refresh();
    // Must be set before accept(): that emits finished, and the handler in
    // registerSettlementCommands() reads settledStays() at that moment.
    m_settled = r.settledStays;
    printSettled(req, r);
    accept();
    return true;
}

PaymentTarget SettlementWindow::paymentTarget() const
{
    return settlementPaymentTarget(m_session, m_draft, m_guestName);
}

// This and stillDue() return the last computed totals without reading anything, so a change has to
// pass through recalculate() before a dialog asks for them.
Money SettlementWindow::amountDue() const { return m_totals.due; }

Money SettlementWindow::stillDue() const { return m_totals.stillDue; }

// The guest name alone decides: blank or the ordinary-guest text means no member. attachMember()
// must therefore set the name for the on-account dialog and request() to see one.
bool SettlementWindow::hasMember() const
{
    const QString guest = m_guestName.trimmed();
    return !guest.isEmpty() && guest != kOrdinaryGuest;
}

// The first member stays: a second call returns without touching card, name or prices. Afterwards
// the lines are listed again, since the plan and the member prices may have changed them.
void SettlementWindow::attachMember(const hotel::members::Member& member)
{
    if (hasMember()) return;
    m_memberCard = member.number;
    m_guestName = member.name;
    m_memberCardLabel->setText(member.number);
    m_guest->setText(member.name);
    m_memberBalance->setText(member.balance.toString());
    m_memberLevel->setText(member.level);
    // Switches F3 off too, because methodKey() does not click a disabled button.
    findChild<QPushButton*>(QStringLiteral("BtnHyz"))->setEnabled(false);
    // a member of a known level: the level's plan prices the lines of every
    // stay being settled, then the member prices of the room type's menu
    try {
        // Three cases: no value means nothing is repriced; an empty plan skips the loop and
        // applies just the member prices; a named plan is applied to each stay first, with the
        // member prices after it.
        if (const std::optional<QString> plan = hotel::members::levelPlan(m_session.db, member.levelCode)) {
            if (!plan->isEmpty())
                for (const QString& stay : m_draft.stays) applyPlan(m_session, m_draft, *plan, QString(), stay);
            applyMemberPrices(m_session, m_draft);
        }
    } catch (const DbError& e) {
        showFailure(e, kChangeFailed);
    }
    showLinesAndPayments();
    recalculate();
    // The new prices may change what is due, so an untouched proposal is renewed. Cash the
    // operator typed is kept.
    if (cashIsProposal()) proposeCash();
}

// Called by a payment dialog once its row is stored. A further method beyond the third has no
// label here, yet its payment still shows in the table and counts in the totals, which are read
// again below.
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
    if (!label.isEmpty()) {
        // Adds up per label: a first 50.00 and then 30.00 by bank card show 80.00. A label not
        // seen before starts at zero.
        m_methodTotals[label] += line.amount;
        showMethodTotal(findChild<QLabel*>(label), m_methodTotals[label]);
    }
    showLinesAndPayments();
    recalculate();
    // While somethingDue() has set the cash aside the field is empty and this does nothing;
    // proposeCashAgain() then proposes the rest once the dialog has closed.
    if (cashIsProposal()) proposeCash();
}

void SettlementWindow::setWaived(Money amount)
{
    m_waived = amount;
    m_waivedLabel->setText(amount.toString());
    recalculate();
}

void SettlementWindow::setOnAccount(Money amount)
{
    m_onAccount = amount;
    m_onAccountLabel->setText(amount.toString());
    recalculate();
}

bool SettlementWindow::somethingDue()
{
    // The cash only proposed is not paid: the other method may take what is
    // due, and the cash is proposed again for what it leaves.
    if (cashIsProposal()) {
        m_cash->clear();
        m_cashSetAside = true;
    }
    if (stillDue() > Money()) return true;
    // Put back before the message, so a refused method leaves the cash field as it was.
    if (m_cashSetAside) proposeCashAgain();
    showInfo(paymentMsg::AlreadyPaid);
    return false;
}

// Acts when somethingDue() set a proposal aside and the field is still empty; a field the operator
// emptied himself stays empty. The flag is dropped in either case, so a second call changes
// nothing.
void SettlementWindow::proposeCashAgain()
{
    if (m_cashSetAside && m_cash->text().isEmpty()) proposeCash();
    m_cashSetAside = false;
}

void SettlementWindow::openMemberDialog(MemberCardDialog::Mode mode)
{
    MemberCardDialog dialog(*this, mode, this, m_readers);
    // A member already attached need not be identified again: the stored-value page starts with
    // that card.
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
    // Runs on each way out, so the cash set aside by somethingDue() also returns when the right is
    // refused.
    const auto cashAgain = qScopeGuard([this] { proposeCashAgain(); });
    if (!somethingDue() || !checkRight(m_session.account, GuardedAction::OnAccount)) return;
    if (!hasMember()) {
        openMemberDialog(MemberCardDialog::Mode::FindOnly);
        if (!hasMember()) return;
    }
    // The new amount replaces the old one, so the old one is added back first. With 70.00 due,
    // 30.00 on account and 20.00 paid by other methods, 80.00 is both offered and the most
    // allowed.
    const Money offered = amountDue() + m_onAccount - m_paidOtherwise;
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
    // Done whether or not the dialog was accepted, so the list follows whatever it left in the
    // work rows.
    showLinesAndPayments();
    recalculate();
}

void SettlementWindow::openFreeDiscount()
{
    // With no lines there is nothing to discount, and the operator's right is not even asked for.
    if (m_lines->rowCount() == 0 || !checkRight(m_session.account, GuardedAction::FreeDiscount)) return;
    FreeDiscountDialog dialog(m_session, m_draft, m_waived, this);
    dialog.exec();
    showLinesAndPayments();
    recalculate();
}

// Clicks the button instead of calling its action, so key and mouse share one handler and its
// checks. Returns true for a listed key even when the button is disabled: the key counts as used,
// and a C pressed in the cash field is not typed.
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

// Prints the work rows as they stand before settlement, with the discount of the last
// recalculation. Nothing is settled or changed by it.
void SettlementWindow::printList()
{
    printing::BillToPrint list;
    list.lines = printing::BillLines::SettlementWork;
    list.stayKey = m_draft.mainStay;
    list.room = m_draft.room;
    list.remark = m_remark->text().trimmed();
    list.consumption = m_draft.consumption;
    list.discount = m_totals.totalDiscount;
    printing::printBill(m_session, list);
}

// After the commit: a printer that fails shows its message, the bill stands.
void SettlementWindow::printSettled(const CheckoutRequest& request, const CheckoutResult& result)
{
    // This tick governs both papers: without it the commission receipt is not printed either, even
    // when its own box is ticked.
    if (!m_printBill->isChecked()) return;
    printing::BillToPrint bill = settlement::settledBill(m_session.db, m_draft, request, result);
    // in a chain the cards' balances and points are the head office's, not yet
    // uploaded: the receipt lists no member summaries
    if (m_session.chain.on()) bill.members.clear();
    bill.withGuide = m_printCommission->isChecked();
    bill.guide = m_agent->text();
    printing::printBill(m_session, bill);
    if (m_printCommission->isChecked())
        printing::printCommissionReceipt(m_session,
                                         {m_draft.room, m_totals.due.toString(), m_agent->text(), m_commission->text()});
}

void SettlementWindow::openBillTransfer()
{
    // what the transfer carries over, whatever the cash field holds, and the
    // bill it goes under
    Money amount;
    QString billNumber;
    try {
        // Number and amount are both read before the dialog opens, so a failed read ends here with
        // a message rather than a dialog with missing values.
        billNumber = upcomingBillNumber(m_session, m_draft);
        m_billNumber->setText(billNumber);
        amount = transferAmount(m_session, m_draft, request());
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
        return;
    }
    BillTransferDialog dialog(m_session.db, billNumber, m_draft.room, amount.toString(), this);
    connect(&dialog, &BillTransferDialog::transferRequested, this,
            [this, &dialog](const BillTransfer& t) {
                // The transfer dialog closes only when the bill was settled. After a refusal it
                // stays open with its input, and the operator can try again or cancel.
                if (settleByTransfer(t)) dialog.accept();
            });
    dialog.exec();
}

bool SettlementWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_cash && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad plus settles and is swallowed here; a plus from the main keyboard does not
        // match and goes on to the field.
        if (key->key() == Qt::Key_Plus && (key->modifiers() & Qt::KeypadModifier)) {
            settle();
            return true;
        }
        if (methodKey(key)) return true;
    }
    // A zero amount vanishes on entering the field, so the operator types without deleting it
    // first. The event still goes on to the base class, as focus handling needs it.
    if (watched == m_cash && event->type() == QEvent::FocusIn && m_cash->text() == u"0.00")
        m_cash->clear();
    return QDialog::eventFilter(watched, event);
}

// Gets the keys the focused widget did not use. In the cash field the event filter has handled the
// keypad plus and the method keys before this; here they work from the rest of the window.
void SettlementWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Plus && (event->modifiers() & Qt::KeypadModifier)) {
        settle();
        return;
    }
    if (event->key() == Qt::Key_X) {
        m_cash->setFocus();
        return;
    }
    if (methodKey(event)) return;
    // What is left goes to QDialog, which closes the window on Esc, as the cancel button's caption
    // promises.
    QDialog::keyPressEvent(event);
}

} // namespace lume::desk
