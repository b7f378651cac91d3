// A program's start as its user meets it, measured in a child process: the
// benchmark runs itself again with kStartChildFlag, and the child runs the
// program's own start (the functions its main() calls) on the benchmark's
// database, logs in as a user would and reports the moment the main window's
// first rows are painted, and its peak memory a second later.
#pragma once

#include <QString>
#include <QStringList>

namespace lume::bench {

inline constexpr char kStartChildFlag[] = "--start-child";

enum class StartedProgram { Cardlume, Desklume };

struct StartFigures {
    bool ok = false;
    int rows = 0;               // the first screen's rows: members, or the board's rooms
    double toUsableMs = 0;      // from the process's start to its first rows painted
    double afterLoginMs = 0;    // from the login window's close to the first rows painted
    double loginMs = 0;         // the login itself: from its confirmation to its window's close
    double peakMb = 0;          // VmHWM a second after the first rows were painted
};

// In the child: runs the program named after kStartChildFlag and ends; the
// exit code. `arguments` are the child's whole command line.
int runStartChild(const QStringList& arguments);

// In the benchmark: starts one child for `program` on `catalogue` (a database
// of the test server) and waits for its figures.
StartFigures measureStart(StartedProgram program, const QString& catalogue);

} // namespace lume::bench
