// Command lines of the programs the front desk starts, and their start.
#include "foundation/platform/launcher.h"

#include <QProcess>
#include <QProcessEnvironment>

#include "foundation/base/appdir.h"
#include "foundation/base/messageservice.h"

namespace lume {

namespace {

QString setting(const char* name, const QString& fallback)
{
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
    c.environment.insert(QString::fromLatin1(PasswordVariable), s.serverPassword);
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
    if (qEnvironmentVariableIsSet(PasswordVariable)) return qEnvironmentVariable(PasswordVariable);
    return passwordArgument == QLatin1String(PasswordPlaceholder) ? QString() : passwordArgument;
}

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
    if (command.environment.isEmpty()) return;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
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
