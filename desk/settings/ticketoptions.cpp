// Reading and writing the ticket options.
#include "desk/settings/ticketoptions.h"

#include <QSqlQuery>

#include "foundation/base/inifile.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk::settings {

namespace {

// Keeps the ticket options in INI files, one pair of files per ticket kind, and lists the ticket
// styles and item categories from the database. The kind selects both the file and the two-letter
// prefix built into each key, so one set of functions serves kitchen and dish-check tickets.
// Reading passes through readKeys and saving through printerKeys, which name the same thirteen
// keys and have to stay in step. Nothing is cached: each call opens its file again, and each save
// gathers its values into one list for a single writeValues call.
QString prefix(TicketKind kind) { return kind == TicketKind::Kitchen ? QStringLiteral("Hc") : QStringLiteral("Cc"); }
// Gives "HcdySet" for the kitchen and "CcdySet" for the other kind.
QString mainSection(TicketKind kind) { return prefix(kind) + QStringLiteral("dySet"); }

// Surrounding blanks are ignored, so " 3 " passes. Empty text, "2.5" and "3000000000" fail, the
// last because it does not fit an int.
bool isWholeNumber(const QString& text)
{
    bool ok = false;
    const QString t = text.trimmed();
    t.toInt(&ok);
    // toInt accepts a leading plus, so "+3" has to be turned down separately.
    return ok && !t.startsWith(u'+');
}

// The values already in s serve as the defaults for missing keys, so a caller that wants another
// default must set it before this call.
void readKeys(const IniFile& ini, const QString& section, const QString& p, TicketSettings& s)
{
    // Joins prefix and name: "Hc" and "Dyjmc" read the key "HcDyjmc".
    auto read = [&](const char* key, const QString& def) { return ini.readString(section, p + QLatin1String(key), def); };
    s.Dyjmc = read("Dyjmc", s.Dyjmc);
    s.Dyys = read("Dyys", s.Dyys);
    s.DyZd = read("DyZd", s.DyZd);
    s.DyZdSl = read("DyZdSl", s.DyZdSl);
    s.DyZdzt = read("DyZdzt", s.DyZdzt);
    s.DyFd = read("DyFd", s.DyFd);
    s.DyFdSl = read("DyFdSl", s.DyFdSl);
    s.DyFdzt = read("DyFdzt", s.DyFdzt);
    s.DyEndNull = read("DyEndNull", s.DyEndNull);
    s.DyQz = read("DyQz", s.DyQz);
    s.DyPpxh = read("DyPpxh", s.DyPpxh);
    s.DyTm = read("DyTm", s.DyTm);
    s.DyBm = read("DyBm", s.DyBm);
}

// The thirteen keys from the printer on, in the file's order.
QList<IniValue> printerKeys(const QString& section, const QString& p, const TicketSettings& s, const QString& barcode)
{
    QList<IniValue> v;
    auto put = [&](const char* key, const QString& value) { v << IniValue{section, p + QLatin1String(key), value}; };
    put("Dyjmc", s.Dyjmc);
    put("Dyys", s.Dyys);
    put("DyZd", s.DyZd);
    put("DyZdSl", s.DyZdSl);
    put("DyZdzt", s.DyZdzt);
    put("DyFd", s.DyFd);
    put("DyFdSl", s.DyFdSl);
    put("DyFdzt", s.DyFdzt);
    put("DyEndNull", s.DyEndNull);
    put("DyQz", s.DyQz);
    put("DyPpxh", s.DyPpxh);
    // The barcode comes in as an argument rather than from s, because a category save may have to
    // force it to "N".
    put("DyTm", barcode);
    // The alias is the one value trimmed on the way out; the others are written as they stand.
    put("DyBm", s.DyBm.trimmed());
    return v;
}

} // namespace

TicketSettings readTicketOptions(TicketKind kind)
{
    const IniFile ini(ticketSettingsFile(kind));
    TicketSettings s;
    // A missing mode reads as 0, which checkTicketOptions passes without looking at the other
    // fields.
    s.printMode = ini.readInteger(mainSection(kind), prefix(kind) + QStringLiteral("dyQy"), 0);
    readKeys(ini, mainSection(kind), prefix(kind), s);
    return s;
}

TicketCheck checkTicketOptions(const TicketSettings& s)
{
    // Any other mode is accepted even with the printer and style still empty.
    if (s.printMode != 1) return TicketCheck::Ok;
    if (s.Dyjmc.isEmpty()) return TicketCheck::NoPrinter;
    if (s.Dyys.isEmpty()) return TicketCheck::NoStyle;
    // A copy count matters only while its ticket is switched on: with DyZd "N" an empty DyZdSl
    // passes, with "Y" it gives WholeTicketCopies.
    if (s.DyZd == u"Y" && !isWholeNumber(s.DyZdSl)) return TicketCheck::WholeTicketCopies;
    if (s.DyFd == u"Y" && !isWholeNumber(s.DyFdSl)) return TicketCheck::ItemTicketCopies;
    // The feed lines have no switch of their own, so in mode 1 they are tested regardless of which
    // tickets are on.
    if (!isWholeNumber(s.DyEndNull)) return TicketCheck::FeedLines;
    return TicketCheck::Ok;
}

QString ticketCheckMessage(TicketKind kind, TicketCheck check)
{
    switch (check) {
    case TicketCheck::Ok: return QString();
    case TicketCheck::NoPrinter:
        // The only message that depends on the kind.
        return kind == TicketKind::Kitchen ? QStringLiteral("请为后厨单打印设置小票打印机！")
                                           : QStringLiteral("请为划菜单打印设置小票打印机！");
    case TicketCheck::NoStyle: return QStringLiteral("请选择打印样式！");
    case TicketCheck::WholeTicketCopies: return QStringLiteral("整单打印份数设置异常！");
    case TicketCheck::ItemTicketCopies: return QStringLiteral("一菜一单打印份数设置异常！");
    case TicketCheck::FeedLines: return QStringLiteral("结束空行设置异常！");
    }
    // Reached only by a value outside the enumerators. Without a default label the compiler can
    // warn when a new check has no message.
    return QString();
}

bool saveTicketOptions(TicketKind kind, const TicketSettings& s)
{
    // The options are written as given; checkTicketOptions is not called here, so a caller that
    // wants it must run it first.
    const QString p = prefix(kind);
    QList<IniValue> v{{mainSection(kind), p + QStringLiteral("dyQy"), QString::number(s.printMode)}};
    v += printerKeys(mainSection(kind), p, s, s.DyTm);
    return IniFile(ticketSettingsFile(kind)).writeValues(v);
}

TicketSettings readCategoryTicketOptions(TicketKind kind, const QString& category)
{
    const IniFile ini(ticketCategoryFile(kind));
    TicketSettings s;
    // Has to come before readKeys, which takes the current value as the default for a missing key.
    s.DyEndNull = QStringLiteral("6");
    // The prefix sits inside this key instead of in front of it, as in "QyHcLxDy".
    s.categorySwitch = ini.readString(category, QStringLiteral("Qy%1LxDy").arg(prefix(kind)), QStringLiteral("N"));
    readKeys(ini, category, prefix(kind), s);
    return s;
}

bool saveCategoryTicketOptions(TicketKind kind, const QString& category, const TicketSettings& s, bool barcodeOffered)
{
    const QString p = prefix(kind);
    const QString switchKey = QStringLiteral("Qy%1LxDy").arg(p);
    IniFile ini(ticketCategoryFile(kind));
    // Only categorySwitch is used when the category is off; the rest of s may be left unfilled.
    if (s.categorySwitch != u"Y") return ini.writeValues({{category, switchKey, QStringLiteral("N")}});
    QList<IniValue> v{{category, switchKey, QStringLiteral("Y")}};
    // "Y" needs both the offer and the tick, so a tick left on a withdrawn barcode is saved as
    // "N".
    v += printerKeys(category, p, s, barcodeOffered && s.DyTm == u"Y" ? QStringLiteral("Y") : QStringLiteral("N"));
    return ini.writeValues(v);
}

CategorySummary categorySummary(TicketKind kind, const QString& category)
{
    const IniFile ini(ticketCategoryFile(kind));
    const QString p = prefix(kind);
    // Only an exact "Y" counts as printing; a lower-case "y" or empty text shows as "不打印".
    auto word = [](const QString& yn) { return yn == u"Y" ? QStringLiteral("打印") : QStringLiteral("不打印"); };
    CategorySummary c;
    c.printed = word(ini.readString(category, QStringLiteral("Qy%1LxDy").arg(p), QStringLiteral("N")));
    c.printer = ini.readString(category, p + QStringLiteral("Dyjmc"));
    // The defaults match the category window's idea of a missing whole-ticket key, so a category
    // without a section shows it as printed while the category itself shows as not printed.
    c.wholeTicket = word(ini.readString(category, p + QStringLiteral("DyZd"), QStringLiteral("Y")));
    c.itemTickets = word(ini.readString(category, p + QStringLiteral("DyFd"), QStringLiteral("N")));
    return c;
}

QStringList ticketStyleNames(const QSqlDatabase& db)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select HcCcDyysYSMC from HcCcDyys order by HcCcDyysYSMC"));
    QStringList names;
    while (q.next()) names << q.value(0).toString();
    return names;
}

QList<QStringList> itemCategories(const QSqlDatabase& db)
{
    QSqlQuery q = newQuery(db);
    // The loop below reads by position: code first, then name.
    mustOpen(q, QStringLiteral("select Cpxl_bh,Cpxl_mc from cpxl order by Cpxl_bh"));
    QList<QStringList> rows;
    while (q.next()) rows << QStringList{q.value(0).toString(), q.value(1).toString()};
    return rows;
}

} // namespace lume::desk::settings
