// The takings window: part of the takings in hand, per payment method,
// handed to a finance operator who confirms with his password.
#pragma once

#include <QList>

#include "desk/cashdesk/ui/shiftwindow.h"

class QTableWidget;
class QTableWidgetItem;

namespace lume::desk::cashdesk {

// Takings to finance window (Tfsjyyk).
class TakingsWindow : public ShiftWindow {
    Q_OBJECT
public:
    TakingsWindow(Session& session, const DeskServices& services, QWidget* parent = nullptr);

    // The grid's lines: in hand as read, handed in as typed.
    const QList<MethodMoney>& lines() const { return m_lines; }
    // confirmButton: hands in, prints the slip when ticked, closes.
    void handIn();

private:
    void load();
    void showLines();
    void showFooter();
    void amountEdited(QTableWidgetItem* item);

    QList<MethodMoney> m_lines;
    bool m_filling = false;

public:
    QTableWidget* takingsTable = nullptr;
    QLabel* footCount = nullptr;
    QLabel* footInHand = nullptr;
    QLabel* footHandedIn = nullptr;
};

} // namespace lume::desk::cashdesk
