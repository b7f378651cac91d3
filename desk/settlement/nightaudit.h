// The manual night audit: once per business day across all stations, it
// records the audit date, stamps the open lines not audited yet with it and
// copies them into the audit record.
#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include "foundation/db/onetransaction.h"

namespace lume::desk {
class Session;
}

namespace lume::desk::settlement {

// The one-transaction runner's terms, as this area's writes report them.
using lume::BeforeCommit;
using lume::WriteOutcome;

namespace nightAuditMsg {
inline const QString Caption = QStringLiteral("系统提示");
inline const QString Confirm = QStringLiteral("确定要进行夜审吗？");
inline const QString AlreadyDone = QStringLiteral("今天已做过夜审，不能重复夜审！");
inline const QString Done = QStringLiteral("夜审成功！");
inline const QString Failed = QStringLiteral("夜审失败！");
} // namespace nightAuditMsg

// The audit of `today` in one transaction. The audit dates are read under a
// table lock, so a second station waits for the first one's commit and then
// finds its date: Refused when an audit of today or of a later day exists
// (a clock set back), and nothing is written. Hourly room-charge lines
// (pricing mode "1") are never audited.
// The audit on its own has no operator (an automatic audit runs it).
WriteOutcome runNightAudit(const QSqlDatabase& db, const QDate& today, const BeforeCommit& beforeCommit = {});
// The operator's audit by hand: refused before anything is written, with
// `refusal` saying so, unless the session's operator holds its right.
WriteOutcome runNightAudit(const Session& session, const QDate& today, const BeforeCommit& beforeCommit = {});

// The menu command: asks for confirmation, runs the operator's audit and
// tells how it ended.
void nightAuditCommand(const Session& session, const QDate& today);

} // namespace lume::desk::settlement
