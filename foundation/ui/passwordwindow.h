// The logged-in operator changes his own password: the window opened by F2
// and the shared implementation of its twin (tfghmm.h).
#pragma once

#include <QDialog>
#include <QSqlDatabase>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lume {

// Checks and the update, without a window.
namespace password {

enum class Check { Ok, OldMissing, OldWrong, Mismatch };
// All texts trimmed; `current` is the password typed at login.
Check checkChange(const QString& current, const QString& oldPassword, const QString& newPassword,
                  const QString& confirm);

struct Statements {
    QString empty;   // a2 = code
    QString digest;  // a1 = digest, a2 = code
};
// An empty password is stored as a single blank, any other as its digest.
// Throws DbError.
void store(QSqlDatabase db, const Statements& sql, const QString& code, const QString& newPassword);

} // namespace password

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
    OperatorPasswordWindow(QSqlDatabase db, const PasswordWindowStyle& style, QWidget* parent = nullptr);

public Q_SLOTS:
    void BtnOkClick();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QSqlDatabase m_db;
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

// Opened by F2 of the main window, which puts the operator's code into `ebh`.
class PasswordWindow : public OperatorPasswordWindow {
    Q_OBJECT
public:
    explicit PasswordWindow(QSqlDatabase db, QWidget* parent = nullptr);
    static PasswordWindowStyle style();
};

} // namespace lume
