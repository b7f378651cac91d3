// The lists of stays.
#include "desk/queries/ui/staywindows.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "desk/domain/session.h"
#include "desk/printing/ui/deskprinting.h"
#include "desk/queries/checkinreprint.h"
#include "desk/queries/stayqueries.h"
#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/report/reportdata.h"
#include "foundation/report/reporttemplate.h"

namespace lume::desk::queries {

namespace {

// Fills the windows that list stays: departures due or overdue, stays with breakfast, balances of
// guests in the house and check-in records. In each window find() copies the filter widgets into a
// filter struct and gives load() a query for the window's model, which the grid and footer share.
// The departure and check-in windows also pass a clicked row on to StayDetailTabs, which fetches
// rooms and guests by the row's Ktdjxx_detailbh. Combo entries are passed on by index, so their
// order must fit the enumerations and state numbers the queries take.
ColumnSpec text(const char* field, const char* caption) { return {QLatin1String(field), QString::fromUtf8(caption)}; }
// Field names are plain ASCII, so QLatin1String is enough for them. The captions are Chinese and
// need fromUtf8, since Latin-1 would turn each byte into a character of its own.
ColumnSpec amount(const char* field, const char* caption)
{
    return {QLatin1String(field), QString::fromUtf8(caption), ColumnFormat::AmountOrZero};
}
ColumnSpec moment(const char* field, const char* caption)
{
    return {QLatin1String(field), QString::fromUtf8(caption), ColumnFormat::DateTime};
}

// Shared by both kinds of DepartureListWindow. Ktdjxx_detailbh has no column here, yet
// showDetails() reads it from the rows, so the queries have to return it.
const QList<ColumnSpec> kDepartureColumns = {
    text("ktdjxx_ctbh", "房间号"),      text("Ktdjxx_bklx", "宾客类型"),   text("Ktdjxx_bkxm", "主客姓名"),
    moment("Ktdjxx_jdsj", "进店时间"),  amount("Ktdjxx_yfk", "预收押金"),  amount("Ktdjxx_xfje", "消费金额"),
    text("Ktdjxx_jdrs", "人数"),        text("Ktdjxx_xsyg", "营销经理"),   moment("Ktdjxx_ylsj", "预离时间"),
    text("Ktdjxx_ly", "留言提醒"),      text("Ktdjxx_bz", "备注信息"),
};

// kfzl_mrf holds the extra-bed mark the check-in writes.
const QList<ColumnSpec> kRoomLineColumns = {
    text("kfzl_fjh", "房间号"),     text("kfzl_fjlxmc", "房型"),     text("kfzl_kffsmc", "开房方式"),
    amount("kfzl_ysfj", "预设房价"), text("kfzl_dzbl", "折扣比例"),  amount("kfzl_zkfj", "折扣房价"),
    text("kfzl_jffs", "计费方式"),   text("kfzl_ts", "预住天数"),    text("kfzl_mrf", "加床"),
    text("kfzl_bmf", "保密房"),      text("kfzl_pf", "允许拼房"),    text("kfzl_hzc", "含早餐"),
};

const QList<ColumnSpec> kCompanionColumns = {
    text("cust_xm", "宾客姓名"),   text("cust_xb", "性别"),       text("cust_zj", "证件类型"),
    text("cust_zjbh", "证件编号"), text("cust_lxdh", "联系电话"), text("cust_dwmc", "单位名称"),
    text("cust_dz", "联系地址"),
};

const QList<ColumnSpec> kBreakfastColumns = {
    text("ktdjxx_ctbh", "房间号"), text("Ktdjxx_xfzt", "消费状态"), text("Ktdjxx_bklx", "宾客类型"),
    text("Ktdjxx_bkxm", "主客姓名"), text("Ktdjxx_xb", "主客性别"), text("Ktdjxx_jdrs", "入住人数"),
    text("Ktdjxx_lxdh", "联系电话"), text("Ktdjxx_bkly", "宾客来源"), text("Ktdjxx_dwmc", "单位名称"),
    moment("Ktdjxx_jdsj", "登记时间"),
};

// The companions' column of the deposit warning counts the registration's
// guests; the accounts list shows the guest type under its caption.
const QList<ColumnSpec> kDepositColumns = {
    text("ktdjxx_ctbh", "房间号"),     text("Ktdjxx_bkxm", "客人姓名"),   moment("Ktdjxx_jdsj", "进店时间"),
    amount("Ktdjxx_yfk", "押金总额"),  amount("Ktdjxx_xfje", "消费金额"), amount("ye", "押金余额"),
    text("Ktdjxx_jdrs", "同行客人"),   text("Ktdjxx_czy", "登记员工"),
};
// Used for the grid and again by printList() for the report template, so a change here alters the
// printed list too.
const QList<ColumnSpec> kAccountColumns = {
    text("ktdjxx_ctbh", "房间号"),     text("Ktdjxx_bklx", "宾客类型"),   text("Ktdjxx_bkxm", "主客姓名"),
    moment("Ktdjxx_jdsj", "进店时间"), amount("Ktdjxx_xfje", "应付款"),   amount("Ktdjxx_yfk", "预付押金"),
    amount("ye", "预付款余额"),
};

// reprint() and showDetails() also read Ktdjxx_czy and Ktdjxx_detailbh, which are not shown as
// columns but must be in the query's result.
const QList<ColumnSpec> kRecordColumns = {
    text("ktdjxx_ctbh", "房间号"),    text("Ktdjxx_xfzt", "消费状态"),   text("Ktdjxx_bklx", "宾客类型"),
    text("Ktdjxx_bkxm", "主客姓名"),  text("Ktdjxx_xb", "性别"),         text("Ktdjxx_zjlx", "证件类型"),
    text("Ktdjxx_zjbh", "证件编号"),  text("Ktdjxx_lxdh", "联系电话"),   text("Ktdjxx_bkly", "宾客来源"),
    moment("Ktdjxx_jdsj", "登记时间"), text("Ktdjxx_dwmc", "单位名称"),  amount("Ktdjxx_yfk", "预收押金"),
    text("Ktdjxx_fkfs", "收款方式"),  text("Ktdjxx_fkdh", "付款单号"),   text("Ktdjxx_ydbh", "预定编号"),
    text("Ktdjxx_jdrs", "入住人数"),  text("Ktdjxx_xsyg", "营销经理"),   text("Ktdjxx_ly", "留言提醒"),
    moment("Ktdjxx_lytstime", "提醒时间"), text("Ktdjxx_dz", "联系地址"), text("Ktdjxx_bz", "备注信息"),
};

// Returns the box it was given, so that creating, filling and storing a combo fit in one
// expression. Filling an empty combo also selects its first entry.
QComboBox* fillCombo(QComboBox* box, const QStringList& items)
{
    box->addItems(items);
    return box;
}

} // namespace

// Gives the row an action should work on: the current one, otherwise the first, or -1 for an empty
// list. With five rows and none current the result is 0, so callers need to test just for a
// negative number.
int currentRow(const QTableView* view)
{
    const QModelIndex i = view->currentIndex();
    if (i.isValid()) return i.row();
    return view->model()->rowCount() > 0 ? 0 : -1;
}

// Must run once before show(), which uses both models unchecked. The tab widget takes over the two
// grids as its pages, while the models are created with the owner.
void StayDetailTabs::build(QWidget* owner, QBoxLayout* into)
{
    tabs = new QTabWidget(owner);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    rooms = new RowsModel(kRoomLineColumns, owner);
    guests = new RowsModel(kCompanionColumns, owner);
    tabs->addTab(addListGrid(owner, QStringLiteral("cxGrid1"), rooms), QStringLiteral("开房明细"));
    tabs->addTab(addListGrid(owner, QStringLiteral("cxGrid3"), guests), QStringLiteral("同行客人"));
    into->addWidget(tabs);
}

// Replaces both lists with those of one registration. A database error ends in a message here, so
// the click handlers that lead to this need no handling of their own.
void StayDetailTabs::show(const QSqlDatabase& db, const QString& registration)
{
    try {
        // The query finishes before setRows() is called, so if it throws, both lists stay as they
        // were.
        rooms->setRows(registrationRooms(db, registration));
        guests->setRows(registrationGuests(db, registration));
    } catch (const DbError& e) {
        showError(e.message());
    }
}

// ---- guests due to leave, overdue stays -------------------------------------------

DepartureListWindow::DepartureListWindow(Session& session, Kind kind, QWidget* parent)
    : ListWindow(kind == Kind::Expected ? QStringLiteral("Tfylbk") : QStringLiteral("Tfgqkf"),
                 kind == Kind::Expected ? QStringLiteral("预离宾客") : QStringLiteral("已过预离期客房"), parent),
      m_session(session), m_kind(kind)
{
    const bool expected = kind == Kind::Expected;
    // The lambda runs long after the constructor has returned, so it copies the local flag. The
    // grid is read through this at the click, which is why the button can be connected before the
    // grid exists.
    connect(addTopButton(QStringLiteral("BtnDc"), QStringLiteral("导出")), &QPushButton::clicked, this, [this, expected] {
        exportView(m_grid, expected ? QStringLiteral("预离宾客信息.xls") : QStringLiteral("已过预离期宾客信息.xls"));
    });
    topBar()->addStretch();
    PeriodCaptions captions;
    // The same period box is labelled as planned departure for one kind and as arrival for the
    // other; find() passes the range on in the same way for both.
    captions.begin = expected ? QStringLiteral("预离时间：") : QStringLiteral("进店时间：");
    captions.end = QStringLiteral("至：");
    addPeriod(captions);
    // Both lists keep one order, since find() casts the index to BalanceFilter whatever the kind:
    // the entry for negative deposits is index 1 in either.
    m_balance = fillCombo(addFilter<QComboBox>(QStringLiteral("消费状态："), QStringLiteral("CbxZdlx")),
                          expected ? QStringList{QStringLiteral("所有预离客人"), QStringLiteral("押金为负的客人"),
                                                 QStringLiteral("押金为正的客人")}
                                   : QStringList{QStringLiteral("所有过期客房"), QStringLiteral("押金为负的客房"),
                                                 QStringLiteral("押金为正的客房")});
    m_sales = addFilter<QLineEdit>(QStringLiteral("营销经理："), QStringLiteral("exsyg"));
    m_room = addFilter<QLineEdit>(QStringLiteral("房间号："), QStringLiteral("ekhbh"));
    panel()->addStretch();

    m_model = new RowsModel(kDepartureColumns, this);
    m_grid = addListGrid(this, QStringLiteral("cxGrid2"), m_model, false);
    body()->addWidget(m_grid, 1);
    addFooter(body(), QStringLiteral("cxGrid2Footer"), m_model, {QStringLiteral("共%1条记录"), {}});
    m_details.build(this, body());
    // Details are loaded on a click. Moving through the grid with the arrow keys does not emit
    // clicked() and so starts no queries.
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex& i) { showDetails(i.row()); });
}

void DepartureListWindow::find()
{
    DepartureFilter f;
    f.range = period().range();
    // A combo with nothing selected reports -1; qMax turns that into 0, the first entry, before
    // the cast.
    f.balance = BalanceFilter(qMax(0, m_balance->currentIndex()));
    f.salesManager = m_sales->text();
    f.room = m_room->text();
    // The kind picks the query, with the same filter for both. The overdue query also needs the
    // present time, which is read when the lambda runs and comes from Clock rather than from Qt
    // directly.
    load(m_model, [&] {
        return m_kind == Kind::Expected ? expectedDepartures(m_session.db, f)
                                        : overdueStays(m_session.db, f, Clock::now());
    });
}

void DepartureListWindow::showDetails(int row)
{
    // The row comes from outside the model, so a number beyond the loaded rows is ignored instead
    // of being used as an index.
    if (row < 0 || row >= m_model->rowCount()) return;
    m_details.show(m_session.db, m_model->rows().text(row, QStringLiteral("Ktdjxx_detailbh")));
}

// ---- breakfast --------------------------------------------------------------------

BreakfastWindow::BreakfastWindow(Session& session, QWidget* parent)
    : ListWindow(QStringLiteral("Tfhzckf"), QStringLiteral("含早餐客房"), parent), m_session(session)
{
    connect(addTopButton(QStringLiteral("BtnDc"), QStringLiteral("导出")), &QPushButton::clicked, this,
            [this] { exportView(m_grid, QStringLiteral("含早餐客户.xls")); });
    topBar()->addStretch();
    PeriodCaptions captions;
    captions.begin = QStringLiteral("入住时间：");
    captions.end = QStringLiteral("至：");
    addPeriod(captions);
    // find() sends the index of the entry and not its caption, so captions may be reworded but the
    // order has to stay.
    m_state = fillCombo(addFilter<QComboBox>(QStringLiteral("消费状态："), QStringLiteral("CbxZdlx")),
                        {QStringLiteral("所有登记信息"), QStringLiteral("在店消费客人"), QStringLiteral("结账离店客人"),
                         QString()});
    m_text = addFilter<QLineEdit>(QStringLiteral("房间号、姓名"), QStringLiteral("ekhbh"));
    panel()->addStretch();
    m_model = new RowsModel(kBreakfastColumns, this);
    m_grid = addListGrid(this, QStringLiteral("cxGrid2"), m_model);
    body()->addWidget(m_grid, 1);
    addFooter(body(), QStringLiteral("cxGrid2Footer"), m_model, {QStringLiteral("共%1条记录"), {}});
    setFindOnShow(true);
}

void BreakfastWindow::find()
{
    RegistrationFilter f;
    f.range = period().range();
    f.stateItem = qMax(0, m_state->currentIndex());
    f.text = m_text->text();
    load(m_model, [&] { return breakfastStays(m_session.db, f); });
}

// ---- deposit warning, accounts of the guests in the house -------------------------

namespace {
// The amount takes digits only: signs, points and letters typed are dropped.
class DigitsOnly : public QObject {
public:
    using QObject::QObject;
protected:
    // Returning true swallows the event, so the field never sees the key. Input that does not come
    // as a key press passes here and is left to amountIsNumber().
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress) return QObject::eventFilter(watched, e);
        auto* k = static_cast<QKeyEvent*>(e);
        const QString t = k->text();
        // Compares with the plain digits 0 to 9, because QChar::isDigit() would also accept digits
        // of other scripts, such as full-width ones.
        const bool digit = t.size() == 1 && t[0] >= u'0' && t[0] <= u'9';
        // moving, deleting, Enter, Esc (closes the window) and Tab still act
        static const QList<int> keys = {Qt::Key_Backspace, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Left,
                                        Qt::Key_Right,     Qt::Key_Delete, Qt::Key_Escape, Qt::Key_Tab,
                                        Qt::Key_Backtab,   Qt::Key_Home,   Qt::Key_End};
        // Special keys are recognised by code, since their text is empty or a control character.
        // Thus 7 passes, a minus sign is dropped, and so is Ctrl+V, whose key code is V.
        const bool allowed = digit || keys.contains(k->key());
        return !allowed;
    }
};
} // namespace

InHouseBalanceWindow::InHouseBalanceWindow(Session& session, Kind kind, QWidget* parent)
    : ListWindow(kind == Kind::DepositWarning ? QStringLiteral("Tfyjyj") : QStringLiteral("Tfzwyl"),
                 kind == Kind::DepositWarning ? QStringLiteral("押金预警") : QStringLiteral("在店宾客账务一览"), parent),
      m_session(session), m_kind(kind)
{
    const bool accounts = kind == Kind::Accounts;
    connect(addTopButton(QStringLiteral("TransparentButton23"), QStringLiteral("导出")), &QPushButton::clicked, this,
            [this, accounts] {
                exportView(m_grid, accounts ? QStringLiteral("在店宾客账务一览") : QStringLiteral("押金预警.xls"));
            });
    // Printing exists just for the accounts list, as printList() has that list's title and columns
    // built in.
    if (accounts)
        connect(addTopButton(QStringLiteral("TransparentButton21"), QStringLiteral("打印")), &QPushButton::clicked, this,
                &InHouseBalanceWindow::printList);
    topBar()->addStretch();
    PeriodCaptions captions;
    captions.begin = QStringLiteral("进店时间：");
    captions.end = QStringLiteral("至：");
    addPeriod(captions);
    // The label mentions floor areas for the accounts alone, matching the areas flag that find()
    // sets for that kind.
    m_room = addFilter<QLineEdit>(accounts ? QStringLiteral("楼层区域、房间号") : QStringLiteral("房间号"),
                                  QStringLiteral("efjh"));
    // Index 0 means no bound; the other two need an amount, which the panel below asks for. find()
    // casts the index to BalanceCompare.
    m_compare = fillCombo(addFilter<QComboBox>(QStringLiteral("押金状态"), QStringLiteral("eyjzt")),
                          {QStringLiteral("在店所有宾客"), QStringLiteral("押金余额大于..."),
                           QStringLiteral("押金余额小于...")});
    m_prompt = new QWidget(this);
    m_prompt->setObjectName(QStringLiteral("Panel6"));
    auto* line = new QHBoxLayout(m_prompt);
    m_amount = new QLineEdit(QStringLiteral("0"), m_prompt);
    m_amount->setObjectName(QStringLiteral("eyjye"));
    // The filter is a child of the field it watches and is deleted together with it.
    m_amount->installEventFilter(new DigitsOnly(m_amount));
    auto* ok = new QPushButton(QStringLiteral("确定"), m_prompt);
    ok->setObjectName(QStringLiteral("TransparentButton19"));
    // In a dialog, Enter may press an auto-default button. The field's returnPressed already leads
    // to confirmAmount(), so the button must not answer the same key a second time.
    ok->setAutoDefault(false);
    line->addWidget(m_amount);
    line->addWidget(ok);
    placeFilter(QString(), m_prompt);
    m_prompt->hide();
    connect(ok, &QPushButton::clicked, this, &InHouseBalanceWindow::confirmAmount);
    connect(m_amount, &QLineEdit::returnPressed, this, &InHouseBalanceWindow::confirmAmount);
    // Choosing a bound does not search yet: it opens the panel with the amount reset to 0, and the
    // search follows from confirmAmount(). The panel is shown before setFocus(), since a hidden
    // field cannot take the focus.
    connect(m_compare, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i <= 0) return;
        m_prompt->show();
        m_amount->setText(QStringLiteral("0"));
        m_amount->setFocus();
    });
    panel()->addStretch();

    m_model = new RowsModel(accounts ? kAccountColumns : kDepositColumns, this);
    m_grid = addListGrid(this, QStringLiteral("cxGrid2"), m_model);
    body()->addWidget(m_grid, 1);
    addFooter(body(), QStringLiteral("cxGrid2Footer"), m_model,
              {QStringLiteral("记录数:%1"),
               accounts ? QStringList{QStringLiteral("Ktdjxx_xfje"), QStringLiteral("Ktdjxx_yfk"), QStringLiteral("ye")}
                        : QStringList{QStringLiteral("Ktdjxx_yfk"), QStringLiteral("Ktdjxx_xfje"), QStringLiteral("ye")}});
    // The deposit warning asks for a search on show, the accounts list does not.
    setFindOnShow(kind == Kind::DepositWarning);
}

// Accepts what toLongLong() can read after trimming: a whole number within 64 bits. An empty
// field, 12.5 or a number of 25 digits fails; the user is then told, and the panel is opened again
// because an earlier confirmation may have hidden it.
bool InHouseBalanceWindow::amountIsNumber()
{
    bool number = false;
    m_amount->text().trimmed().toLongLong(&number);
    if (number) return true;
    showInfo(QStringLiteral("您输入的金额有误！"), QStringLiteral("错误信息"));
    m_prompt->show();
    m_amount->setFocus();
    return false;
}

// On a bad amount the panel stays open and no search is made. Otherwise the panel closes first,
// and find() then reads the amount from the hidden field.
void InHouseBalanceWindow::confirmAmount()
{
    if (!amountIsNumber()) return;
    m_prompt->hide();
    find();
}

void InHouseBalanceWindow::find()
{
    InHouseFilter f;
    f.range = period().range();
    f.roomOrArea = m_room->text();
    f.areas = m_kind == Kind::Accounts;
    f.compare = BalanceCompare(qMax(0, m_compare->currentIndex()));
    // The amount is passed as text and filled in even when no bound is chosen. In that case its
    // content is not checked, so leftover text cannot block a plain search.
    f.amount = m_amount->text();
    // A bound never confirmed is refused here too, not dropped unseen.
    if (f.compare != BalanceCompare::Any && !amountIsNumber()) return;
    load(m_model, [&] { return inHouseBalances(m_session.db, f); });
}

// Prints the rows already in the model and runs no query. The heading is made from the period box
// and the combo as they stand now.
void InHouseBalanceWindow::printList()
{
    const DayRange r = period().range();
    report::ReportData data;
    data.setVariable(QStringLiteral("czy"), m_session.account.code);
    data.setVariable(QStringLiteral("yjzt"), m_compare->currentText());
    // The variable names have to equal those in square brackets in the template lines below: jdsj,
    // yjzt and czy.
    data.setVariable(QStringLiteral("jdsj"),
                     r.fromText() + u'-' + QDateTime(r.endDate, r.endTime).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    setGridData(data, *m_model);
    preview(gridReportTemplate(QStringLiteral("在店宾客账务一览"),
                               {QStringLiteral("进店时间：[jdsj]"), QStringLiteral("押金状态：[yjzt]"),
                                QStringLiteral("操作员：[czy]")},
                               kAccountColumns),
            data);
}

// ---- check-in records -------------------------------------------------------------

CheckInRecordsWindow::CheckInRecordsWindow(Session& session, QWidget* parent)
    : ListWindow(QStringLiteral("Tflbdjxx"), QStringLiteral("客人入住信息"), parent), m_session(session)
{
    connect(addTopButton(QStringLiteral("BtnDc"), QStringLiteral("导出")), &QPushButton::clicked, this,
            [this] { exportView(m_grid, QStringLiteral("入住登记信息")); });
    connect(addTopButton(QStringLiteral("TransparentButton21"), QStringLiteral("打印")), &QPushButton::clicked, this,
            &CheckInRecordsWindow::reprint);
    topBar()->addStretch();
    PeriodCaptions captions;
    captions.begin = QStringLiteral("入住时间：");
    captions.end = QStringLiteral("至：");
    addPeriod(captions);
    m_state = fillCombo(addFilter<QComboBox>(QStringLiteral("消费状态："), QStringLiteral("CbxZdlx")),
                        {QStringLiteral("所有登记信息"), QStringLiteral("在店消费客人"), QStringLiteral("结账离店客人"),
                         QString()});
    // Starts with no entry selected, overriding the first one that filling the combo had chosen.
    // find() reads the resulting -1 as 0, so the first search covers the same as 所有登记信息.
    m_state->setCurrentIndex(-1);
    m_sales = addFilter<QLineEdit>(QStringLiteral("营销经理："), QStringLiteral("exsyg"));
    m_text = addFilter<QLineEdit>(QStringLiteral("姓名、证件编号、联系电话..."), QStringLiteral("ekhbh"));
    panel()->addStretch();
    m_model = new RowsModel(kRecordColumns, this);
    m_grid = addListGrid(this, QStringLiteral("cxGrid2"), m_model, false);
    body()->addWidget(m_grid, 1);
    addFooter(body(), QStringLiteral("cxGrid2Footer"), m_model, {QStringLiteral("共%1条记录"), {}});
    m_details.build(this, body());
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex& i) { showDetails(i.row()); });
    setFindOnShow(true);
}

void CheckInRecordsWindow::find()
{
    // The same filter type as in the breakfast window, here with the sales manager filled in as
    // well.
    RegistrationFilter f;
    f.range = period().range();
    f.stateItem = qMax(0, m_state->currentIndex());
    f.salesManager = m_sales->text();
    f.text = m_text->text();
    load(m_model, [&] { return checkInRecords(m_session.db, f); });
}

void CheckInRecordsWindow::showDetails(int row)
{
    // Keeps the detail query from being started for a row the model does not hold.
    if (row < 0 || row >= m_model->rowCount()) return;
    m_details.show(m_session.db, m_model->rows().text(row, QStringLiteral("Ktdjxx_detailbh")));
}

// Prints the check-in slip of the current row again, or of the first row if none is current; with
// an empty list nothing happens.
void CheckInRecordsWindow::reprint()
{
    const int row = currentRow(m_grid);
    if (row < 0) return;
    // Declared outside the try block because printing needs it afterwards. If reading the record
    // fails, the method returns before a half-filled slip could be printed.
    printing::CheckInToPrint c;
    try {
        c = recordedCheckIn(m_session.db, m_model->rows(), row);
    } catch (const DbError& e) {
        showError(e.message());
        return;
    }
    // The employee code comes from the record itself, so the slip is printed with the one stored
    // there and not with that of the user now logged in.
    printing::printCheckIn(m_session.db, m_model->rows().text(row, QStringLiteral("Ktdjxx_czy")), c);
}

} // namespace lume::desk::queries
