// Member top-up dialog (Tfhycz, "会员充值") of the membership program: the
// amount paid, the amount the bonus rule credits, the payment method, and
// the receipt after the commit.
#pragma once

#include <QDialog>
#include <optional>

#include "foundation/base/money.h"
#include "hotel/members/membermoney.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace lume {
class RawPrinter;
}

namespace lume::membership {

struct MemberSession;

// The selected member as the money dialogs take it from the member list.
struct SelectedMember {
    QString number, name, level, levelCode, countCard;
    Money balance;
};

class TopUpDialog : public QDialog {
    Q_OBJECT
public:
    TopUpDialog(const MemberSession& session, const SelectedMember& member, QWidget* parent = nullptr);
    void setPrinter(RawPrinter* printer) { m_printer = printer; }

    // Leaving eje: the amount credited by the bonus rule.
    void workOutCredited();
    // BUTBC / F5: true when committed (the dialog then closes).
    bool confirm();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const MemberSession& m_session;
    SelectedMember m_member;
    std::optional<hotel::members::BonusRule> m_rule;
    RawPrinter* m_printer = nullptr;
    QLineEdit *m_paid, *m_credited;
    QComboBox* m_method;
    QCheckBox* m_print;
};

} // namespace lume::membership
