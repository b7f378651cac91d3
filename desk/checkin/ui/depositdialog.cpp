// The deposit window (Tfxzsf).
#include "desk/checkin/ui/depositdialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

#include "desk/checkin/deposits.h"
#include "desk/checkin/stayview.h"
#include "desk/checkin/ui/dialogparts.h"
#include "desk/checkin/ui/stayfacts.h"
#include "desk/domain/deskservices.h"
#include "foundation/ui/amountfield.h"

namespace lume::desk::checkin {

struct DepositDialog::Private {
    CheckInContext ctx;
    const DeskServices* services = nullptr;
    StayView stay;
    QRadioButton* RbSyj = nullptr;
    QRadioButton* RbTyj = nullptr;
    QLineEdit* EtXzts = nullptr;
    QComboBox* CbFkfs = nullptr;
    QLineEdit* EtSkje = nullptr;
    QLineEdit* EtSksm = nullptr;
};

DepositDialog::DepositDialog(const CheckInContext& ctx, const QString& room, const DeskServices& services,
                             QWidget* parent)
    : QDialog(parent), d(new Private)
{
    d->ctx = ctx;
    d->services = &services;
    setObjectName(QStringLiteral("Tfxzsf"));
    setWindowTitle(QStringLiteral("续住收费"));
    QStringList methods;
    runGuarded([&] {
        d->stay = loadStayView(ctx.db, room);
        methods = depositPaymentMethods(ctx.db);
    });
    d->stay.room = room;

    auto* companions = new QLabel(QStringLiteral("换过的房间"), this);
    companions->setObjectName(QStringLiteral("LblTxkf"));

    d->RbSyj = new QRadioButton(QStringLiteral("收押金"), this);
    d->RbSyj->setObjectName(QStringLiteral("RbSyj"));
    d->RbSyj->setChecked(true);
    d->RbTyj = new QRadioButton(QStringLiteral("退押金"), this);
    d->RbTyj->setObjectName(QStringLiteral("RbTyj"));
    auto* direction = new QHBoxLayout;
    direction->addWidget(d->RbSyj);
    direction->addWidget(d->RbTyj);
    direction->addStretch();

    const auto digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    d->EtXzts = new QLineEdit(QStringLiteral("1"), this);
    d->EtXzts->setObjectName(QStringLiteral("EtXzts"));
    d->EtXzts->setValidator(digits);
    d->CbFkfs = new QComboBox(this);
    d->CbFkfs->setObjectName(QStringLiteral("CbFkfs"));
    d->CbFkfs->addItems(methods);
    d->EtSkje = new QLineEdit(d->stay.typeDeposit.toString(), this);
    d->EtSkje->setObjectName(QStringLiteral("EtSkje"));
    limitToAmount(d->EtSkje);
    d->EtSksm = new QLineEdit(this);
    d->EtSksm->setObjectName(QStringLiteral("EtSksm"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("同行客房"), companions);
    form->addRow(QString(), direction);
    form->addRow(QStringLiteral("续住天数"), d->EtXzts);
    form->addRow(QStringLiteral("收款方式"), d->CbFkfs);
    form->addRow(QStringLiteral("收款金额"), d->EtSkje);
    form->addRow(QStringLiteral("收款说明"), d->EtSksm);

    QPushButton* ok = frameStayWindow(this, d->stay, false, form, [this] { confirm(); });

    auto* enter = new EnterMovesOn(this);
    enter->chain({d->CbFkfs, d->EtXzts, d->EtSkje, d->EtSksm, ok});

    connect(d->RbSyj, &QRadioButton::toggled, this, &DepositDialog::directionChanged);
    // Only the operator's own change of the days offers a new amount.
    connect(d->EtXzts, &QLineEdit::textEdited, this, [this](const QString& days) {
        d->EtSkje->setText(depositForDays(d->stay.typeDeposit, days).toString());
    });
    d->CbFkfs->setFocus();
}

DepositDialog::~DepositDialog() { delete d; }

void DepositDialog::directionChanged()
{
    const bool take = d->RbSyj->isChecked();
    d->EtXzts->setEnabled(take);
    d->EtXzts->setText(take ? QStringLiteral("1") : QStringLiteral("0"));
}

void DepositDialog::confirm()
{
    DepositEntry e;
    e.stayKey = d->stay.stayKey;
    e.room = d->stay.room;
    e.take = d->RbSyj->isChecked();
    e.days = d->EtXzts->text();
    e.method = d->CbFkfs->currentText();
    e.amount = d->EtSkje->text();
    e.remark = d->EtSksm->text();
    const Outcome o = recordDeposit(d->ctx, e);
    if (!o.ok) {
        tellOutcome(this, o);
        return;
    }
    d->services->refresh();
    d->services->changed();
    accept();
}

} // namespace lume::desk::checkin
