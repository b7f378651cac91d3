// A front-desk session for tests: on the test's database, at the work station
// "1001", its operator granted every right the board's actions read and the
// desk's changes check (accounts, agreement units, storage, maintenance).
#pragma once

#include <QSqlDatabase>
#include <memory>

#include "desk/domain/session.h"

namespace lume::test {

inline std::unique_ptr<desk::Session> deskSession(QSqlDatabase db)
{
    auto s = std::make_unique<desk::Session>(db);
    s->connection.siteCode = QStringLiteral("1001");
    for (const char* c : {"kf_ctcz", "kf_xfcz", "kf_skcz", "kf_fwzx", "kf_fzgj", "kf_zwgl", "kf_xydw", "kf_jcgl", "kf_xtwh"})
        s->account.rightFlags.insert(QLatin1String(c), QStringLiteral("2222222222"));
    return s;
}

} // namespace lume::test
