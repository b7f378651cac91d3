// One transaction per editor change, and the checks every save and delete
// makes inside it.
#include "settings/venue/editoutcome.h"

#include "foundation/db/datacontrol.h"
#include <QSqlRecord>

#include "foundation/db/onetransaction.h"

namespace lume::settings {

// Runs an editor's change in one transaction and turns the way it ended into the result the editor
// returns. The other functions are the steps such a change is built from: checks of typed values
// made beforehand, and queries made on the transaction's own query object. A step that refuses
// fills the result and returns false, and the work passes that false on so that the transaction
// does not commit.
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
    // The refusal is returned just as the work left it, so the work must fill it before returning
    // false.
    if (end == TxEnd::Refused) return out;
    return {EditOutcome::Failed, shownFailure(error, failure), QString(), QString()};
}

namespace {

EditOutcome fromProblem(const TypedTextProblem& p)
{
    return p.ok() ? EditOutcome::passed() : EditOutcome::refused(p.message, p.field);
}

} // namespace

EditOutcome checkTexts(const QList<TypedText>& texts, TypedCharset charset)
{
    return fromProblem(checkTypedTexts(texts, charset));
}

EditOutcome checkAmount(const TypedAmount& amount, Money* out)
{
    return fromProblem(checkTypedAmount(amount, out));
}

EditOutcome checkAmount(const TypedAmount& amount, int64_t* scaled)
{
    return fromProblem(checkTypedAmount(amount, scaled));
}

LineRows readLineRows(QSqlQuery& q, const QString& sql, const QStringList& values)
{
    mustOpen(q, sql, values);
    LineRows out;
    const int columns = q.record().count();
    while (q.next()) {
        QStringList row;
        // A null value becomes an empty string, so null and empty text count as equal when lines
        // are compared.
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

bool linesAsLoaded(QSqlQuery& q, const QString& sql, const QStringList& values, const LineRows& loaded,
                   const QString& what, EditOutcome& out)
{
    // The comparison covers the order of the rows too, so the query needs a fixed sort or
    // unchanged lines could look changed.
    if (readLineRows(q, sql, values) == loaded) return true;
    out = EditOutcome::refused(QStringLiteral("此") + what + QStringLiteral("已被其他站点修改，请重新打开后再修改！"));
    return false;
}

bool holdNamed(QSqlQuery& q, const QString& table, const QString& keyColumn, const QString& key, const QString& gone,
               const QString& field, EditOutcome& out)
{
    // The share lock keeps others from deleting or changing the named row until this transaction
    // ends, while further holders may share it.
    mustOpen(q, QStringLiteral("select 1 from %1 where %2=:a1 for share").arg(table, keyColumn), {key});
    if (q.next()) return true;
    out = EditOutcome::refused(gone, field);
    return false;
}

QString firstUse(QSqlQuery& q, const Uses& uses, const QString& value)
{
    for (const auto& [sql, message] : uses) {
        QStringList values;
        // The value is bound once for each placeholder, counted from :a1 up to the first number
        // not found. A query with :a1 and :a2 gets two copies; one with :a1 and :a3 would get a
        // single copy, so the numbers must have no gap.
        for (int n = 1; sql.contains(QStringLiteral(":a%1").arg(n)); ++n) values << value;
        mustOpen(q, sql, values);
        if (q.next()) return message;
    }
    return {};
}

} // namespace lume::settings
