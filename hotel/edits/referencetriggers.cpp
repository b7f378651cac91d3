// Trigger functions generated from the map of references.
#include "hotel/edits/referencetriggers.h"

#include <QMap>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/db/textarray.h"
#include "hotel/edits/references.h"

namespace lume::hotel::edits {

namespace {


bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// The entry's condition over the row `row` (NEW or OLD) of a trigger on its
// naming table: its unqualified columns and those qualified by `r` read the
// row; quoted texts and other tables' columns stay as they are.
QString conditionOn(const QString& when, const QString& row, const QStringList& columns)
{
    QString out;
    for (qsizetype i = 0; i < when.size();) {
        const QChar c = when[i];
        if (c == u'\'') {
            const qsizetype end = when.indexOf(u'\'', i + 1);
            const qsizetype to = end < 0 ? when.size() : end + 1;
            out += when.mid(i, to - i);
            i = to;
            continue;
        }
        if (!isWordChar(c) || (i > 0 && isWordChar(when[i - 1]))) {
            out += c;
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < when.size() && isWordChar(when[j])) ++j;
        const QString word = when.mid(i, j - i);
        const bool qualified = i > 0 && when[i - 1] == u'.';
        if (!qualified && word == u"r" && j < when.size() && when[j] == u'.')
            out += row;
        else if (!qualified && columns.contains(word.toLower()) && (j >= when.size() || when[j] != u'('))
            out += row + u'.' + word;
        else
            out += word;
        i = j;
    }
    return out;
}

const QString kRaise = QStringLiteral("raise exception using errcode=%1, message=%2;");

QString raise(const QString& messageExpression)
{
    return kRaise.arg(sqlTextLiteral(QString::fromLatin1(kReferenceRefusal)), messageExpression);
}

bool hasColumns(const QHash<QString, QStringList>& columns, const QString& table, const QStringList& wanted)
{
    const auto it = columns.find(table.toLower());
    if (it == columns.end()) return false;
    for (const QString& c : wanted)
        if (!it->contains(c.toLower())) return false;
    return true;
}

bool usable(const Reference& r, const QHash<QString, QStringList>& columns)
{
    if (!hasColumns(columns, r.table, {r.column}) || !hasColumns(columns, r.target, {r.key})) return false;
    return r.orTarget.isEmpty() || hasColumns(columns, r.orTarget, {r.orKey});
}

QString functionName(const char* side, const QString& table)
{
    return QStringLiteral("lume_%1_%2").arg(QLatin1String(side), table.toLower());
}

// "a row of `target` named `v`", with the hold the entry takes.
QString found(const Reference& r, const QString& target, const QString& key)
{
    const QString hold = r.lockedFirst ? QString() : QStringLiteral(" for key share");
    QString sql = QStringLiteral("exists(select 1 from %1 t where t.%2=v%3)").arg(target, key, hold);
    // the exact name first: the key's index finds it; the caseless scan only when it does not
    if (r.caseless)
        sql = u'(' + sql + QStringLiteral(" or exists(select 1 from %1 t where upper(trim(t.%2))=upper(v)%3))")
                             .arg(target, key, hold);
    return sql;
}

// The trigger of a naming table: every name written or changed finds its row.
QStringList namingSide(const QString& table, const QList<Reference>& entries, const QStringList& columns)
{
    QStringList body;
    QSet<QString> seen;
    // the updates that can make a row name something anew: the others queue no event at all
    QStringList updateMatters;
    bool plainConditions = true;
    for (const Reference& r : entries) {
        // entries of one column naming one of two tables are one check, as either
        const QString id = r.column.toLower() + u'|' + r.when;
        if (seen.contains(id)) continue;
        seen.insert(id);
        const QString col = r.column.toLower();
        QString changed = QStringLiteral("new.%1 is distinct from old.%1").arg(col);
        QString holds = QStringLiteral("new.%1 is not null").arg(col);
        if (!r.when.isEmpty()) {
            // a row that comes to meet the condition names its row from then on
            changed += QStringLiteral(" or not coalesce((%1),false)").arg(conditionOn(r.when, QStringLiteral("old"), columns));
            holds += QStringLiteral(" and coalesce((%1),false)").arg(conditionOn(r.when, QStringLiteral("new"), columns));
        }
        updateMatters << QStringLiteral("((%1) and (%2))").arg(changed, holds);
        // a trigger's WHEN takes no subquery: such a condition is asked in the function only
        if (r.when.contains(QLatin1String("select"), Qt::CaseInsensitive)) plainConditions = false;
        const QString none = noRowNames(r);
        QString check;
        if (r.freeText) {
            // held when it names a row, never refused
            check = QStringLiteral("perform 1 from %1 t where t.%2=v for key share;").arg(r.target, r.key);
        } else {
            QString exists = found(r, r.target, r.key);
            if (!r.orTarget.isEmpty()) exists += QStringLiteral(" or ") + found(r, r.orTarget, r.orKey);
            // the map's own text, with the name the row gives in its place
            const QString marker = QStringLiteral("\x01");
            const QString told = goneMessage(r.target, marker);
            check = QStringLiteral("if not (%1) then %2 end if;")
                        .arg(exists, raise(sqlTextLiteral(told.section(marker, 0, 0)) + QStringLiteral("||v||")
                                           + sqlTextLiteral(told.section(marker, 1))));
        }
        body << QStringLiteral("if tg_op='INSERT' then c:=true; else c:=%1; end if; "
                               "if c and %2 then v:=trim(new.%3); if v not in (%4) then %5 end if; end if;")
                    .arg(changed, holds, col, none, check);
    }
    if (body.isEmpty()) return {};
    const QString fn = functionName("names", table);
    return {QStringLiteral("create function %1() returns trigger language plpgsql as $lume$ declare v text; c boolean; "
                           "begin if current_setting('lume.holdmap',true)='off' then return null; end if; %2 return null; end $lume$")
                .arg(fn, body.join(u' ')),
            QStringLiteral("create constraint trigger %1 after insert on %2 deferrable initially deferred "
                           "for each row execute function %1()")
                .arg(fn, table),
            QStringLiteral("create constraint trigger %1_upd after update on %2 deferrable initially deferred "
                           "for each row %3execute function %1()")
                .arg(fn, table,
                     plainConditions ? QStringLiteral("when (") + updateMatters.join(QStringLiteral(" or ")) + QStringLiteral(") ")
                                     : QString())};
}

// The refusal of `r`'s named row, with `lbl` the naming row's label.
QString inUseMessage(const Reference& r, const QString& target)
{
    if (r.inUse.isEmpty())
        return sqlTextLiteral(QStringLiteral("此") + rowNoun(target) + QStringLiteral("已被") + rowNoun(r.table)
                       + QStringLiteral("使用，不能删除！"));
    const QStringList parts = r.inUse.split(QStringLiteral("%1"));
    QStringList quoted;
    for (const QString& p : parts) quoted << sqlTextLiteral(p);
    return quoted.join(QStringLiteral("||coalesce(trim(lbl),'')||"));
}

// The trigger of a named table: its delete takes its owned lines along and is
// refused while a row names it; so is the change of a column it is named by.
QStringList targetSide(const QString& table, const QList<Reference>& entries)
{
    QMap<QString, QStringList> byKey;   // key column -> its statements
    for (const Reference& r : entries) {
        const QString key = r.key.toLower();
        const QString names = r.caseless ? QStringLiteral("upper(trim(r.%1))=upper(trim(old.%2))").arg(r.column, key)
                                         : QStringLiteral("trim(r.%1)=trim(old.%2)").arg(r.column, key);
        const QString when = r.when.isEmpty() ? QString() : QStringLiteral(" and (") + r.when + u')';
        if (r.holds == Holds::Owned)
            byKey[key] << QStringLiteral("if tg_op='DELETE' then delete from %1 r where %2%3; end if;")
                              .arg(r.table, names, when);
        const QString label = r.label.isEmpty() ? QStringLiteral("r.") + r.column : r.label;
        byKey[key] << QStringLiteral("select cast(%1 as text) into lbl from %2 r where %3%4 limit 1; if found then %5 end if;")
                          .arg(label, r.table, names, when, raise(inUseMessage(r, table)));
    }
    // the owned lines go first: a row still naming it is asked after them
    for (QStringList& statements : byKey)
        std::stable_partition(statements.begin(), statements.end(),
                              [](const QString& s) { return s.startsWith(QLatin1String("if tg_op='DELETE'")); });
    if (byKey.isEmpty()) return {};
    QStringList body, changed, keys;
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it) {
        body << QStringLiteral("if (tg_op='DELETE' or old.%1 is distinct from new.%1) and trim(coalesce(old.%1,''))<>'' "
                               "then %2 end if;")
                    .arg(it.key(), it.value().join(u' '));
        changed << QStringLiteral("old.%1 is distinct from new.%1").arg(it.key());
        keys << it.key();
    }
    const QString fn = functionName("named", table);
    return {QStringLiteral("create function %1() returns trigger language plpgsql as $lume$ declare lbl text; "
                           "begin if current_setting('lume.holdmap',true)<>'off' or current_setting('lume.holdmap',true) is null then %2 "
                           "end if; if tg_op='DELETE' then return old; end if; return new; end $lume$")
                .arg(fn, body.join(u' ')),
            QStringLiteral("create trigger %1_del before delete on %2 for each row execute function %1()").arg(fn, table),
            QStringLiteral("create trigger %1_key before update of %3 on %2 for each row when (%4) execute function %1()")
                .arg(fn, table, keys.join(u','), changed.join(QStringLiteral(" or ")))};
}

} // namespace

void warmReferenceTriggers(QSqlQuery& query)
{
    // Per naming table, in one subtransaction rolled back: a row no one holds
    // is taken out and put back as it was, which runs every check of an
    // insert (the delete's own checks are off: the row comes back); then its
    // text names are blanked and written back, which runs the checks of an
    // update. The tables done are left in the session's settings
    // lume.warmed (inserts) and lume.warmed_updates; the first named row
    // held past the limit ends the step.
    static const QString step = QStringLiteral(R"sql(
do $lume$ declare t record; row jsonb; at tid; blank text; back text;
  inserted text[] := '{}'; updated text[] := '{}';
begin
  perform set_config('lock_timeout', '20ms', true);
  set constraints all immediate;
  for t in select c.oid, c.oid::regclass::text as rel, p.prosrc from pg_class c
             join pg_namespace s on s.oid = c.relnamespace
             join pg_proc p on p.proname = 'lume_names_' || c.relname and p.pronamespace = s.oid
           where s.nspname = 'public' order by c.relname loop
    begin
      execute format('select to_jsonb(r), ctid from %s r limit 1 for update skip locked', t.rel) into row, at;
      continue when row is null;
      perform set_config('lume.holdmap', 'off', true);
      execute format('delete from %s where ctid = $1', t.rel) using at;
      perform set_config('lume.holdmap', 'on', true);
      execute format('insert into %s select * from jsonb_populate_record(null::%s, $1) returning ctid',
                     t.rel, t.rel) using row into at;
      inserted := inserted || t.rel;
      select string_agg(format('%I=''''', a.attname), ','), string_agg(format('%I=r.%I', a.attname, a.attname), ',')
        into blank, back from pg_attribute a
       where a.attrelid = t.oid and a.attnum > 0 and not a.attisdropped
         and a.atttypid in ('text'::regtype, 'varchar'::regtype, 'bpchar'::regtype)
         and t.prosrc ~ ('new\.' || a.attname || '\M');
      if blank is not null then
        begin
          execute format('update %s set %s where ctid = $1 returning ctid', t.rel, blank) using at into at;
          execute format('update %s x set %s from jsonb_populate_record(null::%s, $2) r where x.ctid = $1',
                         t.rel, back, t.rel) using at, row;
          updated := updated || t.rel;
        exception when lock_not_available then raise;
                  when others then if sqlstate = %1 then updated := updated || t.rel; end if;
        end;
      end if;
      raise exception using errcode = 'LMWRM';
    exception when lock_not_available then exit;
              when others then
                if sqlstate = %1 then inserted := inserted || t.rel;
                elsif sqlstate <> 'LMWRM' then inserted := array_remove(inserted, t.rel);
                end if;
    end;
  end loop;
  perform set_config('lume.warmed', array_to_string(inserted, ','), false);
  perform set_config('lume.warmed_updates', array_to_string(updated, ','), false);
end $lume$)sql")
                                      .arg(sqlTextLiteral(QString::fromLatin1(kReferenceRefusal)));
    mustExecOncePerSession(query, step);
}

QString noRowNames(const Reference& r)
{
    QStringList none{QStringLiteral("''")};
    for (const QString& n : r.none) none << sqlTextLiteral(n);
    return none.join(u',');
}

QString referenceTriggersDrop()
{
    return QStringLiteral("do $$ declare f record; begin for f in select p.oid::regprocedure as fn from pg_proc p "
                          "join pg_namespace n on n.oid=p.pronamespace where n.nspname='public' and "
                          "(p.proname like 'lume\\_names\\_%' or p.proname like 'lume\\_named\\_%') loop "
                          "execute 'drop function '||f.fn||' cascade'; end loop; end $$");
}

QStringList referenceTriggerStatements(const QHash<QString, QStringList>& columns)
{
    QMap<QString, QList<Reference>> naming, named;   // by table, in a fixed order
    for (const Reference& r : references()) {
        if (r.holds == Holds::Never || !usable(r, columns)) continue;
        naming[r.table.toLower()] << r;
        named[r.target.toLower()] << r;
    }
    QStringList out{referenceTriggersDrop()};
    for (auto it = naming.cbegin(); it != naming.cend(); ++it)
        out << namingSide(it.key(), it.value(), columns.value(it.key()));
    for (auto it = named.cbegin(); it != named.cend(); ++it) out << targetSide(it.key(), it.value());
    return out;
}

QHash<QString, QStringList> tableColumns(const QSqlDatabase& db)
{
    QHash<QString, QStringList> out;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select lower(table_name),lower(column_name) from information_schema.columns "
                               "where table_schema='public' order by 1,ordinal_position")))
        return out;
    while (q.next()) out[q.value(0).toString()] << q.value(1).toString();
    return out;
}

bool installReferenceTriggers(const QSqlDatabase& db, QString* error)
{
    QSqlQuery q(db);
    for (const QString& sql : referenceTriggerStatements(tableColumns(db))) {
        if (q.exec(sql)) continue;
        if (error) *error = q.lastError().text() + u'\n' + sql.left(300);
        return false;
    }
    return true;
}

} // namespace lume::hotel::edits
