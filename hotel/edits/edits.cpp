// One transaction per editor change, and the checks every save and delete
// makes inside it.
#include "hotel/edits/edits.h"

#include <QSqlRecord>
#include <QVariant>

#include "foundation/db/datacontrol.h"
#include "foundation/db/onetransaction.h"
#include "foundation/db/routines.h"

namespace lume::hotel::edits {

// `work` says by its return value whether to commit. One that returns false must have set a
// refusal in its result first: the result starts as Failed with no message, and it is handed back
// as it stands.
EditResult runEdit(const QSqlDatabase& db, const char* what, const QString& failure, const QString& key,
                   const std::function<bool(QSqlQuery&, EditResult&)>& work)
{
    EditResult out;
    out.key = key;
    QString error;
    const TxEnd end = runTransaction(db, what, [&] {
        QSqlQuery q = newQuery(db);
        return work(q, out);
    }, {}, &error);
    // Of the work's result only the key survives a commit; a message or field it set is dropped.
    if (end == TxEnd::Committed) return {EditResult::Saved, QString(), QString(), out.key};
    if (end == TxEnd::Refused) return out;
    return {EditResult::Failed, shownFailure(error, failure), QString(), QString()};
}

bool found(QSqlQuery& q, const QString& sql, const QStringList& values)
{
    mustOpen(q, sql, values);
    return q.next();
}

void logDeletion(QSqlQuery& q, const Editor& by, const QString& text)
{
    WriteLog(q, by.operatorCode, QStringLiteral("删除"), by.siteCode, QStringLiteral("系统设置"), text, QStringLiteral("N"));
}

namespace {

EditResult fromProblem(const TypedTextProblem& p)
{
    return p.ok() ? EditResult::passed() : EditResult::refused(p.message, p.field);
}

} // namespace

EditResult checkTexts(const QList<TypedText>& texts)
{
    return fromProblem(checkTypedTexts(texts));
}

EditResult checkAmount(const TypedAmount& amount, Money* out)
{
    return fromProblem(checkTypedAmount(amount, out));
}

EditResult checkAmount(const TypedAmount& amount, int64_t* scaled)
{
    return fromProblem(checkTypedAmount(amount, scaled));
}

LineRows readLineRows(QSqlQuery& q, const QString& sql, const QStringList& values)
{
    mustOpen(q, sql, values);
    LineRows out;
    // Taken from the statement, not from a row, so it holds when nothing is found.
    const int columns = q.record().count();
    while (q.next()) {
        QStringList row;
        // NULL and an empty text both become an empty string, so a change between the two does not
        // count as a change.
        for (int c = 0; c < columns; ++c) row << q.value(c).toString();
        out << row;
    }
    return out;
}

LineRows readLineRows(const QSqlDatabase& db, const QString& sql, const QStringList& values)
{
    QSqlQuery q = newQuery(db);
    return readLineRows(q, sql, values);
}

EditResult changedElsewhere(const QString& what)
{
    return EditResult::refused(QStringLiteral("此") + what + QStringLiteral("已被其他站点修改，请重新打开后再修改！"));
}

bool linesAsLoaded(QSqlQuery& q, const QString& sql, const QStringList& values, const LineRows& loaded,
                   const QString& what, EditResult& out)
{
    // Lines are compared by position, so `sql` needs an order by that settles their order; the
    // same lines read in another order would be refused. It must also select the columns `loaded`
    // was read with.
    if (readLineRows(q, sql, values) == loaded) return true;
    out = changedElsewhere(what);
    return false;
}

} // namespace lume::hotel::edits
