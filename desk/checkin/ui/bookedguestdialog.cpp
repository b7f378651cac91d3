// The booked guest's arrival before the check-in window (TFydbkdj).
#include "desk/checkin/ui/bookedguestdialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "desk/checkin/arrival.h"
#include "desk/checkin/ui/dialogparts.h"

namespace lume::desk::checkin {

// Shows a booking's rooms for one date and slot and turns a press of 继续 into a decision on which
// rooms the check-in takes over. The constructor fills the labels and the grid and keeps the
// booking rows in Private; goOn hands them to decideArrival with the walk-in box and the rooms
// collected so far, and stores the answer. proceed() and rooms() read from Private, so a caller
// asks them after the dialog has finished and before it is destroyed.
struct BookedGuestDialog::Private {
    QSqlDatabase db;
    QList<BookingRow> booking;
    QList<ArrivalRoom> rooms;
    bool proceed = false;
    QCheckBox* walkInBox = nullptr;
};

BookedGuestDialog::BookedGuestDialog(const QSqlDatabase& db, const BookedGuestRequest& request,
                                     const QString& slotDate, const QString& slot,
                                     const QList<ArrivalRoom>& previous, QWidget* parent)
    : QDialog(parent), d(new Private)
{
    d->db = db;
    // The rooms of an earlier round are the starting value: goOn passes them to decideArrival, and
    // a dialog cancelled at once returns them unchanged.
    d->rooms = previous;
    setObjectName(QStringLiteral("TFydbkdj"));
    setWindowTitle(QStringLiteral("预订宾客开房"));

    auto* labels = new QGridLayout;
    int r = 0;
    // Caption and value share row r; the increment sits in the second addWidget, so the next call
    // starts a new row.
    auto add = [&](const char* name, const QString& caption, const QString& value) {
        auto* field = new QLabel(value, this);
        field->setObjectName(QLatin1String(name));
        labels->addWidget(new QLabel(caption, this), r, 0);
        labels->addWidget(field, r++, 1);
    };
    add("LblKhxm", QStringLiteral("客户姓名"), request.guestName);
    add("LblLxdh", QStringLiteral("联系电话"), request.phone);
    add("LblXb", QStringLiteral("客户性别"), request.sex);
    add("LblYxyg", QStringLiteral("营销员工"), request.salesStaff);
    add("LblBz", QStringLiteral("备注"), request.remark);
    add("LblYdyj", QStringLiteral("预订押金"), request.deposit);

    // Only the booking's rooms of this date and slot, each once.
    runGuarded([&] { d->booking = bookingOfSlot(db, request.bookingNo, slotDate, slot); });
    // A failed read leaves d->booking empty, and the dialog then opens with an empty grid.
    QTableView* grid = makeListGrid(this, QStringLiteral("DBGrid1"),
                                    {QStringLiteral("房间号"), QStringLiteral("房间类型"), QStringLiteral("桌台名称")},
                                    false);
    QList<QStringList> cells;
    for (const BookingRow& b : d->booking) cells << QStringList{b.room, b.typeName, b.roomName};
    fillGrid(grid, cells);
    // Each row still carries the third cell, so the cells stay in step with the headers although
    // the column is not shown.
    grid->setColumnHidden(2, true);

    d->walkInBox = new QCheckBox(QStringLiteral("非预订宾客到店开台"), this);
    d->walkInBox->setObjectName(QStringLiteral("CheckBox1"));
    auto* next = new QPushButton(QStringLiteral("继续"), this);
    next->setObjectName(QStringLiteral("BtnNext"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("BtnCancle"));
    // Without auto-default, Enter does not press a button of this dialog.
    for (QPushButton* b : {next, cancel}) b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(d->walkInBox);
    buttons->addStretch();
    buttons->addWidget(next);
    buttons->addWidget(cancel);

    auto* all = new QVBoxLayout(this);
    all->addLayout(labels);
    all->addWidget(grid, 1);
    all->addLayout(buttons);
    resize(420, 400);

    connect(next, &QPushButton::clicked, this, &BookedGuestDialog::goOn);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

BookedGuestDialog::~BookedGuestDialog() { delete d; }

bool BookedGuestDialog::proceed() const { return d->proceed; }

QList<ArrivalRoom> BookedGuestDialog::rooms() const { return d->rooms; }

void BookedGuestDialog::goOn()
{
    ArrivalDecision decision;
    // If the decision fails, neither the rooms nor the proceed flag changes and the dialog stays
    // open.
    if (!runGuarded([&] { decision = decideArrival(d->db, d->booking, d->walkInBox->isChecked(), d->rooms); }))
        return;
    // Stored before the proceed test, so a decision that does not go on still supplies the list
    // for the next press.
    d->rooms = decision.rooms;
    if (!decision.proceed) {
        tellOutcome(this, decision.outcome);
        return;
    }
    // Must be set before accept(), because the finished handler in checkincommands.cpp reads it
    // while accept() runs.
    d->proceed = true;
    accept();
}

} // namespace lume::desk::checkin
