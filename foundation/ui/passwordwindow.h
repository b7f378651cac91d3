// The logged-in operator changes his own password: the window opened by F2
// and the shared implementation of its twin (ownpasswordwindow.h).
#pragma once

#include <QDialog>
#include <QSqlDatabase>

#include "foundation/auth/operatoraccount.h"
#include "foundation/auth/passwordchange.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lume {

// What tells the twins apart.
struct PasswordWindowStyle {
    QString className;
    QString codeLabel;
    QString cancelText;
    bool fillsCodeItself = false;
    bool minimiseButton = false;
    password::Statements sql;
};

class OperatorPasswordWindow : public QDialog {
    Q_OBJECT
public:
    // `account` (not owned) is the logged-in operator; it must outlive the
    // window, which gives it the new password.
    OperatorPasswordWindow(QSqlDatabase db, OperatorAccount& account, const PasswordWindowStyle& style,
                           QWidget* parent = nullptr);

public Q_SLOTS:
    void confirm();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QSqlDatabase m_db;
    OperatorAccount& m_account;
    PasswordWindowStyle m_style;

public:
    QGroupBox* passwordGroup = nullptr;   // "修改操作员密码"
    QLabel* codeLabel = nullptr;
    QLineEdit* codeEdit = nullptr;
    QLineEdit* oldPasswordEdit = nullptr;
    QLineEdit* newPasswordEdit = nullptr;
    QLineEdit* repeatPasswordEdit = nullptr;
    QPushButton* okButton = nullptr;     // "确定 [F9]"
    QPushButton* cancelButton = nullptr;
};

// Password window of F2 (TFupdpass): the main window puts the operator's code into `codeEdit`.
class PasswordWindow : public OperatorPasswordWindow {
    Q_OBJECT
public:
    PasswordWindow(QSqlDatabase db, OperatorAccount& account, QWidget* parent = nullptr);
    static PasswordWindowStyle style();
};

} // namespace lume
