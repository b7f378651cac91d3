// Finding a member (hy) by its card number or card id, the usable-state
// check, the card password's digest check and the member lists of the find
// panels. Every program that takes a member card reads members through here.
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

#include "foundation/base/money.h"
#include "hotel/members/rules/cardstate.h"

namespace lume::hotel::members {

// hy_lxbh of a stored-value card; every other type is a discount card.
inline const QString kStoredValueCardType = QStringLiteral("cz");

// A member as a payment reads it (hy).
struct Member {
    QString number;        // Hy_Bh
    QString name;          // hy_mc
    QString cardType;      // hy_lxbh: "cz" stored value, else a discount card
    QString level;         // hy_jb
    QString levelCode;     // hy_jbbh
    Money balance;         // hy_kye
    bool hasPassword = false;
    bool storedValue() const { return cardType.trimmed() == kStoredValueCardType; }
};

// The one usable member whose number (or, with `cardIdMode`, card id) is
// `card`, trimmed; with `storedValueOnly` only a stored-value card. Nothing
// when none or several. Throws DbError.
std::optional<Member> findMember(const QSqlDatabase& db, const QString& card, bool storedValueOnly,
                                 bool cardIdMode);

// Whether `password` (trimmed) is the member's: its digest is compared in
// the database, never read back. A member without a password matches
// anything. Throws DbError.
bool memberPasswordMatches(const QSqlDatabase& db, const Member& member, const QString& password, bool cardIdMode);

// What hy_mm stores for a typed card password: the digest of the trimmed
// text, or a single blank for none.
QString storedCardPassword(const QString& typed);

// A member by its number in any state, compared without regard to case.
struct MemberStanding {
    QString number;   // hy_bh as stored
    QString name;     // hy_mc
    QString state;    // hy_zt as stored
    bool usable() const { return state.trimmed() == kUsableState; }
};
// Nothing when no member has the number. Throws DbError.
std::optional<MemberStanding> memberStanding(const QSqlDatabase& db, const QString& number);

// A member a find panel lists.
struct MemberListing {
    QString number, name, sex;
};
// How a find panel matches its text.
struct MemberSearch {
    bool ignoreCase = false;        // ilike in place of like
    bool byCardId = true;           // the card id (hy_id) is searched too
    bool everyStateWhenBlank = true;   // a blank text lists members in every state
};
// Usable members whose number, name, pinyin initials (or card id) contain
// `text`; a blank text lists every member (or only usable ones). Throws DbError.
QList<MemberListing> searchMembers(const QSqlDatabase& db, const QString& text, const MemberSearch& how = {});

// The discount plan of member level `levelCode` (hyjb_Dzfa), empty when it
// has none; nothing when the level is unknown. Throws DbError.
std::optional<QString> levelPlan(const QSqlDatabase& db, const QString& levelCode);

} // namespace lume::hotel::members
