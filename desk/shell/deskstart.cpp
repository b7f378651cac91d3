// Front-desk start-up order.
#include "desk/shell/deskstart.h"

#include <QApplication>
#include <QScreen>

#include "foundation/base/oemtitle.h"
#include "desk/domain/session.h"
#include "desk/shell/mainwindow.h"
#include "foundation/db/datamodule.h"
#include "foundation/ui/dialogmessages.h"
#include "foundation/ui/connectionwindow.h"
#include "foundation/ui/loginwindow.h"

namespace lume::desk {

int runDesklume(const DeskRunOptions& options)
{
    QApplication::setApplicationDisplayName(QStringLiteral("酒店ERP前台营业系统"));
    if (options.installDialogs) installDialogMessages();

    DataModule dm;
    ConnectionWindow::setSiteLoader([](const QString& code) { GetYyzdxx(programConnection(), code); });
    if (dm.create([] { ConnectionWindow::showModal(); }, options.catalogue) != StartOutcome::Connected) return 0;

    desk().OemTitle = ReadOEMTitle();
    MainWindow w(dm.adocon());
    if (w.endRequested()) return 0;
    QObject::connect(&w, &MainWindow::endProgramRequested, qApp, [] { QApplication::exit(0); });

    {
        LoginSettings settings;
        settings.probeWaitMs = options.loginProbeWaitMs;
        LoginWindow login(dm.adocon(), &w, settings);
        login.showLogoFor(desk().OemTitle);
        login.exec();
        if (login.outcome() != LoginOutcome::Granted) return 0;
    }
    w.setLoggedIn(true);
    // Without a window manager "maximised" means nothing: take the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) w.setGeometry(screen->availableGeometry());
    w.showMaximized();
    return QApplication::exec();
}

} // namespace lume::desk
