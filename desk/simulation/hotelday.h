// A simulated hotel day: the hotel it runs in, one station's work through the
// desk's logic libraries, the books checked by SQL afterwards, and the
// coordinator that runs stations as processes with faults injected.
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace lume::simulation {

// The password of every simulated operator.
inline const QString kOperatorPassword = QStringLiteral("day");

// The time slot the stations work in, the one the reservations are for.
inline constexpr const char* kBookedSlot = "100";

// How big the day is.
struct DayShape {
    int stations = 2;
    int rooms = 20;
    int operations = 300;      // across all stations
    int soloOperations = 60;   // the solo run that gives each operation's median
    int kills = 1;             // stations killed in a transaction
    bool serverRestart = false;
    quint64 seed = 0;
    QString program;           // the station program (this binary)
    QString workDir;           // where stations write their logs
    QString restartCommand;    // shell command restarting the server (full day)
    // The database to run in (seeded by the day); empty: a fresh copy of
    // the template, dropped at the end.
    QString database;
    // A branch of a chain: the members' money lies in a head-office database
    // on the same server, out of reach for a stretch of the day.
    bool chain = false;
    // The head office's database (seeded by the day); empty: a fresh copy of
    // the template, dropped at the end.
    QString officeDatabase;
};

// The branch identifier of the chain day.
inline const QString kChainBranchId = QStringLiteral("DY01");

// The room codes of a day of `rooms` rooms, in code order.
QStringList dayRooms(const QSqlDatabase& db, int rooms);

// Adds what the day needs beside the demonstration hotel: rooms up to
// `rooms`, members with stored value, vouchers, agreement units, recipes and
// stock, a group granting every right, two operators per station and a few
// reservations. False (and a warning) on failure.
bool seedHotel(const QSqlDatabase& db, int rooms, int stations);

// The head office of the chain day: the day's members with the same
// starting balances. False (and a warning) on failure.
bool seedHeadOffice(const QSqlDatabase& office);

// Makes the branch `db` a branch of the head office in database `office` on
// the test server: its guest rooms' chain settings switched on, and a
// journal of every queue row committed, which the books compare with what
// the head office applied. False (and a warning) on failure.
bool joinChain(const QSqlDatabase& db, const QString& office);

// The operator codes of station `station`: the one working and the one the
// shift is handed to.
QString firstOperator(int station);
QString secondOperator(int station);

// One station's run, as its own process: `count` operations from `from`
// on, each logged as one line in `logPath`; the operation numbered `killAt`
// (when not negative) kills this process from inside its transaction.
struct StationRun {
    int station = 0;
    QString database;
    int rooms = 20;
    int stations = 2;
    int from = 0;
    int count = 0;
    int killAt = -1;
    int auditAt = -1;          // the night audit's operation number
    bool handOverAtEnd = false;   // the shift's handover and the board's read, after the day
    bool solo = false;
    quint64 seed = 0;
    QString logPath;
};
int runStation(const StationRun& run);

// Every difference of the books, one text each naming the bill, member,
// room or number and the difference to the fen. Empty when they balance.
// `reversedBills` and `cancelledRegistrations` are the numbers the day gave
// back on purpose (a reversed bill, a cancelled check-in). In a branch of a
// chain the members' balances are checked at the head office its chain
// settings name, and the upload queue must be empty.
QStringList checkBooks(const QSqlDatabase& db, const QStringList& reversedBills,
                       const QStringList& cancelledRegistrations);

// The whole day; its report line on standard output; 0 when the books balance.
int runDay(const DayShape& shape);

} // namespace lume::simulation
