// The housekeeping registers: lists, deletes and the dialogs' writes.
#include "desk/housekeeping/registers.h"

#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>

#include "hotel/customers/guestchoices.h"
#include "hotel/venue/venue.h"
#include "hotel/numbering/numbers.h"
#include "foundation/db/onetransaction.h"
#include "hotel/rooms/roomstatements.h"
#include "desk/domain/rightstable.h"
#include "foundation/base/clock.h"
#include "foundation/base/typedtext.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/db/routines.h"
#include "hotel/stays/openstays.h"

namespace lume::desk::housekeeping {

namespace {

using Cols = QList<QPair<QString, QString>>;

// An invalid date gives an empty string here, as QDate::toString does.
QString dayText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// "insert into T (c1,…) values (:a1,…)", every value bound; `nulls` are
// columns written as NULL.
void insertRow(QSqlQuery& q, const QString& table, const Cols& cols, const QStringList& nulls = {})
{
    // Names, marks and values grow in step, and each mark is numbered after its value is added, so
    // the first is :a1. Columns a and b with c in `nulls` give "(a,b,c) values (:a1,:a2,null)";
    // the null takes no number, and two values are bound.
    QStringList names, marks, values;
    for (const auto& [c, v] : cols) {
        names << c;
        values << v;
        marks << QStringLiteral(":a%1").arg(values.size());
    }
    for (const QString& c : nulls) {
        names << c;
        marks << QStringLiteral("null");
    }
    mustExec(q, QStringLiteral("insert into ") + table + QStringLiteral(" (") + names.join(u',')
                    + QStringLiteral(") values (") + marks.join(u',') + u')',
             values);
}

// Updates only `cols` of the row `key`, with `condition` (its parameters
// following) as a further test; the rows changed.
int updateRow(QSqlQuery& q, const QString& table, const QString& keyColumn, const QString& key, const Cols& cols,
              const QString& condition = QString(), const QStringList& conditionValues = {})
{
    // Parameters are numbered in the order they join `values`: the columns, then the key, then the
    // condition's values. Two columns and one condition value give c1=:a1, c2=:a2, key=:a3 and the
    // condition on :a4. Adding to `values` in another order would bind the wrong text.
    QStringList sets, values;
    for (const auto& [c, v] : cols) {
        values << v;
        sets << c + QStringLiteral("=:a%1").arg(values.size());
    }
    values << key;
    QString sql = QStringLiteral("update ") + table + QStringLiteral(" set ") + sets.join(u',')
                  + QStringLiteral(" where ") + keyColumn + QStringLiteral("=:a%1").arg(values.size());
    QString cond = condition;
    // Each arg() call replaces the lowest-numbered marker left, so the condition's markers must be
    // numbered in the order of its values.
    for (const QString& v : conditionValues) {
        values << v;
        cond = cond.arg(QStringLiteral(":a%1").arg(values.size()));
    }
    if (!cond.isEmpty()) sql += QStringLiteral(" and ") + cond;
    mustExec(q, sql, values);
    // Callers treat 1 as success; 0 means the row is gone or failed the extra condition.
    return q.numRowsAffected();
}

// Runs `work` as one transaction; the new or given key, empty on failure.
QString saveOne(const QSqlDatabase& db, const QString& key, const std::function<void(QSqlQuery&, const QString&)>& add,
                const std::function<int(QSqlQuery&)>& modify, QString* error)
{
    // Filled inside the transaction but trusted only after the commit, so a key drawn for a row
    // that was not kept does not get out.
    QString written;
    const TxEnd end = runTransaction(
        db, "a housekeeping record",
        [&] {
            QSqlQuery q = newQuery(db);
            // An empty key means a new record: the id is drawn within the transaction and handed
            // to `add`. Otherwise `modify` runs on the row the caller already named in its lambda.
            if (key.isEmpty()) {
                written = NewId(db);
                add(q, written);
                return true;
            }
            // The update goes by key, so any count but 1 means that the row was deleted since the
            // dialog loaded it. Returning false gives up the transaction, with a text telling the
            // user to refresh.
            if (modify(q) != 1) {
                if (error) *error = QStringLiteral("此记录已被删除，请刷新后重试！");
                return false;
            }
            written = key;
            return true;
        },
        {}, error);
    return end == TxEnd::Committed ? written : QString();
}

// The length of a text column as the schema declares it (0: none), read
// once per connection and column.
int columnChars(const QSqlDatabase& db, const QString& column)
{
    // stations of the tests share the cache from their own threads
    static QMutex guard;
    static QHash<QString, int> known;
    // Column names are written in mixed case in places, while the catalogue holds unquoted names
    // in lower case, so the lower-case form serves both as cache key and for the query.
    const QString c = column.toLower();
    const QString key = db.connectionName() + u'/' + c;
    {
        // The lock covers just the lookup and, further down, the insert, not the query between
        // them. Two threads may therefore both read the same column, and both store the same
        // length.
        const QMutexLocker lock(&guard);
        if (const auto it = known.constFind(key); it != known.constEnd()) return *it;
    }
    QSqlQuery q = newQuery(db);
    // The table is taken from the column's prefix: lostxx_lqzjbh is looked up in table lostxx.
    // This relies on columns being named after their table. A type without a declared length comes
    // back as NULL and is turned into 0.
    mustOpen(q,
             QStringLiteral("select coalesce(character_maximum_length,0) from information_schema.columns "
                            "where table_schema='public' and table_name=:a1 and column_name=:a2"),
             {c.section(u'_', 0, 0), c});
    // A column that is not found also counts as 0, that is, no limit, and this answer is cached
    // like the others; a later change of the schema is not noticed while the process runs.
    const int chars = q.next() ? q.value(0).toInt() : 0;
    const QMutexLocker lock(&guard);
    known.insert(key, chars);
    return chars;
}

const QString kYes = QStringLiteral("Y");
const QString kNo = QStringLiteral("N");

} // namespace

// ---- Specs and lists ---------------------------------------------------------------------

const RegisterSpec& registerSpec(Register r)
{
    // Each entry drives the generic list and delete code: table, key column, the date column the
    // period filter works on, captions with their columns, and further down the state choices with
    // the codes stored for them. Entries stand in the order of the Register values, because the
    // enum is used as the index. For lost property and loans the period goes by the time of
    // registration, not by the day found or lent.
    static const QList<RegisterSpec> specs = {
        {QStringLiteral("fjql"), QStringLiteral("fjql_bh"), QStringLiteral("fjql_qldatetime"),
         {{QStringLiteral("房间号"), QStringLiteral("fjql_fjh")}, {QStringLiteral("清理类型"), QStringLiteral("fjql_lx")},
          {QStringLiteral("保洁员工编号"), QStringLiteral("fjql_ygbh")},
          {QStringLiteral("保洁员工名称 "), QStringLiteral("fjql_ygmc")},
          {QStringLiteral("清理时间"), QStringLiteral("fjql_qldatetime")}, {QStringLiteral("操作员"), QStringLiteral("fjql_czy")},
          {QStringLiteral("登记时间"), QStringLiteral("fjql_now")}, {QStringLiteral("备注信息"), QStringLiteral("fjql_bz")}},
         QStringLiteral("fjql_fjh"),
         {QStringLiteral("所有类型"), QStringLiteral("日常打扫"), QStringLiteral("离店清理")},
         {},
         QStringLiteral("保洁信息"),
         QStringLiteral("确定要删除此保洁记录吗？")},
        {QStringLiteral("sxgl"), QStringLiteral("sxgl_bh"), QStringLiteral("sxgl_datetime"),
         {{QStringLiteral("事件类型"), QStringLiteral("sxgl_sxlx")}, {QStringLiteral("事件状态"), QStringLiteral("sxgl_sxzt")},
          {QStringLiteral("房间编号"), QStringLiteral("sxgl_fjh")}, {QStringLiteral("受理员工"), QStringLiteral("sxgl_ygxm")},
          {QStringLiteral("操作员"), QStringLiteral("sxgl_czy")}, {QStringLiteral("登记时间"), QStringLiteral("sxgl_datetime")},
          {QStringLiteral("事件信息"), QStringLiteral("sxgl_nr")}},
         QStringLiteral("sxgl_sxlx"),
         {QStringLiteral("所有事项"), QStringLiteral("待处理事项"), QStringLiteral("客人意见"), QStringLiteral("其它事项")},
         {},
         QStringLiteral("事项信息.xls"),
         QStringLiteral("确定要删除此事项记录吗？")},
        {QStringLiteral("lostxx"), QStringLiteral("lostxx_bh"), QStringLiteral("lostxx_djnow"),
         {{QStringLiteral("房间号"), QStringLiteral("lostxx_fjh")}, {QStringLiteral("认领标记"), QStringLiteral("lostxx_lqbj")},
          {QStringLiteral("失物信息"), QStringLiteral("lostxx_info")}, {QStringLiteral("账单号"), QStringLiteral("lostxx_zdh")},
          {QStringLiteral("证件类型"), QStringLiteral("lostxx_zjlx")}, {QStringLiteral("证件编号"), QStringLiteral("lostxx_zjbh")},
          {QStringLiteral("宾客姓名"), QStringLiteral("lostxx_bkxm")}, {QStringLiteral("联系电话"), QStringLiteral("lostxx_lxdh")},
          {QStringLiteral("经手员工"), QStringLiteral("lostxx_ygxm")}, {QStringLiteral("登记日期"), QStringLiteral("lostxx_date")},
          {QStringLiteral("认领日期"), QStringLiteral("lostxx_lqdate")},
          {QStringLiteral("认领人证件类型"), QStringLiteral("lostxx_lqzjlx")},
          {QStringLiteral("认领人证件编号"), QStringLiteral("lostxx_lqzjbh")},
          {QStringLiteral("认领人姓名"), QStringLiteral("lostxx_lqxm")},
          {QStringLiteral("认领人联系电话"), QStringLiteral("lostxx_lqlxdh")},
          {QStringLiteral("认领经手员工"), QStringLiteral("lostxx_lqjsygbh")}},
         QStringLiteral("lostxx_fjh"),
         {QStringLiteral("所有失物"), QStringLiteral("未认领"), QStringLiteral("已认领")},
         {QString(), kNo, kYes},
         QStringLiteral("失物信息"),
         QStringLiteral("确定要删除此失物记录吗？")},
        {QStringLiteral("loan"), QStringLiteral("loan_bh"), QStringLiteral("loan_djnow"),
         {{QStringLiteral("房间号、部门、单位"), QStringLiteral("loan_fjh")}, {QStringLiteral("归还标记"), QStringLiteral("loan_ghbj")},
          {QStringLiteral("借出类型"), QStringLiteral("loan_jclx")}, {QStringLiteral("物品名称"), QStringLiteral("loan_wpmc")},
          {QStringLiteral("借出经手人"), QStringLiteral("loan_ygxm")}, {QStringLiteral("证件类型"), QStringLiteral("loan_zjlx")},
          {QStringLiteral("证件编号"), QStringLiteral("loan_zjbh")}, {QStringLiteral("客人姓名"), QStringLiteral("loan_bkxm")},
          {QStringLiteral("联系电话"), QStringLiteral("loan_lxdh")}, {QStringLiteral("借出日期"), QStringLiteral("loan_jcdate")},
          {QStringLiteral("预还日期"), QStringLiteral("loan_yhdate")},
          {QStringLiteral("归还人证件类型"), QStringLiteral("loan_ghzjlx")},
          {QStringLiteral("归还人证件编号"), QStringLiteral("loan_ghzjbh")},
          {QStringLiteral("归还人姓名"), QStringLiteral("loan_ghbkxm")},
          {QStringLiteral("归还人联系电话"), QStringLiteral("loan_ghlxdh")},
          {QStringLiteral("经手员工"), QStringLiteral("loan_ghjsygmc")}, {QStringLiteral("归还日期"), QStringLiteral("loan_ghdate")},
          {QStringLiteral("借出备注"), QStringLiteral("loan_bz")}},
         QStringLiteral("loan_fjh"),
         {QStringLiteral("所有物品"), QStringLiteral("未归还"), QStringLiteral("已归还")},
         {QString(), kNo, kYes},
         QStringLiteral("借物信息"),
         QStringLiteral("确定要删除此借物记录吗？")},
        {QStringLiteral("zydj"), QStringLiteral("zydj_bh"), QStringLiteral("zydj_begin"),
         {{QStringLiteral("登记单号"), QStringLiteral("zydj_dh")}, {QStringLiteral("房间号"), QStringLiteral("zydj_fjh")},
          {QStringLiteral("自用状态"), QStringLiteral("zydj_zt")}, {QStringLiteral("自用原因"), QStringLiteral("zydj_yy")},
          {QStringLiteral("开始自用时间"), QStringLiteral("zydj_begin")},
          {QStringLiteral("结束自用时间"), QStringLiteral("zydj_end")}, {QStringLiteral("制单员工"), QStringLiteral("zydj_czy")},
          {QStringLiteral("备注信息"), QStringLiteral("zydj_bz")}},
         QStringLiteral("zydj_dh"),
         {QStringLiteral("所有自用房"), QStringLiteral("正使用的自用房"), QStringLiteral("已停用的自用房")},
         {QString(), kYes, kNo},
         QStringLiteral("自用户房信息.xls"),
         QStringLiteral("确定要删除此自用房记录吗？")},
        {QStringLiteral("wxdj"), QStringLiteral("wxdj_bh"), QStringLiteral("wxdj_wxtime"),
         {{QStringLiteral("登记单号"), QStringLiteral("wxdj_dh")}, {QStringLiteral("房间号"), QStringLiteral("wxdj_fjh")},
          {QStringLiteral("维修状态"), QStringLiteral("wxdj_zt")}, {QStringLiteral("维修原因"), QStringLiteral("wxdj_yy")},
          {QStringLiteral("维修结果"), QStringLiteral("wxdj_wxjg")}, {QStringLiteral("报修时间"), QStringLiteral("wxdj_wxtime")},
          {QStringLiteral("报修员工"), QStringLiteral("wxdj_yg")}, {QStringLiteral("备注信息"), QStringLiteral("wxdj_bz")}},
         QStringLiteral("wxdj_fjh"),
         {QStringLiteral("所有维修房"), QStringLiteral("维修完工房"), QStringLiteral("未维修完工房")},
         {QString(), kNo, kYes},
         QStringLiteral("维修房信息.xls"),
         QStringLiteral("确定要删除此维修房记录吗？")},
    };
    // An entry inserted or moved in the list without the same change to the enum would make a
    // register read and delete from another table.
    return specs[int(r)];
}

// Builds one select from the register's spec and the filter, then returns whole records. A failed
// query does not throw: the result comes back with ok unset and a message in error, so callers
// must look at ok before taking an empty list for no matches.
RegisterRows findRegister(const QSqlDatabase& db, Register r, const RegisterFilter& f)
{
    const RegisterSpec& spec = registerSpec(r);
    // The period holds :a1 and :a2, so the first further condition starts at :a3. BETWEEN includes
    // both ends.
    QStringList values{dateTimeText(f.begin), dateTimeText(f.end)};
    QString sql = QStringLiteral("select * from ") + spec.table + QStringLiteral(" where ") + spec.dateColumn
                  + QStringLiteral(" between :a1 and :a2");
    // each condition's %1, %2 … become the next parameters
    auto add = [&](QString condition, const QStringList& args) {
        // Takes its number from the running count of values, so conditions can be added in any
        // combination. For maintenance with a state and a search, the state becomes :a3 and the
        // three search markers become :a4 to :a6, each bound separately although the text is the
        // same.
        for (const QString& a : args) {
            values << a;
            condition = condition.arg(QStringLiteral(":a%1").arg(values.size()));
        }
        sql += condition;
    };
    // Blanks around the search text are dropped for these three registers; the other three search
    // for the text exactly as given.
    const bool trimmed = r == Register::Cleaning || r == Register::SelfUse || r == Register::Maintenance;
    const QString search = trimmed ? f.search.trimmed() : f.search;
    auto like = [](const QString& s) { return u'%' + s + u'%'; };
    // State 0 is the "all" entry and adds no condition; an index outside the list is ignored in
    // the same way.
    if (f.state > 0 && f.state < spec.states.size()) {
        // Where the spec has no codes, the caption itself is what the column stores, as with 日常打扫.
        // Otherwise the code at the same index is used: for maintenance, index 1 (finished) looks
        // for N and index 2 (unfinished) for Y, since Y marks a repair still open.
        const QString code = spec.stateCodes.isEmpty() ? spec.states[f.state] : spec.stateCodes[f.state];
        const QString column = r == Register::Cleaning  ? QStringLiteral("fjql_lx")
                               : r == Register::Matters ? QStringLiteral("sxgl_sxlx")
                               : r == Register::LostProperty ? QStringLiteral("lostxx_lqbj")
                               : r == Register::Lending      ? QStringLiteral("loan_ghbj")
                               : r == Register::SelfUse      ? QStringLiteral("zydj_zt")
                                                             : QStringLiteral("wxdj_zt");
        add(QStringLiteral(" and ") + column + QStringLiteral("=%1"), {code});
    }
    // Matters have a second, independent state filter: 1 selects the open ones, any higher value
    // the handled ones, and 0 leaves both in.
    if (r == Register::Matters && f.matterState > 0)
        add(QStringLiteral(" and sxgl_sxzt=%1"), {f.matterState == 1 ? QStringLiteral("未处理") : QStringLiteral("已处理")});
    // The alternatives of a search stand in parentheses; without them the OR would escape the
    // period and state conditions joined before it by AND.
    if (!search.isEmpty()) {
        switch (r) {
        case Register::Cleaning:
            add(QStringLiteral(" and (fjql_ygbh like %1 or fjql_ygmc like %2 or fjql_fjh like %3)"),
                {like(search), like(search), like(search)});
            break;
        case Register::Matters: add(QStringLiteral(" and sxgl_nr like %1"), {like(search)}); break;
        case Register::LostProperty:
            add(QStringLiteral(" and (lostxx_bkxm like %1 or lostxx_zjbh like %2)"), {like(search), like(search)});
            break;
        case Register::Lending:
            add(QStringLiteral(" and (loan_bkxm like %1 or loan_zjbh like %2)"), {like(search), like(search)});
            break;
        case Register::SelfUse:
            add(QStringLiteral(" and (zydj_dh like %1 or zydj_fjh like %2)"), {like(search), like(search)});
            break;
        case Register::Maintenance:
            add(QStringLiteral(" and (wxdj_dh like %1 or wxdj_fjh like %2 or wxdj_yg like %3)"),
                {like(search), like(search), like(search)});
            break;
        }
    }
    // The second search field looks at the item description and applies to lost property and
    // loans; for the other registers it has no effect.
    if (!f.search2.isEmpty()) {
        if (r == Register::LostProperty) add(QStringLiteral(" and (lostxx_info like %1)"), {like(f.search2)});
        if (r == Register::Lending) add(QStringLiteral(" and (loan_wpmc like %1)"), {like(f.search2)});
    }
    // the key after the date keeps rows of one date in one order
    sql += r == Register::SelfUse       ? QStringLiteral(" order by zydj_begin desc,") + spec.key
           : r == Register::Maintenance ? QStringLiteral(" order by wxdj_wxtime desc,") + spec.key
                                        : QStringLiteral(" order by ") + spec.dateColumn + QStringLiteral(",") + spec.key;
    RegisterRows out;
    QSqlQuery q = newQuery(db);
    // A failure is turned into a message here rather than thrown, since this read runs outside
    // runTransaction.
    if (!OpenWithParams(q, sql, values)) {
        out.error = failureMessage(queryError(q), kReadFailed);
        return out;
    }
    while (q.next()) out.rows << q.record();
    out.ok = true;
    return out;
}

// Words the log entry from the record the list had loaded, not from a fresh read, so it describes
// the row as the operator saw it. A field missing from the record gives an empty text.
QString deleteLogText(Register r, const QSqlRecord& row)
{
    auto v = [&row](const char* c) { return row.value(QLatin1String(c)).toString(); };
    switch (r) {
    case Register::Cleaning: return u'将' + v("fjql_ygmc") + QStringLiteral("清理") + v("fjql_fjh") + QStringLiteral("房间记录删除!");
    case Register::Matters: return QStringLiteral("删除事项") + v("sxgl_nr");
    case Register::LostProperty:
        return u'将' + v("lostxx_zjlx") + QStringLiteral("号为") + v("lostxx_zjbh") + QStringLiteral("的失物信息")
               + v("lostxx_info") + QStringLiteral("删除!");
    case Register::Lending:
        return u'将' + v("loan_zjlx") + QStringLiteral("号为") + v("loan_zjbh") + QStringLiteral("的借物信息")
               + v("loan_wpmc") + QStringLiteral("删除!");
    case Register::SelfUse: return QStringLiteral("删除自用房") + v("zydj_fjh") + QStringLiteral("的登记信息.");
    case Register::Maintenance: return QStringLiteral("删除维修") + v("wxdj_fjh") + QStringLiteral("的登记信息.");
    }
    return QString();
}

// Deletes one row by the key found in `row` and logs it in the same transaction, so the deletion
// and its log entry are kept or dropped together. Returns true only after a commit.
bool deleteRecord(const QSqlDatabase& db, Register r, const QSqlRecord& row, const QString& operatorCode,
                  const QString& site, QString* error)
{
    const RegisterSpec& spec = registerSpec(r);
    return runTransaction(
               db, "deleting a housekeeping record",
               [&] {
                   QSqlQuery q = newQuery(db);
                   mustExec(q, QStringLiteral("delete from ") + spec.table + QStringLiteral(" where ") + spec.key
                                   + QStringLiteral("=:a1"),
                            {row.value(spec.key).toString()});
                   // The row was already gone, perhaps deleted at another station: the transaction
                   // is given up before a log entry is written for a deletion that did not happen.
                   // No text is set here, so `error` may stay as it was.
                   if (q.numRowsAffected() != 1) return false;
                   WriteLog(q, operatorCode, QStringLiteral("删除记录"), site, venue(Department::Rooms).program,
                            deleteLogText(r, row), kNo);
                   return true;
               },
               {}, error)
           == TxEnd::Committed;
}

// ---- Dialog writes ------------------------------------------------------------------------

QString registerTextProblem(const QSqlDatabase& db, const QList<RegisterText>& texts, int* index)
{
    // The check reports a failing text by its field name, so each text is given its own position
    // as that name: the size of the list before it is added. The third text is named "2", which
    // toInt turns back into the caller's index.
    QList<TypedText> typed;
    for (const RegisterText& t : texts)
        typed << TypedText{t.caption, t.text.trimmed(), t.column.isEmpty() ? 0 : columnChars(db, t.column),
                           QString::number(typed.size()), t.lines ? TypedCharset::GbkLines : TypedCharset::GbkLine};
    const TypedTextProblem p = checkTypedTexts(typed);
    // The index is -1 when nothing is wrong, so a dialog can use it to pick the field to return
    // to. Callers recognise a problem by a message that is not empty.
    if (index) *index = p.ok() ? -1 : p.field.toInt();
    return p.message;
}

// Refuses first if the account lacks the cleaning right, before the database is touched. Then one
// set of columns serves both ways of saving: an insert adds the key, guest, operator and cleaning
// time to it, while a modify writes that set alone.
QString saveCleaning(const QSqlDatabase& db, const CleaningEntry& e, const QString& key, const Writer& w,
                     QString* error)
{
    // The refusal text goes out through `error` and the empty key signals failure, the same form
    // saveOne uses.
    if (QString right = rightRefusal(w.account, GuardedAction::Cleaning); !right.isEmpty()) {
        if (error) *error = right;
        return QString();
    }
    // the cleaning time and the guest stay as registered; a modify writes what the dialog shows
    const Cols shown{{QStringLiteral("fjql_fjh"), e.room},         {QStringLiteral("fjql_lx"), e.type},
                     {QStringLiteral("fjql_ygmc"), e.staffName},   {QStringLiteral("fjql_ygbh"), e.staffCode},
                     {QStringLiteral("fjql_now"), dateTimeText(w.now)}, {QStringLiteral("fjql_bz"), e.remark.trimmed()}};
    return saveOne(
        db, key,
        [&](QSqlQuery& q, const QString& k) {
            insertRow(q, QStringLiteral("fjql"),
                      Cols{{QStringLiteral("fjql_bh"), k},
                           {QStringLiteral("fjql_khbh"), e.guestRegistration},
                           {QStringLiteral("fjql_zjlx"), e.guestIdType},
                           {QStringLiteral("fjql_zjbh"), e.guestIdNumber},
                           {QStringLiteral("fjql_khxm"), e.guestName},
                           {QStringLiteral("fjql_lxdh"), e.guestPhone},
                           {QStringLiteral("fjql_sh"), kNo},
                           {QStringLiteral("fjql_sw"), kNo},
                           {QStringLiteral("fjql_czy"), w.operatorCode},
                           {QStringLiteral("fjql_qldatetime"), dateTimeText(w.now)}}
                          + shown);
        },
        [&](QSqlQuery& q) { return updateRow(q, QStringLiteral("fjql"), QStringLiteral("fjql_bh"), key, shown); },
        error);
}

// Inserts or updates a matter through saveOne. The registration time and the operator are written
// with the insert alone, so an edit by someone else leaves the first entry's author and its place
// in the period filter unchanged.
QString saveMatter(const QSqlDatabase& db, const MatterEntry& e, const QString& key, const Writer& w, QString* error)
{
    const Cols shown{{QStringLiteral("sxgl_sxlx"), e.type},     {QStringLiteral("sxgl_sxzt"), e.state},
                     {QStringLiteral("sxgl_fjh"), e.room},      {QStringLiteral("sxgl_ygbh"), e.staffCode},
                     {QStringLiteral("sxgl_ygxm"), e.staffName}, {QStringLiteral("sxgl_nr"), e.text}};
    return saveOne(
        db, key,
        [&](QSqlQuery& q, const QString& k) {
            insertRow(q, QStringLiteral("sxgl"),
                      Cols{{QStringLiteral("sxgl_bh"), k},
                           {QStringLiteral("sxgl_datetime"), dateTimeText(w.now)},
                           {QStringLiteral("sxgl_czy"), w.operatorCode}}
                          + shown);
        },
        [&](QSqlQuery& q) { return updateRow(q, QStringLiteral("sxgl"), QStringLiteral("sxgl_bh"), key, shown); },
        error);
}

// Saves the finding side of a lost item. The claim columns are touched by the insert alone, so
// editing an item that has been claimed does not undo the claim; claimLost fills them.
QString saveLost(const QSqlDatabase& db, const LostEntry& e, const QString& key, const Writer& w, QString* error)
{
    const Cols shown{{QStringLiteral("lostxx_fjh"), e.room.trimmed()},
                     {QStringLiteral("lostxx_zdh"), e.bill.trimmed()},
                     {QStringLiteral("lostxx_zjlx"), e.idType},
                     {QStringLiteral("lostxx_zjbh"), e.idNumber.trimmed()},
                     {QStringLiteral("lostxx_bkxm"), e.guestName.trimmed()},
                     {QStringLiteral("lostxx_lxdh"), e.phone.trimmed()},
                     {QStringLiteral("lostxx_ygbh"), e.staffCode},
                     {QStringLiteral("lostxx_ygxm"), e.staffName.trimmed()},
                     {QStringLiteral("lostxx_date"), dayText(e.date)},
                     {QStringLiteral("lostxx_info"), e.info.trimmed()}};
    return saveOne(
        db, key,
        [&](QSqlQuery& q, const QString& k) {
            // A new item starts unclaimed: the flag is N, the claimant's texts are empty, and the
            // two claim times are NULL because there is no day to give yet. The N is also what the
            // "unclaimed" filter looks for; a flag left NULL would match neither choice.
            insertRow(q, QStringLiteral("lostxx"),
                      Cols{{QStringLiteral("lostxx_bh"), k},
                           {QStringLiteral("lostxx_lqbj"), kNo},
                           {QStringLiteral("lostxx_lqxm"), QString()},
                           {QStringLiteral("lostxx_lqzjlx"), QString()},
                           {QStringLiteral("lostxx_lqzjbh"), QString()},
                           {QStringLiteral("lostxx_lqlxdh"), QString()},
                           {QStringLiteral("lostxx_lqjsygbh"), QString()},
                           {QStringLiteral("lostxx_lqjsygxm"), QString()},
                           {QStringLiteral("lostxx_djnow"), dateTimeText(w.now)},
                           {QStringLiteral("lostxx_czy"), w.operatorCode}}
                          + shown,
                      {QStringLiteral("lostxx_lqdate"), QStringLiteral("lostxx_lqnow")});
        },
        [&](QSqlQuery& q) { return updateRow(q, QStringLiteral("lostxx"), QStringLiteral("lostxx_bh"), key, shown); },
        error);
}

// Saves the lending side of a loan, with the same split as saveLost: the shown columns go into
// both insert and update, and the return flag, return operator and return dates are set at insert
// and then left to returnLoan.
QString saveLoan(const QSqlDatabase& db, const LoanEntry& e, const QString& key, const Writer& w, QString* error)
{
    const Cols shown{{QStringLiteral("loan_fjh"), e.room.trimmed()},
                     {QStringLiteral("loan_jclx"), e.kind.trimmed()},
                     {QStringLiteral("loan_zjlx"), e.idType},
                     {QStringLiteral("loan_zjbh"), e.idNumber.trimmed()},
                     {QStringLiteral("loan_bkxm"), e.name.trimmed()},
                     {QStringLiteral("loan_lxdh"), e.phone.trimmed()},
                     {QStringLiteral("loan_ygbh"), e.staffCode},
                     {QStringLiteral("loan_ygxm"), e.staffName.trimmed()},
                     {QStringLiteral("loan_wpmc"), e.item.trimmed()},
                     {QStringLiteral("loan_jcdate"), dayText(e.lent)},
                     {QStringLiteral("loan_yhdate"), dayText(e.due)},
                     {QStringLiteral("loan_bz"), e.remark.trimmed()}};
    return saveOne(
        db, key,
        [&](QSqlQuery& q, const QString& k) {
            // The lending operator goes into loan_jcczy and stays there; the operator who takes
            // the item back gets a column of their own, loan_ghczy.
            insertRow(q, QStringLiteral("loan"),
                      Cols{{QStringLiteral("loan_bh"), k},
                           {QStringLiteral("loan_ghbj"), kNo},
                           {QStringLiteral("loan_ghjsygbh"), QString()},
                           {QStringLiteral("loan_ghjsygmc"), QString()},
                           {QStringLiteral("loan_ghczy"), QString()},
                           {QStringLiteral("loan_djnow"), dateTimeText(w.now)},
                           {QStringLiteral("loan_jcczy"), w.operatorCode}}
                          + shown,
                      {QStringLiteral("loan_ghdate"), QStringLiteral("loan_ghnow")});
        },
        [&](QSqlQuery& q) { return updateRow(q, QStringLiteral("loan"), QStringLiteral("loan_bh"), key, shown); },
        error);
}

namespace {
// Changes the row `key` only while `flag` still holds "N" (not claimed, not returned).
Outcome markOnce(const QSqlDatabase& db, const QString& table, const QString& keyColumn, const QString& flag,
                 const QString& key, const Cols& cols, QString* error)
{
    // Starts as Failed so that an error thrown before the update is finished is not taken for a
    // result.
    Outcome out = Outcome::Failed;
    const TxEnd end = runTransaction(
        db, "a housekeeping record",
        [&] {
            QSqlQuery q = newQuery(db);
            // Test and change are one statement, so of two stations finishing the same record one
            // changes the row and the other changes none. The coalesce lets a NULL flag count as
            // not yet done. A deleted row also changes nothing and is reported as AlreadyDone.
            out = updateRow(q, table, keyColumn, key, Cols{{flag, kYes}} + cols,
                            QStringLiteral("coalesce(") + flag + QStringLiteral(",'')<>%1"), {kYes})
                          == 1
                      ? Outcome::Saved
                      : Outcome::AlreadyDone;
            return out == Outcome::Saved;
        },
        {}, error);
    // A failed transaction overrides `out`, which may already say Saved when the commit itself
    // goes wrong. When the work merely returned false, the end is not Failed and AlreadyDone gets
    // through.
    return end == TxEnd::Failed ? Outcome::Failed : out;
}
} // namespace

// Records who collected a lost item. The typed texts are checked against the column lengths first,
// and a bad one returns Refused with its message before anything is written; markOnce then sets
// the flag and the claim columns together, once.
Outcome claimLost(const QSqlDatabase& db, const ClaimEntry& e, const QString& key, const Writer& w, QString* error)
{
    if (const QString bad = registerTextProblem(db, {{QStringLiteral("证件编号"), e.idNumber, QStringLiteral("lostxx_lqzjbh")},
                                                     {QStringLiteral("宾客姓名"), e.name, QStringLiteral("lostxx_lqxm")},
                                                     {QStringLiteral("联系电话"), e.phone, QStringLiteral("lostxx_lqlxdh")},
                                                     {QStringLiteral("经手员工"), e.staffName, QStringLiteral("lostxx_lqjsygxm")}});
        !bad.isEmpty()) {
        if (error) *error = bad;
        return Outcome::Refused;
    }
    // lostxx_czy is overwritten with the operator recording the claim, so after this it no longer
    // names the one who registered the item.
    return markOnce(db, QStringLiteral("lostxx"), QStringLiteral("lostxx_bh"), QStringLiteral("lostxx_lqbj"), key,
                    {{QStringLiteral("lostxx_lqdate"), dayText(e.date)},
                     {QStringLiteral("lostxx_lqxm"), e.name.trimmed()},
                     {QStringLiteral("lostxx_lqzjlx"), e.idType.trimmed()},
                     {QStringLiteral("lostxx_lqzjbh"), e.idNumber.trimmed()},
                     {QStringLiteral("lostxx_lqlxdh"), e.phone.trimmed()},
                     {QStringLiteral("lostxx_lqjsygbh"), e.staffCode},
                     {QStringLiteral("lostxx_lqjsygxm"), e.staffName.trimmed()},
                     {QStringLiteral("lostxx_lqnow"), dateTimeText(w.now)},
                     {QStringLiteral("lostxx_czy"), w.operatorCode}},
                    error);
}

// Records the return of a loan along the same path as claimLost: check the texts, then let
// markOnce set loan_ghbj and the return columns in one update. A second return comes back as
// AlreadyDone and leaves the first one's data as it was.
Outcome returnLoan(const QSqlDatabase& db, const ReturnEntry& e, const QString& key, const Writer& w, QString* error)
{
    if (const QString bad = registerTextProblem(db, {{QStringLiteral("证件编号"), e.idNumber, QStringLiteral("loan_ghzjbh")},
                                                     {QStringLiteral("客人姓名"), e.name, QStringLiteral("loan_ghbkxm")},
                                                     {QStringLiteral("联系电话"), e.phone, QStringLiteral("loan_ghlxdh")},
                                                     {QStringLiteral("经手员工"), e.staffName, QStringLiteral("loan_ghjsygmc")}});
        !bad.isEmpty()) {
        if (error) *error = bad;
        return Outcome::Refused;
    }
    return markOnce(db, QStringLiteral("loan"), QStringLiteral("loan_bh"), QStringLiteral("loan_ghbj"), key,
                    {{QStringLiteral("loan_ghjsygbh"), e.staffCode},
                     {QStringLiteral("loan_ghjsygmc"), e.staffName},
                     {QStringLiteral("loan_ghdate"), dayText(e.date)},
                     {QStringLiteral("loan_ghczy"), w.operatorCode},
                     {QStringLiteral("loan_ghnow"), dateTimeText(w.now)},
                     {QStringLiteral("loan_ghzjlx"), e.idType},
                     {QStringLiteral("loan_ghzjbh"), e.idNumber.trimmed()},
                     {QStringLiteral("loan_ghbkxm"), e.name.trimmed()},
                     {QStringLiteral("loan_ghlxdh"), e.phone.trimmed()}},
                    error);
}

// ---- Self-use and maintenance ------------------------------------------------------------

QString registerMsg::openStay(Register r, const QString& room)
{
    // Any register other than self-use gets the maintenance wording, matching the way
    // saveRoomRecord chooses its table.
    return QStringLiteral("房间 [") + room
           + (r == Register::SelfUse ? QStringLiteral("] 已开房，不能进行自用登记！")
                                     : QStringLiteral("] 已开房，不能进行维修登记！"));
}

QString registerMsg::noSuchRoom(const QString& room) { return QStringLiteral("房间号 [") + room + QStringLiteral("] 不存在!"); }

QString registerMsg::stateMoved(const QString& room)
{
    return QStringLiteral("房间 [") + room + QStringLiteral("] 当前状态不能进行此项登记，请刷新后重试！");
}

// Saves a self-use or maintenance record and, for a new one, moves the room into the matching
// state in the same transaction. `key` is read and written: empty or null means new, and the key
// is handed back after a commit. `shown` is the state the caller displayed, if any. Outcomes such
// as OpenStay and StateMoved set no text here; the registerMsg functions word them.
Outcome saveRoomRecord(const QSqlDatabase& db, Register r, const RoomEntry& e, QString* key,
                       std::optional<RoomState> shown, const Writer& w, QString* error,
                       const BeforeCommit& beforeCommit)
{
    const bool selfUse = r == Register::SelfUse;
    // Both tables use the same column endings after their prefix, so the names below are put
    // together from `t`; the two columns found in wxdj alone are added separately.
    const QString t = selfUse ? QStringLiteral("zydj") : QStringLiteral("wxdj");
    const QString room = e.room.trimmed();
    Cols shownCols{{t + QStringLiteral("_fjh"), room},
                   {t + QStringLiteral("_yy"), e.reason.trimmed()},
                   {t + QStringLiteral("_bz"), e.remark.trimmed()}};
    if (!selfUse)
        shownCols << qMakePair(QStringLiteral("wxdj_yg"), e.staff.trimmed())
                  << qMakePair(QStringLiteral("wxdj_wxtime"), dateTimeText(e.reportedAt));
    // Copied before the transaction, so `key` itself stays untouched unless the commit succeeds.
    const QString existing = key ? *key : QString();
    Outcome out = Outcome::Failed;
    QString written;
    const TxEnd end = runTransaction(
        db, selfUse ? "a self-use registration" : "a maintenance registration",
        [&] {
            QSqlQuery q = newQuery(db);
            // the room row first: the lock order every write keeps
            mustOpen(q, QStringLiteral("select Ctxx_zt from ctxxkf where Ctxx_bh=:a1 for update"), {room});
            // Remembered but not acted on yet: an open stay is reported first, and an edit does
            // not use the answer at all.
            const bool roomExists = q.next();
            const int open = hotel::openRoomStays(q, room, QStringLiteral("ktdjxx_xh"));
            // A negative count means the query failed. Throwing ends the transaction as an error
            // instead of letting the failure pass for "no open stay".
            if (open < 0) throw queryError(q);
            // Applies to edits as well as to new records: while the room has an open stay, neither
            // is written.
            if (open > 0) {
                out = Outcome::OpenStay;
                return false;
            }
            if (!existing.isEmpty()) {
                // An edit writes the shown columns and returns from here, leaving the room's
                // state, the record's status, its number and its start time alone.
                if (updateRow(q, t, t + QStringLiteral("_bh"), existing, shownCols) != 1) {
                    if (error) *error = QStringLiteral("此记录已被删除，请刷新后重试！");
                    out = Outcome::Failed;
                    return false;
                }
                written = existing;
                out = Outcome::Saved;
                return true;
            }
            // Reached for new records only; without a room row there would be no state to change
            // further down.
            if (!roomExists) {
                out = Outcome::NoSuchRoom;
                return false;
            }
            written = NewId(db);
            // A new record is open: its status is Y and its end is NULL until endRoomRecord sets N
            // and an end time.
            insertRow(q, t,
                      Cols{{t + QStringLiteral("_zt"), kYes},
                           {t + QStringLiteral("_bh"), written},
                           {t + QStringLiteral("_dh"), e.number.trimmed()},
                           {t + QStringLiteral("_begin"), dateTimeText(w.now)},
                           {t + QStringLiteral("_czy"), w.operatorCode}}
                          + shownCols,
                      {t + QStringLiteral("_end")});
            // A room already in the state registered (the board's 变为停用
            // comes before the maintenance record) keeps it, with its record.
            QList<RoomState> from = {RoomState::Available, RoomState::ToClean, RoomState::Reserved,
                                     RoomState::OutOfService, RoomState::OwnUse};
            // When the caller passed the state it displayed, only that state may be left. If
            // ToClean was shown and the room has since become Reserved, the change finds no row
            // and the user is told to refresh. A shown state outside the list leaves nothing to
            // start from, with the same result.
            if (shown) from = from.contains(*shown) ? QList<RoomState>{*shown} : QList<RoomState>{};
            // The record has already been inserted at this point; returning false gives it up with
            // the transaction, so no registration is kept for a room that did not change state.
            if (changeRoomStateFrom(q, room, from, selfUse ? RoomState::OwnUse : RoomState::OutOfService) != 1) {
                out = Outcome::StateMoved;
                return false;
            }
            out = Outcome::Saved;
            return true;
        },
        beforeCommit, error);
    // Checked before `out`, which already says Saved if the failure came at the commit or in
    // beforeCommit.
    if (end == TxEnd::Failed) return Outcome::Failed;
    // After an edit this writes back the same key; after an insert it is how the caller learns the
    // new one.
    if (end == TxEnd::Committed && key) *key = written;
    return out;
}

namespace {
// Ends the record once, then gives its room back while still in `held`.
Outcome endRoomRecord(const QSqlDatabase& db, const QString& table, const QString& key, const Cols& cols,
                      RoomState held, bool* roomChanged, QString* error, const BeforeCommit& beforeCommit = {})
{
    // `out` and `changed` are set inside the transaction and judged after it, since a late failure
    // can still undo what they describe.
    Outcome out = Outcome::Failed;
    bool changed = false;
    const TxEnd end = runTransaction(
        db, "ending a self-use or repair",
        [&] {
            QSqlQuery q = newQuery(db);
            // the room row is locked first, as every write does
            mustOpen(q,
                     QStringLiteral("select c.Ctxx_bh from ctxxkf c join ") + table + QStringLiteral(" r on r.") + table
                         + QStringLiteral("_fjh=c.Ctxx_bh where r.") + table
                         + QStringLiteral("_bh=:a1 for update of c"),
                     {key});
            // Stays empty when the record's room number matches no room. The record can still be
            // ended then, just with no room to give back.
            const QString room = q.next() ? q.value(0).toString() : QString();
            // The condition asks for status Y, so ending works once: a second call, or a record
            // deleted meanwhile, changes no row and returns AlreadyDone before the room is
            // touched.
            if (updateRow(q, table, table + QStringLiteral("_bh"), key, Cols{{table + QStringLiteral("_zt"), kNo}} + cols,
                          QStringLiteral("coalesce(") + table + QStringLiteral("_zt,'')=%1"), {kYes})
                != 1) {
                out = Outcome::AlreadyDone;
                return false;
            }
            // The room becomes available only if it is still in the state this record gave it. If
            // it has been moved on since, its state is left alone and the record still ends as
            // Saved, with `changed` false.
            changed = !room.isEmpty() && changeRoomStateFrom(q, room, {held}, RoomState::Available) == 1;
            out = Outcome::Saved;
            return true;
        },
        beforeCommit, error);
    // Reported as true only after a commit, so the caller does not show a room as freed when the
    // change was rolled back.
    if (roomChanged) *roomChanged = end == TxEnd::Committed && changed;
    return end == TxEnd::Failed ? Outcome::Failed : out;
}
} // namespace

// Ends a self-use with the current time and releases the room if it is still in OwnUse;
// `roomChanged` tells the caller whether that happened.
Outcome endSelfUse(const QSqlDatabase& db, const QString& key, const Writer& w, bool* roomChanged, QString* error)
{
    return endRoomRecord(db, QStringLiteral("zydj"), key, {{QStringLiteral("zydj_end"), dateTimeText(w.now)}},
                         RoomState::OwnUse, roomChanged, error);
}

// Ends a repair in the same way, storing its result too, and releases a room still OutOfService.
// beforeCommit is handed on to the transaction, so a caller can tie a step of its own to the same
// commit.
Outcome completeRepair(const QSqlDatabase& db, const QString& key, const QString& result, const Writer& w,
                       bool* roomChanged, QString* error, const BeforeCommit& beforeCommit)
{
    return endRoomRecord(db, QStringLiteral("wxdj"), key,
                         {{QStringLiteral("wxdj_end"), dateTimeText(w.now)},
                          {QStringLiteral("wxdj_wxjg"), result.trimmed()}},
                         RoomState::OutOfService, roomChanged, error, beforeCommit);
}

// ---- Choice lists --------------------------------------------------------------------------

QList<QPair<QString, QString>> roomStaff(const QSqlDatabase& db, const QString& filter)
{
    QSqlQuery q = newQuery(db);
    // Limits the list to staff marked Y in Ygxx_kf. The trailing blank matters, because the
    // optional filter is appended directly after it.
    QString sql = QStringLiteral("select Ygxx_bh,Ygxx_xm from ygxx where Ygxx_kf=:a1 ");
    QStringList values{kYes};
    if (!filter.isEmpty()) {
        // The filter matches part of the code or of the name; its two values become :a2 and :a3
        // after the Y already in the list.
        sql += QStringLiteral("and (Ygxx_bh like :a2 or Ygxx_xm like :a3)");
        values << u'%' + filter + u'%' << u'%' + filter + u'%';
    }
    QList<QPair<QString, QString>> out;
    // A failed query gives an empty list, which callers cannot tell from there being no such
    // staff.
    if (!OpenWithParams(q, sql + QStringLiteral(" order by Ygxx_bh"), values)) return out;
    while (q.next()) out << qMakePair(q.value(0).toString(), q.value(1).toString());
    return out;
}

// Fetches the document types for the dialogs' choice. A database error is swallowed and gives an
// empty list, so the caller need not catch DbError.
QStringList idTypes(const QSqlDatabase& db)
{
    // the list and order the check-in window and the settings program show
    try {
        return hotel::customers::idDocumentTypes(db);
    } catch (const DbError&) {
        return {};
    }
}

// ---- Presets -------------------------------------------------------------------------------

const QStringList& periodPresets()
{
    // The positions are the item numbers presetDates switches on, so an entry added or moved here
    // needs the same change there.
    static const QStringList items = {QStringLiteral("今天"),     QStringLiteral("昨天"), QStringLiteral("前天"),
                                      QStringLiteral("最近七天"), QStringLiteral("最近一月"), QStringLiteral("本月"),
                                      QStringLiteral("上月"),     QStringLiteral("所有时间")};
    return items;
}

// Turns a position in periodPresets into its first and last day, both included. With today at
// 2024-03-05, yesterday is 4 March to 4 March, and this month runs from 1 to 5 March.
QPair<QDate, QDate> presetDates(int item, const QDate& today)
{
    const QDate firstOfMonth(today.year(), today.month(), 1);
    // Going back by the day of the month lands on the last day of the month before, whatever its
    // length and across a new year: 2024-03-05 less 5 days is 2024-02-29, and 2024-01-05 gives
    // 2023-12-31.
    const QDate lastMonthEnd = today.addDays(-today.day());
    switch (item) {
    case 1: return {today.addDays(-1), today.addDays(-1)};
    case 2: return {today.addDays(-2), today.addDays(-2)};
    // Six days back, because today is the seventh: 2024-02-28 to 2024-03-05.
    case 3: return {today.addDays(-6), today};
    case 4: {
        // The "last month" preset starts on the first of the previous month, not on the same day a
        // month ago: from 2024-03-05 it reaches back to 2024-02-01. QDate shortens 31 March to the
        // end of February, so the month is right on such days too.
        const QDate back = today.addMonths(-1);
        return {QDate(back.year(), back.month(), 1), today};
    }
    case 5: return {firstOfMonth, today};
    case 6: return {QDate(lastMonthEnd.year(), lastMonthEnd.month(), 1), lastMonthEnd};
    // "All" is a fixed start rather than an open one; records dated before 2000 or after today
    // fall outside it.
    case 7: return {QDate(2000, 1, 1), today};
    // Covers item 0, today, and any number outside the list, including the -1 of a combo box with
    // nothing chosen.
    default: return {today, today};
    }
}

} // namespace lume::desk::housekeeping
