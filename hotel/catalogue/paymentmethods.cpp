// Payment methods held while payment lines name them.
#include "hotel/catalogue/paymentmethods.h"

#include <QSet>
#include <QVariant>

#include "foundation/db/datacontrol.h"

namespace lume::hotel::catalogue {

QString deletedMethodMessage(const QString& method)
{
    return QStringLiteral("付款方式[%1]已被删除，本次操作未执行！").arg(method.trimmed());
}

QString holdPaymentMethods(QSqlQuery& q, QStringList names, int* statements)
{
    for (QString& n : names) n = n.trimmed();
    names.removeAll(QString());
    names.removeDuplicates();
    if (names.isEmpty()) return QString();
    QStringList marks;
    for (int i = 0; i < names.size(); ++i) marks << QStringLiteral("(cast(:a%1 as varchar))").arg(i + 1);
    // kept: the settlement takes this hold each time
    mustOpenKept(q,
             QStringLiteral("select trim(fkfs_mc) from fkfs where trim(fkfs_mc) in (values ") + marks.join(u',')
                 + QStringLiteral(") order by fkfs_bh for share"),
             names);
    if (statements) ++*statements;
    QSet<QString> standing;
    while (q.next()) standing.insert(q.value(0).toString());
    for (const QString& n : names)
        if (!standing.contains(n)) return deletedMethodMessage(n);
    return QString();
}

} // namespace lume::hotel::catalogue
