// Member rules made on the settings program's member page, through its
// controls, and applied where members spend and top up: a level whose points
// scheme leaves a category out earns points at the desk's settlement only on
// the other lines, and the bonus scheme credits 600 for 500 at the desk's
// top-up window and at the membership program's.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <atomic>
#include <latch>

#include "desk/accounts/ui/membertopupwindow.h"
#include "desk/domain/deskservices.h"
#include "desk/settlement/checkout.h"
#include "desk/settlement/settlementdraft.h"
#include "desk/settlement/tests/settlementfixture.h"
#include "foundation/base/clock.h"
#include "hotel/rights/rightsmap.h"
#include "membership/domain/membersession.h"
#include "membership/members/ui/topupdialog.h"
#include "settings/members/membersettings.h"
#include "testsupport/stations.h"
#include "settings/domain/settingssession.h"
#include "settings/members/ui/membersettingspage.h"
#include "testsupport/desksession.h"
#include "testsupport/fakemessages.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using lume::test::insertRow;
using lume::test::TestDatabase;
using settlementfixture::one;

namespace {

// Builds the rules on the member page as an operator would.
void makeRules(settings::MemberSettingsPage& page)
{
    using namespace lume::settings;
    // Every dialog the page opens is handed to this function, which picks the branch by the
    // dialog's type, fills the controls and presses OK. A dialog opened from inside another, such
    // as the left-out item inside the points scheme, comes through here again and is finished
    // before the outer branch goes on.
    page.opener = [](QWidget* w) {
        if (auto* d = qobject_cast<PointsSchemeDialog*>(w)) {
            d->nameEdit->setText(QStringLiteral("十元一分"));
            // findText matches the visible caption and gives -1 when there is none, which would
            // leave the box with no choice; the stored J checked later proves the entry was found.
            d->kindBox->setCurrentIndex(d->kindBox->findText(QStringLiteral("按消费金额")));
            d->amountEdit->setText(QStringLiteral("10"));
            d->pointsEdit->setText(QStringLiteral("1"));
            // The left-out category has to be on the scheme before OK, because OK closes the
            // dialog with the lines it has by then.
            d->addLineButton->click();
            d->okButton->click();
        } else if (auto* d = qobject_cast<ExcludedItemDialog*>(w)) {
            // The choice is made by the category's name; the row it leaves in bjfsp carries the
            // number 115.
            d->categoryBox->setCurrentIndex(d->categoryBox->findText(QStringLiteral("小食品")));
            d->okButton->click();
        } else if (auto* d = qobject_cast<MemberLevelDialog*>(w)) {
            d->codeEdit->setText(QStringLiteral("JKT"));
            d->nameEdit->setText(QStringLiteral("金卡测试"));
            // The scheme is found by the name typed a moment earlier, so this works only once the
            // points scheme has been saved.
            d->schemeBox->setCurrentIndex(d->schemeBox->findText(QStringLiteral("十元一分")));
            d->okButton->click();
        } else if (auto* d = qobject_cast<BonusSchemeDialog*>(w)) {
            d->nameEdit->setText(QStringLiteral("充500得600"));
            d->paidEdit->setText(QStringLiteral("500"));
            // Paid 500 and credited 600 are the pair both top-up windows must reproduce.
            d->creditedEdit->setText(QStringLiteral("600"));
            d->okButton->click();
        } else if (auto* d = qobject_cast<CountCardDialog*>(w)) {
            d->codeEdit->setText(QStringLiteral("SPA"));
            d->nameEdit->setText(QStringLiteral("Spa10"));
            d->minimumEdit->setText(QStringLiteral("300"));
            d->filterEdit->setText(QStringLiteral("1018"));
            // Opens the line dialog for item 1018, where the quantity of 10 is typed; the card is
            // confirmed after that line exists.
            d->addButton->click();
            d->okButton->click();
        } else if (auto* d = qobject_cast<CountCardLineDialog*>(w)) {
            d->quantityEdit->setText(QStringLiteral("10"));
            d->okButton->click();
        }
    };
    // Points come before levels, since the level dialog looks the new scheme up by name.
    page.tabs->setCurrentIndex(MemberSettingsPage::Points);
    page.buttons.value(QStringLiteral("Button11"))->click();
    page.tabs->setCurrentIndex(MemberSettingsPage::Levels);
    page.buttons.value(QStringLiteral("Button1"))->click();
    page.tabs->setCurrentIndex(MemberSettingsPage::Bonus);
    // Chooses bonus by scheme in place of a fixed ratio, which shows later as B in param_zdff.
    page.schemesBox->setChecked(true);
    page.buttons.value(QStringLiteral("Button4"))->click();
    page.buttons.value(QStringLiteral("Button8"))->click();
    page.tabs->setCurrentIndex(MemberSettingsPage::CountCards);
    page.buttons.value(QStringLiteral("Button10"))->click();
}

// The settings program's session of the member page's operator.
settings::SettingsSession memberPageSession(const QSqlDatabase& db, ConnectionValues& values)
{
    // The values stay with the caller, which keeps them in scope for as long as it uses the
    // session.
    settings::SettingsSession tune(db, values);
    tune.account.code = QStringLiteral("888");
    // The right is filed under the same key it is built from, so the two strings must be changed
    // together.
    tune.account.rightFlags.insert(QStringLiteral("xtsz_jcsz"), fullRights(QStringLiteral("xtsz_jcsz")));
    return tune;
}

// Cardlume's session of operator 888 on the property's own database.
membership::MemberSession cardlumeSession(const QSqlDatabase& db)
{
    membership::MemberSession card;
    // Both connections are the same database the desk works on, so a top-up made here and one made
    // at the desk change the same card row.
    card.db = db;
    card.local = db;
    card.operatorCode = QStringLiteral("888");
    card.line = membership::businessLineFor(QStringLiteral("kf"));
    return card;
}

} // namespace

// Each test builds its own database, so rules saved by one cannot reach another; the two temporary
// directories and the environment naming them are shared by the whole class.
class MemberRulesToDeskTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;
    QTemporaryDir m_printer;

private slots:
    void initTestCase()
    {
        // Set once before the first test, so that no session or settlement runs with the paths of
        // the machine's own environment. The directories are members and therefore outlive every
        // test.
        qputenv("LUME_HOME", m_home.path().toLocal8Bit());
        qputenv("LUME_RAW_PRINTER_DIR", m_printer.path().toLocal8Bit());
    }
    // The clock is pinned to the fixture's moment before each test and each data row, so the stay,
    // its bill and the top-ups agree on the time.
    void init() { Clock::set(settlementfixture::kNow, true); }
    // Qt Test runs this after a failed test too, so a pinned clock does not carry over.
    void cleanup() { Clock::reset(); }

    void rulesMadeInSettingsApplyAtTheDeskAndInCardlume()
    {
        TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        const QSqlDatabase db = t.db();
        // With no parameters row to start from, the count of 1 checked further down shows that the
        // page made the row itself.
        QVERIFY(lume::test::exec(db, "delete from param"));
        // Collects messages from here to the end of the test, so the list checked at the end also
        // covers the settlement and both top-ups.
        lume::test::FakeMessages messages;

        ConnectionValues values;
        values.siteCode = QStringLiteral("1001");
        settings::SettingsSession tune(db, values);
        tune.account.code = QStringLiteral("888");
        tune.account.rightFlags.insert(QStringLiteral("xtsz_jcsz"), fullRights(QStringLiteral("xtsz_jcsz")));
        {
            // The page lives in its own block and is gone before the tables are read, so the
            // checks see what was stored and not what the page still holds.
            settings::MemberSettingsPage page(tune);
            makeRules(page);
        }
        // One message for the whole round: the other saves close their dialogs without a word.
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("保存成功！")});

        // The scheme's number is given out by the save, so it is read back and then expected in
        // the level row and in the left-out row.
        const QString scheme = one(db, "select hyjf_bh from hyjf");
        // The columns are joined with ||, which gives null as soon as one part is null, so each
        // comparison also proves that none of the joined columns is null.
        QCOMPARE(one(db, "select Hyjf_mc||'|'||Hyjf_zt||'|'||Hyjf_jffs||'|'||Hyjf_je||'|'||Hyjf_cs||'|'||Hyjf_bz from hyjf"),
                 QStringLiteral("十元一分|Y|J|10|1|每消费10元积1分"));
        // Nothing stands between the last two bars but an empty text: a level without a discount
        // plan stores an empty hyjb_dzfa, not a null.
        QCOMPARE(one(db, "select hyjb_bh||'|'||hyjb_mc||'|'||hyjb_jffa||'|'||hyjb_dzfa||'|'||hyjb_mr from hyjb"),
                 QStringLiteral("JKT|金卡测试|") + scheme + QStringLiteral("||N"));
        QCOMPARE(one(db, "select Bjfsp_bh||'|'||Bjfsp_xmlx||'|'||Bjfsp_jflx||'|'||Bjfsp_xmbh from bjfsp"),
                 scheme + QStringLiteral("|0|对菜类不积分|115"));
        // The aggregates let the row count and the values come back as one text. The ratio stays
        // at 1 while schemes are in force.
        QCOMPARE(one(db, "select count(*)||'|'||max(param_zdff)||'|'||max(param_zdbl)||'|'||max(param_xg) from param"),
                 QStringLiteral("1|B|1|N"));
        QCOMPARE(one(db, "select zdff_mc||'|'||zdff_czje||'|'||zdff_zdjj from zdff"), QStringLiteral("充500得600|500|600"));
        QCOMPARE(one(db, "select jsjc_bh||'|'||jsjc_mc||'|'||Jsjc_kkje||'|'||Jsjc_zt||'|'||Jsjc_ztbj from jsjc"),
                 QStringLiteral("SPA|Spa10|300|可用|0"));
        // The quantity typed in the line dialog lands in Jsjcmx_zsl, while Jsjcmx_dcsl stays 0
        // because no such figure was entered.
        QCOMPARE(one(db, "select jsjcmx_bh||'|'||jsjcmx_cpbh||'|'||Jsjcmx_jsjc||'|'||Jsjcmx_xsxc||'|'||Jsjcmx_zsl||'|'||"
                         "Jsjcmx_dcsl||'|'||Jsjcmx_dcxz from jsjcmx"),
                 QStringLiteral("SPA|1018|JC|Y|10|0|N"));

        // A member of the level settles room B305: 288.00 of room, 22.00 of snacks left out.
        QVERIFY(insertRow(db, "hy", {{"hy_bh", "VIP9"}, {"hy_mc", "周会员"}, {"hy_jb", "金卡测试"}, {"hy_jbbh", "JKT"},
                                     {"hy_lxbh", "cz"}, {"hy_zt", "正常"}, {"hy_kye", "0"}, {"hy_jf", "0"}}));
        QVERIFY(settlementfixture::stayWithTwoOrders(db, "B305", Money()).ok);
        auto desk = lume::test::deskSession(db);
        desk->account.code = QStringLiteral("888");
        using namespace desk::settlement;
        LoadResult load = loadSettlement(*desk, "B305");
        QVERIFY2(load.ok, qPrintable(load.message));
        // The snacks are still on the bill: leaving a category out changes the points, not what
        // the guest owes.
        QCOMPARE(load.draft.consumption.toString(), QStringLiteral("310.00"));
        CheckoutRequest req;
        // The whole bill is paid in cash and the card is only named for its points, so its balance
        // is still 0 when the top-ups begin.
        req.cash = load.draft.consumption;
        req.memberCard = QStringLiteral("VIP9");
        req.memberName = QStringLiteral("周会员");
        const CheckoutResult r = settle(*desk, load.draft, req);
        QVERIFY2(r.ok, qPrintable(r.message));
        // Only whole tens earn a point: 288.00 / 10 is 28.8, so 28. Had the snacks counted, 310.00
        // would have earned 31. The card's count of purchases goes up by one with them.
        QCOMPARE(one(db, "select hy_jf||'|'||hy_xfcs from hy where hy_bh='VIP9'"), QStringLiteral("28.00|1"));
        // The bill keeps the points it earned, and they must equal what the card received.
        QCOMPARE(one(db, "select zdjl_bcjf from zdjlkf where zdjl_zdh=:a1", {r.billNumber}), QStringLiteral("28.00"));

        // 500 at the desk's top-up window.
        {
            desk::DeskServices services;
            desk::MemberTopUpWindow w(*desk, services);
            // Controls are found by object name, and findChild gives null for a name that does not
            // exist, so renaming a control in the window breaks this test.
            w.findChild<QLineEdit*>(QStringLiteral("ebh"))->setText(QStringLiteral("VIP9"));
            // The steps are called directly because setText sends neither a key press nor
            // editingFinished. The order is the operator's: card, amount, credit, confirm.
            w.lookUp();
            QCOMPARE(w.findChild<QLabel*>(QStringLiteral("Lab_bh"))->text(), QStringLiteral("VIP9"));
            w.findChild<QLineEdit*>(QStringLiteral("eje"))->setText(QStringLiteral("500"));
            w.workOutCredited();
            QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("ezd"))->text(), QStringLiteral("600.00"));
            QVERIFY(w.confirm());
        }
        // The balance grows by the credited 600, not by the 500 paid.
        QCOMPARE(one(db, "select hy_kye from hy where hy_bh='VIP9'"), QStringLiteral("600.00"));

        // 500 at the membership program's top-up dialog.
        const membership::MemberSession card = cardlumeSession(db);
        {
            // This dialog gets its member from the caller instead of looking the card up. 60000
            // fen is the 600.00 the card holds after the desk's top-up.
            membership::TopUpDialog d(card, membership::SelectedMember{QStringLiteral("VIP9"), QStringLiteral("周会员"),
                                                                       QStringLiteral("金卡测试"), QStringLiteral("JKT"),
                                                                       QString(), Money::fromFen(60000)});
            d.findChild<QLineEdit*>(QStringLiteral("eje"))->setText(QStringLiteral("500"));
            d.workOutCredited();
            QCOMPARE(d.findChild<QLineEdit*>(QStringLiteral("ezd"))->text(), QStringLiteral("600.00"));
            QVERIFY(d.confirm());
        }
        // The balance adds up what was credited, 600 + 600, while hy_ljcz adds up what was paid,
        // 500 + 500.
        QCOMPARE(one(db, "select hy_kye||'|'||hy_ljcz from hy where hy_bh='VIP9'"), QStringLiteral("1200.00|1000.00"));
        // string_agg has no order here, which does no harm since both records read the same.
        QCOMPARE(one(db, "select string_agg(hycz_ssje||'/'||hycz_czje, ',') from hycz"),
                 QStringLiteral("500.00/600.00,500.00/600.00"));
        // Still the one message from the member page: settling and topping up succeeded without
        // saying anything.
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("保存成功！")});
    }

    // A fixed ratio saved on the member page is applied at its own precision
    // by the desk's top-up window and by Cardlume's top-up dialog, the credit
    // rounded once to the fen; a product beyond any amount is refused by
    // both with a message, nothing written.
    void bonusRatioAtBothTopUps_data()
    {
        QTest::addColumn<QString>("ratio");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("credited");   // empty: refused
        // 100 x 1.125 is 112.50. A ratio first rounded to two places would give 112.00 or 113.00.
        QTest::newRow("1.125") << "1.125" << "100" << "112.50";
        QTest::newRow("1.005") << "1.005" << "100" << "100.50";
        // Rounded to two places this ratio would become 1.00 and the full 100.00 would be
        // credited.
        QTest::newRow("0.999") << "0.999" << "100" << "99.90";
        // In fen the credit would be 18446744073709552000, which is 384 above 2 to the power 64.
        // Arithmetic that wrapped at 64 bits would come out as a believable 3.84, so the overflow
        // has to be noticed and not just computed.
        QTest::newRow("very large") << "184467440737095.52" << "1000" << "";
    }
    void bonusRatioAtBothTopUps()
    {
        QFETCH(QString, ratio);
        QFETCH(QString, paid);
        QFETCH(QString, credited);
        TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        const QSqlDatabase db = t.db();
        QVERIFY(lume::test::exec(db, "delete from param"));
        lume::test::FakeMessages messages;
        ConnectionValues values;
        values.siteCode = QStringLiteral("1001");
        // Goes through the save function instead of the page's controls, with the ratio as text so
        // that no digit is lost on the way.
        const settings::EditOutcome saved =
            settings::saveBonusSettings(memberPageSession(db, values), settings::BonusSettings{true, false, ratio, false});
        // The very large ratio is accepted here as well; it is refused later, when an amount makes
        // the product too big.
        QVERIFY2(saved.ok(), qPrintable(saved.message));
        QVERIFY(insertRow(db, "hyjb", {{"hyjb_bh", "G1"}, {"hyjb_mc", "金卡"}}));
        QVERIFY(insertRow(db, "hy", {{"hy_bh", "VIP9"}, {"hy_mc", "周会员"}, {"hy_jb", "金卡"}, {"hy_jbbh", "G1"},
                                     {"hy_lxbh", "cz"}, {"hy_zt", "正常"}, {"hy_kye", "0"}, {"hy_ljcz", "0"}}));
        auto deskSession = lume::test::deskSession(db);
        deskSession->account.code = QStringLiteral("888");
        {
            desk::DeskServices services;
            desk::MemberTopUpWindow w(*deskSession, services);
            w.findChild<QLineEdit*>(QStringLiteral("ebh"))->setText(QStringLiteral("VIP9"));
            w.lookUp();
            w.findChild<QLineEdit*>(QStringLiteral("eje"))->setText(paid);
            w.workOutCredited();
            // For the refused row the expected text is empty, so the credited box has to stay
            // blank.
            QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("ezd"))->text(), credited);
            // Confirming must succeed exactly when a credit is expected; on a mismatch the
            // collected messages are printed.
            QVERIFY2(w.confirm() == !credited.isEmpty(), qPrintable(messages.texts().join(u'|')));
        }
        const membership::MemberSession card = cardlumeSession(db);
        {
            // The balance handed over is zero even after the desk has credited the card. The
            // doubled balance checked below therefore shows that the credit is added to the stored
            // balance and not to this one.
            membership::TopUpDialog d(card, membership::SelectedMember{QStringLiteral("VIP9"), QStringLiteral("周会员"),
                                                                       QStringLiteral("金卡"), QStringLiteral("G1"),
                                                                       QString(), Money()});
            d.findChild<QLineEdit*>(QStringLiteral("eje"))->setText(paid);
            d.workOutCredited();
            QCOMPARE(d.findChild<QLineEdit*>(QStringLiteral("ezd"))->text(), credited);
            QCOMPARE(d.confirm(), !credited.isEmpty());
        }
        if (credited.isEmpty()) {
            // One message from each window, though each went through both working out and
            // confirming.
            QCOMPARE(messages.texts(), QStringList(2, hotel::members::moneyMsg::CreditTooLarge));
            // Neither a top-up record nor a payment line may exist, and the balance must be
            // untouched.
            QCOMPARE(one(db, "select (select count(*) from hycz)||'|'||(select count(*) from zdfkmxkf)||'|'||hy_kye "
                             "from hy"),
                     QStringLiteral("0|0|0.00"));
            return;
        }
        QCOMPARE(messages.texts(), QStringList());
        const Money each = Money::parse(credited);
        // For the first row this reads 100.00/112.50 twice. The .00 is part of the pattern, so the
        // paid column has to hold whole amounts.
        QCOMPARE(one(db, "select string_agg(hycz_ssje||'/'||hycz_czje, ',') from hycz"),
                 QStringLiteral("%1.00/%2,%1.00/%2").arg(paid, credited));
        // Two equal credits on a card that began at 0: 112.50 + 112.50 gives 225.00.
        QCOMPARE(one(db, "select hy_kye from hy"), (each + each).toString());
    }

    // A negative ratio in the parameters row, written another way than the
    // member page (which refuses it): both top-up windows say the setting
    // is wrong when they open and credit nothing, however the card stands.
    void negativeRatioRefusedAtBothTopUps()
    {
        TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        const QSqlDatabase db = t.db();
        QVERIFY(lume::test::exec(db, "delete from param"));
        // Inserted directly, since the page would not store it. A in param_zdff selects the fixed
        // ratio, so the -1.1 is really consulted.
        QVERIFY(insertRow(db, "param", {{"param_zdff", "A"}, {"param_zdbl", "-1.1"}, {"param_xg", "N"}}));
        QVERIFY(insertRow(db, "hyjb", {{"hyjb_bh", "G1"}, {"hyjb_mc", "金卡"}}));
        // The card starts with 500 so that a deduction would show: 100 x -1.1 is -110.00, which
        // would leave 390.00.
        QVERIFY(insertRow(db, "hy", {{"hy_bh", "VIP9"}, {"hy_mc", "周会员"}, {"hy_jb", "金卡"}, {"hy_jbbh", "G1"},
                                     {"hy_lxbh", "cz"}, {"hy_zt", "正常"}, {"hy_kye", "500"}, {"hy_ljcz", "0"}}));
        // Must exist before the windows are built, because they speak while being constructed.
        lume::test::FakeMessages messages;
        const QString refused = hotel::members::moneyMsg::BadBonus.arg(QStringLiteral("-1.1"));
        auto deskSession = lume::test::deskSession(db);
        deskSession->account.code = QStringLiteral("888");
        {
            desk::DeskServices services;
            desk::MemberTopUpWindow w(*deskSession, services);
            // Said on opening, before any card has been looked up.
            QCOMPARE(messages.texts(), QStringList{refused});
            w.findChild<QLineEdit*>(QStringLiteral("ebh"))->setText(QStringLiteral("VIP9"));
            w.lookUp();
            w.findChild<QLineEdit*>(QStringLiteral("eje"))->setText(QStringLiteral("100"));
            w.workOutCredited();
            // No negative figure is shown; the box stays empty and confirming fails.
            QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("ezd"))->text(), QString());
            QVERIFY(!w.confirm());
        }
        // Emptied so that the next check counts only what the second window says.
        messages.clear();
        const membership::MemberSession card = cardlumeSession(db);
        {
            membership::TopUpDialog d(card, membership::SelectedMember{QStringLiteral("VIP9"), QStringLiteral("周会员"),
                                                                       QStringLiteral("金卡"), QStringLiteral("G1"),
                                                                       QString(), Money::fromFen(50000)});
            QCOMPARE(messages.texts(), QStringList{refused});
            d.findChild<QLineEdit*>(QStringLiteral("eje"))->setText(QStringLiteral("100"));
            d.workOutCredited();
            QCOMPARE(d.findChild<QLineEdit*>(QStringLiteral("ezd"))->text(), QString());
            QVERIFY(!d.confirm());
        }
        // No record, no payment line, and the 500.00 as it was.
        QCOMPARE(one(db, "select (select count(*) from hycz)||'|'||(select count(*) from zdfkmxkf)||'|'||hy_kye from hy"),
                 QStringLiteral("0|0|500.00"));
    }

    // A points scheme saved on the member page while the desk's settlement
    // credits the bill's points. The test puts a gate into the settlement's
    // read of the scheme (the scheme table behind a view that waits, for the
    // settlement's connection only, on a lock the test holds), so the save
    // commits while that read is under way, then the settlement goes on. The
    // bill earns the old scheme's points (9: 1 a 30.00 of 290.20) or the new
    // one's (26: 1 a 10.00, snacks left out), never a mix of one's amounts
    // and the other's left-out lines (8 or 29).
    void pointsSchemeSavedDuringASettlement()
    {
        TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        const QSqlDatabase db = t.db();
        QVERIFY(settlementfixture::seedPlanFeeAndMember(db));
        // The old scheme gives 1 point for each 30. 290.20 / 30 is 9.67, so 9 points.
        QVERIFY(lume::test::exec(db, "update hyjf set Hyjf_je='30',Hyjf_cs='1',Hyjf_jffs='Z'"));
        QVERIFY(settlementfixture::stayWithTwoOrders(db, "B305", Money()).ok);
        // The table is renamed first, then a view takes its name, so the program's own statements
        // pass the gate unchanged. PostgreSQL lets such a simple view be updated, so the save
        // works through it too. The function is volatile, so it is evaluated while the query runs,
        // and it waits only for connections listed in test_gated.
        for (const char* sql :
             {"create table test_gated (pid integer)",
              "create function test_gate() returns boolean language plpgsql volatile as $$ begin "
              "if exists (select 1 from test_gated where pid=pg_backend_pid()) then "
              "perform pg_advisory_xact_lock_shared(4242); end if; return true; end $$",
              "alter table hyjf rename to hyjf_rows", "create view hyjf as select * from hyjf_rows where test_gate()"})
            QVERIFY2(lume::test::exec(db, QString::fromUtf8(sql)), sql);
        lume::test::StationMessages messages;
        ConnectionValues values;
        values.siteCode = QStringLiteral("1001");
        // No station goes on until all three have arrived, and the first arrives with the lock
        // already in hand.
        std::latch ready(3);
        // The process number and the flag are read by other stations while they run, hence atomic.
        // The two outcomes are plain, as each is written by one station and read after runStations
        // has returned.
        std::atomic<int> deskPid{0};
        std::atomic<bool> saved{false};
        settings::EditOutcome save;
        desk::settlement::CheckoutResult settled;
        QVERIFY(lume::test::runStations(t, 3, [&](int i, QSqlDatabase conn) {
            QSqlQuery q(conn);
            // Ten seconds bound the waiting loops, so a settlement that never reaches the gate
            // cannot hang the run.
            QDeadlineTimer deadline(10000);
            if (i == 0) {
                // Taken exclusively and for the session, so it conflicts with the shared lock the
                // gate asks for. It must be held before the latch opens, or the settlement could
                // slip through.
                q.exec(QStringLiteral("select pg_advisory_lock(4242)"));
                ready.arrive_and_wait();
                while (!saved && !deadline.hasExpired()) QThread::msleep(1);
                // Lets the waiting read continue, by which time the new scheme has been saved.
                q.exec(QStringLiteral("select pg_advisory_unlock(4242)"));
                return;
            }
            ready.arrive_and_wait();
            if (i == 1) {
                auto session = lume::test::deskSession(conn);
                session->account.code = QStringLiteral("888");
                using namespace desk::settlement;
                // Loaded before this connection is listed in test_gated, so that only the
                // settlement itself can stop at the gate.
                LoadResult load = loadSettlement(*session, "B305");
                q.exec(QStringLiteral("insert into test_gated select pg_backend_pid()"));
                // Published after the listing, so once the saving station knows the number, the
                // gate is already armed for it.
                if (q.exec(QStringLiteral("select pg_backend_pid()")) && q.next()) deskPid = q.value(0).toInt();
                CheckoutRequest req;
                req.cash = load.draft.consumption;
                req.memberCard = QStringLiteral("M001");
                req.memberName = QStringLiteral("王会员");
                if (load.ok) settled = settle(*session, load.draft, req);
                return;
            }
            // the save, once the settlement is reading the scheme
            while (!deadline.hasExpired()
                   && !(deskPid != 0
                        && q.exec(QStringLiteral("select 1 from pg_locks where pid=%1 and not granted").arg(deskPid.load()))
                        && q.next()))
                QThread::msleep(1);
            // A lock that this process has asked for and not been granted means that the
            // settlement is standing at the gate, so the save now falls in the middle of its read.
            const settings::SettingsSession tune = memberPageSession(conn, values);
            settings::PointsScheme scheme = settings::loadPointsScheme(conn, QStringLiteral("JF1"));
            // Amount and left-out category change in the same save; that is what makes a mixture
            // of old and new recognisable by the points.
            scheme.amount = QStringLiteral("10");
            save = settings::savePointsScheme(
                tune, settings::EditMode::Edit, scheme,
                {settings::ExcludedItem{QString(), 0, QStringLiteral("115"), QStringLiteral("小食品")}});
            // Set after the save has returned, because it releases the settlement; any earlier and
            // the read could go on before the change was there.
            saved = true;
        }));
        QVERIFY2(save.ok(), qPrintable(save.message));
        QVERIFY2(settled.ok, qPrintable(settled.message));
        const QString points = one(db, "select zdjl_bcjf from zdjlkf where zdjl_zdh=:a1", {settled.billNumber});
        // Both orders are legitimate. New amounts without the left-out line would give 290.20 /
        // 10, so 29; old amounts with it would give 8, since a base that earns 26 at ten lies
        // below 270.
        QVERIFY2(points == u"9.00" || points == u"26.00", qPrintable(points));
        // Card and bill must tell the same figure, whichever scheme was used.
        QCOMPARE(one(db, "select hy_jf from hy where hy_bh='M001'"), points);
    }
};

LUME_TEST_MAIN(MemberRulesToDeskTest)
#include "test_memberrulestodesk.moc"
