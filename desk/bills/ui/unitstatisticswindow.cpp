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
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "desk/domain/session.h"
#include "desk/settlement/ui/groupwidgets.h"
#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"
#include "foundation/ui/listwindow.h"

namespace lume::desk {

using namespace bills;

namespace {

using F = ColumnFormat;
// both grids name their amounts as the bill's columns, so one footer serves
const QList<ColumnSpec> kAmountColumns = {{QStringLiteral("zdjl_xfje"), QStringLiteral("消费金额"), F::Amount},
                                          {QStringLiteral("zdjl_ssje"), QStringLiteral("实收金额"), F::Amount},
                                          {QStringLiteral("zdjl_yhje"), QStringLiteral("优惠金额"), F::Amount},
                                          {QStringLiteral("zdjl_qkje"), QStringLiteral("欠款金额"), F::Amount},
                                          {QStringLiteral("zdjl_mdje"), QStringLiteral("免单金额"), F::Amount}};

// The shared amounts sit between the bill's own columns. Their field names are what the footer
// looks up, so a renamed field has to change in the shared list.
QList<ColumnSpec> billColumns()
{
    return QList<ColumnSpec>{{QStringLiteral("zdjl_zdh"), QStringLiteral("账单号")},
                             {QStringLiteral("zdjl_ctbh"), QStringLiteral("餐台名称")}}
           + kAmountColumns
           + QList<ColumnSpec>{{QStringLiteral("zdjl_czy"), QStringLiteral("收银员")},
                               {QStringLiteral("zdjl_ldsj"), QStringLiteral("结算时间"), F::DateTime},
                               {QStringLiteral("zdjl_jzbz"), QStringLiteral("结账备注")}};
}

QString sumsText(const RowsModel& model)
{
    // Totals are looked up by field and not by position, so it does not matter that the amounts
    // start at column 2 in the bill grid and at column 1 in the summary.
    const auto sum = [&model](const ColumnSpec& c) { return model.total(c.field).toString(); };
    // The labels follow the order of kAmountColumns, and reordering that list would put sums under
    // the wrong label. The count takes %1 first, and the second call then fills %2 to %6.
    return QStringLiteral("记录数:%1    消费金额:%2    实收金额:%3    优惠金额:%4    欠款金额:%5    免单金额:%6")
        .arg(model.rowCount())
        .arg(sum(kAmountColumns[0]), sum(kAmountColumns[1]), sum(kAmountColumns[2]), sum(kAmountColumns[3]),
             sum(kAmountColumns[4]));
}

} // namespace

UnitStatisticsWindow::UnitStatisticsWindow(Session& session, QWidget* parent) : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("Tfxydwyw"));
    setWindowTitle(QStringLiteral("协议单位业务统计"));
    build();
    // The detail button was checked in build() before its signal was connected, so nothing has
    // filled the type box yet and it is done here.
    showSummary(false);
    // Comes last because a search for the period reads the box and writes to the grids, which must
    // exist by then.
    m_period.apply(accounts::DatePreset::Today);
}

void UnitStatisticsWindow::build()
{
    auto* root = new QVBoxLayout(this);
    const QueryTop top = addQueryTop(this, root, [this] { search(); });
    exportButton = top.exportButton;
    m_period = top.period;
    QHBoxLayout* find = top.searchRow;
    billTypeCombo = new QComboBox(this);
    billTypeCombo->setObjectName(QStringLiteral("CbxZdlx"));
    billNumberEdit = new QLineEdit(this);
    billNumberEdit->setObjectName(QStringLiteral("EtZdh"));
    detailRadio = new QRadioButton(QStringLiteral("显示明细"), this);
    detailRadio->setObjectName(QStringLiteral("check1"));
    // Both radio buttons have the same parent, so Qt keeps exactly one of them checked.
    detailRadio->setChecked(true);
    summaryRadio = new QRadioButton(QStringLiteral("汇总显示"), this);
    summaryRadio->setObjectName(QStringLiteral("check2"));
    find->addWidget(new QLabel(QStringLiteral("账单类型："), this));
    find->addWidget(billTypeCombo);
    find->addWidget(new QLabel(QStringLiteral("协议编号、协议单位："), this));
    find->addWidget(billNumberEdit);
    find->addWidget(m_period.find);
    find->addWidget(detailRadio);
    find->addWidget(summaryRadio);

    views = new QStackedWidget(this);
    root->addWidget(views, 1);
    auto* detail = new QWidget(views);
    auto* dl = new QVBoxLayout(detail);
    m_billRows = new RowsModel(billColumns(), this);
    billGrid = addListGrid(detail, QStringLiteral("cxGridDBTableView4"), m_billRows, false);
    dl->addWidget(billGrid, 3);
    billFooter = new QLabel(detail);
    billFooter->setObjectName(QStringLiteral("billFooter"));
    dl->addWidget(billFooter);
    lines = SettledLinesView::addTo(dl, detail, 2);
    lines.clear(QStringLiteral("［消费明细］"));
    views->addWidget(detail);

    auto* summary = new QWidget(views);
    auto* sl = new QVBoxLayout(summary);
    m_sumRows = new RowsModel(QList<ColumnSpec>{{QStringLiteral("unit"), QStringLiteral("单位名称")}} + kAmountColumns, this);
    sumGrid = addListGrid(summary, QStringLiteral("cxGridDBTableView2"), m_sumRows, false);
    sl->addWidget(sumGrid);
    sumFooter = new QLabel(summary);
    sumFooter->setObjectName(QStringLiteral("sumFooter"));
    sl->addWidget(sumFooter);
    views->addWidget(summary);

    connect(exportButton, &QPushButton::clicked, this, [this] { exportList(); });
    // A switch makes both buttons send toggled, one with true and one with false. Acting only on
    // true refills the box once.
    connect(detailRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on) showSummary(false);
    });
    connect(summaryRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on) showSummary(true);
    });
    connect(billGrid, &QTableView::clicked, this, [this](const QModelIndex& at) { showLines(at.row()); });
    connect(billNumberEdit, &QLineEdit::returnPressed, this, [this] { search(); });
}

// One box serves both views and is refilled on each switch, which drops the earlier choice. No
// search is run, so the grid shown keeps its former rows until the next one.
void UnitStatisticsWindow::showSummary(bool summary)
{
    billTypeCombo->clear();
    if (summary) {
        try {
            m_types = unitTypes(m_session.db);
        } catch (const DbError&) {
            // If the types cannot be read, the box still offers all units and the summary stays
            // usable.
            m_types.clear();
        }
        // This entry carries no code, so search() reads an empty unit type from it, while the
        // others carry theirs.
        billTypeCombo->addItem(QStringLiteral("所有单位"));
        for (const UnitType& t : m_types) billTypeCombo->addItem(t.name, t.code);
    } else {
        // search() turns the position into a BillKind, so these texts must stay in the order of
        // that enum's values.
        billTypeCombo->addItems({QStringLiteral("所有账单"), QStringLiteral("有免单的账单"), QStringLiteral("有签单的账单")});
    }
    billTypeCombo->setCurrentIndex(0);
    views->setCurrentIndex(summary ? 1 : 0);
}

void UnitStatisticsWindow::search()
{
    UnitBusinessSearch s;
    s.from = m_period.range().from();
    s.to = periodEnd(m_period);
    s.text = billNumberEdit->text();
    // A failed query returns before anything is assigned or drawn, so the last good list and its
    // footer stay in place.
    try {
        if (summaryRadio->isChecked()) {
            s.unitType = billTypeCombo->currentData().toString();
            m_sums = unitBusinessSums(m_session.db, s);
        } else {
            // An empty box has index -1, which is raised to 0, the first kind.
            s.kind = BillKind(qMax(0, billTypeCombo->currentIndex()));
            m_bills = unitBusinessBills(m_session.db, s);
        }
    } catch (const DbError&) {
        return;
    }
    if (summaryRadio->isChecked()) {
        setRecords(*m_sumRows, m_sums, [](const UnitBusinessSum& u) {
            // The values must follow the columns of m_sumRows: the unit, then the five amounts in
            // the order of kAmountColumns.
            return QVariantList{u.unitName, u.consumption.toString(), u.due.toString(), u.lineDiscounts.toString(),
                                u.owed.toString(), u.waived.toString()};
        });
        sumFooter->setText(sumsText(*m_sumRows));
        return;
    }
    showBills(*m_billRows, m_bills);
    billFooter->setText(sumsText(*m_billRows));
    // The lines shown belonged to a bill of the previous list, so they are emptied until another
    // one is clicked.
    lines.clear(QStringLiteral("［消费明细］"));
}

void UnitStatisticsWindow::showLines(int row)
{
    // The grid row serves as the index into m_bills, so both must keep the same order. A row
    // outside the list is ignored.
    if (row >= 0 && row < m_bills.size()) lines.show(m_session.db, m_bills[row].number);
}

QString UnitStatisticsWindow::exportList()
{
    // The bills of the last detail search are what gets exported, whichever view is showing.
    // Without any, the result is empty and no file name is asked for.
    if (m_bills.isEmpty()) return {};
    return exportRows(this, m_chooser, QStringLiteral("协议单位业务统计.xls"), *m_billRows);
}

void UnitStatisticsWindow::keyPressEvent(QKeyEvent* event)
{
    // The shared window keys come first, and what they leave goes to QDialog, which keeps its own
    // handling of keys such as Esc.
    if (!handleWindowKey(this, event)) QDialog::keyPressEvent(event);
}

} // namespace lume::desk
