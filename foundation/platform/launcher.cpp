// Command lines of the programs the front desk starts, and their start.
#include "foundation/platform/launcher.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <signal.h>

#include "foundation/base/appdir.h"
#include "foundation/base/messageservice.h"

namespace lume {

namespace {

// The start time of a running process (field 22 of /proc/PID/stat, after the
// command's name in parentheses); empty when it has ended (a zombie has too).
QByteArray processStartTime(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray stat = f.readAll();
    // The command's name may itself hold spaces and parentheses, so only the last ")" surely ends
    // it.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) return {};
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // fields[0] is the state (field 3); the start time is field 22
    if (fields.size() < 20 || fields.at(0) == "Z" || fields.at(0) == "X") return {};
    return fields.at(19);
}

QString setting(const char* name, const QString& fallback)
{
    // A variable holding only blanks counts as unset, so the fallback applies.
    const QString value = qEnvironmentVariable(name).trimmed();
    return value.isEmpty() ? fallback : value;
}

} // namespace

LaunchCommand suiteProgramCommand(const QString& program, const SuiteStart& s)
{
    LaunchCommand c;
    c.program = programPath(program);
    c.arguments = {s.serverName, QString::fromLatin1(PasswordPlaceholder), launchToken(),
                   s.operatorCode, s.rights, s.catalogue};
    // Inserted even when the password is empty: the command's environment then always holds
    // something, so applyCommand builds a separate one and drops an inherited shift, and
    // launchedPassword in the child finds the variable set.
    c.environment.insert(QString::fromLatin1(PasswordVariable), s.serverPassword);
    // Absent and empty differ: an empty shift is still sent, and launchedShift gives it back as an
    // empty text rather than nothing.
    if (s.shift) c.environment.insert(QString::fromLatin1(ShiftVariable), *s.shift);
    return c;
}

LaunchCommand outsidePeerCommand(const QString& program, const QString& serverName, const QString& serverPassword)
{
    const QString password = serverPassword.isEmpty() ? QString::fromLatin1(PasswordPlaceholder) : serverPassword;
    return {appPath(program), {serverName, password, launchToken()}, {}};
}

QString launchToken() { return setting("LUME_LAUNCH_TOKEN", QString::fromLatin1(DefaultLaunchToken)); }

QString launchedPassword(const QString& passwordArgument)
{
    // The variable wins whenever it is set, even to an empty text; the argument counts only
    // without it.
    if (qEnvironmentVariableIsSet(PasswordVariable)) return qEnvironmentVariable(PasswordVariable);
    return passwordArgument == QLatin1String(PasswordPlaceholder) ? QString() : passwordArgument;
}

std::optional<QString> launchedShift()
{
    if (!qEnvironmentVariableIsSet(ShiftVariable)) return std::nullopt;
    return qEnvironmentVariable(ShiftVariable);
}

// The setting becomes the program name as a whole. No arguments are split off, so "name --flag"
// would be looked for as one file.
QString calculatorProgram() { return setting("LUME_CALCULATOR", QStringLiteral("gnome-calculator")); }

QString notepadProgram() { return setting("LUME_NOTEPAD", QStringLiteral("gnome-text-editor")); }

LaunchCommand calculatorCommand() { return {calculatorProgram(), {}, {}}; }

LaunchCommand notepadCommand() { return {notepadProgram(), {}, {}}; }

LaunchCommand connectingWindowCommand()
{
    return {appPath(QStringLiteral("ljdh.wjt")), {QStringLiteral("mpwjt")}, {}};
}

LaunchCommand cashDrawerCommand(const QString& path) { return {path, {}, {}}; }

void applyCommand(QProcess& process, const LaunchCommand& command)
{
    process.setProgram(command.program);
    process.setArguments(command.arguments);
    // With nothing to add, the process inherits this program's environment as it stands.
    if (command.environment.isEmpty()) return;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // a shift is only ever the one the command names
    env.remove(QString::fromLatin1(ShiftVariable));
    // Inserted last, so the command's values replace inherited ones of the same name and its own
    // shift survives the removal above.
    for (auto it = command.environment.cbegin(); it != command.environment.cend(); ++it)
        env.insert(it.key(), it.value());
    process.setProcessEnvironment(env);
}

bool launch(const LaunchCommand& command)
{
    if (command.program.trimmed().isEmpty()) return false;
    QProcess process;
    applyCommand(process, command);
    return process.startDetached();
}

bool LaunchedPrograms::start(const LaunchCommand& command)
{
    if (command.program.trimmed().isEmpty()) return false;
    QProcess process;
    applyCommand(process, command);
    qint64 pid = 0;
    if (!process.startDetached(&pid)) return false;
    // The system hands out a pid again after its process ends, so the start time is kept beside
    // it. A program that has already ended gives an empty time and is not remembered, though the
    // start still counts as done.
    const QByteArray started = processStartTime(pid);
    if (!started.isEmpty()) m_started.append({pid, started});
    return true;
}

void LaunchedPrograms::endAll()
{
    // Remembered start times are never empty, so a process that has gone, whose time reads empty,
    // cannot match. SIGTERM only asks for the end and nothing waits for it: after the clear below,
    // running() gives 0 even while a program is still closing down.
    for (const Started& p : std::as_const(m_started))
        if (processStartTime(p.pid) == p.startTime) ::kill(pid_t(p.pid), SIGTERM);
    m_started.clear();
}

int LaunchedPrograms::running() const
{
    int n = 0;
    for (const Started& p : m_started)
        if (processStartTime(p.pid) == p.startTime) ++n;
    return n;
}

bool startCalculator()
{
    if (launch(calculatorCommand())) return true;
    messages().show({MsgIcon::None, QString(), QStringLiteral("WINDOWS没有安装计算器"), MsgOk, MsgOk});
    return false;
}

void startNotepad() { launch(notepadCommand()); }

void startConnectingWindow() { launch(connectingWindowCommand()); }

void startCashDrawer(const QString& path) { launch(cashDrawerCommand(path)); }

} // namespace lume
