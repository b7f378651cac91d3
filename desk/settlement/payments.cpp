// Payment work rows, member and voucher look-ups, and the stored-value and
// voucher effects of a settlement or repayment.
#include "desk/settlement/payments.h"

#include <QSqlQuery>
#include <QVariant>

#include "hotel/numbering/numbers.h"
#include "foundation/auth/passworddigest.h"
#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk::settlement {

namespace {

// A text column the readers expect filled: empty is stored as one blank.
QString orBlank(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QStringLiteral(" ") : t;
}

const QString kUsableMember = QStringLiteral("正常");

// The member query's condition on the card: its number, or with the card
// id mode its card id too.
QString cardCondition(bool cardIdMode)
{
    return cardIdMode ? QStringLiteral("(Hy_Bh=:a1 or hy_id=:a1)") : QStringLiteral("Hy_Bh=:a1");
}

} // namespace

namespace paymentMsg {
QString balanceTooLow(Money balance)
{
    return QStringLiteral("卡内余额不足（剩余储值：") + balance.toString() + QStringLiteral("）");
}
QString overpaid(Money stillDue)
{
    return QStringLiteral("付款金额超出，您只需要再付 ") + stillDue.toString() + QStringLiteral(" 元");
}
} // namespace paymentMsg

void addPaymentLine(const QSqlDatabase& db, const PaymentTarget& t, const PaymentLine& line)
{
    QSqlQuery q = newQuery(db);
    mustExec(q,
             QStringLiteral("insert into zdfkmxkftemp (zdfkmx_bh,zdfkmx_zdh,zdfkmx_fkfs,zdfkmx_fkje,zdfkmx_hybh,"
                            "zdfkmx_djqh,zdfkmx_fksm,zdfkmx_fksj,zdfkmx_czy,zdfkmx_fjh,zdfkmx_fkfsmc,zdfkmx_bkmx,"
                            "zdfkmx_lx) values (:a1,:a2,:a3,:a4,:a5,:a6,:a7,:a8,:a9,:a10,:a3,:a11,:a12)"),
             {NewId(db), t.billKey, line.method, line.amount.toString(), orBlank(line.memberCard),
              orBlank(line.voucher), orBlank(line.remark), dateTimeText(Clock::now()), t.operatorCode,
              t.room.trimmed(), t.guest.trimmed(), t.kind});
}

Money paymentLinesTotal(const QSqlDatabase& db, const PaymentTarget& t)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q,
             QStringLiteral("select coalesce(sum(zdfkmx_fkje),0) from zdfkmxkftemp where zdfkmx_zdh=:a1 and "
                            "zdfkmx_czy=:a2"),
             {t.billKey, t.operatorCode});
    return q.next() ? Money::fromVariant(q.value(0)) : Money();
}

std::optional<Member> findMember(const QSqlDatabase& db, const QString& card, bool storedValueOnly, bool cardIdMode)
{
    QSqlQuery q = newQuery(db);
    QStringList params{card.trimmed(), kUsableMember};
    QString sql = QStringLiteral("select Hy_Bh,hy_mc,hy_lxbh,hy_jb,hy_jbbh,coalesce(hy_kye,0),"
                                 "trim(coalesce(hy_mm,''))<>'' from hy where ")
                  + cardCondition(cardIdMode) + QStringLiteral(" and hy_zt=:a2");
    if (storedValueOnly) {
        sql += QStringLiteral(" and hy_lxbh=:a3");
        params << QStringLiteral("cz");
    }
    mustOpen(q, sql + QStringLiteral(" order by Hy_Bh"), params);
    if (q.size() != 1 || !q.next()) return std::nullopt;
    Member m;
    m.number = q.value(0).toString().trimmed();
    m.name = q.value(1).toString().trimmed();
    m.cardType = q.value(2).toString().trimmed();
    m.level = q.value(3).toString().trimmed();
    m.levelCode = q.value(4).toString().trimmed();
    m.balance = Money::fromVariant(q.value(5));
    m.hasPassword = q.value(6).toBool();
    return m;
}

QList<MemberListing> searchMembers(const QSqlDatabase& db, const QString& text)
{
    QList<MemberListing> out;
    QSqlQuery q = newQuery(db);
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        mustOpen(q, QStringLiteral("select Hy_Bh,hy_mc,hy_xb from hy order by Hy_Bh"));
    } else {
        const QString pattern = u'%' + t + u'%';
        mustOpen(q,
                 QStringLiteral("select Hy_Bh,hy_mc,hy_xb from hy where (Hy_Bh like :a1 or hy_mc like :a1 or "
                                "hy_jp like :a1 or hy_id like :a1) and hy_zt=:a2 order by Hy_Bh"),
                 {pattern, kUsableMember});
    }
    while (q.next()) out << MemberListing{q.value(0).toString().trimmed(), q.value(1).toString(), q.value(2).toString()};
    return out;
}

Money storedValuePending(const QSqlDatabase& db, const PaymentTarget& t, const QString& memberNumber)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q,
             QStringLiteral("select coalesce(sum(zdfkmx_fkje),0) from zdfkmxkftemp where zdfkmx_zdh=:a1 and "
                            "zdfkmx_czy=:a2 and zdfkmx_fkfs=:a3 and trim(zdfkmx_hybh)=:a4"),
             {t.billKey, t.operatorCode, kStoredValueMethod, memberNumber.trimmed()});
    return q.next() ? Money::fromVariant(q.value(0)) : Money();
}

bool memberPasswordMatches(const QSqlDatabase& db, const Member& m, const QString& password, bool cardIdMode)
{
    if (!m.hasPassword) return true;
    const QString typed = password.trimmed();
    if (typed.isEmpty() || !passwordEncodable(typed)) return false;
    QSqlQuery q = newQuery(db);
    mustOpen(q,
             QStringLiteral("select count(*) from hy where ") + cardCondition(cardIdMode)
                 + QStringLiteral(" and hy_zt=:a2 and trim(hy_mm)=:a3"),
             {m.number, kUsableMember, PasswordDigest(typed)});
    return q.next() && q.value(0).toInt() == 1;
}

std::optional<QString> levelPlan(const QSqlDatabase& db, const QString& levelCode)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select coalesce(hyjb_Dzfa,'') from hyjb where hyjb_bh=:a1"), {levelCode.trimmed()});
    if (q.size() != 1 || !q.next()) return std::nullopt;
    return q.value(0).toString().trimmed();
}

VoucherCheck checkVoucher(const QSqlDatabase& db, const PaymentTarget& t, const QString& numberText,
                          const QDate& today)
{
    VoucherCheck c;
    const QString number = numberText.trimmed();
    if (number.isEmpty()) {
        c.message = paymentMsg::EnterVoucher;
        return c;
    }
    QSqlQuery q = newQuery(db);
    mustOpen(q,
             QStringLiteral("select 1 from zdfkmxkftemp where zdfkmx_zdh=:a1 and zdfkmx_czy=:a2 and "
                            "trim(zdfkmx_djqh)=:a3"),
             {t.billKey, t.operatorCode, number});
    if (q.next()) {
        c.verdict = VoucherVerdict::InUse;
        c.message = paymentMsg::VoucherInUse;
        return c;
    }
    mustOpen(q, QStringLiteral("select Djqglyxrq,coalesce(Djqglmz,0) from Djqgl where Djqglbh=:a1 and Djqglzt=:a2"),
             {number, QStringLiteral("1")});
    if (q.size() != 1 || !q.next()) {
        c.verdict = VoucherVerdict::Unusable;
        c.message = paymentMsg::VoucherUnusable;
        return c;
    }
    const QDate lastDay = q.value(0).toDate();
    c.faceValue = Money::fromVariant(q.value(1));
    if (!lastDay.isValid() || today > lastDay) {
        c.verdict = VoucherVerdict::Expired;
        c.message = paymentMsg::VoucherExpired;
        return c;
    }
    c.verdict = VoucherVerdict::Usable;
    return c;
}

bool debitStoredValue(QSqlQuery& q, const PaymentTarget& t, int* statements)
{
    // The paying members and what each pays, then one update that lowers a
    // balance only while it covers the payment: a station that commits first
    // leaves the other's update matching no row, never a negative balance.
    const QString paid = QStringLiteral("select trim(zdfkmx_hybh) as card,sum(zdfkmx_fkje) as paid from zdfkmxkftemp "
                                        "where zdfkmx_zdh=:a1 and zdfkmx_czy=:a2 and zdfkmx_fkfs=:a3 "
                                        "group by trim(zdfkmx_hybh)");
    const QStringList params{t.billKey, t.operatorCode, kStoredValueMethod};
    mustOpen(q, QStringLiteral("select count(*) from (") + paid + QStringLiteral(") c"), params);
    const int members = q.next() ? q.value(0).toInt() : 0;
    if (statements) ++*statements;
    if (members == 0) return true;
    mustExec(q,
             QStringLiteral("update hy set hy_kye=hy_kye-c.paid from (") + paid
                 + QStringLiteral(") c where hy.Hy_Bh=c.card and hy.hy_kye>=c.paid"),
             params);
    if (statements) ++*statements;
    return q.numRowsAffected() == members;
}

bool markVouchersUsed(QSqlQuery& q, const PaymentTarget& t, const QDate& today, int* statements)
{
    const QString used = QStringLiteral("select distinct trim(zdfkmx_djqh) from zdfkmxkftemp where zdfkmx_zdh=:a1 and "
                                        "zdfkmx_czy=:a2 and zdfkmx_fkfs=:a3 and trim(zdfkmx_djqh)<>''");
    const QStringList params{t.billKey, t.operatorCode, kVoucherMethod};
    mustOpen(q, QStringLiteral("select count(*) from (") + used + QStringLiteral(") v"), params);
    const int vouchers = q.next() ? q.value(0).toInt() : 0;
    if (statements) ++*statements;
    if (vouchers == 0) return true;
    mustExec(q,
             QStringLiteral("update Djqgl set Djqglzt='2',Djqglsyrq=cast(:a4 as date) where Djqglzt='1' and "
                            "Djqglbh in (")
                 + used + u')',
             params + QStringList{today.toString(QStringLiteral("yyyy-MM-dd"))});
    if (statements) ++*statements;
    return q.numRowsAffected() == vouchers;
}

} // namespace lume::desk::settlement
