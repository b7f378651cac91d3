// Starting the companion programs of the suite and the outside programs the
// front desk uses: their command lines, and a detached start without a shell.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include "common/runvalues.h"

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

// The outside programs of other systems, settings with Linux defaults.
QString calculatorProgram();   // LUME_CALCULATOR, default "gnome-calculator"
QString notepadProgram();      // LUME_NOTEPAD, default "gnome-text-editor"

struct LaunchCommand {
    QString program;
    QStringList arguments;
    QMap<QString, QString> environment;   // added to the child's environment
};

// The command lines. Programs of the suite and outside programs sit in the
// program folder, except the calculator, the notepad and the cash drawer.
LaunchCommand reservationsCommand(const RunValues& v);   // Calllume
LaunchCommand membershipCommand(const RunValues& v);     // Cardlume
LaunchCommand pointOfSaleCommand(const RunValues& v);    // pos.dll
LaunchCommand calculatorCommand();
LaunchCommand notepadCommand();
LaunchCommand connectingWindowCommand();                 // ljdh.wjt mpwjt
LaunchCommand cashDrawerCommand(const QString& path);    // DeviceSettings.QxqdPath

// Starts the program detached and returns at once; false when it could not be
// started (missing, not executable).
bool launch(const LaunchCommand& command);

// The front desk's starts, from the values held for the run. Fire and forget:
// a program that is missing shows nothing, except the calculator.
void startReservations();
void startMembership();
void startPointOfSale();
bool startCalculator();   // "WINDOWS没有安装计算器" when it cannot start
void startNotepad();
void startConnectingWindow();
void startCashDrawer(const QString& path);

} // namespace lume
