// Consumption of the guest rooms: the line list (Tfxfmx) and the totals per
// category and per item (Tfxfmxtj), over the open lines of guests in the
// house or the settled lines of guests who left.
#pragma once

#include "foundation/ui/listwindow.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace lume::desk {
class Session;
}

namespace lume::desk::queries {

// What the line list keeps between its openings in one run of the desk.
struct ConsumptionListChoices {
    int book = 0;
    QString item;
    QString roomOrBill;
};

class ConsumptionListWindow : public ListWindow {
    Q_OBJECT
public:
    ConsumptionListWindow(Session& session, ConsumptionListChoices& kept, QWidget* parent = nullptr);

    void find() override;
    void exportList();   // BtnDc
    void printList();    // TransparentButton21
    const RowsModel& lines() const { return *m_model; }

protected:
    void done(int result) override;

private:
    Session& m_session;
    ConsumptionListChoices& m_kept;
    RowsModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QComboBox* m_book = nullptr;         // CbxZdlx
    QLineEdit* m_item = nullptr;         // ekhbh
    QLineEdit* m_roomOrBill = nullptr;   // eskr
    QLabel* m_timeCaption = nullptr;     // Label5
};

class ConsumptionStatsWindow : public ListWindow {
    Q_OBJECT
public:
    explicit ConsumptionStatsWindow(Session& session, QWidget* parent = nullptr);

    void find() override;
    void exportList();   // BtnDc: the item grid
    const RowsModel& categories() const { return *m_categories; }
    const RowsModel& items() const { return *m_items; }

private:
    Session& m_session;
    RowsModel* m_categories = nullptr;
    RowsModel* m_items = nullptr;
    QTableView* m_itemGrid = nullptr;
    QComboBox* m_book = nullptr;              // CbxZdlx
    QCheckBox* m_withoutRoomCharges = nullptr; // check_fj
};

} // namespace lume::desk::queries
