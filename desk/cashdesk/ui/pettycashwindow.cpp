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

PettyCashWindow::PettyCashWindow(Session& session, const DeskServices&, QWidget* parent)
    : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("Tfxfbyj"));
    setWindowTitle(QStringLiteral("下放备用金"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    root->addLayout(form);
    form->addWidget(new QLabel(QStringLiteral("当班员工"), this), 0, 0);
    lczy = new QLabel(session.account.code, this);
    lczy->setObjectName(QStringLiteral("lczy"));
    form->addWidget(lczy, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("登录密码"), this), 1, 0);
    emm = new QLineEdit(this);
    emm->setObjectName(QStringLiteral("emm"));
    emm->setEchoMode(QLineEdit::Password);
    form->addWidget(emm, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("下放金额："), this), 2, 0);
    eje = new QLineEdit(QStringLiteral("0"), this);
    eje->setObjectName(QStringLiteral("eje"));
    // whole amounts only
    limitToAmount(eje, AmountSign::PlusOnly, 0);
    form->addWidget(eje, 2, 1);
    root->addWidget(new QLabel(QStringLiteral("默认为以现金形式下放"), this));
    auto* buttons = new QHBoxLayout;
    root->addLayout(buttons);
    buttons->addStretch();
    Button1 = new QPushButton(QStringLiteral("确定 [F9]"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    Button2 = new QPushButton(QStringLiteral("取消 [Esc]"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    connect(Button1, &QPushButton::clicked, this, &PettyCashWindow::issue);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(emm, &QLineEdit::returnPressed, eje, [this] { eje->setFocus(); });
    connect(eje, &QLineEdit::returnPressed, Button1, [this] { Button1->setFocus(); });
}

void PettyCashWindow::issue()
{
    const ShiftWrite w = issuePettyCash(m_session, PettyCashRequest{emm->text(), eje->text()});
    if (!w.ok) {
        showInfo(w.message, shiftMsg::Caption);
        if (w.focus == u"emm") {
            emm->setFocus();
            emm->selectAll();
        } else if (w.focus == u"eje") {
            eje->setFocus();
        }
        return;
    }
    accept();
}

void PettyCashWindow::keyPressEvent(QKeyEvent* event)
{
    if (!pressForKey(event, {{Qt::Key_F9, Button1}, {Qt::Key_Escape, Button2}})) QDialog::keyPressEvent(event);
}

} // namespace lume::desk::cashdesk
