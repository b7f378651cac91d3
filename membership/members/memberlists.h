// The member lists of the membership program: the statements behind the
// member window's list, its level tree, the balance list and the advanced
// query, and the small lists the editor offers (levels, staff, count cards).
#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

#include "foundation/base/money.h"
#include "foundation/db/resultrows.h"

namespace lume::membership {

// A read with its values, bound as :a1, :a2, … in order.
struct ListQuery {
    QString sql;
    QStringList params;
    ResultRows run(const QSqlDatabase& db) const { return readRows(db, sql, params); }
    // The same rows held in the server's reply, for a list that pages them.
    HeldRows held(const QSqlDatabase& db) const { return HeldRows(db, sql, params); }
};

struct MemberSession;

// Where the member lists read: the members of a level the branch knows,
// joined to it; or in a chain the head office's members alone, each with its
// own level name (hy_jb), since the levels are the branch's.
enum class MemberSource { WithLevels, HeadOffice };
MemberSource memberSource(const MemberSession& session);

// Every member with its level, by card number.
ListQuery allMembers(MemberSource source);
// One member with its level (hyjb_mc) and every column, for the editor.
ListQuery memberRow(MemberSource source, const QString& number);
// Members whose name, pinyin initials or card number contain `text` (equal
// it, with `exact`); a blank text lists every member.
ListQuery searchMembers(MemberSource source, const QString& text, bool exact);
// The members of level name `level` (every member when empty), by level and number.
ListQuery membersOfLevel(MemberSource source, const QString& level);
// The members numbered `numbers` (as stored), by number.
ListQuery membersNumbered(MemberSource source, const QStringList& numbers);

// The balance list's range of card balances, in whole yuan.
struct BalanceRange {
    bool on = false;
    QString low = QStringLiteral("0");
    QString high = QStringLiteral("1000");
};
// The bound that is not a whole number: 1 or 2; 0 when both are (or the range is off).
int badBalanceBound(const BalanceRange& range);
// The balance list's search: as searchMembers, within the range while it is on.
ListQuery balanceSearch(MemberSource source, const QString& text, const BalanceRange& range);
// The balance list's level tree: as membersOfLevel, within the range.
ListQuery balanceLevel(MemberSource source, const QString& level, const BalanceRange& range);

// The advanced query's conditions; an empty text or choice adds none.
struct AdvancedConditions {
    QString state, cardType, level, phone, mobile, email, sex, idNumber, address;
    struct Range {
        bool on = false;
        QString low, high;
    };
    Range balance, toppedUp, points, spend, visits;   // numbers
    struct Dates {
        bool on = false;
        QDate low, high;
    };
    Dates opened, birthday, expires;
};
// The query, or nothing when a ticked range holds a text that is not a
// number (`*badField` names it: "balance", "toppedUp", …).
std::optional<ListQuery> advancedQuery(MemberSource source, const AdvancedConditions& c,
                                       QString* badField = nullptr);

// Member levels (hyjb) by code.
struct Level {
    QString code, name;
    Money openingAmount;   // hyjb_je
};
QList<Level> memberLevels(const QSqlDatabase& db);

// Count-card products (jsjc) by code, and the lines of one product (jsjcmx).
struct CountCard {
    QString code, name;
    QString openingAmount;   // Jsjc_kkje as stored
};
QList<CountCard> countCards(const QSqlDatabase& db);
ResultRows countCardLines(const QSqlDatabase& db, const QString& code);

// The staff list (ygxx), read only.
ResultRows staffList(const QSqlDatabase& db);

// The member window's record pages. `from` and `to` are whole days: the
// range ends with the last moment of `to`.
ListQuery topUpSearch(const QString& text, const QDate& from, const QDate& to);
ListQuery transferSearch(const QString& text, const QDate& from, const QDate& to);
// Matched by the member under the new card number.
ListQuery cardChangeSearch(const QString& text, const QDate& from, const QDate& to);
// Count-card balances, of one level code (every level when empty), of card
// numbers containing `text`, of items whose name contains `item`.
ListQuery countBalances(const QString& levelCode, const QString& text, const QString& item);
// The settled bills of members in the business line's bill table (a name
// the code chose), by name, initials and number, or by mobile number only.
ListQuery memberBills(const QString& billTable, const QString& text, bool mobileOnly, const QDate& from, const QDate& to);
// The settled lines of one bill.
ListQuery billLines(const QString& settledLineTable, const QString& billNumber);

// The shared words of the level trees and lists.
inline const QString kAllMembers = QStringLiteral("所有会员");

} // namespace lume::membership
