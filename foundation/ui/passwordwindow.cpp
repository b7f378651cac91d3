// The password window both twins share.
#include "foundation/ui/dialogmessages.h"
#include "foundation/db/failuremessage.h"
#include "foundation/ui/passwordwindow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"

namespace lume {

namespace {

// Lets the logged-in operator replace his password, with one dialog class serving two windows that
// differ only in the PasswordWindowStyle they pass in. confirm hands the four fields, the account
// and the style's statements to password::change and turns the returned check into a message,
// cleared fields and a new focus. Success alone closes the window through accept. An event filter
// on the fields and buttons supplies the keys: Esc cancels, F9 confirms and Enter walks through
// the fields.
void tellPassword(const QString& text)
{
    showInfo(text, QStringLiteral("提示信息"));
}

// Hides the typed characters; the name becomes the object name by which the field can be found.
QLineEdit* passwordEdit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setEchoMode(QLineEdit::Password);
    return e;
}

} // namespace

// The style is copied into m_style because callers pass a temporary, while confirm needs its
// statements long after the constructor has returned.
OperatorPasswordWindow::OperatorPasswordWindow(QSqlDatabase db, OperatorAccount& account,
                                               const PasswordWindowStyle& style, QWidget* parent)
    : QDialog(parent), m_db(db), m_account(account), m_style(style)
{
    setObjectName(style.className);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("修改当前操作员密码"));
    // The flags are listed in full, so the minimise button appears only when the style asks for
    // it.
    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (style.minimiseButton) flags |= Qt::WindowMinimizeButtonHint;
    setWindowFlags(flags);

    auto* root = new QVBoxLayout(this);
    passwordGroup = new QGroupBox(QStringLiteral("修改操作员密码"), this);
    passwordGroup->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(passwordGroup);

    codeEdit = new QLineEdit(passwordGroup);
    codeEdit->setObjectName(QStringLiteral("ebh"));
    codeEdit->setReadOnly(true);
    oldPasswordEdit = passwordEdit("eold", passwordGroup);
    newPasswordEdit = passwordEdit("enew", passwordGroup);
    repeatPasswordEdit = passwordEdit("enew1", passwordGroup);
    codeLabel = new QLabel(style.codeLabel, passwordGroup);
    codeLabel->setObjectName(QStringLiteral("labbh"));
    grid->addWidget(codeLabel, 0, 0);
    grid->addWidget(codeEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("旧密码"), passwordGroup), 1, 0);
    grid->addWidget(oldPasswordEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("新密码"), passwordGroup), 2, 0);
    grid->addWidget(newPasswordEdit, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("确认新密码"), passwordGroup), 3, 0);
    grid->addWidget(repeatPasswordEdit, 3, 1);
    root->addWidget(passwordGroup);

    auto* buttons = new QHBoxLayout;
    okButton = new QPushButton(QStringLiteral("确定 [F9]"), this);
    okButton->setObjectName(QStringLiteral("BtnOk"));
    cancelButton = new QPushButton(style.cancelText, this);
    cancelButton->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    root->addLayout(buttons);

    connect(okButton, &QPushButton::clicked, this, &OperatorPasswordWindow::confirm);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Key events go to the widget that has the focus, so the filter is installed on each control
    // that can take it; F9 then works wherever the operator is.
    for (QWidget* w : std::initializer_list<QWidget*>{codeEdit, oldPasswordEdit, newPasswordEdit, repeatPasswordEdit, okButton, cancelButton})
        w->installEventFilter(this);

    // The field is read-only, so otherwise it stays empty until the code that opens the window
    // sets it.
    if (style.fillsCodeItself) codeEdit->setText(account.code);
    setTabOrder(oldPasswordEdit, newPasswordEdit);
    setTabOrder(newPasswordEdit, repeatPasswordEdit);
    setTabOrder(repeatPasswordEdit, okButton);
    setTabOrder(okButton, cancelButton);
    // Typing starts at the old password, since the code above it cannot be edited.
    oldPasswordEdit->setFocus();
}

// Runs from the button and from F9. All outcomes except success leave the window open for another
// try.
void OperatorPasswordWindow::confirm()
{
    password::Check check;
    try {
        check = password::change(m_db, m_style.sql, m_account, codeEdit->text(), oldPasswordEdit->text(), newPasswordEdit->text(), repeatPasswordEdit->text());
    } catch (const DbError& e) {
        // A database failure is reported without clearing the fields, so the operator can repeat
        // the attempt as typed.
        showFailure(e, kChangeFailed);
        return;
    }
    switch (check) {
    case password::Check::OldMissing:
        tellPassword(QStringLiteral("请输入旧密码！"));
        // Nothing was entered as the old password, so only the new pair needs clearing.
        newPasswordEdit->clear();
        repeatPasswordEdit->clear();
        oldPasswordEdit->setFocus();
        return;
    case password::Check::OldWrong:
        tellPassword(QStringLiteral("您输入的旧密码不正确,请重新输入！"));
        // Here the old password goes as well, and entry starts again from the first field.
        oldPasswordEdit->clear();
        newPasswordEdit->clear();
        repeatPasswordEdit->clear();
        oldPasswordEdit->setFocus();
        return;
    case password::Check::Mismatch:
    // Both cases concern what was typed as passwords and differ only in the message. The old
    // password stays, so only the new pair is entered again.
    case password::Check::Unencodable:
        tellPassword(check == password::Check::Mismatch ? QStringLiteral("新密码与确认新密码不一致,请重新输入！")
                                                : QStringLiteral("密码中含有无法识别的字符！"));
        newPasswordEdit->clear();
        repeatPasswordEdit->clear();
        newPasswordEdit->setFocus();
        return;
    case password::Check::Ok:
        break;
    }
    tellPassword(QStringLiteral("密码修改成功！"));
    // Comes last because it closes the window, which WA_DeleteOnClose then destroys.
    accept();
}

// Returning true consumes the key, so neither the control nor the dialog acts on it again.
// Everything else goes on to the base class.
bool OperatorPasswordWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, e);
    auto* ke = static_cast<QKeyEvent*>(e);
    switch (ke->key()) {
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_F9:
        confirm();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter moves from the code to the old password, the new one, its repetition and then the
        // OK button. Without this, Enter in a field would reach the dialog and press its default
        // button too early.
        if (watched == codeEdit) oldPasswordEdit->setFocus();
        else if (watched == oldPasswordEdit) newPasswordEdit->setFocus();
        else if (watched == newPasswordEdit) repeatPasswordEdit->setFocus();
        else if (watched == repeatPasswordEdit) okButton->setFocus();
        else break;
        return true;
    default:
        break;
    }
    return QDialog::eventFilter(watched, e);
}

// style() is static, so it can be called here before the base class is constructed.
PasswordWindow::PasswordWindow(QSqlDatabase db, OperatorAccount& account, QWidget* parent)
    : OperatorPasswordWindow(db, account, style(), parent)
{
}

// This twin leaves the code field empty and goes without a minimise button; its own set of
// statements is what confirm passes on.
PasswordWindowStyle PasswordWindow::style()
{
    PasswordWindowStyle s;
    s.className = QStringLiteral("TFupdpass");
    s.codeLabel = QStringLiteral("操作员编号");
    s.cancelText = QStringLiteral("取消 [ESC]");
    s.fillsCodeItself = false;
    s.minimiseButton = false;
    s.sql = password::f2WindowStatements();
    return s;
}

} // namespace lume
