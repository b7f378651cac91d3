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

BelongingsDepositDialog::BelongingsDepositDialog(Session& session, QWidget* parent)
    : FormDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("TFwpjcadd"));
    setWindowTitle(QStringLiteral("物品存入"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    root->addLayout(form);
    LblDjh = new QLabel(this);
    LblDjh->setObjectName(QStringLiteral("LblDjh"));
    EtGh = textField("EtGh", 20, this);
    EtXm = textField("EtXm", 50, this);
    EtLxdh = textField("EtLxdh", 30, this);
    EtBz = textField("EtBz", 255, this);
    form->addRow(QStringLiteral("寄存单号"), LblDjh);
    form->addRow(QStringLiteral("寄存柜号"), EtGh);
    form->addRow(QStringLiteral("宾客姓名"), EtXm);
    form->addRow(QStringLiteral("联系电话"), EtLxdh);
    form->addRow(QStringLiteral("附加说明"), EtBz);
    BtnOK = addConfirmButtons(root);
    setEnterOrder({EtGh, EtXm, EtLxdh, EtBz}, BtnOK);
    connect(BtnOK, &QPushButton::clicked, this, &BelongingsDepositDialog::confirm);

    // The number the deposit will most likely get; it is taken only when stored.
    const VoucherNumber n = nextVoucherNumber(session.db, StorageKind::Belongings);
    LblDjh->setText(n.number);
    if (!n.message.isEmpty()) showError(n.message);
    EtGh->setFocus();
}

void BelongingsDepositDialog::confirm()
{
    const StorageResult r = depositBelongings(
        m_session, BelongingsDeposit{EtGh->text(), EtXm->text(), EtLxdh->text(), EtBz->text()});
    if (!r.ok) {
        showError(r.message);
        return;
    }
    LblDjh->setText(r.voucher);
    Q_EMIT deposited(r.voucher);
    showInfo(storageMsg::BelongingsDone);
    accept();
}

} // namespace lume::desk
