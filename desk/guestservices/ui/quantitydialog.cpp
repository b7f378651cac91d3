// The deposit quantity dialog.
#include "desk/guestservices/ui/quantitydialog.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk {

using namespace guestservices;

// Asks for the quantity and optional expiry of one catalogue item and adds it to the pending list
// under the caller's dialog key. The count starts at 1 and selected, so typing replaces it. Enter
// leads through the fields by way of nextAfter, and confirm checks the count, writes the row,
// emits added and closes.
QuantityDialog::QuantityDialog(const QSqlDatabase& db, const QString& dialogKey, const CatalogueItem& item,
                               QWidget* parent)
    : FormDialog(parent), m_db(db), m_dialogKey(dialogKey), m_item(item)
{
    setObjectName(QStringLiteral("TFjcxfxmsl"));
    setWindowTitle(QStringLiteral("存入数量"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    root->addLayout(form);
    itemNameLabel = new QLabel(item.name, this);
    itemNameLabel->setObjectName(QStringLiteral("LblSpmc"));
    itemCodeLabel = new QLabel(item.code, this);
    itemCodeLabel->setObjectName(QStringLiteral("LblSpbm"));
    itemCodeLabel->hide();
    countEdit = quantityEdit("EtSl", this);
    countEdit->setText(QStringLiteral("1"));
    unitLabel = new QLabel(item.unit, this);
    unitLabel->setObjectName(QStringLiteral("LblDw"));
    expiryCheck = new QCheckBox(QStringLiteral("到期日期"), this);
    expiryCheck->setObjectName(QStringLiteral("CheckBoxYnDQ"));
    expiryDateEdit = new QDateEdit(Clock::today().addDays(30), this);
    expiryDateEdit->setObjectName(QStringLiteral("DQDate"));
    expiryDateEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    expiryDateEdit->setCalendarPopup(true);
    // Matches the unticked box: toggled fires on a change, so the starting state has to be set by
    // hand.
    expiryDateEdit->setEnabled(false);
    auto* quantityRow = new QHBoxLayout;
    quantityRow->addWidget(countEdit);
    quantityRow->addWidget(unitLabel);
    auto* expiryRow = new QHBoxLayout;
    expiryRow->addWidget(expiryCheck);
    expiryRow->addWidget(expiryDateEdit);
    form->addRow(QStringLiteral("商品名称"), itemNameLabel);
    form->addRow(QStringLiteral("寄存数量"), quantityRow);
    form->addRow(expiryRow);
    confirmButton = addConfirmButtons(root);
    setEnterOrder({countEdit, expiryCheck, expiryDateEdit}, confirmButton);
    connect(expiryCheck, &QCheckBox::toggled, expiryDateEdit, &QWidget::setEnabled);
    connect(confirmButton, &QPushButton::clicked, this, &QuantityDialog::confirm);
    countEdit->setFocus();
    countEdit->selectAll();
}

// Skips the date while the box is unticked, since a disabled field cannot take the focus; Enter
// then goes straight to the confirm button.
QWidget* QuantityDialog::nextAfter(QWidget* field) const
{
    if (field == expiryCheck) return expiryCheck->isChecked() ? static_cast<QWidget*>(expiryDateEdit) : confirmButton;
    return FormDialog::nextAfter(field);
}

void QuantityDialog::confirm()
{
    Quantity q = 0;
    const auto refuse = [this](const QString& text, bool error) {
        error ? showError(text) : showInfo(text);
        countEdit->setFocus();
        countEdit->selectAll();
    };
    // Text that is no number, such as 1..2, can pass the box's character filter and has to be
    // caught here. A parsed 0 is refused by the next check. Both return to the count with its text
    // selected.
    if (!parseQuantity(countEdit->text(), &q)) return refuse(storageMsg::DepositQuantityInvalid, true);
    if (q <= 0) return refuse(storageMsg::DepositQuantityNotPositive, false);
    PendingGoods goods;
    goods.itemCode = m_item.code;
    goods.itemName = m_item.name;
    goods.unit = m_item.unit;
    goods.quantity = q;
    // The date is copied even when the box is unticked; this flag tells whether it counts.
    goods.hasExpiry = expiryCheck->isChecked();
    goods.expiry = expiryDateEdit->date();
    try {
        addPendingGoods(m_db, m_dialogKey, goods);
    } catch (const DbError&) {
        showError(storageMsg::PendingFailed);
        return;
    }
    // Emitted after the row is written, so a listener that reads the list again finds it. A failed
    // write returns earlier and keeps the dialog open.
    Q_EMIT added();
    accept();
}

} // namespace lume::desk
