// Payment-method totals (Tfskfshz): the payment lines of a range per method
// and kind, with the method's total beside each row; exports and prints.
#pragma once

#include "foundation/ui/listwindow.h"

class QTableView;

namespace lume::desk {
class Session;
}

namespace lume::desk::queries {

class PaymentTotalsWindow : public ListWindow {
    Q_OBJECT
public:
    explicit PaymentTotalsWindow(Session& session, QWidget* parent = nullptr);

    void find() override;
    void exportList();   // BtnDc
    void printList();    // BtnPrint: only with rows
    const RowsModel& totals() const { return *m_model; }

private:
    Session& m_session;
    RowsModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
};

} // namespace lume::desk::queries
