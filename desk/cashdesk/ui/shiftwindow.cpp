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

// Builds the parts the shift windows share and leaves their placing to the derived window. The
// constructor makes only the root layout and the head row. The derived constructor then calls
// addColleague before makeButtons, because makeButtons connects a signal of the passwordEdit that
// addColleague creates. readPeriod fills the head labels and m_period, and chosenColleague reads
// the box that addColleague filled.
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
    operatorLabel = namedLabel("lczy", this);
    head->addWidget(operatorLabel);
    head->addSpacing(24);
    head->addWidget(new QLabel(QStringLiteral("当班时间："), this));
    dateLabel = namedLabel("ldate", this);
    head->addWidget(dateLabel);
    head->addStretch();
}

void ShiftWindow::addColleague(QHBoxLayout* row, const QString& caption)
{
    row->addWidget(new QLabel(caption, this));
    QList<OperatorName> others;
    // A failed read leaves the list empty and the window still opens; with nothing to choose,
    // colleagueChosen then returns false.
    try {
        others = otherOperators(m_session.db, m_session.account.code);
    } catch (const DbError&) {
    }
    nextOperatorCombo = new QComboBox(this);
    nextOperatorCombo->setObjectName(QStringLiteral("comyg"));
    // shown by code and name; the code is what the write takes
    for (const OperatorName& o : others)
        nextOperatorCombo->addItem(o.name.isEmpty() ? o.code : o.code + u' ' + o.name, o.code);
    // A combo box selects the first item it receives by itself, so the choice is cleared after
    // filling; otherwise the first operator would count as chosen without a click.
    nextOperatorCombo->setCurrentIndex(-1);
    row->addWidget(nextOperatorCombo);
    row->addWidget(new QLabel(QStringLiteral("登录密码"), this));
    passwordEdit = new QLineEdit(this);
    passwordEdit->setObjectName(QStringLiteral("emm"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    row->addWidget(passwordEdit);
}

void ShiftWindow::makeButtons(const QString& slipCaption, const QString& confirmCaption)
{
    printSlipCheck = new QCheckBox(slipCaption, this);
    printSlipCheck->setObjectName(QStringLiteral("CheckBox1"));
    confirmButton = namedButton("Button1", confirmCaption, this);
    cancelButton = namedButton("Button2", QStringLiteral("取消 [Esc]"), this);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(passwordEdit, &QLineEdit::returnPressed, confirmButton, [this] { confirmButton->setFocus(); });
}

QString ShiftWindow::chosenColleague() const
{
    // Takes the item's data, not its text: for an entry shown as "801 李四" the result is "801".
    return nextOperatorCombo->currentIndex() >= 0 ? nextOperatorCombo->currentData().toString().trimmed() : QString();
}

bool ShiftWindow::colleagueChosen(const QString& message) const
{
    if (!chosenColleague().isEmpty()) return true;
    showInfo(message, shiftMsg::Caption);
    nextOperatorCombo->setFocus();
    return false;
}

bool ShiftWindow::readPeriod()
{
    operatorLabel->setText(m_session.account.code);
    try {
        // The period ends at the moment of this call and is kept in m_period for later use. If the
        // read throws, m_period and dateLabel stay as they were, though the operator's code is
        // already shown.
        m_period = dutyPeriod(m_session.db, m_session.account.code, Clock::now());
    } catch (const DbError& e) {
        showWarning(failureMessage(e, kReadFailed), shiftMsg::Caption);
        return false;
    }
    dateLabel->setText(m_period.text());
    return true;
}

void ShiftWindow::keyPressEvent(QKeyEvent* event)
{
    if (!pressForKey(event, {{Qt::Key_F9, confirmButton}, {Qt::Key_F5, printSlipCheck}, {Qt::Key_Escape, cancelButton}})) QDialog::keyPressEvent(event);
}

} // namespace lume::desk::cashdesk
