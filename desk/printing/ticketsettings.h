// Settings and layouts of the kitchen and dish-check tickets: which printer,
// which tickets, how many copies, and the layout row of HcCcDyys they print in.
#pragma once

#include <QSqlDatabase>
#include <QString>

namespace lume::desk {

enum class TicketKind { Kitchen, DishCheck };

// One kind's settings (section HcdySet of kfHcdySet.ini, keys "Hc...", or
// CcdySet of kfCcdySet.ini, keys "Cc..."), or one category's section of the
// kind's per-category file. The names leave out the kind's prefix.
struct TicketSettings {
    int printMode = 0;   // HcdyQy/CcdyQy: 0 off, 1 whole order, 2 per category
    QString categorySwitch = QStringLiteral("N");   // QyHcLxDy/QyCcLxDy of a category section
    QString Dyjmc;
    QString Dyys = QStringLiteral("58  mm小票样式");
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

// One row of HcCcDyys, the columns tickets print by; flags show when "Y",
// widths are bytes.
struct TicketStyle {
    bool loaded = false;   // no row was ever found: tickets of the kind are abandoned
    int HZFS = 0;          // line width
    QString DJLX, ZTH, RS, SJ, CZY, MXBT, KHYQ;
    QString XMMC, DJ, ZHDJ, XFSL, DW, JE, HHJE;
    int XMKD = 0, DJKD = 0, ZHDJKD = 0, XFSLKD = 0, DWKD = 0, JEKD = 0, HHJEKD = 0;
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
// The layout row named `name`; true when exactly one row was found, else
// `style` stays as it was.
bool loadTicketStyle(const QSqlDatabase& db, const QString& name, TicketStyle& style);

} // namespace lume::desk
