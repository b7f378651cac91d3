// The settings main window: which links the group bar enables, the page
// area showing one page at a time, the description panel and its related
// links.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>

#include "settings/company/ui/homepage.h"
#include "settings/domain/pages.h"
#include "settings/domain/settingssession.h"
#include "settings/listpages/ui/listpage.h"
#include "settings/operators/ui/operatorspage.h"
#include "settings/shell/mainwindow.h"
#include "settings/shell/settingsstart.h"
#include "settings/tests/settingsfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"
#include "testsupport/windowwalk_settings.h"

using namespace lume;
using namespace lume::settings;

namespace {

// Builds the account most tests start from, with the digit 2 at every position. A test that needs
// a refusal changes a single digit or string of its own copy, so the outcome can be traced to that
// one change.
OperatorAccount everything()
{
    OperatorAccount a;
    a.code = QStringLiteral("888");
    // The first digit decides whether the company information opens: with 1222222 its link is
    // disabled.
    a.modules = QStringLiteral("2222222");
    // Each rights column gets sixteen digits, one per position; a link is granted by the digit at
    // its own position in its own column.
    for (const char* c : {"xtsz_jcsz", "xtsz_cysz", "xtsz_kfsz", "xtsz_xysz"})
        a.rightFlags.insert(QString::fromLatin1(c), QString(16, u'2'));
    return a;
}

// Sends a real press and release, so the widget's enabled state counts: a disabled widget ignores
// the mouse. The tests call openLink beside it where the direct way must be refused as well.
void click(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton);
}

} // namespace

// Each test gets a session from init, sets an account and builds a main window on it, then works
// the window through mouse clicks or openLink and reads back the page, the title and the state of
// the links. Tests that compare a granted with a refused account delete the first window and build
// a second on the same session.
class TestMainWindow : public lume::settings::testing::SettingsTestCase {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void builtPagesOpenInThePageArea_data();
    void builtPagesOpenInThePageArea();
    void otherPagesAreDisabledAndInert();
    void rightsDisableTheirLinks_data();
    void rightsDisableTheirLinks();
    void venueAndStaffPagesFollowTheirRights_data();
    void venueAndStaffPagesFollowTheirRights();
    void roomSidePagesOpenForTheirRight_data();
    void roomSidePagesOpenForTheirRight();
    void sameLinkTwiceKeepsItsPage();
    void homePageIsHiddenAndReused();
    void companyInformationOpensFromTheBar_data();
    void companyInformationOpensFromTheBar();
    void relatedLinksOpenTheirPages();
    void everyPageKeepsTheWindowOnA1366x768Screen();
    void closingAsksFirst();

private:
    // Overwrites m_window without deleting what it held, so a test that builds twice must delete
    // the first window itself.
    void build(const OperatorAccount& account);

    // Owned by the test and deleted in cleanup; null until a window is built.
    MainWindow* m_window = nullptr;
};

void TestMainWindow::init()
{
    // The session starts without a site, an operator or a grant, because each test puts its own
    // account into it before the window is made.
    openSession({.siteCode = QString(), .operatorCode = QString(), .grant = nullptr});
}

// Qt Test calls this after a failed check too, so a window left by a test that stopped halfway
// still goes away. The window was built on the session and therefore has to be deleted before the
// session closes.
void TestMainWindow::cleanup()
{
    delete m_window;
    m_window = nullptr;
    closeSession();
}

void TestMainWindow::build(const OperatorAccount& account)
{
    // The account must be in place before applyRights, which sets the links for the operator of
    // the session. Pages are registered before that call as well, since a link whose page is not
    // registered has to end up disabled.
    m_session->account = account;
    m_window = new MainWindow(*m_session);
    registerPages(*m_window);
    m_window->applyRights();
    // The window must be shown, since isVisible is false for every child of a window that is not.
    m_window->show();
    // Label1 is the home page, so every test that uses build begins on page 1, Tflogo.
    m_window->openLink(QStringLiteral("Label1"));
}

void TestMainWindow::builtPagesOpenInThePageArea_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("heading");
    QTest::newRow("payment methods") << "Label2" << "Tffkfs" << "付款方式设置" << "付款方式  [说明]";
    QTest::newRow("operators") << "Label22" << "Tfusers" << "操作员设置" << "操作员设置  [说明]";
}

void TestMainWindow::builtPagesOpenInThePageArea()
{
    QFETCH(QString, link);
    QFETCH(QString, window);
    QFETCH(QString, title);
    QFETCH(QString, heading);
    build(everything());
    QVERIFY(m_window->link(link)->isEnabled());
    click(m_window->link(link));
    QWidget* page = m_window->currentPageWindow();
    QVERIFY(page);
    QCOMPARE(page->objectName(), window);
    QCOMPARE(page->parentWidget(), m_window->pageArea);
    QVERIFY(page->isVisible());
    QCOMPARE(m_window->pageTitle->text(), title);
    QCOMPARE(m_window->descriptionTitle->text(), heading);
    QVERIFY(m_window->descriptionText->text().startsWith(QStringLiteral("    ")));
    // The description is shown with four blanks in front; mid(4) drops them to compare with the
    // text of the link table.
    QCOMPARE(m_window->descriptionText->text().mid(4), pageLinkNamed(link)->description);
    QVERIFY(m_window->descriptionPanel->isVisible());
    // Neither page has related links.
    QVERIFY(!m_window->relatedCaption->isVisible());
    QVERIFY(!m_window->relatedLink1->isVisible());

    // The next page replaces it; the replaced page ends.
    QPointer<QWidget> previous = page;
    click(m_window->link(QStringLiteral("Label1")));
    // deleteLater only posts an event, and no event loop runs here to deliver it. Sending the
    // deferred deletions by hand ends the replaced page now, and the QPointer then reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!previous);
    QCOMPARE(m_window->currentPageWindow()->objectName(), QStringLiteral("Tflogo"));
    // The home page has no description, so the panel shown for the page before it must be hidden
    // again.
    QVERIFY(!m_window->descriptionPanel->isVisible());
}

void TestMainWindow::otherPagesAreDisabledAndInert()
{
    build(everything());
    QWidget* home = m_window->currentPageWindow();
    for (const PageLink& l : pageLinks()) {
        // Only pages without a registered builder are wanted here; the home page is left out
        // because its link stays enabled.
        if (l.window == u"Tflogo" || m_window->hasPage(l.window)) continue;
        PageLinkLabel* label = m_window->link(l.link);
        QVERIFY2(label, qPrintable(l.link));
        QVERIFY2(!label->isEnabled(), qPrintable(l.link));
        // Their captions stay in the bar.
        QCOMPARE(label->text(), l.caption);
        // Both ways in are tried, the click and the direct call, and neither may move the window
        // off the home page.
        click(label);
        m_window->openLink(l.link);
        QCOMPARE(m_window->currentPageWindow(), home);
        QCOMPARE(m_window->currentPage(), 1);
    }
    // The shown links of the rooms group stand in the bar, disabled.
    QVERIFY(!m_window->link(QStringLiteral("Label35"))->isHidden());
    // isHidden reads the widget's own flag, unlike isVisible, which also depends on its parents. A
    // link inside a group that is not open can thus still be told from one taken out of the bar.
    QVERIFY(m_window->link(QStringLiteral("Label7"))->isHidden());
    QVERIFY(m_window->findChild<QPushButton*>(QStringLiteral("RzGroup2"))->isHidden());
    QVERIFY(!m_window->findChild<QPushButton*>(QStringLiteral("RzGroup3"))->isHidden());
}

// Payments depend on the first digit of the column and operators on the sixteenth. The string "2"
// therefore grants payments but has no sixteenth digit, which counts as a refusal. In the last row
// the first digit is 3 and the sixteenth is Y, and neither grants anything, because only a 2 does.
void TestMainWindow::rightsDisableTheirLinks_data()
{
    QTest::addColumn<QString>("jcsz");
    QTest::addColumn<bool>("payments");
    QTest::addColumn<bool>("operators");
    QTest::newRow("all") << QString(16, u'2') << true << true;
    QTest::newRow("operators refused") << QString(15, u'2') + u'1' << true << false;
    QTest::newRow("short string") << QStringLiteral("2") << true << false;
    QTest::newRow("payments refused") << QStringLiteral("1") + QString(15, u'2') << false << true;
    QTest::newRow("other digits grant nothing") << QStringLiteral("3") + QString(14, u'2') + u'Y' << false << false;
}

void TestMainWindow::rightsDisableTheirLinks()
{
    QFETCH(QString, jcsz);
    QFETCH(bool, payments);
    QFETCH(bool, operators);
    OperatorAccount a = everything();
    // Replaces the sixteen digits set by everything() for this one column; the other columns stay
    // granted.
    a.rightFlags.insert(QStringLiteral("xtsz_jcsz"), jcsz);
    build(a);
    QCOMPARE(m_window->link(QStringLiteral("Label2"))->isEnabled(), payments);
    QCOMPARE(m_window->link(QStringLiteral("Label22"))->isEnabled(), operators);
    QVERIFY(m_window->link(QStringLiteral("Label1"))->isEnabled());
    // Clicked whether enabled or not: a refused link must leave the home page where it is.
    click(m_window->link(QStringLiteral("Label22")));
    QCOMPARE(m_window->currentPageWindow()->objectName(),
             operators ? QStringLiteral("Tfusers") : QStringLiteral("Tflogo"));
}

void TestMainWindow::venueAndStaffPagesFollowTheirRights_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("window");
    QTest::newRow("rooms") << "Label36" << "Tfkfsz";
    QTest::newRow("room business points") << "Label34" << "Tfyydkf";
    QTest::newRow("billing plans") << "Label21" << "Tfjffs";
    QTest::newRow("production plan") << "Label14" << "Tfzjcpfa";
    QTest::newRow("staff") << "Label18" << "Tfyggl";
    QTest::newRow("warehouses") << "Label19" << "Tfck";
    QTest::newRow("kitchens") << "Label8" << "Tfcphc";
    QTest::newRow("ID types") << "Label25" << "Tfzjsz";
    QTest::newRow("room-change reasons") << "Label23" << "Tfhflysz";
    QTest::newRow("guest sources") << "Label24" << "Tfkysz";
    QTest::newRow("commission plan") << "Label31" << "Tfzjygtc";
}

void TestMainWindow::venueAndStaffPagesFollowTheirRights()
{
    QFETCH(QString, link);
    QFETCH(QString, window);
    const PageLink* l = pageLinkNamed(link);
    QVERIFY(l);
    build(everything());
    QVERIFY(m_window->link(link)->isEnabled());
    click(m_window->link(link));
    QCOMPARE(m_window->currentPageWindow()->objectName(), window);
    QVERIFY(m_window->pageArea->isAncestorOf(m_window->currentPageWindow()));

    // A "1" at the link's own position refuses it.
    OperatorAccount refused = everything();
    QString flags(16, u'2');
    // Positions count from 1 and string indexes from 0, so position 3 is flags[2]. All other
    // digits stay 2, which shows that the link reads this very position.
    flags[l->rightsPosition - 1] = u'1';
    refused.rightFlags.insert(l->rightsColumn, flags);
    // Deleted first because build only overwrites the pointer.
    delete m_window;
    build(refused);
    QVERIFY(!m_window->link(link)->isEnabled());
}

// The controls column names widgets that must be visible and enabled on the opened page; an empty
// list checks only the page itself.
void TestMainWindow::roomSidePagesOpenForTheirRight_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("controls");
    QTest::newRow("chain settings") << "Label42" << "TFLsSet" << "RzGroup3"
                                    << QStringList{QStringLiteral("CBXqyls"), QStringLiteral("BtnSave")};
    QTest::newRow("department options") << "Label27" << "Tfkfxtsz" << "RzGroup3" << QStringList{QStringLiteral("check11")};
    QTest::newRow("department devices") << "Label26" << "Tfkfwjsb" << "RzGroup3" << QStringList{QStringLiteral("com_hy")};
    QTest::newRow("service-fee plans") << "Label6" << "Tffwfsz" << "RzGroup1"
                                       << QStringList{QStringLiteral("Button1"), QStringLiteral("Button2"),
                                                      QStringLiteral("Button3"), QStringLiteral("DBGrid1")};
    QTest::newRow("cooking requests") << "LblKfZfyq" << "Tfzfyq" << "RzGroup3" << QStringList();
}

// Pages a hotel needs stand in the bar of a group that is offered, open
// for an operator holding their right, and stay shut without it.
void TestMainWindow::roomSidePagesOpenForTheirRight()
{
    QFETCH(QString, link);
    QFETCH(QString, window);
    QFETCH(QString, group);
    QFETCH(QStringList, controls);
    OperatorAccount granted = everything();
    // Added to everything() so that each page in the data has its right; the refused account below
    // is a copy of this one less a single page.
    lume::settings::testing::grantAllPages(granted);
    build(granted);
    QVERIFY(!m_window->findChild<QPushButton*>(group)->isHidden());
    // The link becomes visible only once its group is opened, so the group button is clicked
    // first.
    click(m_window->findChild<QPushButton*>(group));
    PageLinkLabel* label = m_window->link(link);
    QVERIFY(label->isVisible());
    QVERIFY(label->isEnabled());
    click(label);
    QWidget* page = m_window->currentPageWindow();
    QCOMPARE(page->objectName(), window);
    QVERIFY(m_window->pageArea->isAncestorOf(page));
    QVERIFY(page->isVisible());
    for (const QString& c : controls) {
        auto* w = page->findChild<QWidget*>(c);
        QVERIFY2(w && w->isVisible() && w->isEnabled(), qPrintable(c));
    }

    OperatorAccount refused = granted;
    lume::settings::testing::withdrawPage(refused, window);
    delete m_window;
    build(refused);
    // A refused link keeps its place in the bar and is only disabled.
    QVERIFY(!m_window->link(link)->isHidden());
    QVERIFY(!m_window->link(link)->isEnabled());
    // The direct call must refuse too, as it does not pass through the disabled label.
    m_window->openLink(link);
    QCOMPARE(m_window->currentPageWindow()->objectName(), QStringLiteral("Tflogo"));
    QVERIFY(!pageGranted(window, refused));
}

void TestMainWindow::sameLinkTwiceKeepsItsPage()
{
    build(everything());
    click(m_window->link(QStringLiteral("Label2")));
    QPointer<QWidget> page = m_window->currentPageWindow();
    click(m_window->link(QStringLiteral("Label2")));
    // Had the second click replaced the page, its pending deletion would happen here and the
    // QPointer would turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(page);
    QCOMPARE(m_window->currentPageWindow(), page.data());
}

void TestMainWindow::homePageIsHiddenAndReused()
{
    build(everything());
    QPointer<QWidget> home = m_window->currentPageWindow();
    QCOMPARE(home->objectName(), QStringLiteral("Tflogo"));
    QCOMPARE(m_window->pageTitle->text(), QString());
    click(m_window->link(QStringLiteral("Label22")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Other pages are deleted when replaced, but the home page is only hidden, and the same widget
    // comes back on the next visit.
    QVERIFY(home);
    QVERIFY(home->isHidden());
    click(m_window->link(QStringLiteral("Label1")));
    QCOMPARE(m_window->currentPageWindow(), home.data());
    QVERIFY(home->isVisible());
    // Its company button is not shown; pressed, it opens the company information.
    auto* button = home->findChild<QPushButton*>(QStringLiteral("BitBtn1"));
    QVERIFY(button && button->isHidden());
}

void TestMainWindow::companyInformationOpensFromTheBar_data()
{
    QTest::addColumn<QString>("modules");
    QTest::addColumn<bool>("opens");
    QTest::newRow("the settings program's right") << "2222222" << true;
    QTest::newRow("without it") << "1222222" << false;
}

// What receipts print of the company is reached from the group bar, over
// the page shown, under the settings program's own right.
void TestMainWindow::companyInformationOpensFromTheBar()
{
    QFETCH(QString, modules);
    QFETCH(bool, opens);
    OperatorAccount a = everything();
    a.modules = modules;
    build(a);
    QStringList opened;
    // The opener is handed the new window in place of it being put on the screen. It records the
    // name, checks that the three input fields exist and deletes the window, which it owns from
    // then on.
    m_window->opener = [&](QWidget* w) {
        opened << w->objectName();
        QVERIFY(w->findChild<QLineEdit*>(QStringLiteral("emc")));
        QVERIFY(w->findChild<QLineEdit*>(QStringLiteral("edz")));
        QVERIFY(w->findChild<QLineEdit*>(QStringLiteral("edh")));
        delete w;
    };
    click(m_window->link(QStringLiteral("Label2")));
    QPointer<QWidget> shown = m_window->currentPageWindow();
    PageLinkLabel* label = m_window->link(QStringLiteral("LblGsxx"));
    QVERIFY(label && label->isVisible());
    QCOMPARE(label->text(), QStringLiteral("公司信息"));
    QCOMPARE(label->isEnabled(), opens);
    click(label);
    m_window->openLink(QStringLiteral("LblGsxx"));
    // One entry comes from the click and one from openLink; without the right neither may open
    // anything.
    QCOMPARE(opened, (opens ? QStringList{"Tfgsxx", "Tfgsxx"} : QStringList()));
    // The company information opens over the page, so the payment page stays current, with its
    // number 2.
    QCOMPARE(m_window->currentPageWindow(), shown.data());
    QCOMPARE(m_window->currentPage(), 2);
}

// Every page the bar offers, visited in turn as a user clicks through the
// groups (in the bar's order, then backwards, so that each page follows a
// large one), leaves the main window within a 1366×768 screen: a page that
// asked for more would grow the window past the screen's bottom.
void TestMainWindow::everyPageKeepsTheWindowOnA1366x768Screen()
{
    OperatorAccount a = everything();
    lume::settings::testing::grantAllPages(a);
    build(a);
    m_window->opener = [](QWidget* w) { delete w; };
    // maximized on the screen, under its title bar and frame
    const QSize screen(1366, 768);
    // 48 pixels are kept for the title bar and frame, which leaves a height of 720.
    const QSize given(1366, 768 - 48);
    m_window->resize(given);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // The window system may apply the new size later, so the comparison is repeated until it holds
    // or times out.
    QTRY_COMPARE(m_window->size(), given);
    // The related links are labels of the same class but change with the page shown, so they are
    // kept out of the list of bar links.
    const QList<PageLinkLabel*> related = {m_window->relatedLink1, m_window->relatedLink2, m_window->relatedLink3};
    // the links a user can click, group by group, from the bar itself
    QList<QPair<QPushButton*, PageLinkLabel*>> links;
    for (QPushButton* group : m_window->findChildren<QPushButton*>(QRegularExpression(QStringLiteral("^RzGroup")))) {
        if (group->isHidden()) continue;
        click(group);
        // The search returns the labels of all groups; only those visible after the click on this
        // group are taken, each paired with the button that reveals it.
        for (PageLinkLabel* link : m_window->findChildren<PageLinkLabel*>())
            if (!related.contains(link) && link->isVisible() && link->isEnabled()) links.append({group, link});
    }
    // Keeps the test from passing on a bar that offers next to nothing.
    QVERIFY(links.size() > 20);
    // the page shown fits the window it was given: the window did not grow
    QStringList problems;
    // Pending layout work is carried out before anything is measured. The minimum size is compared
    // as well as the actual one, so a page that needs 760 in height is reported even if the window
    // still measures 720. Misfits are collected, so one run names every page that is too large.
    const auto fits = [&](const QString& where) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (m_window->size() != given || m_window->minimumSizeHint().height() > given.height()
            || m_window->minimumSizeHint().width() > given.width())
            problems << QStringLiteral("%1: %2×%3, at least %4×%5").arg(where).arg(m_window->width())
                            .arg(m_window->height()).arg(m_window->minimumSizeHint().width())
                            .arg(m_window->minimumSizeHint().height());
    };
    // as the walker opens them, every page after the one before it
    QStringList pages;
    // Called at each stop of the walk; stops of other kinds than pages are passed over.
    test::WindowWalker walker([&](const test::WalkStop& stop) {
        if (stop.kind != test::WalkStop::Page) return;
        pages << stop.path + u' ' + stop.widget->objectName();
        fits(pages.last());
    });
    // The walk is limited to opening the pages; what their controls open is not followed.
    walker.clickControls = false;
    walker.maxDepth = 0;
    test::walkSettings(walker, *m_window);
    QVERIFY2(walker.problems().isEmpty(), qPrintable(walker.problems().join(u'\n')));
    // the rooms' own page is among them
    QVERIFY2(pages.join(u'|').contains(QStringLiteral("Tfkfsz")), qPrintable(pages.join(u'|')));
    // and backwards, as a user clicks the groups and their links
    m_window->opener = [](QWidget* w) { delete w; };
    // Going backwards gives each page a different predecessor than in the forward walk, so a size
    // left over from a large page shows up too.
    for (int i = links.size() - 1; i >= 0; --i) {
        const auto& [group, link] = links.at(i);
        click(group);
        click(link);
        fits(link->objectName() + u' ' + link->text());
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

void TestMainWindow::relatedLinksOpenTheirPages()
{
    // Does the steps of build by hand, because the extra pages have to be registered between
    // registerPages and applyRights.
    m_session->account = everything();
    m_window = new MainWindow(*m_session);
    registerPages(*m_window);
    // Two pages of a later wave: the materials page and the units page its
    // related link opens.
    int built = 0;
    // Plain widgets are enough as pages. They carry no object name of their own, so the names
    // compared below come from the window, which gives each page the name it was registered under.
    m_window->registerPage(QStringLiteral("Tfwllx"), [](SettingsSession&, QWidget* parent) { return new QWidget(parent); });
    m_window->registerPage(QStringLiteral("Tfzjcpfa"), [](SettingsSession&, QWidget* parent) { return new QWidget(parent); });
    m_window->registerPage(QStringLiteral("TFcyDcbSet"), [](SettingsSession&, QWidget* parent) { return new QWidget(parent); });
    m_window->registerPage(QStringLiteral("TFjjdw"), [&built](SettingsSession&, QWidget* parent) {
        // Counts how often the units page is made; one click on the related link must make it
        // once.
        ++built;
        return new QWidget(parent);
    });
    QStringList opened;
    m_window->opener = [&](QWidget* w) {
        opened << w->objectName();
        delete w;
    };
    m_window->applyRights();
    m_window->show();
    m_window->openLink(QStringLiteral("Label1"));
    click(m_window->link(QStringLiteral("Label3")));
    QCOMPARE(m_window->currentPage(), 3);
    QVERIFY(m_window->relatedCaption->isVisible());
    QVERIFY(m_window->relatedLink1->isVisible());
    QCOMPARE(m_window->relatedLink1->text(), QStringLiteral("计价单位"));
    QVERIFY(!m_window->relatedLink2->isVisible());
    click(m_window->relatedLink1);
    // A related link hands its page to the opener instead of the page area, which is why page 3
    // remains current.
    QCOMPARE(opened, QStringList({"TFjjdw"}));
    QCOMPARE(built, 1);
    // The current page stays what it was.
    QCOMPARE(m_window->currentPage(), 3);
    QCOMPARE(m_window->currentPageWindow()->objectName(), QStringLiteral("Tfwllx"));
}

void TestMainWindow::closingAsksFirst()
{
    build(everything());
    // The question is asked inside close(), so the answer has to be queued beforehand.
    m_messages->queueAnswers({MsgNo});
    QSignalSpy ended(m_window, &MainWindow::endProgramRequested);
    // close() returns false when the window turns the request down; it must then still be visible
    // and must not have signalled the end of the program.
    QVERIFY(!m_window->close());
    QCOMPARE(m_messages->last(), QStringLiteral("真的要退出本系统吗？"));
    QVERIFY(m_window->isVisible());
    QCOMPARE(ended.count(), 0);
    m_messages->queueAnswers({MsgYes});
    QVERIFY(m_window->close());
    // The count covers both attempts, so the signal came only from the one answered with yes.
    QCOMPARE(ended.count(), 1);
}

LUME_TEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
