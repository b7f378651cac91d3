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
    LblDjh = label("LblDjh", row.voucher);
    LblGh = label("LblGh", row.cabinet);
    Lblxm = label("Lblxm", row.guest);
    Lbldh = label("Lbldh", row.phone);
    Lblspmc = label("Lblspmc", row.itemName);
    Lblspbm = label("Lblspbm", row.itemCode);
    Lblspbm->hide();
    Lblsysl = label("Lblsysl", quantityText(row.remaining));
    Lbldw = label("Lbldw", row.unit);
    EtQcsl = quantityEdit("EtQcsl", this);
    EtQcsl->setText(quantityText(row.remaining));
    form->addRow(QStringLiteral("寄存单号"), LblDjh);
    form->addRow(QStringLiteral("寄存柜号"), LblGh);
    form->addRow(QStringLiteral("宾客姓名"), Lblxm);
    form->addRow(QStringLiteral("联系电话"), Lbldh);
    form->addRow(QStringLiteral("商品名称"), Lblspmc);
    auto* remaining = new QHBoxLayout;
    remaining->addWidget(Lblsysl);
    remaining->addWidget(Lbldw);
    form->addRow(QStringLiteral("剩余数量"), remaining);
    form->addRow(QStringLiteral("取出数量"), EtQcsl);
    BtnOK = addConfirmButtons(root);
    setEnterOrder({EtQcsl}, BtnOK);
    connect(BtnOK, &QPushButton::clicked, this, &TakeOutDialog::confirm);
    EtQcsl->setFocus();
    EtQcsl->selectAll();
}

void TakeOutDialog::confirm()
{
    Quantity q = 0;
    const QString refusal = takeOutQuantityRefusal(EtQcsl->text(), m_row.remaining, &q);
    if (!refusal.isEmpty()) {
        refusal == storageMsg::QuantityInvalid ? showError(refusal) : showInfo(refusal);
        EtQcsl->setFocus();
        EtQcsl->selectAll();
        return;
    }
    const StorageResult r = takeOutGoods(m_session, GoodsTakeOut{m_row.key, m_row.remaining, q});
    if (r.ok) {
        Q_EMIT finishedWith(m_row.key);
        showInfo(storageMsg::TakeOutDone);
        accept();
        return;
    }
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
