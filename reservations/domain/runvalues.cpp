// The run's shared values: rights and the text-message account.
#include "reservations/domain/runvalues.h"

#include "foundation/auth/rights.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/resultrows.h"
#include "foundation/db/datacontrol.h"

namespace lume::reservations {

// Tests the operator's rights by passing the enum value on as the position in the rights string,
// tells the operator when one is missing, and loads the text-message settings.
bool RunValues::granted(BookingRight right) const { return rightGranted(rights, int(right)); }

bool checkRight(const RunValues& run, BookingRight right)
{
    if (run.granted(right)) return true;
    showInfo(kNoRight, kSystemCaption);
    return false;
}

TextMessageSettings readTextMessageSettings(const QSqlDatabase& db)
{
    TextMessageSettings s;
    try {
        const ResultRows r = readRows(db, QStringLiteral("select * from DxSet limit 1"));
        // Without a row the defaults go back; their empty switch is not "Y", so on() is false.
        if (r.isEmpty()) return s;
        s.enabled = r.text(0, QStringLiteral("DxSet_QyJzdx")).trimmed();
        s.account = r.text(0, QStringLiteral("DxSet_Yhmc")).trimmed();
        s.password = r.text(0, QStringLiteral("DxSet_Yhmm")).trimmed();
        s.signature = r.text(0, QStringLiteral("DxSet_Dxhz")).trimmed();
        s.signaturePosition = r.value(0, QStringLiteral("DxSet_DxQhzbs")).toInt();
    } catch (const DbError&) {
        // Starts over from defaults, so an error midway cannot leave the switch on with half an
        // account.
        s = TextMessageSettings{};
    }
    return s;
}

} // namespace lume::reservations
