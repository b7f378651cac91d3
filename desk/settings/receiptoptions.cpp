// Reading and writing the receipt-printer options.
#include "desk/settings/receiptoptions.h"

#include <QList>

#include "desk/printing/receiptsettings.h"
#include "foundation/base/appdir.h"
#include "foundation/base/inifile.h"

namespace lume::desk::settings {

namespace {

// Loads a station's receipt options from one section of an ini file and writes them back. Reading
// fills every field whatever the mode, with a default for a missing key. Saving collects only the
// keys of the chosen mode and hands them over in one call. The two checks on typed counts are not
// applied by saving, so the caller has to run them first.
const QString kReceiptSection = QStringLiteral("Qtdysz");

QString receiptFile() { return appPath(QStringLiteral("kfQtdysz.ini")); }
QString receiptYesNo(bool on) { return on ? QStringLiteral("Y") : QStringLiteral("N"); }

bool wholeNumber(const QString& text, int minimum)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // toInt() accepts signs, so they are refused by hand: "-0" would otherwise pass as 0 where the
    // minimum is 0.
    return ok && !text.trimmed().startsWith(u'+') && !text.trimmed().startsWith(u'-') && n >= minimum;
}

} // namespace

ReceiptOptions readReceiptOptions()
{
    const IniFile ini(receiptFile());
    auto text = [&](const char* key, const QString& def = QString()) {
        return ini.readString(kReceiptSection, QLatin1String(key), def);
    };
    ReceiptOptions o;
    o.Dykg = ini.readInteger(kReceiptSection, QStringLiteral("Dykg"), 0);
    o.Dyys = text("Dyys");
    o.Dyjmc = text("Dyjmc");
    // receiptLine() is the counterpart of the dot that saveReceiptOptions() puts in front of these
    // four lines.
    o.et1 = printing::receiptLine(text("et1"));
    o.et2 = printing::receiptLine(text("et2"));
    o.et3 = printing::receiptLine(text("et3"));
    o.et4 = printing::receiptLine(text("et4"));
    o.Mxdyfs = ini.readInteger(kReceiptSection, QStringLiteral("Mxdyfs"), 0);
    // Only an exact capital Y switches an option on; any other stored text reads as off.
    o.DyTc = text("DyTc", QStringLiteral("N")) == u"Y";
    o.Qyqz = text("Qyqz", QStringLiteral("N")) == u"Y";
    o.Qyqx = text("Qyqx", QStringLiteral("N")) == u"Y";
    o.Jskh = text("Jskh", QStringLiteral("5"));
    o.Dysl = text("Dysl", QStringLiteral("1"));
    o.BtDzt = text("BtDzt", QStringLiteral("普通"));
    o.DyjXh = text("DyjXh");
    o.PjdyYl = text("PjdyYl", QStringLiteral("Y")) == u"Y";
    o.PjDyTc = text("PjDyTc", QStringLiteral("N")) == u"Y";
    return o;
}

bool saveReceiptOptions(const ReceiptOptions& o)
{
    QList<IniValue> v;
    auto put = [&](const char* key, const QString& value) { v << IniValue{kReceiptSection, QLatin1String(key), value}; };
    // A value other than 1 or 2 is saved as 0, and Dykg is then the only key written.
    const int mode = o.Dykg == 1 || o.Dykg == 2 ? o.Dykg : 0;
    put("Dykg", QString::number(mode));
    if (mode == 1) {
        put("Dyys", o.Dyys.trimmed());
        put("Dyjmc", o.Dyjmc);
        // the dot keeps leading blanks, which place the text on the paper
        put("et1", u'.' + o.et1);
        put("et2", u'.' + o.et2);
        put("et3", u'.' + o.et3);
        put("et4", u'.' + o.et4);
        put("Mxdyfs", QString::number(o.Mxdyfs));
        put("DyTc", receiptYesNo(o.DyTc));
        put("Qyqz", receiptYesNo(o.Qyqz));
        put("Qyqx", receiptYesNo(o.Qyqx));
        put("Jskh", o.Jskh.trimmed());
        put("Dysl", o.Dysl);
        put("BtDzt", o.BtDzt.trimmed());
        put("DyjXh", o.DyjXh);
    } else if (mode == 2) {
        put("PjdyYl", receiptYesNo(o.PjdyYl));
        put("PjDyTc", receiptYesNo(o.PjDyTc));
    }
    return IniFile(receiptFile()).writeValues(v);
}

bool validCopies(const QString& text) { return wholeNumber(text, 1); }
// 0 passes here, while validCopies() starts at 1.
bool validFeedLines(const QString& text) { return wholeNumber(text, 0); }

} // namespace lume::desk::settings
