// The pole display and the spoken amount of the settlement window.
#include "desk/devices/customerdisplay.h"

#include "desk/domain/session.h"
#include "foundation/base/appdir.h"
#include "foundation/platform/spokenamount.h"

namespace lume::desk {

// Returning early leaves m_display null, and showAmountDue and the destructor both test for that
// null instead of looking at QyKx again.
CustomerPoleDisplay::CustomerPoleDisplay(const DeviceSettings& devices, std::unique_ptr<SerialLine> line)
    : m_line(std::move(line))
{
    if (devices.QyKx != u"Y" || !m_line) return;
    // m_line is declared before m_display, so it is destroyed after it and the serial line
    // outlives the display working on it.
    m_display = std::make_unique<PoleDisplay>(*m_line);
    // A display that does not answer leaves the settlement going on.
    m_display->open(devices.KxCOM, PoleDisplayBaud);
    m_display->initialise();
}

CustomerPoleDisplay::~CustomerPoleDisplay()
{
    if (m_display) m_display->close();
}

void CustomerPoleDisplay::showAmountDue(const Money& amount)
{
    if (!m_display) return;
    m_display->clear();
    m_display->show(AmountDueLamp, amount);
}

AmountAnnouncer::AmountAnnouncer(const FrontDeskOptions& options, const QString& programFolder)
    : m_on(options.cyxtsz_jz_sound == 1), m_folder(programFolder.isEmpty() ? appDir() : programFolder)
{
}

bool AmountAnnouncer::amountDueChanged(const Money& amountDue)
{
    if (!m_on || amountDue == m_announced) return false;
    // Stored before the clips are looked up, so an amount without clips also becomes the
    // remembered one: 20.00, 10000.00, 20.00 speaks 20.00 twice, because 10000.00 came between.
    m_announced = amountDue;
    const QStringList clips = amountClips(amountDue);
    if (clips.isEmpty()) return false;
    soundPlayer().playInOrder(clipFiles(m_folder, clips));
    return true;
}

} // namespace lume::desk
