// Lists keep their rows in place: after a row is saved (PostgreSQL then
// keeps it elsewhere and returns it last when a list has no order), the
// settings pages show every row where it stood, so a click on a row edits
// the row that is shown there.
#include <QSqlQuery>
#include <QTableView>

#include "foundation/ui/rowsmodel.h"
#include "settings/catalogue/ui/menuspage.h"
#include "settings/domain/pages.h"
#include "settings/listpages/ui/listpage.h"
#include "settings/listpages/ui/recordpage.h"
#include "settings/domain/settingssession.h"
#include "settings/operators/rightsgroups.h"
#include "settings/operators/ui/operatorspage.h"
#include "settings/shell/mainwindow.h"
#include "settings/shell/settingsstart.h"
#include "settings/tests/settingsfixture.h"
#include "settings/venue/ui/venuelayoutpage.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::settings;
using namespace lume::settings::testing;

namespace {

// Every row of the grid as the user reads it.
QStringList shownRows(const QTableView* grid)
{
    QStringList rows;
    const QAbstractItemModel* m = grid->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c) cells << m->index(r, c).data().toString();
        rows << cells.join(u'|');
    }
    return rows;
}

bool run(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (q.exec(sql)) return true;
    qWarning() << sql << q.lastError().text();
    return false;
}

} // namespace

class TestListOrder : public lume::settings::testing::SettingsTestCase {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void rightsGroupKeepsItsRowAfterItsSave();
    void pagesKeepTheirRowsAfterARowIsSaved_data();
    void pagesKeepTheirRowsAfterARowIsSaved();
    void savedRowIsCurrentAndVisible_data();
    void savedRowIsCurrentAndVisible();
    void everyListKeepsItsPlaceWhenReadAgain();
};

void TestListOrder::init()
{
    openSession({.siteCode = QString()});
}

void TestListOrder::cleanup()
{
    closeSession();
}

// A cashier's group saved with one more right stays on its row, and the
// row under the cursor is still the group just saved.
void TestListOrder::rightsGroupKeepsItsRowAfterItsSave()
{
    const QSqlDatabase db = m_db->db();
    QVERIFY(insertGroup(db, QStringLiteral("1002"), QStringLiteral("前台权限"), QStringLiteral("1111111"), {}));
    QVERIFY(insertGroup(db, QStringLiteral("1003"), QStringLiteral("收银员权限"), QStringLiteral("1111111"), {}));
    QVERIFY(insertGroup(db, QStringLiteral("1004"), QStringLiteral("经理权限"), QStringLiteral("1111111"), {}));
    OperatorsPage page(*m_session);
    const QStringList before = shownRows(page.groupGrid);
    QCOMPARE(before.size(), 4);
    const int cashier = int(before.indexOf(QRegularExpression(QStringLiteral(".*收银员权限.*"))));
    QVERIFY(cashier >= 0);
    page.groupGrid->selectRow(cashier);

    const GroupSave saved = saveGroup(db, Editor{QStringLiteral("888"), QStringLiteral("1001")}, QStringLiteral("1003"),
                                      QStringLiteral("收银员权限"), {{QStringLiteral("kf_zwgl"), QStringLiteral("2")}},
                                      loadedGroup(db, QStringLiteral("1003")));
    QCOMPARE(saved.kind, GroupSave::Saved);
    page.reload(QStringLiteral("1003"));
    QCOMPARE(shownRows(page.groupGrid), before);
    QCOMPARE(page.groupGrid->currentIndex().row(), cashier);

    // A click where the group stood edits that group, not its neighbour.
    page.groupGrid->selectRow(cashier);
    QCOMPARE(page.currentGroupCode(), QStringLiteral("1003"));
}

void TestListOrder::pagesKeepTheirRowsAfterARowIsSaved_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("grid");    // empty: the page's first grid
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("rights groups")
        << "Label22" << "groupGrid" << "czqx" << "czqx_bh"
        << QStringList{QStringLiteral("insert into czqx (czqx_bh,czqx_mc) values ('1002','前台权限'),('1003','收银员权限')")};
    QTest::newRow("operators")
        << "Label22" << "operatorGrid" << "czy" << "czy_bh"
        << QStringList{QStringLiteral("insert into czy (czy_bh,czy_mc,czy_qx,czy_zt) values "
                                      "('101','甲','1001','Y'),('102','乙','1001','Y'),('103','丙','1001','Y')")};
    QTest::newRow("service-fee plans")
        << "Label6" << "" << "fwfy" << "fwfy_bh"
        << QStringList{QStringLiteral("insert into fwfy (fwfy_bh,fwfy_mc,fwfy_jsfs,Fwfy_jsfsmc,fwfy_je,fwfy_fdje) values "
                                      "('F1','甲',0,'按房台',10,0),('F2','乙',1,'按宾客人数',5,0),"
                                      "('F3','丙',4,'按固定金额',8,0)")};
    // added methods share their sort key
    QTest::newRow("payment methods")
        << "Label2" << "" << "fkfs" << "fkfs_bh"
        << QStringList{QStringLiteral("insert into fkfs (fkfs_bh,fkfs_mc,fkfs_sx) values "
                                      "('a1','甲','8'),('a2','乙','8'),('a3','丙','8')")};
    QTest::newRow("cooking requests")
        << "LblKfZfyq" << "" << "zfyq" << "zfyq_bh"
        << QStringList{QStringLiteral("insert into zfyq (zfyq_bh,zfyq_mc,zfyq_lx,zfyq_je) values "
                                      "('01','少盐','***','0'),('02','不辣','***','0'),('03','加冰','***','0')")};
}

// The row with the lowest key is saved unchanged (the database then keeps
// it after the others); the page opened again shows the same rows in the
// same places.
void TestListOrder::pagesKeepTheirRowsAfterARowIsSaved()
{
    QFETCH(QString, link);
    QFETCH(QString, grid);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QStringList, rows);
    const QSqlDatabase db = m_db->db();
    for (const QString& sql : rows) QVERIFY(run(db, sql));

    MainWindow window(*m_session);
    registerPages(window);
    window.applyRights();
    window.openLink(QStringLiteral("Label1"));
    const auto listOf = [&]() -> QStringList {
        window.openLink(QStringLiteral("Label1"));
        window.openLink(link);
        QWidget* page = window.currentPageWindow();
        if (!page || page->objectName() != pageLinkNamed(link)->window) return {QStringLiteral("<page not opened>")};
        auto* view = grid.isEmpty() ? page->findChild<QTableView*>() : page->findChild<QTableView*>(grid);
        return view ? shownRows(view) : QStringList{QStringLiteral("<no grid>")};
    };
    const QStringList before = listOf();
    QVERIFY2(before.size() >= 3, qPrintable(before.join(u'\n')));
    QVERIFY(run(db, QStringLiteral("update %1 set %2=%2 where %2=(select min(%2) from %1)").arg(table, key)));
    QCOMPARE(listOf(), before);
}

namespace {

bool rowVisible(const QTableView* grid, int row)
{
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    return row >= 0 && cell.isValid() && grid->viewport()->rect().contains(cell.center());
}

} // namespace

void TestListOrder::savedRowIsCurrentAndVisible_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("a menu edited") << "menu";
    QTest::newRow("a room added at the end") << "room";
}

// After a save the row saved is the current one, scrolled into view: the
// menu edited stays current rather than the first; the room just added is
// shown, below the rows the grid showed.
void TestListOrder::savedRowIsCurrentAndVisible()
{
    QFETCH(QString, what);
    const QSqlDatabase db = m_db->db();
    if (what == u"menu") {
        MenusPage page(*m_session);
        page.resize(800, 500);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(page.selectMenu(QStringLiteral("1002")));
        page.opener = [](QWidget* w) {
            auto* d = qobject_cast<MenuDialog*>(w);
            QVERIFY(d);
            d->okButton->click();
            delete d;
        };
        page.editButton->click();
        QCOMPARE(currentText(page.menuGrid, qobject_cast<RowsModel*>(page.menuGrid->model()), QStringLiteral("Cpxx_bh")),
                 QStringLiteral("1002"));
        QVERIFY(rowVisible(page.menuGrid, page.menuGrid->currentIndex().row()));
        return;
    }
    // more rooms than the list reads at once: the new one lies beyond its first page
    QVERIFY(run(db, QStringLiteral("insert into ctxxkf (ctxx_bh,ctxx_mc,ctxx_lx,ctxx_qy,ctxx_zt) select "
                                   "'R'||lpad(n::text,4,'0'),'R'||lpad(n::text,4,'0'),ctxx_lx,ctxx_qy,'1' from ctxxkf, "
                                   "generate_series(1,600) n where ctxx_bh=(select min(ctxx_bh) from ctxxkf)")));
    VenueLayoutPage page(*m_session, Department::Rooms);
    page.resize(800, 320);
    page.QWidget::show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY2(page.roomModel()->rowCount() > 12, "more rooms than the grid shows");
    page.opener = [](QWidget* w) {
        auto* d = qobject_cast<VenueUnitDialog*>(w);
        QVERIFY(d);
        d->numberEdit->setText(QStringLiteral("Z901"));
        d->nameEdit->setText(QStringLiteral("Z901"));
        d->typeList->setCurrentIndex(0);
        d->areaList->setCurrentIndex(0);
        d->okButton->click();
        delete d;
    };
    page.addRoomButton->click();
    QVERIFY2(m_messages->texts().isEmpty(), qPrintable(m_messages->texts().join(u'|')));
    QCOMPARE(currentText(page.roomGrid, page.roomModel(), QStringLiteral("ctxx_bh")), QStringLiteral("Z901"));
    QVERIFY(page.roomGrid->currentIndex().row() > 600);
    QVERIFY(rowVisible(page.roomGrid, page.roomGrid->currentIndex().row()));
}

// Every list of every page the bar offers (found from the pages
// themselves) is a grid that keeps its place: its rows read again, the row
// that was current is current again and in view.
void TestListOrder::everyListKeepsItsPlaceWhenReadAgain()
{
    MainWindow window(*m_session);
    registerPages(window);
    window.applyRights();
    window.opener = [](QWidget* w) { delete w; };
    window.resize(1366, 720);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QList<PageLinkLabel*> related = {window.relatedLink1, window.relatedLink2, window.relatedLink3};
    int lists = 0;
    for (PageLinkLabel* link : window.findChildren<PageLinkLabel*>()) {
        if (related.contains(link) || !link->isEnabled()) continue;
        window.openLink(link->objectName());
        QWidget* page = window.currentPageWindow();
        if (!page) continue;
        for (QTableView* grid : page->findChildren<QTableView*>()) {
            auto* model = qobject_cast<RowsModel*>(grid->model());
            if (!model) continue;
            const QString where = link->objectName() + u' ' + page->objectName() + u' ' + grid->objectName();
            QVERIFY2(qobject_cast<ListGrid*>(grid), qPrintable(where + QStringLiteral(": not a list grid")));
            if (model->rowCount() < 2 || model->rows().fields.isEmpty()) continue;
            ++lists;
            const QString key = model->rows().fields.first();
            const int last = model->rowCount() - 1;
            grid->setCurrentIndex(model->index(last, 0));
            const QString chosen = model->rows().text(last, key);
            ResultRows again = model->rows();
            model->setRows(std::move(again));
            selectKeyRow(grid, model, key, QString());
            QVERIFY2(grid->currentIndex().isValid() && model->rows().text(grid->currentIndex().row(), key) == chosen,
                     qPrintable(where));
            if (grid->isVisible()) QVERIFY2(rowVisible(grid, grid->currentIndex().row()), qPrintable(where));
        }
    }
    QVERIFY2(lists >= 5, qPrintable(QString::number(lists)));
}

LUME_TEST_MAIN(TestListOrder)
#include "test_listorder.moc"
