// The desk's own side of the guest register (cust): its texts, and what the
// desk counts as still naming a guest it deletes. The register itself is
// hotel/customers.
#pragma once

#include <QSqlDatabase>
#include <QString>

#include "foundation/db/onetransaction.h"

namespace lume::desk::queries {

namespace guestMsg {
inline const QString Caption = QStringLiteral("提示信息");
inline const QString ConfirmBlacklist = QStringLiteral("确定将此宾客加入黑名单吗？");
inline const QString ConfirmDelete = QStringLiteral("确定将此宾客信息删除吗？");
inline const QString ConfirmRelease = QStringLiteral("确定将此宾客移出黑名单吗？");
inline const QString StillRegistered = QStringLiteral("此宾客尚在店或有预订记录，不能删除！");
inline const QString Gone = QStringLiteral("此宾客信息已被删除！");
} // namespace guestMsg

enum class GuestDeletion { Deleted, StillRegistered, Gone };
// Deletes the guest unless an open stay of its registration or a booking
// still names it. Throws DbError when the deletion failed.
GuestDeletion deleteGuest(const QSqlDatabase& db, const QString& key, const BeforeCommit& beforeCommit = {});

} // namespace lume::desk::queries
