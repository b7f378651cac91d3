// Agreement units and their types.
#include "desk/bills/agreementunits.h"

#include <QSqlQuery>
#include <QVariant>

#include "hotel/venue/venue.h"
#include "hotel/numbering/numbers.h"
#include "foundation/db/onetransaction.h"
#include "desk/domain/rightstable.h"
#include "desk/domain/session.h"
#include "foundation/base/clock.h"
#include "foundation/base/typedtext.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/routines.h"
#include "hotel/edits/references.h"

namespace lume::desk::bills {

namespace {

// Reads and changes agreement units, their agreed room prices and the unit types, kept in the
// tables xydw, xyfj and dwlx. Changes run inside runTransaction: the lambda returns true to
// commit, or sets `refusal` and returns false, and outcome() turns the end into the message the
// caller shows, empty on success. An editor takes the stored prices with unitPricesAsLoaded before
// the user edits and hands them back to saveUnit, which compares them under the lock of the unit's
// row before it replaces them. Each changing function uses one query object for its whole
// transaction, so a value needed later is copied out before the next statement.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kProgram = venue(Department::Rooms).program;

// An invalid date becomes an empty text, which the statements of saveUnit turn into null with
// nullif before the cast. The two belong together: an empty text itself cannot be cast to a date.
QString dateOrEmpty(const QDate& d) { return d.isValid() ? d.toString(kDateFormat) : QString(); }

// Takes the caller's query, so the deletions log from inside their own transaction. The query's
// earlier result must not be read after this call.
void writeLog(QSqlQuery& q, const Session& s, const QString& kind, const QString& program, const QString& text)
{
    WriteLog(q, s.account.code, kind, s.siteCode(), program, text, QStringLiteral("N"));
}

// The message of a change's end: none when committed, the refusal, or
// `failure` when the database failed.
QString outcome(TxEnd end, const QString& refusal, const QString& failure)
{
    // Failed leaves the switch for the return below, so a database failure gives `failure` even if
    // a refusal had been set before it.
    switch (end) {
    case TxEnd::Committed: return {};
    case TxEnd::Refused: return refusal;
    case TxEnd::Failed: break;
    }
    return failure;
}

} // namespace

// The flag sorts descending because "Y" comes after "N", which puts the default type on top; equal
// flags fall back to the order text and then the code. The flag is trimmed before the comparison,
// so padding blanks do not hide a "Y".
QList<UnitType> unitTypes(const QSqlDatabase& db)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select dwlx_bh,dwlx_mc,coalesce(dwlx_xx,''),coalesce(dwlx_mr,'') from dwlx "
                               "order by dwlx_mr desc,dwlx_xx,dwlx_bh"));
    QList<UnitType> types;
    while (q.next())
        types << UnitType{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                          q.value(3).toString().trimmed() == u"Y"};
    return types;
}

// Builds one select from the range and the conditions that are filled in; an empty field adds
// neither SQL nor a parameter. Typed text reaches the statement only as a bound value. A unit
// stored without a start date is not listed, since null is never between two bounds.
QList<AgreementUnit> searchUnits(const QSqlDatabase& db, const UnitSearch& s)
{
    // These two are :a1 and :a2, so the list must hold exactly them before param() is first used.
    QStringList params{dateTimeText(s.from), dateTimeText(s.to)};
    // Appends a value and returns the placeholder that belongs to its position. With a staff name
    // and a state but no type, the staff pattern is the third value and gets :a3, the state the
    // fourth and gets :a4. Calling it without using the result would leave a value with no place
    // in the statement.
    const auto param = [&params](const QString& v) {
        params << v;
        return QStringLiteral(":a%1").arg(params.size());
    };
    QString sql = QStringLiteral(
        "select Xydw_bh,Xydw_dwlxbh,Xydw_dwlxmc,Xydw_dwmc,Xydw_begindate,Xydw_enddate,Xydw_zt,Xydw_xyed,Xydw_zqts,"
        "coalesce(Xydw_yhfsbj,0),Xydw_yhfs,Xydw_lxr,Xydw_xb,Xydw_csrq,Xydw_tel,Xydw_mobile,Xydw_email,Xydw_dz,"
        "Xydw_bz,Xydw_xsyg from xydw left join dwlx on Xydw_dwlxbh=dwlx_bh where Xydw_begindate between "
        "cast(:a1 as timestamp) and cast(:a2 as timestamp)");
    if (!s.typeCode.isEmpty()) sql += QStringLiteral(" and Xydw_dwlxbh=") + param(s.typeCode);
    if (!s.staff.trimmed().isEmpty()) sql += QStringLiteral(" and Xydw_xsyg like ") + param(u'%' + s.staff.trimmed() + u'%');
    if (!s.state.isEmpty()) sql += QStringLiteral(" and Xydw_zt=") + param(s.state);
    if (!s.text.trimmed().isEmpty()) {
        // One parameter serves all five columns: arg() replaces each %1 with the same placeholder.
        // Only the placeholder goes through arg(), so a percent sign in the user's text cannot
        // disturb the SQL.
        const QString p = param(u'%' + s.text.trimmed() + u'%');
        sql += QStringLiteral(" and (Xydw_bh like %1 or Xydw_dwmc like %1 or Xydw_lxr like %1 or Xydw_tel like %1 "
                              "or Xydw_mobile like %1)")
                   .arg(p);
    }
    QSqlQuery q = newQuery(db);
    mustOpen(q, sql + QStringLiteral(" order by Xydw_begindate desc,Xydw_bh"), params);
    QList<AgreementUnit> units;
    while (q.next()) {
        AgreementUnit u;
        // The positions 0 to 19 follow the select list above; a column put in the middle shifts
        // every later one, so add new ones at the end.
        u.number = q.value(0).toString();
        u.typeCode = q.value(1).toString();
        u.typeName = q.value(2).toString();
        u.name = q.value(3).toString();
        u.begin = q.value(4).toDate();
        u.end = q.value(5).toDate();
        u.state = q.value(6).toString();
        u.credit = q.value(7).toString();
        u.termDays = q.value(8).toString();
        u.priceMode = q.value(9).toInt();
        u.priceModeText = q.value(10).toString();
        u.contact = q.value(11).toString();
        u.sex = q.value(12).toString();
        u.birthday = q.value(13).toDate();
        u.phone = q.value(14).toString();
        u.mobile = q.value(15).toString();
        u.email = q.value(16).toString();
        u.address = q.value(17).toString();
        u.remark = q.value(18).toString();
        u.staff = q.value(19).toString();
        units << u;
    }
    return units;
}

namespace {
// Expects five columns in this order: room type code, room type name, list price, agreed price,
// ratio. Both unitPrices and roomTypePrices shape their select to fit, so a change here concerns
// both.
QList<UnitPrice> readPrices(QSqlQuery& q)
{
    QList<UnitPrice> prices;
    while (q.next())
        prices << UnitPrice{q.value(0).toString(), q.value(1).toString(), Money::fromVariant(q.value(2)),
                            Money::fromVariant(q.value(3)), q.value(4).toString()};
    return prices;
}
} // namespace

// Fills gaps for display: a null price reads as 0 and a null ratio as 1. For the comparison at the
// save use unitPricesAsLoaded, which reads the columns as stored.
QList<UnitPrice> unitPrices(const QSqlDatabase& db, const QString& unitNumber)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q,
             QStringLiteral("select Xyfj_fjlxbh,Xyfj_fjlxmc,coalesce(Xyfj_yfj,0),coalesce(Xyfj_xyfj,0),"
                            "coalesce(Xyfj_dzbl,1) from xyfj where Xyfj_xybh=:a1 order by Xyfj_fjlxbh"),
             {unitNumber});
    return readPrices(q);
}

namespace {
// Used both when the editor loads and when saveUnit compares, so both sides have the same columns
// in the same order. It has no coalesce, unlike unitPrices: a stored null is not replaced by 0 or
// 1 before it is compared.
const QString kStoredPricesSql = QStringLiteral(
    "select Xyfj_fjlxbh,Xyfj_fjlxmc,Xyfj_yfj,Xyfj_xyfj,Xyfj_dzbl from xyfj where Xyfj_xybh=:a1 order by Xyfj_fjlxbh");
} // namespace

// Trims the number as saveUnit does, so that both look up the same rows.
hotel::edits::LineRows unitPricesAsLoaded(const QSqlDatabase& db, const QString& unitNumber)
{
    return hotel::edits::readLineRows(db, kStoredPricesSql, {unitNumber.trimmed()});
}

// Selects the room type's price twice, once as list price and once as agreed price, so a new unit
// starts without a reduction. A room at 300 gives 300, 300 and ratio 1.
QList<UnitPrice> roomTypePrices(const QSqlDatabase& db)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select ctlx_Bh,ctlx_mc,coalesce(ctlx_fj,0),coalesce(ctlx_fj,0),1 from ctlxkf "
                               "order by ctlx_Bh"));
    return readPrices(q);
}

// Two people of the same name give two entries, as nothing removes duplicates.
QStringList roomStaffNames(const QSqlDatabase& db)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select Ygxx_xm from ygxx where Ygxx_kf=:a1 order by Ygxx_bh"), {QStringLiteral("Y")});
    QStringList names;
    while (q.next()) names << q.value(0).toString();
    return names;
}

// The order of the checks decides which message the user sees when several fields are missing. The
// type needs both code and name because the unit's row stores both. Dates, state and staff may be
// empty, and the amounts in the prices are not looked at, only that there is at least one.
QString missingField(const AgreementUnit& u, const QList<UnitPrice>& prices)
{
    if (u.number.trimmed().isEmpty()) return unitMsg::NoNumber;
    if (u.typeCode.isEmpty() || u.typeName.isEmpty()) return unitMsg::NoType;
    if (u.name.trimmed().isEmpty()) return unitMsg::NoName;
    if (u.contact.trimmed().isEmpty()) return unitMsg::NoContact;
    if (prices.isEmpty()) return unitMsg::NoPrices;
    return {};
}

// Checks the right and the fields before it opens a transaction, then locks the unit's row,
// compares the prices, writes the unit, replaces its prices and looks for named rows that have
// gone. The first obstacle ends it with its message. `loaded` matters only for a change; a change
// called with the default empty list is compared against no rows.
QString saveUnit(Session& session, const AgreementUnit& u, const QList<UnitPrice>& prices, bool isNew,
                 const hotel::edits::LineRows& loaded)
{
    const GuardedAction right = isNew ? GuardedAction::AddAgreementUnit : GuardedAction::ChangeAgreementUnit;
    if (const QString m = rightRefusal(session.account, right); !m.isEmpty()) return m;
    if (const QString m = missingField(u, prices); !m.isEmpty()) return m;
    const QString number = u.number.trimmed();
    // A blank credit or term is stored as "0" and not as an empty text.
    const QString credit = u.credit.trimmed().isEmpty() ? QStringLiteral("0") : u.credit.trimmed();
    const QString days = u.termDays.trimmed().isEmpty() ? QStringLiteral("0") : u.termDays.trimmed();
    const QSqlDatabase db = session.db;
    // Only a new unit gets an id, for its xydw_xh; a change leaves that column alone.
    const QString key = isNew ? NewId(db) : QString();
    QSqlQuery q = newQuery(db);
    QString refusal;
    const TxEnd end = runTransaction(db, "agreement unit", [&]() -> bool {
        // The lock holds until the transaction ends, so two stations changing the same unit take
        // turns: the second one waits here and then compares its loaded prices with those the
        // first one saved.
        mustOpen(q, QStringLiteral("select Xydw_bh from xydw where xydw_bh=:a1 for update"), {number});
        const bool exists = q.next();
        if (isNew && exists) {
            refusal = unitMsg::DuplicateNumber;
            return false;
        }
        if (!isNew && !exists) {
            refusal = unitMsg::Gone;
            return false;
        }
        // the unit's row is the lock of its prices: they are those loaded, or another station's
        hotel::edits::EditResult changed;
        // Must come before the delete below, which removes the very rows it compares.
        if (!isNew && !hotel::edits::linesAsLoaded(q, kStoredPricesSql, {number}, loaded, QStringLiteral("协议单位"), changed)) {
            refusal = changed.message;
            return false;
        }
        // The order is the binding: the first entry is :a1 and the last, the account's code, is
        // :a21. Both statements below rely on it, so a new entry in the middle means renumbering
        // both.
        const QStringList values{number,
                                 u.typeCode,
                                 u.typeName,
                                 u.name.trimmed(),
                                 dateOrEmpty(u.begin),
                                 dateOrEmpty(u.end),
                                 u.state,
                                 credit,
                                 days,
                                 QString::number(u.priceMode),
                                 u.priceModeText,
                                 u.contact.trimmed(),
                                 u.sex,
                                 dateOrEmpty(u.birthday),
                                 u.phone.trimmed(),
                                 u.mobile.trimmed(),
                                 u.email.trimmed(),
                                 u.address.trimmed(),
                                 u.remark,
                                 u.staff,
                                 session.account.code};
        if (isNew) {
            // The id and the current time are appended as :a22 and :a23; the update binds the
            // shared list alone and so touches neither xydw_xh nor Xydw_now.
            mustExec(q,
                     QStringLiteral("insert into Xydw(Xydw_bh,Xydw_dwlxbh,Xydw_dwlxmc,Xydw_dwmc,Xydw_begindate,"
                                    "Xydw_enddate,Xydw_zt,Xydw_xyed,Xydw_zqts,Xydw_yhfsbj,Xydw_yhfs,Xydw_lxr,Xydw_xb,"
                                    "Xydw_csrq,Xydw_tel,Xydw_mobile,Xydw_email,Xydw_dz,Xydw_bz,Xydw_xsyg,Xydw_czy,"
                                    "xydw_xh,Xydw_now) values (:a1,:a2,:a3,:a4,cast(nullif(:a5,'') as date),"
                                    "cast(nullif(:a6,'') as date),:a7,:a8,:a9,:a10,:a11,:a12,:a13,"
                                    "cast(nullif(:a14,'') as date),:a15,:a16,:a17,:a18,:a19,:a20,:a21,:a22,:a23)"),
                     values + QStringList{key, dateTimeText(Clock::now())});
        } else {
            // The number appears only in the where clause, so an existing unit cannot be
            // renumbered here.
            mustExec(q,
                     QStringLiteral("update Xydw set Xydw_dwlxbh=:a2,Xydw_dwlxmc=:a3,Xydw_dwmc=:a4,"
                                    "Xydw_begindate=cast(nullif(:a5,'') as date),Xydw_enddate=cast(nullif(:a6,'') as date),"
                                    "Xydw_zt=:a7,Xydw_xyed=:a8,Xydw_zqts=:a9,Xydw_yhfsbj=:a10,Xydw_yhfs=:a11,"
                                    "Xydw_lxr=:a12,Xydw_xb=:a13,Xydw_csrq=cast(nullif(:a14,'') as date),Xydw_tel=:a15,"
                                    "Xydw_mobile=:a16,Xydw_email=:a17,Xydw_dz=:a18,Xydw_bz=:a19,Xydw_xsyg=:a20,"
                                    "Xydw_czy=:a21 where Xydw_bh=:a1"),
                     values);
        }
        // Prices are replaced as a whole, not matched row by row: a room type dropped in the
        // editor disappears because it is not inserted again.
        mustExec(q, QStringLiteral("delete from xyfj where Xyfj_xybh=:a1"), {number});
        for (const UnitPrice& p : prices)
            mustExec(q,
                     QStringLiteral("insert into xyfj (Xyfj_xybh,Xyfj_fjlxbh,Xyfj_fjlxmc,Xyfj_yfj,Xyfj_xyfj,Xyfj_dzbl) "
                                    "values (:a1,:a2,:a3,:a4,:a5,:a6)"),
                     {number, p.roomType, p.roomTypeName, p.listPrice.toString(), p.agreedPrice.toString(),
                      p.ratio.trimmed().isEmpty() ? QStringLiteral("1") : p.ratio.trimmed()});
        // the unit's type and the prices' room types stay until the commit
        refusal = hotel::edits::namedRowGone(q, QStringLiteral("xydw"), QStringLiteral("xydw_bh"), number);
        // Runs only when the unit's own check passed, so the first message is kept. Either message
        // makes the lambda return false although the rows are already written, and the transaction
        // then ends as refused.
        if (refusal.isEmpty()) refusal = hotel::edits::namedRowGone(q, QStringLiteral("xyfj"), QStringLiteral("xyfj_xybh"), number);
        return refusal.isEmpty();
    });
    return outcome(end, refusal, unitMsg::SaveFailed);
}

// Locks the unit first, then asks whether it is still named elsewhere, and only then deletes. A
// unit that is already gone is refused with its own message, unlike in deleteUnitType.
QString deleteUnit(Session& session, const QString& unitNumber)
{
    if (const QString m = rightRefusal(session.account, GuardedAction::DeleteAgreementUnit); !m.isEmpty()) return m;
    QSqlQuery q = newQuery(session.db);
    QString refusal;
    const TxEnd end = runTransaction(session.db, "agreement unit deletion", [&]() -> bool {
        mustOpen(q, QStringLiteral("select Xydw_dwmc from xydw where Xydw_bh=:a1 for update"), {unitNumber});
        if (!q.next()) {
            refusal = unitMsg::Gone;
            return false;
        }
        // Copied now because the statements below reuse the query, and the log needs the name once
        // the row is gone.
        const QString name = q.value(0).toString();
        // an open stay charged to the unit, or a debt of it still owed
        refusal = hotel::edits::stillNamed(q, QStringLiteral("xydw"), QStringLiteral("xydw_bh"), unitNumber);
        if (!refusal.isEmpty()) return false;
        mustExec(q, QStringLiteral("delete from xyfj where xyfj_xybh=:a1"), {unitNumber});
        mustExec(q, QStringLiteral("delete from xydw where xydw_bh=:a1"), {unitNumber});
        // Logged before the transaction returns true, so a refused deletion never gets this far.
        writeLog(q, session, QStringLiteral("删除记录"), kProgram, QStringLiteral("将协议单位\"") + name + QStringLiteral("\"删除!"));
        return true;
    });
    return outcome(end, refusal, unitMsg::Failed);
}

// An empty `code` means a new type. Both texts are trimmed before they are checked and stored, so
// a name of blanks counts as empty.
QString saveUnitType(Session& session, const QString& code, const QString& nameText, const QString& orderText,
                     bool isDefault, QString* savedCode)
{
    const QString name = nameText.trimmed();
    const QString order = orderText.trimmed();
    if (name.isEmpty()) return unitMsg::TypeNameEmpty;
    if (order.isEmpty()) return unitMsg::TypeOrderEmpty;
    // held to dwlx's columns, as the unit lists show them
    if (const TypedTextProblem p = checkTypedTexts({{QStringLiteral("单位类型"), name, 50, QStringLiteral("emc")},
                                                    {QStringLiteral("显示顺序"), order, 20, QStringLiteral("ebz")}});
        !p.ok())
        return p.message;
    const bool isNew = code.isEmpty();
    const QString key = isNew ? NewId(session.db) : code;
    QSqlQuery q = newQuery(session.db);
    QString refusal;
    const TxEnd end = runTransaction(session.db, "unit type", [&]() -> bool {
        // Looks for the name under any other code. A changed type does not collide with itself, so
        // saving it with only a new order text passes; a new type's fresh id leaves out none of
        // the existing rows.
        mustOpen(q, QStringLiteral("select 1 from dwlx where dwlx_bh<>:a1 and dwlx_mc=:a2"), {key, name});
        if (q.next()) {
            refusal = unitMsg::TypeExists;
            return false;
        }
        const QStringList values{key, name, order, isDefault ? QStringLiteral("Y") : QStringLiteral("N")};
        if (isNew)
            mustExec(q, QStringLiteral("insert into dwlx (dwlx_bh,dwlx_mc,dwlx_xx,dwlx_mr) values (:a1,:a2,:a3,:a4)"),
                     values);
        else
            mustExec(q, QStringLiteral("update dwlx set dwlx_mc=:a2,dwlx_xx=:a3,dwlx_mr=:a4 where dwlx_bh=:a1"), values);
        return true;
    });
    // Set only after the commit, so on a refusal or failure the caller's variable keeps its old
    // value. The pointer may be null.
    if (end == TxEnd::Committed && savedCode) *savedCode = key;
    return outcome(end, refusal, unitMsg::Failed);
}

// Follows the same order as deleteUnit: lock, copy the name, check the use, delete, log.
QString deleteUnitType(Session& session, const QString& code)
{
    QSqlQuery q = newQuery(session.db);
    QString refusal;
    const TxEnd end = runTransaction(session.db, "unit type deletion", [&]() -> bool {
        mustOpen(q, QStringLiteral("select dwlx_mc from dwlx where dwlx_bh=:a1 for update"), {code});
        // A type that is already gone counts as deleted: the caller gets success and nothing is
        // logged.
        if (!q.next()) return true;
        const QString name = q.value(0).toString();
        refusal = hotel::edits::stillNamed(q, QStringLiteral("dwlx"), QStringLiteral("dwlx_bh"), code);
        if (!refusal.isEmpty()) return false;
        mustExec(q, QStringLiteral("delete from dwlx where dwlx_bh=:a1"), {code});
        writeLog(q, session, QStringLiteral("删除"), QStringLiteral("系统设置"),
            QStringLiteral("删除名称为") + name + QStringLiteral("的单位类型."));
        return true;
    });
    return outcome(end, refusal, unitMsg::Failed);
}

} // namespace lume::desk::bills
