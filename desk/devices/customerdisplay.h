// What the guest sees and hears while a stay is settled: the amount due on
// the pole display and spoken from the sound clips.
#pragma once

#include <QString>
#include <memory>

#include "foundation/base/money.h"
#include "foundation/platform/poledisplay.h"

namespace lume::desk {

struct DeviceSettings;
struct FrontDeskOptions;

// The pole display for one settlement window's life. With QyKx "Y" it opens
// port KxCOM at 2400 baud and initialises the display when made, and clears
// and releases it when destroyed; with any other QyKx it sends nothing at all.
class CustomerPoleDisplay {
public:
    explicit CustomerPoleDisplay(const DeviceSettings& devices,
                                 std::unique_ptr<SerialLine> line = systemSerialLine());
    ~CustomerPoleDisplay();
    CustomerPoleDisplay(const CustomerPoleDisplay&) = delete;
    CustomerPoleDisplay& operator=(const CustomerPoleDisplay&) = delete;

    // Clears the display and shows the amount on the amount-due lamp.
    void showAmountDue(const Money& amount);

private:
    std::unique_ptr<SerialLine> m_line;
    std::unique_ptr<PoleDisplay> m_display;   // null: no display attached
};

// Speaks the amount due for one settlement window. It remembers the amount it
// last spoke (none, as 0.00, at first): with cyxtsz_jz_sound 1, an amount due
// other than the remembered one is spoken through the installed sound player
// from programFolder/Sound; the same amount again, or 0.00 at first, is not.
class AmountAnnouncer {
public:
    explicit AmountAnnouncer(const FrontDeskOptions& options, const QString& programFolder = QString());

    // True when an announcement started (an amount no clips say starts none).
    bool amountDueChanged(const Money& amountDue);

private:
    bool m_on = false;
    QString m_folder;
    Money m_announced;
};

} // namespace lume::desk
