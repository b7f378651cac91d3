// The kitchen and dish-check ticket options of this station as the settings
// window edits them: the kind's own file (kfHcdySet.ini / kfCcdySet.ini)
// and the per-category sections (kfFlHcdySet.ini / kfFlCcdySet.ini).
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "desk/printing/ticketsettings.h"

namespace lume::desk::settings {

// The kind's options; missing keys read as their defaults.
TicketSettings readTicketOptions(TicketKind kind);

enum class TicketCheck { Ok, NoPrinter, NoStyle, WholeTicketCopies, ItemTicketCopies, FeedLines };
// Only the mode that prints on this file's printer (1) is checked.
TicketCheck checkTicketOptions(const TicketSettings& s);
// The message of a check that failed.
QString ticketCheckMessage(TicketKind kind, TicketCheck check);

// Writes the fourteen keys of the kind's file in one replacement; false when
// the file could not be written (it is then unchanged).
bool saveTicketOptions(TicketKind kind, const TicketSettings& s);

// A category's section as its window shows it: a missing key reads as the
// window's default (whole ticket on, six feed lines).
TicketSettings readCategoryTicketOptions(TicketKind kind, const QString& category);
// Switched on: all fourteen keys, the barcode "N" unless `barcodeOffered`;
// switched off: only the switch. False when the file could not be written.
bool saveCategoryTicketOptions(TicketKind kind, const QString& category, const TicketSettings& s,
                               bool barcodeOffered);

// The summary the settings window shows for a category.
struct CategorySummary {
    QString printed;     // "打印" or "不打印"
    QString printer;
    QString wholeTicket;
    QString itemTickets;
};
CategorySummary categorySummary(TicketKind kind, const QString& category);

// The ticket style names, in the database's order. Throws DbError.
QStringList ticketStyleNames(const QSqlDatabase& db);

// The item categories (code, name). Throws DbError.
QList<QStringList> itemCategories(const QSqlDatabase& db);

} // namespace lume::desk::settings
