// The rights table and its one check: every guarded action is refused unless
// one of its positions holds "2", with one "操作权限受限！".
#include <QSqlDatabase>

#include "foundation/auth/operatoraccount.h"
#include "desk/domain/commandregistry.h"
#include "desk/domain/rightstable.h"
#include "hotel/rights/rightsmap.h"
#include "testsupport/fakemessages.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;

namespace {
// Drives the rights check from two sides: digit strings written out for chosen actions, and a walk
// over the whole table that builds its strings from each entry's own positions. setRights puts the
// digits into one account, checkRight answers, and FakeMessages collects what the operator would
// be told. Further cases tie the table to the suite's rights map, run a command through
// CommandRegistry with the same account, and open a window by the type of its request.
const QString kDenied = QStringLiteral("操作权限受限！");

// Gives the operator `digits` in `column` (the module string for kModuleRightsColumn).
void setRights(OperatorAccount& account, const QString& column, const QString& digits)
{
    // The module string is a member of its own, not an entry of rightFlags, so the point-of-sale
    // rows need this branch to reach it.
    if (column == kModuleRightsColumn)
        account.modules = digits;
    else
        account.rightFlags.insert(column, digits);
}
} // namespace

class TestRights : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before every test function and every data row, so digits set for one row
    // can't grant the next.
    void init() { m_account = OperatorAccount(); }
    void guardedAction_data();
    void guardedAction();
    void everyEntryOfTheTable();
    void everyEntryIsInTheRightsMap();
    void registryRunsOnlyWhatIsAvailableAndGranted_data();
    void registryRunsOnlyWhatIsAvailableAndGranted();
    void windowsByRequest();

private:
    OperatorAccount m_account;
};

void TestRights::guardedAction_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<bool>("granted");
    const int ret = int(GuardedAction::ReturnLine);
    // Positions count from 1: the second digit of "12111" is the 2, so a return is granted, while
    // "21222" has its only 1 exactly there and is refused.
    QTest::newRow("return granted") << ret << "kf_xfcz" << "12111" << true;
    QTest::newRow("return refused") << ret << "kf_xfcz" << "21222" << false;
    QTest::newRow("return missing position") << ret << "kf_xfcz" << "2" << false;
    QTest::newRow("a 0 refuses") << ret << "kf_xfcz" << "20222" << false;
    QTest::newRow("a blank refuses") << ret << "kf_xfcz" << "2 222" << false;
    QTest::newRow("ad-hoc item at 4") << int(GuardedAction::AdHocItem) << "kf_xfcz" << "1112" << true;
    QTest::newRow("free discount at 8") << int(GuardedAction::FreeDiscount) << "kf_skcz" << "22222221222" << false;
    QTest::newRow("waiver at 9") << int(GuardedAction::Waiver) << "kf_skcz" << "11111111211" << true;
    QTest::newRow("on-account at 5") << int(GuardedAction::OnAccount) << "kf_skcz" << "11112111111" << true;
    QTest::newRow("on-account refused at 5") << int(GuardedAction::OnAccount) << "kf_skcz" << "22221222222" << false;
    QTest::newRow("cash drawer at 11") << int(GuardedAction::OpenCashDrawer) << "kf_skcz" << "11111111112" << true;
    QTest::newRow("cancel check-in at 6") << int(GuardedAction::CancelCheckIn) << "kf_ctcz" << "22222122" << false;
    QTest::newRow("reverse checkout at 8") << int(GuardedAction::ReverseCheckout) << "kf_zwgl" << "11111112" << true;
    QTest::newRow("hurry has no right of its own") << int(GuardedAction::HurryTicket) << "kf_xfcz" << "" << true;
    // Twenty-four 1s put the 2 at position 25, which grants; one more 1 moves it to 26, and the
    // next row is refused.
    QTest::newRow("queries by position 25") << int(GuardedAction::Queries) << "kf_yycx" << QString(24, u'1') + "2" << true;
    QTest::newRow("queries not by position 26") << int(GuardedAction::Queries) << "kf_yycx" << QString(25, u'1') + "2" << false;
    QTest::newRow("agreement units 112") << int(GuardedAction::AgreementUnits) << "kf_xydw" << "112" << true;
    QTest::newRow("agreement units 111") << int(GuardedAction::AgreementUnits) << "kf_xydw" << "111" << false;
    QTest::newRow("point of sale by the module string")
        << int(GuardedAction::PointOfSale) << kModuleRightsColumn << "1111121" << true;
    QTest::newRow("point of sale refused at 6")
        << int(GuardedAction::PointOfSale) << kModuleRightsColumn << "2222212" << false;
}

void TestRights::guardedAction()
{
    QFETCH(int, action);
    QFETCH(QString, column);
    QFETCH(QString, digits);
    QFETCH(bool, granted);
    setRights(m_account, column, digits);
    test::FakeMessages messages;
    QCOMPARE(checkRight(m_account, GuardedAction(action)), granted);
    QCOMPARE(messages.texts(), granted ? QStringList() : QStringList({kDenied}));
}

// Each entry: refused with "1" at every one of its positions and "2"
// everywhere else; granted by any one of its positions alone.
void TestRights::everyEntryOfTheTable()
{
    const QList<RightEntry>& table = rightsTable();
    for (int i = 0; i < table.size(); ++i) {
        const RightEntry& e = table[i];
        // Row i must describe the action whose number is i; an action inserted into the enum
        // without its row at the same place fails here.
        QCOMPARE(int(e.action), i);
        QCOMPARE(&rightEntry(e.action), &e);
        const QString name = e.caption;
        // The walk is a single test function, so init doesn't run between entries. Without this
        // reset, digits left in an earlier entry's column could answer for an entry that reads the
        // wrong one.
        m_account = OperatorAccount();
        test::FakeMessages messages;
        if (e.column.isEmpty()) {
            QVERIFY2(checkRight(m_account, e.action), qPrintable(name));
            QVERIFY(messages.texts().isEmpty());
            continue;
        }
        QVERIFY2(!e.positions.isEmpty(), qPrintable(name));
        QString refused(30, u'2');
        // Every position of the entry has to be turned off, since a single 2 left among them would
        // grant. For position 25, index 24 of the 30 digits becomes 1.
        for (int p : e.positions) refused[p - 1] = u'1';
        setRights(m_account, e.column, refused);
        QVERIFY2(!checkRight(m_account, e.action), qPrintable(name));
        QCOMPARE(messages.texts(), QStringList({kDenied}));
        for (int p : e.positions) {
            // The reverse string: for position 2 it is a 1, a 2 and twenty-eight 1s, so the grant
            // can come from that position alone.
            QString one(30, u'1');
            one[p - 1] = u'2';
            setRights(m_account, e.column, one);
            QVERIFY2(holdsRight(m_account, e.action), qPrintable(name + QString::number(p)));
        }
        // a string that stops before the positions refuses
        setRights(m_account, e.column, QString(e.positions.first() - 1, u'2'));
        QVERIFY2(!holdsRight(m_account, e.action), qPrintable(name));
        // Still the one text from checkRight above: holdsRight answers without showing anything,
        // even when it refuses.
        QCOMPARE(messages.texts().size(), 1);
    }
}

// The desk's positions are positions of the suite's columns; only the
// business queries test one position beyond their 24 functions.
void TestRights::everyEntryIsInTheRightsMap()
{
    QCOMPARE(kModuleRightsColumn.compare(kModuleColumn, Qt::CaseInsensitive), 0);
    for (const RightEntry& e : rightsTable()) {
        if (e.column.isEmpty()) continue;
        const RightsColumn* column = rightsColumn(e.column);
        QVERIFY2(column, qPrintable(e.column));
        for (int p : e.positions) {
            // With 24 functions in the column, position 25 passes for this action alone; 26 would
            // still fall through to the range check.
            if (e.action == GuardedAction::Queries && p == column->length() + 1) continue;
            QVERIFY2(p >= 1 && p <= column->length(), qPrintable(e.caption + QString::number(p)));
        }
    }
    // The range check can't tell a wrong position from the right one in the same column, so these
    // captions pin five entries to the function they guard.
    QCOMPARE(rightCaption("kf_zwgl", rightEntry(GuardedAction::ReverseCheckout).positions.first()), QString("反结账"));
    QCOMPARE(rightCaption("kf_skcz", rightEntry(GuardedAction::OpenCashDrawer).positions.first()), QString("打开钱箱"));
    QCOMPARE(rightCaption("kf_ctcz", rightEntry(GuardedAction::HourlyToWholeDay).positions.first()), QString("钟点转全天"));
    QCOMPARE(rightCaption("kf_fwzx", rightEntry(GuardedAction::Cleaning).positions.first()), QString("保洁管理"));
    QCOMPARE(rightCaption("cy_gqgl", rightEntry(GuardedAction::SoldOutItems).positions.first()), QString("沽清设置"));
}

void TestRights::registryRunsOnlyWhatIsAvailableAndGranted_data()
{
    QTest::addColumn<bool>("runner");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<QString>("digits");   // kf_xfcz
    QTest::addColumn<bool>("ran");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("granted") << true << true << "2" << true << QStringList();
    QTest::newRow("refused") << true << true << "1" << false << QStringList({kDenied});
    // With the digit at 1, a right asked before availability would leave the refusal text behind,
    // and the empty list would no longer match.
    QTest::newRow("no runner: nothing, not even a refusal") << false << true << "1" << false << QStringList();
    QTest::newRow("its window missing: nothing") << true << false << "1" << false << QStringList();
}

void TestRights::registryRunsOnlyWhatIsAvailableAndGranted()
{
    QFETCH(bool, runner);
    QFETCH(bool, ready);
    QFETCH(QString, digits);
    QFETCH(bool, ran);
    QFETCH(QStringList, messages);
    m_account.rightFlags.insert("kf_xfcz", digits);
    test::FakeMessages shown;
    CommandRegistry r;
    r.setAccount(&m_account);
    int runs = 0;
    Command c;
    c.key = "BtnDc";
    c.right = GuardedAction::Order;
    if (runner) c.run = [&runs] { ++runs; };
    c.ready = [ready] { return ready; };
    r.add(c);
    // Availability leaves the right out: in the refused row this is true although run then returns
    // false.
    QCOMPARE(r.available("BtnDc"), runner && ready);
    QCOMPARE(r.run("BtnDc"), ran);
    QCOMPARE(runs, ran ? 1 : 0);
    QCOMPARE(shown.texts(), messages);
    QVERIFY(!r.run("nothing by this key"));
}

namespace {
struct Question {
    using Result = int;
    int asked = 0;
};
} // namespace

void TestRights::windowsByRequest()
{
    CommandRegistry r;
    QVERIFY(!r.hasWindow<Question>());
    // The window is found by the type of the request; no key is passed. A request holding 21
    // reaches this provider and comes back as 21 * 2 = 42.
    r.provideWindow<Question>([](const Question& q) { return q.asked * 2; });
    QVERIFY(r.hasWindow<Question>());
    QCOMPARE(r.openWindow(Question{21}), 42);
}

LUME_TEST_MAIN(TestRights)
#include "test_rights.moc"
