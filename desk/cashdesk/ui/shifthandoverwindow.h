// The shift handover window: what the operator took in since his last
// handover, his bills, the on-account bills, the guests in house and the
// goods sold, and the handover to the next operator.
#pragma once

#include <QDialog>
#include <QList>

#include "desk/cashdesk/shiftmoney.h"
#include "foundation/report/reportdata.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace lume::desk {

class Session;
struct DeskServices;

namespace cashdesk {

// Shift handover window (Tfjbgl).
class ShiftHandoverWindow : public QDialog {
    Q_OBJECT
public:
    ShiftHandoverWindow(Session& session, const DeskServices& services, QWidget* parent = nullptr);

    // The takings shown, per method.
    const QList<MethodMoney>& takings() const { return m_takings; }
    // Button1: checks, asks, hands over, prints the slip when ticked, closes.
    void handOver();
    // What Button3 previews: the takings with the operators and the period.
    report::ReportData reportData() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void load();

    Session& m_session;
    const DeskServices& m_services;
    DutyPeriod m_period;
    QList<MethodMoney> m_takings;

public:
    QLabel* lczy = nullptr;
    QLabel* ldate = nullptr;
    QLabel* lsum = nullptr;     // hidden: the takings
    QLabel* esjje = nullptr;    // hidden: handed on
    QLabel* exb = nullptr;      // hidden: left for the next shift
    QTabWidget* pages = nullptr;
    QTableWidget* takingsGrid = nullptr;
    QTableWidget* billsGrid = nullptr;
    QTableWidget* debtBillsGrid = nullptr;
    QTableWidget* guestsGrid = nullptr;
    QTableWidget* salesLinesGrid = nullptr;
    QTableWidget* salesSummaryGrid = nullptr;
    QComboBox* comyg = nullptr;
    QLineEdit* emm = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
};

} // namespace cashdesk
} // namespace lume::desk
