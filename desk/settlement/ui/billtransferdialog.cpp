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

// Builds the form and wires a two-step flow around m_tabKey. check() looks up the open tab for the
// typed number and department and stores its key; confirming runs check() again and emits
// transferRequested with that key only if it passes. The dialog writes nothing to the database and
// does not close itself on confirming, so whoever handles the signal must do both. The bill
// number, room and amount are ready-made texts that are only displayed.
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
    m_departmentBox = new QComboBox(this);
    m_departmentBox->setObjectName(QStringLiteral("ebm"));
    // The box accepts free text as well as its two entries. recreation() compares against the
    // first entry, so the order of these items carries meaning: swapping them would swap the
    // departments.
    m_departmentBox->setEditable(true);
    m_departmentBox->addItems({QStringLiteral("洗浴部"), QStringLiteral("餐饮部")});
    form->addRow(QStringLiteral("接单部门"), m_departmentBox);
    m_numberCaption = new QLabel(QStringLiteral("手牌号"), this);
    m_numberCaption->setObjectName(QStringLiteral("Label1"));
    m_numberEdit = new QLineEdit(this);
    m_numberEdit->setObjectName(QStringLiteral("efjh"));
    form->addRow(m_numberCaption, m_numberEdit);
    m_stateLabel = new QLabel(QStringLiteral("无"), this);
    m_stateLabel->setObjectName(QStringLiteral("lzt"));
    m_depositLabel = new QLabel(QStringLiteral("无"), this);
    m_depositLabel->setObjectName(QStringLiteral("lyj"));
    m_openedLabel = new QLabel(QStringLiteral("无"), this);
    m_openedLabel->setObjectName(QStringLiteral("lsj"));
    form->addRow(QStringLiteral("状态"), m_stateLabel);
    form->addRow(QStringLiteral("押金"), m_depositLabel);
    form->addRow(QStringLiteral("时间"), m_openedLabel);
    auto* buttons = new QHBoxLayout;
    auto* checkButton = new QPushButton(QStringLiteral("检测状态"), this);
    checkButton->setObjectName(QStringLiteral("Button1"));
    auto* cancel = new QPushButton(QStringLiteral("取消 [Esc]"), this);
    cancel->setObjectName(QStringLiteral("BUTqx"));
    auto* ok = new QPushButton(QStringLiteral("确定 [F9]"), this);
    ok->setObjectName(QStringLiteral("BUTBC"));
    // Push buttons in a QDialog are auto-default, so Enter in an edit would press one of them.
    // Turning this off leaves confirming to a click or F9.
    for (QPushButton* b : {checkButton, cancel, ok}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    form->addRow(buttons);

    // Only the caption follows the department. A key found earlier is not dropped here, which does
    // no harm because confirming always looks the tab up again.
    connect(m_departmentBox, &QComboBox::currentTextChanged, this,
            [this] { m_numberCaption->setText(numberLabel()); });
    connect(checkButton, &QPushButton::clicked, this, [this] { check(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The check is repeated even if 检测状态 has just passed, since the number, the department or the
    // tab itself may have changed meanwhile. The emitted key therefore belongs to the number and
    // department sent with it.
    const auto confirm = [this] {
        if (!check()) return;
        emit transferRequested(settlement::BillTransfer{recreation(), m_numberEdit->text().trimmed(), m_tabKey});
    };
    connect(ok, &QPushButton::clicked, this, confirm);
    connect(new QShortcut(QKeySequence(Qt::Key_F9), this), &QShortcut::activated, this, confirm);
}

// Exactly the first entry counts as recreation. With "洗浴部" this is true; with "餐饮部", or any other
// typed text, it is false and the number is treated as a catering table.
bool BillTransferDialog::recreation() const { return m_departmentBox->currentText() == m_departmentBox->itemText(0); }

QString BillTransferDialog::numberLabel() const
{
    return recreation() ? QStringLiteral("手牌号") : QStringLiteral("餐台号");
}

// Clears the old key, then validates, looks up and displays, in that order. It returns true only
// when m_tabKey holds the key of a tab found in this very call; each false return has already told
// the user why.
bool BillTransferDialog::check()
{
    // Cleared before anything can fail, so no early return leaves the key of a previously checked
    // number behind.
    m_tabKey.clear();
    const QString number = m_numberEdit->text().trimmed();
    if (number.isEmpty()) {
        showInfo(QStringLiteral("请填写要检测的") + numberLabel() + u'!', QStringLiteral("系统提示"));
        m_numberEdit->setFocus();
        return false;
    }
    std::optional<settlement::OpenTab> tab;
    // A failed read gets its own message, so the user is not told that the number does not exist
    // when the database could not be asked.
    try {
        tab = settlement::findOpenTab(m_db, recreation(), number);
    } catch (const DbError& e) {
        showFailure(e, kReadFailed);
        return false;
    }
    // No tab is an ordinary answer and not an error: the focus goes back to the number so that
    // another can be typed.
    if (!tab) {
        showInfo(QStringLiteral("此") + numberLabel() + QStringLiteral("不存在或尚未开单！"), QStringLiteral("错误信息"));
        m_numberEdit->setFocus();
        return false;
    }
    m_tabKey = tab->key;
    m_stateLabel->setText(QStringLiteral("正常"));
    m_depositLabel->setText(tab->deposit.toString());
    m_openedLabel->setText(dateTimeText(tab->openedAt));
    return true;
}

} // namespace lume::desk
