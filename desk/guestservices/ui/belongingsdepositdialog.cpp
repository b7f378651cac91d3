// The belongings deposit dialog.
#include "desk/guestservices/ui/belongingsdepositdialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "desk/domain/session.h"
#include "desk/guestservices/storage.h"
#include "foundation/base/messageservice.h"

namespace lume::desk {

using namespace guestservices;

// Takes the cabinet, guest, phone and remark of one belongings deposit and stores them as a
// voucher. The constructor shows a provisional number from nextVoucherNumber(). confirm() then
// stores the fields, shows the number really given, emits deposited() and closes.
BelongingsDepositDialog::BelongingsDepositDialog(Session& session, QWidget* parent)
    : FormDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("TFwpjcadd"));
    setWindowTitle(QStringLiteral("物品存入"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    root->addLayout(form);
    voucherLabel = new QLabel(this);
    voucherLabel->setObjectName(QStringLiteral("LblDjh"));
    cabinetEdit = textField("EtGh", 20, this);
    guestEdit = textField("EtXm", 50, this);
    phoneEdit = textField("EtLxdh", 30, this);
    noteEdit = textField("EtBz", 255, this);
    form->addRow(QStringLiteral("寄存单号"), voucherLabel);
    form->addRow(QStringLiteral("寄存柜号"), cabinetEdit);
    form->addRow(QStringLiteral("宾客姓名"), guestEdit);
    form->addRow(QStringLiteral("联系电话"), phoneEdit);
    form->addRow(QStringLiteral("附加说明"), noteEdit);
    confirmButton = addConfirmButtons(root);
    setEnterOrder({cabinetEdit, guestEdit, phoneEdit, noteEdit}, confirmButton);
    connect(confirmButton, &QPushButton::clicked, this, &BelongingsDepositDialog::confirm);

    // The number the deposit will most likely get; it is taken only when stored.
    const VoucherNumber n = nextVoucherNumber(session.db, StorageKind::Belongings);
    voucherLabel->setText(n.number);
    // A failed lookup is reported, but the dialog stays usable.
    if (!n.message.isEmpty()) showError(n.message);
    cabinetEdit->setFocus();
}

// Passes the texts on unchanged, so checking them is left to depositBelongings(). On failure the
// dialog stays open with its input for another try.
void BelongingsDepositDialog::confirm()
{
    const StorageResult r = depositBelongings(
        m_session, BelongingsDeposit{cabinetEdit->text(), guestEdit->text(), phoneEdit->text(), noteEdit->text()});
    if (!r.ok) {
        showError(r.message);
        return;
    }
    // The stored number replaces the provisional one, which can differ if another deposit was
    // stored in the meantime.
    voucherLabel->setText(r.voucher);
    Q_EMIT deposited(r.voucher);
    showInfo(storageMsg::BelongingsDone);
    accept();
}

} // namespace lume::desk
