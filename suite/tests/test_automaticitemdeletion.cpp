// An item a room type adds at every check-in, deleted in the settings
// program: refused while the type names it, so the desk's check-in goes on
// charging it; refused again while the check-in's line is open; once the
// type no longer names it and the stay is settled, the delete goes through
// and the settled line keeps the item's code and name.
#include <QSqlQuery>

#include "desk/checkin/checkincommit.h"
#include "desk/checkin/tests/checkinfixture.h"
#include "desk/orders/tests/orderfixture.h"
#include "desk/settlement/checkout.h"
#include "desk/settlement/settlementdraft.h"
#include "foundation/base/clock.h"
#include "settings/catalogue/catalogueedits.h"
#include "settings/domain/settingssession.h"
#include "settings/tests/rightsfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using lume::test::exec;
using lume::test::scalar;

class TestAutomaticItemDeletion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { Clock::set(checkinfixture::kNow, true); }
    void cleanup() { Clock::reset(); }
    void itemChargedAtCheckInIsDeletedOnlyOnceNothingNamesIt();
};

void TestAutomaticItemDeletion::itemChargedAtCheckInIsDeletedOnlyOnceNothingNamesIt()
{
    test::TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    test::FakeMessages messages;
    ConnectionValues values;
    values.siteCode = QStringLiteral("1001");
    settings::SettingsSession session(db.db(), values);
    session.account.code = QStringLiteral("888");
    settings::testing::grantAllPages(session.account);

    // The standard room type adds a tea to every room checked in, as its
    // type page writes it.
    const QString room = QStringLiteral("B301");
    const QString type = scalar(db.db(), "select ctxx_lx from ctxxkf where ctxx_bh=:a1", {room});
    const QString typeName = scalar(db.db(), "select ctlx_mc from ctlxkf where ctlx_bh=:a1", {type});
    QVERIFY(exec(db.db(), "update ctlxkf set Ctlx_zdjdbj='Y',Ctlx_zdjd='按桌',Ctlx_zdjdfs='Z' where ctlx_bh=:a1", {type}));
    QVERIFY(exec(db.db(), "insert into zdjdspkf(Zdjdsp_bh,Zdjdsp_mc,Zdjdsp_sl,Zdjdsp_dw,zdjdsp_cplx,Zdjdsp_ctlx,Zdjdsp_mrjd) "
                          "select Cpzl_bm,cpzl_mc,1,Cpzl_jjdw,Cpzl_lx,:a1,'1' from cpzl where Cpzl_bm='1016'",
                 {type}));
    const QString tea = scalar(db.db(), "select cpzl_mc from cpzl where Cpzl_bm='1016'");

    const auto deleteTea = [&] { return settings::cataloguechanges::deleteItem(session, QStringLiteral("1016"), tea); };
    hotel::catalogue::EditResult r = deleteTea();
    QCOMPARE(int(r.kind), int(hotel::catalogue::EditResult::Refused));
    QCOMPARE(r.message, QStringLiteral("此商品是客房类型“") + typeName + QStringLiteral("”的自动加单项目，不能删除！"));

    // The desk's check-in charges it.
    const desk::checkin::CheckInContext ctx = checkinfixture::station(db.db());
    const desk::checkin::CommitResult checkedIn =
        desk::checkin::commitNewCheckIn(ctx, checkinfixture::prepare(ctx, {room}, 1));
    QVERIFY2(checkedIn.outcome.ok, qPrintable(checkedIn.outcome.message));
    const QString stay = checkedIn.stayKeys.value(0);
    QCOMPARE(scalar(db.db(), "select Xfxx_xmmc||'|'||Xfxx_xfsl from Xfxxkf where Xfxx_ktlsh=:a1 and Xfxx_xmbh='1016'", {stay}),
             tea + QStringLiteral("|1.000"));

    // The type no longer names it; the check-in's open line still does.
    QVERIFY(exec(db.db(), "delete from zdjdspkf where Zdjdsp_ctlx=:a1 and Zdjdsp_bh='1016'", {type}));
    r = deleteTea();
    QCOMPARE(int(r.kind), int(hotel::catalogue::EditResult::Refused));
    QCOMPARE(r.message, QStringLiteral("此商品还有未结账的消费，不能删除！"));
    QCOMPARE(scalar(db.db(), "select count(*) from cpzl where Cpzl_bm='1016'"), QStringLiteral("1"));

    // The desk settles the stay; now nothing names the item and it goes.
    auto station = orderfixture::station(db.db());
    desk::settlement::LoadResult load = desk::settlement::loadSettlement(*station, room);
    QVERIFY2(load.ok, qPrintable(load.message));
    desk::settlement::CheckoutRequest req;
    req.cash = load.draft.consumption - load.draft.lineDiscounts - load.draft.deposit;
    const desk::settlement::CheckoutResult settled = desk::settlement::settle(*station, load.draft, req);
    QVERIFY2(settled.ok, qPrintable(settled.message));

    r = deleteTea();
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(scalar(db.db(), "select count(*) from cpzl where Cpzl_bm='1016'"), QStringLiteral("0"));
    QCOMPARE(scalar(db.db(), "select Xfxx_xmmc||'|'||Xfxx_yijie from Xfxxkf where Xfxx_ktlsh=:a1 and Xfxx_xmbh='1016' "
                             "union all select Xfxx_xmmc||'|'||Xfxx_yijie from Xfxxedkf where Xfxx_ktlsh=:a1 "
                             "and Xfxx_xmbh='1016'",
                    {stay}),
             tea + QStringLiteral("|Y"));
}

LUME_TEST_MAIN(TestAutomaticItemDeletion)
#include "test_automaticitemdeletion.moc"
