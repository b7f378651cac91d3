// The register of guests (cust): the guests of a range off and on the
// blacklist, a guest's photo, the blacklist flag, and deleting a guest that
// no registration refers to any more.
#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

#include "foundation/db/onetransaction.h"
#include "foundation/base/dateperiods.h"
#include "foundation/db/resultrows.h"

namespace lume::desk::queries {

namespace guestMsg {
inline const QString Caption = QStringLiteral("提示信息");
inline const QString ConfirmBlacklist = QStringLiteral("确定将此宾客加入黑名单吗？");
inline const QString ConfirmDelete = QStringLiteral("确定将此宾客信息删除吗？");
inline const QString ConfirmRelease = QStringLiteral("确定将此宾客移出黑名单吗？");
inline const QString StillRegistered = QStringLiteral("此宾客仍有入住登记记录，不能删除！");
inline const QString Gone = QStringLiteral("此宾客信息已被删除！");
} // namespace guestMsg

struct GuestFilter {
    DayRange range;
    bool blacklist = false;   // the blacklist page; else every other guest
    QString sex;              // "男", "女"; empty: any
    QString text;             // anywhere in name, ID number, company, phone or address
};
// Newest registration first.
ResultRows guestRecords(const QSqlDatabase& db, const GuestFilter& filter);

// The stored photo bytes; empty when none.
QByteArray guestPhoto(const QSqlDatabase& db, const QString& key);

// Sets the blacklist flag; false when the guest is gone.
bool setBlacklisted(const QSqlDatabase& db, const QString& key, bool on);

enum class GuestDeletion { Deleted, StillRegistered, Gone };
// Deletes the guest unless a stay of its registration still exists; the
// check and the delete run in one transaction under the guest's row lock.
GuestDeletion deleteGuest(const QSqlDatabase& db, const QString& key, const BeforeCommit& beforeCommit = {});

} // namespace lume::desk::queries
