// What the front desk runs of ticket printing and caller ID: the ticket
// settings loaded at the first show, the ticket poller on its timer (which
// the desk leaves switched off), and the caller-ID monitor with its notices.
#pragma once

#include <QObject>
#include <memory>

#include "desk/printing/callerid.h"
#include "desk/printing/ticketpoller.h"
#include "desk/printing/ui/callernotice.h"
#include "foundation/base/printercodes.h"
#include "foundation/platform/rawprinter.h"

class QTimer;

namespace lume::desk {

class Session;

class DeskTicketPrinting : public QObject {
    Q_OBJECT
public:
    explicit DeskTicketPrinting(Session& session, QObject* parent = nullptr);
    ~DeskTicketPrinting() override;

    // The caller-ID box; without one the desk has no device. Set before the
    // first show.
    void setCallerIdBox(std::unique_ptr<CallerIdBox> box) { m_box = std::move(box); }

    // At the main window's first show: the receipt printer's size sequences,
    // the dish-check and then the kitchen ticket settings; the poller is
    // attached to `pollerTimer` (left as the caller set it); the caller-ID
    // box is started on `callerIdTimer` when the station switched it on.
    void firstShow(QTimer* pollerTimer, QTimer* callerIdTimer);
    // Again after the settings window saved a ticket page.
    void reloadSettings(TicketKind kind);

    TicketSetups& setups() { return m_setups; }
    const ReceiptPrinterCodes& codes() const { return m_codes; }
    TicketPoller* poller() const { return m_poller; }
    CallerIdMonitor* callerId() const { return m_callerId; }
    CallerNotices& notices() { return m_notices; }

private:
    Session& m_session;
    TicketSetups m_setups;
    ReceiptPrinterCodes m_codes;
    RawPrinter m_printer;
    std::unique_ptr<CallerIdBox> m_box;
    TicketPoller* m_poller = nullptr;
    CallerIdMonitor* m_callerId = nullptr;
    CallerNotices m_notices;
};

} // namespace lume::desk
