// The door-lock program's command line and its run to the end.
#include "foundation/platform/doorlock.h"

#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace lume {

// Builds the lock program's path and its five positional arguments, then runs such a command while
// a local event loop waits for its end, a failure or the time limit. The outcome is read from the
// process itself, not from which signal ended the loop.
LaunchCommand doorLockCommand(const QString& programFolder, const DoorLockSettings& lock, const QString& word,
                              const QString& lockCode, int days)
{
    LaunchCommand c;
    c.program = QDir(programFolder).filePath(QStringLiteral("OSlock/%1/OSlock.exe").arg(lock.kind.trimmed()));
    c.arguments = {word, lockCode, QString::number(days), lock.lockId, lock.port};
    return c;
}

ProgramRun runToCompletion(const LaunchCommand& command, int timeoutMs)
{
    ProgramRun run;
    if (command.program.trimmed().isEmpty()) return run;
    QProcess process;
    applyCommand(process, command);
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError e) {
        // A failed start brings no finished signal; other errors, such as a read error, do not end
        // the wait.
        if (e == QProcess::FailedToStart || e == QProcess::Crashed) loop.quit();
    });
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    process.start();
    if (!process.waitForStarted()) return run;
    // A quick program may already have ended during waitForStarted(); its quit would have reached
    // a loop not yet running, which would then wait out the whole time limit.
    if (process.state() != QProcess::NotRunning) {
        timeout.start(timeoutMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        run.end = ProgramEnd::Failed;
        return run;
    }
    run.exitCode = process.exitCode();
    run.end = process.exitStatus() == QProcess::NormalExit && run.exitCode == 0 ? ProgramEnd::Succeeded
                                                                                 : ProgramEnd::Failed;
    return run;
}

} // namespace lume
