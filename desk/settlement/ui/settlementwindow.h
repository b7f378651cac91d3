// The settlement window: the room's stay group with its lines and totals,
// cash and the other payment methods, member, discounts and waiver, and the
// settle command.
#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>
#include <optional>

#include "desk/devices/customerdisplay.h"
#include "desk/settlement/checkout.h"
#include "desk/settlement/settlementdraft.h"
#include "desk/settlement/ui/membercarddialog.h"
#include "desk/settlement/ui/paymenthost.h"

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

    // The settle command (btnjz): true when the settlement went through; the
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
    QString m_memberCard;     // LblHykh
    Money m_waived;           // LblMdje
    Money m_onAccount;        // LblHygz
    QString m_proposedCash;   // the cash proposed, while the field holds it
    bool m_cashSetAside = false;

    QLabel* LblZdh = nullptr;
    QLineEdit* EtCth = nullptr;
    QLabel* LblXm = nullptr;
    QLabel* LblHykh = nullptr;
    QLabel* LblKje = nullptr;
    QLabel* LblLx = nullptr;
    QLabel* LblDzbl = nullptr;
    QLabel* LblXfje = nullptr;
    QLabel* lblHj = nullptr;
    QLabel* LblYhje = nullptr;
    QLabel* LblMdje = nullptr;
    QLabel* LblMlje = nullptr;
    QLabel* LblAllYhje = nullptr;
    QLabel* LblYfxj = nullptr;
    QLabel* LblHygz = nullptr;
    QLineEdit* EtSsje = nullptr;
    QLineEdit* EtBkzf = nullptr;
    QLabel* LblHys = nullptr;
    QLabel* LblZl = nullptr;
    QLabel* LblFkfsSum = nullptr;
    QLineEdit* EtZdbz = nullptr;
    QCheckBox* CbxPrint = nullptr;
    QWidget* panddf = nullptr;          // the booking agent
    QLineEdit* eddr = nullptr;
    QLineEdit* eddtc = nullptr;
    QLineEdit* eddrdh = nullptr;
    QCheckBox* check_yj = nullptr;
    QCheckBox* CheckBoxFkmx = nullptr;
    QStackedWidget* Notebook1 = nullptr;
    QTableWidget* lines = nullptr;      // cxGridDBTableView4
    QTableWidget* payments = nullptr;   // cxGridDBTableView1
    QLabel* lblCt = nullptr;
    QLabel* lineCount = nullptr;
    QPushButton* btnjz = nullptr;
    QPushButton* BtnPd = nullptr;
    QPushButton* BtnClose = nullptr;
};

} // namespace lume::desk
