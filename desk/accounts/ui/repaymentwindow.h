// The repayment window: repays the debt bills ticked in the debt list with
// cash and other payment methods, a waiver once everything else is paid.
#pragma once

#include <QDialog>
#include <QStringList>

#include "desk/accounts/repayment.h"
#include "desk/settlement/ui/paymenthost.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace lume::desk {

class Session;

// Debt repayment window (TFqkdjhk).
class RepaymentWindow : public QDialog, public PaymentHost {
    Q_OBJECT
public:
    // The payment buttons the payment dialogs serve.
    enum class PaymentButton { StoredValue, Voucher, BankCard, Other0, Other1, Other2, MemberCard, Waiver };

    // Opens on the ticked bills; when they cannot be repaid together it has
    // shown why and opened() is false (the window is then not shown).
    RepaymentWindow(Session& session, const QStringList& bills, QWidget* parent = nullptr);

    bool opened() const { return m_opened; }
    bool repaid() const { return m_repaid; }

    // What the payment dialogs read and write back. The repayment's
    // customer is the ticked bills', or the member read here when they name
    // none.
    Session& paymentSession() override { return m_session; }
    settlement::PaymentTarget paymentTarget() const override;
    Money amountDue() const override { return m_totals.stillDue; }
    Money stillDue() const override { return m_totals.stillDue; }
    bool hasMember() const override;
    QString memberNumber() const override;
    void attachMember(const hotel::members::Member& member) override;
    void paymentAdded(const settlement::PaymentLine& line) override;
    void setWaived(Money waived) override;
    // The most a waiver may be: the debt not paid otherwise.
    Money waiverLimit() const;
    // The other methods' names, in the order of Btn0…Btn2.
    QStringList otherMethodNames() const;

    // BtnOK: true when the repayment went through; the window then closes.
    bool confirm();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void recalculate();
    void reloadPayments();
    void payWith(PaymentButton button);
    // The settlement's payment dialogs, on this window as their host.
    void openDialog(PaymentButton button);

    Session& m_session;
    QStringList m_bills;
    accounts::RepaymentOpening m_opening;
    accounts::RepaymentTotals m_totals;
    bool m_opened = false;
    bool m_repaid = false;
    // The bills' customer, or the member the member-card button read for
    // bills without one.
    accounts::DebtCustomer m_customer;

    QLabel* LblZdh = nullptr;
    QLabel* LblHybh = nullptr;
    QLabel* LblXm = nullptr;
    QLineEdit* EtQkje = nullptr;
    QLineEdit* EtYhje = nullptr;
    QLineEdit* EtXj = nullptr;
    QLabel* LblFkfsSum = nullptr;
    QLineEdit* EtBkzf = nullptr;
    QLabel* LblHys = nullptr;
    QLabel* LblZl = nullptr;
    QLineEdit* EtBz = nullptr;
    QCheckBox* CheckBoxFkmx = nullptr;
    QCheckBox* CbxFp = nullptr;
    QStackedWidget* Notebook1 = nullptr;
    QTableWidget* payments = nullptr;
    QPushButton* BtnHyk = nullptr;
    QPushButton* BtnMdje = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancle = nullptr;
};

} // namespace lume::desk
