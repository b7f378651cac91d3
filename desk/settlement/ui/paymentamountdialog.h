// The payment-amount dialog: one payment by voucher, bank card or another
// method of the caller's list, added to the caller's payment work rows.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace lume::desk {

class PaymentHost;

// Payment amount dialog (TFfkfsFk).
class PaymentAmountDialog : public QDialog {
    Q_OBJECT
public:
    // `method`: "代金券", "银行卡" or a name of the caller's list. A voucher
    // starts with an empty amount; the others with what is still due.
    PaymentAmountDialog(PaymentHost& host, const QString& method, QWidget* parent = nullptr);

    // BtnPay: true when the payment was added (the dialog then closes).
    bool pay();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool voucher() const;

    PaymentHost& m_host;
    QString m_method;
    QLabel* m_remarkCaption = nullptr;
    QLabel* m_methodLabel = nullptr;
    QLineEdit* m_amountEdit = nullptr;
    QLineEdit* m_remarkEdit = nullptr;
    QPushButton* m_payButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

} // namespace lume::desk
