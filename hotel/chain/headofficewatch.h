// What the station keeps of the head office itself: the time limit on its
// commands, and the card debits the branches hold there.
#pragma once

#include <QDateTime>
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <optional>

#include "foundation/base/money.h"
#include "hotel/chain/chainlink.h"

namespace lume::hotel::chain {

// When a head-office command begun now must have ended: the chain's time
// limit (10 seconds; LUME_CHAIN_TIMEOUT_MS sets another), which the station
// keeps itself (foundation/db's ConnectionDeadline), whatever the server does.
QDeadlineTimer headOfficeDeadline();

// A card debit a branch holds at the head office (ChainPending).
struct HeldDebit {
    QString branch, card;
    Money amount;
    QDateTime at;
};
// Every branch's held debits taken before `before` (a debit held longer
// than an operation takes is one whose operation died before its commit,
// or one whose upload waits), by branch, then time; nothing when the head
// office cannot be reached.
std::optional<QList<HeldDebit>> heldDebitsBefore(const ChainSettings& settings, const QString& headOfficeConnection,
                                                 const QDateTime& before);

} // namespace lume::hotel::chain
