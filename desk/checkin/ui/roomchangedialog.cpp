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
QStringList roomChangeDiscounts()
{
    QStringList out{QStringLiteral("系统折扣"), QStringLiteral("不打折")};
    for (int tenths = 95; tenths >= 5; tenths -= 5)
        out << QStringLiteral("%1折").arg(tenths, 2, 10, QChar(u'0'));
    out << QStringLiteral("免费");
    return out;
}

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
    const DeskServices* services = nullptr;
    StayView stay;
    QString lookedUp;        // the entry as last looked up
    QString refused;         // the entry last refused
    QLineEdit* EtNewFh = nullptr;
    QLineEdit* EtNewFj = nullptr;
    QComboBox* CbFjzk = nullptr;
    QComboBox* CbJffs = nullptr;
    QDateEdit* DtpQjrq = nullptr;
    QTimeEdit* DtpQjsj = nullptr;
    QLineEdit* EtThsm = nullptr;
    QCheckBox* CheckTdyfjf = nullptr;
    QCheckBox* CheckDyhf = nullptr;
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
    runGuarded([&] {
        d->stay = loadStayView(ctx.db, room);
        plans = planNames(ctx.db);
    });
    d->stay.room = room;

    d->EtNewFh = new QLineEdit(this);
    d->EtNewFh->setObjectName(QStringLiteral("EtNewFh"));
    d->EtNewFj = new QLineEdit(this);
    d->EtNewFj->setObjectName(QStringLiteral("EtNewFj"));
    limitToAmount(d->EtNewFj);
    d->CbFjzk = new QComboBox(this);
    d->CbFjzk->setObjectName(QStringLiteral("CbFjzk"));
    d->CbFjzk->addItems(roomChangeDiscounts());
    d->CbFjzk->setCurrentIndex(qMax(0, d->CbFjzk->findText(d->stay.rateName)));
    d->CbJffs = new QComboBox(this);
    d->CbJffs->setObjectName(QStringLiteral("CbJffs"));
    d->CbJffs->addItems(plans);
    d->CbJffs->setCurrentIndex(d->CbJffs->findText(d->stay.planName));
    const QDateTime from = d->stay.newestLine.isValid() ? d->stay.newestLine : Clock::now();
    d->DtpQjrq = new QDateEdit(from.date(), this);
    d->DtpQjrq->setObjectName(QStringLiteral("DtpQjrq"));
    d->DtpQjrq->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->DtpQjsj = new QTimeEdit(from.time(), this);
    d->DtpQjsj->setObjectName(QStringLiteral("DtpQjsj"));
    d->DtpQjsj->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    d->EtThsm = new QLineEdit(this);
    d->EtThsm->setObjectName(QStringLiteral("EtThsm"));
    d->CheckTdyfjf = new QCheckBox(QStringLiteral("退掉原房间的房费"), this);
    d->CheckTdyfjf->setObjectName(QStringLiteral("CheckTdyfjf"));
    d->CheckDyhf = new QCheckBox(QStringLiteral("打印换房信息"), this);
    d->CheckDyhf->setObjectName(QStringLiteral("CheckDyhf"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("新换房号"), d->EtNewFh);
    auto* discountCaption = new QLabel(QStringLiteral("房价折扣"), this);
    form->addRow(discountCaption, d->CbFjzk);
    auto* planCaption = new QLabel(QStringLiteral("计费方式"), this);
    form->addRow(planCaption, d->CbJffs);
    form->addRow(QStringLiteral("新换房价"), d->EtNewFj);
    auto* startCaption = new QLabel(QStringLiteral("新换房型费用起计时间"), this);
    auto* start = new QHBoxLayout;
    start->addWidget(d->DtpQjrq);
    start->addWidget(d->DtpQjsj);
    form->addRow(startCaption, start);
    form->addRow(QStringLiteral("换房说明"), d->EtThsm);
    form->addRow(QString(), d->CheckTdyfjf);
    form->addRow(QString(), d->CheckDyhf);
    d->typeChange = {discountCaption, d->CbFjzk, planCaption, d->CbJffs, startCaption,
                     d->DtpQjrq,      d->DtpQjsj, d->CheckTdyfjf};
    for (QWidget* w : d->typeChange) {
        w->hide();
        w->setEnabled(false);
    }

    QPushButton* ok = frameStayWindow(this, d->stay, true, form, [this] { confirm(); });

    // Enter moves on through the fields that show; hidden ones are skipped.
    // Enter in the room field looks the room up first and goes on only when
    // it is taken.
    auto* enter = new EnterMovesOn(this);
    enter->chain({d->CbFjzk, d->CbJffs, d->EtNewFj, d->DtpQjrq, d->DtpQjsj, d->EtThsm, ok});
    connect(d->EtNewFh, &QLineEdit::returnPressed, this, [this] {
        if (d->EtNewFh->text().trimmed().isEmpty() || !lookUp(true)) return;
        (d->CbFjzk->isEnabled() ? static_cast<QWidget*>(d->CbFjzk) : d->EtNewFj)->setFocus();
    });
    // Leaving the field looks it up too; a refusal is told once.
    connect(d->EtNewFh, &QLineEdit::editingFinished, this, [this] {
        if (!d->EtNewFh->text().trimmed().isEmpty()) lookUp(false);
    });
    d->EtNewFh->setFocus();
}

RoomChangeDialog::~RoomChangeDialog() { delete d; }

bool RoomChangeDialog::lookUp(bool tellAgain)
{
    const QString entry = d->EtNewFh->text().trimmed();
    if (entry == d->lookedUp) return true;
    if (entry == d->refused && !tellAgain) return false;
    NewRoom found;
    if (!runGuarded([&] { found = lookUpNewRoom(d->ctx.db, entry); })) return false;
    if (!found.outcome.ok) {
        d->lookedUp.clear();
        d->refused = entry;
        tellOutcome(this, found.outcome);
        return false;
    }
    d->lookedUp = entry;
    d->refused.clear();
    d->EtNewFj->setText(found.listPrice.toString());
    const bool otherType = found.typeCode != d->stay.typeCode;
    for (QWidget* w : d->typeChange) {
        w->setVisible(otherType);
        w->setEnabled(otherType);
    }
    d->CheckTdyfjf->setChecked(otherType);
    return true;
}

void RoomChangeDialog::confirm()
{
    if (d->EtNewFh->text().trimmed().isEmpty()) {
        tellOutcome(this, Outcome::refuse(QStringLiteral("info"), QStringLiteral("请输入要调换到的房间号！"),
                                          QStringLiteral("EtNewFh")));
        return;
    }
    if (!lookUp(true)) return;
    RoomChange c;
    c.oldRoom = d->stay.room;
    c.newRoom = d->EtNewFh->text();
    c.price = d->EtNewFj->text();
    c.chargeFrom = QDateTime(d->DtpQjrq->date(), d->DtpQjsj->time());
    c.returnOldCharge = d->CheckTdyfjf->isChecked();
    const Outcome o = changeRoom(d->ctx, c);
    if (!o.ok) {
        tellOutcome(this, o);
        if (o.focus == d->EtNewFh->objectName()) d->EtNewFh->selectAll();
        return;
    }
    d->services->refresh();
    d->services->changed();
    accept();
}

} // namespace lume::desk::checkin
