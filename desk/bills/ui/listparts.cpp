// Shared parts of the bills area's list windows.
#include "desk/bills/ui/listparts.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "desk/settlement/ui/groupwidgets.h"
#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"

namespace lume::desk::bills {

// Supplies the controls, cell values, export and key handling that the area's list windows have in
// common. A window first creates its period controls, alone or through addQueryTop(), and passes
// the search to run; the returned PeriodBox holds plain pointers to widgets that `owner` deletes,
// so copies of it drive the same boxes. After a search, showBills() fills the window's model by
// asking billValue() for the value behind each column's field name, and exportRows() later writes
// that same model to a file. The search button is left for the window to place.
PeriodBox addPeriodControls(QWidget* owner, QHBoxLayout* row, const QString& beginCaption, const QString& endCaption,
                            std::function<void()> search)
{
    PeriodBox p;
    // Set before the lambdas below copy `p`, so both copies carry the search.
    p.run = std::move(search);
    p.dateBegin = new QDateEdit(Clock::today(), owner);
    p.dateBegin->setObjectName(QStringLiteral("DateBegin"));
    p.timeBegin = new QTimeEdit(QTime(0, 0, 0), owner);
    p.timeBegin->setObjectName(QStringLiteral("TimeBegin"));
    p.dateEnd = new QDateEdit(Clock::today(), owner);
    p.dateEnd->setObjectName(QStringLiteral("DateEnd"));
    p.timeEnd = new QTimeEdit(QTime(23, 59, 59), owner);
    p.timeEnd->setObjectName(QStringLiteral("TimeEnd"));
    for (QDateEdit* d : {p.dateBegin, p.dateEnd}) d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    for (QTimeEdit* t : {p.timeBegin, p.timeEnd}) t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    p.find = new QToolButton(owner);
    p.find->setObjectName(QStringLiteral("BtnFind"));
    p.find->setText(QStringLiteral("查询"));
    // The copy is taken here, so the date and time boxes and `find` must already be set; `menu` is
    // still unset in it.
    p.menu = addPresetMenu(p.find, allPresets(), [p](DatePreset preset) { p.apply(preset); });
    // `owner` is the connection's context, so the callback ends with the window it belongs to.
    QObject::connect(p.find, &QToolButton::clicked, owner, [p] {
        if (p.run) p.run();
    });
    row->addWidget(new QLabel(beginCaption, owner));
    row->addWidget(p.dateBegin);
    row->addWidget(p.timeBegin);
    row->addWidget(new QLabel(endCaption, owner));
    row->addWidget(p.dateEnd);
    row->addWidget(p.timeEnd);
    return p;
}

// Joins the two end boxes: today with the initial 23:59:59 gives the last second of today. The
// period must come from addPeriodControls(), as the pointers are not tested.
QDateTime periodEnd(const PeriodBox& period) { return QDateTime(period.dateEnd->date(), period.timeEnd->time()); }

// Puts the tool row and the search row into `root` in that order, so whatever the window adds
// later lies below them.
QueryTop addQueryTop(QWidget* owner, QVBoxLayout* root, std::function<void()> search)
{
    QueryTop top;
    auto* tools = new QHBoxLayout;
    root->addLayout(tools);
    top.exportButton = namedButton("BtnDc", QStringLiteral("导出"), owner);
    tools->addWidget(top.exportButton);
    tools->addStretch();
    top.searchRow = new QHBoxLayout;
    root->addLayout(top.searchRow);
    top.period = addPeriodControls(owner, top.searchRow, QStringLiteral("起始时间："), QStringLiteral("结束时间："),
                                   std::move(search));
    return top;
}

// Finds the reader for a field name in a table and applies it to the bill.
QVariant billValue(const BillRow& bill, const QString& field)
{
    using Read = QVariant (*)(const BillRow&);
    // Built once, on the first call. Keys must be lower case because the lookup lowers the name.
    // zdjl_yhje and zdjl_allyhje differ: the first gives the line discounts, the second the bill's
    // discounts.
    static const QHash<QString, Read> reads = {
        {QStringLiteral("zdjl_zdh"), [](const BillRow& b) -> QVariant { return b.number; }},
        {QStringLiteral("zdjl_ctbh"), [](const BillRow& b) -> QVariant { return b.room; }},
        {QStringLiteral("zdjl_rs"), [](const BillRow& b) -> QVariant { return b.guests; }},
        {QStringLiteral("zdjl_yhfa"), [](const BillRow& b) -> QVariant { return b.plan; }},
        {QStringLiteral("zdjl_xfje"), [](const BillRow& b) -> QVariant { return b.consumption.toString(); }},
        {QStringLiteral("zdjl_ssje"), [](const BillRow& b) -> QVariant { return b.due.toString(); }},
        {QStringLiteral("zdjl_yhje"), [](const BillRow& b) -> QVariant { return b.lineDiscounts.toString(); }},
        {QStringLiteral("zdjl_allyhje"), [](const BillRow& b) -> QVariant { return b.discounts.toString(); }},
        {QStringLiteral("zdjl_qkje"), [](const BillRow& b) -> QVariant { return b.owed.toString(); }},
        {QStringLiteral("zdjl_mdje"), [](const BillRow& b) -> QVariant { return b.waived.toString(); }},
        {QStringLiteral("zdjl_hybh"), [](const BillRow& b) -> QVariant { return b.customerCode; }},
        {QStringLiteral("zdjl_hyxm"), [](const BillRow& b) -> QVariant { return b.customerName; }},
        {QStringLiteral("zdjl_czy"), [](const BillRow& b) -> QVariant { return b.cashier; }},
        {QStringLiteral("zdjl_jdsj"), [](const BillRow& b) -> QVariant { return b.arrivedAt; }},
        {QStringLiteral("zdjl_ldsj"), [](const BillRow& b) -> QVariant { return b.settledAt; }},
        {QStringLiteral("zdjl_jzbz"), [](const BillRow& b) -> QVariant { return b.remark; }},
        {QStringLiteral("zdjl_zdlx_e"), [](const BillRow& b) -> QVariant { return b.type; }},
    };
    // A name spelled zdjl_Allyhje is found as zdjl_allyhje. An unknown name yields a null pointer,
    // which the next line turns into an empty value.
    const Read read = reads.value(field.toLower());
    return read ? read(bill) : QVariant();
}

// Makes one list of values per bill in the order of the model's own columns, so windows with
// different columns share this code. The model's columns must be set beforehand.
void showBills(RowsModel& model, const QList<BillRow>& bills)
{
    setRecords(model, bills, [&model](const BillRow& b) {
        QVariantList values;
        for (const ColumnSpec& c : model.columns()) values << billValue(b, c.field);
        return values;
    });
}

QString exportRows(QWidget* parent, const std::function<QString(const QString&)>& chooser, const QString& offered,
                   const RowsModel& model)
{
    // The cells hold amounts as text, so the columns to be written as numbers have to be named
    // here.
    return exportModelAs(parent, model, chooser, offered, {}, model.numberColumns());
}

bool handleWindowKey(QDialog* window, QKeyEvent* event, QPushButton* confirm)
{
    if (confirm && pressForKey(event, {{Qt::Key_F9, confirm}})) return true;
    if (event->key() == Qt::Key_Escape) {
        window->reject();
        return true;
    }
    // Enter, on the main keys or the keypad, is reported as handled although nothing is done,
    // which keeps the caller from passing it to QDialog and pressing a default button.
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace lume::desk::bills
