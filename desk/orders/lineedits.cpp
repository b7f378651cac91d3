// Returns, deletions, gifts, quantity changes and notes of a stay's lines.
#include "desk/orders/lineedits.h"

#include <QMap>
#include <QSqlQuery>
#include <QVariant>

#include "hotel/numbering/numbers.h"
#include "desk/domain/recipes.h"
#include "desk/domain/rightstable.h"
#include "desk/domain/rowlocks.h"
#include "desk/domain/session.h"
#include "desk/orders/kitchenjobs.h"
#include "foundation/base/clock.h"
#include "foundation/base/messageservice.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/db/onetransaction.h"
#include "hotel/edits/references.h"

namespace lume::desk::orders {

namespace {

// The flag text of the line table: in Xfxx_tcbs it marks a return, in Xfxx_zcbs a gift and in
// Xfxx_yijie a settled line. Recipe rows use it in XfxxCf_tcbs too.
const QString kEditYes = QStringLiteral("Y");
const QString kEditNo = QStringLiteral("N");
const QString kHeld = QStringLiteral("挂起");
const QString kReturnedState = QStringLiteral("已退");

// The recipe rows a line recorded when it was added: what its stock was
// taken by, whatever the item's recipe says today.
QMap<QString, int64_t> recordedMaterials(QSqlQuery& q, const QString& lineKey, int64_t quantity)
{
    mustOpen(q,
             QStringLiteral("select XfxxCf_tcbs,XfxxCf_cfbh,XfxxCf_CfSl,XfxxCf_YlCf,XfxxCf_Ylcfsl from XfxxCfkf "
                            "where XfxxCf_xfxx_xh=:a1"),
             {lineKey});
    // One entry per material: when two recipe rows use the same material their amounts are added,
    // say 0.2 and 0.3 to 0.5. moveStock counts on this, since it compares the number of entries
    // with the number of stock rows updated. Rows that use nothing are left out, so they need no
    // stock row.
    QMap<QString, int64_t> out;
    while (q.next()) {
        RecipeRow r;
        r.component = q.value(1).toString().trimmed();
        r.componentQty = quantityOf(q.value(2).toString());
        r.material = q.value(3).toString().trimmed();
        r.materialQty = quantityOf(q.value(4).toString());
        const int64_t used = stockUsed(r, q.value(0).toString().trimmed() == kEditYes, quantity);
        if (used != 0) out[r.material] += used;
    }
    return out;
}

// Takes `taken` off the stock (a negative sign gives it back) in one relative
// update, its rows locked first in the desk's order; a stock row that is gone
// refuses the whole change.
void moveStock(QSqlQuery& q, const QMap<QString, int64_t>& taken, const QString& warehouse, int sign)
{
    // A line without materials touches no stock, so it needs neither a lock nor a stock row in its
    // warehouse.
    if (taken.isEmpty()) return;
    lockStock(q, warehouse, taken.keys());
    QStringList materials, amounts;
    // The sign is put into the amount, and the statement always subtracts. With 2.5 taken and sign
    // -1 the amount is -2.5, and subtracting it raises the stock by 2.5. Both lists are filled in
    // one pass, so the entries at the same place belong together when unnest pairs them.
    for (auto it = taken.cbegin(); it != taken.cend(); ++it) {
        materials << it.key();
        amounts << quantityText(sign * it.value());
    }
    mustExec(q,
             QStringLiteral("update ckkc set Ckkc_kcsl=Ckkc_kcsl-cast(u.q as numeric) "
                            "from unnest(cast(:a1 as text[]),cast(:a2 as text[])) as u(m,q) "
                            "where Ckkc_wlbh=u.m and Ckkc_ckbh=:a3"),
             {textArrayLiteral(materials), textArrayLiteral(amounts), warehouse});
    // Each material must match exactly one stock row of the warehouse. With three materials and
    // one row gone only two are updated, and the throw makes the transaction fail, so the other
    // two are not moved either.
    if (q.numRowsAffected() != materials.size())
        throw DbError(QStringLiteral("stock rows missing in warehouse ") + warehouse);
}

// The line as it stands under the locks of its stay and itself, when the
// stay is still open and the line still shows what the window showed
// (`withReturned`: its returned quantity too); else nothing.
std::optional<OrderLine> lockedUnchanged(QSqlQuery& q, const OrderContext& ctx, const OrderLine& shown,
                                         bool withReturned = true)
{
    // The stay is locked before the line, and the line is read only after both locks, so it shows
    // what other stations have committed and cannot change again before this transaction ends. A
    // closed stay ends the test before the line is locked.
    if (holdOpenStays(q, {ctx.stayKey}) != 1 || lockLines(q, {shown.key}) != 1) return std::nullopt;
    const std::optional<OrderLine> now = loadLine(ctx.db(), shown.key);
    // The line may have been settled or moved to another stay since the window loaded it; either
    // counts as changed.
    if (!now || now->settled || now->stayKey != ctx.stayKey || !now->sameFacts(shown, withReturned))
        return std::nullopt;
    return now;
}

// The ordered lines a whole-order return takes back.
QList<OrderLine> wholeOrderLines(const OrderContext& ctx)
{
    // Left out are settled, held and given lines, lines not ordered before this opening, and those
    // with nothing left to return. takeBack calls this after it has locked the stay's lines, so
    // the list and its quantities hold until the commit.
    QList<OrderLine> out;
    for (const OrderLine& l : loadStayLines(ctx.db(), ctx.stayKey)) {
        if (l.settled || l.held() || l.gift || !(l.orderedAt < ctx.openedAt)) continue;
        if (l.returnable() <= 0) continue;
        out << l;
    }
    return out;
}

void insertReturnLine(QSqlQuery& q, const OrderContext& ctx, const OrderLine& l, int64_t quantity,
                      const QString& key, const QString& reason)
{
    // A return is a new row with the quantity and amount negated, while the ordered row keeps its
    // own. For a price of 30 and a returned quantity of 2 the new row holds -2 and -60, so the two
    // rows together give what is left. Price, cost and warehouse come from the ordered line, not
    // from today's catalogue.
    LineValues v;
    v.key = key;
    v.room = l.room;
    v.item = l.item;
    v.name = l.name;
    v.category = l.category;
    v.categoryName = l.categoryName;
    v.unit = l.unit;
    v.price = l.price;
    v.quantity = -quantity;
    v.amount = -l.price.multipliedBy(quantityText(quantity));
    v.production = l.production;
    v.warehouse = l.warehouse;
    v.cost = l.cost;
    v.returnLine = true;
    v.reason = reason;
    insertRow(q, QStringLiteral("Xfxxkf"), lineRow(ctx, v));
}

} // namespace

std::optional<TakeBack> takeBackMode(const OrderContext& ctx, const OrderLine& line, bool undoing)
{
    if (!ctx.session || line.settled) return std::nullopt;
    const Session& s = *ctx.session;
    // A line of this opening, or one still held, is deleted without trace; any other line has to
    // be returned. The two ways have different conditions: a deletion asks for the same operator,
    // a return for the right to return lines and a line that is not a gift.
    const TakeBack mode = (line.isNewSince(ctx.openedAt) || line.held()) ? TakeBack::Delete : TakeBack::Return;
    if (mode == TakeBack::Delete) {
        if (line.operatorCode != s.account.code) {
            showInfo(lineMsg::OtherOperatorDelete);
            return std::nullopt;
        }
        // Undoing skips only this question. The operator check above and the department question
        // below still apply.
        if (!undoing && !askYesNo(lineMsg::AskDelete)) return std::nullopt;
    } else {
        if (!checkRight(s.account, GuardedAction::ReturnLine)) return std::nullopt;
        if (line.gift) {
            showInfo(lineMsg::UngiftFirst);
            return std::nullopt;
        }
    }
    // A return row itself, with its negative quantity, cannot be taken back, and this is refused
    // without a message. An ordered line that was returned in part passes as long as something is
    // left: with 3 ordered and 1 returned, 2 can still go.
    if (line.returnFlag && line.quantity <= 0) return std::nullopt;
    if (line.returnFlag && line.returnable() <= 0) {
        showInfo(lineMsg::AlreadyReturned);
        return std::nullopt;
    }
    // Asked for both modes when the line belongs to another department than this station's, and
    // last, after every condition that would refuse anyway.
    if (line.department != s.site.departmentCode
        && !askYesNo(QStringLiteral("此项目是部门 【") + line.department + QStringLiteral("】添加的，确定退单吗？")))
        return std::nullopt;
    return mode;
}

bool takeBack(const OrderContext& ctx, const OrderLine& line, TakeBack mode, const ReturnAnswer& answer,
              const BeforeCommit& beforeCommit, const QString& failureText)
{
    if (!ctx.session) return false;
    // The whole order counts only for a return; in Delete mode the answer's wholeOrder is ignored
    // and just the given line goes.
    const bool whole = mode == TakeBack::Return && answer.wholeOrder;
    if (mode == TakeBack::Return) {
        // A whole-order return needs a quantity above 0 here as well, although each line then goes
        // back by what it has left.
        if (answer.quantity <= 0) return false;
        // exact: 2.004 is more than the 2 that is left
        if (!whole && answer.quantity > line.returnable()) {
            showInfo(lineMsg::TooMuch + shortQuantityText(line.returnable()));
            return false;
        }
    }
    // The checks so far used the line as the window showed it and only spare a needless
    // transaction. The ones that decide come under the locks.
    const QSqlDatabase db = ctx.db();
    QSqlQuery q = newQuery(db);
    // Decided under the locks of the stay and the lines, on the lines as
    // they stand: another station may have settled, changed or returned
    // part of one meanwhile.
    QString refusal;
    QString error;
    // Returning false ends the transaction as refused, with the reason in `refusal`; a DbError
    // thrown by any step ends it as failed, with the text in `error`. Messages wait until the
    // transaction is over, so no dialog stands open while rows are locked.
    const auto work = [&] {
        QList<std::pair<OrderLine, int64_t>> lines;
        if (whole) {
            if (holdOpenStays(q, {ctx.stayKey}) != 1) {
                refusal = lineMsg::Changed;
            } else {
                // All lines of the stay are locked first and chosen afterwards, so another station
                // cannot return or settle one between the choice and the write.
                lockStayLines(q, {ctx.stayKey});
                for (const OrderLine& l : wholeOrderLines(ctx)) lines << std::pair{l, l.returnable()};
            }
        } else if (const std::optional<OrderLine> now = lockedUnchanged(q, ctx, line, mode == TakeBack::Delete); !now) {
            refusal = lineMsg::Changed;
        } else if (mode == TakeBack::Return && answer.quantity > now->returnable()) {
            // For a return the comparison above ignores the returned quantity, so a partial return
            // made elsewhere is no change in itself; what counts is whether enough is left. If 5
            // were shown and another station returned 3, a return of 2 still passes and one of 4
            // is refused with the 2 that remain.
            refusal = now->returnable() > 0 ? lineMsg::TooMuch + shortQuantityText(now->returnable())
                                            : lineMsg::AlreadyReturned;
        } else {
            // A deletion takes the line's whole quantity and ignores the one in the answer.
            lines << std::pair{*now, mode == TakeBack::Delete ? now->quantity : answer.quantity};
        }
        if (!refusal.isEmpty()) return false;
        // The room stays empty until the first returned line supplies it.
        KitchenJob returned{jobKind::Returned, QString(), ctx.guestCount, {}};
        // the stock of every line at once, its rows locked in one order
        QMap<QString, QMap<QString, int64_t>> stockBack;   // warehouse -> material -> quantity
        for (const auto& [l, quantity] : lines) {
            // Read before the deletion below, which removes the very recipe rows that tell how
            // much stock to give back.
            const QMap<QString, int64_t> m = recordedMaterials(q, l.key, quantity);
            for (auto it = m.cbegin(); it != m.cend(); ++it) stockBack[l.warehouse][it.key()] += it.value();
            if (mode == TakeBack::Delete) {
                mustExec(q, QStringLiteral("delete from Xfxxkf where Xfxx_xh=:a1"), {l.key});
                mustExec(q, QStringLiteral("delete from XfxxCfkf where XfxxCf_xfxx_xh=:a1"), {l.key});
                // A deleted line gets no return row and no place on the kitchen ticket.
                continue;
            }
            const QString returnKey = NewId(db);
            insertReturnLine(q, ctx, l, quantity, returnKey, answer.reason);
            // Xfxx_tcsl adds up over several returns: after 1 and then 2 it stands at 3. The
            // ordered quantity is not touched.
            mustExec(q, QStringLiteral("update Xfxxkf set Xfxx_tcbs=:a1,Xfxx_tcsl=Xfxx_tcsl+:a2 where Xfxx_xh=:a3"),
                     {kEditYes, quantityText(quantity), l.key});
            // The recipe rows follow what remains of the line, so their quantity drops by the
            // returned part.
            mustExec(q,
                     QStringLiteral("update XfxxCfkf set XfxxCf_xfsl=XfxxCf_xfsl-:a1 where XfxxCf_xfxx_xh=:a2"),
                     {quantityText(quantity), l.key});
            // the ticket names the room the first returned line was ordered in
            if (returned.room.isEmpty()) returned.room = l.room;
            // The ticket names the new return row, not the ordered line.
            returned.lines << returnKey;
        }
        // Runs after all lines are collected, once per warehouse and in ascending order of its
        // key, so two whole-order returns reach the same stock rows in the same order. The -1 puts
        // the stock back.
        for (auto it = stockBack.cbegin(); it != stockBack.cend(); ++it) moveStock(q, it.value(), it.key(), -1);
        // After a deletion the job has no lines, and writeKitchenJob then writes nothing even if a
        // ticket was asked for.
        if (answer.printTicket) writeKitchenJob(q, *ctx.session, returned, Clock::now());
        return true;
    };
    switch (runTransaction(db, "taking a line back", work, beforeCommit, &error)) {
    case TxEnd::Committed: return true;
    case TxEnd::Refused: showInfo(refusal); break;
    case TxEnd::Failed: showError(shownFailure(error, failureText)); break;
    }
    return false;
}

QStringList loadReturnReasons(const QSqlDatabase& db)
{
    QStringList out;
    QSqlQuery q = newQuery(db);
    // A failed read gives an empty list, the same as a table without reasons.
    if (!OpenSQL(q, QStringLiteral("select hf_mc from cytdyy order by hf_bh"))) return out;
    while (q.next()) out << q.value(0).toString();
    return out;
}

void rememberReturnReason(const QSqlDatabase& db, const QString& reason)
{
    const QString r = reason.trimmed();
    QSqlQuery q = newQuery(db);
    // The reason is compared by its trimmed text, and one already stored is not added again. A
    // failed lookup also ends here, and the caller learns of neither that nor a failed insert.
    if (!OpenWithParams(q, QStringLiteral("select 1 from cytdyy where hf_mc=:a1"), {r}) || q.next()) return;
    ExecTolerated(q, QStringLiteral("insert into cytdyy(hf_bh, hf_mc) values(:a1,:a2)"), {NewId(db), r});
}

bool toggleGift(const OrderContext& ctx, const OrderLine& line)
{
    if (!ctx.session) return false;
    if (!checkRight(ctx.session->account, GuardedAction::GiftLine)) return false;
    if (line.settled) return false;
    if (line.returnFlag) {
        showInfo(lineMsg::GiftReturned);
        return false;
    }
    // The same command gives and takes back: the direction comes from the line as shown, and
    // lockedUnchanged later refuses if the line no longer matches it.
    const bool give = !line.gift;
    const QString question = give ? QStringLiteral("确定要赠送 [") + line.name + QStringLiteral("] 吗？")
                                  : QStringLiteral("确定要取消 [") + line.name + QStringLiteral("] 的赠送吗？");
    if (!askYesNo(question)) return false;
    const QString price = line.price.toString();
    QSqlQuery q = newQuery(ctx.db());
    // Tells a line that changed meanwhile from a failed statement, since both leave the
    // transaction uncommitted but need different messages.
    bool changed = false;
    const TxEnd end = runTransaction(ctx.db(), "gift", [&] {
        if (!lockedUnchanged(q, ctx, line)) {
            changed = true;
            return false;
        }
        // The value moves between two columns. With price 30 and quantity 2, giving sets Xfxx_xfje
        // to 0 and Xfxx_yfje to 60; cancelling sets them to 60 and 0 and restores price and rate.
        // The quantity is the row's own, multiplied in the statement. Both lists must keep the
        // placeholders' order.
        mustExec(q,
                 QStringLiteral("update Xfxxkf set Xfxx_dzdj=:a1,Xfxx_xfje=Xfxx_xfsl*:a2,Xfxx_zcbs=:a3,Xfxx_dzbl=:a4,"
                                "Xfxx_yfje=Xfxx_xfsl*:a5 where Xfxx_xh=:a6"),
                 give ? QStringList{QStringLiteral("0"), QStringLiteral("0"), kEditYes, QStringLiteral("0"), price, line.key}
                      : QStringList{price, price, kEditNo, QStringLiteral("1"), QStringLiteral("0"), line.key});
        return true;
    });
    if (end == TxEnd::Committed) return true;
    if (changed)
        showInfo(lineMsg::Changed);
    else
        showError(lineMsg::GiftFailed);
    return false;
}

QuantityNext checkQuantityCommand(const OrderContext& ctx, const OrderLine& line, QuantityCommand command)
{
    if (!ctx.session) return QuantityNext::Stop;
    const Session& s = *ctx.session;
    // Settled and returned lines stop without a message, as does a line of an earlier opening
    // unless the option cyxtsz_jd_xgsl is 1.
    if (line.settled || line.returnFlag) return QuantityNext::Stop;
    if (!line.isNewSince(ctx.openedAt) && s.options.cyxtsz_jd_xgsl != 1) return QuantityNext::Stop;
    if (line.operatorCode != s.account.code) {
        showInfo(command == QuantityCommand::Dialog ? lineMsg::OtherOperatorDialog : lineMsg::OtherOperatorStep);
        return QuantityNext::Stop;
    }
    // Quantities are in thousandths, so 1000 is one. Taking one off 0.5 would go below zero and is
    // refused; off exactly 1 it would leave 0, which changeQuantity does not accept, so the line
    // is taken back instead; 1.5 may go down to 0.5.
    if (command == QuantityCommand::Minus) {
        if (line.quantity < 1000) {
            showInfo(lineMsg::BelowOne);
            return QuantityNext::Stop;
        }
        if (line.quantity == 1000) return QuantityNext::TakeBackInstead;
    }
    return QuantityNext::Change;
}

bool changeQuantity(const OrderContext& ctx, const OrderLine& line, int64_t delta, const BeforeCommit& beforeCommit)
{
    // `delta` is the difference in thousandths, negative to lower the quantity. A change of 0
    // returns false without a message.
    if (!ctx.session || delta == 0) return false;
    const Session& s = *ctx.session;
    if (!checkRight(s.account, GuardedAction::ChangeQuantity)) return false;
    const QSqlDatabase db = ctx.db();
    // Lookups and questions come before the transaction, and a database error among them is shown
    // here and ends the change. The item must still be on the menu and not sold out, even when the
    // quantity is lowered.
    try {
        const std::optional<CatalogueItem> item = menuItem(db, ctx.menuCode, line.item);
        if (!item) {
            showInfo(addMsg::NotOnMenu);
            return false;
        }
        if (item->soldOut) {
            showInfo(lineMsg::SoldOut);
            return false;
        }
        // From 2 down by 2 gives 0 and is refused; removing a line altogether is the work of
        // takeBack. The update below tests this again on the stored row.
        if (line.quantity + delta <= 0) {
            showInfo(addMsg::NotPositive);
            return false;
        }
        // The stock rows are found by the line's own warehouse, so without one there is nothing to
        // check or move.
        if (line.warehouse.trimmed().isEmpty()) {
            showInfo(addMsg::NoWarehouse);
            return false;
        }
        // asked before any lock is taken
        if (delta > 0 && !checkStock(db, line.item, line.warehouse, delta)) return false;
    } catch (const std::exception& e) {
        showError(failureMessage(e, lineMsg::QuantityFailed));
        return false;
    }
    QSqlQuery q = newQuery(db);
    bool changed = false;
    QString error;
    const auto work = [&] {
        // the line under its lock as the window showed it, and its stock
        // through the rows it recorded
        const std::optional<OrderLine> now = lockedUnchanged(q, ctx, line);
        if (!now) {
            changed = true;
            return false;
        }
        // The amount is worked out for the size of the change alone, as a positive number, and the
        // sign passed to moveStock gives the direction. For +0.5 the materials of 0.5 are taken;
        // for -1 the materials of 1 go back.
        const QMap<QString, int64_t> taken = recordedMaterials(q, now->key, delta > 0 ? delta : -delta);
        // a given line keeps its amount at 0 and its given value follows the quantity
        mustExec(q,
                 QStringLiteral("update Xfxxkf set Xfxx_xfsl=Xfxx_xfsl+:a1,"
                                "Xfxx_xfje=case when Xfxx_zcbs=:a2 then 0 else (Xfxx_xfsl+:a1)*Xfxx_xmdj end,"
                                "Xfxx_yfje=case when Xfxx_zcbs=:a2 then (Xfxx_xfsl+:a1)*Xfxx_xmdj else Xfxx_yfje end "
                                "where Xfxx_xh=:a3 and Xfxx_xfsl+:a1>0"),
                 {quantityText(delta), kEditYes, now->key});
        // The update leaves out a row whose quantity would not stay above 0, so a count of 0 means
        // that or a missing line. The throw then ends the transaction as failed before recipe rows
        // or stock are touched.
        if (q.numRowsAffected() != 1) throw DbError(QStringLiteral("quantity not above 0 or line gone"));
        // Keeps the recipe rows' quantity in step with the line. The materials do not depend on
        // it, as recordedMaterials does not read this column.
        mustExec(q, QStringLiteral("update XfxxCfkf set XfxxCf_xfsl=XfxxCf_xfsl+:a1 where XfxxCf_xfxx_xh=:a2"),
                 {quantityText(delta), now->key});
        moveStock(q, taken, now->warehouse, delta > 0 ? 1 : -1);
        return true;
    };
    switch (runTransaction(db, "quantity change", work, beforeCommit, &error)) {
    case TxEnd::Committed: return true;
    case TxEnd::Refused:
        if (changed) showInfo(lineMsg::Changed);
        break;
    case TxEnd::Failed: showError(shownFailure(error, lineMsg::QuantityFailed)); break;
    }
    return false;
}

// Settled lines are refused in silence, returned ones with a message that depends on the field.
// This judges the line as shown; writeLineField tests the settled flag again in its statement.
bool mayAnnotate(const OrderLine& line, LineField field)
{
    if (line.settled) return false;
    if (line.returnFlag) {
        showInfo(field == LineField::Note ? lineMsg::NoteReturned : lineMsg::AlreadyReturned);
        return false;
    }
    return true;
}

bool writeLineField(const QSqlDatabase& db, const OrderLine& line, const QString& stayKey, LineField field,
                    const QString& text, bool wholeOrder)
{
    // The column name is joined into the statement, so it comes from these two literals alone; the
    // text itself is bound as a parameter.
    const QString column = field == LineField::Note ? QStringLiteral("Xfxx_kwyq") : QStringLiteral("Xfxx_fwsbh");
    // a settled line keeps what it was settled with
    const QString where = wholeOrder ? QStringLiteral("where Xfxx_ktlsh=:a2 and Xfxx_yijie<>:a3")
                                     : QStringLiteral("where Xfxx_xh=:a2 and coalesce(Xfxx_yijie,'')<>:a3");
    // The staff member written is held until the commit, as every name a line holds.
    QSqlQuery q = newQuery(db);
    bool changed = false;
    // Together with `changed` this records why the work was refused, for the messages after the
    // transaction.
    QString gone, error;
    const auto work = [&] {
        // the whole order's lines in key order, as the night audit and a settlement take them
        if (wholeOrder) lockStayLines(q, {stayKey});
        mustExec(q, QStringLiteral("update Xfxxkf set ") + column + QStringLiteral("=:a1 ") + where,
                 {text.trimmed(), wholeOrder ? stayKey : line.key, kEditYes});
        // For a single line no updated row means it is gone or was settled meanwhile. A whole
        // order with no open line is not refused: the update then simply writes nothing.
        if (!wholeOrder && q.numRowsAffected() != 1) {
            changed = true;
            return false;
        }
        // Called after the write so that it checks the names the rows now hold, the new one
        // included. If a named row was deleted, its message comes back and the refusal undoes the
        // write.
        gone = hotel::edits::namedRowGone(q, QStringLiteral("Xfxxkf"),
                                          wholeOrder ? QStringLiteral("Xfxx_ktlsh") : QStringLiteral("Xfxx_xh"),
                                          wholeOrder ? stayKey : line.key);
        return gone.isEmpty();
    };
    const bool ok = runTransaction(db, "writing a line's note or staff", work, {}, &error) == TxEnd::Committed;
    // The most exact reason is shown first: the changed line, then the deleted name, and the
    // general text only when neither explains the failure.
    if (changed) showInfo(lineMsg::Changed);
    else if (!gone.isEmpty()) showInfo(gone);
    else if (!ok) showInfo(field == LineField::Note ? QStringLiteral("更新项目做法失败") : QStringLiteral("更新下单员工失败"));
    return ok;
}

} // namespace lume::desk::orders
