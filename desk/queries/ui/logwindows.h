// The door-card log (Tffkjl), the key cards issued, and the phone-call log
// (Tfhfxd), the room telephones' calls with their charges.
#pragma once

#include "foundation/ui/listwindow.h"

class QComboBox;
class QLineEdit;
class QTableView;

namespace lume::desk {
class Session;
}

namespace lume::desk::queries {

class DoorCardLogWindow : public ListWindow {
    Q_OBJECT
public:
    explicit DoorCardLogWindow(Session& session, QWidget* parent = nullptr);
    void find() override;
    const RowsModel& cards() const { return *m_model; }

private:
    Session& m_session;
    RowsModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QComboBox* m_kind = nullptr;        // CbxZdlx
    QLineEdit* m_room = nullptr;        // ekhbh
    QLineEdit* m_issuer = nullptr;      // eskr
};

class PhoneCallLogWindow : public ListWindow {
    Q_OBJECT
public:
    explicit PhoneCallLogWindow(Session& session, QWidget* parent = nullptr);
    void find() override;
    const RowsModel& calls() const { return *m_model; }

private:
    Session& m_session;
    RowsModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QComboBox* m_kind = nullptr;        // CbxZdlx
    QLineEdit* m_text = nullptr;        // ebh
};

} // namespace lume::desk::queries
