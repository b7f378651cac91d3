// The repayment window: repays the debt bills ticked in the debt list with
// cash and other payment methods, a waiver once everything else is paid.
#pragma once

#include <QDialog>
#include <QMap>
#include <QStringList>

#include "desk/accounts/repayment.h"
#include "desk/settlement/ui/paymenthost.h"
#include "foundation/base/typedtext.h"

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

    // m_confirmButton: true when the repayment went through; the window then closes.
    bool confirm();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    // the cash typed, or why it is none (a blank is none tendered)
    TypedTextProblem typedCash(Money* cash) const;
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
    // The amounts the labels show, drawn from here and never read back.
    Money m_waived;                        // EtYhje
    Money m_paidOtherwise;                 // LblFkfsSum: the other methods' lines
    QMap<QString, Money> m_methodTotals;   // by the object name of the method's label

    QLabel* m_number = nullptr;              // LblZdh
    QLabel* m_memberCode = nullptr;          // LblHybh
    QLabel* m_memberName = nullptr;          // LblXm
    QLineEdit* m_owedField = nullptr;        // EtQkje
    QLineEdit* m_waivedField = nullptr;      // EtYhje
    QLineEdit* m_cash = nullptr;             // EtXj
    QLabel* m_paidOtherwiseLabel = nullptr;  // LblFkfsSum
    QLineEdit* m_paidField = nullptr;        // EtBkzf
    QLabel* m_stillDueLabel = nullptr;       // LblHys
    QLabel* m_changeLabel = nullptr;         // LblZl
    QLineEdit* m_remark = nullptr;           // EtBz
    QCheckBox* m_showPayments = nullptr;     // CheckBoxFkmx
    QCheckBox* m_invoice = nullptr;          // CbxFp
    QStackedWidget* m_methodPages = nullptr; // Notebook1
    QTableWidget* m_payments = nullptr;                // cxGridDBTableView1
    QPushButton* m_memberButton = nullptr;   // BtnHyk
    QPushButton* m_waiverButton = nullptr;   // BtnMdje
    QPushButton* m_confirmButton = nullptr;  // BtnOK
    QPushButton* m_cancelButton = nullptr;   // BtnCancle
};

} // namespace lume::desk
