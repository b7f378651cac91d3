// The member-card dialog: identifies a member by card (typed, found in a
// list or read by the station's reader) and password, attaches the member to
// the caller, and for a stored-value card takes a payment from its balance.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <memory>
#include <optional>

#include "desk/settlement/payments.h"
#include "hotel/members/memberlookup.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QWidget;

namespace lume {
class ContactCardLibrary;
class ProximityCardLibrary;
}

namespace lume::desk {

class PaymentHost;

// Member-card payment dialog (TFhyjz).
class MemberCardDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode {
        FindAndPay,        // find a member; a stored-value card goes on to a payment
        StoredValueOnly,   // only stored-value cards, to pay
        FindOnly,          // find a member and close
    };
    struct Readers {
        std::shared_ptr<ContactCardLibrary> contact;      // empty: the system's
        std::shared_ptr<ProximityCardLibrary> proximity;
    };

    MemberCardDialog(PaymentHost& host, Mode mode, QWidget* parent = nullptr, Readers readers = {});

    // Puts a card number into the card box.
    void setCard(const QString& card);
    // BtnOk: advances the current page.
    void next();
    // BtnIc: reads the card with the station's reader, then advances.
    void readCard();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    void findCard();
    void checkPassword();
    void pay();
    void showFindPanel(bool on);
    void listMembers();
    void pickMember();
    // Swipe-only entry: false when the key must be swallowed.
    bool acceptSwipeKey(QKeyEvent* key);

    PaymentHost& m_host;
    Mode m_mode;
    Readers m_readers;
    std::optional<hotel::members::Member> m_member;
    // In a chain: the head office, reached when the card was read.
    std::optional<QSqlDatabase> m_office;
    Money m_amountDue;   // offered as the stored-value payment
    QElapsedTimer m_lastKey;

    QStackedWidget* m_pages = nullptr;
    QLineEdit* m_cardEdit = nullptr;
    QPushButton* m_readCardButton = nullptr;
    QPushButton* m_findButton = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QLabel* m_memberNumberLabel = nullptr;
    QLabel* m_memberNameLabel = nullptr;
    QLabel* m_balanceLabel = nullptr;
    QLabel* m_amountDueLabel = nullptr;
    QLineEdit* m_paymentEdit = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QWidget* m_findPanel = nullptr;
    QLineEdit* m_findEdit = nullptr;
    QTableWidget* m_memberGrid = nullptr;
    QPushButton* m_pickButton = nullptr;
    QPushButton* m_closeFindButton = nullptr;
};

} // namespace lume::desk
