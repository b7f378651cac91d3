// Payment methods sharing a sort key keep their place after a save: in the
// settings program's list and in the lists the desk and Cardlume read.
#include <QSqlQuery>

#include "desk/checkin/registration.h"
#include "foundation/auth/operatoraccount.h"
#include "hotel/members/membermoney.h"
#include "settings/listpages/listtable.h"
#include "settings/listpages/paymentmethods.h"
#include "settings/tests/rightsfixture.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::settings;

namespace {

// Saves the first of three added payment methods repeatedly and checks that it stays ahead of the
// other two. The expected order comes from a direct query by sort key and then code; this helper
// turns its rows, and those of the settings list, into trimmed names that can be compared with the
// lists built for the desk and for top-ups.
QStringList column(const ResultRows& rows, const QString& field)
{
    QStringList out;
    for (int i = 0; i < rows.size(); ++i) out << rows.text(i, field).trimmed();
    return out;
}

} // namespace

class TestPaymentMethodOrder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aSaveKeepsTheOrder_data();
    void aSaveKeepsTheOrder();
};

void TestPaymentMethodOrder::aSaveKeepsTheOrder_data()
{
    QTest::addColumn<QString>("newName");
    QTest::newRow("rename") << "支付宝";
    // This is the name m1 is added with, so the save changes no name and a move could come only
    // from the saving itself.
    QTest::newRow("unchanged save") << "甲方式";
}

void TestPaymentMethodOrder::aSaveKeepsTheOrder()
{
    QFETCH(QString, newName);
    test::TestDatabase t;
    QVERIFY2(t.isValid(), qPrintable(t.error()));
    OperatorAccount account;
    account.code = QStringLiteral("888");
    lume::settings::testing::grantAllPages(account);
    const ListTable& methods = paymentMethodsTable();
    // three added methods share the sort key of every added one
    const QStringList added = {QStringLiteral("m1"), QStringLiteral("m2"), QStringLiteral("m3")};
    const QStringList names = {QStringLiteral("甲方式"), QStringLiteral("乙方式"), QStringLiteral("丙方式")};
    for (int i = 0; i < added.size(); ++i)
        QCOMPARE(int(saveRow(t.db(), methods, SaveMode::Add, added[i], names[i], &account).kind),
                 int(SaveResult::Saved));
    // Repeated because a shift might need more than one save to show. From the second round on,
    // the rename case also saves a name that is already stored.
    for (int round = 0; round < 3; ++round) {
        const SaveResult r = saveRow(t.db(), methods, SaveMode::Edit, QStringLiteral("m1"), newName, &account);
        QCOMPARE(int(r.kind), int(SaveResult::Saved));
        // the order every list shows: the sort key, then the code
        const QStringList expected = column(
            readRows(t.db(), QStringLiteral("select fkfs_mc from fkfs order by fkfs_sx,fkfs_bh")), QStringLiteral("fkfs_mc"));
        // Cuts three names starting at m1's: they must be m1, m2 and m3 with nothing between them,
        // wherever the group sits in the whole list.
        QCOMPARE(expected.mid(expected.indexOf(newName), 3), QStringList({newName, names[1], names[2]}));
        QCOMPARE(column(listRows(t.db(), methods), QStringLiteral("fkfs_mc")), expected);
        QCOMPARE(desk::checkin::registrationChoices(t.db()).paymentMethods, expected);
        // Just the three added methods are compared here, so this list may differ from the others
        // elsewhere.
        QStringList topUps = hotel::members::topUpMethods(t.db());
        QCOMPARE(topUps.mid(topUps.indexOf(newName), 3), QStringList({newName, names[1], names[2]}));
    }
}

LUME_TEST_MAIN(TestPaymentMethodOrder)
#include "test_paymentmethodorder.moc"
