// Payment-line list (Tfskmx): the payment lines of a range, newest first,
// filtered by kind, operator and guest or room; exports and prints.
#pragma once

#include "foundation/ui/listwindow.h"

class QComboBox;
class QLineEdit;
class QTableView;

namespace lume::desk {
class Session;
}

namespace lume::desk::queries {

class PaymentLinesWindow : public ListWindow {
    Q_OBJECT
public:
    explicit PaymentLinesWindow(Session& session, QWidget* parent = nullptr);

    void find() override;
    void exportList();   // BtnDc
    void printList();    // TransparentButton21
    const RowsModel& lines() const { return *m_model; }

private:
    Session& m_session;
    RowsModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QComboBox* m_kind = nullptr;        // CbxZdlx
    QLineEdit* m_operator = nullptr;    // eskr
    QLineEdit* m_guestOrRoom = nullptr; // ekhbh
};

} // namespace lume::desk::queries
