// Serving states and holds: which lines each command offers and touches,
// and a released line going to the kitchen with the next closing job.
#include "desk/orders/kitchenjobs.h"
#include "desk/orders/lineedits.h"
#include "desk/orders/servingstates.h"
#include "kitchenfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk::orders;
using namespace kitchenfixture;
using lume::test::FakeMessages;
using lume::test::TestDatabase;

namespace {

// The stay's lines as "item:state:ordered at hh:mm", by item.
QString states(const QSqlDatabase& db)
{
    return scalar(db, "select string_agg(Xfxx_xmbh||':'||xfxx_xmzt||':'||to_char(Xfxx_dctime,'HH24:MI'), ',' "
                      "order by Xfxx_xmbh) from Xfxxkf");
}

QStringList items(const QList<OrderLine>& lines)
{
    QStringList out;
    for (const OrderLine& l : lines) out << l.item;
    return out;
}

// Old lines O (plain) and H (held), new lines N1 and N2 of this operator,
// the new line X of another operator and the settled line Z.
struct Stay {
    OrderContext ctx;
    QStringList keys;   // O, H, N1, N2, X, Z
};

Stay prepareStay(lume::desk::Session& s)
{
    Stay st{openStay(s), {}};
    const QDateTime lately = kNow.addSecs(-60);
    st.keys = lume::test::addLines(s.db, st.ctx.stayKey,
                                   {line("O"), line("H", {}, Mark::Held), line("N1", lately), line("N2", lately),
                                    line("X", lately), line("Z", {}, Mark::Settled)});
    exec(s.db, "update Xfxxkf set Xfxx_czy='777' where Xfxx_xmbh='X'");
    return st;
}

} // namespace

class ServingStatesTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::set(kNow); }
    void cleanup() { Clock::reset(); }

    void eachCommandOffersItsLines()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        auto s = station(t.db());
        const Stay st = prepareStay(*s);
        QCOMPARE(st.keys.size(), 6);
        QCOMPARE(items(newLinesToHold(st.ctx)), (QStringList{"N1", "N2"}));
        QCOMPARE(items(heldLines(st.ctx)), QStringList{"H"});
        QCOMPARE(items(orderedLines(st.ctx)), (QStringList{"O", "H", "Z"}));
    }

    // The commands of the window on one line and on the whole order; the
    // rows show state and order time afterwards.
    void commandsChangeStatesAndHolds_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("line");   // index into O, H, N1, N2, X, Z
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("rows");
        const QString before = "H:挂起:09:00,N1: :12:29,N2: :12:29,O: :09:00,X: :12:29,Z: :09:00";
        QTest::newRow("hold a new line") << "hold" << 2 << true
                                         << "H:挂起:09:00,N1:挂起:12:29,N2: :12:29,O: :09:00,X: :12:29,Z: :09:00";
        QTest::newRow("an ordered line is not held") << "hold" << 0 << false << before;
        QTest::newRow("release a held line: ordered now")
            << "release" << 1 << true << "H: :12:30,N1: :12:29,N2: :12:29,O: :09:00,X: :12:29,Z: :09:00";
        QTest::newRow("a line not held is not released") << "release" << 0 << false << before;
        QTest::newRow("kitchen state of a line") << "急起" << 0 << true
                                                 << "H:挂起:09:00,N1: :12:29,N2: :12:29,O:急起:09:00,X: :12:29,Z: :09:00";
        QTest::newRow("kitchen state replaces a hold, time kept")
            << "即起" << 1 << true << "H:即起:09:00,N1: :12:29,N2: :12:29,O: :09:00,X: :12:29,Z: :09:00";
        QTest::newRow("a settled line keeps its state") << "叫起" << 5 << false << before;
        QTest::newRow("hold all: this operator's new lines")
            << "hold all" << -1 << true << "H:挂起:09:00,N1:挂起:12:29,N2:挂起:12:29,O: :09:00,X: :12:29,Z: :09:00";
        QTest::newRow("release all: every held line")
            << "release all" << -1 << true << "H: :12:30,N1: :12:29,N2: :12:29,O: :09:00,X: :12:29,Z: :09:00";
        QTest::newRow("chosen lines at once") << "起菜 chosen" << -1 << true
                                              << "H:起菜:09:00,N1: :12:29,N2: :12:29,O:起菜:09:00,X: :12:29,Z: :09:00";
    }
    void commandsChangeStatesAndHolds()
    {
        QFETCH(QString, command);
        QFETCH(int, line);
        QFETCH(bool, changed);
        QFETCH(QString, rows);
        TestDatabase t;
        QVERIFY(t.isValid());
        FakeMessages messages;
        auto s = station(t.db());
        const Stay st = prepareStay(*s);
        QCOMPARE(st.keys.size(), 6);
        const OrderLine l = line >= 0 ? *loadLine(t.db(), st.keys[line]) : OrderLine{};
        bool done = false;
        if (command == "hold") done = holdLine(st.ctx, l);
        else if (command == "release") done = releaseLine(st.ctx, l);
        else if (command == "hold all") done = holdAllNew(st.ctx);
        else if (command == "release all") done = releaseAllHeld(st.ctx);
        else if (command.endsWith(" chosen")) done = setLinesState(st.ctx, {st.keys[0], st.keys[1]}, command.left(2));
        else done = setLineState(st.ctx, l, command);
        QCOMPARE(done, changed);
        QCOMPARE(states(t.db()), rows);
        QVERIFY(messages.texts().isEmpty());
    }

    // A held line was never confirmed as consumed: taking it back deletes it
    // rather than writing a return.
    void aHeldLineIsDeletedNotReturned()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        FakeMessages messages;
        auto s = station(t.db());
        const Stay st = prepareStay(*s);
        const OrderLine held = *loadLine(t.db(), st.keys[1]);
        QVERIFY(held.held());
        QCOMPARE(takeBackMode(st.ctx, held), std::optional(TakeBack::Delete));
        QVERIFY(takeBack(st.ctx, held, TakeBack::Delete));
        QCOMPARE(scalar(t.db(), "select count(*) from Xfxxkf where Xfxx_xmbh='H' or Xfxx_xfsl<0"), QStringLiteral("0"));
    }

    // Every release queues the released lines' kitchen job at once, whoever
    // ordered them and whenever: the release command, a kitchen state given
    // to a held line, the whole-order dialog. The closing job does not send
    // them again; holding queues nothing.
    void aReleaseAlwaysQueuesItsJob_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("queued");   // job items right after the command
        QTest::addColumn<QString>("closed");   // job items after the window closes
        QTest::newRow("release a line held at an earlier opening") << "release H" << "H" << "N2,H";
        QTest::newRow("kitchen state on a held line, time kept") << "即起 H" << "H" << "H,N2";
        QTest::newRow("whole-order state over held and ordered lines") << "起菜 O,H" << "H" << "H,N2";
        QTest::newRow("release another operator's held line") << "release X" << "X" << "N2,X";
        QTest::newRow("release this opening's held line") << "release N1" << "N1" << "N2,N1";
        QTest::newRow("release all") << "release all" << "H,N1,X" << "N2,H,N1,X";
        QTest::newRow("holding queues nothing") << "hold N2" << "<none>" << "<none>";
    }
    void aReleaseAlwaysQueuesItsJob()
    {
        QFETCH(QString, command);
        QFETCH(QString, queued);
        QFETCH(QString, closed);
        TestDatabase t;
        QVERIFY(t.isValid());
        FakeMessages messages;
        auto s = station(t.db());
        const Stay st = prepareStay(*s);
        const QStringList names{"O", "H", "N1", "N2", "X", "Z"};
        // N1 and X are held too, before this command
        QVERIFY(setLinesState(st.ctx, {st.keys[2], st.keys[4]}, serveState::Held));
        QCOMPARE(jobItems(t.db()), QStringLiteral("<none>"));
        const QString verb = command.section(u' ', 0, 0);
        QStringList keys;
        for (const QString& n : command.section(u' ', 1).split(u',', Qt::SkipEmptyParts))
            if (names.contains(n)) keys << st.keys[names.indexOf(n)];
        if (command == "release all") QVERIFY(releaseAllHeld(st.ctx));
        else if (verb == "release") QVERIFY(releaseLines(st.ctx, keys));
        else if (verb == "hold") QVERIFY(setLinesState(st.ctx, keys, serveState::Held));
        else QVERIFY(setLinesState(st.ctx, keys, verb));
        QCOMPARE(jobItems(t.db()), queued);
        if (queued != "<none>")
            QCOMPARE(scalar(t.db(), "select string_agg(distinct DyjkDJLX||'|'||DyjkZTH, ',') from DyjkNewkf"),
                     QStringLiteral("zc|B301"));
        QVERIFY(closeOrder(st.ctx, true));
        QCOMPARE(jobItems(t.db()), closed);
        // never twice
        QCOMPARE(scalar(t.db(), "select count(*) from (select DyjkmxXFXH from DyjkmxNewkf group by DyjkmxXFXH "
                                "having count(*)>1) d"),
                 QStringLiteral("0"));
        QVERIFY(messages.texts().isEmpty());
    }
};

LUME_TEST_MAIN(ServingStatesTest)
#include "test_servingstates.moc"
