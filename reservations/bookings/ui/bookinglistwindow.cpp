// The reservation list.
#include "reservations/bookings/ui/bookinglistwindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"

namespace lume::reservations {

// Lists bookings for a period, state and search text, and starts the actions on the selected one.
// The constructor wires the buttons and filters, and find() turns the filters into a search whose
// rows fill the model. Cancel and restore act on those loaded rows and then run find() again,
// while new and modify hand over to the openBooking callback. The run values are kept by
// reference, so they must outlive the window, which deletes itself on close and therefore has to
// be created with new.
BookingListWindow::BookingListWindow(const RunValues& run, QWidget* parent)
    : ListWindow(QStringLiteral("TFydxxgl"), QStringLiteral("预订信息管理"), parent), m_run(run)
{
    setAttribute(Qt::WA_DeleteOnClose);
    connect(addTopButton(QStringLiteral("BtnXzyd"), QStringLiteral("新增预订")), &QPushButton::clicked, this,
            &BookingListWindow::newBooking);
    connect(addTopButton(QStringLiteral("BtnQxyd"), QStringLiteral("取消预订")), &QPushButton::clicked, this,
            &BookingListWindow::cancelSelected);
    connect(addTopButton(QStringLiteral("BtnHfyd"), QStringLiteral("恢复预订")), &QPushButton::clicked, this,
            &BookingListWindow::restoreSelected);
    connect(addTopButton(QStringLiteral("BtnXgyd"), QStringLiteral("修改预订")), &QPushButton::clicked, this,
            &BookingListWindow::modifyBooking);
    connect(addTopButton(QStringLiteral("BtnDc"), QStringLiteral("导出")), &QPushButton::clicked, this,
            &BookingListWindow::exportList);
    topBar()->addStretch();
    addPeriod();
    m_state = addFilter<QComboBox>(QStringLiteral("预订状态："), QStringLiteral("CbxYdzt"));
    // The order matters: find() goes by index, 1 for booked, 2 for cancelled and anything else for
    // all.
    m_state->addItems({QStringLiteral("全部预订状态"), QStringLiteral("预订状态"), QStringLiteral("退订状态")});
    m_text = addFilter<QLineEdit>(QStringLiteral("姓名\\电话\\房间编号："), QStringLiteral("EtFind"));
    connect(m_text, &QLineEdit::returnPressed, this, &BookingListWindow::find);
    panel()->addStretch();
    // Ydjl_ztmc is filled by find() from the state code; a renamed key here must be renamed there
    // as well.
    m_model = new RowsModel({{QStringLiteral("Ydjl_Bh"), QStringLiteral("预订单号")},
                             {QStringLiteral("Ydjl_khmc"), QStringLiteral("姓名/单位")},
                             {QStringLiteral("Ydjl_dh"), QStringLiteral("联系电话")},
                             {QStringLiteral("Ydjl_Ydrq"), QStringLiteral("预订日期"), ColumnFormat::Date},
                             {QStringLiteral("Ydjl_Ydsj"), QStringLiteral("预抵时间")},
                             {QStringLiteral("Ydjl_Ycsj"), QStringLiteral("保留（分钟）")},
                             {QStringLiteral("Ydjl_yj"), QStringLiteral("预订押金"), ColumnFormat::AmountOrZero},
                             {QStringLiteral("Ydjl_bz"), QStringLiteral("备注信息")},
                             {QStringLiteral("Ydjl_ztmc"), QStringLiteral("状态")},
                             {QStringLiteral("Ydjl_ctid"), QStringLiteral("房间号")},
                             {QStringLiteral("Ydjl_ctmc"), QStringLiteral("房间名称")},
                             {QStringLiteral("Ydjl_xfje"), QStringLiteral("消费金额"), ColumnFormat::AmountOrZero}},
                            this);
    m_grid = addListGrid(this, QStringLiteral("cxGrid1"), m_model);
    body()->addWidget(m_grid, 1);
    setFindOnShow(true);
}

void BookingListWindow::find()
{
    // An index of -1, when nothing is chosen, also ends up as All.
    const StateFilter filter = m_state->currentIndex() == 1   ? StateFilter::Booked
                               : m_state->currentIndex() == 2 ? StateFilter::Cancelled
                                                              : StateFilter::All;
    const DayRange range = period().range();
    try {
        ResultRows rows = searchBookings(m_run, range, filter, m_text->text());
        // The field name and one value per row are appended together, so the new column sits at
        // the same position in the header and in each row.
        rows.fields << QStringLiteral("Ydjl_ztmc");
        for (int i = 0; i < rows.size(); ++i) rows.rows[i] << bookingStateText(rows.text(i, QStringLiteral("ydjl_ctzt")));
        m_model->setRows(rows);
    } catch (const DbError&) {
        // Rows of the previous search must not stay on screen under the new filters, so a database
        // error leaves an empty list.
        m_model->clear();
    }
}

// Returns -1 without a current row or when the index lies beyond the loaded rows; callers stop on
// a negative value before reading the model.
int BookingListWindow::selectedRow() const
{
    const int row = m_grid->currentIndex().row();
    return row >= 0 && row < m_model->rowCount() ? row : -1;
}

void BookingListWindow::newBooking()
{
    if (!checkRight(m_run, BookingRight::Add)) return;
    // Calling an empty std::function throws, so without a handler the button does nothing. The
    // empty string asks for a new booking.
    if (openBooking) openBooking(QString());
}

void BookingListWindow::modifyBooking()
{
    if (!checkRight(m_run, BookingRight::Modify)) return;
    const int row = selectedRow();
    if (row < 0) return;
    // Passes ydjl_pydbh, the key that cancel and restore use too, not the Ydjl_Bh value shown in
    // the grid.
    if (openBooking) openBooking(m_model->rows().text(row, QStringLiteral("ydjl_pydbh")));
}

void BookingListWindow::cancelSelected()
{
    if (!checkRight(m_run, BookingRight::Cancel)) return;
    const int row = selectedRow();
    if (row < 0) return;
    // Only state code 1 can be cancelled. The code is trimmed first, so "1 " with padding still
    // matches. It comes from the last search and may be out of date by now.
    if (m_model->rows().text(row, QStringLiteral("ydjl_ctzt")).trimmed() != u"1") {
        showInfo(kNotBookedState);
        return;
    }
    if (!ShowMessageKind(QStringLiteral("a"), QStringLiteral("确定要对选中预订记录进行【取消预订】操作吗？"))) return;
    const StateChange c = cancelBooking(m_run, m_model->rows().text(row, QStringLiteral("ydjl_pydbh")));
    if (!c.done) showInfo(c.message);
    // Runs after a refusal as well, so the grid shows the state now stored rather than the one the
    // click relied on.
    find();
}

// Mirrors cancelSelected() with state code 4 as the condition: right, selection, state, question,
// change, reload. Answering no leaves the booking and the list untouched.
void BookingListWindow::restoreSelected()
{
    if (!checkRight(m_run, BookingRight::Restore)) return;
    const int row = selectedRow();
    if (row < 0) return;
    if (m_model->rows().text(row, QStringLiteral("ydjl_ctzt")).trimmed() != u"4") {
        showInfo(kNotCancelledState);
        return;
    }
    if (!ShowMessageKind(QStringLiteral("a"), QStringLiteral("确定要对选中预订记录进行【恢复预订】操作吗？"))) return;
    const StateChange c = restoreBooking(m_run, m_model->rows().text(row, QStringLiteral("ydjl_pydbh")));
    if (!c.done) showInfo(c.message);
    find();
}

void BookingListWindow::exportList()
{
    // With no rows loaded, the export ends here and exportView is not called.
    if (m_model->rowCount() == 0) return;
    exportView(m_grid, QStringLiteral("宾客预订信息.xls"));
}

} // namespace lume::reservations
