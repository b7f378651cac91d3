// Reads and writes of the guest-room layout pages.
#include "settings/venue/roomlayout.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include "foundation/base/money.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/onetransaction.h"
#include "foundation/db/routines.h"
#include "hotel/numbering/numbers.h"
#include "hotel/rooms/roomstates.h"
#include "settings/domain/settingssession.h"

namespace lume::settings {

namespace {

// Passed to the shared layout helpers, such as areaInUse, unitInUse and typeAutoItems, to tell
// them which department's layout is meant.
const Department kRooms = Department::Rooms;

EditOutcome failed(const QString& error, const QString& message)
{
    return {EditOutcome::Failed, shownFailure(error, message), QString(), QString()};
}

// Runs `work` in one transaction; a refusal it sets in `out` is kept, a
// failure becomes `failure`, a commit gives Saved with `key`.
EditOutcome runEdit(const QSqlDatabase& db, const char* what, const QString& failure, const QString& key,
                    const std::function<bool(QSqlQuery&, EditOutcome&)>& work)
{
    // Lives outside the lambda so that a refusal survives the rollback. Work that returns false
    // must set it first, or the caller gets a default outcome with no reason in it.
    EditOutcome out;
    QString error;
    const TxEnd end = runTransaction(db, what, [&] {
        QSqlQuery q = newQuery(db);
        return work(q, out);
    }, {}, &error);
    // Whatever the work left in `out` is dropped on a commit; the caller gets the key, which is
    // the code or number of the row just handled.
    if (end == TxEnd::Committed) return {EditOutcome::Saved, QString(), QString(), key};
    if (end == TxEnd::Refused) return out;
    return failed(error, failure);
}

bool isWholeNumber(const QString& text)
{
    // Takes surrounding spaces and a leading minus, but no plus sign, decimal point or empty text:
    // " 12 " and "-5" pass, "+5" and "1.5" do not. Length is not limited, so a passing text may
    // still be too large for toLongLong, and callers have to test the range themselves.
    static const QRegularExpression digits(QStringLiteral("^-?[0-9]+$"));
    return digits.match(text.trimmed()).hasMatch();
}

} // namespace

ResultRows roomAreaRows(const QSqlDatabase& db)
{
    return readRows(db, QStringLiteral("select * from ctqykf order by ctqy_bh"));
}

ResultRows roomTypeRows(const QSqlDatabase& db)
{
    // Outer joins, so a type is still listed when its menu, service fee, discount or one of its
    // charging plans is gone.
    return readRows(db, QStringLiteral(
        "select * from ctlxkf a left outer join cpxx b on a.Ctlx_cp=b.Cpxx_bh left outer join fwfy c on "
        "a.Ctlx_fwffs=c.fwfy_bh left outer join Dzfa d on a.ctlx_yhfa=d.Dzfa_bh  left outer join jsfa e on "
        "a.ctlx_zdjf=e.jsfa_bh left outer join qtjf f on a.ctlx_qtjf=f.qtjf_bh order by a.ctlx_bh"));
}

ResultRows roomRows(const QSqlDatabase& db, const QString& type, const QString& search)
{
    // These are inner joins: a room whose type or area has no row does not appear in the list.
    QString sql = QStringLiteral("select * from ctxxkf,ctqykf,ctlxkf where Ctxx_lx=Ctlx_bh and Ctxx_qy=Ctqy_bh ");
    QStringList values;
    // An empty type and "*" both mean no filter by type.
    if (!type.isEmpty() && type != u"*") {
        sql += QStringLiteral(" and ctlx_bh=:a1");
        values << type;
    }
    const QString s = search.trimmed();
    if (!s.isEmpty()) {
        // The placeholders are numbered on from the values already bound. After a type filter n is
        // 1 and the search takes :a2 and :a3; without one it takes :a1 and :a2. The pattern is
        // appended twice because number and name each have their own placeholder.
        const int n = int(values.size());
        sql += QStringLiteral(" and(Ctxx_bh like :a%1 or ctxx_mc like :a%2)").arg(n + 1).arg(n + 2);
        values << u'%' + s + u'%' << u'%' + s + u'%';
    }
    sql += QStringLiteral("order by Ctxx_lx,Ctxx_bh");
    return readRows(db, sql, values);
}

Choices readChoices(const QSqlDatabase& db, const QString& sql)
{
    Choices out;
    const ResultRows rows = readRows(db, sql);
    // Read by position and not by column name: the query must select the stored code first and the
    // text to show second. Further columns are ignored.
    for (int i = 0; i < rows.size(); ++i) out << qMakePair(rows.rows[i].value(0).toString(), rows.rows[i].value(1).toString());
    return out;
}

// ---- Areas -------------------------------------------------------------------

EditOutcome saveRoomArea(const QSqlDatabase& db, EditMode mode, const QString& code, const QString& name)
{
    // The trimmed forms are used from here on, for the tests, for the stored row and for the key
    // handed back.
    const QString c = code.trimmed();
    const QString n = name.trimmed();
    if (c.isEmpty()) return EditOutcome::refused(QStringLiteral("区域编号不能为空！"), QStringLiteral("ebh"));
    if (n.isEmpty()) return EditOutcome::refused(QStringLiteral("区域名称不能为空！"), QStringLiteral("emc"));
    return runEdit(db, "room area save", QStringLiteral("操作失败"), c, [&](QSqlQuery& q, EditOutcome& out) {
        // Taken before the test, so two stations adding one code queue up.
        mustExec(q, QStringLiteral("lock table ctqykf in share row exclusive mode"));
        if (mode == EditMode::Add) {
            // A new area must differ from the others in both code and name, regardless of case;
            // either clash gives the same message.
            mustOpen(q, QStringLiteral("select * from Ctqykf where upper(Ctqy_bh)=upper(:a1) or upper(ctqy_mc)=upper(:a2)"),
                     {c, n});
            if (q.next()) {
                out = EditOutcome::refused(QStringLiteral("此区域编号或名称已存在！"), QStringLiteral("ebh"));
                return false;
            }
            mustExec(q, QStringLiteral("insert into ctqykf (ctqy_bh,ctqy_mc) values(:a1,:a2)"), {c, n});
            // Links the new area to the first business point. The "not exists" keeps a link
            // already there from being doubled, and each value is bound twice because the select
            // and the test have separate placeholders.
            mustExec(q, QStringLiteral("insert into yydqykf (yydqy_yydbh,yydqy_qybh) select :a1,:a2 where not exists "
                                       "(select 1 from yydqykf where yydqy_yydbh=:a3 and yydqy_qybh=:a4)"),
                     {kFirstBusinessPoint, c, kFirstBusinessPoint, c});
            return true;
        }
        // In an edit the code names the row and does not change, so just the name is tested,
        // leaving out the area itself.
        mustOpen(q, QStringLiteral("select * from Ctqykf where Ctqy_bh<>:a1 and upper(ctqy_mc)=upper(:a2)"), {c, n});
        if (q.next()) {
            out = EditOutcome::refused(QStringLiteral("此区域名称已存在！"), QStringLiteral("ebh"));
            return false;
        }
        mustExec(q, QStringLiteral("update ctqykf set ctqy_mc=:a1 where ctqy_bh=:a2"), {n, c});
        // An update counts its row even when the name stays the same, so a count of zero means the
        // area was deleted meanwhile and not that nothing changed.
        if (q.numRowsAffected() != 1) {
            out = EditOutcome::refused(QStringLiteral("此区域已不存在！"));
            return false;
        }
        return true;
    });
}

bool roomAreaInUse(const QSqlDatabase& db, const QString& code)
{
    // Takes no lock, so the answer holds for the moment of asking only. deleteRoomArea therefore
    // asks again inside its own transaction.
    QSqlQuery q = newQuery(db);
    return areaInUse(q, kRooms, code) != LayoutUse::None;
}

EditOutcome deleteRoomArea(const QSqlDatabase& db, const QString& code, const QString& name,
                           const QString& operatorCode, const QString& siteCode)
{
    return runEdit(db, "room area delete", QStringLiteral("删除客房区域失败！"), code, [&](QSqlQuery& q, EditOutcome& out) {
        // Conflicts with the share lock typeAndAreaExist puts on the area of a room being saved,
        // so a deletion and such a save cannot both hold the area.
        mustOpen(q, QStringLiteral("select ctqy_bh from ctqykf where ctqy_bh=:a1 for update"), {code});
        // No room may be moved into it while it goes.
        mustExec(q, QStringLiteral("lock table ctxxkf in share row exclusive mode"));
        // Asked after the table lock: no room can be added to or moved into the area between this
        // answer and the delete.
        if (areaInUse(q, kRooms, code) != LayoutUse::None) {
            out = EditOutcome::refused(QStringLiteral("已有客房指定了此客房区域，不能删除！"));
            return false;
        }
        mustExec(q, QStringLiteral("delete from ctqykf where ctqy_bh=:a1"), {code});
        // Runs on the transaction's query, so no log entry is left behind when the deletion is
        // rolled back.
        WriteLog(q, operatorCode, QStringLiteral("删除"), siteCode, kLogProgram,
                 QStringLiteral("删除名称为") + name + QStringLiteral("的客房区域."), QStringLiteral("N"));
        return true;
    });
}

// ---- Rooms ---------------------------------------------------------------------

namespace {

EditOutcome checkRoomFields(const RoomFields& f, bool nameRequired)
{
    // The order of the tests decides which message an operator sees first when several fields are
    // empty.
    if (f.number.trimmed().isEmpty()) return EditOutcome::refused(QStringLiteral("客房编号不能为空！"), QStringLiteral("ebh"));
    // A batch passes false here, as its rooms take their number as their name.
    if (nameRequired && f.name.trimmed().isEmpty())
        return EditOutcome::refused(QStringLiteral("客房名称不能为空！"), QStringLiteral("emc"));
    if (f.type.isEmpty()) return EditOutcome::refused(QStringLiteral("客房类型不能为空！"), QStringLiteral("elx"));
    if (f.area.isEmpty()) return EditOutcome::refused(QStringLiteral("所属区域不能为空！"), QStringLiteral("eqy"));
    // Saved only means that no field was objected to; nothing has been written yet. The callers go
    // on when ok() holds and otherwise return the refusal as it is.
    return {EditOutcome::Saved, {}, {}, {}};
}

// The type and area still exist; a refusal otherwise.
bool typeAndAreaExist(QSqlQuery& q, const RoomFields& f, EditOutcome& out)
{
    // The share lock keeps the type from being deleted or changed until the transaction ends, so
    // the room cannot be stored with a type that vanished after the test. It has to be called
    // inside the transaction that writes the room. A type that is gone gets the same message and
    // focus as an empty field.
    mustOpen(q, QStringLiteral("select 1 from ctlxkf where ctlx_bh=:a1 for share"), {f.type});
    if (!q.next()) {
        out = EditOutcome::refused(QStringLiteral("客房类型不能为空！"), QStringLiteral("elx"));
        return false;
    }
    // The same hold for the area; deleteRoomArea needs the row for update and has to wait for it.
    mustOpen(q, QStringLiteral("select 1 from ctqykf where ctqy_bh=:a1 for share"), {f.area});
    if (!q.next()) {
        out = EditOutcome::refused(QStringLiteral("所属区域不能为空！"), QStringLiteral("eqy"));
        return false;
    }
    return true;
}

const QString kRoomTaken = QStringLiteral("此客房编号或名称已存在，不能重复！");

} // namespace

EditOutcome saveRoom(const QSqlDatabase& db, EditMode mode, const RoomFields& fields)
{
    // Fields are checked before the transaction, so an incomplete form takes no lock on the rooms.
    if (EditOutcome c = checkRoomFields(fields, true); !c.ok()) return c;
    const QString number = fields.number.trimmed();
    const QString name = fields.name.trimmed();
    return runEdit(db, "room save", QStringLiteral("操作失败"), number, [&](QSqlQuery& q, EditOutcome& out) {
        if (mode == EditMode::Add) {
            // Holds off other writers of ctxxkf until the commit. Without it, two stations could
            // both find a number free and both insert it.
            mustExec(q, QStringLiteral("lock table ctxxkf in share row exclusive mode"));
            // Number is compared with numbers and name with names, regardless of case: a new
            // "A101" is refused beside an "a101", but a name equal to another room's number
            // passes.
            mustOpen(q, QStringLiteral("select * from ctxxkf where upper(ctxx_bh)=upper(:a1) or upper(ctxx_mc)=upper(:a2)"),
                     {number, name});
            if (q.next()) {
                out = EditOutcome::refused(kRoomTaken, QStringLiteral("ebh"));
                return false;
            }
            if (!typeAndAreaExist(q, fields, out)) return false;
            // The new room starts in kNewUnitState. The columns not listed here are left to the
            // table's defaults.
            mustExec(q, QStringLiteral("insert into ctxxkf (ctxx_bh,Ctxx_mc,Ctxx_lx,Ctxx_qy,Ctxx_zt,ctxx_dh,ctxx_lock)"
                                       "values(:a1,:a2,:a3,:a4,:a5,:a6,:a7)"),
                     {number, name, fields.type, fields.area, kNewUnitState, fields.phone.trimmed(),
                      fields.lock.trimmed()});
            return true;
        }
        // The room first, as every change of a room locks it.
        mustOpen(q, QStringLiteral("select ctxx_bh from ctxxkf where ctxx_bh=:a1 for update"), {number});
        // No row to lock means the room was deleted after the editor opened it. The test stands
        // before the update, which would otherwise change nothing and still be reported as saved.
        if (!q.next()) {
            out = EditOutcome::refused(QStringLiteral("此客房已不存在！"));
            return false;
        }
        // An edit needs the table lock as well as the row lock: the row lock covers this room
        // alone, and another station could add or rename a different room to the same name.
        mustExec(q, QStringLiteral("lock table ctxxkf in share row exclusive mode"));
        // The room itself is left out so that it can keep its name. The number needs no test,
        // because an edit uses it to find the row and never changes it.
        mustOpen(q, QStringLiteral("select * from ctxxkf where ctxx_bh<>:a1 and upper(ctxx_mc)=upper(:a2)"), {number, name});
        if (q.next()) {
            out = EditOutcome::refused(kRoomTaken, QStringLiteral("ebh"));
            return false;
        }
        if (!typeAndAreaExist(q, fields, out)) return false;
        // Only the description: the state and the stay columns are the desk's.
        mustExec(q, QStringLiteral("update ctxxkf set Ctxx_mc=:a1,Ctxx_lx=:a2,Ctxx_qy=:a3,ctxx_dh=:a4,ctxx_lock=:a5 "
                                   "where Ctxx_bh=:a6"),
                 {name, fields.type, fields.area, fields.phone.trimmed(), fields.lock.trimmed(), number});
        return true;
    });
}

BatchNumbers batchNumbers(const RoomBatch& batch)
{
    // Pure calculation with no database access. An empty message means success and a full list;
    // otherwise message and focus say what to show and which field to go to, and the list is
    // empty. The form of the texts is tested first, then their range, and the numbers are built
    // last.
    BatchNumbers out;
    const QString countNotice = QStringLiteral("批量添加客房时，自动生成的客房个数必段为整数数字！");
    if (!isWholeNumber(batch.start)) {
        out.message = QStringLiteral("批量添加客房时，客房编号必段为整数数字！");
        out.focus = QStringLiteral("ebh");
        return out;
    }
    if (!isWholeNumber(batch.count)) {
        out.message = countNotice;
        out.focus = QStringLiteral("esl");
        return out;
    }
    const QString skip = batch.skip.trimmed();
    // The skip text is optional, and an empty one passes over nothing. It stays a text, because it
    // is searched for among the digits and not compared as a value.
    if (!skip.isEmpty() && !isWholeNumber(skip)) {
        out.message = QStringLiteral("批量添加客房时，跳过的数字必段为整数数字！");
        out.focus = QStringLiteral("etgsz");
        return out;
    }
    bool okStart = false, okCount = false;
    // The flags catch digits that passed the pattern but do not fit into 64 bits. The start is
    // read as a number, so "0101" runs from 101.
    const qlonglong start = batch.start.trimmed().toLongLong(&okStart);
    const qlonglong count = batch.count.trimmed().toLongLong(&okCount);
    // The count is the number of rooms the run writes: at least one, and a
    // floor's worth rather than a typing slip.
    if (!okStart || start < 0) {
        out.message = QStringLiteral("批量添加客房时，客房编号必段为整数数字！");
        out.focus = QStringLiteral("ebh");
        return out;
    }
    // The upper limit also bounds the loop below, whose reach grows with the count.
    if (!okCount || count < 1 || count > kLargestBatch) {
        out.message = countNotice;
        out.focus = QStringLiteral("esl");
        return out;
    }
    // The prefix is put in front after the skip test, so its own characters do not count: prefix
    // "B4" with skip "4" still gives B41 no chance but lets B45 fail by its digits alone, while
    // B41's digits "41" hold the 4 themselves.
    const QString prefix = batch.prefix.trimmed();
    // Numbers holding the skip text are passed over, not counted; a skip
    // text that every number holds ends the run short, which is refused.
    for (qlonglong n = start; out.numbers.size() < count && n <= start + 100 * count + 1000; ++n) {
        const QString digits = QString::number(n);
        // With start 13, count 3 and skip "4" the run passes over 14 and gives 13, 15 and 16. The
        // loop tries numbers up to start + 100 * count + 1000, here 1313, which leaves room for
        // long stretches that hold the skip text.
        if (!skip.isEmpty() && digits.contains(skip)) continue;
        out.numbers << prefix + digits;
    }
    // Start 40000, count 5 and skip "4" reach no further than 41500, and each of those numbers
    // begins with a 4, so nothing is found. The partial list is cleared so that a refused batch
    // never comes with numbers.
    if (out.numbers.size() != count) {
        out.numbers.clear();
        out.message = QStringLiteral("批量添加客房时，跳过的数字必段为整数数字！");
        out.focus = QStringLiteral("etgsz");
    }
    return out;
}

EditOutcome addRoomBatch(const QSqlDatabase& db, const RoomBatch& batch, const RoomFields& fields)
{
    // The batch has no single number, so its start stands in for one and the empty-number test of
    // checkRoomFields falls on the field the operator filled in. The copy leaves the caller's
    // fields as they are.
    RoomFields checked = fields;
    checked.number = batch.start;
    if (EditOutcome c = checkRoomFields(checked, false); !c.ok()) return c;
    const BatchNumbers numbers = batchNumbers(batch);
    // The numbers are worked out before the transaction, so a bad start, count or skip text is
    // refused without locking the rooms.
    if (!numbers.message.isEmpty()) return EditOutcome::refused(numbers.message, numbers.focus);
    return runEdit(db, "room batch add", QStringLiteral("操作失败"), batch.start.trimmed(),
                   [&](QSqlQuery& q, EditOutcome& out) {
        mustExec(q, QStringLiteral("lock table ctxxkf in share row exclusive mode"));
        QStringList upper;
        for (const QString& n : numbers.numbers) upper << n.toUpper();
        // Builds a PostgreSQL array literal, so one bound value carries the whole batch: a101 and
        // a102 become {A101,A102}. The upper case matches the upper() on the column side of the
        // query.
        const QString list = u'{' + upper.join(u',') + u'}';
        // The same list is tested against numbers and names because each new room gets its number
        // as its name. One hit is enough to refuse the whole batch, hence the limit.
        mustOpen(q, QStringLiteral("select ctxx_bh from ctxxkf where upper(ctxx_bh) = any(cast(:a1 as text[])) "
                                   "or upper(ctxx_mc) = any(cast(:a2 as text[])) limit 1"),
                 {list, list});
        if (q.next()) {
            out = EditOutcome::refused(kRoomTaken, QStringLiteral("ebh"));
            return false;
        }
        if (!typeAndAreaExist(q, fields, out)) return false;
        // One transaction covers the run, so a failing insert leaves none of the rooms behind.
        // Type, area, phone and lock are the same for each room; the number is bound twice, as
        // number and as name.
        for (const QString& n : numbers.numbers)
            mustExec(q, QStringLiteral("insert into ctxxkf (ctxx_bh,Ctxx_mc,Ctxx_lx,Ctxx_qy,Ctxx_zt,ctxx_dh,ctxx_lock)"
                                       "values(:a1,:a2,:a3,:a4,:a5,:a6,:a7)"),
                     {n, n, fields.type, fields.area, kNewUnitState, fields.phone.trimmed(), fields.lock.trimmed()});
        return true;
    });
}

EditOutcome deleteRoom(const QSqlDatabase& db, const QString& number, const QString& operatorCode,
                       const QString& siteCode)
{
    return runEdit(db, "room delete", QStringLiteral("删除客房失败！"), number, [&](QSqlQuery& q, EditOutcome& out) {
        // The room's row lock orders this after any check-in of it.
        mustOpen(q, QStringLiteral("select Ctxx_zt from ctxxkf where ctxx_bh=:a1 for update"), {number});
        if (!q.next()) {
            out = EditOutcome::refused(QStringLiteral("此客房已不存在！"));
            return false;
        }
        // Available and out-of-service rooms may go; any other state counts as in use. The state
        // is read from the locked row, so it cannot change before the delete.
        const RoomState state = roomStateFromCode(q.value(0).toString());
        if (state != RoomState::Available && state != RoomState::OutOfService) {
            out = EditOutcome::refused(QStringLiteral("此客房正在使用中，不能删除！"));
            return false;
        }
        // The state tells only about now. A room that is free today can still be named by other
        // records, which unitInUse looks for.
        if (unitInUse(q, kRooms, number) != LayoutUse::None) {
            out = EditOutcome::refused(QStringLiteral("此客房已有入住、预订或账单记录，不能删除！"));
            return false;
        }
        mustExec(q, QStringLiteral("delete from ctxxkf where ctxx_bh=:a1"), {number});
        // The log names the room by its number, as the caller hands in no name.
        WriteLog(q, operatorCode, QStringLiteral("删除"), siteCode, kLogProgram,
                 QStringLiteral("删除编号为") + number + QStringLiteral("的客房."), QStringLiteral("N"));
        return true;
    });
}

// ---- Room types ------------------------------------------------------------------

LoadedRoomType loadRoomType(const QSqlDatabase& db, const QString& code)
{
    LoadedRoomType out;
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select * from ctlxkf where ctlx_bh=:a1"), {code});
    // A missing type returns with `found` still false and the fields at their defaults.
    if (!q.next()) return out;
    out.found = true;
    RoomTypeFields& f = out.fields;
    auto text = [&](const char* c) { return fieldText(q, QString::fromLatin1(c)).trimmed(); };
    // Prepares an amount for the editor: an empty column shows as 0, and a whole amount loses its
    // decimals, so 120.00 becomes 120 while 120.50 stays.
    auto amount = [&](const char* c) {
        const QString t = text(c);
        return t.isEmpty() ? QStringLiteral("0") : Money::parse(t).toString().remove(QStringLiteral(".00"));
    };
    f.code = text("ctlx_bh");
    f.name = text("ctlx_mc");
    f.menu = text("ctlx_cp");
    f.beds = text("Ctlx_rs");
    // Kept in the full form that Money gives, without the shortening that `amount` applies to the
    // price and deposit.
    f.minimumCharge = Money::parse(text("Ctlx_zdxf")).toString();
    f.minimumBasis = text("Ctlx_zdxffs");
    f.serviceFee = text("Ctlx_fwffs");
    // R means per guest; any other content, an empty column included, reads as not per guest.
    // saveRoomType writes R or Z here.
    f.perGuest = text("Ctlx_zdjdfs") == u"R";
    f.discount = text("ctlx_yhfa");
    f.price = amount("ctlx_fj");
    f.deposit = amount("ctlx_yj");
    f.hourlyStays = text("ctlx_zdf");
    f.wholeDayPlan = text("ctlx_qtjf");
    f.hourlyPlan = text("ctlx_zdjf");
    f.midnightStays = text("ctlx_wyf");
    f.midnightPrice = amount("ctlx_wyfj");
    // Is handed q itself, whose current row `text` and `amount` read from, so it has to follow the
    // last of them.
    f.items = typeAutoItems(q, kRooms, code);
    return out;
}

EditOutcome saveRoomType(const QSqlDatabase& db, EditMode mode, const RoomTypeFields& f)
{
    const QString name = f.name.trimmed();
    if (name.isEmpty()) return EditOutcome::refused(QStringLiteral("客房类型不能为空！"), QStringLiteral("emc"));
    if (f.menu.isEmpty()) return EditOutcome::refused(QStringLiteral("适用菜单不能为空！"), QStringLiteral("ecp"));
    if (!isWholeNumber(f.beds)) return EditOutcome::refused(QStringLiteral("床位数有误！"), QStringLiteral("ers"));
    // Refuses zero and negative counts. A digit string too long for 64 bits converts to 0 and is
    // therefore refused here as well.
    if (f.beds.trimmed().toLongLong() < 1)
        return EditOutcome::refused(QStringLiteral("床位数不能小于1！"), QStringLiteral("ers"));
    bool ok = false;
    // The minimum charge is parsed with a flag, so text that is no amount is refused. The three
    // amounts further down are parsed without one.
    const Money minimum = Money::parse(f.minimumCharge, &ok);
    if (!ok) return EditOutcome::refused(QStringLiteral("最低消费有误！"), QStringLiteral("ezdxf"));
    if (f.wholeDayPlan.isEmpty())
        return EditOutcome::refused(QStringLiteral("全天计费方式不能为空！"), QStringLiteral("eqtjf"));
    if (f.discount.isEmpty()) return EditOutcome::refused(QStringLiteral("优惠方案不能为空！"), QStringLiteral("eyhfa"));
    if (f.serviceFee.isEmpty())
        return EditOutcome::refused(QStringLiteral("服务费收取方案有误！"), QStringLiteral("efwf"));
    if (f.hourlyPlan.isEmpty()) return EditOutcome::refused(QStringLiteral("钟点计费不能为空！"), QStringLiteral("ezdjf"));
    // Digit-only fields; an empty one is no amount.
    auto amount = [](const QString& t) { return t.trimmed().isEmpty() ? Money() : Money::parse(t); };
    const Money price = amount(f.price), deposit = amount(f.deposit), midnight = amount(f.midnightPrice);
    // The basis is stored twice, as the text shown and as a one-letter code derived from it: 每人
    // gives R, any other text gives Z. Both go into `values` side by side.
    const QString basisCode = f.minimumBasis == u"每人" ? QStringLiteral("R") : QStringLiteral("Z");
    const QString code = mode == EditMode::Add ? NewId(db) : f.code;
    // The order is that of the columns in both statements below. The insert puts the code in
    // front, so the name is :a2 there; the update appends it, so the name is :a1 and the code
    // :a19. A new column has to be added at the same place in this list and in both statements,
    // with the later placeholders renumbered.
    const QStringList values = {
        name, f.menu, f.beds.trimmed(), minimum.toString(), f.minimumBasis, basisCode, f.serviceFee,
        f.perGuest ? QStringLiteral("按人") : QStringLiteral("按桌"), f.perGuest ? QStringLiteral("R") : QStringLiteral("Z"),
        f.items.isEmpty() ? QStringLiteral("N") : QStringLiteral("Y"), f.discount, price.toString(), deposit.toString(),
        f.hourlyStays, f.wholeDayPlan, f.hourlyPlan, f.midnightStays, midnight.toString()};
    return runEdit(db, "room type save", QStringLiteral("保存失败！"), code, [&](QSqlQuery& q, EditOutcome& out) {
        // Taken before the name test, so two stations saving the same new name queue up and the
        // second one finds the first one's row.
        mustExec(q, QStringLiteral("lock table ctlxkf in share row exclusive mode"));
        if (mode == EditMode::Add) {
            mustOpen(q, QStringLiteral("select * from ctlxkf where upper(ctlx_mc)=upper(:a1)"), {name});
        } else {
            // Leaves out the type itself, so that an edit can keep its name.
            mustOpen(q, QStringLiteral("select * from ctlxkf where upper(ctlx_mc)=upper(:a1) and ctlx_bh<>:a2"), {name, code});
        }
        if (q.next()) {
            out = EditOutcome::refused(QStringLiteral("此客房类型已存在！"), QStringLiteral("emc"));
            return false;
        }
        if (mode == EditMode::Add) {
            mustExec(q, QStringLiteral(
                "insert into ctlxkf (ctlx_Bh,ctlx_mc,ctlx_cp,Ctlx_rs,Ctlx_zdxf,Ctlx_zdxffs,Ctlx_zdxfbj,Ctlx_fwffs,"
                "Ctlx_zdjd,Ctlx_zdjdfs,Ctlx_zdjdbj,ctlx_yhfa,ctlx_fj,ctlx_yj,ctlx_zdf,ctlx_qtjf,ctlx_zdjf,ctlx_wyf,"
                "ctlx_wyfj) values(:a1,:a2,:a3,:a4,:a5,:a6,:a7,:a8,:a9,:a10,:a11,:a12,:a13,:a14,:a15,:a16,:a17,:a18,:a19)"),
                QStringList{code} + values);
        } else {
            mustExec(q, QStringLiteral(
                "update ctlxkf set ctlx_mc=:a1,ctlx_cp=:a2,ctlx_rs=:a3,Ctlx_zdxf=:a4,Ctlx_zdxffs=:a5,Ctlx_zdxfbj=:a6,"
                "Ctlx_fwffs=:a7,Ctlx_zdjd=:a8,Ctlx_zdjdfs=:a9,Ctlx_zdjdbj=:a10,ctlx_yhfa=:a11,ctlx_fj=:a12,ctlx_yj=:a13,"
                "ctlx_zdf=:a14,ctlx_qtjf=:a15,ctlx_zdjf=:a16,ctlx_wyf=:a17,ctlx_wyfj=:a18 where ctlx_bh=:a19"),
                values + QStringList{code});
            // Stops before the automatic items are written, so none are stored for a type that was
            // deleted meanwhile.
            if (q.numRowsAffected() != 1) {
                out = EditOutcome::refused(QStringLiteral("此客房类型已不存在！"));
                return false;
            }
        }
        // The type's items are replaced as a whole, in the same transaction as its row. The Y or N
        // in `values` comes from the same list, so row and items agree.
        replaceTypeAutoItems(q, kRooms, code, f.items);
        return true;
    });
}

EditOutcome deleteRoomType(const QSqlDatabase& db, const QString& code, const QString& name,
                           const QString& operatorCode, const QString& siteCode)
{
    return runEdit(db, "room type delete", QStringLiteral("删除客房类型失败！"), code, [&](QSqlQuery& q, EditOutcome& out) {
        // Waits for room saves that hold this type by the share lock of typeAndAreaExist, and
        // keeps new ones from getting that hold.
        mustOpen(q, QStringLiteral("select ctlx_bh from ctlxkf where ctlx_bh=:a1 for update"), {code});
        // With writes to ctxxkf held off, no room can be given this type between the test below
        // and the delete.
        mustExec(q, QStringLiteral("lock table ctxxkf in share row exclusive mode"));
        const LayoutUse use = typeInUse(q, kRooms, code);
        // Rooms of this type get a message of their own, because the operator can delete those
        // first; any other use refuses without such a way on.
        if (use == LayoutUse::Units) {
            out = EditOutcome::refused(QStringLiteral("若删除此客房类型，请先删除此客房类型下的客房！"));
            return false;
        }
        if (use != LayoutUse::None) {
            out = EditOutcome::refused(QStringLiteral("此客房类型已有入住或预订记录，不能删除！"));
            return false;
        }
        // An empty list clears the type's automatic items, so none stay behind without their type.
        replaceTypeAutoItems(q, kRooms, code, {});
        mustExec(q, QStringLiteral("delete from ctlxkf where Ctlx_bh=:a1"), {code});
        WriteLog(q, operatorCode, QStringLiteral("删除"), siteCode, kLogProgram,
                 QStringLiteral("删除名称为") + name + QStringLiteral("的客房类型."), QStringLiteral("N"));
        return true;
    });
}

TypeAutoItem catalogueItem(const QSqlDatabase& db, const QString& code)
{
    TypeAutoItem i;
    const ResultRows r = readRows(db, QStringLiteral("select Cpzl_bm,cpzl_mc,Cpzl_jjdw,Cpzl_lx from cpzl "
                                                     "where upper(Cpzl_bm)=upper(:a1)"),
                                  {code.trimmed()});
    // An unknown code returns an item with an empty code, which is how a caller can tell that
    // nothing was found.
    if (r.isEmpty()) return i;
    // The code is taken from the catalogue row and not from the input, so typing "ab1" for a
    // stored "AB1" gives the stored spelling.
    i.code = r.text(0, QStringLiteral("Cpzl_bm"));
    i.name = r.text(0, QStringLiteral("cpzl_mc"));
    i.unit = r.text(0, QStringLiteral("Cpzl_jjdw"));
    i.category = r.text(0, QStringLiteral("Cpzl_lx"));
    // Not read from the catalogue: a found item starts with a quantity of one.
    i.quantity = QStringLiteral("1");
    return i;
}

} // namespace lume::settings
