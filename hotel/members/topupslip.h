// The top-up slip ("充  值  单") both programs print on the receipt printer
// after a top-up or a count-card renewal has been committed: raw ESC/POS text
// in GBK.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "foundation/base/money.h"

namespace lume::hotel::members {

struct TopUpSlip {
    QString member, name, level, method;
    bool renewal = false;   // a renewal's slip has no balance and no credited amount
    Money balance;          // on the card after the top-up
    QString paid;           // as typed
    QString credited;       // as shown
    QString operatorCode;
    QDateTime at;
};

// The slip's bytes for paper `width` characters wide, with the receipt
// settings' header and footer lines and `trailingFeeds` line feeds before the cut.
QByteArray topUpSlipBytes(const TopUpSlip& slip, int width, const QString& header, const QString& footer,
                          int trailingFeeds);

} // namespace lume::hotel::members

namespace lume::hotel::members {

// Whether the operator asked for top-up slips (printbill.ini in the program
// folder, section "hycz", key "print" "Y"), and keeping each click of the
// box there at once; both programs share the choice.
bool topUpSlipWanted();
void setTopUpSlipWanted(bool wanted);

} // namespace lume::hotel::members
