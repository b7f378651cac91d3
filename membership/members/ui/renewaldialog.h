// Count-card renewal dialog (Tfjcxf, "计次续费"): sells the member's count
// card again, whole multiples of its minimum renewal amount.
#pragma once

#include <QDialog>

#include "foundation/ui/rowsmodel.h"
#include "membership/members/ui/topupdialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableView;

namespace lume::membership {

class RenewalDialog : public QDialog {
    Q_OBJECT
public:
    RenewalDialog(const MemberSession& session, const SelectedMember& member, QWidget* parent = nullptr);
    void setPrinter(RawPrinter* printer) { m_printer = printer; }

    RowsModel& items() { return m_items; }
    // Leaving eje: the units the amount renews; false when refused.
    bool checkAmount();
    // BUTBC / F5: true when committed (the dialog then closes).
    bool confirm();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadItems();

    const MemberSession& m_session;
    SelectedMember m_member;
    RawPrinter* m_printer = nullptr;
    Money m_minimum;   // as edj shows it
    RowsModel m_items;
    QLineEdit *m_paid, *m_minimumEdit, *m_units;
    QComboBox* m_method;
    QCheckBox* m_print;
};

} // namespace lume::membership
