// The open stay of a room as the deposit and room-change windows show it.
#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include "foundation/base/money.h"

namespace lume::desk::checkin {

struct StayView {
    bool found = false;        // exactly one open stay
    QString stayKey;           // ktdjxx_xh
    QString billNumber;        // Ktdjxx_bh: what its payment lines belong to
    QString room;
    QString openedAt;          // Ktdjxx_jdsj, "yyyy-MM-dd HH:mm:ss"
    QString manager;           // Ktdjxx_xsyg
    QString guest;             // Ktdjxx_bkxm
    QString sex;               // Ktdjxx_xb
    QString guestType;         // Ktdjxx_bklx
    Money deposit;             // Ktdjxx_yfk
    QString typeCode;          // Ktdjxx_ctlx
    QString typeName;          // ctlx_mc
    Money typeDeposit;         // Ctlx_yj
    QString history;           // ktdjxx_thfj: the rooms left
    Money price;               // Ktdjxx_dzfj
    QString rateName;          // Ktdjxx_zkblmc
    QString planName;          // Ktdjxx_jffs
    QDateTime newestLine;      // order time of its newest line; invalid without one

    // "客人欠款": nothing while a deposit is held, else what the guest owes.
    Money owed() const { return deposit.fen() > 0 ? Money() : Money::fromFen(-deposit.fen()); }
};

// The room's open stay with its room type. Throws DbError.
StayView loadStayView(const QSqlDatabase& db, const QString& room);

} // namespace lume::desk::checkin
