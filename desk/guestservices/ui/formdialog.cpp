// Keys of the guest-services windows.
#include "desk/guestservices/ui/formdialog.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "desk/settlement/ui/groupwidgets.h"

namespace lume::desk {

// Builds the input boxes shared by the dialogs and routes their keys. A subclass registers its
// fields through setEnterOrder and onEnter, which install this dialog as event filter; eventFilter
// then handles Enter in those widgets, while keyPressEvent handles the shortcut keys that reach
// the dialog itself. Both confirm by clicking the button, so whatever is connected to its clicked
// signal runs either way.
QLineEdit* quantityEdit(const char* objectName, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(objectName));
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9.]*$")), e));
    return e;
}

QLineEdit* textField(const char* objectName, int maxLength, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(objectName));
    e->setMaxLength(maxLength);
    return e;
}

void FormDialog::setEnterOrder(const QList<QWidget*>& order, QPushButton* confirm)
{
    m_order = order;
    m_confirm = confirm;
    for (QWidget* w : order) w->installEventFilter(this);
    confirm->installEventFilter(this);
}

// A second call for the same field replaces its action. An action wins over the field's place in
// the Enter order.
void FormDialog::onEnter(QWidget* field, std::function<void()> run)
{
    m_enterActions.insert(field, std::move(run));
    field->installEventFilter(this);
}

QPushButton* FormDialog::addConfirmButtons(QBoxLayout* root)
{
    auto* row = new QHBoxLayout;
    root->addLayout(row);
    QPushButton* ok = namedButton("BtnOK", QStringLiteral("确定[F9]"), this);
    QPushButton* cancel = namedButton("BtnCancle", QStringLiteral("取消[ESC]"), this);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    return ok;
}

// With three fields, index 1 leads to index 2, and index 2 to the confirm button. A widget outside
// the order gives null, and its Enter goes on to QDialog.
QWidget* FormDialog::nextAfter(QWidget* field) const
{
    const int i = int(m_order.indexOf(field));
    if (i < 0) return nullptr;
    return i + 1 < m_order.size() ? m_order[i + 1] : m_confirm;
}

bool FormDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (isEnterPress(event)) {
        if (const auto run = m_enterActions.value(watched)) {
            run();
            return true;
        }
        if (m_confirm && watched == m_confirm) {
            if (m_confirm->isEnabled()) m_confirm->click();
            return true;
        }
        if (QWidget* next = nextAfter(qobject_cast<QWidget*>(watched))) {
            next->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FormDialog::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (m_confirm && key == m_confirmKey) {
        if (m_confirm->isEnabled()) m_confirm->click();
        return;
    }
    if (key == Qt::Key_Escape || key == m_cancelKey) {
        reject();
        return;
    }
    // Swallowed here because QDialog would otherwise press its default button.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}

} // namespace lume::desk
