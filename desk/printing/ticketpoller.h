// The ticket poller: takes this work station's oldest queued kitchen job,
// prints its kitchen and dish-check tickets and only then moves it out of
// the queue. The front desk keeps it switched off; other programs drain the
// queue.
#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include "desk/printing/kitchentickets.h"
#include "desk/printing/ticketsettings.h"
#include "foundation/base/printercodes.h"

class QTimer;

namespace lume {
class RawPrinter;
}

namespace lume::desk {

// The two ticket kinds' settings and layouts the desk holds for its run.
struct TicketSetups {
    TicketKindSetup kitchen;
    TicketKindSetup dishCheck;
};

class TicketPoller : public QObject {
    Q_OBJECT
public:
    enum class Pass {
        NoJob,      // nothing queued for this station
        Printed,    // printed, recorded as done and removed from the queue
        KeptQueued  // a ticket did not print, or the record failed: the job stays for the next pass
    };

    TicketPoller(QSqlDatabase db, QString siteCode, RawPrinter& printer, const ReceiptPrinterCodes& codes,
                 const TicketSetups& setups, QObject* parent = nullptr);

    // Runs a pass on each tick of `timer`, stopped while it works.
    void attach(QTimer* timer);
    // One pass: the oldest job of this station (by DyjkSJ).
    Pass runOnce();

Q_SIGNALS:
    void passDone(lume::desk::TicketPoller::Pass pass, const QString& jobId);

private:
    QSqlDatabase m_db;
    QString m_siteCode;
    RawPrinter& m_printer;
    const ReceiptPrinterCodes& m_codes;
    const TicketSetups& m_setups;
};

} // namespace lume::desk
