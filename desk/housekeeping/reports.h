// The two report tabs of the housekeeping centre: the deposit warning (guests
// in house with what their deposit has left) and the room statistics.
#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

#include "foundation/base/money.h"

namespace lume::desk::housekeeping {

struct DepositFilter {
    QDateTime begin;          // arrival from
    QDateTime end;            // arrival to
    QString room;             // one room, matched exactly; empty: all
    enum Condition { All, Above, Below } condition = All;
    Money line;               // the warning line of Above and Below
};

struct DepositRow {
    QString stayKey;
    QString room;             // ktdjxx_ctbh
    QString guest;            // Ktdjxx_bkxm
    QDateTime arrival;        // Ktdjxx_jdsj
    Money deposit;            // 押金总额
    Money due;                // 消费金额: what the settlement would ask for now
    Money balance;            // 押金余额: deposit - due, as the settlement computes it
    QString operatorCode;     // Ktdjxx_czy
};

struct DepositRows {
    bool ok = false;
    QString error;
    QList<DepositRow> rows;
};
// The open stays that arrived in the period, by room, with their balances;
// Above and Below keep those whose balance is above or below the line.
DepositRows depositWarning(const QSqlDatabase& db, const DepositFilter& filter);

// The warning line typed: a whole number of yuan, else nothing.
std::optional<Money> warningLine(const QString& text);

struct StatisticsRow {
    QString state;            // Ctxx_zt
    QString typeName;         // Ctlx_mc
    int count = 0;            // sl
    QString rooms;            // value: the room numbers, comma-separated
};
struct StatisticsRows {
    bool ok = false;
    QString error;
    QList<StatisticsRow> rows;
};
// One row per state and room type with rooms, through the schema's f_strUnite.
StatisticsRows roomStatistics(const QSqlDatabase& db);

} // namespace lume::desk::housekeeping
