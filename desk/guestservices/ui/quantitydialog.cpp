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

QuantityDialog::QuantityDialog(const QSqlDatabase& db, const QString& dialogKey, const CatalogueItem& item,
                               QWidget* parent)
    : FormDialog(parent), m_db(db), m_dialogKey(dialogKey)
{
    setObjectName(QStringLiteral("TFjcxfxmsl"));
    setWindowTitle(QStringLiteral("存入数量"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    root->addLayout(form);
    LblSpmc = new QLabel(item.name, this);
    LblSpmc->setObjectName(QStringLiteral("LblSpmc"));
    LblSpbm = new QLabel(item.code, this);
    LblSpbm->setObjectName(QStringLiteral("LblSpbm"));
    LblSpbm->hide();
    EtSl = quantityEdit("EtSl", this);
    EtSl->setText(QStringLiteral("1"));
    LblDw = new QLabel(item.unit, this);
    LblDw->setObjectName(QStringLiteral("LblDw"));
    CheckBoxYnDQ = new QCheckBox(QStringLiteral("到期日期"), this);
    CheckBoxYnDQ->setObjectName(QStringLiteral("CheckBoxYnDQ"));
    DQDate = new QDateEdit(Clock::today().addDays(30), this);
    DQDate->setObjectName(QStringLiteral("DQDate"));
    DQDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DQDate->setCalendarPopup(true);
    DQDate->setEnabled(false);
    auto* quantityRow = new QHBoxLayout;
    quantityRow->addWidget(EtSl);
    quantityRow->addWidget(LblDw);
    auto* expiryRow = new QHBoxLayout;
    expiryRow->addWidget(CheckBoxYnDQ);
    expiryRow->addWidget(DQDate);
    form->addRow(QStringLiteral("商品名称"), LblSpmc);
    form->addRow(QStringLiteral("寄存数量"), quantityRow);
    form->addRow(expiryRow);
    BtnOK = addConfirmButtons(root);
    setEnterOrder({EtSl, CheckBoxYnDQ, DQDate}, BtnOK);
    connect(CheckBoxYnDQ, &QCheckBox::toggled, DQDate, &QWidget::setEnabled);
    connect(BtnOK, &QPushButton::clicked, this, &QuantityDialog::confirm);
    EtSl->setFocus();
    EtSl->selectAll();
}

QWidget* QuantityDialog::nextAfter(QWidget* field) const
{
    if (field == CheckBoxYnDQ) return CheckBoxYnDQ->isChecked() ? static_cast<QWidget*>(DQDate) : BtnOK;
    return FormDialog::nextAfter(field);
}

void QuantityDialog::confirm()
{
    Quantity q = 0;
    const auto refuse = [this](const QString& text, bool error) {
        error ? showError(text) : showInfo(text);
        EtSl->setFocus();
        EtSl->selectAll();
    };
    if (!parseQuantity(EtSl->text(), &q)) return refuse(storageMsg::DepositQuantityInvalid, true);
    if (q <= 0) return refuse(storageMsg::DepositQuantityNotPositive, false);
    PendingGoods goods;
    goods.itemCode = LblSpbm->text();
    goods.itemName = LblSpmc->text();
    goods.unit = LblDw->text();
    goods.quantity = q;
    goods.hasExpiry = CheckBoxYnDQ->isChecked();
    goods.expiry = DQDate->date();
    try {
        addPendingGoods(m_db, m_dialogKey, goods);
    } catch (const DbError&) {
        showError(storageMsg::PendingFailed);
        return;
    }
    Q_EMIT added();
    accept();
}

} // namespace lume::desk
