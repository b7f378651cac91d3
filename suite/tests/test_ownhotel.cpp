// The README's "your own hotel", followed in its order on a database that
// Movelume's creation makes: the programs find it through the query.ini in
// LUME_HOME; the demonstration hotel is cleared at the desk; then a billing
// plan, a category and its items, a menu with their prices, an area, a room
// type adding an item at check-in, five rooms by the batch (skipping the
// numbers that hold a 4), a member level and an operator. The desk's board
// shows the rooms, and a check-in charges the type's price and the item at
// the menu's price.
#include <QSqlQuery>
#include <QTemporaryDir>

#include "desk/board/boarddata.h"
#include "desk/checkin/checkincommit.h"
#include "desk/checkin/tests/checkinfixture.h"
#include "desk/orders/orderentry.h"
#include "desk/settings/datamaintenance.h"
#include "foundation/base/appdir.h"
#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/datamodule.h"
#include "hotel/catalogue/catalogue.h"
#include "hotel/rights/rightsmap.h"
#include "settings/catalogue/catalogueedits.h"
#include "settings/domain/settingssession.h"
#include "settings/members/membersettings.h"
#include "settings/operators/operators.h"
#include "settings/tests/rightsfixture.h"
#include "settings/venue/billingplans.h"
#include "settings/venue/venuelayout.h"
#include "setup/core/creation.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using lume::test::scalar;

class TestOwnHotel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { Clock::set(checkinfixture::kNow, true); }
    void cleanup();
    void readmeStepsOnADatabaseMovelumeMade();

private:
    QString m_catalogue;
};

void TestOwnHotel::cleanup()
{
    Clock::reset();
    qunsetenv("LUME_HOME");
    if (m_catalogue.isEmpty()) return;
    for (const char* name : {"adocon_ownhotel"})
        if (QSqlDatabase::contains(QLatin1String(name))) {
            QSqlDatabase::database(QLatin1String(name), false).close();
            QSqlDatabase::removeDatabase(QLatin1String(name));
        }
    {
        QSqlDatabase admin = test::openAdminConnection(QStringLiteral("ownhotel_drop"));
        QSqlQuery(admin).exec(QStringLiteral("drop database if exists \"") + m_catalogue.toLower()
                              + QStringLiteral("\" with (force)"));
        admin.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("ownhotel_drop"));
    m_catalogue.clear();
}

void TestOwnHotel::readmeStepsOnADatabaseMovelumeMade()
{
    test::FakeMessages messages;
    const test::TestServer server = test::testServer();
    QTemporaryDir home;
    QVERIFY(home.isValid());
    qputenv("LUME_HOME", home.path().toLocal8Bit());

    // Movelume: the database, and the query.ini it records in LUME_HOME.
    m_catalogue = QStringLiteral("Lume_Own%1").arg(QCoreApplication::applicationPid());
    setup::DatabaseCreator creator(m_catalogue);
    QVERIFY(creator.connectServer(server.serverName(), server.password).ok());
    const setup::StepResult made = creator.createDatabase(test::schemaScriptPath());
    QVERIFY2(made.ok(), qPrintable(made.message + u' ' + made.detail));
    QVERIFY(creator.testConnection(server.serverName(), server.password).ok());
    QVERIFY(setup::recordConnection(appPath(QStringLiteral("query.ini")), server.serverName(), server.password));

    // The programs read that query.ini and connect.
    DataModule dm(QStringLiteral("adocon_ownhotel"));
    QCOMPARE(int(dm.create({}, m_catalogue)), int(StartOutcome::Connected));
    const QSqlDatabase db = dm.adocon();

    // The desk clears the demonstration hotel: 数据初始化 › 初始化系统数据.
    {
        auto desk = test::deskSession(db);
        desk->account.code = QStringLiteral("888");
        desk::settings::MasterDataChoice clear;
        clear.catalogue = clear.charging = clear.rooms = true;
        QString refusal;
        const WriteOutcome cleared =
            desk::settings::clearMasterData(db, clear, {QStringLiteral("888"), QStringLiteral("1001"), desk->account}, {},
                                            &refusal);
        QVERIFY2(cleared.ok(), qPrintable(refusal + cleared.error));
        QCOMPARE(scalar(db, "select (select count(*) from ctxxkf)+(select count(*) from ctlxkf)+(select count(*) from cpzl)"),
                 QStringLiteral("0"));
    }

    ConnectionValues values;
    values.siteCode = QStringLiteral("1001");
    settings::SettingsSession tunelume(db, values);
    tunelume.account.code = QStringLiteral("888");
    settings::testing::grantAllPages(tunelume.account);
    tunelume.account.rightFlags.insert(QStringLiteral("xtsz_kfsz"), fullRights(QStringLiteral("xtsz_kfsz")));
    const auto saved = [](const settings::EditOutcome& r) {
        if (!r.ok()) qWarning("refused: %s", qPrintable(r.message));
        return r.ok();
    };

    // 1. 计时设置: the whole-day plan.
    settings::WholeDayPlan plan;
    plan.name = QStringLiteral("全天房费");
    const settings::EditOutcome planSaved = settings::saveWholeDayPlan(tunelume, settings::EditMode::Add, plan);
    QVERIFY(saved(planSaved));
    const QString planKey = scalar(db, "select qtjf_bh from qtjf where qtjf_mc='全天房费'");
    QVERIFY(!planKey.isEmpty());

    // 2. 商品设置: a category and its items (each on the default menu at its price).
    namespace cc = settings::cataloguechanges;
    QVERIFY(saved(cc::saveMajorCategory(tunelume, true, QStringLiteral("9"), QStringLiteral("客房用品"))));
    QVERIFY(saved(cc::saveMinorCategory(tunelume, true, QStringLiteral("91"), QStringLiteral("洗漱用品"),
                                        QStringLiteral("9"))));
    for (const auto& [code, name, price] : {std::tuple{"9101", "牙具套装", "5"}, std::tuple{"9102", "矿泉水", "3"}}) {
        hotel::catalogue::ItemRecord item;
        item.category = QStringLiteral("91");
        item.code = QLatin1String(code);
        item.name = QString::fromUtf8(name);
        item.unit = scalar(db, "select jjdw_mc from jjdw order by jjdw_xh limit 1");
        item.price = QLatin1String(price);
        item.memberPrice = QLatin1String(price);
        item.cost = item.processMinutes = item.reminderMinutes = QStringLiteral("0");
        QVERIFY(saved(cc::saveItem(tunelume, true, item)));
    }

    // 3. 菜单设置: the menu the rooms sell from, with its own prices.
    hotel::catalogue::MenuRecord menu{QStringLiteral("2001"), QStringLiteral("客房菜单"), QString(), {}};
    menu.lines = {{QString(), QStringLiteral("9101"), Money::parse("6"), Money::parse("6")},
                  {QString(), QStringLiteral("9102"), Money::parse("4"), Money::parse("4")}};
    QVERIFY(saved(cc::saveMenu(tunelume, true, menu, {})));

    // 4. 客房设置: the area, the type (its menu and the item it adds), five rooms by the batch.
    QVERIFY(saved(settings::saveArea(tunelume, Department::Rooms, settings::EditMode::Add, QStringLiteral("1"),
                                     QStringLiteral("一楼"))));
    settings::UnitTypeFields type;
    type.name = QStringLiteral("标准间");
    type.menu = QStringLiteral("2001");
    type.capacity = QStringLiteral("2");
    type.price = QStringLiteral("268");
    type.deposit = QStringLiteral("200");
    type.wholeDayPlan = planKey;
    type.perGuest = true;
    TypeAutoItem toiletries = settings::catalogueItem(db, QStringLiteral("9101"));
    QCOMPARE(toiletries.code, QStringLiteral("9101"));
    toiletries.quantity = QStringLiteral("1");
    type.items = {toiletries};
    QVERIFY(saved(settings::saveUnitType(tunelume, Department::Rooms, settings::EditMode::Add, type)));
    const QString typeKey = scalar(db, "select ctlx_bh from ctlxkf where ctlx_mc='标准间'");
    settings::UnitFields rooms;
    rooms.number = QStringLiteral("101");
    rooms.type = typeKey;
    rooms.area = QStringLiteral("1");
    // the batch skips the numbers holding a 4 unless told otherwise
    const settings::UnitBatch batch{QStringLiteral("101"), QStringLiteral("5"), QString(), QStringLiteral("4")};
    QCOMPARE(settings::batchNumbers(Department::Rooms, batch).numbers,
             QStringList({"101", "102", "103", "105", "106"}));
    QVERIFY(saved(settings::addUnitBatch(tunelume, Department::Rooms, batch, rooms)));

    // 5. 会员设置 and 操作员设置.
    QVERIFY(saved(settings::saveMemberLevel(tunelume, settings::EditMode::Add,
                                            {QStringLiteral("V1"), QStringLiteral("金卡"), {}, {}, false})));
    const settings::OperatorSave op = settings::saveOperator(
        db, {QStringLiteral("888"), QStringLiteral("1001")}, true,
        {QStringLiteral("701"), QStringLiteral("前台甲"), QStringLiteral("701701"), QStringLiteral("701701"),
         QStringLiteral("1001"), QStringLiteral("可用"), QStringLiteral("0"), QStringLiteral("1")});
    QVERIFY2(op.kind == settings::OperatorSave::Saved, qPrintable(op.message));
    QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'|')));

    // The desk's board (F5) shows the hotel's rooms, and only them.
    const desk::BoardFill board = desk::buildBoard(db, QStringLiteral("1001"));
    QVERIFY(board.ok);
    QStringList tiles;
    for (const desk::BoardTile& t : board.tiles) tiles << t.roomNo + u'|' + t.label3 + u'|' + t.stateText;
    QCOMPARE(tiles, QStringList({"101|标准间|可供", "102|标准间|可供", "103|标准间|可供", "105|标准间|可供",
                                 "106|标准间|可供"}));

    // 701 checks two guests into 105: the room by the type and its plan, the
    // toiletries per guest at the item's own price; the room sells the items
    // of its type's menu at the menu's prices.
    const desk::checkin::CheckInContext ctx = checkinfixture::station(db, QStringLiteral("701"));
    const desk::checkin::RegistrationFields fields = checkinfixture::prepare(ctx, {QStringLiteral("105")}, 2);
    const desk::checkin::CommitResult checkedIn = desk::checkin::commitNewCheckIn(ctx, fields);
    QVERIFY2(checkedIn.outcome.ok, qPrintable(checkedIn.outcome.message));
    QCOMPARE(scalar(db, "select string_agg(Xfxx_xmbh||'|'||Xfxx_xmmc||'|'||Xfxx_xmdj||'|'||Xfxx_xfsl, ',' order by "
                        "Xfxx_xmbh) from xfxxkf where Xfxx_ktlsh=:a1",
                    {checkedIn.stayKeys.value(0)}),
             QStringLiteral("105|房间费|268.00|1.000,9101|牙具套装|5.00|2.000"));
    auto desk = test::deskSession(db);
    desk->account.code = QStringLiteral("701");
    const desk::orders::OrderContext order = desk::orders::openOrderContext(*desk, QStringLiteral("105"), typeKey);
    QCOMPARE(order.menuCode, QStringLiteral("2001"));
    const std::optional<hotel::catalogue::CatalogueItem> water =
        hotel::catalogue::menuItem(db, order.menuCode, QStringLiteral("9102"));
    QVERIFY(water);
    QCOMPARE(water->price.toString(), QStringLiteral("4.00"));
    QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'|')));
}

LUME_TEST_MAIN(TestOwnHotel)
#include "test_ownhotel.moc"
