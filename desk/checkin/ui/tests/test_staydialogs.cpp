// The deposit and room-change windows driven through their controls: what
// they show of the stay, how their inputs follow each other, their keys, and
// what a confirm writes or refuses.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "desk/checkin/tests/checkinfixture.h"
#include "desk/checkin/ui/depositdialog.h"
#include "desk/checkin/ui/roomchangedialog.h"
#include "desk/checkin/ui/tests/drivedialog.h"
#include "desk/domain/deskservices.h"
#include "foundation/base/clock.h"
#include "testsupport/fakemessages.h"
#include "testsupport/fixtures.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk::checkin;
using namespace checkinfixture;
using dialogdriver::child;
using dialogdriver::drive;
using lume::test::FakeMessages;
using lume::test::TestDatabase;

namespace {
test::StayKeys occupy(const QSqlDatabase& db)
{
    test::StayOptions o;
    o.rooms.first().room = QStringLiteral("B310");
    o.rooms.first().price = Money::parse("268");
    o.deposit = Money::parse("100");
    return test::registerStay(db, o);
}

// Counts what the desk is told after a write.
struct Told {
    int refreshed = 0;
    int changed = 0;
    lume::desk::DeskServices services()
    {
        lume::desk::DeskServices s;
        s.refreshBoard = [this] { ++refreshed; };
        s.announceChange = [this] { ++changed; };
        return s;
    }
};
} // namespace

class StayDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::set(kNow); }
    void cleanup() { Clock::reset(); }

    void depositWindow()
    {
        TestDatabase t;
        const test::StayKeys keys = occupy(t.db());
        QVERIFY(keys.ok);
        FakeMessages messages;
        Told told;
        const lume::desk::DeskServices services = told.services();
        DepositDialog dialog(station(t.db()), "B310", services);
        QCOMPARE(child<QLabel>(dialog, "LblYsyj")->text(), QStringLiteral("100.00"));
        QCOMPARE(child<QLabel>(dialog, "LblKflx")->text(), QStringLiteral("标准间"));
        QCOMPARE(child<QLabel>(dialog, "LblKrqk")->text(), QStringLiteral("0.00"));
        auto* days = child<QLineEdit>(dialog, "EtXzts");
        auto* amount = child<QLineEdit>(dialog, "EtSkje");
        QCOMPARE(amount->text(), QStringLiteral("288.00"));

        // an amount longer than any bill keeps its first ten digits and its
        // fen, never wraps into another value; other digits are not taken
        amount->clear();
        dialogdriver::type(amount, "184467440737095517.16");
        QCOMPARE(amount->text(), QStringLiteral("1844674407.16"));
        amount->clear();
        dialogdriver::type(amount, "\uFF15\uFF10");
        QCOMPARE(amount->text(), QString());

        // the days offer an amount as they are typed; the direction leaves it
        days->clear();
        dialogdriver::type(days, "3");
        QCOMPARE(amount->text(), QStringLiteral("864.00"));
        child<QRadioButton>(dialog, "RbTyj")->setChecked(true);
        QVERIFY(!days->isEnabled());
        QCOMPARE(days->text(), QStringLiteral("0"));
        child<QRadioButton>(dialog, "RbSyj")->setChecked(true);
        QCOMPARE(days->text(), QStringLiteral("1"));
        QCOMPARE(amount->text(), QStringLiteral("864.00"));

        // a return of more than is held is refused and the window stays
        bool closed = false;
        drive(dialog, [&](QDialog& d) {
            child<QRadioButton>(d, "RbTyj")->setChecked(true);
            amount->setText("100.01");
            QTest::keyClick(&d, Qt::Key_F9);
            QCOMPARE(messages.last(), QStringLiteral("退还金额不能大于已收押金（100.00）！"));
            QVERIFY(d.isVisible());
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(amount));
            amount->clear();
            QTest::keyClick(&d, Qt::Key_F9);
            QCOMPARE(messages.last(), QStringLiteral("请输入正确的收款金额！"));
            amount->setText("40");
            QTest::keyClick(&d, Qt::Key_F9);
            closed = !d.isVisible();
        });
        QVERIFY(closed);
        QCOMPARE(told.refreshed, 1);
        QCOMPARE(told.changed, 1);
        QCOMPARE(scalar(t.db(), "select ktdjxx_yfk from kfdjxx"), QStringLiteral("60.00"));
        QCOMPARE(scalar(t.db(), "select zdfkmx_fkje||'|'||zdfkmx_fksm from zdfkmxkf where zdfkmx_lx='退还押金'"),
                 QStringLiteral("-40.00|续住退还押金"));
    }

    void roomChangeWindow_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<bool>("typeChange");
        QTest::addColumn<bool>("enterFirst");   // else F9 straight after typing
        QTest::newRow("a room of the same type, F9 after typing") << "B311" << false << false;
        QTest::newRow("a room of another type, Enter first") << "S510" << true << true;
    }
    void roomChangeWindow()
    {
        QFETCH(QString, room);
        QFETCH(bool, typeChange);
        QFETCH(bool, enterFirst);
        TestDatabase t;
        const test::StayKeys keys = occupy(t.db());
        QVERIFY(keys.ok);
        FakeMessages messages;
        Told told;
        const lume::desk::DeskServices services = told.services();
        RoomChangeDialog dialog(station(t.db()), "B310", services);
        QCOMPARE(child<QLabel>(dialog, "LblFjjg")->text(), QStringLiteral("268.00"));
        bool closed = false;
        drive(dialog, [&](QDialog& d) {
            auto* entry = child<QLineEdit>(d, "EtNewFh");
            // the stay's own room is refused as it is looked up
            entry->setFocus();
            dialogdriver::type(entry, "B310");
            QTest::keyClick(entry, Qt::Key_Return);
            QCOMPARE(messages.last(), QStringLiteral("此房间处于非可供状态！"));
            // F9 straight after typing looks the room up first
            entry->clear();
            entry->setFocus();
            dialogdriver::type(entry, room);
            messages.clear();
            if (enterFirst) {
                QTest::keyClick(entry, Qt::Key_Return);
                QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u',')));
                QCOMPARE(child<QCheckBox>(d, "CheckTdyfjf")->isVisible(), typeChange);
                QCOMPARE(child<QCheckBox>(d, "CheckTdyfjf")->isChecked(), typeChange);
                QCOMPARE(child<QLineEdit>(d, "EtNewFj")->text(), QStringLiteral("288.00"));
                // Enter went on to the discount list of the type change
                QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("CbFjzk"));
            }
            QTest::keyClick(&d, Qt::Key_F9);
            closed = !d.isVisible();
        });
        QVERIFY2(closed, qPrintable(messages.texts().join(u',')));
        QCOMPARE(told.refreshed, 1);
        QCOMPARE(told.changed, 1);
        QCOMPARE(scalar(t.db(), "select ktdjxx_ctbh||ktdjxx_thfj from kfdjxx"), room + QStringLiteral("; B310"));
        QCOMPARE(scalar(t.db(), "select count(*) from xfxxkf where xfxx_xmmc='房间费'"),
                 typeChange ? QStringLiteral("3") : QStringLiteral("1"));
    }
};

LUME_TEST_MAIN(StayDialogsTest)
#include "test_staydialogs.moc"
