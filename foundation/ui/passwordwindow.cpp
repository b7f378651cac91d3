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

void tellPassword(const QString& text)
{
    showInfo(text, QStringLiteral("提示信息"));
}

QLineEdit* passwordEdit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setEchoMode(QLineEdit::Password);
    return e;
}

} // namespace

OperatorPasswordWindow::OperatorPasswordWindow(QSqlDatabase db, OperatorAccount& account,
                                               const PasswordWindowStyle& style, QWidget* parent)
    : QDialog(parent), m_db(db), m_account(account), m_style(style)
{
    setObjectName(style.className);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("修改当前操作员密码"));
    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (style.minimiseButton) flags |= Qt::WindowMinimizeButtonHint;
    setWindowFlags(flags);

    auto* root = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(QStringLiteral("修改操作员密码"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(GroupBox1);

    ebh = new QLineEdit(GroupBox1);
    ebh->setObjectName(QStringLiteral("ebh"));
    ebh->setReadOnly(true);
    eold = passwordEdit("eold", GroupBox1);
    enew = passwordEdit("enew", GroupBox1);
    enew1 = passwordEdit("enew1", GroupBox1);
    labbh = new QLabel(style.codeLabel, GroupBox1);
    labbh->setObjectName(QStringLiteral("labbh"));
    grid->addWidget(labbh, 0, 0);
    grid->addWidget(ebh, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("旧密码"), GroupBox1), 1, 0);
    grid->addWidget(eold, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("新密码"), GroupBox1), 2, 0);
    grid->addWidget(enew, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("确认新密码"), GroupBox1), 3, 0);
    grid->addWidget(enew1, 3, 1);
    root->addWidget(GroupBox1);

    auto* buttons = new QHBoxLayout;
    BtnOk = new QPushButton(QStringLiteral("确定 [F9]"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnCancel = new QPushButton(style.cancelText, this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addStretch(1);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    root->addLayout(buttons);

    connect(BtnOk, &QPushButton::clicked, this, &OperatorPasswordWindow::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    for (QWidget* w : std::initializer_list<QWidget*>{ebh, eold, enew, enew1, BtnOk, BtnCancel})
        w->installEventFilter(this);

    if (style.fillsCodeItself) ebh->setText(account.code);
    setTabOrder(eold, enew);
    setTabOrder(enew, enew1);
    setTabOrder(enew1, BtnOk);
    setTabOrder(BtnOk, BtnCancel);
    eold->setFocus();
}

void OperatorPasswordWindow::BtnOkClick()
{
    password::Check check;
    try {
        check = m_style.checksStoredDigest
                    ? password::changeAgainstStored(m_db, m_style.sql, m_account, ebh->text(), eold->text(),
                                                    enew->text(), enew1->text())
                    : password::change(m_db, m_style.sql, m_account, ebh->text(), eold->text(), enew->text(),
                                       enew1->text());
    } catch (const DbError& e) {
        showFailure(e, kChangeFailed);
        return;
    }
    switch (check) {
    case password::Check::OldMissing:
        tellPassword(QStringLiteral("请输入旧密码！"));
        enew->clear();
        enew1->clear();
        eold->setFocus();
        return;
    case password::Check::OldWrong:
        tellPassword(QStringLiteral("您输入的旧密码不正确,请重新输入！"));
        eold->clear();
        enew->clear();
        enew1->clear();
        eold->setFocus();
        return;
    case password::Check::Mismatch:
    case password::Check::Unencodable:
        tellPassword(check == password::Check::Mismatch ? QStringLiteral("新密码与确认新密码不一致,请重新输入！")
                                                : QStringLiteral("密码中含有无法识别的字符！"));
        enew->clear();
        enew1->clear();
        enew->setFocus();
        return;
    case password::Check::Ok:
        break;
    }
    tellPassword(QStringLiteral("密码修改成功！"));
    accept();
}

bool OperatorPasswordWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, e);
    auto* ke = static_cast<QKeyEvent*>(e);
    switch (ke->key()) {
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_F9:
        BtnOkClick();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (watched == ebh) eold->setFocus();
        else if (watched == eold) enew->setFocus();
        else if (watched == enew) enew1->setFocus();
        else if (watched == enew1) BtnOk->setFocus();
        else break;
        return true;
    default:
        break;
    }
    return QDialog::eventFilter(watched, e);
}

PasswordWindow::PasswordWindow(QSqlDatabase db, OperatorAccount& account, QWidget* parent)
    : OperatorPasswordWindow(db, account, style(), parent)
{
}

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
