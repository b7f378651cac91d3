// Writing members: the editor's add and modify, delete, loss, password reset.
#include "membership/members/memberrecord.h"

#include <QBuffer>
#include <functional>
#include <QImage>
#include <QImageReader>
#include <QSqlQuery>
#include <QVariant>

#include "foundation/auth/passworddigest.h"
#include "foundation/base/clock.h"
#include "foundation/base/gbk.h"
#include "foundation/base/money.h"
#include "foundation/base/pinyin.h"
#include "foundation/base/typedtext.h"
#include "foundation/db/connectiondeadline.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/failuremessage.h"
#include "foundation/db/onetransaction.h"
#include "foundation/db/routines.h"
#include "hotel/chain/headofficewatch.h"
#include "hotel/edits/references.h"
#include "hotel/members/memberlookup.h"
#include "hotel/members/topups.h"
#include "hotel/numbering/numbers.h"
#include "membership/members/memberlists.h"

namespace lume::membership {

namespace {

const QString kProgram = QStringLiteral("Cardlume");

// In a chain the main connection is the head office's: a change asks it
// first and then ends, the two within one time limit of the chain, kept by
// the station whatever the server does (a server process that stopped
// answering, or a member row held there, fails it as a lost connection,
// told in the chain's words). False: out of reach, nothing asked.
bool reachMain(std::optional<ConnectionDeadline>& limit, const MemberSession& s)
{
    const QDeadlineTimer deadline = hotel::chain::headOfficeDeadline();
    if (!mainReachable(s, deadline)) return false;
    if (s.chain.on()) limit.emplace(s.db, deadline);
    return true;
}

QString blankWhenEmpty(const QString& typed)
{
    const QString t = typed.trimmed();
    return t.isEmpty() ? QStringLiteral(" ") : t;
}

QString dateText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

QString initialsOf(const QString& name)
{
    return QString::fromLatin1(GetPinyinCode(gbk::encode(name.trimmed()), 0, 50));
}

bool isStoredValue(const MemberDraft& d) { return d.cardType == kStoredValueCard; }

// The fields both saves write, as :a1…:a29 in the order of the member's columns.
QStringList columnValues(const MemberDraft& d, const QString& number, const QString& chipId, const QString& operatorCode,
                         Money amount)
{
    return {number,
            d.name.trimmed(),
            d.sex,
            d.cardType,
            isStoredValue(d) ? QStringLiteral("cz") : QStringLiteral("zk"),
            d.level,
            d.levelCode,
            d.state,
            amount.toString(),
            dateText(d.opened),
            dateText(d.expires),
            chipId,
            hotel::members::storedCardPassword(d.password),
            d.idType.trimmed(),
            blankWhenEmpty(d.idNumber),
            dateText(d.birthday),
            blankWhenEmpty(d.email),
            blankWhenEmpty(d.phone),
            blankWhenEmpty(d.mobile),
            blankWhenEmpty(d.adviser),
            blankWhenEmpty(d.introducer),
            blankWhenEmpty(d.address),
            blankWhenEmpty(d.remark),
            QStringLiteral("0"),   // the balance comes with the opening top-up
            QStringLiteral("0"),
            initialsOf(d.name),
            operatorCode,
            blankWhenEmpty(d.adviserCode),
            d.countCard.isEmpty() ? kNoCountCard : d.countCard};
}

void insertCountCardRows(QSqlQuery& q, const QSqlDatabase& db, const QString& number, const QString& product)
{
    const ResultRows lines = countCardLines(db, product);
    const QString today = dateText(Clock::today());
    for (int i = 0; i < lines.size(); ++i) {
        mustExec(q,
                 QStringLiteral("insert into hyjcmx(hyjcmx_bh,hyjcmx_hybh,hyjcmx_xmbm,hyjcmx_xmmc,hyjcmx_total,"
                                "hyjcmx_bccs,hyjcmx_YNcx,hyjcmx_scrq,hyjcmx_bcrq) "
                                " values(:a1,:a2,:a3,:a4,:a5,:a6,:a7,:a8,:a9)"),
                 {NewId(db), number, lines.text(i, QStringLiteral("jsjcmx_cpbh")),
                  lines.text(i, QStringLiteral("jsjcmx_cpmc")), QStringLiteral("0"), QStringLiteral("0"),
                  QStringLiteral("Y"), today, today});
    }
}

void replacePhoto(QSqlQuery& q, const QString& number, const QByteArray& photo)
{
    mustExec(q, QStringLiteral("delete from hyzp where hyzp_bh=:a1"), {number});
    q.prepare(QStringLiteral("insert into hyzp(hyzp_bh,hyzp_zp)values(:a1,:a2)"));
    q.bindValue(QStringLiteral(":a1"), number);
    q.bindValue(QStringLiteral(":a2"), photo);
    if (!q.exec()) throw queryError(q);
}

// The typed texts against the member's columns (hy), as they are written.
TypedTextProblem typedTextProblem(const MemberDraft& d)
{
    const auto t = [](const char* caption, const QString& text, int maxChars, const char* field,
                      TypedCharset charset = TypedCharset::GbkLine) {
        return TypedText{QString::fromUtf8(caption), text.trimmed(), maxChars, QLatin1String(field), charset};
    };
    return checkTypedTexts({t("会员编号", d.number, 30, "ebh"), t("会员名称", d.name, 50, "emc", TypedCharset::PersonName),
                            t("ID卡内码", d.chipId, 50, "eid"), t("卡内密码", d.password, 0, "emm"),
                            t("证件类型", d.idType, 20, "ezjlx"), t("证件编号", d.idNumber, 50, "ezjbh"), t("电子信箱", d.email, 100, "eemail"),
                            t("固定电话", d.phone, 30, "edh"), t("手机号码", d.mobile, 30, "esj"),
                            t("会籍顾问", d.adviser, 50, "egw"), t("介绍人", d.introducer, 50, "ejsr"),
                            t("联系地址", d.address, 255, "edz"), t("备注信息", d.remark, 255, "ebz")});
}

// The checks of both saves before anything is written; the photo as stored.
std::optional<SaveResult> draftProblem(const MemberDraft& d, const QString& amountCaption, Money* amount,
                                       QByteArray* photo)
{
    if (d.number.trimmed().isEmpty()) return SaveResult{false, memberMsg::NumberEmpty, QStringLiteral("ebh")};
    if (d.name.trimmed().isEmpty()) return SaveResult{false, memberMsg::NameEmpty, QStringLiteral("emc")};
    if (const TypedTextProblem p = typedTextProblem(d); !p.ok()) return SaveResult{false, p.message, p.field};
    if (d.password.trimmed() != d.confirmation.trimmed())
        return SaveResult{false, memberMsg::PasswordsDiffer, QStringLiteral("emm")};
    if (!passwordEncodable(d.password.trimmed()))
        return SaveResult{false, memberMsg::BadPasswordCharacters, QStringLiteral("emm")};
    const PhotoCheck picture = acceptedPhoto(d.photo);
    if (!picture.message.isEmpty()) return SaveResult{false, picture.message, QStringLiteral("Image1")};
    *photo = picture.bytes;
    if (!isStoredValue(d) && d.countCard != kNoCountCard && !d.countCard.isEmpty())
        return SaveResult{false, memberMsg::DiscountCardCounts, QString()};
    // a blank field is none; the caption is the field's: the opening amount
    // of a new member shows under "会员积分", a member's points under "累计积分"
    const TypedTextProblem p = checkTypedAmount(
        TypedAmount{amountCaption, d.amount, QStringLiteral("eje"), false, false, 2}, amount);
    if (!p.ok()) return SaveResult{false, p.message, p.field};
    return std::nullopt;
}

// In a chain: whether a row of either upload queue still names `card` (a
// bill or repayment paid or settled with it, a top-up of it). Throws DbError.
bool cardWaitsForUpload(const MemberSession& s, const QString& card)
{
    if (!s.chain.on()) return false;
    QSqlQuery q = newQuery(s.local);
    mustOpen(q,
             QStringLiteral("select exists(select 1 from VirtualActionkf v where "
                            "exists(select 1 from zdjlkf where zdjl_zdh=v.VA_zdh and trim(zdjl_hybh)=:a1) "
                            "or exists(select 1 from zdfkmxkf where zdfkmx_zdh=v.VA_zdh and trim(zdfkmx_hybh)=:a1)) "
                            "or exists(select 1 from hycz where trim(hycz_bh)=:a1 and hycz_id in "
                            "(select VA_zdh from VirtualActionkf union all select VA_zdh from VirtualAction))"),
             {card.trimmed()});
    return q.next() && q.value(0).toBool();
}

} // namespace

QString passwordPairProblem(const QString& password, const QString& confirmation)
{
    if (password.isEmpty() && confirmation.isEmpty()) return {};
    if (password != confirmation) return memberMsg::PasswordsDifferOnLeave;
    if (!passwordEncodable(password)) return memberMsg::BadPasswordCharacters;
    if (gbk::encode(password).size() != 6) return memberMsg::PasswordLength;
    return {};
}

PhotoCheck acceptedPhoto(const QByteArray& bytes)
{
    if (bytes.isEmpty()) return {};
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // Only what the editor can show again: JPEG, or a bitmap.
    const QByteArray format = reader.format();
    if (format != "jpeg" && format != "bmp") return {{}, memberMsg::BadPhoto};
    const QImage image = reader.read();
    if (image.isNull()) return {{}, memberMsg::BadPhoto};
    // The picture is stored as this program writes it, never the file's own
    // bytes: whatever a file carries after its picture is not kept.
    const QImage scaled = image.width() <= kPhotoWidth && image.height() <= kPhotoHeight
                              ? image
                              : image.scaled(kPhotoWidth, kPhotoHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    if (!scaled.save(&out, "JPG", 90)) return {{}, memberMsg::BadPhoto};
    return {jpeg, {}};
}

namespace {

// Every row the member names (level, consultant, count card) and its count
// lines name (items), held until the commit; false with the refusal when one
// was deleted meanwhile. In a chain the member is written at the head office
// and the rows it names are the branch's: no lock spans the two databases.
bool memberNamesHeld(QSqlQuery& q, const QString& number, QString* refusal)
{
    *refusal = hotel::edits::namedRowGone(q, QStringLiteral("hy"), QStringLiteral("hy_bh"), number);
    if (refusal->isEmpty())
        *refusal = hotel::edits::namedRowGone(q, QStringLiteral("hyjcmx"), QStringLiteral("hyjcmx_hybh"), number);
    return refusal->isEmpty();
}

} // namespace

SaveResult addMember(const MemberSession& s, const MemberDraft& d, const BeforeCommit& beforeCommit)
{
    if (!s.granted(right::Add)) return {false, kNoRight, {}};
    Money amount;
    QByteArray photo;
    if (auto problem = draftProblem(d, QStringLiteral("会员积分"), &amount, &photo)) return *problem;
    const bool openingTopUp = isStoredValue(d) && amount > Money();
    if (openingTopUp && d.method.trimmed().isEmpty())
        return {false, memberMsg::NoMethod, QStringLiteral("cfkfs")};
    const QString number = d.number.trimmed();
    const QString chipId = d.chipId.trimmed().isEmpty() ? kNoCountCard : d.chipId.trimmed();
    std::optional<ConnectionDeadline> limit;
    if (!reachMain(limit, s)) return {false, hotel::chain::chainMsg::Disconnected, {}};
    // In a chain the money is taken at the branch, as every top-up is: the
    // member is added at the head office first, the top-up follows.
    const bool topUpHere = openingTopUp && !s.chain.on();
    bool exists = false;
    QString refusal;
    const WriteOutcome out = runInOneTransaction(s.db, "member add", [&](QSqlQuery& q) {
        // Two stations adding the same card number or chip id wait for each
        // other here, so the check below holds until the commit.
        mustOpen(q, QStringLiteral("select pg_advisory_xact_lock(hashtext('hy:'||upper(:a1)))"), {number});
        if (chipId != kNoCountCard)
            mustOpen(q, QStringLiteral("select pg_advisory_xact_lock(hashtext('hy_id:'||:a1))"), {chipId});
        QString sql = QStringLiteral("select hy_bh from hy where upper(hy_bh)=upper(:a1)");
        QStringList params{number};
        if (chipId != kNoCountCard) {
            sql += QStringLiteral(" or hy_id=:a2");
            params << chipId;
        }
        mustOpen(q, sql, params);
        if (q.next()) {
            exists = true;
            return false;
        }
        mustExec(q,
                 QStringLiteral("insert into hy(hy_bh,hy_mc,hy_xb,hy_lx,hy_lxbh,hy_jb,hy_jbbh,hy_zt,hy_jf,hy_bate,"
                                "hy_edate,hy_id,hy_mm,hy_zjlx,hy_zjbh,hy_sr,hy_email,hy_dh,hy_sj,hy_gw,hy_jsr,hy_dz,"
                                "hy_bz,hy_kye,hy_ljcz,hy_jp,hy_name,hy_gwbh,hy_ckbh)"
                                "values(:a1,:a2,:a3,:a4,:a5,:a6,:a7,:a8,:a9,:a10,:a11,:a12,:a13,:a14,:a15,:a16,:a17,"
                                ":a18,:a19,:a20,:a21,:a22,:a23,:a24,:a25,:a26,:a27,:a28,:a29)"),
                 columnValues(d, number, chipId, s.operatorCode, amount));
        if (d.countCard != kNoCountCard && !d.countCard.isEmpty()) insertCountCardRows(q, s.db, number, d.countCard);
        if (!photo.isEmpty()) replacePhoto(q, number, photo);
        if (!s.chain.on() && !memberNamesHeld(q, number, &refusal)) return false;
        if (topUpHere) {
            hotel::members::TopUp t;
            t.member = number;
            t.memberName = d.name.trimmed();
            t.level = d.level;
            t.levelCode = d.levelCode;
            t.paid = amount;
            t.credited = amount;
            t.method = d.method.trimmed();
            t.operatorCode = s.operatorCode;
            t.at = Clock::now();
            t.paymentTable = s.line.paymentTable;
            hotel::members::recordTopUp(s.db, t);
        }
        return true;
    }, beforeCommit);
    if (exists) return {false, memberMsg::Exists, QStringLiteral("ebh")};
    if (!refusal.isEmpty()) return {false, refusal, {}};
    if (!out.ok()) return {false, mainFailure(s, out.error, memberMsg::AddFailed), {}};
    if (!openingTopUp || topUpHere) return {true, {}, {}};
    const hotel::members::MoneyResult t = topUp(
        s, hotel::members::TopUpRequest{number, amount, amount, d.method.trimmed(), s.operatorCode, s.line.paymentTable,
                                        Clock::now(), topUpQueue(s)});
    if (!t.done) return {true, memberMsg::OpeningTopUpFailed + t.message, {}};
    if (hotel::chain::uploadChainAction(topUpUpload(s), t.id) != hotel::chain::Uploaded)
        return {true, kTopUpNotUploaded, {}};
    return {true, {}, {}};
}

SaveResult changeMember(const MemberSession& s, const MemberDraft& d, bool countCardOpen,
                        const BeforeCommit& beforeCommit)
{
    if (!s.granted(right::Modify)) return {false, kNoRight, {}};
    Money amount;
    QByteArray photo;
    if (auto problem = draftProblem(d, QStringLiteral("累计积分"), &amount, &photo)) return *problem;
    const QString number = d.number.trimmed();
    const bool addsCountCard = countCardOpen && d.countCard != kNoCountCard && !d.countCard.isEmpty();
    std::optional<ConnectionDeadline> limit;
    if (!reachMain(limit, s)) return {false, hotel::chain::chainMsg::Disconnected, {}};
    QString refusal;
    const WriteOutcome out = runInOneTransaction(s.db, "member change", [&](QSqlQuery& q) {
        mustOpen(q, QStringLiteral("select hy_lxbh,hy_zt,coalesce(hy_jf,0) from hy where hy_bh=:a1 for update"), {number});
        if (!q.next()) {
            refusal = memberMsg::Gone;
            return false;
        }
        // A loss reported by another station since the editor opened must
        // not be undone by writing back the state it showed.
        if (!d.loadedState.isNull() && q.value(1).toString() != d.loadedState) {
            refusal = memberMsg::StateChanged;
            return false;
        }
        // The points are written as the editor shows them: points the front
        // desk credited since it opened must not be overwritten unseen.
        if (!d.loadedPoints.isNull() && Money::fromVariant(q.value(2)) != Money::parse(d.loadedPoints.trimmed())) {
            refusal = memberMsg::PointsChanged;
            return false;
        }
        if (countCardOpen) {
            // The count-card page was offered for a stored-value card without
            // count-card rows: that must still be so.
            const bool storedValue = q.value(0).toString().trimmed() == QStringLiteral("cz");
            q.finish();
            mustOpen(q, QStringLiteral("select count(*) from hyjcmx where hyjcmx_hybh=:a1"), {number});
            if (!storedValue || !q.next() || q.value(0).toInt() != 0) {
                refusal = memberMsg::CountCardsChanged;
                return false;
            }
        }
        // A photo another station saved since the editor opened is not
        // replaced unseen; one the editor left as it was is not written.
        const bool writesPhoto = !photo.isEmpty() && !(d.loadedPhoto && d.photo == *d.loadedPhoto);
        if (writesPhoto && d.loadedPhoto) {
            q.finish();
            mustOpen(q, QStringLiteral("select hyzp_zp from hyzp where hyzp_bh=:a1"), {number});
            if ((q.next() ? q.value(0).toByteArray() : QByteArray()) != *d.loadedPhoto) {
                refusal = memberMsg::PhotoChanged;
                return false;
            }
        }
        const QStringList v = columnValues(d, number, d.chipId.trimmed().isEmpty() ? kNoCountCard : d.chipId.trimmed(),
                                           s.operatorCode, amount);
        // The columns a change may touch, by their place in the insert's list:
        // never the card type, opening date, password, balance or creator.
        QList<int> places = {2, 3, 6, 7, 8, 9, 11, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 26, 28};
        if (countCardOpen) places << 29;
        static const QStringList columns = {
            "hy_bh",   "hy_mc",   "hy_xb",   "hy_lx",   "hy_lxbh", "hy_jb",  "hy_jbbh", "hy_zt",   "hy_jf",   "hy_bate",
            "hy_edate", "hy_id",  "hy_mm",   "hy_zjlx", "hy_zjbh", "hy_sr",  "hy_email", "hy_dh",  "hy_sj",   "hy_gw",
            "hy_jsr",  "hy_dz",   "hy_bz",   "hy_kye",  "hy_ljcz", "hy_jp",  "hy_name", "hy_gwbh", "hy_ckbh"};
        QStringList sets;
        QStringList params;
        for (int place : places) {
            params << v.at(place - 1);
            sets << columns.at(place - 1) + QStringLiteral("=:a%1").arg(params.size());
        }
        params << number;
        mustExec(q, QStringLiteral("update hy set ") + sets.join(u',') + QStringLiteral(" where hy_bh=:a%1").arg(params.size()),
                 params);
        if (addsCountCard) insertCountCardRows(q, s.db, number, d.countCard);
        if (writesPhoto) replacePhoto(q, number, photo);
        return s.chain.on() || memberNamesHeld(q, number, &refusal);
    }, beforeCommit);
    if (out.ok()) return {true, {}, {}};
    if (!refusal.isEmpty()) return {false, refusal, {}};
    return {false, mainFailure(s, out.error, memberMsg::ModifyFailed), {}};
}

QByteArray memberPhoto(const QSqlDatabase& db, const QString& number)
{
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select hyzp_zp from hyzp where hyzp_bh=:a1"), {number.trimmed()});
    return q.next() ? q.value(0).toByteArray() : QByteArray();
}

SaveResult deleteMember(const MemberSession& s, const QString& number, const BeforeCommit& beforeCommit)
{
    if (!s.granted(right::Delete)) return {false, kNoRight, {}};
    std::optional<ConnectionDeadline> limit;
    if (!reachMain(limit, s)) return {false, hotel::chain::chainMsg::Disconnected, {}};
    try {
        if (cardWaitsForUpload(s, number)) return {false, memberMsg::WaitingUpload, {}};
    } catch (const DbError& e) {
        return {false, failureMessage(e, kReadFailed), {}};
    }
    QString refusal;
    const WriteOutcome out = runInOneTransaction(s.db, "member deletion", [&](QSqlQuery& q) {
        mustOpen(q, QStringLiteral("select coalesce(hy_kye,0) from hy where hy_bh=:a1 for update"), {number});
        if (!q.next()) {
            refusal = memberMsg::Gone;
            return false;
        }
        // Money on the card belongs to the guest: it must be paid out or
        // spent before the card goes.
        if (Money::fromVariant(q.value(0)) != Money()) {
            refusal = memberMsg::HasBalance;
            return false;
        }
        // in a chain's head office: a branch's held debit is applied to this member
        if (hotel::members::branchDebitHeld(q, number)) {
            refusal = hotel::members::moneyMsg::BranchDebitWaiting;
            return false;
        }
        refusal = hotel::edits::stillNamed(q, QStringLiteral("hy"), QStringLiteral("hy_bh"), number);
        if (!refusal.isEmpty()) return false;
        mustExec(q, QStringLiteral("delete from hyjcmx where hyjcmx_hybh=:a1"), {number});
        // The next member given this card number must not show this one's face.
        mustExec(q, QStringLiteral("delete from hyzp where hyzp_bh=:a1"), {number});
        mustExec(q, QStringLiteral("delete from hy where hy_bh=:a1"), {number});
        return true;
    }, beforeCommit);
    if (out.ok()) return {true, {}, {}};
    if (!refusal.isEmpty()) return {false, refusal, {}};
    return {false, mainFailure(s, out.error, memberMsg::DeleteFailed), {}};
}

SaveResult toggleLoss(const MemberSession& s, const QString& number, const QString& shownState, QString* newState)
{
    if (!s.granted(right::Loss)) return {false, kNoRight, {}};
    const QString next = shownState == kStateNormal ? kStateLost : kStateNormal;
    std::optional<ConnectionDeadline> limit;
    if (!reachMain(limit, s)) return {false, hotel::chain::chainMsg::Disconnected, {}};
    bool changed = false;
    const WriteOutcome out = runInOneTransaction(s.db, "member loss", [&](QSqlQuery& q) {
        mustExec(q, QStringLiteral("update hy set hy_zt=:a1 where hy_bh=:a2 and hy_zt=:a3"), {next, number, shownState});
        changed = q.numRowsAffected() == 1;
        return changed;
    });
    if (out.ok()) {
        if (newState) *newState = next;
        return {true, {}, {}};
    }
    if (out.result == WriteOutcome::Refused) return {false, memberMsg::StateChanged, {}};
    return {false, mainFailure(s, out.error, kChangeFailed), {}};
}

SaveResult clearPassword(const MemberSession& s, const QString& number)
{
    if (!s.granted(right::Password)) return {false, kNoRight, {}};
    std::optional<ConnectionDeadline> limit;
    if (!reachMain(limit, s)) return {false, hotel::chain::chainMsg::Disconnected, {}};
    const WriteOutcome out = runInOneTransaction(s.db, "member password reset", [&](QSqlQuery& q) {
        mustExec(q, QStringLiteral("update hy set hy_mm=:a1 where hy_bh=:a2"),
                 {hotel::members::storedCardPassword(QString()), number});
        if (q.numRowsAffected() != 1) return false;
        WriteLog(q, s.operatorCode, QStringLiteral("置空密码"), QString(), kProgram,
                 QStringLiteral("置空会员卡密码：") + number, QStringLiteral("N"));
        return true;
    });
    if (out.ok()) return {true, memberMsg::PasswordCleared, {}};
    if (out.result == WriteOutcome::Refused) return {false, memberMsg::Gone, {}};
    return {false, mainFailure(s, out.error, kChangeFailed), {}};
}

namespace {

hotel::members::MoneyResult refusedWith(const QString& message)
{
    hotel::members::MoneyResult r;
    r.message = message;
    return r;
}

// A money change made on the main connection: asked of it first, and a lost
// head office told in the chain's words.
hotel::members::MoneyResult onMain(const MemberSession& s,
                                   const std::function<hotel::members::MoneyResult()>& change)
{
    std::optional<ConnectionDeadline> limit;
    if (!reachMain(limit, s)) return refusedWith(hotel::chain::chainMsg::Disconnected);
    hotel::members::MoneyResult r = change();
    if (!r.done && r.message == kServerUnreachable) r.message = mainFailure(s, r.message, r.message);
    return r;
}

} // namespace

hotel::members::MoneyResult topUp(const MemberSession& s, const hotel::members::TopUpRequest& request)
{
    if (!s.granted(right::TopUp)) return refusedWith(kNoRight);
    // In a chain the top-up is written at the branch and uploaded; the member
    // it is for, its card and state are the head office's (the main
    // connection), which decides on it: out of its reach the top-up stops.
    return hotel::members::topUpAtStation(s.local, request);
}

hotel::members::MoneyResult renewCountCard(const MemberSession& s, const hotel::members::RenewalRequest& request)
{
    if (!s.granted(right::TopUp)) return refusedWith(kNoRight);
    return hotel::members::renewCountCard(s.db, s.chain, request);
}

hotel::members::MoneyResult transfer(const MemberSession& s, const hotel::members::TransferRequest& request,
                                     const BeforeCommit& beforeCommit)
{
    if (!s.granted(right::Transfer)) return refusedWith(kNoRight);
    return onMain(s, [&] {
        hotel::members::TransferRequest r = request;
        if (s.chain.on()) {
            // what the branch took from the card and has not uploaded yet is
            // spent, though the head office's balance still holds it
            try {
                QSqlQuery q = newQuery(s.local);
                hotel::chain::waitingDebits(q, request.payer, &r.reserved);
            } catch (const DbError& e) {
                return refusedWith(failureMessage(e, kReadFailed));
            }
        }
        return hotel::members::transferBalance(s.db, r, beforeCommit);
    });
}

hotel::members::MoneyResult changePassword(const MemberSession& s, const QString& number, const QString& oldPassword,
                                           const QString& newPassword, const QString& confirmation)
{
    if (!s.granted(right::Password)) return refusedWith(kNoRight);
    return onMain(s, [&] {
        return hotel::members::changeCardPassword(s.db, number, oldPassword, newPassword, confirmation);
    });
}

hotel::members::MoneyResult changeCard(const MemberSession& s, const hotel::members::CardChangeRequest& request)
{
    if (!s.granted(right::CardChange)) return refusedWith(kNoRight);
    return onMain(s, [&] {
        try {
            if (cardWaitsForUpload(s, request.oldNumber)) return refusedWith(memberMsg::WaitingUpload);
        } catch (const DbError& e) {
            return refusedWith(failureMessage(e, kReadFailed));
        }
        return hotel::members::changeCard(s.db, request);
    });
}

} // namespace lume::membership
