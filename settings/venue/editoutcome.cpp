// One transaction per editor change.
#include "settings/venue/editoutcome.h"

#include "foundation/db/datacontrol.h"
#include "foundation/db/onetransaction.h"

namespace lume::settings {

EditOutcome runEdit(const QSqlDatabase& db, const char* what, const QString& failure, const QString& key,
                    const std::function<bool(QSqlQuery&, EditOutcome&)>& work)
{
    EditOutcome out;
    QString error;
    const TxEnd end = runTransaction(db, what, [&] {
        QSqlQuery q = newQuery(db);
        return work(q, out);
    }, {}, &error);
    if (end == TxEnd::Committed) return {EditOutcome::Saved, QString(), QString(), key};
    if (end == TxEnd::Refused) return out;
    return {EditOutcome::Failed, shownFailure(error, failure), QString(), QString()};
}

} // namespace lume::settings
