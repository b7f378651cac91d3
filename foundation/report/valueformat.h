// Values as reports and spreadsheets write them: plain texts, and number and
// date formats ("0.00", "#,##0.00", "yyyy-MM-dd").
#pragma once

#include <QString>
#include <QVariant>

namespace lume::report {

// The plain text of a value: dates "yyyy-MM-dd", date-times "yyyy-MM-dd
// HH:mm:ss", doubles in their shortest form, null empty.
QString plainText(const QVariant& value);
// A value in a number or date format; values that are not numbers or dates,
// and an empty format, give the plain text. Numbers round half up on their
// exact decimal digits.
QString formatValue(const QVariant& value, const QString& format);
// A number's exact decimal text: numeric columns arrive as texts; doubles are
// written with enough digits to round back.
QString exactDecimalText(const QVariant& value);

} // namespace lume::report
