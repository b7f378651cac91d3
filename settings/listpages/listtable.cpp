// Reads and writes of the list pages.
#include "settings/listpages/listtable.h"

#include <QSqlQuery>

#include "foundation/base/typedtext.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/onetransaction.h"
#include "foundation/db/routines.h"
#include "hotel/edits/references.h"
#include "hotel/numbering/numbers.h"
#include "settings/domain/pages.h"
#include "settings/domain/settingssession.h"

namespace lume::settings {

// Reads, saves and deletes the rows of any list table from its ListTable description, which
// supplies the SQL names, limits and messages. A save or delete first checks the operator's right,
// then what can be judged without the database, and only then opens a transaction for the tests
// that depend on other rows and for the write. Expected refusals come back as a kind and a message
// in the result, while listRows lets database errors through to its caller.
bool ListTable::isBuiltIn(const QString& key) const
{
    for (const QString& k : builtInKeys)
        if (k.compare(key.trimmed(), Qt::CaseInsensitive) == 0) return true;
    return false;
}

ResultRows listRows(const QSqlDatabase& db, const ListTable& t)
{
    // Rows tying on the list's order come in the key's, not the table's
    // physical order, which a save changes.
    QString order = t.orderBy;
    // Takes the column name of the last sort term: "sort,code desc" gives "code". If that is the
    // key field, the order is already unique; with "sort" alone it becomes "sort,code". orderBy
    // must not be empty, or the clause would begin with a comma.
    const QString last = order.section(u',', -1).trimmed().section(u' ', 0, 0);
    if (last.compare(t.keyField, Qt::CaseInsensitive) != 0) order += u',' + t.keyField;
    return readRows(db, QStringLiteral("select * from ") + t.table + QStringLiteral(" order by ") + order);
}

bool mayChange(const ListTable& t, const OperatorAccount* account)
{
    if (t.pageWindow.isEmpty()) return true;
    // A table with a page window refuses a null account, so callers must pass the operator to get
    // a change through.
    return account && pageGranted(t.pageWindow, *account);
}

// Passes an empty order and an unset default mark. On a table with those columns even an edit then
// stores orderDefault and "N" over the old values, so such tables need the ListRowInput form.
SaveResult saveRow(const QSqlDatabase& db, const ListTable& t, SaveMode mode, const QString& key,
                   const QString& name, const OperatorAccount* account)
{
    return saveRow(db, t, mode, ListRowInput{key, name, QString(), false}, account);
}

SaveResult saveRow(const QSqlDatabase& db, const ListTable& t, SaveMode mode, const ListRowInput& row,
                   const OperatorAccount* account)
{
    SaveResult r;
    if (!mayChange(t, account)) {
        r.kind = SaveResult::NoRight;
        r.message = t.texts.noRight;
        return r;
    }
    // Only an added row gets a generated key. An edit needs the key even where the dialog never
    // shows it, because it picks the row to update.
    const bool keyTyped = !(t.generatedKey && mode == SaveMode::Add);
    QString k = row.key.trimmed();
    const QString n = row.name.trimmed();
    QString order = row.order.trimmed();
    if (keyTyped && k.isEmpty()) {
        r.kind = SaveResult::EmptyKey;
        r.message = t.texts.emptyKey;
        return r;
    }
    if (n.isEmpty()) {
        r.kind = SaveResult::EmptyName;
        r.message = t.texts.emptyName;
        return r;
    }
    if (order.isEmpty()) order = t.orderDefault;
    QList<TypedText> typed;
    if (keyTyped) typed << TypedText{t.texts.keyLabel, k, t.keyChars, QStringLiteral("key")};
    typed << TypedText{t.texts.nameLabel, n, t.nameChars, QStringLiteral("name")};
    if (!t.orderField.isEmpty()) typed << TypedText{t.texts.orderLabel, order, t.orderChars, QStringLiteral("order")};
    if (const TypedTextProblem p = checkTypedTexts(typed); !p.ok()) {
        // A bad display order is reported as BadName too; only the message tells it from a bad
        // name.
        r.kind = p.field == u"key" ? SaveResult::BadKey : SaveResult::BadName;
        r.message = p.message;
        return r;
    }
    // A display order is a whole number the lists sort by, as an integer of
    // at most nine digits.
    if (!t.orderField.isEmpty()) {
        TypedAmount typedOrder{t.texts.orderLabel, order, QStringLiteral("order"), false, false, 0,
                               t.texts.orderLabel + QStringLiteral("只能输入数字！")};
        typedOrder.integerDigits = 9;
        int64_t number = 0;
        if (const TypedTextProblem p = checkTypedAmount(typedOrder, &number); !p.ok()) {
            r.kind = SaveResult::BadName;
            r.message = p.message;
            return r;
        }
    }
    // Further columns of the table beside key and name.
    QStringList extraCols;
    QStringList extraValues;
    if (!t.orderField.isEmpty()) {
        extraCols << t.orderField;
        extraValues << order;
    }
    if (!t.defaultField.isEmpty()) {
        extraCols << t.defaultField;
        extraValues << (row.shownByDefault ? QStringLiteral("Y") : QStringLiteral("N"));
    }
    // The table and column names are the code's own; only values are bound.
    const QString& table = t.table;
    const QString& kf = t.keyField;
    const QString& nf = t.nameField;
    QString failure;
    const TxEnd end = runTransaction(db, "list row save", [&] {
        QSqlQuery q = newQuery(db);
        if (mode == SaveMode::Add) {
            // Taken before the test, so two stations adding one code queue up.
            mustExec(q, QStringLiteral("lock table ") + table + QStringLiteral(" in share row exclusive mode"));
            if (t.generatedKey) {
                // Changes the outer k, which becomes r.key after the commit; the caller learns the
                // new row's key only from there.
                k = NewId(db);
                mustOpen(q, QStringLiteral("select * from %1 where upper(%2)=upper(:a1)").arg(table, nf), {n});
            } else {
                mustOpen(q, QStringLiteral("select * from %1 where upper(%2)=upper(:a1) or upper(%3)=upper(:a2)")
                                .arg(table, nf, kf),
                         {n, k});
            }
            if (q.next()) {
                r.kind = SaveResult::Duplicate;
                r.message = t.texts.duplicateOnAdd;
                return false;
            }
            QStringList cols = QStringList{kf, nf} + extraCols;
            QStringList values = QStringList{k, n} + extraValues;
            // Columns and values must grow in step, since placeholders are numbered by the count
            // of values: four give :a1 to :a4. A default must not repeat a column already listed,
            // which the insert would reject.
            for (const auto& [col, value] : t.addDefaults) {
                cols << col;
                values << value;
            }
            QStringList params;
            for (int i = 1; i <= values.size(); ++i) params << QStringLiteral(":a%1").arg(i);
            mustExec(q, QStringLiteral("insert into %1 (%2)values(%3)").arg(table, cols.join(u','), params.join(u',')),
                     values);
        } else {
            if (t.isBuiltIn(k) && !t.builtInNameEditable) {
                r.kind = SaveResult::BuiltIn;
                r.message = t.texts.builtInEdit;
                return false;
            }
            mustExec(q, QStringLiteral("lock table ") + table + QStringLiteral(" in share row exclusive mode"));
            // Leaves the edited row out by its key, so saving an unchanged name is no duplicate.
            // The key is compared as written here and in the update, so it must come as stored,
            // apart from outer blanks.
            mustOpen(q, QStringLiteral("select * from %1 where upper(%2)=upper(:a1) and %3<>:a2").arg(table, nf, kf),
                     {n, k});
            if (q.next()) {
                r.kind = SaveResult::Duplicate;
                r.message = t.texts.duplicateOnEdit;
                return false;
            }
            QString sets = nf + QStringLiteral("=:a1");
            QStringList values = {n};
            // Each value is appended before its placeholder is numbered. With order and default
            // mark, the name is :a1, they are :a2 and :a3, and the key in the where clause is :a4.
            for (int i = 0; i < extraCols.size(); ++i) {
                values << extraValues[i];
                sets += QStringLiteral(",%1=:a%2").arg(extraCols[i]).arg(values.size());
            }
            values << k;
            mustExec(q, QStringLiteral("update %1 set %2 where %3=:a%4").arg(table, sets, kf).arg(values.size()),
                     values);
            // The row went away at another station since the list was read.
            if (q.numRowsAffected() != 1) {
                r.kind = SaveResult::Failed;
                r.message = t.texts.saveFailed;
                return false;
            }
        }
        return true;
    }, {}, &failure);
    // Any other end is a refusal from inside the transaction, whose kind and message are already
    // in r and must not be overwritten.
    if (end == TxEnd::Committed) {
        r.kind = SaveResult::Saved;
        r.message.clear();
        r.key = k;
    } else if (end == TxEnd::Failed) {
        r.kind = SaveResult::Failed;
        r.message = shownFailure(failure, t.texts.saveFailed);
    }
    return r;
}

// The key goes into the statements untrimmed, unlike in saveRow, so it has to be passed exactly as
// the list read it.
DeleteResult deleteRow(const QSqlDatabase& db, const ListTable& t, const QString& key, const QString& name,
                       const QString& operatorCode, const QString& siteCode, const OperatorAccount* account)
{
    DeleteResult r;
    if (!mayChange(t, account)) {
        r.kind = DeleteResult::NoRight;
        r.message = t.texts.noRight;
        return r;
    }
    if (t.isBuiltIn(key)) {
        r.kind = DeleteResult::BuiltIn;
        r.message = t.texts.builtInDelete;
        return r;
    }
    QString inUse;
    QString failure;
    const TxEnd end = runTransaction(db, "list row delete", [&] {
        QSqlQuery q = newQuery(db);
        inUse = hotel::edits::stillNamed(q, t.table, t.keyField, key);
        if (!inUse.isEmpty()) return false;
        mustExec(q, QStringLiteral("delete from %1 where %2=:a1").arg(t.table, t.keyField), {key});
        // Written in the same transaction as the delete, so neither is kept without the other.
        WriteLog(q, operatorCode, QStringLiteral("删除"), siteCode, kLogProgram, t.texts.deleteLog.arg(name),
                 QStringLiteral("N"));
        return true;
    }, {}, &failure);
    if (end == TxEnd::Committed) {
        r.kind = DeleteResult::Deleted;
    } else if (!inUse.isEmpty()) {
        r.kind = DeleteResult::InUse;
        r.message = inUse;
    } else {
        r.kind = DeleteResult::Failed;
        r.message = shownFailure(failure, t.texts.deleteFailed);
    }
    return r;
}

} // namespace lume::settings
