// Lists keep their rows in place: after a row is saved (PostgreSQL then
// keeps it elsewhere and returns it last when a list has no order), the
// settings pages show every row where it stood, so a click on a row edits
// the row that is shown there.
#include <QSqlQuery>
#include <QTableView>

#include "settings/domain/pages.h"
#include "settings/domain/settingssession.h"
#include "settings/operators/rightsgroups.h"
#include "settings/operators/ui/operatorspage.h"
#include "settings/shell/mainwindow.h"
#include "settings/shell/settingsstart.h"
#include "settings/tests/settingsfixture.h"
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

LUME_TEST_MAIN(TestListOrder)
#include "test_listorder.moc"
