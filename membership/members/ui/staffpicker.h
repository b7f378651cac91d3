// Staff picker (Tfzygw): the employees (ygxx, read only) from which the member
// editor takes a member's adviser.
#pragma once

#include <QDialog>
#include <QString>

#include "foundation/ui/rowsmodel.h"

class QTableView;

namespace lume::membership {

struct MemberSession;

// The employee last confirmed in the picker, for the life of the program:
// empty until the first confirmation, "无" for an empty staff list.
struct PickedStaff {
    QString code;
    QString name;
};

class StaffPicker : public QDialog {
    Q_OBJECT
public:
    StaffPicker(const MemberSession& session, PickedStaff& picked, QWidget* parent = nullptr);
    QTableView* grid() const { return m_grid; }
    // 确定: takes the current row (or "无" when the list is empty) and closes.
    void confirm();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    PickedStaff& m_picked;
    RowsModel m_rows;
    QTableView* m_grid = nullptr;
};

} // namespace lume::membership
