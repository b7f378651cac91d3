// The frame of the shift windows.
#include "desk/cashdesk/ui/shiftwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "desk/cashdesk/shiftrecords.h"
#include "desk/domain/session.h"
#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/widgetparts.h"

namespace lume::desk::cashdesk {

ShiftWindow::ShiftWindow(Session& session, const DeskServices& services, const QString& formName,
                         const QString& caption, const QString& operatorCaption, QWidget* parent)
    : QDialog(parent), m_session(session), m_services(services)
{
    setObjectName(formName);
    setWindowTitle(caption);
    m_root = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    m_root->addLayout(head);
    head->addWidget(new QLabel(operatorCaption, this));
    lczy = namedLabel("lczy", this);
    head->addWidget(lczy);
    head->addSpacing(24);
    head->addWidget(new QLabel(QStringLiteral("当班时间："), this));
    ldate = namedLabel("ldate", this);
    head->addWidget(ldate);
    head->addStretch();
}

void ShiftWindow::addColleague(QHBoxLayout* row, const QString& caption)
{
    row->addWidget(new QLabel(caption, this));
    QStringList others;
    try {
        others = otherOperators(m_session.db, m_session.account.code);
    } catch (const DbError&) {
    }
    comyg = new QComboBox(this);
    comyg->setObjectName(QStringLiteral("comyg"));
    comyg->addItems(others);
    comyg->setCurrentIndex(-1);
    row->addWidget(comyg);
    row->addWidget(new QLabel(QStringLiteral("登录密码"), this));
    emm = new QLineEdit(this);
    emm->setObjectName(QStringLiteral("emm"));
    emm->setEchoMode(QLineEdit::Password);
    row->addWidget(emm);
}

void ShiftWindow::makeButtons(const QString& slipCaption, const QString& confirmCaption)
{
    CheckBox1 = new QCheckBox(slipCaption, this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Button1 = namedButton("Button1", confirmCaption, this);
    Button2 = namedButton("Button2", QStringLiteral("取消 [Esc]"), this);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(emm, &QLineEdit::returnPressed, Button1, [this] { Button1->setFocus(); });
}

bool ShiftWindow::colleagueChosen(const QString& message) const
{
    if (comyg->currentIndex() >= 0 && !comyg->currentText().trimmed().isEmpty()) return true;
    showInfo(message, shiftMsg::Caption);
    comyg->setFocus();
    return false;
}

bool ShiftWindow::readPeriod()
{
    lczy->setText(m_session.account.code);
    try {
        m_period = dutyPeriod(m_session.db, m_session.account.code, Clock::now());
    } catch (const DbError& e) {
        showWarning(failureMessage(e, kReadFailed), shiftMsg::Caption);
        return false;
    }
    ldate->setText(m_period.text());
    return true;
}

void ShiftWindow::keyPressEvent(QKeyEvent* event)
{
    if (!pressForKey(event, {{Qt::Key_F9, Button1}, {Qt::Key_F5, CheckBox1}, {Qt::Key_Escape, Button2}})) QDialog::keyPressEvent(event);
}

} // namespace lume::desk::cashdesk
