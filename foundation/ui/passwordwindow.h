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
    // The old password is checked against the stored digest rather than the
    // password typed at login.
    bool checksStoredDigest = false;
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
    void BtnOkClick();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QSqlDatabase m_db;
    OperatorAccount& m_account;
    PasswordWindowStyle m_style;

public:
    QGroupBox* GroupBox1 = nullptr;   // "修改操作员密码"
    QLabel* labbh = nullptr;
    QLineEdit* ebh = nullptr;
    QLineEdit* eold = nullptr;
    QLineEdit* enew = nullptr;
    QLineEdit* enew1 = nullptr;
    QPushButton* BtnOk = nullptr;     // "确定 [F9]"
    QPushButton* BtnCancel = nullptr;
};

// Password window of F2 (TFupdpass): the main window puts the operator's code into `ebh`.
class PasswordWindow : public OperatorPasswordWindow {
    Q_OBJECT
public:
    PasswordWindow(QSqlDatabase db, OperatorAccount& account, QWidget* parent = nullptr);
    static PasswordWindowStyle style();
};

} // namespace lume
