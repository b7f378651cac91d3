// The start of Calllume: the desk's command line, the token check, the
// connection, the slots it needs, and the main window.
#pragma once

#include <QStringList>

namespace lume::reservations {

// Runs the program with the arguments after its name; the exit code.
int runCalllume(const QStringList& arguments);

} // namespace lume::reservations
