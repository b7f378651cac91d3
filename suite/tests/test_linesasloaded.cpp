// Editors of a record with lines that compare the lines they loaded (the
// rule the menus, plans, types and business points follow, tested with
// them): a points scheme's left-out categories and items, a count card's
// items, an agreement unit's prices. Two stations open the same record,
// each adds a line and both save behind a barrier: one is saved, the other
// is told, and the stored lines are the winner's, none lost or doubled.
#include <QSqlQuery>
#include <barrier>
#include <functional>

#include "desk/bills/agreementunits.h"
#include "settings/domain/settingssession.h"
#include "settings/members/membersettings.h"
#include "settings/tests/rightsfixture.h"
#include "settings/tests/settingsfixture.h"
#include "testsupport/desksession.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/stations.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using lume::test::exec;
using lume::test::scalar;

namespace {

settings::SettingsSession settingsSession(const QSqlDatabase& db) { return settings::testing::adminSession(db); }

// One editor: what it opens (the stored lines as loaded), and its save of
// the record with the lines it opened and `added`: the refusal, empty when saved.
struct LineEditor {
    QString prepare;   // the record with one line
    QString lines;     // the record's lines, one text per line in order
    std::function<std::function<QString()>(const QSqlDatabase& station, int added)> open;
};

} // namespace

Q_DECLARE_METATYPE(LineEditor)

class TestLinesAsLoaded : public QObject {
    Q_OBJECT
private slots:
    void linesAreNeitherLostNorDoubled_data()
    {
        using namespace settings;
        QTest::addColumn<LineEditor>("editor");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("points scheme's left-out lines")
            << LineEditor{"insert into hyjf(hyjf_bh,hyjf_mc,hyjf_zt,hyjf_jffs,hyjf_jffsmc,hyjf_je,hyjf_cs) "
                          "values('F1','积分','Y','J','按消费金额','100','1');"
                          "insert into bjfsp(Bjfsp_xh,Bjfsp_bh,Bjfsp_xmlx,Bjfsp_jflx,Bjfsp_xmbh) "
                          "values('X1','F1','0','对菜类不积分','101')",
                          "select Bjfsp_xmbh from bjfsp where Bjfsp_bh='F1' order by Bjfsp_xmbh",
                          [](const QSqlDatabase& station, int added) {
                              const LineRows loaded = excludedLinesAsLoaded(station, QStringLiteral("F1"));
                              QList<ExcludedItem> lines = excludedItems(station, QStringLiteral("F1"));
                              const PointsScheme s = loadPointsScheme(station, QStringLiteral("F1"));
                              lines << ExcludedItem{QString(), 0, added == 0 ? QStringLiteral("102") : QStringLiteral("111"),
                                                    QString()};
                              return std::function<QString()>([=] {
                                  return savePointsScheme(settingsSession(station), EditMode::Edit, s, lines, loaded).message;
                              });
                          }}
            << "此积分方式已被其他站点修改，请重新打开后再修改！";
        QTest::newRow("count card's items")
            << LineEditor{"insert into jsjc(jsjc_bh,jsjc_mc,jsjc_kkje,jsjc_zt,jsjc_ztbj) values('C1','次卡','300','可用','0');"
                          "insert into jsjcmx(jsjcmx_xh,jsjcmx_bh,jsjcmx_cpbh,jsjcmx_cpmc,jsjcmx_jsjc,jsjcmx_xsxc,jsjcmx_dcsl,"
                          "jsjcmx_zsl,jsjcmx_ts,jsjcmx_dcxz) values('L1','C1','1016','茶','JC','Y','0','10','30','N')",
                          "select jsjcmx_cpbh from jsjcmx where jsjcmx_bh='C1' order by jsjcmx_cpbh",
                          [](const QSqlDatabase& station, int added) {
                              const LineRows loaded = countCardLinesAsLoaded(station, QStringLiteral("C1"));
                              QList<CountCardItem> items = countCardItems(station, QStringLiteral("C1"));
                              CountCardItem item;
                              item.itemCode = added == 0 ? QStringLiteral("1012") : QStringLiteral("1011");
                              item.itemName = QStringLiteral("项目");
                              item.quantity = QStringLiteral("5");
                              item.days = QStringLiteral("30");
                              items << item;
                              return std::function<QString()>([=] {
                                  return saveCountCard(settingsSession(station), EditMode::Edit,
                                                       {QStringLiteral("C1"), QStringLiteral("次卡"), QStringLiteral("300"), 0},
                                                       items, loaded)
                                      .message;
                              });
                          }}
            << "此计次计时卡已被其他站点修改，请重新打开后再修改！";
        QTest::newRow("agreement unit's prices")
            << LineEditor{"insert into dwlx(dwlx_bh,dwlx_mc) values('UT','公司');"
                          "insert into ctlxkf(ctlx_bh,ctlx_mc) values('3','协议房型');"
                          "insert into xydw(xydw_xh,xydw_bh,xydw_dwlxbh,xydw_dwlxmc,xydw_dwmc,xydw_lxr,xydw_zt) "
                          "values('K1','U1','UT','公司','一号单位','张三','正常');"
                          "insert into xyfj(xyfj_xybh,xyfj_fjlxbh,xyfj_fjlxmc,xyfj_yfj,xyfj_xyfj,xyfj_dzbl) "
                          "values('U1','1','标准间',288,200,1)",
                          "select xyfj_fjlxbh from xyfj where xyfj_xybh='U1' order by xyfj_fjlxbh",
                          [](const QSqlDatabase& station, int added) {
                              const hotel::edits::LineRows loaded = desk::bills::unitPricesAsLoaded(station, QStringLiteral("U1"));
                              QList<desk::bills::UnitPrice> prices = desk::bills::unitPrices(station, QStringLiteral("U1"));
                              prices << desk::bills::UnitPrice{added == 0 ? QStringLiteral("2") : QStringLiteral("3"),
                                                               QStringLiteral("房"), Money(), Money(), QStringLiteral("1")};
                              desk::bills::AgreementUnit u;
                              u.number = QStringLiteral("U1");
                              u.typeCode = QStringLiteral("UT");
                              u.typeName = QStringLiteral("公司");
                              u.name = QStringLiteral("一号单位");
                              u.contact = QStringLiteral("张三");
                              u.state = QStringLiteral("正常");
                              return std::function<QString()>([=] {
                                  return desk::bills::saveUnit(*test::deskSession(station), u, prices, false, loaded);
                              });
                          }}
            << "此协议单位已被其他站点修改，请重新打开后再修改！";
    }
    void linesAreNeitherLostNorDoubled()
    {
        QFETCH(LineEditor, editor);
        QFETCH(QString, refusal);
        test::TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        const QSqlDatabase db = t.db();
        for (const QString& sql : editor.prepare.split(u';')) QVERIFY2(exec(db, sql), qPrintable(sql));
        const QString before = scalar(db, QStringLiteral("select string_agg(x,',') from (") + editor.lines + QStringLiteral(") l(x)"));
        QStringList told(2);
        std::barrier opened(2);
        QVERIFY(test::runStations(t, 2, [&](int i, QSqlDatabase station) {
            const std::function<QString()> save = editor.open(station, i);
            opened.arrive_and_wait();
            told[i] = save();
        }));
        QCOMPARE(int(told[0].isEmpty()) + int(told[1].isEmpty()), 1);
        const int winner = told[0].isEmpty() ? 0 : 1;
        QCOMPARE(told[1 - winner], refusal);
        // the winner's lines: the one loaded and the one it added, once each
        const QString after = scalar(db, QStringLiteral("select string_agg(x,',') from (") + editor.lines + QStringLiteral(") l(x)"));
        const QStringList stored = after.split(u',');
        QCOMPARE(stored.size(), before.split(u',').size() + 1);
        QCOMPARE(QSet<QString>(stored.begin(), stored.end()).size(), stored.size());
        QVERIFY2(after.startsWith(before) || after.contains(before), qPrintable(after));
    }
};

LUME_TEST_MAIN(TestLinesAsLoaded)
#include "test_linesasloaded.moc"
