// Settings program start-up order.
#include "settings/shell/settingsstart.h"

#include <QApplication>
#include <QScreen>

#include "foundation/base/oemtitle.h"
#include "foundation/db/datamodule.h"
#include "foundation/ui/connectionwindow.h"
#include "foundation/ui/dialogmessages.h"
#include "foundation/ui/loginwindow.h"
#include "foundation/ui/modalwindow.h"
#include "settings/catalogue/ui/cataloguepages.h"
#include "settings/commission/ui/commissionpages.h"
#include "settings/departments/ui/departmentpages.h"
#include "settings/plans/ui/planpages.h"
#include "settings/company/ui/chainsettingspage.h"
#include "settings/company/ui/homepage.h"
#include "settings/domain/settingssession.h"
#include "settings/listpages/paymentmethods.h"
#include "settings/listpages/ui/listpage.h"
#include "settings/members/ui/membersettingspage.h"
#include "settings/operators/ui/operatorspage.h"
#include "settings/shell/mainwindow.h"
#include "settings/staff/ui/staffpagesregistry.h"
#include "settings/venue/ui/billingplanspage.h"
#include "settings/venue/ui/venuepages.h"

namespace lume::settings {

// Starts the settings program: it connects the database, fills the main window with page
// factories, runs the login and enters the event loop. The steps build on each other, as the
// session needs the open connection, the window needs the session, and the rights need both the
// registered pages and the account the login returns. Pages are registered as factories, so none
// is built until its link is opened. A failed connection or a login that is not granted ends the
// run with code 0 before the main window is shown.
void registerPages(MainWindow& window)
{
    window.registerPage(QStringLiteral("Tflogo"), [](SettingsSession& s, QWidget* parent) -> QWidget* {
        return new HomePage(s, parent);
    });
    window.registerPage(QStringLiteral("Tfgsxx"), [](SettingsSession& s, QWidget* parent) -> QWidget* {
        return new CompanyInfoWindow(s, parent);
    });
    // the guest rooms' row: the front desk reads it
    window.registerPage(QStringLiteral("TFLsSet"), [](SettingsSession& s, QWidget* parent) -> QWidget* {
        return new ChainSettingsPage(s, QStringLiteral("kf"), parent);
    });
    window.registerPage(QStringLiteral("Tffkfs"), [](SettingsSession& s, QWidget* parent) -> QWidget* {
        return new ListPage(s, paymentMethodsTable(), QStringLiteral("Tfzjfkfs"), parent);
    });
    window.registerPage(QStringLiteral("Tfusers"), [](SettingsSession& s, QWidget* parent) -> QWidget* {
        return new OperatorsPage(s, parent);
    });
    window.registerPage(QStringLiteral("TFhysz"), [](SettingsSession& s, QWidget* parent) -> QWidget* {
        return new MemberSettingsPage(s, parent);
    });
    // Both lists hold pairs of window name and maker, so a page added to either is picked up here
    // without further change.
    for (const auto& [name, make] : cataloguePages() + planPages()) window.registerPage(name, make);
    // The area passes its pages to this callback, which forwards them to registerPage; the three
    // calls below work the same way.
    registerVenuePages([&window](const QString& name, VenuePageFactory f) { window.registerPage(name, std::move(f)); });
    registerStaffPages([&window](const QString& name, StaffPageFactory f) { window.registerPage(name, std::move(f)); });
    registerDepartmentPages([&window](const QString& name, DepartmentPageFactory f) { window.registerPage(name, std::move(f)); });
    registerCommissionPages([&window](const QString& name, CommissionPageFactory f) { window.registerPage(name, std::move(f)); });
}

void installAddDialogs(SettingsSession& session)
{
    // The closure keeps a reference to the session that stores it, so the session must stay at the
    // same address while the dialog can be opened. The empty key goes with Add mode, where no
    // record exists yet.
    session.addHourlyPlan = [&session](QWidget* parent, const std::function<void(QWidget*)>& opener) {
        return showAdding(new HourlyPlanDialog(session, EditMode::Add, {}, parent), opener);
    };
}

int runTunelume(const SettingsRunOptions& options)
{
    QApplication::setApplicationDisplayName(QStringLiteral("系统设置"));
    if (options.installDialogs) installDialogMessages();

    DataModule dm;
    // Shared by the connection step, which has no parent window yet, and by the login window,
    // which supplies its own parent.
    const auto openConnectionWindow = [&dm](QWidget* parent) {
        ConnectionWindow w(dm.adocon(), dm.connection(), parent);
        w.writeOnlyAfterTest = true;
        w.exec();
    };
    if (dm.create([&] { openConnectionWindow(nullptr); }, options.catalogue) != StartOutcome::Connected) return 0;

    // The order of these locals matters at the end too: they are destroyed in reverse, so the
    // window goes before the session it refers to, and the session before the data module.
    SettingsSession session(dm.adocon(), dm.connection());
    session.oemTitle = ReadOEMTitle();
    installAddDialogs(session);
    MainWindow w(session);
    registerPages(w);
    QObject::connect(&w, &MainWindow::endProgramRequested, qApp, [] { QApplication::exit(0); });

    {
        // The work station every log row names; "1001" when none is set.
        if (session.connection.siteCode.trimmed().isEmpty()) session.connection.siteCode = QStringLiteral("1001");
        LoginSettings settings;
        settings.probeWaitMs = options.loginWaitMs;
        settings.requiredModule = 1;   // the settings program's digit of the module string
        settings.logProgram = kLogProgram;
        settings.logText = QStringLiteral("登录系统设置.");
        LoginWindow login(session.db, session.connection, &w, settings);
        login.openConnectionWindow = openConnectionWindow;
        login.showLogoFor(session.oemTitle);
        login.exec();
        const std::optional<OperatorAccount> granted = login.account();
        // Both conditions are needed: the outcome says the login succeeded, and the account must
        // be present before it is dereferenced below.
        if (login.outcome() != LoginOutcome::Granted || !granted) return 0;
        session.account = *granted;
    }
    // Runs after the account is stored and the pages are registered, because it tests both for
    // each link.
    w.applyRights();
    // Sets the size the window falls back to when it is no longer maximized.
    if (QScreen* screen = QGuiApplication::primaryScreen()) w.setGeometry(screen->availableGeometry());
    w.showMaximized();
    // The first page goes through the same test as a click, so it opens only if applyRights has
    // left its link enabled.
    w.openLink(QStringLiteral("Label1"));
    return QApplication::exec();
}

} // namespace lume::settings
