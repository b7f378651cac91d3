// The typed-amount rule on a line edit.
#include "foundation/ui/amountfield.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace lume {

// Builds a validator pattern and a length limit from the same sign and decimals, so typing and
// pasting are held to one shape.
void limitToAmount(QLineEdit* edit, AmountSign sign, int decimals)
{
    const bool minus = sign == AmountSign::MinusAllowed;
    QString pattern = QStringLiteral("^%1[0-9]{0,%2}").arg(minus ? QStringLiteral("-?") : QString()).arg(kAmountIntegerDigits);
    // The digits after the point may be missing, so a half-typed "12." is still accepted.
    if (decimals > 0) pattern += QStringLiteral("(\\.[0-9]{0,%1})?").arg(decimals);
    pattern += u'$';
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
    edit->setMaxLength((minus ? 1 : 0) + kAmountIntegerDigits + (decimals > 0 ? 1 + decimals : 0));
}

} // namespace lume
