// Batch rule of the schema script and the one-transaction build.
#include "setup/core/scriptbatches.h"

#include <QSqlError>
#include <QSqlQuery>

#include "foundation/db/transaction.h"
#include "hotel/edits/referencetriggers.h"
#include "setup/core/seeds.h"

namespace lume::setup {

namespace {

// A "GO" line: trimmed of blanks and control characters, in any case.
bool isGoLine(const QString& line)
{
    qsizetype from = 0;
    qsizetype to = line.size();
    while (from < to && line[from].unicode() <= 0x20) ++from;
    while (to > from && line[to - 1].unicode() <= 0x20) --to;
    // The length test comes first, so sliced never reads past the end: "  go " trims to 2
    // characters and matches, a blank line gives 0 and does not.
    return to - from == 2 && QStringView(line).sliced(from, 2).compare(u"GO", Qt::CaseInsensitive) == 0;
}

} // namespace

QStringList splitBatches(const QString& script)
{
    QStringList batches;
    QStringList current;
    // Joining with blanks removes the line breaks, so a "--" comment in the script would run on to
    // the end of its batch.
    auto flush = [&] {
        const QString batch = current.join(u' ');
        if (!batch.trimmed().isEmpty()) batches << batch;
        current.clear();
    };
    QString text = script;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList lines = text.split(u'\n');
    for (const QString& line : lines) {
        if (isGoLine(line))
            flush();
        else
            current << line;
    }
    // Text after the last GO has no line to end it; when the script ends in GO, nothing is left
    // and no batch is added.
    flush();
    return batches;
}

bool buildDatabase(QSqlDatabase& db, const QString& script, QString* error)
{
    Transaction tx(db);
    if (!tx.isActive()) {
        if (error) *error = tx.lastError();
        return false;
    }
    QSqlQuery q(db);
    for (const QString& batch : splitBatches(script)) {
        if (!q.exec(batch)) {
            // The first 300 characters of the batch go with the server's text, to show which
            // statement failed.
            if (error) *error = q.lastError().text() + QStringLiteral("\n") + batch.left(300);
            return false;
        }
    }
    if (!seedRows(db, error)) return false;
    // Installed after the seed rows, so the inserts above do not fire these triggers.
    if (!hotel::edits::installReferenceTriggers(db, error)) return false;
    if (!tx.commit()) {
        if (error) *error = tx.lastError();
        return false;
    }
    return true;
}

} // namespace lume::setup
