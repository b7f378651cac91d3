// The front desk's business rules: the columns of the shared kfxtsz row that
// the desk's settings page shows. The settings program's department options
// own the other columns, so a save updates these and leaves the rest.
#pragma once

#include <QSqlDatabase>
#include <QString>

#include "foundation/db/onetransaction.h"

namespace lume::desk::settings {

struct BusinessRules {
    bool salesManagerAtOpening = false;   // cyxtsz_kt_fws
    bool singleClickOpens = false;        // cyxtsz_kt_click
    bool changeOrderedItems = false;      // cyxtsz_jd_xgsl
    bool roundAmount = false;             // cyxtsz_jz_round
    bool truncateAmount = false;          // cyxtsz_jz_trunc
    int truncateDigit = 0;                // cyxtsz_jz_truncws: 0 units, 1 tens
    bool cleanAfterCheckout = false;      // cyxtsz_jz_ctzt
    bool speakAmount = false;             // cyxtsz_jz_sound
    bool noTypedCardNumbers = false;      // cyxtsz_hy_sk
    bool automaticAudit = false;          // cyxtsz_ys_fs
    QString auditTime = QStringLiteral("00:00:00");   // cyxtsz_ys_sj, "hh:mm:ss"
};

// The row's rules (any value but 0 is yes); the defaults when there is no
// row. Throws DbError.
BusinessRules readBusinessRules(const QSqlDatabase& db);

// Updates the rules' columns of the row in one transaction (the row is
// created with the defaults of the other columns when missing).
WriteOutcome saveBusinessRules(const QSqlDatabase& db, const BusinessRules& rules,
                               const BeforeCommit& beforeCommit = {});

} // namespace lume::desk::settings
