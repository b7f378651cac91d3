// The handheld ordering terminals of a department (CyDcbSet, KfDcbSet,
// XyDcbSet): each has its own number, the device's product number and the
// outlet it belongs to.
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include "foundation/db/onetransaction.h"
#include "foundation/db/resultrows.h"
#include "hotel/venue/venue.h"

namespace lume::settings {

struct SettingsSession;

inline const QString kTerminalsWindow = QStringLiteral("TFcyDcbSet");

struct Outlet {
    QString code, name;
};
// The department's outlets in code order. Throws DbError.
QList<Outlet> terminalOutlets(const QSqlDatabase& db, Department department);
// The terminals with their outlet's name (Yyd_mc, empty for an outlet gone),
// in number order. Throws DbError.
ResultRows terminalRows(const QSqlDatabase& db, Department department);

struct TerminalEntry {
    QString number;    // DcbBh
    QString product;   // DcbCpbh
    QString outlet;    // DcbYyd, an outlet's code; empty: none chosen
};

struct TerminalChange {
    bool done = false;
    QString message;   // what the user is told when not done
    QString control;   // the control to focus (Etbh, EtCpbh, CBgzzd)
};

// Adds (`adding`) or changes a terminal, tested and written in one
// transaction; refused without the page's right.
TerminalChange saveTerminal(const SettingsSession& session, Department department, bool adding,
                            const TerminalEntry& entry, const BeforeCommit& beforeCommit = {});
// Deletes a terminal and writes its log row, in one transaction.
TerminalChange deleteTerminal(const SettingsSession& session, Department department, const QString& number,
                              const BeforeCommit& beforeCommit = {});

} // namespace lume::settings
