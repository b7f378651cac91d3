// The petty-cash window.
#include "desk/cashdesk/ui/pettycashwindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "desk/cashdesk/shiftrecords.h"
#include "desk/domain/session.h"
#include "foundation/base/messageservice.h"
#include "foundation/ui/amountfield.h"
#include "foundation/ui/widgetparts.h"

namespace lume::desk::cashdesk {

// Takes the password of the operator on duty and a whole amount, and has that amount recorded as
// petty cash. The constructor builds the form and wires it; issue() then hands both texts to
// issuePettyCash, whose result decides whether the dialog closes or stays open for another try. On
// a refusal the result names the field to return to, using the same names the constructor gives
// the edits, "emm" and "eje", so these must be kept in step.
PettyCashWindow::PettyCashWindow(Session& session, const DeskServices&, QWidget* parent)
    : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("Tfxfbyj"));
    setWindowTitle(QStringLiteral("下放备用金"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    root->addLayout(form);
    form->addWidget(new QLabel(QStringLiteral("当班员工"), this), 0, 0);
    operatorLabel = new QLabel(session.account.code, this);
    operatorLabel->setObjectName(QStringLiteral("lczy"));
    form->addWidget(operatorLabel, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("登录密码"), this), 1, 0);
    passwordEdit = new QLineEdit(this);
    passwordEdit->setObjectName(QStringLiteral("emm"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    form->addWidget(passwordEdit, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("下放金额："), this), 2, 0);
    amountEdit = new QLineEdit(QStringLiteral("0"), this);
    amountEdit->setObjectName(QStringLiteral("eje"));
    // whole amounts only
    limitToAmount(amountEdit, AmountSign::PlusOnly, 0);
    form->addWidget(amountEdit, 2, 1);
    root->addWidget(new QLabel(QStringLiteral("默认为以现金形式下放"), this));
    auto* buttons = new QHBoxLayout;
    root->addLayout(buttons);
    buttons->addStretch();
    confirmButton = new QPushButton(QStringLiteral("确定 [F9]"), this);
    confirmButton->setObjectName(QStringLiteral("Button1"));
    // In a QDialog push buttons are auto-default unless told otherwise, and Enter in a line edit
    // would then click one of them. Switching this off leaves Enter free to move through the
    // fields.
    confirmButton->setAutoDefault(false);
    cancelButton = new QPushButton(QStringLiteral("取消 [Esc]"), this);
    cancelButton->setObjectName(QStringLiteral("Button2"));
    cancelButton->setAutoDefault(false);
    buttons->addWidget(confirmButton);
    buttons->addWidget(cancelButton);
    connect(confirmButton, &QPushButton::clicked, this, &PettyCashWindow::issue);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Enter leads from the password to the amount and from there to the confirm button. It only
    // moves the focus, so finishing the amount does not yet issue the cash.
    connect(passwordEdit, &QLineEdit::returnPressed, amountEdit, [this] { amountEdit->setFocus(); });
    connect(amountEdit, &QLineEdit::returnPressed, confirmButton, [this] { confirmButton->setFocus(); });
}

void PettyCashWindow::issue()
{
    // Both fields are passed as typed, the amount as text too, so this window does no parsing of
    // its own.
    const ShiftWrite w = issuePettyCash(m_session, PettyCashRequest{passwordEdit->text(), amountEdit->text()});
    if (!w.ok) {
        showInfo(w.message, shiftMsg::Caption);
        // The password is selected so that the next typing replaces it, while the amount keeps its
        // text and only gets the focus. Any other focus name leaves the focus where it was.
        if (w.focus == u"emm") {
            passwordEdit->setFocus();
            passwordEdit->selectAll();
        } else if (w.focus == u"eje") {
            amountEdit->setFocus();
        }
        return;
    }
    accept();
}

void PettyCashWindow::keyPressEvent(QKeyEvent* event)
{
    // QDialog sees the key only when pressForKey returns false. Keys other than F9 and Esc thus
    // keep their usual dialog behaviour.
    if (!pressForKey(event, {{Qt::Key_F9, confirmButton}, {Qt::Key_Escape, cancelButton}})) QDialog::keyPressEvent(event);
}

} // namespace lume::desk::cashdesk
