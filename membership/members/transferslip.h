// The transfer slip ("转  账  单") with the line the member signs, printed on
// the printer posprint.ini names after the transfer has been committed.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace lume {
class RawPrinter;
}

namespace lume::membership {

struct TransferSlip {
    QString payer, payerName, receiver, receiverName;
    QString amount;   // as typed
    QString operatorCode;
    QDateTime at;
};

// The dashes and the title's indent of a paper code (posFM: 58, 80, 100,
// 120 or 176); nothing for any other code.
struct TransferPaper {
    int dashes = 0;
    int indent = 0;
};
std::optional<TransferPaper> transferPaper(int code);

QByteArray transferSlipBytes(const TransferSlip& slip, const TransferPaper& paper, const QString& title,
                             const QString& closing);

// Whether the operator asked for transfer slips (printbill.ini, section
// "hyzz", key "print"), and keeping each click of the box.
bool transferSlipWanted();
void setTransferSlipWanted(bool wanted);

// Prints the slip with posprint.ini read now; empty when printed, else what to tell.
QString printTransferSlip(const TransferSlip& slip, RawPrinter& printer);

} // namespace lume::membership
