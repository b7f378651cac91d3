// The check-in receipt.
#include "desk/printing/checkinreceipt.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "desk/domain/worktables.h"
#include "foundation/base/clock.h"
#include "foundation/base/gbk.h"
#include "foundation/db/datacontrol.h"

namespace lume::desk::printing {

namespace {

using RegisteredRoom = ReceiptRoom;

// Prepares a check-in for print, either as receipt bytes or as variables for a designed report.
// Both get their rooms here: the list handed in with the check-in wins, even when empty, and
// otherwise the work table is read by registration number. The order of the rooms matters, because
// the report shows only the first.
QList<RegisteredRoom> registeredRooms(const QSqlDatabase& db, const CheckInToPrint& c)
{
    if (c.rooms) return *c.rooms;
    const QString registration = c.registration;
    QSqlQuery q = newQuery(db);
    mustOpen(q, QStringLiteral("select * from kfzl_temp where kfzl_khbh=:a1 ") + registrationRoomOrder(), {registration});
    QList<RegisteredRoom> out;
    // A nights text that is not a number becomes 0.
    while (q.next())
        out << RegisteredRoom{fieldText(q, QStringLiteral("kfzl_fjh")),
                              Money::fromVariant(q.value(q.record().indexOf(QStringLiteral("kfzl_zkfj")))),
                              fieldText(q, QStringLiteral("kfzl_ts")).toInt()};
    return out;
}

} // namespace

ReceiptJob checkInReceipt(const QSqlDatabase& db, const ReceiptSettings& s, const CheckInToPrint& c,
                          const QString& operatorCode)
{
    ReceiptJob job;
    job.printer = s.Dyjmc;
    if (s.Dyjmc.isEmpty()) {
        job.refusal = printMsg::NoPrinter;
        return job;
    }
    // The layout only has to exist; its width is not used, as the rules below are fixed texts.
    if (!layoutWidth(db, s.Dyys)) {
        job.refusal = printMsg::NoLayout;
        return job;
    }
    QByteArray doc;
    // one drawer switch for every receipt
    if (s.Qyqx == u"Y") doc += QByteArray("\x1b\x70\x00\x3c\xff", 5);
    doc += '\n';
    // The size is set back right after the title, or everything below would print enlarged.
    doc += QByteArray("\x1b\x21\x30", 3) + receiptTextLine(s.et1) + QByteArray("\x1b\x21\x00", 3);
    if (!s.et2.isEmpty()) doc += receiptTextLine(s.et2);
    doc += receiptTextLine(QStringLiteral("------------开单信息------------"));
    doc += receiptTextLine(QStringLiteral("================================"));
    if (!c.voucher.trimmed().isEmpty()) doc += receiptTextLine(QStringLiteral("付款单号:") + c.voucher);
    doc += receiptTextLine(QStringLiteral("主客姓名:") + c.guestName);
    doc += receiptTextLine(QStringLiteral("主客性别:") + c.sex);
    doc += receiptTextLine(QStringLiteral("证件类型:") + c.idType);
    doc += receiptTextLine(QStringLiteral("证件编号:") + c.idNumber);
    // Parsed to print as a normal amount; the report variables pass the deposit text on unchanged.
    doc += receiptTextLine(QStringLiteral("押金金额:") + Money::parse(c.deposit).toString());
    doc += receiptTextLine(QStringLiteral("大写金额:") + depositInWords(c.deposit));
    for (const RegisteredRoom& r : registeredRooms(db, c))
        doc += gbk::encode(QStringLiteral("房间号:") + r.room + QStringLiteral("  "))
               + receiptTextLine(QStringLiteral("房  价:") + r.price.toString());
    doc += receiptTextLine(QStringLiteral("备注:") + c.remark);
    // Without a valid arrival the current time stands in.
    doc += receiptTextLine(QStringLiteral("进店时间:") + dateTimeText(c.arrival.isValid() ? c.arrival : Clock::now()));
    // Works on a copy, since remove() changes the string it is called on.
    doc += receiptTextLine(QStringLiteral("接待员工:") + QString(operatorCode).remove(u'\''));
    if (!s.et3.isEmpty()) doc += receiptTextLine(s.et3);
    if (!s.et4.isEmpty()) doc += receiptTextLine(s.et4);
    doc += receiptTextLine(QStringLiteral("宾客确认:\n\n"));
    // Feeds paper below the confirmation line and ahead of the cut.
    doc += QByteArray(6, '\n');
    if (s.Qyqz == u"Y") doc += QByteArray("\x1d\x56\x31", 3);
    job.documents << doc;
    return job;
}

QMap<QString, QString> checkInReportVariables(const QSqlDatabase& db, const CheckInToPrint& c,
                                              const QString& operatorCode)
{
    const QList<RegisteredRoom> rooms = registeredRooms(db, c);
    // value(0) gives a default room when there are none, where first() would be invalid.
    const RegisteredRoom first = rooms.value(0);
    // One moment serves as arrival and payment time and as the base of the departure date.
    const QDateTime now = c.arrival.isValid() ? c.arrival : Clock::now();
    return {
        {"xm", c.guestName},
        {"fjh", first.room},
        {"fj", first.price.toString()},
        {"rzsj", dateTimeText(now)},
        {"ylsj", now.addDays(first.nights).toString(QStringLiteral("yyyy-MM-dd"))},
        {"skfs", c.paymentMethod},
        {"sksj", dateTimeText(now)},
        {"skje", c.deposit},
        {"jedx", depositInWords(c.deposit)},
        {"zjlx", c.idType},
        {"zjbh", c.idNumber},
        {"czy", operatorCode},
        {"yxgw", c.salesManager},
    };
}

} // namespace lume::desk::printing
