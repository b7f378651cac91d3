// The shift handover window.
#include "desk/cashdesk/ui/shifthandoverwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "desk/cashdesk/shiftlists.h"
#include "desk/cashdesk/shiftrecords.h"
#include "desk/cashdesk/shiftslips.h"
#include "desk/cashdesk/ui/handoverreport.h"
#include "desk/cashdesk/ui/shiftgrid.h"
#include "desk/domain/deskservices.h"
#include "desk/domain/session.h"
#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/report/reportrenderer.h"
#include "foundation/ui/widgetparts.h"

namespace lume::desk::cashdesk {

ShiftHandoverWindow::ShiftHandoverWindow(Session& session, const DeskServices& services, QWidget* parent)
    : QDialog(parent), m_session(session), m_services(services)
{
    setObjectName(QStringLiteral("Tfjbgl"));
    setWindowTitle(QStringLiteral("员工交班"));
    resize(900, 600);
    auto* root = new QVBoxLayout(this);

    auto* head = new QHBoxLayout;
    root->addLayout(head);
    head->addWidget(new QLabel(QStringLiteral("交班员工："), this));
    lczy = new QLabel(this);
    lczy->setObjectName(QStringLiteral("lczy"));
    head->addWidget(lczy);
    head->addSpacing(24);
    head->addWidget(new QLabel(QStringLiteral("当班时间："), this));
    ldate = new QLabel(this);
    ldate->setObjectName(QStringLiteral("ldate"));
    head->addWidget(ldate);
    head->addStretch();
    const std::pair<QLabel**, const char*> hidden[] = {{&lsum, "lsum"}, {&esjje, "esjje"}, {&exb, "exb"}};
    for (auto [label, name] : hidden) {
        *label = new QLabel(this);
        (*label)->setObjectName(QLatin1String(name));
        (*label)->hide();
    }

    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));
    root->addWidget(pages, 1);
    takingsGrid = shiftGrid("takingsGrid", {QStringLiteral("收款方式"), QStringLiteral("营业款")}, this);
    billsGrid = shiftGrid("billsGrid", {}, this);
    debtBillsGrid = shiftGrid("debtBillsGrid", {}, this);
    guestsGrid = shiftGrid("guestsGrid", {}, this);
    salesLinesGrid = shiftGrid("salesLinesGrid", {}, this);
    salesSummaryGrid = shiftGrid("salesSummaryGrid", {}, this);
    pages->addTab(takingsGrid, QStringLiteral("当班收款情况"));
    pages->addTab(billsGrid, QStringLiteral("结账记录"));
    pages->addTab(debtBillsGrid, QStringLiteral("挂账记录"));
    pages->addTab(guestsGrid, QStringLiteral("在店宾客"));
    pages->addTab(salesLinesGrid, QStringLiteral("商品销售明细"));
    pages->addTab(salesSummaryGrid, QStringLiteral("商品销售汇总"));

    auto* foot = new QHBoxLayout;
    root->addLayout(foot);
    foot->addWidget(new QLabel(QStringLiteral("接班员工"), this));
    QStringList others;
    try {
        others = otherOperators(session.db, session.account.code);
    } catch (const DbError&) {
    }
    comyg = operatorBox(others, this);
    foot->addWidget(comyg);
    foot->addWidget(new QLabel(QStringLiteral("登录密码"), this));
    emm = new QLineEdit(this);
    emm->setObjectName(QStringLiteral("emm"));
    emm->setEchoMode(QLineEdit::Password);
    foot->addWidget(emm);
    CheckBox1 = new QCheckBox(QStringLiteral("打印交班小票 [F5]"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    foot->addWidget(CheckBox1);
    foot->addStretch();
    Button1 = new QPushButton(QStringLiteral("交班 [F9]"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    Button2 = new QPushButton(QStringLiteral("取消 [Esc]"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    Button3 = new QPushButton(QStringLiteral("打印交班报表"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setAutoDefault(false);
    foot->addWidget(Button3);
    foot->addWidget(Button1);
    foot->addWidget(Button2);
    connect(Button3, &QPushButton::clicked, this,
            [this] { report::previewReport(handoverReportTemplate(), reportData(), this); });
    connect(Button1, &QPushButton::clicked, this, &ShiftHandoverWindow::handOver);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(emm, &QLineEdit::returnPressed, Button1, [this] { Button1->setFocus(); });

    load();
}

void ShiftHandoverWindow::load()
{
    const QString op = m_session.account.code;
    lczy->setText(op);
    try {
        m_period = dutyPeriod(m_session.db, op, Clock::now());
        m_takings = moneyInHand(m_session.db, op, m_period);
        ldate->setText(m_period.text());
        ShiftList takings;
        for (const MethodMoney& l : m_takings) takings.rows << QStringList{l.method, l.inHand.toString()};
        fillGrid(takingsGrid, takings);
        const Money sum = totalInHand(m_takings);
        lsum->setText(sum.toString());
        esjje->setText(sum.toString());
        exb->setText(Money().toString());
        const QList<std::pair<QTableWidget*, ShiftList>> lists = {
            {billsGrid, shiftBills(m_session.db, op, m_period)},
            {debtBillsGrid, shiftDebtBills(m_session.db, m_period)},
            {guestsGrid, guestsInHouse(m_session.db)},
            {salesLinesGrid, shiftSalesLines(m_session.db, op, m_period)},
            {salesSummaryGrid, shiftSalesSummary(m_session.db, op, m_period)},
        };
        for (const auto& [grid, list] : lists) {
            grid->setColumnCount(list.captions.size());
            grid->setHorizontalHeaderLabels(list.captions);
            fillGrid(grid, list);
        }
    } catch (const DbError& e) {
        showWarning(failureMessage(e, kReadFailed), shiftMsg::Caption);
    }
}

report::ReportData ShiftHandoverWindow::reportData() const
{
    return handoverReportData(lczy->text(), comyg->currentText().trimmed(), ldate->text(), m_takings);
}

void ShiftHandoverWindow::handOver()
{
    if (comyg->currentIndex() < 0 || comyg->currentText().trimmed().isEmpty()) {
        showInfo(shiftMsg::ChooseNext, shiftMsg::Caption);
        comyg->setFocus();
        return;
    }
    if (!askYesNo(shiftMsg::AskHandover, shiftMsg::Caption)) return;
    const QString from = m_session.account.code;
    const QString next = comyg->currentText().trimmed();
    const ShiftWrite w = cashdesk::handOver(m_session, HandoverRequest{next, emm->text(), m_takings});
    if (!w.ok) {
        showInfo(w.message, shiftMsg::Caption);
        if (w.focus == u"emm") {
            emm->setFocus();
            emm->selectAll();
        } else if (w.focus == u"comyg") {
            comyg->setFocus();
        }
        return;
    }
    // The handover stands; the slip and the desk follow it.
    if (CheckBox1->isChecked())
        printHandoverSlip(m_session.db, ShiftSlip{from, DutyPeriod{m_period.start, w.at, m_period.handoverKey}.text(), next, w.at, w.lines});
    m_services.newOperator(this);
    accept();
}

void ShiftHandoverWindow::keyPressEvent(QKeyEvent* event)
{
    if (!pressForKey(event, {{Qt::Key_F9, Button1}, {Qt::Key_F5, CheckBox1}, {Qt::Key_Escape, Button2}})) QDialog::keyPressEvent(event);
}

} // namespace lume::desk::cashdesk
