// The query hub.
#include "desk/queries/ui/queryhub.h"

#include <QAction>
#include <QCursor>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "desk/domain/billrequests.h"
#include "desk/domain/commandregistry.h"
#include "desk/domain/rightstable.h"
#include "desk/domain/session.h"
#include "desk/queries/ui/consumptionwindows.h"
#include "desk/queries/ui/dailysummarywindow.h"
#include "desk/queries/ui/paymentlineswindow.h"
#include "desk/queries/ui/paymenttotalswindow.h"
#include "desk/queries/ui/revenuewindows.h"
#include "desk/queries/ui/shiftquerywindow.h"
#include "desk/queries/ui/specialsaleswindow.h"
#include "desk/queries/ui/commissionwindow.h"
#include "desk/queries/ui/guestrecordswindow.h"
#include "desk/queries/ui/logwindows.h"
#include "desk/queries/ui/nightauditwindows.h"
#include "desk/queries/ui/staywindows.h"
#include "foundation/base/appdir.h"
#include "foundation/base/clock.h"
#include "foundation/base/inifile.h"
#include "foundation/platform/launcher.h"
#include "foundation/ui/listwindow.h"
#include "foundation/ui/modalwindow.h"

namespace lume::desk::queries {

namespace {

// A dialog of buttons that open the query windows, each handed the period chosen at the top. The
// constructor makes the period editors and the preset menu, has buildEntries() fill the table of
// entries, and makes one button per entry. A click goes by button name to open(), which checks the
// right for that entry and calls its function with the current range; openWindow() then passes the
// range on and shows the window. The times of day, but not the dates, are read from an ini file at
// the first show and written back when the dialog finishes.
const QString kRightsColumn = QStringLiteral("kf_yycx");

// Shared by showEvent() and done(), so that the times are read from the same file they were
// written to.
IniFile openIni() { return IniFile(appPath(QStringLiteral("kfOpen.ini"))); }

} // namespace

QueryHub::QueryHub(Session& session, const DeskServices& services, const CommandRegistry& registry,
                   ConsumptionListChoices& consumptionChoices, QWidget* parent)
    : QDialog(parent), m_session(session), m_services(services)
{
    setObjectName(QStringLiteral("Tfcxfx"));
    setWindowTitle(QStringLiteral("查询分析"));
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    root->addLayout(top);
    top->addWidget(new QLabel(QStringLiteral("默认查询时间"), this));
    // The object name is given in Latin-1; both dates start at today and are set again by the
    // preset at the end.
    auto dateEdit = [this](const char* name) {
        auto* d = new QDateEdit(Clock::today(), this);
        d->setObjectName(QLatin1String(name));
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        return d;
    };
    auto timeEdit = [this](const char* name, QTime t) {
        auto* e = new QTimeEdit(t, this);
        e->setObjectName(QLatin1String(name));
        e->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        return e;
    };
    m_dateBegin = dateEdit("DateBegin");
    m_timeBegin = timeEdit("TimeBegin", QTime(0, 0, 0));
    m_dateEnd = dateEdit("DateEnd");
    // The end of the day to the second. It stands unless the ini file holds a valid time.
    m_timeEnd = timeEdit("TimeEnd", QTime(23, 59, 59));
    top->addWidget(m_dateBegin);
    top->addWidget(m_timeBegin);
    top->addWidget(new QLabel(QStringLiteral("-"), this));
    top->addWidget(m_dateEnd);
    top->addWidget(m_timeEnd);
    m_presets = new QToolButton(this);
    m_presets->setObjectName(QStringLiteral("SBdate"));
    m_presets->setArrowType(Qt::DownArrow);
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("mypopmenu"));
    for (DatePreset p : allPresets()) {
        QAction* a = m_menu->addAction(presetCaption(p));
        // The names count from 1 while the enum value is used as it is: value 0 becomes "chx1".
        // Reordering the enum therefore renames the actions.
        a->setObjectName(QStringLiteral("chx%1").arg(int(p) + 1));
        // The preset is captured by value, as the loop variable is gone when the action fires.
        connect(a, &QAction::triggered, this, [this, p] { applyPreset(p); });
        if (p == DatePreset::DayBefore || p == DatePreset::LastMonth) m_menu->addSeparator();
    }
    connect(m_presets, &QToolButton::clicked, this, [this] { m_menu->popup(QCursor::pos()); });
    // Without this policy Qt does not emit customContextMenuRequested, and a right click would not
    // bring up the menu as a left click does.
    m_presets->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_presets, &QToolButton::customContextMenuRequested, this, [this] { m_menu->popup(QCursor::pos()); });
    top->addWidget(m_presets);
    auto* calculator = new QPushButton(QStringLiteral("计算器"), this);
    calculator->setObjectName(QStringLiteral("Button1"));
    connect(calculator, &QPushButton::clicked, this, [] { startCalculator(); });
    auto* notepad = new QPushButton(QStringLiteral("记事本"), this);
    notepad->setObjectName(QStringLiteral("Button2"));
    connect(notepad, &QPushButton::clicked, this, [] { startNotepad(); });
    top->addWidget(calculator);
    top->addWidget(notepad);
    top->addStretch();

    // Must run before the loop below, which makes its buttons from m_entries.
    buildEntries(registry, consumptionChoices);
    auto* grid = new QGridLayout;
    root->addLayout(grid);
    for (int i = 0; i < m_entries.size(); ++i) {
        const HubEntry& e = m_entries[i];
        auto* b = new QPushButton(e.caption, this);
        b->setObjectName(e.button);
        b->setFixedSize(160, 36);
        // Push buttons in a QDialog are auto-default; this keeps Enter in an editor from opening
        // one of these queries.
        b->setAutoDefault(false);
        // An entry whose function is empty keeps its place in the grid but cannot be clicked.
        b->setEnabled(bool(e.open));
        // Captures a copy of the name and not the entry, so the click looks the entry up afresh in
        // open().
        connect(b, &QPushButton::clicked, this, [this, name = e.button] { open(name); });
        // Fills downwards, eight to a column: entry 9 lands in row 1 of column 1.
        grid->addWidget(b, i % 8, i / 8);
    }
    // Runs before the first show, so it does not undo the next-day end date that showEvent() may
    // set.
    applyPreset(DatePreset::Today);
}

// The range is set before the window is shown, so a window that searches at show already has the
// hub's period. The room-state summary overrides setRange() to ignore it.
template <class W>
void QueryHub::openWindow(W* window, const DayRange& range)
{
    window->setRange(range);
    showModal(window, m_services.openWindow);
}

// Fills the table behind the buttons. The functions stored here refer to the session, the choices
// and the registry without owning them, so all three must outlive the hub.
void QueryHub::buildEntries(const CommandRegistry& registry, ConsumptionListChoices& choices)
{
    Session& s = m_session;
    // Turns a factory into an entry's function. The factory is copied in, because it is called
    // long after this method returns, and each click makes a new window.
    auto window = [this](auto make) {
        return [this, make](const DayRange& r) { openWindow(make(), r); };
    };
    auto repayments = std::function<void(const DayRange&)>();
    // Asked once, while the hub is built: if the registry has no such window the function stays
    // empty and the button is disabled.
    if (registry.hasWindow<bills::RepaymentQueryRequest>())
        repayments = [&registry](const DayRange& r) { registry.openWindow(bills::RepaymentQueryRequest{r}); };
    auto units = std::function<void(const DayRange&)>();
    if (registry.hasWindow<bills::UnitStatisticsRequest>())
        units = [&registry](const DayRange& r) { registry.openWindow(bills::UnitStatisticsRequest{r}); };
    QWidget* me = this;
    // Each entry holds button name, caption, rights position and function. Positions are tied to
    // the rights column and not to the order here (23 stands between 14 and 15), so moving an
    // entry must not renumber it. Position 0, the daily summary, skips the check. Button names
    // must stay unique, as open() stops at the first match.
    m_entries = {
        {QStringLiteral("Button7"), QStringLiteral("来宾个人信息"), 1, window([&s, me] { return new GuestRecordsWindow(s, me); })},
        {QStringLiteral("Button3"), QStringLiteral("入住登记信息"), 2, window([&s, me] { return new CheckInRecordsWindow(s, me); })},
        {QStringLiteral("Button5"), QStringLiteral("预离宾客信息(夜审)"), 3,
         window([&s, me] { return new DepartureListWindow(s, DepartureListWindow::Kind::Expected, me); })},
        {QStringLiteral("Button14"), QStringLiteral("含早餐客房（夜审）"), 4, window([&s, me] { return new BreakfastWindow(s, me); })},
        {QStringLiteral("Button13"), QStringLiteral("已过预离期客房"), 5,
         window([&s, me] { return new DepartureListWindow(s, DepartureListWindow::Kind::Overdue, me); })},
        {QStringLiteral("Button12"), QStringLiteral("夜审房态"), 6, window([&s, me] { return new RoomStateSummaryWindow(s, me); })},
        {QStringLiteral("Button11"), QStringLiteral("夜审报告"), 7, window([&s, me] { return new NightAuditReportWindow(s, me); })},
        {QStringLiteral("Button28"), QStringLiteral("日综合报表"), 0, window([&s, me] { return new DailySummaryWindow(s, me); })},
        {QStringLiteral("Button22"), QStringLiteral("在店客人账务一览"), 8,
         window([&s, me] { return new InHouseBalanceWindow(s, InHouseBalanceWindow::Kind::Accounts, me); })},
        {QStringLiteral("Button4"), QStringLiteral("收/退款明细"), 9, window([&s, me] { return new PaymentLinesWindow(s, me); })},
        {QStringLiteral("Button6"), QStringLiteral("押金预警（夜审）"), 10,
         window([&s, me] { return new InHouseBalanceWindow(s, InHouseBalanceWindow::Kind::DepositWarning, me); })},
        {QStringLiteral("Button15"), QStringLiteral("收款方式汇总"), 11, window([&s, me] { return new PaymentTotalsWindow(s, me); })},
        {QStringLiteral("Button10"), QStringLiteral("消费明细"), 12,
         window([&s, &choices, me] { return new ConsumptionListWindow(s, choices, me); })},
        {QStringLiteral("Button17"), QStringLiteral("消费明细分类统计"), 13,
         window([&s, me] { return new ConsumptionStatsWindow(s, me); })},
        {QStringLiteral("Button26"), QStringLiteral("挂账单回款查询"), 14, repayments},
        {QStringLiteral("BtnYgtctj"), QStringLiteral("员工提成统计"), 23, window([&s, me] { return new CommissionWindow(s, me); })},
        {QStringLiteral("Button23"), QStringLiteral("交班、交款查询"), 15, window([&s, me] { return new ShiftQueryWindow(s, me); })},
        {QStringLiteral("Button18"), QStringLiteral("日营业统计"), 16, window([&s, me] { return new DailyRevenueWindow(s, me); })},
        {QStringLiteral("Button19"), QStringLiteral("月营业统计"), 17, window([&s, me] { return new MonthlyRevenueWindow(s, me); })},
        {QStringLiteral("Button25"), QStringLiteral("赠单情况统计"), 18,
         window([&s, me] { return new SpecialSalesWindow(s, SpecialLines::Gifts, me); })},
        {QStringLiteral("Button24"), QStringLiteral("退单情况统计"), 19,
         window([&s, me] { return new SpecialSalesWindow(s, SpecialLines::Returns, me); })},
        {QStringLiteral("Button20"), QStringLiteral("协议单位业务统计"), 20, units},
        {QStringLiteral("Button21"), QStringLiteral("门锁制卡记录"), 21, window([&s, me] { return new DoorCardLogWindow(s, me); })},
        {QStringLiteral("Button9"), QStringLiteral("话费详单查询"), 22, window([&s, me] { return new PhoneCallLogWindow(s, me); })},
    };
}

DayRange QueryHub::range() const
{
    // Read from the editors at each call, so a click takes the period as it stands then.
    return {m_dateBegin->date(), m_timeBegin->time(), m_dateEnd->date(), m_timeEnd->time()};
}

// Opens the entry of that button name. An unknown name, or an entry without a function, does
// nothing.
void QueryHub::open(const QString& button)
{
    for (const HubEntry& e : m_entries) {
        if (e.button != button || !e.open) continue;
        // A refused right ends the search here, before any window is made.
        if (e.position > 0 && !checkPosition(m_session.account, kRightsColumn, e.position)) return;
        e.open(range());
        return;
    }
}

void QueryHub::applyPreset(DatePreset preset)
{
    // Both dates derive from today's date at the moment of choosing; the time editors keep their
    // values.
    const auto [first, last] = presetRange(preset, Clock::today());
    m_dateBegin->setDate(first);
    m_dateEnd->setDate(last);
}

// Restores the saved times at the first show only, so a later show keeps what the user has set.
// With 06:00:00 and 05:59:59 saved, the begin is later than the end and the end date becomes the
// day after the begin date.
void QueryHub::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_loaded) return;
    m_loaded = true;
    const IniFile ini = openIni();
    const QTime begin = QTime::fromString(ini.readString(QStringLiteral("memory"), QStringLiteral("TimeB"),
                                                         QStringLiteral("00:00:00")).trimmed(),
                                          QStringLiteral("HH:mm:ss"));
    // The pattern must match the one done() writes, or the text does not parse and the editor
    // keeps its time.
    const QTime end = QTime::fromString(ini.readString(QStringLiteral("memory"), QStringLiteral("TimeE")).trimmed(),
                                        QStringLiteral("HH:mm:ss"));
    // a text that is no time leaves its editor as it is
    if (begin.isValid()) m_timeBegin->setTime(begin);
    if (end.isValid()) m_timeEnd->setTime(end);
    // a business day that runs past midnight ends the next day
    if (m_timeBegin->time() > m_timeEnd->time()) m_dateEnd->setDate(m_dateBegin->date().addDays(1));
}

// accept(), reject() and closing the window all pass through done() in QDialog, so saving here
// covers each way out, whatever the result.
void QueryHub::done(int result)
{
    IniFile ini = openIni();
    ini.writeValues({{QStringLiteral("memory"), QStringLiteral("TimeB"), m_timeBegin->time().toString(QStringLiteral("HH:mm:ss"))},
                     {QStringLiteral("memory"), QStringLiteral("TimeE"), m_timeEnd->time().toString(QStringLiteral("HH:mm:ss"))}});
    QDialog::done(result);
}

} // namespace lume::desk::queries
