// Front-desk start-up order.
#include "deskapp.h"

#include <QApplication>
#include <QScreen>

#include "common/oemtitle.h"
#include "core/globalvar.h"
#include "core/tfmain.h"
#include "db/tfdm.h"
#include "ui/dialogmessages.h"
#include "ui/tfdlsz.h"
#include "ui/tfyhdl.h"

namespace lume::desk {

// Connects the database, builds the main window, asks for the login and only then shows the window
// and enters the event loop. A failed connection, an end requested by the window or a login not
// granted returns 0 early. The title is read before the window is built, because the window's
// constructor uses it.
int runDesklume(const DeskRunOptions& options)
{
    QApplication::setApplicationDisplayName(QStringLiteral("酒店ERP前台营业系统"));
    if (options.installDialogs) installDialogMessages();

    TFdm dm;
    Tfdlsz::setSiteLoader([](const QString& code) { GetYyzdxx(programConnection(), code); });
    if (dm.create([] { Tfdlsz::showModal(); }, options.catalogue) != StartOutcome::Connected) return 0;

    desk().OemTitle = ReadOEMTitle();
    TFmain w(dm.adocon());
    if (w.endRequested()) return 0;
    QObject::connect(&w, &TFmain::endProgramRequested, qApp, [] { QApplication::exit(0); });

    {
        // The inner block destroys the login window before the main window is shown.
        LoginSettings settings;
        settings.probeWaitMs = options.loginProbeWaitMs;
        Tfyhdl login(dm.adocon(), &w, settings);
        login.showLogoFor(desk().OemTitle);
        login.exec();
        if (login.outcome() != LoginOutcome::Granted) return 0;
    }
    // Without a window manager "maximised" means nothing: take the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) w.setGeometry(screen->availableGeometry());
    w.showMaximized();
    return QApplication::exec();
}

} // namespace lume::desk
