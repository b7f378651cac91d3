// The outside door-lock program that writes a room's key card: its command
// line, and a run that waits for it to end so only a card it made counts.
#pragma once

#include <QString>

#include "foundation/platform/launcher.h"

namespace lume {

// The station's lock (kfSysSet.ini, section xtsz).
struct DoorLockSettings {
    QString kind;     // QyMSLX: the program's sub-folder; empty means no lock program
    QString lockId;   // QyMSBS
    QString port;     // QyMSCOM
};

// programFolder/OSlock/<kind>/OSlock.exe with `word`, the lock code, the day
// count, the lock id and the port as separate arguments (an empty lock code
// stays an empty argument, so the others keep their places).
LaunchCommand doorLockCommand(const QString& programFolder, const DoorLockSettings& lock, const QString& word,
                              const QString& lockCode, int days);

enum class ProgramEnd { Succeeded, NotStarted, Failed };

struct ProgramRun {
    ProgramEnd end = ProgramEnd::NotStarted;
    int exitCode = -1;
};

// Starts the program (no shell) and waits, keeping the event loop turning
// without user input, until it ends or `timeoutMs` passes (then it is
// killed and counts as failed). Succeeded only for a normal exit with code 0.
ProgramRun runToCompletion(const LaunchCommand& command, int timeoutMs);

} // namespace lume
