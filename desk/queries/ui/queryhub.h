// Query hub (Tfcxfx): the desk's one entrance to its lists and statistics.
// It holds a default range with date presets, opens each window after
// testing the operator's position of kf_yycx for it with that range handed
// in, and starts the calculator and the text editor.
#pragma once

#include <QDialog>
#include <QList>
#include <functional>

#include "desk/domain/deskservices.h"
#include "foundation/base/dateperiods.h"

class QDateEdit;
class QMenu;
class QPushButton;
class QTimeEdit;
class QToolButton;

namespace lume::desk {
class CommandRegistry;
class Session;
} // namespace lume::desk

namespace lume::desk::queries {

struct ConsumptionListChoices;

// One button of the hub: its name, caption, the kf_yycx position that grants
// it (0: none) and what it opens with the hub's range.
struct HubEntry {
    QString button;
    QString caption;
    int position = 0;
    std::function<void(const DayRange&)> open;   // empty: its window is not there yet
};

class QueryHub : public QDialog {
    Q_OBJECT
public:
    QueryHub(Session& session, const DeskServices& services, const CommandRegistry& registry,
             ConsumptionListChoices& consumptionChoices, QWidget* parent = nullptr);

    DayRange range() const;
    // As the button of that name does: the right, then the window.
    void open(const QString& button);
    void applyPreset(DatePreset preset);   // the dates only
    const QList<HubEntry>& entries() const { return m_entries; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void buildEntries(const CommandRegistry& registry, ConsumptionListChoices& consumptionChoices);
    template <class W>
    void openWindow(W* window, const DayRange& range);

    Session& m_session;
    const DeskServices& m_services;
    QList<HubEntry> m_entries;
    QDateEdit* m_dateBegin = nullptr;
    QTimeEdit* m_timeBegin = nullptr;
    QDateEdit* m_dateEnd = nullptr;
    QTimeEdit* m_timeEnd = nullptr;
    QToolButton* m_presets = nullptr;   // SBdate
    QMenu* m_menu = nullptr;            // mypopmenu
    bool m_loaded = false;
};

} // namespace lume::desk::queries
