// Advanced member query (Tfgjcx, "高级查询"): conditions on a member's state,
// card, level, contact data and ranges; confirming re-fills the shared
// member list.
#pragma once

#include <QDialog>

#include "foundation/ui/rowsmodel.h"
#include "membership/members/memberlists.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

namespace lume::membership {

struct MemberSession;

class AdvancedQueryDialog : public QDialog {
    Q_OBJECT
public:
    AdvancedQueryDialog(const MemberSession& session, RowsModel& members, QWidget* parent = nullptr);
    AdvancedConditions conditions() const;
    // 确定: runs the query into the member list and closes; a range that is
    // not a number is told and nothing is queried.
    void confirm();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct RangeBoxes {
        QCheckBox* on;
        QLineEdit* low;
        QLineEdit* high;
    };
    struct DateBoxes {
        QCheckBox* on;
        QDateEdit* low;
        QDateEdit* high;
    };
    const MemberSession& m_session;
    RowsModel& m_members;
    QComboBox *m_state, *m_cardType, *m_level, *m_sex;
    QLineEdit *m_phone, *m_mobile, *m_email, *m_idNumber, *m_address;
    RangeBoxes m_balance, m_spend, m_toppedUp, m_visits, m_points;
    DateBoxes m_birthday, m_opened, m_expires;
};

} // namespace lume::membership
