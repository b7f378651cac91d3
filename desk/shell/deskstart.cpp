// Front-desk start-up order.
#include "desk/shell/deskstart.h"

#include <QApplication>
#include <QScreen>

#include "hotel/venue/venue.h"
#include "foundation/base/oemtitle.h"
#include "desk/domain/session.h"
#include "desk/settlement/settlementdraft.h"
#include "desk/shell/mainwindow.h"
#include "foundation/db/datamodule.h"
#include "foundation/platform/sound/qtsoundplayer.h"
#include "foundation/ui/dialogmessages.h"
#include "foundation/ui/connectionwindow.h"
#include "foundation/ui/loginwindow.h"

namespace lume::desk {

int runDesklume(const DeskRunOptions& options)
{
    QApplication::setApplicationDisplayName(QStringLiteral("酒店ERP前台营业系统"));
    if (options.installDialogs) installDialogMessages();
    // The amount due is spoken through Qt Multimedia while the desk runs.
    QtSoundPlayer sound;
    setSoundPlayer(&sound);
    struct Uninstall {
        ~Uninstall() { setSoundPlayer(nullptr); }
    } uninstall;

    DataModule dm;
    const auto openConnectionWindow = [&dm](ConnectionValues& values, const ConnectionWindow::SiteLoader& loader,
                                            QWidget* parent) {
        ConnectionWindow w(dm.adocon(), values, parent);
        w.siteLoader = loader;
        w.exec();
    };
    if (dm.create([&] { openConnectionWindow(dm.connection(), {}, nullptr); }, options.catalogue)
        != StartOutcome::Connected)
        return 0;

    // The one session of the run, handed to every part that needs it.
    Session session(dm.adocon(), dm.connection());
    session.oemTitle = ReadOEMTitle();
    MainWindow w(session);
    if (w.endRequested()) return 0;
    QObject::connect(&w, &MainWindow::endProgramRequested, qApp, [] { QApplication::exit(0); });

    {
        LoginSettings settings;
        settings.probeWaitMs = options.loginProbeWaitMs;
        settings.requiredModule = 3;   // the room front desk's digit of the module string
        settings.logProgram = venue(Department::Rooms).program;
        settings.logText = QStringLiteral("登录客房前台.");
        LoginWindow login(session.db, session.connection, &w, settings);
        login.openConnectionWindow = [&](QWidget* parent) {
            openConnectionWindow(session.connection, [&session](const QString&) { loadBusinessPoint(session); },
                                 parent);
        };
        login.showLogoFor(session.oemTitle);
        login.exec();
        const std::optional<OperatorAccount> granted = login.account();
        if (login.outcome() != LoginOutcome::Granted || !granted) return 0;
        session.account = *granted;
    }
    // the first settlement of the shift meets a session ready for it
    settlement::prepareDeskSessions(session.db);
    w.setLoggedIn(true);
    // Without a window manager "maximised" means nothing: take the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) w.setGeometry(screen->availableGeometry());
    w.showMaximized();
    return QApplication::exec();
}

} // namespace lume::desk
