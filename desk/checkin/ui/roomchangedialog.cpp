// The room-change window (Tfthfj).
#include "desk/checkin/ui/roomchangedialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimeEdit>

#include "desk/checkin/staymoves.h"
#include "desk/checkin/stayview.h"
#include "desk/checkin/ui/dialogparts.h"
#include "desk/checkin/ui/stayfacts.h"
#include "desk/domain/deskservices.h"
#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"
#include "foundation/ui/amountfield.h"

namespace lume::desk::checkin {

namespace {
// Moves a stay to another room, with the room field driving the rest of the form. The constructor
// reads the old room's stay and the billing plans; lookUp then accepts or refuses the entered
// room, fills in its list price and shows extra fields if its type differs. confirm passes through
// lookUp once more, hands the change to changeRoom and, on success, tells the desk's services
// before closing. The last accepted and last refused entries are remembered, so Enter, leaving the
// field and confirming can all call lookUp without repeating queries or messages.
QStringList roomChangeDiscounts()
{
    QStringList out{QStringLiteral("系统折扣"), QStringLiteral("不打折")};
    // Steps from 95 down to 5 in fives, which gives 19 entries. The number is padded to two
    // digits, so the last one reads "05折".
    for (int tenths = 95; tenths >= 5; tenths -= 5)
        out << QStringLiteral("%1折").arg(tenths, 2, 10, QChar(u'0'));
    out << QStringLiteral("免费");
    return out;
}

// Lists the names in the order of their codes. The constructor calls it under runGuarded, so a
// database error ends in a message there.
QStringList planNames(const QSqlDatabase& db)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select qtjf_mc from qtjf order by qtjf_bh"));
    QStringList out;
    while (q.next()) out << q.value(0).toString();
    return out;
}
} // namespace

struct RoomChangeDialog::Private {
    CheckInContext ctx;
    // Not owned: the services passed to the constructor must outlive the window, as confirm calls
    // them.
    const DeskServices* services = nullptr;
    StayView stay;
    QString lookedUp;        // the entry as last looked up
    QString refused;         // the entry last refused
    QLineEdit* roomEdit = nullptr;
    QLineEdit* priceEdit = nullptr;
    QComboBox* discountBox = nullptr;
    QComboBox* planBox = nullptr;
    QDateEdit* startDate = nullptr;
    QTimeEdit* startTime = nullptr;
    QLineEdit* remarkEdit = nullptr;
    QCheckBox* refundOldRoomBox = nullptr;
    QCheckBox* printBox = nullptr;
    QList<QWidget*> typeChange;   // shown only for a room of another type
};

RoomChangeDialog::RoomChangeDialog(const CheckInContext& ctx, const QString& room, const DeskServices& services,
                                   QWidget* parent)
    : QDialog(parent), d(new Private)
{
    d->ctx = ctx;
    d->services = &services;
    setObjectName(QStringLiteral("Tfthfj"));
    setWindowTitle(QStringLiteral("调换房间"));
    QStringList plans;
    // Both reads share one guard. If the stay cannot be read, the plans are not tried either, and
    // the window still opens with an empty stay and no plans.
    runGuarded([&] {
        d->stay = loadStayView(ctx.db, room);
        plans = planNames(ctx.db);
    });
    // Set after the read, which replaces the whole view, so that confirm has the old room even
    // when the read failed.
    d->stay.room = room;

    d->roomEdit = new QLineEdit(this);
    d->roomEdit->setObjectName(QStringLiteral("EtNewFh"));
    d->priceEdit = new QLineEdit(this);
    d->priceEdit->setObjectName(QStringLiteral("EtNewFj"));
    limitToAmount(d->priceEdit);
    d->discountBox = new QComboBox(this);
    d->discountBox->setObjectName(QStringLiteral("CbFjzk"));
    d->discountBox->addItems(roomChangeDiscounts());
    // findText gives -1 for an unknown name; qMax turns that into 0, the first entry "系统折扣". The
    // plan box below has no such fallback and stays blank when the name is not found.
    d->discountBox->setCurrentIndex(qMax(0, d->discountBox->findText(d->stay.rateName)));
    d->planBox = new QComboBox(this);
    d->planBox->setObjectName(QStringLiteral("CbJffs"));
    d->planBox->addItems(plans);
    d->planBox->setCurrentIndex(d->planBox->findText(d->stay.planName));
    // Charging for the new room is proposed from the stay's newest line, or from now when there is
    // none.
    const QDateTime from = d->stay.newestLine.isValid() ? d->stay.newestLine : Clock::now();
    d->startDate = new QDateEdit(from.date(), this);
    d->startDate->setObjectName(QStringLiteral("DtpQjrq"));
    d->startDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->startTime = new QTimeEdit(from.time(), this);
    d->startTime->setObjectName(QStringLiteral("DtpQjsj"));
    d->startTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    d->remarkEdit = new QLineEdit(this);
    d->remarkEdit->setObjectName(QStringLiteral("EtThsm"));
    d->refundOldRoomBox = new QCheckBox(QStringLiteral("退掉原房间的房费"), this);
    d->refundOldRoomBox->setObjectName(QStringLiteral("CheckTdyfjf"));
    d->printBox = new QCheckBox(QStringLiteral("打印换房信息"), this);
    d->printBox->setObjectName(QStringLiteral("CheckDyhf"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("新换房号"), d->roomEdit);
    auto* discountCaption = new QLabel(QStringLiteral("房价折扣"), this);
    form->addRow(discountCaption, d->discountBox);
    auto* planCaption = new QLabel(QStringLiteral("计费方式"), this);
    form->addRow(planCaption, d->planBox);
    form->addRow(QStringLiteral("新换房价"), d->priceEdit);
    auto* startCaption = new QLabel(QStringLiteral("新换房型费用起计时间"), this);
    auto* start = new QHBoxLayout;
    start->addWidget(d->startDate);
    start->addWidget(d->startTime);
    form->addRow(startCaption, start);
    form->addRow(QStringLiteral("换房说明"), d->remarkEdit);
    form->addRow(QString(), d->refundOldRoomBox);
    form->addRow(QString(), d->printBox);
    d->typeChange = {discountCaption, d->discountBox, planCaption, d->planBox, startCaption,
                     d->startDate, d->startTime, d->refundOldRoomBox};
    // Hidden until a lookup finds a room of another type. They are disabled as well, because the
    // Enter handler of the room field asks isEnabled to decide where the focus goes next.
    for (QWidget* w : d->typeChange) {
        w->hide();
        w->setEnabled(false);
    }

    QPushButton* ok = frameStayWindow(this, d->stay, true, form, [this] { confirm(); });

    // Enter moves on through the fields that show; hidden ones are skipped.
    // Enter in the room field looks the room up first and goes on only when
    // it is taken.
    auto* enter = new EnterMovesOn(this);
    enter->chain({d->discountBox, d->planBox, d->priceEdit, d->startDate, d->startTime, d->remarkEdit, ok});
    // A line edit emits returnPressed and then editingFinished on Enter, so a refused room is
    // looked up twice: first here, with the message, then by the handler below, which finds the
    // entry in refused and stays quiet.
    connect(d->roomEdit, &QLineEdit::returnPressed, this, [this] {
        if (d->roomEdit->text().trimmed().isEmpty() || !lookUp(true)) return;
        (d->discountBox->isEnabled() ? static_cast<QWidget*>(d->discountBox) : d->priceEdit)->setFocus();
    });
    // Leaving the field looks it up too; a refusal is told once.
    connect(d->roomEdit, &QLineEdit::editingFinished, this, [this] {
        if (!d->roomEdit->text().trimmed().isEmpty()) lookUp(false);
    });
    d->roomEdit->setFocus();
}

RoomChangeDialog::~RoomChangeDialog() { delete d; }

bool RoomChangeDialog::lookUp(bool tellAgain)
{
    const QString entry = d->roomEdit->text().trimmed();
    // An accepted entry is not looked up again, so a price the user has typed since is not
    // overwritten by the list price. An empty entry would match the initial empty value and pass,
    // which is why callers test for it first.
    if (entry == d->lookedUp) return true;
    if (entry == d->refused && !tellAgain) return false;
    NewRoom found;
    // A database error records the entry neither as accepted nor as refused.
    if (!runGuarded([&] { found = lookUpNewRoom(d->ctx.db, entry); })) return false;
    if (!found.outcome.ok) {
        // Forgetting the accepted room means that going back to it after a refusal queries it
        // afresh.
        d->lookedUp.clear();
        // Stored before the message is shown, so that an editingFinished arriving later for the
        // same text finds it already refused.
        d->refused = entry;
        tellOutcome(this, found.outcome);
        return false;
    }
    d->lookedUp = entry;
    d->refused.clear();
    d->priceEdit->setText(found.listPrice.toString());
    // For a room of the same type the extra fields disappear again, for instance after the user
    // first tried a room of another type.
    const bool otherType = found.typeCode != d->stay.typeCode;
    for (QWidget* w : d->typeChange) {
        w->setVisible(otherType);
        w->setEnabled(otherType);
    }
    // Set in both directions because confirm reads this box even while it is hidden; a tick left
    // from an earlier entry would otherwise go into the change.
    d->refundOldRoomBox->setChecked(otherType);
    return true;
}

void RoomChangeDialog::confirm()
{
    if (d->roomEdit->text().trimmed().isEmpty()) {
        tellOutcome(this, Outcome::refuse(QStringLiteral("info"), QStringLiteral("请输入要调换到的房间号！"),
                                          QStringLiteral("EtNewFh")));
        return;
    }
    // Returns at once if the entry was already accepted. Otherwise it is looked up now, and a
    // refusal is shown again even if the user has seen it.
    if (!lookUp(true)) return;
    RoomChange c;
    c.oldRoom = d->stay.room;
    c.newRoom = d->roomEdit->text();
    c.price = d->priceEdit->text();
    c.chargeFrom = QDateTime(d->startDate->date(), d->startTime->time());
    c.returnOldCharge = d->refundOldRoomBox->isChecked();
    const Outcome o = changeRoom(d->ctx, c);
    if (!o.ok) {
        tellOutcome(this, o);
        // When the room is what was refused, its text is selected so that typing replaces it.
        if (o.focus == d->roomEdit->objectName()) d->roomEdit->selectAll();
        return;
    }
    // Reached after a successful change only, so a refused one leaves the board alone and the
    // window open.
    d->services->refresh();
    d->services->changed();
    accept();
}

} // namespace lume::desk::checkin
