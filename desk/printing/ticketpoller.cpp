// The ticket poller's pass.
#include "desk/printing/ticketpoller.h"

#include <QSqlQuery>
#include <QTimer>

namespace lume::desk {

TicketPoller::TicketPoller(QSqlDatabase db, QString siteCode, RawPrinter& printer, const ReceiptPrinterCodes& codes,
                           const TicketSetups& setups, QObject* parent)
    : QObject(parent), m_db(db), m_siteCode(std::move(siteCode)), m_printer(printer), m_codes(codes), m_setups(setups)
{
}

void TicketPoller::attach(QTimer* timer)
{
    // The timer rests during the pass, so a slow print or a nested event loop cannot start a
    // second pass on the same job. The interval counts from the end of the pass: at 10 ms, a 300
    // ms pass is followed by the next at about 310 ms.
    connect(timer, &QTimer::timeout, this, [this, timer] {
        timer->stop();
        runOnce();
        timer->start();
    });
}

TicketPoller::Pass TicketPoller::runOnce()
{
    QSqlQuery q(m_db);
    // The job number settles equal times. A job kept queued stays the oldest, so the next pass
    // takes it again before later ones.
    q.prepare(QStringLiteral("select DyjkBH from DyjkNewkf where DyjkYYZD = :a1 order by DyjkSJ, DyjkBH limit 1"));
    q.bindValue(QStringLiteral(":a1"), m_siteCode);
    // A failed query is reported as NoJob too.
    if (!q.exec() || !q.next()) {
        Q_EMIT passDone(Pass::NoJob, QString());
        return Pass::NoJob;
    }
    const QString jobId = q.value(0).toString();
    q.finish();

    TicketJobPrinter printer(m_db, m_printer, m_codes);
    bool printed = true;
    QList<DoneCopy> copies;
    const std::pair<TicketKind, const TicketKindSetup*> kinds[] = {{TicketKind::Kitchen, &m_setups.kitchen},
                                                                   {TicketKind::DishCheck, &m_setups.dishCheck}};
    for (const auto& [kind, setup] : kinds) {
        const int mode = setup->settings.printMode;
        if (mode != 1 && mode != 2) continue;
        const TicketRun run = printer.print(kind, *setup, jobId);
        // A failed kind does not stop the other from printing, but it keeps the whole job queued.
        printed = printed && run.ok;
        copies += run.copies;
    }
    // Only a job whose tickets all went out leaves the queue, together with
    // its done records.
    const Pass pass = printed && moveJobToDoneTables(m_db, jobId, copies) ? Pass::Printed : Pass::KeptQueued;
    Q_EMIT passDone(pass, jobId);
    return pass;
}

} // namespace lume::desk
