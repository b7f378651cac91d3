// What the desk's top-up window reads before it confirms: the member found
// by the swiped or typed card, and the minimum renewal amount of the member's
// count card. The writes are the shared member-money routines.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

#include "foundation/base/money.h"

namespace lume::desk::accounts {

struct TopUpMember {
    QString number, name, level, levelCode, countCard;
    Money balance;
};

// The one member whose name, pinyin initials or number (with `cardIdMode`
// its card id) contains `text`, trimmed; nothing when none or several.
// Throws DbError.
std::optional<TopUpMember> findTopUpMember(const QSqlDatabase& db, const QString& text, bool cardIdMode);
// The same search in a chain, on the head office's connection: its member
// rows carry their level's code and name themselves.
std::optional<TopUpMember> findHeadOfficeTopUpMember(const QSqlDatabase& office, const QString& text,
                                                     bool cardIdMode);

// The minimum renewal amount (Jsjc_kkje) of count-card plan `plan`; nothing
// when there is no such plan or its amount is no amount. Throws DbError.
std::optional<Money> renewalMinimum(const QSqlDatabase& db, const QString& plan);

} // namespace lume::desk::accounts
