// The bill-transfer dialog.
#include "desk/settlement/ui/billtransferdialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/dialogmessages.h"

namespace lume::desk {

BillTransferDialog::BillTransferDialog(const QSqlDatabase& db, const QString& billNumber, const QString& room,
                                       const QString& amount, QWidget* parent)
    : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("pd"));
    setWindowTitle(QStringLiteral("抛单"));
    auto* form = new QFormLayout(this);
    auto* bill = new QLabel(billNumber, this);
    bill->setObjectName(QStringLiteral("LblZdh"));
    form->addRow(QStringLiteral("结账单号"), bill);
    auto* roomEdit = new QLineEdit(room, this);
    roomEdit->setObjectName(QStringLiteral("EtCth"));
    roomEdit->setReadOnly(true);
    form->addRow(QStringLiteral("结账房间"), roomEdit);
    auto* due = new QLabel(amount, this);
    due->setObjectName(QStringLiteral("LblHys"));
    form->addRow(QStringLiteral("抛单金额"), due);
    ebm = new QComboBox(this);
    ebm->setObjectName(QStringLiteral("ebm"));
    ebm->setEditable(true);
    ebm->addItems({QStringLiteral("洗浴部"), QStringLiteral("餐饮部")});
    form->addRow(QStringLiteral("接单部门"), ebm);
    Label1 = new QLabel(QStringLiteral("手牌号"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    efjh = new QLineEdit(this);
    efjh->setObjectName(QStringLiteral("efjh"));
    form->addRow(Label1, efjh);
    lzt = new QLabel(QStringLiteral("无"), this);
    lzt->setObjectName(QStringLiteral("lzt"));
    lyj = new QLabel(QStringLiteral("无"), this);
    lyj->setObjectName(QStringLiteral("lyj"));
    lsj = new QLabel(QStringLiteral("无"), this);
    lsj->setObjectName(QStringLiteral("lsj"));
    form->addRow(QStringLiteral("状态"), lzt);
    form->addRow(QStringLiteral("押金"), lyj);
    form->addRow(QStringLiteral("时间"), lsj);
    auto* buttons = new QHBoxLayout;
    auto* checkButton = new QPushButton(QStringLiteral("检测状态"), this);
    checkButton->setObjectName(QStringLiteral("Button1"));
    auto* cancel = new QPushButton(QStringLiteral("取消 [Esc]"), this);
    cancel->setObjectName(QStringLiteral("BUTqx"));
    auto* ok = new QPushButton(QStringLiteral("确定 [F9]"), this);
    ok->setObjectName(QStringLiteral("BUTBC"));
    for (QPushButton* b : {checkButton, cancel, ok}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    form->addRow(buttons);

    connect(ebm, &QComboBox::currentTextChanged, this,
            [this] { Label1->setText(numberLabel()); });
    connect(checkButton, &QPushButton::clicked, this, [this] { check(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    const auto confirm = [this] {
        if (!check()) return;
        emit transferRequested(settlement::BillTransfer{recreation(), efjh->text().trimmed(), m_tabKey});
    };
    connect(ok, &QPushButton::clicked, this, confirm);
    connect(new QShortcut(QKeySequence(Qt::Key_F9), this), &QShortcut::activated, this, confirm);
}

bool BillTransferDialog::recreation() const { return ebm->currentText() == ebm->itemText(0); }

QString BillTransferDialog::numberLabel() const
{
    return recreation() ? QStringLiteral("手牌号") : QStringLiteral("餐台号");
}

bool BillTransferDialog::check()
{
    m_tabKey.clear();
    const QString number = efjh->text().trimmed();
    if (number.isEmpty()) {
        showInfo(QStringLiteral("请填写要检测的") + numberLabel() + u'!', QStringLiteral("系统提示"));
        efjh->setFocus();
        return false;
    }
    std::optional<settlement::OpenTab> tab;
    try {
        tab = settlement::findOpenTab(m_db, recreation(), number);
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
        return false;
    }
    if (!tab) {
        showInfo(QStringLiteral("此") + numberLabel() + QStringLiteral("不存在或尚未开单！"), QStringLiteral("错误信息"));
        efjh->setFocus();
        return false;
    }
    m_tabKey = tab->key;
    lzt->setText(QStringLiteral("正常"));
    lyj->setText(tab->deposit.toString());
    lsj->setText(dateTimeText(tab->openedAt));
    return true;
}

} // namespace lume::desk
