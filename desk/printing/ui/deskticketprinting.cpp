// The desk's ticket printing and caller ID, set up at the first show.
#include "desk/printing/ui/deskticketprinting.h"

#include <QTimer>

#include "desk/domain/session.h"
#include "desk/printing/receiptsettings.h"

namespace lume::desk {

DeskTicketPrinting::DeskTicketPrinting(Session& session, QObject* parent)
    : QObject(parent), m_session(session), m_box(std::make_unique<NoCallerIdBox>())
{
}

DeskTicketPrinting::~DeskTicketPrinting() = default;

void DeskTicketPrinting::reloadSettings(TicketKind kind)
{
    // Fills the setups in place; the poller holds a reference to them, so a reload reaches it
    // without a new poller. A settings file that cannot be read leaves the earlier values
    // standing.
    loadTicketSettings(kind, m_session.db, kind == TicketKind::Kitchen ? m_setups.kitchen : m_setups.dishCheck);
}

void DeskTicketPrinting::firstShow(QTimer* pollerTimer, QTimer* callerIdTimer)
{
    PrinterSizeCodes(m_codes, printing::readReceiptSettings().DyjXh);
    reloadSettings(TicketKind::DishCheck);
    reloadSettings(TicketKind::Kitchen);
    // This check and the one on m_callerId keep a repeated call from creating a second poller or
    // monitor, while the codes and settings above are read again.
    if (!m_poller) {
        m_poller = new TicketPoller(m_session.db, m_session.siteCode(), m_printer, m_codes, m_setups, this);
        m_poller->attach(pollerTimer);
    }
    if (!m_callerId && m_session.devices.QyLDXS == u"Y") {
        m_callerId = new CallerIdMonitor(m_session.db, *m_box, this);
        m_notices.follow(*m_callerId);
        m_callerId->start(callerIdTimer);
    }
}

} // namespace lume::desk
