// The storage desk's vouchers, searches and writes.
#include "desk/guestservices/storage.h"

#include <QVariant>

#include "hotel/numbering/numbers.h"
#include "foundation/db/onetransaction.h"
#include "desk/domain/rightstable.h"
#include "desk/domain/session.h"
#include "foundation/base/clock.h"
#include "foundation/base/money.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/routines.h"
#include "hotel/edits/references.h"

namespace lume::desk::guestservices {

namespace {

// An invalid QDate formats as an empty string, so an unset date reaches the statements as empty
// text and not as a day.
QString dateText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// storedFrom reads these columns by position, so both must change together. Quantities fall back
// to 0 when null, and the expiry comes back null unless the row's flag is "Y", because
// addPendingGoods and depositGoods store a date even where none applies.
const QString kStoredColumns = QStringLiteral(
    "jcgl_xh,jcgl_djh,jcgl_jcgh,jcgl_xm,jcgl_dh,jcgl_bz,jcgl_jcrq,jcgl_qzrq,jcgl_czy,Jcgl_YnQz,jcgl_xmbh,"
    "jcgl_xmmc,jcgl_dw,coalesce(jcgl_jcsl,0),coalesce(jcgl_sysl,0),"
    "(case when jcgl_YNdqrq='Y' then jcgl_dqrq else null end) as dqrq");

// Reads a numeric column through its text, so that no floating point comes between the database
// and the thousandths. A text parseQuantity refuses leaves q at 0, for it writes its result only
// on success.
Quantity quantityOf(const QVariant& v)
{
    Quantity q = 0;
    parseQuantity(v.toString(), &q);
    return q;
}

// The indexes follow kStoredColumns from 0 to 15. The row serves both kinds: a belongings row was
// inserted without item and quantities, so those come out empty or 0.
StoredRow storedFrom(const QSqlQuery& q)
{
    StoredRow r;
    r.key = q.value(0).toString();
    r.voucher = q.value(1).toString();
    r.cabinet = q.value(2).toString();
    r.guest = q.value(3).toString();
    r.phone = q.value(4).toString();
    r.remark = q.value(5).toString();
    r.depositDate = q.value(6).toDate();
    r.takenAwayDate = q.value(7).toDate();
    r.operatorCode = q.value(8).toString();
    r.takenAway = q.value(9).toString() == u"Y";
    r.itemCode = q.value(10).toString();
    r.itemName = q.value(11).toString();
    r.unit = q.value(12).toString();
    r.deposited = quantityOf(q.value(13));
    r.remaining = quantityOf(q.value(14));
    r.expiry = q.value(15).toDate();
    return r;
}

// The text condition both searches share, after their four :a values.
void addTextCondition(QString& sql, QStringList& values, const QString& text)
{
    // A blank text adds neither condition nor values, leaving the search unfiltered. Otherwise the
    // same pattern is bound four times, once for each column, and the caller must already hold
    // exactly four values so that these become :a5 to :a8.
    const QString t = text.trimmed();
    if (t.isEmpty()) return;
    sql += QStringLiteral("and (jcgl_djh like :a5 or jcgl_jcgh like :a6 or jcgl_xm like :a7 or jcgl_dh like :a8) ");
    for (int i = 0; i < 4; ++i) values << u'%' + t + u'%';
}

// Runs a write; a refusal keeps its message, a failure gets `failed` (or
// the lost connection's clear text the runner gave in `error`).
StorageResult finish(TxEnd end, StorageResult r, const QString& failed, const QString& error)
{
    // Only a commit counts as success. A write that refuses sets r.message itself before returning
    // false, which is why the message is replaced for TxEnd::Failed alone.
    r.ok = end == TxEnd::Committed;
    if (end == TxEnd::Failed) r.message = shownFailure(error, failed);
    // The transaction body fills in voucher and key before the commit is certain. They are cleared
    // here so that no caller shows or prints a number that was rolled back.
    if (!r.ok) {
        r.voucher.clear();
        r.key.clear();
    }
    return r;
}

} // namespace

// Both kinds share the table jcglkf, and this code in jcgl_lx keeps them apart. The inserts write
// it and the searches and updates filter on it, so changing a code would hide the rows already
// stored.
QString storageKindCode(StorageKind kind)
{
    return kind == StorageKind::Belongings ? QStringLiteral("wp") : QStringLiteral("xfxm");
}

namespace {

// The prefix goes to the number book along with the day's counter request, so belongings and goods
// numbers can be told apart at sight.
QString voucherPrefix(StorageKind kind)
{
    return kind == StorageKind::Belongings ? QStringLiteral("CW") : QStringLiteral("CS");
}

// Turns the number book's answer into a number or a message for the user. A clock that is behind
// gets its own text; an empty number for another reason gets the general one. Callers test the
// number for emptiness, not the message.
VoucherNumber voucherNumberOf(const DailyNumber& n)
{
    VoucherNumber v;
    v.number = n.number;
    if (n.error == DailyNumberError::ClockBehind) v.message = storageMsg::ClockBehind;
    else if (n.number.isEmpty()) v.message = storageMsg::NumberFailed;
    return v;
}

} // namespace

// The caller's query is used, not a new one, because the draw belongs to the transaction that
// inserts the voucher.
VoucherNumber drawVoucherNumber(QSqlQuery& query, StorageKind kind)
{
    return voucherNumberOf(drawDailyNumber(query, voucherPrefix(kind), DailyNumberBook::StorageVouchers));
}

// For display before the deposit. Another station may draw this number first, so the deposit draws
// its own and the result's voucher is the one to show afterwards. A database error becomes a
// message here and does not reach the caller as DbError.
VoucherNumber nextVoucherNumber(const QSqlDatabase& db, StorageKind kind)
{
    try {
        // only a deposit takes a number
        return voucherNumberOf(peekDailyNumber(db, voucherPrefix(kind), DailyNumberBook::StorageVouchers));
    } catch (const DbError&) {
        return VoucherNumber{QString(), storageMsg::NumberFailed};
    }
}

bool parseQuantity(const QString& text, Quantity* out)
{
    // Parsing goes into a local, so *out keeps its old value when the text is refused; quantityOf
    // relies on that for its 0.
    int64_t v = 0;
    const QString t = text.trimmed();
    // digits and one point only, as the quantity boxes take them
    for (const QChar c : t)
        if (!c.isDigit() && c != u'.') return false;
    // The loop above has ruled out signs, exponents and separators, but it lets a text such as
    // "1.2.3" through; whether the digits and points form a number with three decimals is decided
    // here.
    if (!parseScaledDecimal(t, 3, &v)) return false;
    *out = v;
    return true;
}

QString quantityText(Quantity q)
{
    // With three decimals, 1500 goes from "1.500" to "1.5", and 2000 from "2.000" to "2." and then
    // "2". The test for a point keeps the zeros of a whole number such as "100" from being cut.
    QString t = formatScaledDecimal(q, 3);
    // shown as the grids show numbers: no trailing zeros
    if (t.contains(u'.')) {
        while (t.endsWith(u'0')) t.chop(1);
        if (t.endsWith(u'.')) t.chop(1);
    }
    return t;
}

// Builds one statement from three parts: the kind, the day range with the taken-away flag, and the
// optional text. Both ends of the day range are included.
QList<StoredRow> searchBelongings(const QSqlDatabase& db, const BelongingsSearch& search)
{
    // Taken-away vouchers are found by the day they were taken away, open
    // ones by the day they were deposited.
    QString sql = QStringLiteral("select ") + kStoredColumns + QStringLiteral(" from jcglkf where jcgl_lx=:a1 ");
    // A taken-away row without a taken-away day is searched by its deposit day. For open vouchers
    // the null test is needed because in SQL a null flag compared with <> is not true, and such
    // rows would drop out.
    if (search.takenAway)
        sql += QStringLiteral("and coalesce(jcgl_qzrq,jcgl_jcrq)>=:a2 and coalesce(jcgl_qzrq,jcgl_jcrq)<=:a3 "
                              "and Jcgl_YnQz=:a4 ");
    else
        sql += QStringLiteral("and jcgl_jcrq>=:a2 and jcgl_jcrq<=:a3 and (Jcgl_YnQz<>:a4 or Jcgl_YnQz is null) ");
    // The order fixes the placeholder numbers: kind, from, to and "Y" are :a1 to :a4 in both
    // branches, so the text condition can start at :a5.
    QStringList values = {storageKindCode(StorageKind::Belongings), dateText(search.from), dateText(search.to),
                          QStringLiteral("Y")};
    addTextCondition(sql, values, search.text);
    sql += QStringLiteral("order by jcgl_djh");
    QSqlQuery q = newQuery(db);
    mustOpen(q, sql, values);
    QList<StoredRow> rows;
    while (q.next()) rows << storedFrom(q);
    return rows;
}

QList<StoredRow> searchGoods(const QSqlDatabase& db, const GoodsSearch& search)
{
    QString sql = QStringLiteral("select ") + kStoredColumns
                  + QStringLiteral(" from jcglkf where jcgl_lx=:a1 and jcgl_jcrq>=:a2 and jcgl_jcrq<=:a3 ");
    QStringList a = {storageKindCode(StorageKind::Goods), dateText(search.from), dateText(search.to)};
    // The deposit day range applies to each filter, the expiring one too. That filter has no lower
    // limit on the expiry, so goods already past it are listed as long as some quantity remains.
    switch (search.filter) {
    case GoodsFilter::Remaining: sql += QStringLiteral("and jcgl_sysl>0 "); break;
    case GoodsFilter::Empty: sql += QStringLiteral("and jcgl_sysl=0 "); break;
    case GoodsFilter::Expiring:
        sql += QStringLiteral("and (jcgl_YNdqrq='Y' and jcgl_dqrq<=:a4 and jcgl_sysl>0) ");
        break;
    }
    // Bound for each filter although only Expiring uses :a4, because it holds the fourth place and
    // keeps the text values at :a5 to :a8. With today on the 10th, goods expiring up to and
    // including the 17th are found.
    a << dateText(search.today.addDays(7));
    addTextCondition(sql, a, search.text);
    sql += QStringLiteral("order by jcgl_djh");
    QSqlQuery q = newQuery(db);
    mustOpen(q, sql, a);
    QList<StoredRow> rows;
    while (q.next()) rows << storedFrom(q);
    return rows;
}

// Take-out records carry the voucher number and item code, not the key of the goods row. Two rows
// of one voucher with the same item therefore share this list. Within a day the records are
// ordered by their key.
QList<TakeOutRecord> takeOutsOf(const QSqlDatabase& db, const QString& voucher, const QString& itemCode)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q,
             QStringLiteral("select jq_djh,jq_xm,jq_xmmc,jq_dw,coalesce(jq_qcsl,0),jq_qcrq,jq_czy from jcglkf_qcmx "
                            "where jq_djh=:a1 and jq_xmbh=:a2 order by jq_qcrq,jq_xh"),
             {voucher, itemCode});
    QList<TakeOutRecord> out;
    while (q.next())
        out << TakeOutRecord{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toString(), quantityOf(q.value(4)), q.value(5).toDate(), q.value(6).toString()};
    return out;
}

StorageResult depositBelongings(Session& session, const BelongingsDeposit& deposit,
                                const BeforeStorageCommit& beforeCommit)
{
    StorageResult r;
    // An empty refusal means the account holds the right. The check comes before the transaction,
    // so a refused user neither draws a number nor touches the table.
    r.message = rightRefusal(session.account, GuardedAction::Storage);
    if (!r.message.isEmpty()) return r;
    const QSqlDatabase db = session.db;
    QSqlQuery q = newQuery(db);
    QString error;
    const TxEnd end = runTransaction(db, "depositBelongings", [&]() -> bool {
        // Drawing and inserting run in one transaction on the same query. Returning false ends it
        // without a commit, and finish then passes on the message set here.
        const VoucherNumber n = drawVoucherNumber(q, StorageKind::Belongings);
        if (n.number.isEmpty()) {
            r.message = n.message;
            return false;
        }
        r.voucher = n.number;
        r.key = NewId(db);
        // The flag "N" makes the voucher open, which is what searchBelongings and
        // takeAwayBelongings look for. The deposit day is the station's current day, not one the
        // caller supplies.
        mustExec(q,
                 QStringLiteral("insert into jcglkf(jcgl_xh,jcgl_lx,jcgl_djh,jcgl_jcgh,jcgl_xm,jcgl_dh,jcgl_bz,jcgl_jcrq,"
                                "jcgl_czy,Jcgl_YnQz) values(:a1,:a2,:a3,:a4,:a5,:a6,:a7,:a8,:a9,:a10)"),
                 {r.key, storageKindCode(StorageKind::Belongings), r.voucher, deposit.cabinet.trimmed(),
                  deposit.guest.trimmed(), deposit.phone.trimmed(), deposit.remark.trimmed(), dateText(Clock::today()),
                  session.account.code, QStringLiteral("N")});
        return true;
    }, beforeCommit, &error);
    return finish(end, r, storageMsg::BelongingsFailed, error);
}

StorageResult takeAwayBelongings(Session& session, const QString& key)
{
    StorageResult r;
    r.message = rightRefusal(session.account, GuardedAction::Storage);
    if (!r.message.isEmpty()) return r;
    // Only the key is known here; the voucher number is not read back, so the result's voucher
    // stays empty even on success.
    r.key = key;
    const QSqlDatabase db = session.db;
    QSqlQuery q = newQuery(db);
    QString error;
    const TxEnd end = runTransaction(db, "takeAwayBelongings", [&]() -> bool {
        // only an open voucher, once; the deposit day stays
        mustExec(q,
                 QStringLiteral("update jcglkf set Jcgl_YnQz=:a2,jcgl_qzrq=:a3 where jcgl_xh=:a1 and jcgl_lx=:a4 "
                                "and (Jcgl_YnQz<>:a2 or Jcgl_YnQz is null)"),
                 {key, QStringLiteral("Y"), dateText(Clock::today()), storageKindCode(StorageKind::Belongings)});
        // The conditions stand in the update itself, so of two stations taking the same voucher
        // away, the second changes no row and is refused. An unknown key or the key of a goods row
        // also changes none and gets the same message.
        if (q.numRowsAffected() != 1) {
            r.message = storageMsg::BelongingsTaken;
            return false;
        }
        return true;
    }, {}, &error);
    return finish(end, r, storageMsg::TakeAwayFailed, error);
}

// Each call writes a row with a new key, and goods.key is ignored. Adding an item twice gives two
// rows, which depositGoods later turns into two rows of the voucher.
void addPendingGoods(const QSqlDatabase& db, const QString& dialogKey, const PendingGoods& goods)
{
    QSqlQuery q = newQuery(db);
    mustExec(q,
             QStringLiteral("insert into jcglkf_spjc_tmp(jst_xh,jst_bh,jst_xmbh,jst_xmmc,jst_dw,jst_jcsl,jst_YnDate,"
                            "jst_date) values(:a1,:a2,:a3,:a4,:a5,:a6,:a7,:a8)"),
             {NewId(db), dialogKey, goods.itemCode, goods.itemName, goods.unit, formatScaledDecimal(goods.quantity, 3),
              goods.hasExpiry ? QStringLiteral("Y") : QStringLiteral("N"), dateText(goods.expiry)});
}

// Takes the key of one row as pendingGoods returned it, whereas clearPendingGoods takes the
// dialog's key and empties the whole list.
void removePendingGoods(const QSqlDatabase& db, const QString& key)
{
    QSqlQuery q = newQuery(db);
    mustExec(q, QStringLiteral("delete from jcglkf_spjc_tmp where jst_xh=:a1"), {key});
}

void clearPendingGoods(const QSqlDatabase& db, const QString& dialogKey)
{
    QSqlQuery q = newQuery(db);
    mustExec(q, QStringLiteral("delete from jcglkf_spjc_tmp where jst_bh=:a1"), {dialogKey});
}

// The fields are filled by position, so the select list must keep the order of the members of
// PendingGoods.
QList<PendingGoods> pendingGoods(const QSqlDatabase& db, const QString& dialogKey)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q,
             QStringLiteral("select jst_xh,jst_xmbh,jst_xmmc,jst_dw,coalesce(jst_jcsl,0),jst_YnDate,jst_date "
                            "from jcglkf_spjc_tmp where jst_bh=:a1 order by jst_xh"),
             {dialogKey});
    QList<PendingGoods> out;
    while (q.next())
        out << PendingGoods{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            q.value(3).toString(), quantityOf(q.value(4)), q.value(5).toString() == u"Y",
                            q.value(6).toDate()};
    return out;
}

StorageResult depositGoods(Session& session, const GoodsDeposit& deposit, const BeforeStorageCommit& beforeCommit)
{
    StorageResult r;
    r.message = rightRefusal(session.account, GuardedAction::Storage);
    if (!r.message.isEmpty()) return r;
    const QSqlDatabase db = session.db;
    QSqlQuery q = newQuery(db);
    QString error;
    const TxEnd end = runTransaction(db, "depositGoods", [&]() -> bool {
        // The list is read back from the table inside the transaction, so what is deposited is
        // what the table holds and not what a dialog may still show.
        const QList<PendingGoods> items = pendingGoods(db, deposit.dialogKey);
        // Tested before the draw, so an empty list does not use the counter at all.
        if (items.isEmpty()) {
            r.message = storageMsg::NoGoods;
            return false;
        }
        const VoucherNumber n = drawVoucherNumber(q, StorageKind::Goods);
        if (n.number.isEmpty()) {
            r.message = n.message;
            return false;
        }
        r.voucher = n.number;
        // Taken once for the voucher, so that its rows share one deposit day even if midnight
        // passes during the loop.
        const QString today = dateText(Clock::today());
        for (const PendingGoods& g : items) {
            const QString quantity = formatScaledDecimal(g.quantity, 3);
            // One row per pending item, all under the same voucher number. The quantity is bound
            // twice, as deposited and as remaining; takeOutGoods lowers only the remaining one.
            // Since several rows may be written, the result carries the voucher and no key.
            mustExec(q,
                     QStringLiteral("insert into jcglkf(jcgl_xh,jcgl_lx,jcgl_djh,jcgl_jcgh,jcgl_xm,jcgl_dh,jcgl_jcrq,"
                                    "jcgl_czy,jcgl_xmbh,jcgl_xmmc,jcgl_jp,jcgl_dw,jcgl_jcsl,jcgl_sysl,jcgl_dqrq,"
                                    "jcgl_YNdqrq) values(:a1,:a2,:a3,:a4,:a5,:a6,:a7,:a8,:a9,:a10,:a11,:a12,:a13,:a14,"
                                    ":a15,:a16)"),
                     {NewId(db), storageKindCode(StorageKind::Goods), r.voucher, deposit.cabinet.trimmed(),
                      deposit.guest.trimmed(), deposit.phone.trimmed(), today, session.account.code, g.itemCode,
                      g.itemName, QString(), g.unit, quantity, quantity, dateText(g.expiry),
                      g.hasExpiry ? QStringLiteral("Y") : QStringLiteral("N")});
        }
        // the items deposited stay until the commit, as every name the map lists
        r.message = hotel::edits::namedRowGone(q, QStringLiteral("jcglkf"), QStringLiteral("jcgl_djh"), r.voucher);
        // The check runs after the inserts because it looks the rows up by their voucher number. A
        // message from it returns false, which undoes the rows and the drawn number.
        if (!r.message.isEmpty()) return false;
        // Emptied in the same transaction as the inserts: after a failure the dialog still has its
        // list for another try, and after a commit the list cannot be deposited twice.
        mustExec(q, QStringLiteral("delete from jcglkf_spjc_tmp where jst_bh=:a1"), {deposit.dialogKey});
        return true;
    }, beforeCommit, &error);
    return finish(end, r, storageMsg::GoodsFailed, error);
}

// Checks in order: a number at all, above zero, not more than the remainder shown. `quantity` is
// written only when all three pass and may be null when just the verdict is wanted.
QString takeOutQuantityRefusal(const QString& typed, Quantity remainingShown, Quantity* quantity)
{
    Quantity q = 0;
    if (!parseQuantity(typed, &q)) return storageMsg::QuantityInvalid;
    if (q <= 0) return storageMsg::QuantityNotPositive;
    // Taking everything is allowed. With 1500 remaining, "1.5" leaves 0 and passes, while "1.501"
    // leaves -1 and is refused.
    if (remainingShown - q < 0) return storageMsg::QuantityTooLarge;
    if (quantity) *quantity = q;
    return {};
}

StorageResult takeOutGoods(Session& session, const GoodsTakeOut& takeOut, const BeforeStorageCommit& beforeCommit)
{
    StorageResult r;
    r.message = rightRefusal(session.account, GuardedAction::Storage);
    if (!r.message.isEmpty()) return r;
    r.key = takeOut.key;
    const QSqlDatabase db = session.db;
    QSqlQuery q = newQuery(db);
    QString error;
    const TxEnd end = runTransaction(db, "takeOutGoods", [&]() -> bool {
        // The dialog's rules are applied again to the quantity handed in, so a caller that skipped
        // them is still refused. The value goes through its text form because the check takes
        // typed text.
        const QString refusal = takeOutQuantityRefusal(quantityText(takeOut.quantity), takeOut.remainingShown, nullptr);
        if (!refusal.isEmpty()) {
            r.message = refusal;
            return false;
        }
        // The row under its lock: a second station's take-out waits here and
        // then finds the quantity it decided on changed.
        mustOpen(q,
                 QStringLiteral("select jcgl_djh,jcgl_xm,jcgl_xmbh,jcgl_xmmc,jcgl_dw,coalesce(jcgl_sysl,0) from jcglkf "
                                "where jcgl_xh=:a1 and jcgl_lx=:a2 for update"),
                 {takeOut.key, storageKindCode(StorageKind::Goods)});
        if (!q.next()) {
            r.message = storageMsg::AlreadyTaken;
            return false;
        }
        // Copied out now because q is used again for the update and the insert below, which
        // discards this row.
        const QString voucher = q.value(0).toString();
        const QString guest = q.value(1).toString();
        const QString itemCode = q.value(2).toString();
        const QString itemName = q.value(3).toString();
        const QString unit = q.value(4).toString();
        const Quantity stored = quantityOf(q.value(5));
        // Comes before the comparison with the shown quantity, so goods emptied meanwhile are
        // reported as taken and not as merely changed.
        if (stored <= 0) {
            r.message = storageMsg::AlreadyTaken;
            return false;
        }
        // Any difference refuses, even if enough is left. If two stations both show 5000 and the
        // first takes 2000, the second reads 3000 and is refused, though it wanted only 1000; the
        // user then decides on the current figure.
        if (stored != takeOut.remainingShown) {
            r.message = storageMsg::RemainingChanged;
            return false;
        }
        const QString quantity = formatScaledDecimal(takeOut.quantity, 3);
        // The database does the subtraction, and the condition keeps the remainder from going
        // below zero. The quantity is bound as text, hence the casts to numeric.
        mustExec(q,
                 QStringLiteral("update jcglkf set jcgl_sysl=jcgl_sysl-cast(:a1 as numeric) where jcgl_xh=:a2 "
                                "and jcgl_sysl>=cast(:a1 as numeric)"),
                 {quantity, takeOut.key});
        if (q.numRowsAffected() != 1) {
            r.message = storageMsg::QuantityTooLarge;
            return false;
        }
        // Written in the same transaction as the subtraction, so the remainder and the take-out
        // records cannot drift apart. Voucher and item code come from the locked row, as
        // takeOutsOf finds the record by them.
        mustExec(q,
                 QStringLiteral("insert into jcglkf_qcmx(jq_xh,jq_djh,jq_xm,jq_xmbh,jq_xmmc,jq_jp,jq_dw,jq_qcsl,jq_qcrq,"
                                "jq_czy) values(:a1,:a2,:a3,:a4,:a5,:a6,:a7,:a8,:a9,:a10)"),
                 {NewId(db), voucher, guest, itemCode, itemName, QString(), unit, quantity, dateText(Clock::today()),
                  session.account.code});
        r.voucher = voucher;
        return true;
    }, beforeCommit, &error);
    return finish(end, r, storageMsg::TakeOutFailed, error);
}

CatalogueNode catalogueTree(const QSqlDatabase& db)
{
    CatalogueNode root;
    root.scope = CatalogueScope::All;
    root.code = QStringLiteral("AllCplx");
    root.name = QStringLiteral("所有项目类型");
    // a failure ends the building with what was built
    try {
        // Two queries are needed: the minor one is reopened for each major category while the
        // major one is still being stepped through.
        QSqlQuery majors = newQuery(db);
        QSqlQuery minors = newQuery(db);
        mustOpen(majors, QStringLiteral("select Cpdl_bh,Cpdl_mc from cpdl order by Cpdl_bh"));
        while (majors.next()) {
            CatalogueNode major{CatalogueScope::Major, majors.value(0).toString(), majors.value(1).toString(), {}};
            mustOpen(minors, QStringLiteral("select Cpxl_bh,Cpxl_mc from cpxl where Cpxl_dl=:a1 order by Cpxl_bh"),
                     {major.code});
            while (minors.next())
                major.children << CatalogueNode{CatalogueScope::Minor, minors.value(0).toString(),
                                                minors.value(1).toString(), {}};
            // A major category joins the tree only after its minor ones were read. If that reading
            // fails, this category is left out and the ones before it stay.
            root.children << major;
        }
    } catch (const DbError&) {
    }
    return root;
}

QList<CatalogueItem> findCatalogueItems(const QSqlDatabase& db, CatalogueScope scope, const QString& code,
                                        const QString& text)
{
    // The join to cpxl supplies the major category for the scope filter. The join to cpxxmx lists
    // only items with at least one row there.
    QString sql = QStringLiteral(
        "select Cpzl_bm,Cpzl_mc,Cpzl_jjdw from cpzl,cpxl,(select * from cpxxmx) CP "
        "where Cpzl_lx=Cpxl_bh and Cpzl_bm=Cpxxmx_cpbh and Cpzl_tzgy<>:a1 and Cpzl_gqzt<>:a1 ");
    // The scope decides which column `code` is compared with; for All no condition is added and
    // `code` has no effect.
    if (scope == CatalogueScope::Major) sql += QStringLiteral("and Cpxl_dl=:a2 ");
    if (scope == CatalogueScope::Minor) sql += QStringLiteral("and Cpxl_bh=:a2 ");
    const QString t = text.trimmed();
    if (!t.isEmpty()) sql += QStringLiteral("and (Cpzl_bm like :a3 or Cpzl_mc like :a3 or Cpzl_jp like :a3) ");
    sql += QStringLiteral("order by Cpzl_bh");
    QSqlQuery q = newQuery(db);
    // Values belong to placeholders by number, so code and pattern keep places 2 and 3 even when
    // the statement leaves one out, and :a3 serves three columns with one value.
    mustOpen(q, sql, {QStringLiteral("Y"), code, u'%' + t + u'%'});
    QList<CatalogueItem> out;
    while (q.next()) out << CatalogueItem{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
    return out;
}

} // namespace lume::desk::guestservices
