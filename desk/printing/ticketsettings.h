// Settings of the kitchen and dish-check tickets: which printer, which
// tickets, how many copies, and the layout of HcCcDyys they print in.
#pragma once

#include <QSqlDatabase>
#include <QString>

#include "hotel/layouts/layouts.h"

namespace lume::desk {

enum class TicketKind { Kitchen, DishCheck };

// One kind's settings (section HcdySet of kfHcdySet.ini, keys "Hc...", or
// CcdySet of kfCcdySet.ini, keys "Cc..."), or one category's section of the
// kind's per-category file. The names leave out the kind's prefix.
struct TicketSettings {
    int printMode = 0;   // HcdyQy/CcdyQy: 0 off, 1 whole order, 2 per category
    QString categorySwitch = QStringLiteral("N");   // QyHcLxDy/QyCcLxDy of a category section
    QString Dyjmc;
    QString Dyys = kDefaultLayoutName;
    QString DyZd = QStringLiteral("Y");
    QString DyZdSl = QStringLiteral("1");
    QString DyZdzt = QStringLiteral("普通");
    QString DyFd = QStringLiteral("N");
    QString DyFdSl = QStringLiteral("1");
    QString DyFdzt = QStringLiteral("普通");
    QString DyEndNull = QStringLiteral("4");
    QString DyQz = QStringLiteral("N");
    QString DyPpxh = QStringLiteral("通用打印机");
    QString DyTm = QStringLiteral("N");
    QString DyBm;
};

// What the desk holds for one ticket kind while it runs.
struct TicketKindSetup {
    TicketSettings settings;
    TicketStyle style;
};

// The INI file of the kind's settings and of its per-category sections, in
// the program folder.
QString ticketSettingsFile(TicketKind kind);
QString ticketCategoryFile(TicketKind kind);

// Reads the kind's settings (missing keys take their defaults) and then the
// layout they name. False when the file could not be read; the layout's own
// result does not count.
bool loadTicketSettings(TicketKind kind, const QSqlDatabase& db, TicketKindSetup& setup);
// Reads category `code`'s section of the per-category file into `settings`
// (the whole-order ticket is off unless the section switches it on).
void loadCategoryTicketSettings(TicketKind kind, const QString& code, TicketSettings& settings);
} // namespace lume::desk
