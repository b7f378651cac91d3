// Rights of the guarded actions and of the main window's commands.
#include <QSqlDatabase>

#include "foundation/auth/operatoraccount.h"
#include "desk/domain/rightstable.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;

class TestRights : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void guardedAction_data();
    void guardedAction();
};

void TestRights::guardedAction_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<bool>("granted");
    const int ret = int(GuardedAction::ReturnLine);
    QTest::newRow("return granted") << ret << "kf_xfcz" << "12111" << true;
    QTest::newRow("return refused") << ret << "kf_xfcz" << "21222" << false;
    QTest::newRow("return missing position") << ret << "kf_xfcz" << "2" << false;
    QTest::newRow("ad-hoc item at 4") << int(GuardedAction::AdHocItem) << "kf_xfcz" << "1112" << true;
    QTest::newRow("free discount at 8") << int(GuardedAction::FreeDiscount) << "kf_skcz" << "22222221222" << false;
    QTest::newRow("waiver at 9") << int(GuardedAction::Waiver) << "kf_skcz" << "11111111211" << true;
    QTest::newRow("cancel check-in at 6") << int(GuardedAction::CancelCheckIn) << "kf_ctcz" << "22222122" << false;
    QTest::newRow("reverse checkout at 8") << int(GuardedAction::ReverseCheckout) << "kf_zwgl" << "11111112" << true;
    QTest::newRow("hurry has no right of its own") << int(GuardedAction::HurryTicket) << "kf_xfcz" << "" << true;
}

void TestRights::guardedAction()
{
    QFETCH(int, action);
    QFETCH(QString, column);
    QFETCH(QString, digits);
    QFETCH(bool, granted);
    OperatorAccount account;
    account.rightFlags.insert(column, digits);
    test::FakeMessages messages;
    QCOMPARE(CheckCzyQx(account, GuardedAction(action)), granted);
    QCOMPARE(messages.texts(), granted ? QStringList() : QStringList({QStringLiteral("操作权限受限！")}));
}

LUME_TEST_MAIN(TestRights)
#include "test_rights.moc"
