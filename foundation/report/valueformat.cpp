// Values as reports and spreadsheets write them: number and date formats.
#include "foundation/report/valueformat.h"

#include "foundation/base/money.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

namespace lume::report {

namespace {

// The number of decimals and the grouping of a number format, false when the
// format is not one ("0", "0.00", "#,##0.000").
bool parseNumberFormat(const QString& format, int* decimals, bool* grouping)
{
    // A run of "#" and "," must come before the zeros, and only zeros may follow the point:
    // "#,##0.000" matches, while "0,000", "0.0#" and "yyyy-MM-dd" do not and go on to be tried as
    // date formats.
    static const QRegularExpression numberFormat(QStringLiteral("^[#,]*0*(\\.0*)?$"));
    // Every part of the pattern is optional, so an empty format would match; it has to be turned
    // away separately.
    if (format.isEmpty() || !numberFormat.match(format).hasMatch()) return false;
    // The outputs are written only once the format is accepted. "#,##0.000" has 9 characters and
    // its point at index 5, so 9 - 5 - 1 gives 3 decimals.
    const int dot = format.indexOf(u'.');
    *decimals = dot < 0 ? 0 : int(format.size() - dot - 1);
    *grouping = format.contains(u',');
    return true;
}

// Takes off the sign and the fraction, groups what is left and puts them back: "-1234567.50"
// becomes "-1,234,567.50".
QString groupThousands(const QString& text)
{
    const bool negative = text.startsWith(u'-');
    const QString body = negative ? text.mid(1) : text;
    const int dot = body.indexOf(u'.');
    QString whole = dot < 0 ? body : body.left(dot);
    // Going from right to left keeps the smaller positions valid after an insertion. Stopping
    // above 0 avoids a leading comma: "123456" gets one at 3 and then ends.
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, u',');
    return (negative ? QStringLiteral("-") : QString()) + whole + (dot < 0 ? QString() : body.mid(dot));
}

} // namespace

// A number's exact decimal text: numeric columns arrive as texts, doubles are
// written with enough digits to round back.
QString exactDecimalText(const QVariant& value)
{
    // Ten fixed decimals avoid an exponent and hide binary noise: a double 0.285 is written
    // "0.2850000000", so rounding to two decimals sees a true half.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'f', 10);
    default:
        return value.toString().trimmed();
    }
}

QString plainText(const QVariant& value)
{
    if (value.isNull()) return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits drop the binary tail, so 0.1 + 0.2 is written "0.3".
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

QString formatValue(const QVariant& value, const QString& format)
{
    if (format.isEmpty() || value.isNull()) return plainText(value);
    int decimals = 0;
    bool grouping = false;
    if (parseNumberFormat(format, &decimals, &grouping)) {
        int64_t scaled = 0;
        // A value that does not parse as a number is written plain, not as a zero.
        if (!parseScaledDecimal(exactDecimalText(value), decimals, &scaled)) return plainText(value);
        const QString text = formatScaledDecimal(scaled, decimals);
        return grouping ? groupThousands(text) : text;
    }
    // The number format has been ruled out by now, so the rest of the format is read as a date
    // pattern.
    if (value.typeId() == QMetaType::QDate) return value.toDate().toString(format);
    QDateTime moment = value.toDateTime();
    // The conversion above may fail on a text with blanks around it; this second attempt trims the
    // text before reading it as ISO.
    if (!moment.isValid() && value.typeId() == QMetaType::QString)
        moment = QDateTime::fromString(value.toString().trimmed(), Qt::ISODate);
    return moment.isValid() ? moment.toString(format) : plainText(value);
}

} // namespace lume::report
