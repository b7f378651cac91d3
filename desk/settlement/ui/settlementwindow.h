// The settlement window: the room's stay group with its lines and totals,
// cash and the other payment methods, member, discounts and waiver, and the
// settle command.
#pragma once

#include <QDialog>
#include <QMap>
#include <QStringList>
#include <memory>
#include <optional>

#include "desk/devices/customerdisplay.h"
#include "desk/settlement/checkout.h"
#include "desk/settlement/settlementdraft.h"
#include "desk/settlement/settlementtotals.h"
#include "desk/settlement/ui/membercarddialog.h"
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
struct DeskServices;

// Guest settlement window (TFbkmd).
class SettlementWindow : public QDialog, public PaymentHost {
    Q_OBJECT
public:
    // Loads the settlement of `room`; a load that fails has shown its message
    // and leaves loaded() false (the window is then not shown).
    SettlementWindow(Session& session, const DeskServices& services, const QString& room, QWidget* parent = nullptr);

    bool loaded() const { return m_loaded; }
    // The stays settled (main stay first); empty unless a settlement went through.
    QStringList settledStays() const { return m_settled; }
    const settlement::SettlementDraft& draft() const { return m_draft; }

    // The settle command (m_settleButton): true when the settlement went through; the
    // window then closes.
    bool settle();
    // The bill transfer's settle: what is still due goes to `transfer`'s tab.
    bool settleByTransfer(const settlement::BillTransfer& transfer);

    // The member-card readers the member dialog uses (tests put fakes here).
    void setMemberCardReaders(MemberCardDialog::Readers readers) { m_readers = std::move(readers); }

    // PaymentHost
    Session& paymentSession() override { return m_session; }
    settlement::PaymentTarget paymentTarget() const override;
    Money amountDue() const override;
    Money stillDue() const override;
    bool hasMember() const override;
    QString memberNumber() const override { return m_memberCard; }
    void attachMember(const hotel::members::Member& member) override;
    void paymentAdded(const settlement::PaymentLine& line) override;
    void setWaived(Money amount) override;
    void setOnAccount(Money amount) override;
    Money limitUsedElsewhere() const override { return m_draft.freeDiscountTotal(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    void showDraft();
    void recalculate();
    // the cash typed, or why it is none (a blank is none tendered)
    TypedTextProblem typedCash(Money* cash) const;
    settlement::CheckoutRequest request() const;
    bool runSettle(const settlement::CheckoutRequest& request);
    void openBillTransfer();
    void showLinesAndPayments();
    // The payment buttons' common condition: something is still due, the
    // cash only proposed set aside.
    bool somethingDue();
    // The still-due amount proposed as the cash; whether the cash field
    // still holds that proposal untouched.
    void proposeCash();
    bool cashIsProposal() const;
    // After a payment dialog: a proposal set aside is made again for what
    // is now due.
    void proposeCashAgain();
    void openMemberDialog(MemberCardDialog::Mode mode);
    void openPaymentDialog(const QString& method);
    void openOnAccount();
    void openWaiver();
    void openPlanDiscount();
    void openFreeDiscount();
    // The key of a payment or discount button; true when it acted.
    bool methodKey(const QKeyEvent* event);
    // Printing: the list of the work table, and after a settlement its bill
    // and commission receipt.
    void printList();
    void printSettled(const settlement::CheckoutRequest& request, const settlement::CheckoutResult& result);

    Session& m_session;
    const DeskServices& m_services;
    settlement::SettlementDraft m_draft;
    bool m_loaded = false;
    QStringList m_settled;
    // What the guest sees and hears of the amount due while the window is open.
    std::unique_ptr<CustomerPoleDisplay> m_pole;
    std::unique_ptr<AmountAnnouncer> m_voice;
    std::optional<Money> m_poleShows;
    MemberCardDialog::Readers m_readers;
    // The window's state; its labels are drawn from it and never read back.
    QString m_memberCard;     // LblHykh
    QString m_guestName;      // LblXm: the member's name, or the ordinary guest's caption
    Money m_waived;           // LblMdje
    Money m_onAccount;        // LblHygz
    settlement::SettlementTotals m_totals;
    Money m_paidOtherwise;                 // LblFkfsSum: the other methods' lines
    QMap<QString, Money> m_methodTotals;   // by the object name of the method's label
    QString m_proposedCash;   // the cash proposed, while the field holds it
    bool m_cashSetAside = false;

    QLabel* m_billNumber = nullptr;          // LblZdh
    QLineEdit* m_room = nullptr;             // EtCth
    QLabel* m_guest = nullptr;               // LblXm
    QLabel* m_memberCardLabel = nullptr;     // LblHykh
    QLabel* m_memberBalance = nullptr;       // LblKje
    QLabel* m_memberLevel = nullptr;         // LblLx
    QLabel* m_planRatio = nullptr;           // LblDzbl
    QLabel* m_consumptionLabel = nullptr;    // LblXfje
    QLabel* m_listTotal = nullptr;           // lblHj
    QLabel* m_lineDiscountsLabel = nullptr;  // LblYhje
    QLabel* m_waivedLabel = nullptr;         // LblMdje
    QLabel* m_roundingOffLabel = nullptr;    // LblMlje
    QLabel* m_totalDiscountLabel = nullptr;  // LblAllYhje
    QLabel* m_depositLabel = nullptr;        // LblYfxj
    QLabel* m_onAccountLabel = nullptr;      // LblHygz
    QLineEdit* m_dueField = nullptr;         // EtSsje
    QLineEdit* m_cash = nullptr;             // EtBkzf
    QLabel* m_stillDueLabel = nullptr;       // LblHys
    QLabel* m_changeLabel = nullptr;         // LblZl
    QLabel* m_paidOtherwiseLabel = nullptr;  // LblFkfsSum
    QLineEdit* m_remark = nullptr;           // EtZdbz
    QCheckBox* m_printBill = nullptr;        // CbxPrint
    QWidget* m_agentPanel = nullptr;         // panddf (the booking agent)
    QLineEdit* m_agent = nullptr;            // eddr
    QLineEdit* m_commission = nullptr;       // eddtc
    QLineEdit* m_agentPhone = nullptr;       // eddrdh
    QCheckBox* m_printCommission = nullptr;  // check_yj
    QCheckBox* m_showPayments = nullptr;     // CheckBoxFkmx
    QStackedWidget* m_methodPages = nullptr; // Notebook1
    QTableWidget* m_lines = nullptr;         // cxGridDBTableView4
    QTableWidget* m_payments = nullptr;      // cxGridDBTableView1
    QLabel* m_listTitle = nullptr;           // lblCt
    QLabel* m_lineCount = nullptr;           // lineCount
    QPushButton* m_settleButton = nullptr;   // btnjz
    QPushButton* m_transferButton = nullptr; // BtnPd
    QPushButton* m_closeButton = nullptr;    // BtnClose
};

} // namespace lume::desk
