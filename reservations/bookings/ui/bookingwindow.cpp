// The reservation window.
#include "reservations/bookings/ui/bookingwindow.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/ui/listwindow.h"
#include "foundation/ui/rowsmodel.h"
#include "foundation/ui/widgetparts.h"
#include "reservations/bookings/confirmation.h"

namespace lume::reservations {

namespace {

// Builds the reservation dialog and moves one BookingDraft through it: fill() spreads the draft
// over the controls and members, and draft() gathers them again when save() needs them. What has
// no control of its own, such as the booking number and the loaded rows, rides along in members
// unchanged by typing. Leaving the phone field may replace the customer number and load that
// customer's history, while deleting a room edits only the list in memory. The database is written
// solely by save(), which keeps the window open with the focus on the offending field when the
// booking is not accepted.
QLineEdit* lineEdit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

} // namespace

// Keeps a reference to `run`, not a copy, so the caller's RunValues must outlive the window. The
// order inside matters: controls and both models are created first, then the signals are
// connected, and fill() comes last because it writes to nearly all of them.
BookingWindow::BookingWindow(const RunValues& run, const BookingDraft& draft, QWidget* parent)
    : QDialog(parent), m_run(run)
{
    setObjectName(QStringLiteral("TFaddYd"));
    setWindowTitle(draft.modify ? QStringLiteral("修改预订") : QStringLiteral("增加预订"));
    // The window deletes itself once closed, so it has to be created with new, and a pointer kept
    // by the opener dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* form = new QFormLayout;
    m_phone = lineEdit("EdtLxdh", this);
    m_name = lineEdit("EdtKhxm", this);
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("DateYdrq"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_time = lineEdit("EdtYdsj", this);
    // The mask admits digits only but checks no range: 99:99 fits it. Blanks are dropped from
    // text(), so a half-typed 12:0_ reads as "12:0" and an untouched field as ":", not as an empty
    // string.
    m_time->setInputMask(QStringLiteral("99:99;_"));
    m_hold = new QComboBox(this);
    m_hold->setObjectName(QStringLiteral("CmbBlsc"));
    // The list only offers common values; any text can be typed, so draft() may pass on a hold
    // that is empty or not a number.
    m_hold->setEditable(true);
    m_hold->addItems({QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("60")});
    m_hold->setCurrentText(QStringLiteral("20"));
    m_male = new QRadioButton(QStringLiteral("男"), this);
    m_male->setObjectName(QStringLiteral("RbMale"));
    m_female = new QRadioButton(QStringLiteral("女"), this);
    m_female->setObjectName(QStringLiteral("RbFemale"));
    // Both radio buttons have this window as parent, which makes them exclusive: checking one
    // unchecks the other. That is why the code elsewhere only ever checks a button and never
    // clears one.
    m_male->setChecked(true);
    m_days = lineEdit("EdtYzts", this);
    m_sales = lineEdit("EdtYxyg", this);
    m_deposit = amountBox("EdtYdyj", this);
    m_remark = lineEdit("EdtBz", this);

    auto* phoneRow = new QHBoxLayout;
    phoneRow->addWidget(m_phone);
    phoneRow->addWidget(new QLabel(QStringLiteral("(唯一)"), this));
    form->addRow(QStringLiteral("联系电话"), phoneRow);
    form->addRow(QStringLiteral("客户姓名"), m_name);
    auto* when = new QHBoxLayout;
    when->addWidget(m_date);
    when->addWidget(m_time);
    form->addRow(QStringLiteral("预抵时间"), when);
    auto* hold = new QHBoxLayout;
    hold->addWidget(m_hold);
    hold->addWidget(new QLabel(QStringLiteral("分钟"), this));
    form->addRow(QStringLiteral("保留时长"), hold);
    auto* sex = new QHBoxLayout;
    sex->addWidget(m_male);
    sex->addWidget(m_female);
    form->addRow(QStringLiteral("性    别"), sex);
    form->addRow(QStringLiteral("预住天数"), m_days);
    form->addRow(QStringLiteral("营销员工"), m_sales);
    form->addRow(QStringLiteral("预订押金"), m_deposit);
    form->addRow(QStringLiteral("备注信息"), m_remark);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    auto* roomsPage = new QWidget(m_tabs);
    auto* roomsLayout = new QVBoxLayout(roomsPage);
    // These field names are the ones showRooms() puts into its rows; a column renamed here has to
    // be renamed there too.
    m_roomsModel = new RowsModel({{QStringLiteral("Ydzt_ctid"), QStringLiteral("房间编号")},
                                  {QStringLiteral("Ydzt_ctmc"), QStringLiteral("房间名称")},
                                  {QStringLiteral("Ctlx_mc"), QStringLiteral("房间类型")},
                                  {QStringLiteral("Ctlx_rs"), QStringLiteral("容纳人数")}},
                                 this);
    m_roomsGrid = addListGrid(roomsPage, QStringLiteral("GridRooms"), m_roomsModel);
    roomsLayout->addWidget(m_roomsGrid);
    auto* deleteRoomButton = namedButton("BtnDeleteRoom", QStringLiteral("删除房间"), roomsPage);
    roomsLayout->addWidget(deleteRoomButton);
    m_tabs->addTab(roomsPage, QStringLiteral("预订桌台选择"));
    m_historyModel = new RowsModel({{QStringLiteral("Ydjl_Bh"), QStringLiteral("预订单号")},
                                    {QStringLiteral("Ydjl_khmc"), QStringLiteral("姓名/单位")},
                                    {QStringLiteral("Ydjl_dh"), QStringLiteral("联系电话")},
                                    {QStringLiteral("Ydjl_Ydsj"), QStringLiteral("预抵时间")},
                                    {QStringLiteral("Ydjl_Ycsj"), QStringLiteral("保留（分钟）")},
                                    {QStringLiteral("Ydjl_yj"), QStringLiteral("预订押金"), ColumnFormat::Amount},
                                    {QStringLiteral("Ydjl_bz"), QStringLiteral("备注信息")},
                                    {QStringLiteral("Ydjl_ctzt"), QStringLiteral("状态")},
                                    {QStringLiteral("Ydjl_ctid"), QStringLiteral("房间号")},
                                    {QStringLiteral("Ydjl_ctmc"), QStringLiteral("房间名称")}},
                                   this);
    auto* historyPage = new QWidget(m_tabs);
    auto* historyLayout = new QVBoxLayout(historyPage);
    historyLayout->addWidget(addListGrid(historyPage, QStringLiteral("GridHistory"), m_historyModel));
    m_tabs->addTab(historyPage, QStringLiteral("历史预订信息"));

    auto* saveButton = keyOnlyButton("BtnSave", QStringLiteral("保存[F9]"), this);
    auto* cancelButton = keyOnlyButton("BtnCancel", QStringLiteral("取消[ESC]"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);

    auto* top = new QHBoxLayout;
    top->addLayout(form);
    // The stretch of 1 gives extra width to the tabs, while the form keeps its natural size.
    top->addWidget(m_tabs, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(deleteRoomButton, &QPushButton::clicked, this, [this] { deleteRoom(); });
    // editingFinished comes from the user pressing Enter or leaving the field, not from setText(),
    // so fill() puts in a phone without starting a look-up that could overwrite the loaded name.
    connect(m_phone, &QLineEdit::editingFinished, this, [this] { lookUpPhone(); });
    auto* enter = new EnterMovesOn(this);
    // The order of the list is the order of the form, ending at the save button. A new input has
    // to be inserted at its place here as well as in the layout.
    enter->chain({m_phone, m_name, m_date, m_time, m_hold, m_male, m_days, m_sales, m_deposit, m_remark, saveButton});

    fill(draft);
    m_tabs->setCurrentIndex(0);
}

// Takes over the draft's hidden values first, then shows the rest. m_rooms must be set before
// showRooms(), which reads the member and not the draft.
void BookingWindow::fill(const BookingDraft& d)
{
    m_modify = d.modify;
    m_bookingNo = d.bookingNo;
    m_customerNo = d.customerNo;
    m_rooms = d.rooms;
    m_loadedRows = d.loaded;
    m_phone->setText(d.phone);
    m_name->setText(d.name);
    // QDateEdit cannot show an invalid date, so a draft without one starts at today, taken from
    // Clock so that a set clock applies here too.
    m_date->setDate(d.date.isValid() ? d.date : Clock::today());
    m_time->setText(d.time);
    // An empty hold leaves the constructor's preset of 20 standing.
    if (!d.hold.isEmpty()) m_hold->setCurrentText(d.hold);
    (d.sex == u"女" ? m_female : m_male)->setChecked(true);
    m_days->setText(d.days);
    m_sales->setText(d.salesStaff);
    m_deposit->setText(d.deposit);
    m_remark->setText(d.remark);
    showRooms();
}

// Rebuilds the whole grid from m_rooms, one row per room in list order. deleteRoom() depends on
// that order, because it uses the grid's row as an index into m_rooms.
void BookingWindow::showRooms()
{
    ResultRows rows;
    rows.fields = {QStringLiteral("Ydzt_ctid"), QStringLiteral("Ydzt_ctmc"), QStringLiteral("Ctlx_mc"), QStringLiteral("Ctlx_rs")};
    // Maps a type code to its name and capacity, so the types are read once instead of once per
    // room. If the read fails the map stays empty, and value() then yields empty strings: the
    // rooms still appear, just without type and capacity. A code not in the table shows the same
    // way.
    QHash<QString, QPair<QString, QString>> types;
    try {
        const ResultRows t = readRows(m_run.db, QStringLiteral("select Ctlx_bh,Ctlx_mc,Ctlx_rs from ctlxkf"));
        for (int i = 0; i < t.size(); ++i) types.insert(t.rows[i].value(0).toString(), {t.rows[i].value(1).toString(), t.rows[i].value(2).toString()});
    } catch (const DbError&) {
    }
    for (const BookingRoom& r : m_rooms)
        rows.rows << QVariantList{r.room, r.name, types.value(r.typeCode).first, types.value(r.typeCode).second};
    m_roomsModel->setRows(rows);
}

// Returns the texts as typed, untrimmed and unchecked; judging them is left to saveBooking(). The
// customer number is the one from the opening draft unless lookUpPhone() has found another since.
BookingDraft BookingWindow::draft() const
{
    BookingDraft d;
    d.modify = m_modify;
    d.bookingNo = m_bookingNo;
    d.customerNo = m_customerNo;
    d.phone = m_phone->text();
    d.name = m_name->text();
    d.sex = m_female->isChecked() ? QStringLiteral("女") : QStringLiteral("男");
    d.date = m_date->date();
    d.time = m_time->text();
    d.hold = m_hold->currentText();
    d.days = m_days->text();
    d.deposit = m_deposit->text();
    d.salesStaff = m_sales->text();
    d.remark = m_remark->text();
    d.rooms = m_rooms;
    d.loaded = m_loadedRows;
    return d;
}

// On a match the name and sex on the form are overwritten with the registered ones, even if the
// user had typed others. A sex other than 男 selects the female button.
void BookingWindow::lookUpPhone()
{
    const auto match = customerByPhone(m_run, m_phone->text());
    if (!match) return;
    m_customerNo = match->number;
    m_name->setText(match->name);
    (match->sex == u"男" ? m_male : m_female)->setChecked(true);
    try {
        m_historyModel->setRows(readRows(m_run.db, QStringLiteral("select * from Ydjlkf where Ydjl_khbh=:a1 order by Ydjl_djrq desc,Ydjl_Bh"),
                                         {match->number}));
    } catch (const DbError&) {
        // Clears the grid so that the history of a customer found earlier does not stay beside the
        // new name.
        m_historyModel->clear();
    }
}

void BookingWindow::deleteRoom()
{
    const int row = m_roomsGrid->currentIndex().row();
    // With no current cell the row is -1, so the click does nothing. The upper bound keeps
    // removeAt() inside the list.
    if (row < 0 || row >= m_rooms.size()) return;
    m_rooms.removeAt(row);
    showRooms();
}

// Puts the user where the correction is needed. Rooms have no input field, so their case brings
// the first tab forward instead, and None leaves the focus alone.
void BookingWindow::focusOn(DraftField field)
{
    switch (field) {
    case DraftField::Name: m_name->setFocus(); break;
    case DraftField::Phone: m_phone->setFocus(); break;
    case DraftField::Date: m_date->setFocus(); break;
    case DraftField::Time: m_time->setFocus(); break;
    case DraftField::Rooms: m_tabs->setCurrentIndex(0); break;
    case DraftField::Hold: m_hold->setFocus(); break;
    case DraftField::Days: m_days->setFocus(); break;
    case DraftField::SalesStaff: m_sales->setFocus(); break;
    case DraftField::Deposit: m_deposit->setFocus(); break;
    case DraftField::Remark: m_remark->setFocus(); break;
    case DraftField::None: break;
    }
}

// Returns true only after the booking is stored and the dialog accepted. On failure nothing on the
// form is changed, so the user can correct it and save again.
bool BookingWindow::save()
{
    const BookingDraft d = draft();
    const SaveOutcome out = saveBooking(m_run, d);
    if (!out.ok()) {
        if (out.result == SaveOutcome::Failed) showError(out.message);
        else showInfo(out.message);
        focusOn(out.focus);
        return false;
    }
    // The booking is already written from `d` at this point; these lines only bring the form in
    // line, so an emptied hold shows 0, empty days 1 and an empty deposit 0.
    if (m_hold->currentText().trimmed().isEmpty()) m_hold->setCurrentText(QStringLiteral("0"));
    if (m_days->text().trimmed().isEmpty()) m_days->setText(QStringLiteral("1"));
    if (m_deposit->text().trimmed().isEmpty()) m_deposit->setText(QStringLiteral("0"));
    m_bookingNo = out.bookingNo;
    m_customerNo = out.customerNo;
    showInfo(QStringLiteral("保存成功！"));
    // The text goes out after the commit; its answer is shown whenever it comes.
    sendConfirmation(m_run, d.phone, confirmationText(d.date, d.time, m_run.sms), QCoreApplication::instance(),
                     [](const ConfirmationResult& r) {
                         if (r.kind == ConfirmationResult::BadMobile) showInfo(r.message);
                         else if (r.kind == ConfirmationResult::Failed) showWarning(r.message);
                     });
    // The order counts: the opener refreshes while the window still exists, and accept() then
    // closes it. The confirmation above is tied to the application object and its callback
    // captures nothing, because the answer may arrive after this window is deleted.
    if (onSaved) onSaved();
    accept();
    return true;
}

// F9 is consumed here whether or not the save succeeds; other keys go on to QDialog.
void BookingWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F9) {
        save();
        return;
    }
    QDialog::keyPressEvent(event);   // Esc rejects
}

} // namespace lume::reservations
