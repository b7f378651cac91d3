// The repayment query window.
#include "desk/bills/ui/repaymentquerywindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "desk/accounts/ui/memberpickpanel.h"
#include "desk/domain/session.h"
#include "desk/settlement/ui/groupwidgets.h"
#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk {

using namespace bills;

RepaymentQueryWindow::RepaymentQueryWindow(Session& session, QWidget* parent) : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("TFqkhktj"));
    setWindowTitle(QStringLiteral("挂账回款查询"));
    setWindowState(windowState() | Qt::WindowMaximized);
    build();
    m_period.apply(accounts::DatePreset::Today);
}

void RepaymentQueryWindow::build()
{
    auto* root = new QVBoxLayout(this);
    const QueryTop top = addQueryTop(this, root, [this] { search(); });
    BtnDc = top.BtnDc;
    m_period = top.period;
    QHBoxLayout* find = top.searchRow;
    CbxZdlx = new QComboBox(this);
    CbxZdlx->setObjectName(QStringLiteral("CbxZdlx"));
    CbxZdlx->addItems({QStringLiteral("按账单号查询"), QStringLiteral("按单位客户查询"), QStringLiteral("按回款说明查询")});
    EtFind = new QLineEdit(this);
    EtFind->setObjectName(QStringLiteral("EtFind"));
    EtFind->installEventFilter(this);
    BtnFind2 = namedButton("BtnFind2", QStringLiteral("…"), this);
    BtnFind2->hide();
    find->addWidget(new QLabel(QStringLiteral("查询条件："), this));
    find->addWidget(CbxZdlx);
    find->addWidget(new QLabel(QStringLiteral("查找内容："), this));
    find->addWidget(EtFind);
    find->addWidget(BtnFind2);
    find->addWidget(m_period.BtnFind);

    PnlHy = new MemberPickPanel(m_session, EtFind, this);
    root->addWidget(PnlHy);

    repaymentGrid = listGrid("cxGridDBTableView4",
                             {QStringLiteral("回款单号"), QStringLiteral("客户卡号"), QStringLiteral("客户名称"),
                              QStringLiteral("回款金额"), QStringLiteral("优惠金额"), QStringLiteral("收银员"),
                              QStringLiteral("回款时间"), QStringLiteral("回款说明")},
                             this);
    root->addWidget(repaymentGrid, 3);
    repaymentFooter = new QLabel(QStringLiteral("记录数:0"), this);
    repaymentFooter->setObjectName(QStringLiteral("repaymentFooter"));
    root->addWidget(repaymentFooter);
    LblTitle = new QLabel(this);
    LblTitle->setObjectName(QStringLiteral("LblTitle"));
    root->addWidget(LblTitle);
    debtGrid = listGrid("cxGridDBTableView1",
                        {QStringLiteral("账单号"), QStringLiteral("客户卡号"), QStringLiteral("客户名称"),
                         QStringLiteral("欠款金额"), QStringLiteral("回款金额"), QStringLiteral("优惠抵回款")},
                        this);
    root->addWidget(debtGrid, 2);
    debtFooter = new QLabel(QStringLiteral("记录数:0"), this);
    debtFooter->setObjectName(QStringLiteral("debtFooter"));
    root->addWidget(debtFooter);

    connect(BtnDc, &QPushButton::clicked, this, [this] { exportList(); });
    connect(repaymentGrid, &QTableWidget::cellClicked, this, [this](int row, int) { showDebts(row); });
    connect(CbxZdlx, &QComboBox::activated, this, [this](int index) {
        BtnFind2->setVisible(index == 1);
        EtFind->setFocus();
        EtFind->selectAll();
    });
    connect(EtFind, &QLineEdit::textEdited, this, [this] {
        if (CbxZdlx->currentIndex() != 1) return;
        PnlHy->refresh(EtFind->text());
        PnlHy->show();
    });
    connect(BtnFind2, &QPushButton::clicked, this, [this] {
        if (PnlHy->isVisible()) return;
        PnlHy->refresh(QString());
        PnlHy->show();
    });
}

void RepaymentQueryWindow::search()
{
    RepaymentSearch s;
    s.from = m_period.from();
    s.to = m_period.to();
    if (!EtFind->text().trimmed().isEmpty()) {
        switch (CbxZdlx->currentIndex()) {
        case 0: s.mode = RepaymentSearchMode::BillNumber; break;
        case 1: s.mode = RepaymentSearchMode::Customer; break;
        case 2: s.mode = RepaymentSearchMode::Remark; break;
        default: break;
        }
    }
    if (s.mode == RepaymentSearchMode::Customer) {
        s.text = PnlHy->currentCode();
    } else {
        s.text = EtFind->text();
    }
    try {
        m_rows = searchRepayments(m_session.db, s);
    } catch (const DbError&) {
        return;
    }
    repaymentGrid->setRowCount(m_rows.size());
    Money repaid, discounts;
    for (int i = 0; i < m_rows.size(); ++i) {
        const BillRow& r = m_rows[i];
        setRow(repaymentGrid, i,
               {r.number, r.customerCode, r.customerName, r.due.toString(), r.discounts.toString(), r.cashier,
                dateTimeText(r.settledAt), r.remark});
        repaid += r.due;
        discounts += r.discounts;
    }
    repaymentFooter->setText(QStringLiteral("记录数:%1    回款金额:%2    优惠金额:%3")
                                 .arg(m_rows.size())
                                 .arg(repaid.toString(), discounts.toString()));
    m_debts.clear();
    debtGrid->setRowCount(0);
    LblTitle->setText(QStringLiteral("［回款的挂账单据明细］"));
}

void RepaymentQueryWindow::showDebts(int row)
{
    if (row < 0 || row >= m_rows.size()) return;
    try {
        m_debts = debtsOfRepayment(m_session.db, m_rows[row].number);
    } catch (const DbError&) {
        return;
    }
    debtGrid->setRowCount(m_debts.size());
    Money owed, repaid;
    for (int i = 0; i < m_debts.size(); ++i) {
        const RepaidDebt& d = m_debts[i];
        setRow(debtGrid, i,
               {d.number, d.customerCode, d.customerName, d.owed.toString(), d.repaid.toString(),
                d.discount.toString()});
        owed += d.owed;
        repaid += d.repaid;
    }
    debtFooter->setText(QStringLiteral("记录数:%1    欠款金额:%2    回款金额:%3")
                            .arg(m_debts.size())
                            .arg(owed.toString(), repaid.toString()));
    LblTitle->setText(QStringLiteral("［单号：") + m_rows[row].number + QStringLiteral(" 回款的挂账单据明细］"));
}

QString RepaymentQueryWindow::exportList()
{
    if (m_rows.isEmpty()) return {};
    return exportGrid(this, m_chooser, QStringLiteral("挂账回款信息.xls"), QStringLiteral("*.xls"), repaymentGrid,
                      {3, 4});
}

bool RepaymentQueryWindow::eventFilter(QObject* watched, QEvent* event)
{
    const bool memberMode = CbxZdlx && CbxZdlx->currentIndex() == 1;
    // in the member mode Enter picks while the members show, else searches
    if (watched == EtFind && isEnterPress(event)) {
        if (!memberMode || !PnlHy->enterFromBox()) search();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void RepaymentQueryWindow::keyPressEvent(QKeyEvent* event)
{
    if (!handleWindowKey(this, event)) QDialog::keyPressEvent(event);
}

} // namespace lume::desk
