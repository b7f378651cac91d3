// The lines a closed stay left behind, removed when a station closes: every
// one nobody holds goes, a line the night audit or a settlement holds stays
// for a later close, and the clean-up never waits for it.
#include <QSqlQuery>

#include "desk/domain/rowlocks.h"
#include "foundation/db/datacontrol.h"
#include "testsupport/fixtures.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using lume::desk::removeLinesOfClosedStays;
using lume::test::TestDatabase;

class ClosedStayLinesTest : public QObject {
    Q_OBJECT
private slots:
    void heldLineIsLeftForALaterClose()
    {
        TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        const QSqlDatabase db = t.db();
        test::StayOptions open;
        open.rooms.first().room = QStringLiteral("B301");
        const test::StayKeys kept = test::registerStay(db, open);
        test::StayOptions closed;
        closed.rooms.first().room = QStringLiteral("B303");
        closed.rooms.first().extraBed = true;
        closed.rooms.first().extraBedCharge = Money::parse("50");
        closed.open = false;
        const test::StayKeys left = test::registerStay(db, closed);
        QVERIFY(kept.ok && left.ok);
        const QStringList openLines = test::stayLineKeys(db, kept.stay());
        const QStringList leftLines = test::stayLineKeys(db, left.stay());
        QCOMPARE(leftLines.size(), 2);

        QSqlDatabase holder = t.openSecondConnection(QStringLiteral("line_holder"));
        QSqlQuery h(holder);
        QVERIFY(holder.transaction());
        QVERIFY(h.exec(QStringLiteral("select 1 from xfxxkf where Xfxx_xh='%1' for update").arg(leftLines.first())));
        QSqlQuery q = newQuery(db);
        // a wait would end here in a refusal
        QVERIFY(q.exec(QStringLiteral("set lock_timeout='2s'")));
        QCOMPARE(removeLinesOfClosedStays(q), 1);
        QCOMPARE(test::stayLineKeys(db, left.stay()), QStringList{leftLines.first()});
        QVERIFY(holder.commit());
        QCOMPARE(removeLinesOfClosedStays(q), 1);
        QCOMPARE(test::stayLineKeys(db, left.stay()), QStringList());
        QCOMPARE(test::stayLineKeys(db, kept.stay()), openLines);
    }
};

LUME_TEST_MAIN(ClosedStayLinesTest)
#include "test_closedstaylines.moc"
