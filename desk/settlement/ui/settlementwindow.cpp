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
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "desk/domain/deskservices.h"
#include "desk/domain/session.h"
#include "desk/printing/billfacts.h"
#include "desk/printing/receiptprinter.h"
#include "desk/printing/ui/deskprinting.h"
#include "desk/settlement/textmessages.h"
#include "desk/settlement/ui/billtransferdialog.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"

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
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setEnabled(enabled);
    b->setAutoDefault(false);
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

    lblCt = new QLabel(this);
    lblCt->setObjectName(QStringLiteral("lblCt"));
    root->addWidget(lblCt);
    lines = new QTableWidget(0, 9, this);
    lines->setObjectName(QStringLiteral("cxGridDBTableView4"));
    lines->setHorizontalHeaderLabels({QStringLiteral("状态"), QStringLiteral("桌台名称"), QStringLiteral("消费项目"),
                                      QStringLiteral("单位"), QStringLiteral("单价"), QStringLiteral("打折比例"),
                                      QStringLiteral("数量"), QStringLiteral("金额"), QStringLiteral("项目类型")});
    lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lines->setSelectionBehavior(QAbstractItemView::SelectRows);
    root->addWidget(lines);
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
    lblHj = valueLabel("lblHj", this);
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
    EtBkzf = new QLineEdit(this);
    EtBkzf->setObjectName(QStringLiteral("EtBkzf"));
    // digits and one point, at most two decimals
    EtBkzf->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]*\\.?[0-9]{0,2}$")), EtBkzf));
    EtBkzf->installEventFilter(this);
    pair(QStringLiteral("现金 [X]"), EtBkzf, 0);
    pair(QStringLiteral("还 应 收"), LblHys, 1);
    ++row;
    pair(QStringLiteral("找    零"), LblZl, 0);
    sums->addWidget(lblHj, row, 2);
    lblHj->hide();

    // Payment methods other than cash, discounts and printing come with
    // their own windows; until then their buttons stay disabled.
    auto* methods = new QWidget(this);
    auto* ml = new QGridLayout(methods);
    const QList<QPair<const char*, QString>> captions = {
        {"BtnHyz", QStringLiteral("会员卡[F3]")},  {"BtnCzk", QStringLiteral("储 值 卡 C")},
        {"BtnHygz", QStringLiteral("会员挂账[F8]")}, {"BtnMdje", QStringLiteral("免单[F7]")},
        {"BtnDjq", QStringLiteral("代 金 券 D")},   {"BtnYhk", QStringLiteral("银 行 卡 Y")},
        {"Btn0", QString()},                         {"Btn1", QString()},
        {"Btn2", QString()},                         {"BtnFaz", QStringLiteral("方案折[F5]")},
        {"BtnRydz", QStringLiteral("任意折[F6]")},  {"BtnPrintQd", QStringLiteral("打印清单[/]")},
        {"BtnQx", QStringLiteral("开钱箱[F12]")},
    };
    for (int i = 0; i < captions.size(); ++i)
        ml->addWidget(button(captions[i].first, captions[i].second, methods), i / 4, i % 4);
    for (const char* n : {"LblCzk", "LblDjq", "LblYhk", "Lbl0", "Lbl1", "Lbl2"})
        ml->addWidget(valueLabel(n, methods), 4, ml->count() % 4);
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
    BtnPd = button("BtnPd", QStringLiteral("抛单[F8"), this, true);
    btnjz = button("btnjz", QStringLiteral("结账 [+]"), this, true);
    BtnClose = button("BtnClose", QStringLiteral("取消[ESC]"), this, true);
    foot->addWidget(BtnPd);
    foot->addWidget(btnjz);
    foot->addWidget(BtnClose);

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
    LblZdh->setText(m_draft.billNumber);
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

    // the first three further payment methods name their buttons
    for (int i = 0; i < 3; ++i) {
        auto* b = findChild<QPushButton*>(QStringLiteral("Btn%1").arg(i));
        if (!b) continue;
        b->setText(m_draft.extraMethods.value(i));
        b->setVisible(i < m_draft.extraMethods.size());
    }
    QList<PaymentRow> paid;
    try {
        paid = paymentRows(m_session.db, m_draft.mainStay, m_session.account.code);
    } catch (const DbError& e) {
        showError(e.message());
    }
    payments->setRowCount(paid.size());
    for (int i = 0; i < paid.size(); ++i) {
        const PaymentRow& p = paid[i];
        const QStringList cells = {p.method, p.amount, p.card, p.voucher, p.remark};
        for (int c = 0; c < cells.size(); ++c) payments->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    LblXfje->setText(m_draft.consumption.toString());
    lblHj->setText(m_draft.consumption.toString());
    LblYhje->setText(m_draft.lineDiscounts.toString());
    recalculate();
    // what is still due is proposed as the cash, all selected
    EtBkzf->setText(LblHys->text());
    EtBkzf->selectAll();
    EtBkzf->setFocus();
}

CheckoutRequest SettlementWindow::request() const
{
    CheckoutRequest r;
    const QString cash = EtBkzf->text().trimmed();
    if (!cash.isEmpty()) r.cash = Money::parse(cash);
    r.remark = EtZdbz->text();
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
    BillTransferDialog dialog(m_session.db, LblZdh->text(), m_draft.room, LblHys->text(), this);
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
    QDialog::keyPressEvent(event);
}

} // namespace lume::desk
