// Fixture builders: a registered stay, consumption lines and a settled bill,
// written with the rows and values the desk's own check-in, order entry and
// settlement write, so every test starts from a state the programs reach.
#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

#include "foundation/base/money.h"
#include "testsupport/sqlfixture.h"

namespace lume::test {

// The moment fixtures happen at when a test gives none: the day most tests
// pin their clock to, early in the morning.
QDateTime fixtureMorning();

// A guest of a registration (a `cust` row). The first guest is the main guest.
struct Guest {
    QString name = QStringLiteral("张三");
    QString sex = QStringLiteral("男");
    QString idType = QStringLiteral("身份证");
    QString idNumber = QStringLiteral("110101199001010011");
    QString phone = QStringLiteral("13800000000");
    QString company{};
    QString address{};
};

// One room of a registration and the stay it opens. The room's name and type
// come from its `ctxxkf` row, the type's name from `ctlxkf`.
struct StayRoom {
    QString room = QStringLiteral("B301");
    QString key{};                                // stay key; empty: "kfdj" + new id + room index
    QString chargeMode = QStringLiteral("2");     // '1' hourly, '2' whole day
    Money listPrice{};                            // the type's preset price
    Money price{};                                // the discounted price charged per day
    int nights = 1;
    QDateTime departure{};                        // empty: opened-at + nights days
    bool extraBed = false;                        // an extra-bed line at `extraBedCharge`
    Money extraBedCharge{};
    bool confidential = false;
    bool sharing = false;
    bool breakfast = false;
};

struct StayOptions {
    QList<StayRoom> rooms{StayRoom{}};
    QList<Guest> guests{Guest{}};
    QDateTime openedAt{};                         // empty: fixtureMorning()
    Money deposit{};                              // on the first room's stay
    QString paymentMethod = QStringLiteral("现金");
    QString voucher{};                            // the deposit's payment voucher number
    QString guestType = QStringLiteral("普通散客");
    QString source = QStringLiteral("电话");
    QString salesStaff = QStringLiteral("*");     // staff code, "*" for none
    QString salesStaffName{};
    QString remark{};
    QString reminder{};                           // non-blank: a reminder row at `reminderAt`
    QDateTime reminderAt{};                       // empty: the next day at noon
    QString reservation = QStringLiteral(" ");    // the reservation number of the stays
    QString memberCode = QStringLiteral("*");
    QString memberName = QStringLiteral("*");
    QString agentName{};                          // non-empty: booked by an agent
    QString agentPhone{};
    QString registration{};                       // empty: "BJ" + operator + new id
    QString billNumber{};                         // empty: the day's next "JZ" number
    QString operatorCode = QStringLiteral("888");
    QString station = QStringLiteral("1001");
    QString slot = QStringLiteral("100");
    // The check-in writes a room-charge line (and an extra-bed line) per room;
    // false leaves them out, for tests about the lines a stay was given later.
    bool openingLines = true;
    // false: the stay as checkout completion leaves it (closed, departed),
    // and its room row as it was.
    bool open = true;
    // false leaves the room rows as the test wrote them (state, guest,
    // amount), for board tests that pair rooms and stays freely.
    bool roomRows = true;
};

struct StayKeys {
    QString registration{};     // Ktdjxx_detailbh: key of the guests, rooms and reminder
    QString billNumber{};       // Ktdjxx_bh: key of the deposit line
    QStringList stays{};        // one per room, in order
    QStringList openingLines{};   // room-charge and extra-bed lines, in order
    QStringList guests{};       // cust_bh, main guest first
    QString depositLine{};      // zdfkmx_bh
    bool ok = false;
    QString stay() const { return stays.value(0); }
};

// Commits a check-in in one transaction: per room its stay, its opening lines
// and the room row (occupied, guest, amount), joined-room rows for a group,
// then the registration's rooms and guests, the reminder and the deposit line.
// On failure nothing is written, `ok` is false and a warning says why.
StayKeys registerStay(const QSqlDatabase& db, const StayOptions& options = {});

// `base` with the check-in values that stay columns name, for the first room:
// Ktdjxx_zdf, _bmf, _pf, _bklx, _ylsj, _yfk, _xfje (the price), _fws, _jdsj.
// Other columns, and NULLs, go to `later` for updateStay.
StayOptions stayOptions(StayOptions base, const Columns& columns, Columns* later);

// Stay columns other parts of the program change after the check-in (a
// merged bill's marks), or damage a test shows; a null value writes NULL.
bool updateStay(const QSqlDatabase& db, const QString& stayKey, const Columns& columns);

// The bath department's open tab XY1 under hand tag 88, opened at 10:00 of
// the fixture's day, with the hand tag it names.
bool openBathTab(const QSqlDatabase& db);

// One consumption line as the order window adds it. A negative quantity is a
// return line.
struct Line {
    QString key{};                                // empty: a new id
    QString item = QStringLiteral("1001");
    QString name = QStringLiteral("矿泉水");
    QString category = QStringLiteral("1001");
    QString categoryName = QStringLiteral("酒水");
    QString unit = QStringLiteral("瓶");
    Money price = Money::fromFen(1000);
    QString quantity = QStringLiteral("1");       // an exact decimal text
    QDateTime at{};                               // ordered at; empty: fixtureMorning() + 1 hour
    bool settled = false;                         // settled by an earlier bill
    bool held = false;                            // on hold ("挂起")
};

enum class RoomAmount {
    Update,   // as closing the order window does: the room shows the stay's total
    Keep,
};

// Adds lines to an open stay of `stayKey`'s room, in one transaction, with
// the items they name that the catalogue lacks; the keys in order, empty
// (and a warning) on failure.
QStringList addLines(const QSqlDatabase& db, const QString& stayKey, const QList<Line>& lines,
                     RoomAmount roomAmount = RoomAmount::Update);

// The keys of every line of the stay, in key order (empty when it has none).
QStringList stayLineKeys(const QSqlDatabase& db, const QString& stayKey);

// A payment made with a payment dialog during the settlement.
struct Payment {
    QString method = QStringLiteral("银行卡");
    Money amount{};
    QString card = QStringLiteral(" ");           // member card of a stored-value payment
    QString voucher = QStringLiteral(" ");        // voucher number of a voucher payment
};

struct BillOptions {
    QStringList stays{};                          // the main stay first
    QString number{};                             // empty: the day's next "ZD" number
    QDateTime at{};                               // empty: fixtureMorning() + 4 hours
    QList<Payment> payments{};
    // Cash tendered; empty: what is still due after deposit and payments.
    std::optional<Money> cash{};
    QString remark{};
    QString operatorCode = QStringLiteral("888");
    QString station = QStringLiteral("1001");
    // Left on account ("gz" bill owing it) for the member named here.
    Money onAccount{};
    QString memberCode = QStringLiteral("*");
    QString memberName = QStringLiteral("*");
};

struct BillKeys {
    QString number{};
    QStringList paymentLines{};                   // the payments, then the cash line if any
    Money consumption{};
    Money change{};
    bool ok = false;
};

// Settles the stays' unsettled, not held lines into one bill, as the
// settlement's checkout transaction does: the bill, its payment lines, the
// lines marked settled, the stays' totals and the rooms pre-settled ("5").
BillKeys settleBill(const QSqlDatabase& db, const BillOptions& options);

} // namespace lume::test
