// Command lines of the programs the front desk starts, and their start.
#include "launcher.h"

#include <QProcess>
#include <QProcessEnvironment>

#include "common/appdir.h"
#include "common/messageservice.h"

namespace lume {

namespace {

QString setting(const char* name, const QString& fallback)
{
    const QString value = qEnvironmentVariable(name).trimmed();
    return value.isEmpty() ? fallback : value;
}

// The outside programs get the password itself, the placeholder only for none.
QString passwordArgument(const RunValues& v)
{
    return v.ServerPassword.isEmpty() ? QString::fromLatin1(PasswordPlaceholder) : v.ServerPassword;
}

LaunchCommand suiteProgram(const QString& name, const RunValues& v, const QString& rightsColumn)
{
    LaunchCommand c;
    c.program = appPath(name);
    c.arguments = {v.ServerName, QString::fromLatin1(PasswordPlaceholder), launchToken(),
                   v.OperatorCode, v.rights(rightsColumn), v.DatabaseName};
    c.environment.insert(QString::fromLatin1(PasswordVariable), v.ServerPassword);
    return c;
}

} // namespace

QString launchToken() { return setting("LUME_LAUNCH_TOKEN", QString::fromLatin1(DefaultLaunchToken)); }

QString launchedPassword(const QString& passwordArgument)
{
    if (qEnvironmentVariableIsSet(PasswordVariable)) return qEnvironmentVariable(PasswordVariable);
    return passwordArgument == QLatin1String(PasswordPlaceholder) ? QString() : passwordArgument;
}

QString calculatorProgram() { return setting("LUME_CALCULATOR", QStringLiteral("gnome-calculator")); }

QString notepadProgram() { return setting("LUME_NOTEPAD", QStringLiteral("gnome-text-editor")); }

LaunchCommand reservationsCommand(const RunValues& v)
{
    return suiteProgram(QStringLiteral("Calllume"), v, QStringLiteral("kf_ydgl"));
}

LaunchCommand membershipCommand(const RunValues& v)
{
    LaunchCommand c = suiteProgram(QStringLiteral("Cardlume"), v, QStringLiteral("kf_hygl"));
    c.arguments << v.BusinessLineCode;
    return c;
}

LaunchCommand pointOfSaleCommand(const RunValues& v)
{
    return {appPath(QStringLiteral("pos.dll")), {v.ServerName, passwordArgument(v), launchToken()}, {}};
}

LaunchCommand calculatorCommand() { return {calculatorProgram(), {}, {}}; }

LaunchCommand notepadCommand() { return {notepadProgram(), {}, {}}; }

LaunchCommand connectingWindowCommand()
{
    return {appPath(QStringLiteral("ljdh.wjt")), {QStringLiteral("mpwjt")}, {}};
}

LaunchCommand cashDrawerCommand(const QString& path) { return {path, {}, {}}; }

bool launch(const LaunchCommand& command)
{
    if (command.program.trimmed().isEmpty()) return false;
    QProcess process;
    process.setProgram(command.program);
    process.setArguments(command.arguments);
    if (!command.environment.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (auto it = command.environment.cbegin(); it != command.environment.cend(); ++it)
            env.insert(it.key(), it.value());
        process.setProcessEnvironment(env);
    }
    return process.startDetached();
}

void startReservations() { launch(reservationsCommand(run())); }

void startMembership() { launch(membershipCommand(run())); }

void startPointOfSale() { launch(pointOfSaleCommand(run())); }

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
