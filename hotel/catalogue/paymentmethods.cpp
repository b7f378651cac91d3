// Payment methods held while payment lines name them.
#include "hotel/catalogue/paymentmethods.h"

#include "hotel/edits/references.h"

namespace lume::hotel::catalogue {

namespace {

// Words the refusal of a payment whose method was deleted meanwhile, from one template used both
// for a single name and by the reference check on written payment lines.
const QString kMethodGone = QStringLiteral("付款方式[%1]已被删除，本次操作未执行！");

} // namespace

QString deletedMethodMessage(const QString& method)
{
    // Trimmed so that padding in the name does not show inside the brackets.
    return QString(kMethodGone).replace(QLatin1String("%1"), method.trimmed());
}

QString paymentLinesHold(QSqlQuery& q, const QString& table, const QString& column, const QStringList& values)
{
    return edits::namedRowsGone(q, table, column, values, {{QStringLiteral("zdfkmx_fkfs"), QString(), kMethodGone}});
}

} // namespace lume::hotel::catalogue
