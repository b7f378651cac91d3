// The business-data maintenance window.
#include "desk/settings/ui/datamaintenancewindow.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "desk/domain/session.h"
#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/ui/widgetparts.h"

namespace lume::desk::settings {

namespace {

// Lets the user pick business or master data to delete, one tab for each, and runs the deletion
// after a confirmation. The constructor builds both tabs and links the check boxes that exclude
// each other. On confirming, the ticks and periods are copied into a choice object, which goes
// with the session's database and account to clearBusinessData or clearMasterData. Both routes end
// in cleared() on success and in a message otherwise. The periods live in two parallel arrays
// whose order is set by the order in which the groups are built.
QCheckBox* option(const char* name, const char* caption, QWidget* parent)
{
    auto* c = new QCheckBox(QString::fromUtf8(caption), parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

// Ticking one option of a pair unticks the other.
void excludeEachOther(QCheckBox* a, QCheckBox* b, bool both)
{
    // clicked fires for the user's action but not for setChecked, so unticking the other box
    // cannot set off its handler in turn.
    QObject::connect(a, &QCheckBox::clicked, b, [b](bool on) {
        if (on) b->setChecked(false);
    });
    // With false only a acts on b: ticking b leaves a as it was.
    if (both)
        QObject::connect(b, &QCheckBox::clicked, a, [a](bool on) {
            if (on) a->setChecked(false);
        });
}

const QString kCaption = QStringLiteral("系统设置");

} // namespace

DataMaintenanceWindow::DataMaintenanceWindow(Session& session, QWidget* parent, DeskServices services)
    : QDialog(parent), m_session(session), m_services(std::move(services))
{
    setObjectName(QStringLiteral("Tfdata"));
    setWindowTitle(QStringLiteral("营业数据维护"));
    auto* v = new QVBoxLayout(this);
    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));
    v->addWidget(pages);

    // Every period starts as the whole of yesterday, its end included to the second.
    const QDate today = Clock::now().date();
    // Created without a parent; addTab later hands the page to the tab widget, which then owns it.
    // The second page works the same way.
    auto* business = new QWidget;
    auto* bv = new QVBoxLayout(business);
    // Runs on across all groups, two slots for each period. Five groups use slots 0 to 9.
    int next = 0;
    // Adds one "from - to" row and fills the next two slots of dates and times, the start in the
    // even slot and the end in the odd one.
    auto periodRow = [&](QGridLayout* g, int row) {
        auto* h = new QHBoxLayout;
        for (int k = 0; k < 2; ++k) {
            const int i = next++;
            dates[i] = new QDateEdit(today.addDays(-1), business);
            // Names count from 1 while slots count from 0: the second group has slots 2 and 3 and
            // the names date3 and date4.
            dates[i]->setObjectName(QStringLiteral("date%1").arg(i + 1));
            dates[i]->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            dates[i]->setCalendarPopup(true);
            // Opened on the 10th, a period therefore runs from the 9th at 00:00:00 to the 9th at
            // 23:59:59.
            times[i] = new QTimeEdit(k == 0 ? QTime(0, 0, 0) : QTime(23, 59, 59), business);
            times[i]->setObjectName(QStringLiteral("time%1").arg(i + 1));
            times[i]->setDisplayFormat(QStringLiteral("HH:mm:ss"));
            h->addWidget(dates[i]);
            h->addWidget(times[i]);
            if (k == 0) h->addWidget(new QLabel(QStringLiteral("至"), business));
        }
        g->addLayout(h, row, 1);
    };
    // Puts the first option on the top row, with the extra widget beside it if there is one, and
    // the second option on the row below next to its period. Each call uses up one period, even
    // though no index is passed.
    auto group = [&](const char* title, QCheckBox* first, QCheckBox* second, QWidget* extra) {
        auto* box = new QGroupBox(QString::fromUtf8(title), business);
        auto* g = new QGridLayout(box);
        g->addWidget(first, 0, 0);
        // Only the bill group passes a widget here, the field for the bill number.
        if (extra) g->addWidget(extra, 0, 1);
        g->addWidget(second, 1, 0);
        periodRow(g, 1);
        bv->addWidget(box);
    };
    allGuestsBox = option("check_khxx1", "删除来宾登记的所有个人信息", business);
    guestPeriodBox = option("check_khxx2", "删除一定时间段的客人信息", business);
    oneBillBox = option("check_kd1", "删除指定某一账单号的客账信息,账单号", business);
    billPeriodBox = option("check_kd2", "删除已结过账的一定时间段的客账信息", business);
    billEdit = new QLineEdit(business);
    billEdit->setObjectName(QStringLiteral("ezdh"));
    allHousekeepingBox = option("check_fw1", "删除房务中心中的所有信息", business);
    housekeepingPeriodBox = option("check_fw2", "删除房务中心指定时间段的信息", business);
    allBookingsBox = option("check_yd1", "删除所有客房预定信息", business);
    bookingPeriodBox = option("check_yd2", "删除指定时间段内的客房预定信息", business);
    allHandoversBox = option("check_jb1", "删除交班记录", business);
    handoverPeriodBox = option("check_jb2", "删除指定时间段的交班记录", business);
    // The order of these five calls numbers the periods: guests 0, bills 1, housekeeping 2,
    // bookings 3, handovers 4. businessChoice() uses those numbers, so moving a call without
    // changing them would delete by another group's dates.
    group("删除客人信息", allGuestsBox, guestPeriodBox, nullptr);
    group("删除客单信息", oneBillBox, billPeriodBox, billEdit);
    group("删除房务中心信息", allHousekeepingBox, housekeepingPeriodBox, nullptr);
    group("删除预定信息", allBookingsBox, bookingPeriodBox, nullptr);
    group("删除交班记录", allHandoversBox, handoverPeriodBox, nullptr);
    // Stands outside the groups and has no period; ticking it does not change the other boxes.
    allBusinessBox = option("check_all", "删除所有前台营业数据", business);
    bv->addWidget(allBusinessBox);
    auto* bb = new QHBoxLayout;
    clearBusinessButton = namedButton("Button1", QStringLiteral("确定 [F9]"), business);
    closeBusinessButton = namedButton("Button2", QStringLiteral("关闭 [Esc]"), business);
    bb->addStretch();
    bb->addWidget(clearBusinessButton);
    bb->addWidget(closeBusinessButton);
    bv->addLayout(bb);
    pages->addTab(business, QStringLiteral("初始化营业数据"));

    auto* master = new QWidget;
    auto* mv = new QVBoxLayout(master);
    auto* box = new QGroupBox(QStringLiteral("系统数据"), master);
    auto* xv = new QVBoxLayout(box);
    goodsBox = option("check_sp", "清空商品信息（包括物料、菜单、特价等商品相关信息、出品方案）", box);
    staffBox = option("check_yg", "清空员工信息", box);
    unitsBox = option("check_jj", "清空计价单位", box);
    timingBox = option("check_js", "清空计时设置", box);
    serviceFeeBox = option("check_fwf", "清空服务费设置", box);
    guestSourcesBox = option("check_kr", "清空客人来源", box);
    roomChangeReasonsBox = option("check_ly", "清空换房理由", box);
    roomsBox = option("check_kf", "清空客房设置、营业点设置", box);
    // Sets the order on the page only; masterChoice() reads each box by its member.
    for (QCheckBox* c :
         {goodsBox, staffBox, unitsBox, timingBox, serviceFeeBox, guestSourcesBox, roomChangeReasonsBox, roomsBox})
        xv->addWidget(c);
    mv->addWidget(box);
    auto* mb = new QHBoxLayout;
    clearMasterButton = namedButton("Button3", QStringLiteral("确定 [F9]"), master);
    closeMasterButton = namedButton("Button4", QStringLiteral("关闭 [Esc]"), master);
    mb->addStretch();
    mb->addWidget(clearMasterButton);
    mb->addWidget(closeMasterButton);
    mv->addLayout(mb);
    pages->addTab(master, QStringLiteral("初始化系统数据"));

    // Linked once all the boxes exist, since connect needs both ends.
    excludeEachOther(allGuestsBox, guestPeriodBox, true);
    excludeEachOther(oneBillBox, billPeriodBox, true);
    excludeEachOther(allHousekeepingBox, housekeepingPeriodBox, true);
    // One-way: ticking all bookings unticks the period, while ticking the period leaves the other
    // box alone.
    excludeEachOther(allBookingsBox, bookingPeriodBox, false);
    connect(clearBusinessButton, &QPushButton::clicked, this, &DataMaintenanceWindow::clearBusiness);
    connect(clearMasterButton, &QPushButton::clicked, this, &DataMaintenanceWindow::clearMaster);
    connect(closeBusinessButton, &QPushButton::clicked, this, &QDialog::close);
    connect(closeMasterButton, &QPushButton::clicked, this, &QDialog::close);
    pages->setCurrentIndex(0);
}

// Takes the group number in building order, 0 to 4, and does not check it. Group 1 gives i = 2, so
// the start comes from slot 2 and the end from slot 3.
Period DataMaintenanceWindow::period(int group) const
{
    const int i = group * 2;
    return Period{QDateTime(dates[i]->date(), times[i]->time()), QDateTime(dates[i + 1]->date(), times[i + 1]->time())};
}

// A snapshot of the first tab. The periods are copied whether or not their boxes are ticked; the
// tick travels separately in the matching "In" flag.
BusinessDataChoice DataMaintenanceWindow::businessChoice() const
{
    BusinessDataChoice c;
    c.everything = allBusinessBox->isChecked();
    c.allGuests = allGuestsBox->isChecked();
    c.guestsIn = guestPeriodBox->isChecked();
    c.guests = period(0);
    c.oneBill = oneBillBox->isChecked();
    // Trimmed in the same way as in the blank test of clearBusiness(), so both agree on what
    // counts as empty.
    c.bill = billEdit->text().trimmed();
    c.billsIn = billPeriodBox->isChecked();
    // The number is the position of the group call in the constructor, not a value stored with the
    // widgets.
    c.bills = period(1);
    c.allHousekeeping = allHousekeepingBox->isChecked();
    c.housekeepingIn = housekeepingPeriodBox->isChecked();
    c.housekeeping = period(2);
    c.allReservations = allBookingsBox->isChecked();
    c.reservationsIn = bookingPeriodBox->isChecked();
    c.reservations = period(3);
    c.allHandovers = allHandoversBox->isChecked();
    c.handoversIn = handoverPeriodBox->isChecked();
    c.handovers = period(4);
    return c;
}

// A snapshot of the second tab. Some members are named differently from their boxes: goodsBox sets
// catalogue and timingBox sets charging.
MasterDataChoice DataMaintenanceWindow::masterChoice() const
{
    MasterDataChoice c;
    c.catalogue = goodsBox->isChecked();
    c.staff = staffBox->isChecked();
    c.units = unitsBox->isChecked();
    c.charging = timingBox->isChecked();
    c.serviceFees = serviceFeeBox->isChecked();
    c.sources = guestSourcesBox->isChecked();
    c.reasons = roomChangeReasonsBox->isChecked();
    c.rooms = roomsBox->isChecked();
    return c;
}

void DataMaintenanceWindow::cleared()
{
    // Refreshes before the message is shown, so the refresh does not wait for the user to answer
    // it.
    m_services.refresh();
    showInfo(QStringLiteral("操作成功！"), kCaption);
}

void DataMaintenanceWindow::clearBusiness()
{
    // Has to happen before businessChoice() reads the field. A ticked bill option with a blank
    // number is sent as "*", and the user sees it in the field.
    if (oneBillBox->isChecked() && billEdit->text().trimmed().isEmpty()) billEdit->setText(QStringLiteral("*"));
    const BusinessDataChoice c = businessChoice();
    // With nothing chosen the success message appears straight away: no question is asked, no
    // deletion is run and no refresh is made.
    if (!c.any()) {
        showInfo(QStringLiteral("操作成功！"), kCaption);
        return;
    }
    // Asked after the choice has been taken, so what is deleted is what c holds. Any answer but
    // yes leaves the data as it is.
    if (!askYesNo(QStringLiteral("确定要删除所选的营业数据吗？删除后将无法恢复！"), kCaption, MsgNo)) return;
    // The actor carries the account code, the site code and the account itself from the session.
    const WriteOutcome out = clearBusinessData(
        m_session.db, c, MaintenanceActor{m_session.account.code, m_session.siteCode(), m_session.account});
    // Three endings: success refreshes and reports, a refusal with text is shown as information,
    // and anything else is shown as an error.
    if (out.ok())
        cleared();
    else if (!out.refusal.isEmpty())
        showInfo(out.refusal, kCaption);
    else
        showError(out.error, kCaption);
}

void DataMaintenanceWindow::clearMaster()
{
    const MasterDataChoice c = masterChoice();
    // The same shortcut as in clearBusiness(): an empty choice reports success without touching
    // the database.
    if (!c.any()) {
        showInfo(QStringLiteral("操作成功！"), kCaption);
        return;
    }
    if (!askYesNo(QStringLiteral("确定要清空所选的系统数据吗？清空后将无法恢复！"), kCaption, MsgNo)) return;
    // Filled in by clearMasterData through the pointer. It is separate from out.refusal, which
    // clearBusiness() reads instead.
    QString refusal;
    const WriteOutcome out =
        clearMasterData(m_session.db, c, MaintenanceActor{m_session.account.code, m_session.siteCode(), m_session.account}, {},
                        &refusal);
    // Here the result code, not the presence of a text, tells a refusal from an error.
    if (out.ok())
        cleared();
    else if (out.result == WriteOutcome::Refused)
        showInfo(refusal, kCaption);
    else
        showError(out.error, kCaption);
}

} // namespace lume::desk::settings
