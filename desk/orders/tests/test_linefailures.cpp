// A line command whose write fails tells the operator its own message, or
// the lost connection's clear text, never the driver's text, and leaves the
// lines and the stock as they were.
#include <QSqlQuery>

#include "desk/orders/addline.h"
#include "desk/orders/lineedits.h"
#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"
#include "orderfixture.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk::orders;
using namespace orderfixture;
using lume::test::FakeMessages;
using lume::test::TestDatabase;

namespace {

// The command under test. The rows pair each of the four with both kinds of Failure, which makes
// eight runs.
enum class Writer { AddLine, AdHocItem, DeleteLine, ChangeQuantity };
enum class Failure { Refused, ConnectionLost };

// Every write of a line fails from now on: refused by the server, or with
// the server ending the connection in the middle of it.
bool failLineWrites(const QSqlDatabase& db, Failure failure)
{
    // Both bodies run inside the server while the row is being written. The exception fails the
    // statement and keeps the connection, whereas pg_terminate_backend on its own pid ends the
    // very session that is writing.
    const QString body = failure == Failure::Refused
                             ? QStringLiteral("raise exception 'refused by the test'")
                             : QStringLiteral("perform pg_terminate_backend(pg_backend_pid())");
    // In a delete trigger new is null, and a before-row trigger that returns null skips the row
    // silently, so the delete has to return old.
    return exec(db, "create function fail_write() returns trigger language plpgsql as $$ begin " + body
                        + "; return case when tg_op = 'DELETE' then old else new end; end $$")
           && exec(db, "create trigger fail_write before insert or update or delete on Xfxxkf "
                       "for each row execute function fail_write()");
}

QString linesAndStock(const QSqlDatabase& db)
{
    // Ordering by the line key keeps the text the same from call to call, so two pictures can be
    // compared as plain strings.
    return scalar(db, "select string_agg(Xfxx_xh||'/'||Xfxx_xfsl,',' order by Xfxx_xh) from Xfxxkf") + u'|'
           + stock(db, "W1");
}

} // namespace

// These specialise a Qt template, so they must stand at global scope, outside the unnamed
// namespace. Without them addColumn and QFETCH could not carry the two enums.
Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(Failure)

class LineFailuresTest : public QObject {
    Q_OBJECT
private slots:
    // The clock is shared by the whole process, so cleanup gives it back after each row, even a
    // failed one.
    void init() { Clock::set(kNow, true); }
    void cleanup() { Clock::reset(); }

    void failedWriteShowsItsOwnMessage_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QString>("message");
        const QList<std::tuple<const char*, Writer, QString>> writers = {
            {"add a line", Writer::AddLine, addMsg::Failed},
            {"ad-hoc item", Writer::AdHocItem, QStringLiteral("临时菜消费失败!")},
            {"delete a line", Writer::DeleteLine, lineMsg::TakeBackFailed},
            {"change the quantity", Writer::ChangeQuantity, lineMsg::QuantityFailed},
        };
        for (const auto& [name, writer, message] : writers) {
            QTest::addRow("%s, refused", name) << writer << Failure::Refused << message;
            // A lost connection gives the same text for all four commands, so the command's own
            // message is expected just in the refused rows.
            QTest::addRow("%s, connection lost", name) << writer << Failure::ConnectionLost << kServerUnreachable;
        }
    }
    void failedWriteShowsItsOwnMessage()
    {
        QFETCH(Writer, writer);
        QFETCH(Failure, failure);
        QFETCH(QString, message);
        TestDatabase t;
        QVERIFY(t.isValid());
        QVERIFY(seedRecipes(t.db()));
        FakeMessages messages;
        auto s = station(t.db());
        OrderContext ctx = openStay(*s);
        CatalogueItem water;
        water.code = kWater;
        // This line must be added before the trigger exists, since it is what the delete and the
        // quantity change act on.
        const AddResult first = addLine(ctx, water, CataloguePage::Catalogue, "2");
        QVERIFY(first.added);
        const OrderLine line = *loadLine(t.db(), first.lineKey);
        const QString before = linesAndStock(t.db());
        messages.clear();
        // The trigger comes after the picture and the cleared messages, so that what is compared
        // later stems from the failing command alone.
        QVERIFY(failLineWrites(t.db(), failure));

        // Starting from true means that a command which is not run fails the check below.
        bool done = true;
        switch (writer) {
        case Writer::AddLine: done = addLine(ctx, water, CataloguePage::Catalogue, "1").added; break;
        case Writer::AdHocItem:
            done = addAdHocItem(ctx, {"果盘", "8.5", "1", "小食品", "115", "盒", "", ""}).added;
            break;
        case Writer::DeleteLine: done = takeBack(ctx, line, TakeBack::Delete, {}); break;
        case Writer::ChangeQuantity: done = changeQuantity(ctx, line, 1000); break;
        }

        QVERIFY(!done);
        // Comparing the whole list also catches a second message, such as the driver's text shown
        // after the right one.
        QCOMPARE(messages.texts(), QStringList{message});
        // In the connection-lost rows the old session is gone, so a usable connection is needed
        // before the tables can be read again.
        QVERIFY(reconnect(t.db()) || t.db().isOpen());
        QCOMPARE(linesAndStock(t.db()), before);
    }
};

LUME_TEST_MAIN(LineFailuresTest)
#include "test_linefailures.moc"
