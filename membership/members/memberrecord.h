// A member's record as the member editor writes it: the member row (hy), its
// count-card rows (hyjcmx), its photo (hyzp) and, for a stored-value card
// opened with money, the opening top-up with its payment line, all in one
// transaction. Also the member commands of the member window: delete, report
// of loss and its undo, clearing the card password.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>

#include "foundation/db/onetransaction.h"
#include "hotel/members/membermoney.h"
#include "membership/domain/membersession.h"

namespace lume::membership {

namespace memberMsg {
inline const QString NumberEmpty = QStringLiteral("会员编号不能为空！");
inline const QString NameEmpty = QStringLiteral("会员姓名不能为空！");
inline const QString PasswordsDiffer = QStringLiteral("两次输入的密码不一致辞,请重新输入！");
inline const QString PasswordsDifferOnLeave = QStringLiteral("两次输入的密码不一致,请重新输入！");
inline const QString PasswordLength = QStringLiteral("密码长度为6位,请重新输入！");
inline const QString DiscountCardCounts = QStringLiteral("折扣卡不能选次卡项目！");
inline const QString Exists = QStringLiteral("此会员编号或ID卡内码已存在！请重新编号。");
inline const QString AddFailed = QStringLiteral("添加失败！");
inline const QString ModifyFailed = QStringLiteral("修改失败！");
inline const QString NoMethod = QStringLiteral("请选择收款方式！");
inline const QString Gone = QStringLiteral("此会员已被删除或换卡，请刷新后重试！");
inline const QString CountCardsChanged = QStringLiteral("此会员的计次项目已被修改，请刷新后重试！");
inline const QString NoLevel = QStringLiteral("请先在系统设置中的\"会员相关设置\"中设置会员级别！");
inline const QString AskDelete = QStringLiteral("删除后将不能恢复，真的要删除？");
inline const QString HasBalance = QStringLiteral("此会员卡内还有余额，不能删除！");
inline const QString DeleteFailed = QStringLiteral("删除失败！");
inline const QString StateChanged = QStringLiteral("此会员的状态已被修改，请刷新后重试！");
inline const QString PointsChanged = QStringLiteral("此会员的积分已被修改，请刷新后重试！");
inline const QString PhotoChanged = QStringLiteral("此会员的照片已被修改，请刷新后重试！");
inline const QString AskClearPassword = QStringLiteral("确定置空此会员密码吗？");
inline const QString PasswordCleared = QStringLiteral("密码置空成功！");
inline const QString Caption = QStringLiteral("提示信息");
inline const QString BadPasswordCharacters = QStringLiteral("密码中含有无法识别的字符！");
inline const QString BadPhoto = QStringLiteral("无法读取此图片，请选择BMP或JPG格式的图片文件！");
// In a chain the head office applies the branch's waiting rows to the card
// number they name: the number may not change nor the member go before they
// are uploaded.
inline const QString WaitingUpload =
    QStringLiteral("此会员卡还有未上传到总店的收银或充值记录，请先在前台【连锁监控】中上传后再操作！");
// In a chain the member is saved before its opening top-up is taken.
inline const QString OpeningTopUpFailed = QStringLiteral("会员已保存，但开卡金额未能充值：");
} // namespace memberMsg

inline const QString kDiscountCard = QStringLiteral("折扣卡");
inline const QString kStoredValueCard = QStringLiteral("储值卡");
inline const QString kNoCountCard = QStringLiteral("*");
inline const QString kStateNormal = QStringLiteral("正常");
inline const QString kStateLost = QStringLiteral("挂失");

// What the editor holds, as typed.
struct MemberDraft {
    QString number, name, sex, cardType, level, levelCode, state, chipId;
    QString password, confirmation;
    QString idType, idNumber, email, phone, mobile, adviser, adviserCode, introducer, address, remark;
    QDate opened, expires, birthday;
    QString amount = QStringLiteral("0");   // the amount/points field
    QString countCard = kNoCountCard;       // jsjc_bh
    QByteArray photo;                       // empty: no picture
    QString method;                         // how an opening balance is paid
    QString loadedState;                    // hy_zt when the editor opened a member (modify)
    QString loadedPoints;                   // hy_jf when the editor opened a member (modify)
    std::optional<QByteArray> loadedPhoto;  // the photo's bytes then, empty: none (modify)
};

// The outcome of a save or a command; `message` is told when not empty,
// `focus` names the field to correct.
struct SaveResult {
    bool saved = false;
    QString message;
    QString focus;
};

// Whether a password pair may be left as it is: empty, or equal, made of
// characters GBK can represent (the digest is taken of GBK bytes, where any
// other character would become "?") and six GBK bytes long; else the message
// to tell.
QString passwordPairProblem(const QString& password, const QString& confirmation);

// The largest photo stored: twice the editor's picture frame, so the photo
// stays sharp there.
inline constexpr int kPhotoWidth = 240;
inline constexpr int kPhotoHeight = 300;
// A photo as a member keeps it: of a JPEG or bitmap picture the program can
// show, the picture as JPEG, scaled down to fit kPhotoWidth x kPhotoHeight; empty
// bytes stay empty (no photo). Anything else: `message` says why not.
struct PhotoCheck {
    QByteArray bytes;
    QString message;
};
PhotoCheck acceptedPhoto(const QByteArray& bytes);

// Adds the member (the add right), its count-card rows, its photo and the
// opening top-up. In a chain the opening top-up follows the member's add as
// a top-up of its own, uploaded at once: saved, with `message` telling when
// it failed or waits for the upload.
// `beforeCommit` runs after the last statement (tests throw or hold there).
SaveResult addMember(const MemberSession& s, const MemberDraft& d, const BeforeCommit& beforeCommit = {});
// Writes the changed fields of member `d.number` (the modify right); with `countCardOpen` (the
// member had no count-card rows and a stored-value card) also the chosen
// count card; a picture replaces the member's photos, unless it is the one
// loaded (nothing is written then) or the member's photo is no longer the
// one loaded (refused, as a state or points changed meanwhile).
SaveResult changeMember(const MemberSession& s, const MemberDraft& d, bool countCardOpen,
                        const BeforeCommit& beforeCommit = {});

// The member's photo bytes, empty when it has none. Throws DbError.
QByteArray memberPhoto(const QSqlDatabase& db, const QString& number);

// Deletes member `number`, its count-card rows and its photo, unless its card
// still holds a balance.
SaveResult deleteMember(const MemberSession& s, const QString& number, const BeforeCommit& beforeCommit = {});
// Reports the card lost (from "正常") or undoes it (from any other state),
// when the member is still in `shownState`; the new state in `*newState`.
SaveResult toggleLoss(const MemberSession& s, const QString& number, const QString& shownState,
                      QString* newState = nullptr);
// Clears the card password (the operator needs the password right) and logs it.
SaveResult clearPassword(const MemberSession& s, const QString& number);

// The money commands of the member window, each refused ("您无此操作权限！")
// unless the operator holds its right (top-up and renewal: 充值; transfer;
// password; card change), then the shared member-money rule on the main
// connection. In a chain a top-up is written at the branch for the head
// office's member and uploaded, and a renewal is refused
// (hotel::members::moneyMsg::ChainCountCards).
hotel::members::MoneyResult topUp(const MemberSession& s, const hotel::members::TopUpRequest& request);
hotel::members::MoneyResult renewCountCard(const MemberSession& s, const hotel::members::RenewalRequest& request);
hotel::members::MoneyResult transfer(const MemberSession& s, const hotel::members::TransferRequest& request,
                                     const BeforeCommit& beforeCommit = {});
hotel::members::MoneyResult changePassword(const MemberSession& s, const QString& number, const QString& oldPassword,
                                           const QString& newPassword, const QString& confirmation);
hotel::members::MoneyResult changeCard(const MemberSession& s, const hotel::members::CardChangeRequest& request);

} // namespace lume::membership
