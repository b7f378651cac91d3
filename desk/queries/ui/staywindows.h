// The lists of stays: guests due to leave (Tfylbk) and overdue (Tfgqkf) with
// the selected registration's rooms and companions, stays with breakfast
// (Tfhzckf), the deposit warning (Tfyjyj) and the accounts of the guests in
// the house (Tfzwyl), and the check-in records with the receipt reprint
// (Tflbdjxx).
#pragma once

#include "foundation/ui/listwindow.h"

class QBoxLayout;
class QComboBox;
class QLineEdit;
class QTabWidget;
class QTableView;
class QWidget;

namespace lume::desk {
class Session;
}

namespace lume::desk::queries {

// The two tabs under a list of stays: "开房明细" (the registration's rooms as
// its stays stand) and "同行客人" (its guests).
class StayDetailTabs {
public:
    // Builds the tabs at the bottom of `into`.
    void build(QWidget* owner, QBoxLayout* into);
    // Loads the tabs for the registration of the clicked stay.
    void show(const QSqlDatabase& db, const QString& registration);
    RowsModel* rooms = nullptr;
    RowsModel* guests = nullptr;
    QTabWidget* tabs = nullptr;
};

// Guests due to leave in the range, or overdue stays that arrived in it.
class DepartureListWindow : public ListWindow {
    Q_OBJECT
public:
    enum class Kind { Expected, Overdue };
    DepartureListWindow(Session& session, Kind kind, QWidget* parent = nullptr);

    void find() override;
    void showDetails(int row);   // a click on the main grid
    const RowsModel& stays() const { return *m_model; }
    const StayDetailTabs& details() const { return m_details; }

private:
    Session& m_session;
    Kind m_kind;
    RowsModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QComboBox* m_balance = nullptr;     // CbxZdlx
    QLineEdit* m_sales = nullptr;       // exsyg
    QLineEdit* m_room = nullptr;        // ekhbh
    StayDetailTabs m_details;
};

// Stays with breakfast (Tfhzckf).
class BreakfastWindow : public ListWindow {
    Q_OBJECT
public:
    explicit BreakfastWindow(Session& session, QWidget* parent = nullptr);
    void find() override;
    const RowsModel& stays() const { return *m_model; }

private:
    Session& m_session;
    RowsModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QComboBox* m_state = nullptr;       // CbxZdlx
    QLineEdit* m_text = nullptr;        // ekhbh
};

// The deposit warning (Tfyjyj) or the accounts of the guests in the house
// (Tfzwyl): open stays with their balance against the room's running amount.
class InHouseBalanceWindow : public ListWindow {
    Q_OBJECT
public:
    enum class Kind { DepositWarning, Accounts };
    InHouseBalanceWindow(Session& session, Kind kind, QWidget* parent = nullptr);
    void find() override;
    // Enter in eyjye or 确定: checks the amount, hides the prompt and finds.
    void confirmAmount();
    void printList();
    const RowsModel& stays() const { return *m_model; }

private:
    // The bound amount converts to a number; else says so and returns to it.
    bool amountIsNumber();
    Session& m_session;
    Kind m_kind;
    RowsModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QLineEdit* m_room = nullptr;        // efjh
    QComboBox* m_compare = nullptr;     // eyjzt
    QWidget* m_prompt = nullptr;        // Panel6
    QLineEdit* m_amount = nullptr;      // eyjye
};

// The check-in records (Tflbdjxx): stays by arrival, their registration's
// rooms and companions, and the check-in receipt printed again.
class CheckInRecordsWindow : public ListWindow {
    Q_OBJECT
public:
    explicit CheckInRecordsWindow(Session& session, QWidget* parent = nullptr);
    void find() override;
    void showDetails(int row);
    // The receipt of the selected stay as it was recorded.
    void reprint();
    const RowsModel& stays() const { return *m_model; }
    const StayDetailTabs& details() const { return m_details; }

private:
    Session& m_session;
    RowsModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QComboBox* m_state = nullptr;       // CbxZdlx
    QLineEdit* m_sales = nullptr;       // exsyg
    QLineEdit* m_text = nullptr;        // ekhbh
    StayDetailTabs m_details;
};

// The row the grid's current index points at, -1 when none.
int currentRow(const QTableView* view);

} // namespace lume::desk::queries
