// Member top-up window (Tfhycz, "储值卡充值"): finds a member by card, name or
// initials and tops up its stored value or renews its count card, then prints
// the slip when asked.
#pragma once

#include <QDialog>
#include <optional>

#include "desk/accounts/membertopup.h"
#include "hotel/members/membermoney.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace lume::desk {

class Session;
struct DeskServices;

class MemberTopUpWindow : public QDialog {
    Q_OBJECT
public:
    MemberTopUpWindow(Session& session, const DeskServices& services, QWidget* parent = nullptr);

    // Button1 / Enter in ebh: shows the one member the search text names.
    void lookUp();
    // Leaving eje: the amount credited by the bonus rule.
    void workOutCredited();
    // Leaving eje1: the units the amount renews; false when refused.
    bool checkRenewalAmount();
    // BUTBC / F9: true when the top-up or renewal was committed (the window then closes).
    bool confirm();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void showMember();
    bool topUp();
    bool renew();
    bool renewing() const;

    Session& m_session;
    std::optional<accounts::TopUpMember> m_member;
    std::optional<hotel::members::BonusRule> m_rule;
    Money m_minimum;   // the count card's minimum renewal amount, as edj shows it

    QLineEdit *m_search, *m_paid, *m_credited, *m_renewalPaid, *m_minimumEdit, *m_units;
    QRadioButton *m_topUpChoice, *m_renewalChoice;
    QStackedWidget* m_pages;
    QLabel *m_number, *m_name, *m_level, *m_balance, *m_levelCode, *m_countCard, *m_countCardCopy;
    QComboBox *m_method, *m_renewalMethod;
    QCheckBox* m_print;
    QPushButton *m_confirm, *m_cancel;
};

} // namespace lume::desk
