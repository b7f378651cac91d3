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
    QElapsedTimer m_lastKey;

    QStackedWidget* Notebook = nullptr;
    QLineEdit* EtHykh = nullptr;
    QPushButton* BtnIc = nullptr;
    QPushButton* BtnFind = nullptr;
    QLineEdit* EtPass = nullptr;
    QLabel* LblHybh = nullptr;
    QLabel* LblHyxm = nullptr;
    QLabel* LblKje = nullptr;
    QLabel* LblYsje = nullptr;
    QLineEdit* EtCzzf = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancle = nullptr;
    QWidget* PnlHy = nullptr;
    QLineEdit* EtFind = nullptr;
    QTableWidget* cxGridHy = nullptr;
    QPushButton* BtnHyQd = nullptr;
    QPushButton* BtnHyQx = nullptr;
};

} // namespace lume::desk
