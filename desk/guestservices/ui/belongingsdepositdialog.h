// The belongings deposit dialog: cabinet, guest, phone and remark of one
// voucher.
#pragma once

#include "desk/guestservices/ui/formdialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace lume::desk {

class Session;

// Belongings deposit dialog (TFwpjcadd).
class BelongingsDepositDialog : public FormDialog {
    Q_OBJECT
public:
    explicit BelongingsDepositDialog(Session& session, QWidget* parent = nullptr);

    // confirmButton: stores the voucher; closes once stored.
    void confirm();

Q_SIGNALS:
    // Stored under `voucher`, before the dialog tells so and closes.
    void deposited(const QString& voucher);

private:
    Session& m_session;

public:
    QLabel* voucherLabel = nullptr;
    QLineEdit* cabinetEdit = nullptr;
    QLineEdit* guestEdit = nullptr;
    QLineEdit* phoneEdit = nullptr;
    QLineEdit* noteEdit = nullptr;
    QPushButton* confirmButton = nullptr;
};

} // namespace lume::desk
