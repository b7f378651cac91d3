// Kitchen and dish-check tickets of a queued kitchen job: reading the job,
// composing each ticket's ESC/POS bytes and sending them to the kind's
// receipt printer, and recording printed jobs in the done tables.
#pragma once

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "desk/printing/ticketsettings.h"
#include "foundation/base/money.h"
#include "foundation/base/printercodes.h"

namespace lume {
class RawPrinter;
}

namespace lume::desk {

// Where a job is read from: the queue, or the done tables for a reprint.
enum class TicketJobSource { Pending, Done };

// The job's header as a ticket prints it.
struct TicketHeader {
    QString kind;        // DyjkDJLX
    QString title;       // ticketTitle(kind)
    QString room;
    QString guests;
    QString operatorCode;
    QString printTime;   // "yyyy-MM-dd HH:mm:ss"
    QString moveText;    // DyjkZTNR of a room-move notice
    QString category;    // per-category tickets: the category's name
};

// One consumption line of the job, as it stands now.
struct TicketLine {
    QString key;
    QString name;
    Money listPrice;
    Money discountedPrice;
    QString quantity;    // exact decimal text
    QString unit;
    Money amount;
    Money afterDiscount;
    QString note;
    QString barcode;
    QString categoryCode;
    QString categoryName;
};

// "增菜单", "退菜单", "催菜单", "转台单", "漏打单"; another kind is its own title.
QString ticketTitle(const QString& kind);
// A room-move notice: no lines, its header and move text make the ticket.
inline bool isRoomMove(const QString& kind) { return kind.trimmed() == u"zt"; }

// The bytes of one copy of the whole-order ticket. `perCategory`: the lines
// are one category's (its name heads the ticket instead of a line per
// category). Empty when the layout was never loaded or W is not positive.
QByteArray composeWholeOrderTicket(const TicketHeader& header, const QList<TicketLine>& lines,
                                   const TicketStyle& style, const TicketSettings& settings,
                                   const ReceiptPrinterCodes& codes, bool perCategory);
// One copy of the one-item tickets: one ticket per line, in one document.
QByteArray composeOneItemTickets(const TicketHeader& header, const QList<TicketLine>& lines,
                                 const TicketStyle& style, const TicketSettings& settings,
                                 const ReceiptPrinterCodes& codes);

// A printed part of a job to record in the done tables: the whole job, or
// the lines of one category; `alias` is the printer alias in force.
struct DoneCopy {
    QString category;   // empty: the whole job
    QString alias;
};

struct TicketRun {
    bool ok = true;              // false: something was not printed; the job must stay queued
    int documents = 0;           // raw documents sent
    QList<DoneCopy> copies;      // what was printed, for copyToDoneTables
};

// Prints one kind's tickets of job `jobId`. Messages: "没有设置打印机！" when
// the kind (or a category) has no printer, "启动打印机失败！" when the printer
// refuses a document. Writes nothing to the database.
class TicketJobPrinter {
public:
    TicketJobPrinter(QSqlDatabase db, RawPrinter& printer, const ReceiptPrinterCodes& codes)
        : m_db(db), m_printer(printer), m_codes(codes) {}

    TicketRun print(TicketKind kind, const TicketKindSetup& setup, const QString& jobId,
                    TicketJobSource source = TicketJobSource::Pending);

private:
    struct Job {
        bool found = false;
        TicketHeader header;
    };
    Job readJob(const QString& jobId, TicketJobSource source);
    QList<TicketLine> readLines(const QString& jobId, TicketJobSource source, const QString& category, bool ordered,
                                bool* ok);
    QStringList readCategories(const QString& jobId, TicketJobSource source, bool* ok);
    // The whole-order and one-item tickets of the job (or of one category)
    // on the printer the settings name.
    bool printTickets(const QString& jobId, TicketJobSource source, TicketHeader header, const QString& category,
                      const TicketStyle& style, const TicketSettings& settings, TicketRun& run);
    bool send(const QString& printerName, const QByteArray& bytes, TicketRun& run);

    QSqlDatabase m_db;
    RawPrinter& m_printer;
    const ReceiptPrinterCodes& m_codes;
};

// Records a printed job in DyjkOldkf/DyjkmxOldkf, one copy with a new "OLD"
// key each, and removes it from the queue, all in one transaction. False
// (and nothing changed) when any statement failed: the job stays queued.
bool moveJobToDoneTables(const QSqlDatabase& db, const QString& jobId, const QList<DoneCopy>& copies);

} // namespace lume::desk
