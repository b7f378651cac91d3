// Loading the ticket settings from their INI files.
#include "desk/printing/ticketsettings.h"

#include <QFile>
#include <QFileInfo>

#include "foundation/base/appdir.h"
#include "foundation/base/inifile.h"

namespace lume::desk {

namespace {

QString prefix(TicketKind kind) { return kind == TicketKind::Kitchen ? QStringLiteral("Hc") : QStringLiteral("Cc"); }

// The keys from the printer name on, shared by the main and the category
// sections; `zdDefault` is the whole-order switch's default there.
void readPrinterKeys(const IniFile& ini, const QString& section, const QString& p, const QString& zdDefault,
                     TicketSettings& s)
{
    auto read = [&](const char* key, const QString& def) {
        return ini.readString(section, p + QLatin1String(key), def);
    };
    const TicketSettings defaults;
    s.Dyjmc = read("Dyjmc", defaults.Dyjmc);
    s.Dyys = read("Dyys", defaults.Dyys);
    s.DyZd = read("DyZd", zdDefault);
    s.DyZdSl = read("DyZdSl", defaults.DyZdSl);
    s.DyZdzt = read("DyZdzt", defaults.DyZdzt);
    s.DyFd = read("DyFd", defaults.DyFd);
    s.DyFdSl = read("DyFdSl", defaults.DyFdSl);
    s.DyFdzt = read("DyFdzt", defaults.DyFdzt);
    s.DyEndNull = read("DyEndNull", defaults.DyEndNull);
    s.DyQz = read("DyQz", defaults.DyQz);
    s.DyPpxh = read("DyPpxh", defaults.DyPpxh);
    s.DyTm = read("DyTm", defaults.DyTm);
    s.DyBm = read("DyBm", defaults.DyBm);
}

} // namespace

QString ticketSettingsFile(TicketKind kind)
{
    return appPath(kind == TicketKind::Kitchen ? QStringLiteral("kfHcdySet.ini") : QStringLiteral("kfCcdySet.ini"));
}

QString ticketCategoryFile(TicketKind kind)
{
    return appPath(kind == TicketKind::Kitchen ? QStringLiteral("kfFlHcdySet.ini") : QStringLiteral("kfFlCcdySet.ini"));
}

bool loadTicketSettings(TicketKind kind, const QSqlDatabase& db, TicketKindSetup& setup)
{
    const QString path = ticketSettingsFile(kind);
    // A file that is there but cannot be read is a failure; a missing one
    // gives the defaults.
    if (QFileInfo::exists(path) && !QFileInfo(path).isReadable()) return false;
    const IniFile ini(path);
    const QString p = prefix(kind);
    const QString section = p + QStringLiteral("dySet");
    TicketSettings s;
    s.printMode = ini.readInteger(section, p + QStringLiteral("dyQy"), 0);
    readPrinterKeys(ini, section, p, QStringLiteral("Y"), s);
    setup.settings = s;
    loadTicketStyle(db, s.Dyys, setup.style);
    return true;
}

void loadCategoryTicketSettings(TicketKind kind, const QString& code, TicketSettings& settings)
{
    const IniFile ini(ticketCategoryFile(kind));
    const QString p = prefix(kind);
    settings.categorySwitch = ini.readString(code, QStringLiteral("Qy%1LxDy").arg(p), QStringLiteral("N"));
    readPrinterKeys(ini, code, p, QStringLiteral("N"), settings);
}

} // namespace lume::desk
