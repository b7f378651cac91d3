// Receipt settings and shared receipt text helpers.
#include "desk/printing/receiptsettings.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include "foundation/base/appdir.h"
#include "foundation/base/clock.h"
#include "foundation/base/gbk.h"
#include "foundation/base/inifile.h"
#include "foundation/base/money.h"
#include "foundation/base/printercodes.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk::printing {

namespace {

const QString kSection = QStringLiteral("Qtdysz");

// A count kept as text; what is not a whole number counts as the default.
int wholeNumber(const IniFile& ini, const char* key, const QString& def)
{
    bool ok = false;
    // With the default "5", " 3 " gives 3, while "2.5" or an empty text gives 5. Zero and negative
    // numbers are whole numbers and pass unchanged.
    const int n = ini.readString(kSection, QLatin1String(key), def).trimmed().toInt(&ok);
    return ok ? n : def.toInt();
}

QString dateTimeOf(const QVariant& v)
{
    // A null column gives an empty text, so an unset date is not formatted.
    return v.isNull() ? QString() : dateTimeText(v.toDateTime());
}

} // namespace

ReceiptSettings readReceiptSettings()
{
    const IniFile ini(appPath(QStringLiteral("kfQtdysz.ini")));
    ReceiptSettings s;
    auto text = [&](const char* key, const QString& def = QString()) {
        return ini.readString(kSection, QLatin1String(key), def);
    };
    s.Dykg = ini.readInteger(kSection, QStringLiteral("Dykg"), 0);
    s.Dyjmc = text("Dyjmc");
    s.Dyys = text("Dyys");
    s.et1 = receiptLine(text("et1"));
    s.et2 = receiptLine(text("et2"));
    s.et3 = receiptLine(text("et3"));
    s.et4 = receiptLine(text("et4"));
    s.DyTc = text("DyTc", QStringLiteral("N"));
    s.Qyqz = text("Qyqz", QStringLiteral("N"));
    s.Qyqx = text("Qyqx", QStringLiteral("N"));
    s.BtDzt = text("BtDzt", QStringLiteral("普通"));
    s.DyjXh = text("DyjXh");
    s.Mxdyfs = ini.readInteger(kSection, QStringLiteral("Mxdyfs"), 0);
    s.Jskh = wholeNumber(ini, "Jskh", QStringLiteral("5"));
    s.Dysl = wholeNumber(ini, "Dysl", QStringLiteral("1"));
    s.PjdyYl = text("PjdyYl", QStringLiteral("Y"));
    s.PjDyTc = text("PjDyTc", QStringLiteral("N"));
    return s;
}

QByteArray receiptTextLine(const QString& text) { return gbk::encode(text) + '\n'; }

QByteArray fitRight(const QString& text, int width)
{
    if (width <= 0) return QByteArray();
    const QByteArray bytes = gbk::encode(text);
    // Text that fits is padded by FitTextRight; longer text keeps its beginning and loses its end.
    if (bytes.size() <= width) return FitTextRight(text, width);
    const QByteArray left = FitTextLeft(text, width);
    // A cut inside a character leaves one blank at the end of the left fit;
    // a right-aligned text wants it in front.
    if (bytes.startsWith(left)) return left;
    // With width 3, "单价" (4 bytes) is cut to "单" and a blank; moving the blank gives " 单", still 3
    // bytes. "1234" is cut to "123", which is a true beginning of the text and is returned above.
    return ' ' + left.chopped(1);
}

QString shortNumber(const QString& decimal)
{
    QString t = decimal.trimmed();
    if (t.isEmpty()) return QStringLiteral("0");
    // Zeros are dropped only after a decimal point: "12.50" becomes "12.5" and "3.00" becomes "3",
    // but "100" stays.
    if (t.contains(u'.')) {
        while (t.endsWith(u'0')) t.chop(1);
        if (t.endsWith(u'.')) t.chop(1);
    }
    // Catches what the trimming can leave: "-0.00" ends as "-0" and ".00" as nothing, and both
    // become "0".
    if (t == u"-0" || t.isEmpty()) t = QStringLiteral("0");
    return t;
}

QString depositInWords(const QString& amountText)
{
    const Money m = Money::parse(amountText);
    // Zero and negative amounts share the fixed wording, so AmountInWords is given positive
    // amounts only.
    return m.fen() <= 0 ? QStringLiteral("零元整") : AmountInWords(true, m);
}

std::optional<BillStayFacts> billStayFacts(const QSqlDatabase& db, const QString& billNumber)
{
    // A database error gives the same nullopt as a bill that is not found. An error while looking
    // up the waiter also gives up the dates and guests already read.
    try {
        QSqlQuery q = newQuery(db);
        mustOpen(q,
                 QStringLiteral("select Ktdjxx_fws, Ktdjxx_jdsj, Ktdjxx_ldsj, Ktdjxx_jdrs from kfdjxx "
                                "where Ktdjxx_jzdh = :a1"),
                 {billNumber});
        if (!q.next()) return std::nullopt;
        BillStayFacts f;
        f.arrival = dateTimeOf(q.value(1));
        f.departure = dateTimeOf(q.value(2));
        f.guests = q.value(3).toString();
        const QString waiter = q.value(0).toString();
        // "*" is not looked up. The waiter then stays empty, as it does when ygxx has no such row,
        // and the other facts are still returned.
        if (waiter != u"*") {
            QSqlQuery w = newQuery(db);
            mustOpen(w, QStringLiteral("select Ygxx_xm from ygxx where Ygxx_bh = :a1"), {waiter});
            if (w.next()) f.waiter = w.value(0).toString();
        }
        return f;
    } catch (const DbError&) {
        return std::nullopt;
    }
}

} // namespace lume::desk::printing
