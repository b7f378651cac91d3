// The on-account and waiver amount dialog: an amount up to the offered
// maximum and within the operator's limit, handed to the caller.
#pragma once

#include <QDialog>

#include "foundation/base/money.h"
#include "foundation/base/typedtext.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace lume::desk {

class PaymentHost;

// On-account and free-of-charge amount dialog (TFjzqk).
class AmountLimitDialog : public QDialog {
    Q_OBJECT
public:
    enum class Kind { OnAccount, Waiver };

    // `offered` fills the amount box; `maximum` is the most it may hold.
    AmountLimitDialog(PaymentHost& host, Kind kind, Money offered, Money maximum, QWidget* parent = nullptr);

    // BtnOK: true when the caller took the amount (the dialog then closes).
    bool confirm();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // EtGzjeExit: an amount above the maximum becomes the maximum.
    // the typed amount, or why it is none
    TypedTextProblem typed(Money* amount) const;
    void holdToMaximum();

    PaymentHost& m_host;
    Kind m_kind;
    Money m_maximum;
    QLabel* m_promptLabel = nullptr;
    QLabel* m_maximumLabel = nullptr;
    QLineEdit* m_amountEdit = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

} // namespace lume::desk
