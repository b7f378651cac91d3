// The goods take-out dialog.
#include "desk/guestservices/ui/takeoutdialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "desk/domain/session.h"
#include "foundation/base/messageservice.h"

namespace lume::desk {

using namespace guestservices;

// Shows one stored goods row and takes out part or all of what remains of it. The constructor
// fills the labels from the row and offers the whole remainder as the quantity; confirm() checks
// the entry, calls the storage function and decides whether the dialog closes. The dialog keeps
// its own copy of the row, so it stays usable when the desk replaces its list in answer to
// finishedWith().
TakeOutDialog::TakeOutDialog(Session& session, const StoredRow& row, QWidget* parent)
    : FormDialog(parent), m_session(session), m_row(row)
{
    setObjectName(QStringLiteral("TFjcxfxm_qc"));
    setWindowTitle(QStringLiteral("商品取出"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    root->addLayout(form);
    const auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    voucherLabel = label("LblDjh", row.voucher);
    cabinetLabel = label("LblGh", row.cabinet);
    guestLabel = label("Lblxm", row.guest);
    phoneLabel = label("Lbldh", row.phone);
    itemNameLabel = label("Lblspmc", row.itemName);
    itemCodeLabel = label("Lblspbm", row.itemCode);
    // This label is in no layout row, so unless hidden it would be drawn over the dialog's top
    // left corner.
    itemCodeLabel->hide();
    remainingLabel = label("Lblsysl", quantityText(row.remaining));
    unitLabel = label("Lbldw", row.unit);
    takeOutEdit = quantityEdit("EtQcsl", this);
    takeOutEdit->setText(quantityText(row.remaining));
    form->addRow(QStringLiteral("寄存单号"), voucherLabel);
    form->addRow(QStringLiteral("寄存柜号"), cabinetLabel);
    form->addRow(QStringLiteral("宾客姓名"), guestLabel);
    form->addRow(QStringLiteral("联系电话"), phoneLabel);
    form->addRow(QStringLiteral("商品名称"), itemNameLabel);
    auto* remaining = new QHBoxLayout;
    remaining->addWidget(remainingLabel);
    remaining->addWidget(unitLabel);
    form->addRow(QStringLiteral("剩余数量"), remaining);
    form->addRow(QStringLiteral("取出数量"), takeOutEdit);
    confirmButton = addConfirmButtons(root);
    setEnterOrder({takeOutEdit}, confirmButton);
    connect(confirmButton, &QPushButton::clicked, this, &TakeOutDialog::confirm);
    takeOutEdit->setFocus();
    // With 5 remaining the field holds a selected 5: confirming takes all, and typing 2 replaces
    // it.
    takeOutEdit->selectAll();
}

void TakeOutDialog::confirm()
{
    Quantity q = 0;
    // An empty refusal means the text was accepted and q holds the quantity.
    const QString refusal = takeOutQuantityRefusal(takeOutEdit->text(), m_row.remaining, &q);
    if (!refusal.isEmpty()) {
        refusal == storageMsg::QuantityInvalid ? showError(refusal) : showInfo(refusal);
        takeOutEdit->setFocus();
        takeOutEdit->selectAll();
        return;
    }
    // The remainder shown here goes along with the key and quantity, so the storage call knows
    // which state the operator acted on.
    const StorageResult r = takeOutGoods(m_session, GoodsTakeOut{m_row.key, m_row.remaining, q});
    if (r.ok) {
        // Emitted before the message, so the desk's list is already refreshed while it is on
        // screen.
        Q_EMIT finishedWith(m_row.key);
        showInfo(storageMsg::TakeOutDone);
        accept();
        return;
    }
    // Nothing is emitted and the dialog stays open with the entry intact.
    if (r.message == storageMsg::TakeOutFailed) {
        showError(r.message);   // another try may go through
        return;
    }
    // The row changed at another station: what this dialog shows is stale.
    showInfo(r.message);
    Q_EMIT finishedWith(m_row.key);
    reject();
}

} // namespace lume::desk
