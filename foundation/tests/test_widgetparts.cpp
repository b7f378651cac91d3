// The shared window pieces: keys bound to buttons, and the command registry's
// rights checks before a command runs.
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>

#include "foundation/ui/commandregistry.h"
#include "foundation/ui/widgetparts.h"
#include "testsupport/testmain.h"

using namespace lume;

namespace {

// Drives the key binding and the command registry directly, with no window shown and no event
// loop. The key test hands a hand-made key event to pressForKey and reads the effect from click
// spies and the check box. The registry test adds one command, runs it by its key and counts how
// often the program's check and the runner were called. The right in this type is what that
// program check reads; each data row starts with fresh widgets or a fresh registry.
struct PlacedCommand : CommandBase {
    int right = 0;   // 0: none of its own
};

} // namespace

class TestWidgetParts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keyPressesItsButton_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("confirmEnabled");
        QTest::addColumn<bool>("consumed");
        QTest::addColumn<int>("confirmClicks");
        QTest::addColumn<bool>("boxChecked");
        QTest::addColumn<int>("cancelClicks");
        QTest::newRow("F9 confirms") << int(Qt::Key_F9) << true << true << 1 << false << 0;
        // The key counts as consumed although no click follows, so a caller does not pass it on to
        // something else.
        QTest::newRow("F9 on a disabled confirm is kept, nothing runs")
            << int(Qt::Key_F9) << false << true << 0 << false << 0;
        // The box starts unchecked, so one press leaves it checked.
        QTest::newRow("F5 toggles the box") << int(Qt::Key_F5) << true << true << 0 << true << 0;
        QTest::newRow("Esc cancels") << int(Qt::Key_Escape) << true << true << 0 << false << 1;
        QTest::newRow("an unbound key goes on") << int(Qt::Key_F7) << true << false << 0 << false << 0;
    }

    void keyPressesItsButton()
    {
        QFETCH(int, key);
        QFETCH(bool, confirmEnabled);
        QFETCH(bool, consumed);
        QFETCH(int, confirmClicks);
        QFETCH(bool, boxChecked);
        QFETCH(int, cancelClicks);
        QWidget window;
        QPushButton* confirm = namedButton("Button1", QStringLiteral("确定"), &window);
        QPushButton* cancel = namedButton("Button2", QStringLiteral("取消"), &window);
        auto* box = new QCheckBox(&window);
        confirm->setEnabled(confirmEnabled);
        QSignalSpy confirmed(confirm, &QPushButton::clicked);
        QSignalSpy cancelled(cancel, &QPushButton::clicked);
        // Built on the stack and passed straight to pressForKey, so neither focus nor a visible
        // window matters.
        const QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);

        const bool kept = pressForKey(&press, {{Qt::Key_F9, confirm}, {Qt::Key_F5, box}, {Qt::Key_Escape, cancel}});

        QCOMPARE(kept, consumed);
        QCOMPARE(confirmed.count(), confirmClicks);
        QCOMPARE(box->isChecked(), boxChecked);
        QCOMPARE(cancelled.count(), cancelClicks);
        QVERIFY(!confirm->autoDefault() && !cancel->autoDefault());
    }

    // The registry asks the program's rights check and the command's own
    // before it runs anything; an unavailable command asks nothing.
    void rightsDecideBeforeTheRunner_data()
    {
        QTest::addColumn<int>("right");
        QTest::addColumn<bool>("programGrants");
        QTest::addColumn<bool>("ownGrants");
        QTest::addColumn<bool>("hasRunner");
        QTest::addColumn<bool>("ran");
        QTest::addColumn<int>("programAsked");
        // The program's check is asked once even here; it grants because the right is 0, although
        // programGrants is false.
        QTest::newRow("no right of its own") << 0 << false << true << true << true << 1;
        QTest::newRow("granted") << 3 << true << true << true << true << 1;
        QTest::newRow("refused by the program's rights") << 3 << false << true << true << false << 1;
        // The command's own check comes first, and its refusal ends the run before the program's
        // check is reached: asked stays 0.
        QTest::newRow("refused by its own check") << 3 << true << false << true << false << 0;
        // Without a runner the command is unavailable, so run returns before either check, though
        // both would grant.
        QTest::newRow("not there yet: nothing asked") << 3 << true << true << false << false << 0;
    }

    void rightsDecideBeforeTheRunner()
    {
        QFETCH(int, right);
        QFETCH(bool, programGrants);
        QFETCH(bool, ownGrants);
        QFETCH(bool, hasRunner);
        QFETCH(bool, ran);
        QFETCH(int, programAsked);
        CommandRegistryOf<PlacedCommand> registry;
        int asked = 0;
        // Counts each call by reference, so the test can tell a check that refused from one that
        // was not asked.
        registry.setRightsCheck([&](const PlacedCommand& c) {
            ++asked;
            return c.right == 0 || programGrants;
        });
        int runs = 0;
        PlacedCommand c;
        c.key = QStringLiteral("mTest");
        c.right = right;
        c.allowed = [ownGrants] { return ownGrants; };
        // Left empty otherwise, which is how the registry knows that a command is not there yet.
        if (hasRunner) c.run = [&runs] { ++runs; };
        // The registry takes the command by value, so its checks and runner have to be set before
        // this call.
        registry.add(c);

        QCOMPARE(registry.run(QStringLiteral("mTest")), ran);
        // Compared apart from the return value: a refused command must not have touched its
        // runner.
        QCOMPARE(runs, ran ? 1 : 0);
        QCOMPARE(asked, programAsked);
    }
};

LUME_TEST_MAIN(TestWidgetParts)
#include "test_widgetparts.moc"
