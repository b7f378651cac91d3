// Writers that never ask the map of references, racing a delete of the row
// they name: the top-up's payment line (the desk's top-up, Cardlume's new
// member with an opening top-up and the count-card renewal share its
// writer), the settlement window's payment work row, a payment method
// renamed while named and then deleted, and a check-in's and a reverse
// checkout's recipe rows naming a material deleted meanwhile. Two stations
// behind a barrier, in both orders: whoever commits first, the database
// decides as the map does, and no round leaves a row naming a row that is gone.
#include <QThread>
#include <atomic>
#include <barrier>

#include "desk/settlement/payments.h"
#include "foundation/auth/operatoraccount.h"
#include "foundation/base/clock.h"
#include "foundation/db/datacontrol.h"
#include "foundation/db/onetransaction.h"
#include "hotel/catalogue/materials.h"
#include "hotel/members/topups.h"
#include "settings/listpages/listtable.h"
#include "settings/listpages/paymentmethods.h"
#include "settings/tests/rightsfixture.h"
#include "testsupport/referencerows.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/stations.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using lume::test::exec;
using lume::test::scalar;

namespace {

// Payment lines and work rows naming a method no row has.
const char* kDanglingPayments =
    "select count(*) from (select zdfkmx_fkfs f from zdfkmx union all select zdfkmx_fkfs from zdfkmxkf union all "
    "select zdfkmx_fkfs from zdfkmxxy union all select zdfkmx_fkfs from zdfkmxkftemp) p "
    "where trim(coalesce(f,''))<>'' and f not in (select fkfs_mc from fkfs where fkfs_mc is not null)";
// Recipe rows of open lines naming a material no row has.
const char* kDanglingRecipes = "select count(*) from xfxxcfkf where xfxxcf_ylcf not in (select wl_bh from wl)";

enum class Race { TopUp, WorkRow, RenameThenDelete, CheckInRecipe, ReverseCheckoutRecipe };

OperatorAccount allPages()
{
    OperatorAccount a;
    a.code = QStringLiteral("888");
    settings::testing::grantAllPages(a);
    return a;
}

} // namespace

Q_DECLARE_METATYPE(Race)

class TestWritersMeetTheMap : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::set(QDateTime(QDate(2026, 5, 1), QTime(10, 0)), true); }
    void cleanup() { Clock::reset(); }

    void noRoundLeavesARowNamingARowThatIsGone_data()
    {
        QTest::addColumn<Race>("race");
        QTest::addColumn<bool>("writerFirst");
        const QList<std::pair<const char*, Race>> races{
            {"top-up payment line", Race::TopUp},
            {"settlement payment work row", Race::WorkRow},
            {"method renamed while named, then deleted", Race::RenameThenDelete},
            {"check-in recipe rows", Race::CheckInRecipe},
            {"reverse checkout recipe rows", Race::ReverseCheckoutRecipe}};
        for (const auto& [name, race] : races) {
            QTest::newRow(qPrintable(QStringLiteral("%1, writer holds first").arg(QLatin1String(name)))) << race << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, delete holds first").arg(QLatin1String(name)))) << race << false;
        }
    }
    void noRoundLeavesARowNamingARowThatIsGone()
    {
        QFETCH(Race, race);
        QFETCH(bool, writerFirst);
        test::TestDatabase t;
        QVERIFY2(t.isValid(), qPrintable(t.error()));
        const QSqlDatabase db = t.db();
        test::ReferenceRows make(db);
        QString error;
        QVERIFY2(make.insert(QStringLiteral("hy"), {{"hy_bh", "RM1"}, {"hy_kye", "0"}, {"hy_ljcz", "0"}}, &error),
                 qPrintable(error));
        const OperatorAccount account = allPages();
        const bool payments = race != Race::CheckInRecipe && race != Race::ReverseCheckoutRecipe;
        int written = 0, deleted = 0;
        for (int round = 0; round < 6; ++round) {
            const QString row = QStringLiteral("R%1").arg(round);          // a method's key or a material's
            const QString name = QStringLiteral("支票Z%1").arg(round);     // the method's name
            if (payments) {
                QVERIFY2(make.insert(QStringLiteral("fkfs"), {{"fkfs_bh", row}, {"fkfs_mc", name}}, &error), qPrintable(error));
            } else {
                QVERIFY2(make.insert(QStringLiteral("wl"), {{"wl_bh", row}, {"wl_mc", row}}, &error), qPrintable(error));
                // a settled stay's recipe row, which a reverse checkout copies back
                QVERIFY2(make.insert(QStringLiteral("xfxxcfedkf"), {{"xfxxcf_ylcf", row}, {"xfxxcf_ktlsh", row}}, &error),
                         qPrintable(error));
            }
            std::barrier ready(2);
            std::atomic_bool writerEnded = false, deleteEnded = false;
            bool wrote = false, gone = false;
            QVERIFY(test::runStations(t, 2, [&](int i, QSqlDatabase station) {
                // the station that holds first lets the other go once its part is written
                // (or refused), and commits once the other waits for it or is done
                const bool first = (i == 0) == writerFirst;
                bool arrived = false;
                const auto hold = [&](const std::atomic_bool& other) {
                    arrived = true;
                    ready.arrive_and_wait();
                    test::holdUntilAnotherWaitsOrEnds(station, other);
                };
                if (!first) ready.arrive_and_wait();
                TxEnd end = TxEnd::Failed;
                if (i == 0) {
                    end = runTransaction(station, "writer", [&] {
                        write(station, race, row, name);
                        if (first) hold(deleteEnded);
                        return true;
                    });
                    wrote = end == TxEnd::Committed;
                    writerEnded = true;
                } else {
                    end = runTransaction(station, "delete", [&] {
                        if (!remove(station, race, row, name, account)) return false;
                        if (first) hold(writerEnded);
                        return true;
                    });
                    gone = end == TxEnd::Committed;
                    deleteEnded = true;
                }
                if (first && !arrived) ready.arrive_and_wait();
            }));
            QCOMPARE(scalar(db, payments ? kDanglingPayments : kDanglingRecipes), QStringLiteral("0"));
            QVERIFY2(!(wrote && gone), "both the write naming the row and its delete were committed");
            written += wrote;
            deleted += gone;
        }
        qInfo("written %d, deleted %d of 6 rounds", written, deleted);
    }

private:
    // The writer's part, inside its transaction; throws when refused.
    static void write(const QSqlDatabase& station, Race race, const QString& row, const QString& name)
    {
        switch (race) {
        case Race::TopUp:
        case Race::RenameThenDelete: {
            hotel::members::TopUp t;
            t.member = QStringLiteral("RM1");
            t.paid = t.credited = Money::fromFen(10000);
            t.method = name;
            t.operatorCode = QStringLiteral("888");
            t.at = Clock::now();
            t.paymentTable = QStringLiteral("zdfkmxkf");
            hotel::members::recordTopUp(station, t);
            return;
        }
        case Race::WorkRow:
            desk::settlement::addPaymentLine(station, desk::settlement::PaymentTarget{row, QStringLiteral("888"), "B301", ""},
                                             desk::settlement::PaymentLine{name, Money::fromFen(10000)});
            return;
        case Race::CheckInRecipe:
            // the check-in's recipe row of an automatic item's line
            if (QString e; !test::ReferenceRows(station).insert(QStringLiteral("xfxxcfkf"),
                                                                 {{"xfxxcf_ylcf", row}, {"xfxxcf_ktlsh", row}}, &e))
                throw DbError(e);
            return;
        case Race::ReverseCheckoutRecipe:
            if (!exec(station, "insert into xfxxcfkf select * from xfxxcfedkf where xfxxcf_ktlsh=:a1", {row}))
                throw DbError(QStringLiteral("recipe rows refused"));
            return;
        }
    }

    // The deleting station's part, inside its transaction; false when refused.
    static bool remove(const QSqlDatabase& station, Race race, const QString& row, const QString& name,
                       const OperatorAccount& account)
    {
        const settings::ListTable& methods = settings::paymentMethodsTable();
        switch (race) {
        case Race::TopUp:
        case Race::WorkRow:
            return settings::deleteRow(station, methods, row, name, "888", "1001", &account).kind
                   == settings::DeleteResult::Deleted;
        case Race::RenameThenDelete:
            return settings::saveRow(station, methods, settings::SaveMode::Edit, row, name + QStringLiteral("改"), &account)
                           .kind
                       == settings::SaveResult::Saved
                   && settings::deleteRow(station, methods, row, name, "888", "1001", &account).kind
                          == settings::DeleteResult::Deleted;
        case Race::CheckInRecipe:
        case Race::ReverseCheckoutRecipe:
            return hotel::catalogue::deleteMaterial(station, row, row, hotel::edits::Editor{"888", "1001"}).ok();
        }
        return false;
    }
};

LUME_TEST_MAIN(TestWritersMeetTheMap)
#include "test_writersmeetthemap.moc"
