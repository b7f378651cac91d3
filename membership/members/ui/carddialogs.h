// The card dialogs of the member window that move no money in from outside:
// balance transfer (Tfhyzz, "会员转账"), card password change (Tfxgmm,
// "修改密码") and card change (Tfhyhk, "会员换卡").
#pragma once

#include <QDialog>

#include "membership/members/ui/topupdialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace lume::membership {

class TransferDialog : public QDialog {
    Q_OBJECT
public:
    TransferDialog(const MemberSession& session, const SelectedMember& payer, QWidget* parent = nullptr);
    void setPrinter(RawPrinter* printer) { m_printer = printer; }
    // Leaving ekh: the receiver's name into emc.
    void showReceiver();
    // BUTBC / F5: true when committed (the dialog then closes).
    bool confirm();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const MemberSession& m_session;
    SelectedMember m_payer;
    RawPrinter* m_printer = nullptr;
    QLineEdit *m_password, *m_amount, *m_receiver, *m_receiverName;
    QCheckBox* m_print;
};

class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    PasswordDialog(const MemberSession& session, const QString& number, QWidget* parent = nullptr);
    bool confirm();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    const MemberSession& m_session;
    QLineEdit *m_number, *m_old, *m_new, *m_confirmation;
};

class CardChangeDialog : public QDialog {
    Q_OBJECT
public:
    CardChangeDialog(const MemberSession& session, const SelectedMember& member, QWidget* parent = nullptr);
    bool confirm();
    // The member's number after a change; empty before.
    const QString& newNumber() const { return m_changedTo; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    const MemberSession& m_session;
    SelectedMember m_member;
    QLineEdit *m_password, *m_newNumber;
    QString m_changedTo;
};

} // namespace lume::membership
