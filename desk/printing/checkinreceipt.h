// The check-in receipt the guest signs: ESC/POS bytes for the receipt
// printer, or the variables of the check-in report template.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <optional>
#include <QSqlDatabase>
#include <QString>

#include "desk/printing/billreceipt.h"
#include "desk/printing/receiptsettings.h"

namespace lume::desk::printing {

// One room on the receipt: its number, price per day and planned nights.
struct ReceiptRoom {
    QString room;
    Money price;
    int nights = 0;
};

// What the check-in window shows of the registration just committed, or
// what a stay recorded, for a reprint.
struct CheckInToPrint {
    QString registration;    // khxh: its rooms are read from kfzl_temp
    QString guestName;       // exm
    QString sex;             // exb
    QString idType;          // ezj
    QString idNumber;        // ezjbh
    QString deposit;         // eyj, as typed
    QString voucher;         // efkdh
    QString paymentMethod;   // efkfs
    QString salesManager;    // exsyg
    QString remark;          // ebz
    // A reprint gives the rooms and the arrival it recorded; otherwise the
    // rooms come from the check-in's work rows and the arrival is now.
    std::optional<QList<ReceiptRoom>> rooms;
    QDateTime arrival;
};

// The raw receipt (always one copy). Throws DbError when the rooms cannot be read.
ReceiptJob checkInReceipt(const QSqlDatabase& db, const ReceiptSettings& settings, const CheckInToPrint& checkIn,
                          const QString& operatorCode);

// The report template's variables; the first room's code, price and planned
// nights. Throws DbError.
QMap<QString, QString> checkInReportVariables(const QSqlDatabase& db, const CheckInToPrint& checkIn,
                                              const QString& operatorCode);

} // namespace lume::desk::printing
