// A call on the caller-ID box shows the slide-up notice with the caller's
// number and name; a second call stacks above the first.
#include <QApplication>
#include <QLabel>

#include "desk/printing/callerid.h"
#include "desk/printing/ui/callernotice.h"
#include "testsupport/sqlfixture.h"
#include "testsupport/testdatabase.h"
#include "testsupport/testmain.h"

using namespace lume;
using namespace lume::desk;
using lume::test::TestDatabase;

namespace {

// One call waiting on line 2, then quiet.
class RingingBox : public CallerIdBox {
public:
    // Numbers still to be delivered, handed out from the front, one for each successful receive().
    QList<QByteArray> waiting;
    int init() override { return 1; }
    void setType(int) override {}
    int lineCount() override { return 4; }
    int receive(int line, QByteArray* number) override
    {
        // Returning 0 means no call and leaves number untouched; 1 means a number was written.
        // Lines other than 2 stay silent.
        if (line != 2 || waiting.isEmpty()) return 0;
        *number = waiting.takeFirst();
        return 1;
    }
};

// Finds notices by object name among the top-level windows, since CallerNotices is not asked for
// them. The order is not that of the calls, so the test compares pointers.
QList<CallerNotice*> visibleNotices()
{
    QList<CallerNotice*> list;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"MSNPopUp" && w->isVisible()) list << qobject_cast<CallerNotice*>(w);
    return list;
}

} // namespace

class CallerNoticeTest : public QObject {
    Q_OBJECT
private slots:
    void callShowsNotice()
    {
        TestDatabase t;
        QVERIFY(test::exec(t.db(), "insert into cust_cy values ('13912345678', '李四')"));
        RingingBox box;
        // The mobile number arrives with a leading 0, yet the notice shows 13912345678, the form
        // stored in cust_cy. The landline number keeps its 0.
        box.waiting << QByteArray("013912345678") << QByteArray("02166668888");
        CallerIdMonitor monitor(t.db(), box);
        CallerNotices notices;
        notices.follow(monitor);
        QTimer timer;
        timer.setInterval(20);
        QVERIFY(monitor.start(&timer));

        QTRY_COMPARE(visibleNotices().size(), 1);
        // Remembered while it is the only notice, so that the second can be told from it later.
        CallerNotice* first = visibleNotices().first();
        QCOMPARE(first->findChild<QLabel*>("PopUpTitle")->text(), QStringLiteral("来电提醒"));
        QCOMPARE(first->findChild<QLabel*>("PopUpText")->text(), QStringLiteral("13912345678  李四"));

        QTRY_COMPARE(visibleNotices().size(), 2);
        timer.stop();
        CallerNotice* second = visibleNotices().at(0) == first ? visibleNotices().at(1) : visibleNotices().at(0);
        // This number has no row in cust_cy, so the name is empty and the two separating spaces
        // remain.
        QCOMPARE(second->text(), QStringLiteral("02166668888  "));
        // once both have slid into place, the later one sits above the first
        QTRY_VERIFY(second->geometry().bottom() < first->geometry().top());
        for (CallerNotice* n : visibleNotices()) n->close();
    }
};

LUME_TEST_MAIN(CallerNoticeTest)
#include "test_callernotice.moc"
