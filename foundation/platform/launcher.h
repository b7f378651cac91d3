// Starting the companion programs of the suite and the outside programs the
// front desk uses: their command lines, and a detached start without a shell.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

class QProcess;

namespace lume {

// The text the front desk passes to the programs it starts, proving the start
// came from the suite. LUME_LAUNCH_TOKEN overrides the default; the front desk
// and the programs it starts read it here, so they always agree.
inline constexpr char DefaultLaunchToken[] = "Lm7Qx2";
QString launchToken();

// The server password travels in the child's environment under this name,
// never on its command line; the line holds PasswordPlaceholder instead.
inline constexpr char PasswordVariable[] = "LUME_DB_PASSWORD";
inline constexpr char PasswordPlaceholder[] = "******";
// In a started program: the server password, given the password argument of
// its command line (the environment's when present; otherwise the argument,
// the placeholder meaning none).
QString launchedPassword(const QString& passwordArgument);

// The shift the operator works in when the desk starts a program for him
// (the key of the handover that began it, empty before his first) travels in
// this variable; the program acts in that shift only.
inline constexpr char ShiftVariable[] = "LUME_OPERATOR_SHIFT";
// In a started program: the shift the desk named, or nothing when it named
// none (started by hand).
std::optional<QString> launchedShift();

// The outside programs of other systems, settings with Linux defaults.
QString calculatorProgram();   // LUME_CALCULATOR, default "gnome-calculator"
QString notepadProgram();      // LUME_NOTEPAD, default "gnome-text-editor"

struct LaunchCommand {
    QString program;
    QStringList arguments;
    QMap<QString, QString> environment;   // added to the child's environment
};

// What a program of the suite is started with: server, catalogue, operator
// and the rights string of the part it opens.
struct SuiteStart {
    QString serverName;
    QString serverPassword;
    QString catalogue;
    QString operatorCode;
    QString rights;
    std::optional<QString> shift;   // see ShiftVariable; nothing when unknown
};

// A program of the suite beside the running one: its command line carries the
// placeholder where the password stood; the password goes in the environment.
LaunchCommand suiteProgramCommand(const QString& program, const SuiteStart& start);
// An outside peer in the program folder (pos.dll) gets the password itself on
// its command line, the placeholder only for none: it is what the peer reads.
LaunchCommand outsidePeerCommand(const QString& program, const QString& serverName, const QString& serverPassword);

// Outside programs, except the calculator, the notepad and the cash drawer,
// sit in the program folder.
LaunchCommand calculatorCommand();
LaunchCommand notepadCommand();
LaunchCommand connectingWindowCommand();                 // ljdh.wjt mpwjt
LaunchCommand cashDrawerCommand(const QString& path);    // DeviceSettings.QxqdPath

// Puts the command's program, arguments and environment into `process`.
void applyCommand(QProcess& process, const LaunchCommand& command);

// Starts the program detached and returns at once; false when it could not be
// started (missing, not executable).
bool launch(const LaunchCommand& command);

// The programs of the suite a front desk started for its operator: it ends
// them when another operator takes the desk over, since they act for the
// operator they were started for.
class LaunchedPrograms {
public:
    // launch(), remembering the program started.
    bool start(const LaunchCommand& command);
    // Ends every program started here that still runs; forgets them all.
    void endAll();
    // How many of them still run.
    int running() const;

private:
    struct Started {
        qint64 pid = 0;
        QByteArray startTime;   // the process's own start, so a reused pid is never ended
    };
    QList<Started> m_started;
};

// Fire and forget: a program that is missing shows nothing, except the
// calculator.
bool startCalculator();   // "WINDOWS没有安装计算器" when it cannot start
void startNotepad();
void startConnectingWindow();
void startCashDrawer(const QString& path);

} // namespace lume
