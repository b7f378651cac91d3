// The agreement-unit statistics window.
#include "desk/bills/ui/unitstatisticswindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "desk/domain/session.h"
#include "desk/settlement/ui/groupwidgets.h"
#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk {

using namespace bills;

namespace {

QString sumsText(int count, Money a, Money b, Money c, Money d, Money e)
{
    return QStringLiteral("记录数:%1    消费金额:%2    实收金额:%3    优惠金额:%4    欠款金额:%5    免单金额:%6")
        .arg(count)
        .arg(a.toString(), b.toString(), c.toString(), d.toString(), e.toString());
}

} // namespace

UnitStatisticsWindow::UnitStatisticsWindow(Session& session, QWidget* parent) : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("Tfxydwyw"));
    setWindowTitle(QStringLiteral("协议单位业务统计"));
    build();
    showSummary(false);
    m_period.apply(accounts::DatePreset::Today);
}

void UnitStatisticsWindow::build()
{
    auto* root = new QVBoxLayout(this);
    const QueryTop top = addQueryTop(this, root, [this] { search(); });
    BtnDc = top.BtnDc;
    m_period = top.period;
    QHBoxLayout* find = top.searchRow;
    CbxZdlx = new QComboBox(this);
    CbxZdlx->setObjectName(QStringLiteral("CbxZdlx"));
    EtZdh = new QLineEdit(this);
    EtZdh->setObjectName(QStringLiteral("EtZdh"));
    check1 = new QRadioButton(QStringLiteral("显示明细"), this);
    check1->setObjectName(QStringLiteral("check1"));
    check1->setChecked(true);
    check2 = new QRadioButton(QStringLiteral("汇总显示"), this);
    check2->setObjectName(QStringLiteral("check2"));
    find->addWidget(new QLabel(QStringLiteral("账单类型："), this));
    find->addWidget(CbxZdlx);
    find->addWidget(new QLabel(QStringLiteral("协议编号、协议单位："), this));
    find->addWidget(EtZdh);
    find->addWidget(m_period.BtnFind);
    find->addWidget(check1);
    find->addWidget(check2);

    views = new QStackedWidget(this);
    root->addWidget(views, 1);
    auto* detail = new QWidget(views);
    auto* dl = new QVBoxLayout(detail);
    billGrid = listGrid("cxGridDBTableView4",
                        {QStringLiteral("账单号"), QStringLiteral("餐台名称"), QStringLiteral("消费金额"),
                         QStringLiteral("实收金额"), QStringLiteral("优惠金额"), QStringLiteral("欠款金额"),
                         QStringLiteral("免单金额"), QStringLiteral("收银员"), QStringLiteral("结算时间"),
                         QStringLiteral("结账备注")},
                        detail);
    dl->addWidget(billGrid, 3);
    billFooter = new QLabel(detail);
    billFooter->setObjectName(QStringLiteral("billFooter"));
    dl->addWidget(billFooter);
    lines = SettledLinesView::addTo(dl, detail, 2);
    lines.clear(QStringLiteral("［消费明细］"));
    views->addWidget(detail);

    auto* summary = new QWidget(views);
    auto* sl = new QVBoxLayout(summary);
    sumGrid = listGrid("cxGridDBTableView2",
                       {QStringLiteral("单位名称"), QStringLiteral("消费金额"), QStringLiteral("实收金额"),
                        QStringLiteral("优惠金额"), QStringLiteral("欠款金额"), QStringLiteral("免单金额")},
                       summary);
    sl->addWidget(sumGrid);
    sumFooter = new QLabel(summary);
    sumFooter->setObjectName(QStringLiteral("sumFooter"));
    sl->addWidget(sumFooter);
    views->addWidget(summary);

    connect(BtnDc, &QPushButton::clicked, this, [this] { exportList(); });
    connect(check1, &QRadioButton::toggled, this, [this](bool on) {
        if (on) showSummary(false);
    });
    connect(check2, &QRadioButton::toggled, this, [this](bool on) {
        if (on) showSummary(true);
    });
    connect(billGrid, &QTableWidget::cellClicked, this, [this](int row, int) { showLines(row); });
    connect(EtZdh, &QLineEdit::returnPressed, this, [this] { search(); });
}

void UnitStatisticsWindow::showSummary(bool summary)
{
    CbxZdlx->clear();
    if (summary) {
        try {
            m_types = unitTypes(m_session.db);
        } catch (const DbError&) {
            m_types.clear();
        }
        CbxZdlx->addItem(QStringLiteral("所有单位"));
        for (const UnitType& t : m_types) CbxZdlx->addItem(t.name, t.code);
    } else {
        CbxZdlx->addItems({QStringLiteral("所有账单"), QStringLiteral("有免单的账单"), QStringLiteral("有签单的账单")});
    }
    CbxZdlx->setCurrentIndex(0);
    views->setCurrentIndex(summary ? 1 : 0);
}

void UnitStatisticsWindow::search()
{
    UnitBusinessSearch s;
    s.from = m_period.from();
    s.to = m_period.to();
    s.text = EtZdh->text();
    try {
        if (check2->isChecked()) {
            s.unitType = CbxZdlx->currentData().toString();
            m_sums = unitBusinessSums(m_session.db, s);
        } else {
            s.kind = BillKind(qMax(0, CbxZdlx->currentIndex()));
            m_bills = unitBusinessBills(m_session.db, s);
        }
    } catch (const DbError&) {
        return;
    }
    if (check2->isChecked()) {
        sumGrid->setRowCount(m_sums.size());
        Money a, b, c, d, e;
        for (int i = 0; i < m_sums.size(); ++i) {
            const UnitBusinessSum& u = m_sums[i];
            setRow(sumGrid, i,
                   {u.unitName, u.consumption.toString(), u.due.toString(), u.lineDiscounts.toString(),
                    u.owed.toString(), u.waived.toString()});
            a += u.consumption, b += u.due, c += u.lineDiscounts, d += u.owed, e += u.waived;
        }
        sumFooter->setText(sumsText(m_sums.size(), a, b, c, d, e));
        return;
    }
    billGrid->setRowCount(m_bills.size());
    Money a, b, c, d, e;
    for (int i = 0; i < m_bills.size(); ++i) {
        const BillRow& r = m_bills[i];
        setRow(billGrid, i,
               {r.number, r.room, r.consumption.toString(), r.due.toString(), r.lineDiscounts.toString(),
                r.owed.toString(), r.waived.toString(), r.cashier, dateTimeText(r.settledAt), r.remark});
        a += r.consumption, b += r.due, c += r.lineDiscounts, d += r.owed, e += r.waived;
    }
    billFooter->setText(sumsText(m_bills.size(), a, b, c, d, e));
    lines.clear(QStringLiteral("［消费明细］"));
}

void UnitStatisticsWindow::showLines(int row)
{
    if (row >= 0 && row < m_bills.size()) lines.show(m_session.db, m_bills[row].number);
}

QString UnitStatisticsWindow::exportList()
{
    if (m_bills.isEmpty()) return {};
    return exportGrid(this, m_chooser, QStringLiteral("协议单位业务统计.xls"), QStringLiteral("*.xls"), billGrid,
                      {2, 3, 4, 5, 6});
}

void UnitStatisticsWindow::keyPressEvent(QKeyEvent* event)
{
    if (!handleWindowKey(this, event)) QDialog::keyPressEvent(event);
}

} // namespace lume::desk
