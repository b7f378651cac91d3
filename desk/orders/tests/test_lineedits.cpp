// A stay's lines after they were added: returns with their record and the
// stock given back from the recorded recipe rows, deletions of new lines,
// gifts, quantity changes and notes.
#include <QSqlQuery>

#include <stdexcept>

#include "desk/orders/addline.h"
#include "desk/orders/lineedits.h"
#include "foundation/base/clock.h"
#include "orderfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/stations.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk::orders;
using namespace orderfixture;
using lume::test::FakeMessages;
using lume::test::TestDatabase;

namespace {

// A line of `quantity` of `item` added now, then seen from a later opening
// of the window: an already-ordered line.
OrderLine ordered(OrderContext& ctx, const QString& item, const QString& quantity)
{
    // Books the line through addLine, then moves the opening time past it, which is what makes it
    // already ordered. The context is changed for the caller too, so lines added with it before
    // also stop being new.
    CatalogueItem i;
    i.code = item;
    const AddResult r = addLine(ctx, i, CataloguePage::Catalogue, quantity);
    ctx.openedAt = Clock::now().addSecs(1);   // the clock runs: building the database takes a while
    // A refused add gives a default OrderLine, because there is then no stored line to load and
    // dereference.
    return r.added ? *loadLine(ctx.db(), r.lineKey) : OrderLine{};
}

// An OrderLine is a snapshot, so a test that goes on after a write needs a new one to see the
// returned quantity or gift flag. The result is dereferenced unchecked: the line must still exist.
OrderLine reload(const OrderContext& ctx, const OrderLine& l) { return *loadLine(ctx.db(), l.key); }

// The columns text is spliced into the statement, so it can be an expression such as a||'/'||b
// that checks several columns in one comparison; the key is bound. One NULL column turns such an
// expression into NULL as a whole.
QString row(const QSqlDatabase& db, const QString& columns, const QString& key)
{
    return scalar(db, "select " + columns + " from Xfxxkf where Xfxx_xh=:a1", {key});
}

} // namespace

// Books lines with addLine, changes them through takeBack, toggleGift, changeQuantity and
// writeLineField, and reads back the line in Xfxxkf, its recorded recipe rows in XfxxCfkf and the
// stock. What may be done with a line hangs on ctx.openedAt: a line booked after it is new and
// gets deleted, an older one is returned through a negative line. Tests therefore move the opening
// time or the clock to pick the case. Quantities passed to the calls are in thousandths, so 2000
// is 2.000. takeBackMode and checkQuantityCommand decide and show messages first; takeBack and
// changeQuantity then write.
class LineEditsTest : public QObject {
    Q_OBJECT
private slots:
    // The second argument lets the clock run on from kNow, so times compared in these tests need a
    // margin of a second or more.
    void init() { Clock::set(kNow, true); }
    void cleanup() { Clock::reset(); }

    void returnWritesTheNegativeLineAndRestoresRecordedStock()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        QVERIFY(seedRecipes(t.db()));
        FakeMessages messages;
        auto s = station(t.db());
        OrderContext ctx = openStay(*s);
        OrderLine water = ordered(ctx, kWater, "3");
        QCOMPARE(stock(t.db(), "W1"), QStringLiteral("97.000"));
        // today's recipe differs from the one the line recorded
        QVERIFY(exec(t.db(), "update cpcf set Cpcf_sl=5 where Cpcf_cpbh='1012'"));

        // An empty optional would mean refused; an ordered line with something left to return
        // gives Return.
        QCOMPARE(takeBackMode(ctx, water), std::optional(TakeBack::Return));
        QVERIFY(takeBack(ctx, water, TakeBack::Return, {2000, QStringLiteral(" 拿错了 "), false, false}));
        // 97 + 2 by the recorded recipe of 1 per water; today's recipe of 5 would have given 107.
        QCOMPARE(stock(t.db(), "W1"), QStringLiteral("99.000"));
        // The returned quantity and its value, 2 x 5.00, stand negative on a line of their own,
        // and the reason keeps its blanks.
        QCOMPARE(scalar(t.db(),
                        "select Xfxx_xfsl||'/'||Xfxx_xfje||'/'||Xfxx_tcbs||'/'||Xfxx_tcbz||'/'||Xfxx_xmzt||'/'||Xfxx_cpck "
                        "from Xfxxkf where Xfxx_xfsl<0"),
                 QStringLiteral("-2.000/-10.00/Y/ 拿错了 /已退/1001"));
        // The old copy still says that nothing was returned, and the next return is measured
        // against what is left.
        water = reload(ctx, water);
        QCOMPARE(row(t.db(), "Xfxx_tcsl||'/'||Xfxx_tcbs", water.key), QStringLiteral("2.000/Y"));
        // The recorded rows shrink from 3 to 1 along with the return, so a later one gives back no
        // more than the rest.
        QCOMPARE(scalar(t.db(), "select XfxxCf_xfsl from XfxxCfkf where XfxxCf_xfxx_xh=:a1", {water.key}),
                 QStringLiteral("1.000"));
        // the return counts in the totals, and is not listed
        QCOMPARE(loadTotals(t.db(), ctx.stayKey).amount, QStringLiteral("5.00"));
        QCOMPARE(loadStayLines(t.db(), ctx.stayKey).size(), 1);
        QCOMPARE(loadStayLines(t.db(), ctx.stayKey).first().returned, 2000);

        // compared exactly: 1.004 is more than the 1 left
        QVERIFY(!takeBack(ctx, water, TakeBack::Return, {1004, QStringLiteral("多"), false, false}));
        // The message ends with the quantity still returnable, 3 - 2 = 1.
        QCOMPARE(messages.last(), lineMsg::TooMuch + "1");
        QVERIFY(takeBack(ctx, water, TakeBack::Return, {1000, QStringLiteral("多"), false, false}));
        QCOMPARE(stock(t.db(), "W1"), QStringLiteral("100.000"));
        // With all 3 returned there is no mode left to offer, and the refusal says why.
        QVERIFY(!takeBackMode(ctx, reload(ctx, water)));
        QCOMPARE(messages.last(), lineMsg::AlreadyReturned);
    }

    void returnOfAPackageGivesEachMaterialBack()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        QVERIFY(seedRecipes(t.db()));
        FakeMessages messages;
        auto s = station(t.db());
        OrderContext ctx = openStay(*s);
        const OrderLine set = ordered(ctx, kSet, "2");
        QCOMPARE(stock(t.db(), "W2"), QStringLiteral("98.000"));
        QVERIFY(takeBack(ctx, set, TakeBack::Return, {1000, QStringLiteral("退"), false, false}));
        QCOMPARE(stock(t.db(), "W2"), QStringLiteral("99.000"));
        // A set takes 1 of W2 and 2 of W3. Two sets brought W3 to 96, and returning one gives 2
        // back.
        QCOMPARE(stock(t.db(), "W3"), QStringLiteral("98.000"));
    }

    void wholeOrderReturnQueuesOneTicket()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        QVERIFY(seedRecipes(t.db()));
        FakeMessages messages;
        auto s = station(t.db());
        OrderContext ctx = openStay(*s);
        const OrderLine water = ordered(ctx, kWater, "2");
        const OrderLine tea = ordered(ctx, kTea, "1");
        const OrderLine given = ordered(ctx, kTowel, "1");
        // Answers are queued before the call that asks, here the gift of an already-ordered line.
        messages.queueAnswers({MsgYes});
        QVERIFY(toggleGift(ctx, given));
        // ordered() left the opening time a second ahead of the clock. Without this jump the next
        // line would be dated before the opening and be returned with the rest.
        Clock::set(ctx.openedAt.addSecs(10), true);
        CatalogueItem more;
        more.code = kTea;
        const QString fresh = addLine(ctx, more, CataloguePage::Catalogue, "1").lineKey;   // new since the opening

        // The 1000 does not limit a whole-order return: the water line goes back with its full
        // 2.000.
        QVERIFY(takeBack(ctx, water, TakeBack::Return, {1000, QStringLiteral("整单"), true, true}));
        QCOMPARE(scalar(t.db(), "select count(*) from Xfxxkf where Xfxx_xfsl<0"), QStringLiteral("2"));
        QCOMPARE(row(t.db(), "Xfxx_tcsl", water.key), QStringLiteral("2.000"));
        QCOMPARE(row(t.db(), "Xfxx_tcsl", tea.key), QStringLiteral("1.000"));
        // Given lines and lines new since the opening are passed over, which leaves two negative
        // lines, for water and tea.
        QCOMPARE(row(t.db(), "Xfxx_tcsl", given.key), QStringLiteral("0.000"));
        QCOMPARE(row(t.db(), "Xfxx_tcsl", fresh), QStringLiteral("0.000"));
        QCOMPARE(stock(t.db(), "W1"), QStringLiteral("100.000"));
        QCOMPARE(scalar(t.db(), "select count(*)||'/'||min(DyjkDJLX)||'/'||min(DyjkZTH)||'/'||min(DyjkRS) from DyjkNewkf"),
                 QStringLiteral("1/tc/B301/1"));
        // The ticket's lines must point at the negative lines, not at the ones originally ordered;
        // the join finds none otherwise.
        QCOMPARE(scalar(t.db(), "select count(*) from DyjkmxNewkf m join Xfxxkf x on x.Xfxx_xh=m.DyjkmxXFXH "
                                "where x.Xfxx_xfsl<0"),
                 QStringLiteral("2"));
    }

    void newLineIsDeletedWithItsStock()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        QVERIFY(seedRecipes(t.db()));
        FakeMessages messages;
        auto s = station(t.db());
        OrderContext ctx = openStay(*s);
        CatalogueItem set;
        set.code = kSet;
        // Added directly and not through ordered(), so the opening time stays before the line and
        // it counts as new.
        const AddResult r = addLine(ctx, set, CataloguePage::Catalogue, "2");
        const OrderLine line = *loadLine(t.db(), r.lineKey);
        // takeBackMode itself asks about the deletion, so the Yes has to be waiting before it is
        // called.
        messages.queueAnswers({MsgYes});
        QCOMPARE(takeBackMode(ctx, line), std::optional(TakeBack::Delete));
        QCOMPARE(messages.last(), lineMsg::AskDelete);
        QVERIFY(takeBack(ctx, line, TakeBack::Delete));
        // A deletion leaves no negative line behind, unlike a return: the table ends up empty.
        QCOMPARE(scalar(t.db(), "select count(*) from Xfxxkf"), QStringLiteral("0"));
        QCOMPARE(scalar(t.db(), "select count(*) from XfxxCfkf"), QStringLiteral("0"));
        QCOMPARE(stock(t.db(), "W2"), QStringLiteral("100.000"));
        QCOMPARE(stock(t.db(), "W3"), QStringLiteral("100.000"));
    }

    void takeBackRefusals_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("message");
        QTest::newRow("another operator's new line") << "other" << lineMsg::OtherOperatorDelete;
        QTest::newRow("a given ordered line") << "given" << lineMsg::UngiftFirst;
        QTest::newRow("no right to return") << "noright" << QStringLiteral("操作权限受限！");
    }
    void takeBackRefusals()
    {
        QFETCH(QString, situation);
        QFETCH(QString, message);
        TestDatabase t;
        QVERIFY(t.isValid());
        FakeMessages messages;
        auto s = station(t.db());
        OrderContext ctx = openStay(*s);
        OrderLine line = ordered(ctx, kTea, "1");
        // ordered() has made the line an old one. Putting the opening a minute before kNow makes
        // it new again, and changing the account afterwards leaves the line with the operator who
        // booked it.
        if (situation == "other") {
            ctx.openedAt = kNow.addSecs(-60);
            s->account.code = QStringLiteral("777");
        } else if (situation == "given") {
            // Written straight to the table, so the copy loaded earlier has to be read again to
            // carry the flag.
            QVERIFY(exec(t.db(), "update Xfxxkf set Xfxx_zcbs='Y'"));
            line = reload(ctx, line);
        } else {
            s->account.rightFlags.insert(QStringLiteral("kf_xfcz"), QStringLiteral("2122"));
        }
        QVERIFY(!takeBackMode(ctx, line));
        QCOMPARE(messages.last(), message);
    }

    void giftAndQuantity()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        QVERIFY(seedRecipes(t.db()));
        FakeMessages messages;
        auto s = station(t.db());
        OrderContext ctx = openStay(*s);
        CatalogueItem water;
        water.code = kWater;
        const QString key = addLine(ctx, water, CataloguePage::Catalogue, "2").lineKey;
        // Quantity, amount, given value, ratio and gift flag, in that order. Giving a line moves
        // its 10.00 from the second to the third and sets the ratio to 0.
        const QString amounts = "Xfxx_xfsl||'/'||Xfxx_xfje||'/'||Xfxx_yfje||'/'||Xfxx_dzbl||'/'||Xfxx_zcbs";
        QVERIFY(toggleGift(ctx, *loadLine(t.db(), key)));
        QCOMPARE(row(t.db(), amounts, key), QStringLiteral("2.000/0.00/10.00/0.0000/Y"));
        // a given line keeps its amount at 0; its given value follows
        QCOMPARE(checkQuantityCommand(ctx, *loadLine(t.db(), key), QuantityCommand::Plus), QuantityNext::Change);
        QVERIFY(changeQuantity(ctx, *loadLine(t.db(), key), 1000));
        QCOMPARE(row(t.db(), amounts, key), QStringLiteral("3.000/0.00/15.00/0.0000/Y"));
        // A given line still uses stock: 100 - 3, although the stay's total is 0.00.
        QCOMPARE(stock(t.db(), "W1"), QStringLiteral("97.000"));
        QCOMPARE(loadTotals(t.db(), ctx.stayKey).amount, QStringLiteral("0.00"));
        // Taking the gift back uses the quantity as it is now, so 15.00 returns and not the 10.00
        // from when it was given.
        QVERIFY(toggleGift(ctx, *loadLine(t.db(), key)));
        QCOMPARE(row(t.db(), amounts, key), QStringLiteral("3.000/15.00/0.00/1.0000/N"));
        // down by 2.5 gives the stock back through the recorded rows
        QVERIFY(changeQuantity(ctx, *loadLine(t.db(), key), -2500));
        // 3 - 2.5 = 0.5, worth 0.5 x 5.00 = 2.50.
        QCOMPARE(row(t.db(), amounts, key), QStringLiteral("0.500/2.50/0.00/1.0000/N"));
        QCOMPARE(stock(t.db(), "W1"), QStringLiteral("99.500"));
        QCOMPARE(scalar(t.db(), "select XfxxCf_xfsl from XfxxCfkf"), QStringLiteral("0.500"));
        // nothing at or below zero
        QVERIFY(!changeQuantity(ctx, *loadLine(t.db(), key), -500));
        QCOMPARE(messages.last(), addMsg::NotPositive);
        // Two separate limits: changeQuantity refuses a result of zero or less, while the Minus
        // command already stops at a line below 1.
        QCOMPARE(checkQuantityCommand(ctx, *loadLine(t.db(), key), QuantityCommand::Minus), QuantityNext::Stop);
        QCOMPARE(messages.last(), lineMsg::BelowOne);
    }

    void quantityCommandChecks_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<bool>("alreadyOrdered");
        QTest::addColumn<int>("option");        // cyxtsz_jd_xgsl
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("next");
        QTest::addColumn<QString>("message");
        using C = QuantityCommand;
        using N = QuantityNext;
        // At exactly 1 a minus would reach zero, so the caller is told to take the line back
        // instead, and no message is shown.
        QTest::newRow("minus on 1 takes back") << "1" << false << 0 << "888" << int(C::Minus) << int(N::TakeBackInstead)
                                               << "";
        QTest::newRow("minus on 0.5") << "0.5" << false << 0 << "888" << int(C::Minus) << int(N::Stop)
                                      << lineMsg::BelowOne;
        // Stops without a message, so the result is all the caller has to go by.
        QTest::newRow("ordered line without the option") << "2" << true << 0 << "888" << int(C::Plus) << int(N::Stop)
                                                         << "";
        QTest::newRow("ordered line with the option") << "2" << true << 1 << "888" << int(C::Dialog) << int(N::Change)
                                                      << "";
        QTest::newRow("another operator's line") << "2" << false << 0 << "777" << int(C::Dialog) << int(N::Stop)
                                                 << lineMsg::OtherOperatorDialog;
    }
    void quantityCommandChecks()
    {
        QFETCH(QString, quantity);
        QFETCH(bool, alreadyOrdered);
        QFETCH(int, option);
        QFETCH(QString, op);
        QFETCH(int, command);
        QFETCH(int, next);
        QFETCH(QString, message);
        TestDatabase t;
        QVERIFY(t.isValid());
        FakeMessages messages;
        auto s = station(t.db());
        OrderContext ctx = openStay(*s);
        CatalogueItem tea;
        tea.code = kTea;
        const QString key = addLine(ctx, tea, CataloguePage::Catalogue, quantity).lineKey;
        // Moved past the line just added, which makes it an already-ordered one for the check.
        if (alreadyOrdered) ctx.openedAt = Clock::now().addSecs(1);
        s->options.cyxtsz_jd_xgsl = option;
        // Set after the line was added: it belongs to 888, and 777 then meets it as another
        // operator's.
        s->account.code = op;
        QCOMPARE(int(checkQuantityCommand(ctx, *loadLine(t.db(), key), QuantityCommand(command))), next);
        QCOMPARE(messages.last(), message);
    }

    void notes()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        FakeMessages messages;
        auto s = station(t.db());
        OrderContext ctx = openStay(*s);
        const OrderLine a = ordered(ctx, kTea, "1");
        const OrderLine b = ordered(ctx, kTowel, "1");
        // This line gets Xfxx_yijie='Y' and a staff member of its own, so that a whole-order write
        // can be seen to leave it alone.
        QVERIFY(exec(t.db(), "update Xfxxkf set Xfxx_yijie='Y', Xfxx_fwsbh='S0' where Xfxx_xh=:a1", {b.key}));
        // With false the note goes to this line alone; the blanks around it are trimmed, unlike
        // those of a return's reason.
        QVERIFY(writeLineField(t.db(), a, ctx.stayKey, LineField::Note, QStringLiteral(" 少辣 "), false));
        QCOMPARE(row(t.db(), "Xfxx_kwyq", a.key), QStringLiteral("少辣"));
        // the staff member written names a row that stands
        QVERIFY(exec(t.db(), "insert into ygxx(ygxx_bh) values('S1')"));
        // With true the value goes to the stay's other lines too, except b, which keeps S0.
        QVERIFY(writeLineField(t.db(), a, ctx.stayKey, LineField::Staff, QStringLiteral("S1"), true));
        QCOMPARE(row(t.db(), "Xfxx_fwsbh", a.key), QStringLiteral("S1"));
        QCOMPARE(row(t.db(), "Xfxx_fwsbh", b.key), QStringLiteral("S0"));
    }

    // A note for the whole order writes every line of the stay; while a
    // station holds one, as the night audit or a settlement does, it takes
    // them in key order too.
    void aWholeOrderNoteTakesLinesInKeyOrder()
    {
        TestDatabase t;
        FakeMessages messages;
        auto s = station(t.db());
        OrderContext ctx = openStay(*s);
        const OrderLine a = ordered(ctx, kTea, "1");
        ordered(ctx, kTowel, "1");
        const QStringList lines = test::stayLineKeys(t.db(), ctx.stayKey);
        bool written = false;
        // The note has to be written through the connection handed to the lambda, not t.db(), or
        // no second station would take part. An empty string back means that it went through.
        QCOMPARE(lume::test::holdFirstThenTakeTheRest(t, "xfxxkf", "Xfxx_xh", lines, [&](QSqlDatabase other) {
                     written = writeLineField(other, a, ctx.stayKey, LineField::Note, QStringLiteral("少辣"), true);
                 }),
                 QString());
        // Checked out here because a QVERIFY inside the lambda would leave just the lambda and let
        // the test run on.
        QVERIFY(written);
        // distinct folds equal notes into one, so a line with a different note would lengthen the
        // result.
        QCOMPARE(scalar(t.db(), "select string_agg(distinct Xfxx_kwyq, ',') from xfxxkf where xfxx_ktlsh=:a1",
                        {ctx.stayKey}),
                 QStringLiteral("少辣"));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included after it, as
// below.
LUME_TEST_MAIN(LineEditsTest)
#include "test_lineedits.moc"
