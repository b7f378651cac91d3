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

// Builds a window for taking or refunding a deposit on one room's stay, and hands what was entered
// to recordDeposit. The constructor loads the stay and the payment methods, fills the fields from
// them and wires the signals. While the window is open, the chosen direction drives the days
// field, and typed days drive the amount. Confirming gathers the fields into a DepositEntry; the
// services are notified and the window closes only if recording succeeds. Private holds the loaded
// stay and the input widgets that these steps share.
struct DepositDialog::Private {
    CheckInContext ctx;
    const DeskServices* services = nullptr;
    StayView stay;
    QRadioButton* takeButton = nullptr;
    QRadioButton* refundButton = nullptr;
    QLineEdit* daysEdit = nullptr;
    QComboBox* methodBox = nullptr;
    QLineEdit* amountEdit = nullptr;
    QLineEdit* remarkEdit = nullptr;
};

DepositDialog::DepositDialog(const CheckInContext& ctx, const QString& room, const DeskServices& services,
                             QWidget* parent)
    : QDialog(parent), d(new Private)
{
    d->ctx = ctx;
    // Only the address is kept, so the caller's DeskServices must outlive this window.
    d->services = &services;
    setObjectName(QStringLiteral("Tfxzsf"));
    setWindowTitle(QStringLiteral("续住收费"));
    QStringList methods;
    runGuarded([&] {
        d->stay = loadStayView(ctx.db, room);
        methods = depositPaymentMethods(ctx.db);
    });
    // Set after the guarded load, which replaces the whole stay, so the entry carries the
    // requested room whatever the load left there.
    d->stay.room = room;

    auto* companions = new QLabel(QStringLiteral("换过的房间"), this);
    companions->setObjectName(QStringLiteral("LblTxkf"));

    d->takeButton = new QRadioButton(QStringLiteral("收押金"), this);
    d->takeButton->setObjectName(QStringLiteral("RbSyj"));
    d->takeButton->setChecked(true);
    d->refundButton = new QRadioButton(QStringLiteral("退押金"), this);
    d->refundButton->setObjectName(QStringLiteral("RbTyj"));
    auto* direction = new QHBoxLayout;
    direction->addWidget(d->takeButton);
    direction->addWidget(d->refundButton);
    direction->addStretch();

    // The pattern also accepts an empty field, so the days can reach depositForDays and
    // recordDeposit as an empty string.
    const auto digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    d->daysEdit = new QLineEdit(QStringLiteral("1"), this);
    d->daysEdit->setObjectName(QStringLiteral("EtXzts"));
    d->daysEdit->setValidator(digits);
    d->methodBox = new QComboBox(this);
    d->methodBox->setObjectName(QStringLiteral("CbFkfs"));
    d->methodBox->addItems(methods);
    d->amountEdit = new QLineEdit(d->stay.typeDeposit.toString(), this);
    d->amountEdit->setObjectName(QStringLiteral("EtSkje"));
    limitToAmount(d->amountEdit);
    d->remarkEdit = new QLineEdit(this);
    d->remarkEdit->setObjectName(QStringLiteral("EtSksm"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("同行客房"), companions);
    form->addRow(QString(), direction);
    form->addRow(QStringLiteral("续住天数"), d->daysEdit);
    form->addRow(QStringLiteral("收款方式"), d->methodBox);
    form->addRow(QStringLiteral("收款金额"), d->amountEdit);
    form->addRow(QStringLiteral("收款说明"), d->remarkEdit);

    QPushButton* ok = frameStayWindow(this, d->stay, false, form, [this] { confirm(); });

    auto* enter = new EnterMovesOn(this);
    enter->chain({d->methodBox, d->daysEdit, d->amountEdit, d->remarkEdit, ok});

    // The two buttons share a parent and exclude each other, so this one's toggled signal reports
    // a switch either way.
    connect(d->takeButton, &QRadioButton::toggled, this, &DepositDialog::directionChanged);
    // Only the operator's own change of the days offers a new amount.
    connect(d->daysEdit, &QLineEdit::textEdited, this, [this](const QString& days) {
        d->amountEdit->setText(depositForDays(d->stay.typeDeposit, days).toString());
    });
    d->methodBox->setFocus();
}

// Frees only the struct; the widgets it points to belong to Qt's parent tree and go with the
// dialog.
DepositDialog::~DepositDialog() { delete d; }

void DepositDialog::directionChanged()
{
    const bool take = d->takeButton->isChecked();
    d->daysEdit->setEnabled(take);
    // setText does not emit textEdited, so the amount stays as it was. After typing 3 days,
    // switching to refund shows 0, and switching back shows 1, not 3.
    d->daysEdit->setText(take ? QStringLiteral("1") : QStringLiteral("0"));
}

void DepositDialog::confirm()
{
    DepositEntry e;
    e.stayKey = d->stay.stayKey;
    e.room = d->stay.room;
    e.take = d->takeButton->isChecked();
    e.days = d->daysEdit->text();
    e.method = d->methodBox->currentText();
    e.amount = d->amountEdit->text();
    e.remark = d->remarkEdit->text();
    const Outcome o = recordDeposit(d->ctx, e);
    // On failure the window stays open with its fields intact, so the operator can correct them
    // and confirm again.
    if (!o.ok) {
        tellOutcome(this, o);
        return;
    }
    d->services->refresh();
    d->services->changed();
    accept();
}

} // namespace lume::desk::checkin
