// The takings window: part of the takings in hand, per payment method,
// handed to a finance operator who confirms with his password.
#pragma once

#include <QDialog>
#include <QList>

#include "desk/cashdesk/shiftmoney.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace lume::desk {

class Session;
struct DeskServices;

namespace cashdesk {

// Takings to finance window (Tfsjyyk).
class TakingsWindow : public QDialog {
    Q_OBJECT
public:
    TakingsWindow(Session& session, const DeskServices& services, QWidget* parent = nullptr);

    // The grid's lines: in hand as read, handed in as typed.
    const QList<MethodMoney>& lines() const { return m_lines; }
    // Button1: hands in, prints the slip when ticked, closes.
    void handIn();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void load();
    void showLines();
    void showFooter();
    void amountEdited(QTableWidgetItem* item);

    Session& m_session;
    const DeskServices& m_services;
    DutyPeriod m_period;
    QList<MethodMoney> m_lines;
    bool m_filling = false;

public:
    QLabel* lczy = nullptr;
    QLabel* ldate = nullptr;
    QTableWidget* View_jk = nullptr;
    QLabel* footCount = nullptr;
    QLabel* footInHand = nullptr;
    QLabel* footHandedIn = nullptr;
    QComboBox* comyg = nullptr;
    QLineEdit* emm = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};

} // namespace cashdesk
} // namespace lume::desk
